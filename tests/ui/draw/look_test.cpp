// The helpers together, against a reference image: a mnemonic label, a
// label box, an etched line, a sunken field and a raised button, as the
// program's dialogs draw them. Set QUILL_UPDATE_REFERENCES=1 to write the
// image again after a deliberate change of the look.
#include "ui/app_font.h"
#include "ui/mnemonic_text.h"
#include "ui/bevels.h"
#include "ui/screen_metrics.h"

#include "platform/gdi/display_dc.h"
#include "ui_draw_support.h"

#include <cstdlib>

namespace ui_draw_test {
namespace {

TEST_F(DrawTest, HelpersDrawTheDialogLookExactly) {
    makeSurface(200, 72, 0xC0C0C0);
    SetBkMode(dc, TRANSPARENT);
    DrawMnemonicText(dc, 6, 6, "&Function:", -1);
    RECT box{};
    DrawLabelBox(dc, 100, 5, "GetDC", 0, 20, RGB(0, 255, 255), &box);
    DrawEtchedLine(dc, 4, 30, 196, 30);
    DrawSunkenFrame(dc, 8, 38, 110, 64);
    const RECT field{8, 38, 110, 64};
    FillRect(dc, &field, HBRUSH(GetStockObject(WHITE_BRUSH)));
    const HFONT font = CreateAppFont(PointsToPixels(dc, 8), "MS Sans Serif", 0);
    const HGDIOBJ previous = SelectObject(dc, font);
    TextOut(dc, 11, 44, "HWND CreateWindow(", 18);
    SelectObject(dc, previous);
    DeleteObject(font);
    DrawBevel(dc, 130, 38, 190, 64, false, false);
    DrawMnemonicText(dc, 150, 43, "&OK", -1);

    const std::string reference = std::string(QUILL_SOURCE_DIR) + "/tests/ui/draw/fixtures/dialog_look.png";
    if (const char* update = std::getenv("QUILL_UPDATE_REFERENCES"); update && *update == '1') {
        ASSERT_TRUE(platform::gdi::writePng(surface, reference));
    }
    platform::gdi::Surface expected;
    ASSERT_TRUE(platform::gdi::readPng(reference, expected)) << reference;
    if (!(surface == expected)) {
        const std::string got = std::string(QUILL_BIN_DIR) + "/dialog_look.actual.png";
        platform::gdi::writePng(surface, got);
        FAIL() << "drawing differs from " << reference << "; drawn: " << got;
    }
}

}  // namespace
}  // namespace ui_draw_test
