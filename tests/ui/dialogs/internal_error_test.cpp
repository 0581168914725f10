// Conditions that must not happen end the program with the internal-error
// report naming their own source and line.
#include "modal_script.h"

#include "core/message_catalog.h"
#include "ui/choice_box.h"
#include "ui/run_dialog.h"
#include "ui/screen_metrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Must run before the failing call, so that the report is built from the fixture's messages, which
// the expected patterns match.
void reportPlainly() {
    // Lives until the child process ends, which the report makes it do.
    static auto* catalog =
        new MessageCatalog(std::string(QUILL_SOURCE_DIR) + "/tests/ui/draw/fixtures/internal_error.dat");
    catalog->setTitle("ui_dialogs test");
    catalog->becomeProgramCatalog();
}

// A dialog procedure that handles no message. It is never put to use, since the template it is
// passed with does not exist.
BOOL CALLBACK nothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A one-pixel black picture, there so that the third case gets past the picture lookup and fails
// on its command instead. That case asks for "dot", so the lookup must ignore case.
constexpr platform::resources::BitmapPaletteEntry kPalette[] = {{'k', RGB(0, 0, 0)}};
constexpr const char* kDotRows[] = {"k"};
constexpr platform::resources::BitmapResource kDot{"DOT", 1, 1, kDotRows, kPalette};
constexpr const platform::resources::BitmapResource* kBitmaps[] = {&kDot};
constexpr platform::resources::ResourceSet kResources{{}, kBitmaps};

TEST(InternalErrors, EachNamesItsSourceAndLine) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* report;
    };
    // In the patterns an unescaped dot matches any one character, such as a path separator; only
    // the escaped one at the end is a literal full stop.
    const Case cases[] = {
        {"a dialog that cannot be made",
         [] { RunDialog(HWND(), "NO SUCH TEMPLATE", nothing, 0); }, "Internal error: ...src.winerr, line 75\\."},
        {"a picture the resources lack",
         [] { ShowChoiceBox(HWND(), "text", "NO SUCH BITMAP", "OK", 3000, nullptr, nullptr); },
         "Internal error: ...src.winerr, line 165\\."},
        {"a command no button has",
         [] {
             HWND box = ShowChoiceBox(HWND(), "text", "dot", "OK|&Go Away", 3000, nullptr, nullptr);
             // Sent, not posted, so the box handles the command, and ends the program, before the
             // call returns.
             SendMessage(box, WM_COMMAND, 3, 0);
         },
         "Internal error: mchoice, line 39\\."},
    };
    for (const Case& c : cases) {
        // All the setting up happens inside the death statement, so the driver, resources and
        // catalogue exist in the child process and leave the parent untouched.
        EXPECT_DEATH(
            {
                platform::TestDriver driver;
                MeasureScreen();
                platform::resources::addResourceSet(kResources);
                reportPlainly();
                c.fail();
            },
            c.report)
            << c.what;
    }
}

}  // namespace
