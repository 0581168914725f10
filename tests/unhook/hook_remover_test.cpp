// unhook says "Hook removed." only when the hook tool has really gone.
#include "hook_remover.h"

#include "core/message_catalog.h"
#include "hotclaw.h"
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include "alert_recorder.h"

#include <gtest/gtest.h>

namespace {

// How the pretended hook tool acts: there is no window, it closes when asked, or it answers the
// request and stays open.
enum class Tool { None, Ends, StaysPut };
// Kept outside the test because a window procedure has no other way to reach them; each case sets
// both anew.
Tool behaviour = Tool::None;
int releaseRequests = 0;

LRESULT toolProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == hotclaw::kHookReleaseMessage) {
        ++releaseRequests;
        // Happens inside the SendMessage of removeHook, so the window is already gone at its first
        // look.
        if (behaviour == Tool::Ends) DestroyWindow(hwnd);
        // The same answer whether the tool goes or stays, so the outcome can be told only by
        // looking for the window.
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(HookRemover, SaysWhatBecameOfTheHook) {
    struct Case {
        Tool tool;
        int shown;
        const char* text;
        int requests;
    } cases[] = {
        {Tool::None, 2, "No hook was present.", 0},
        {Tool::Ends, 1, "Hook removed.", 1},
        {Tool::StaysPut, 3, "The hook did not end", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new platform for each case, so a tool window left open by one cannot be found in the
        // next.
        platform::TestDriver driver;
        AlertRecorder alerts;
        MessageCatalog messages(QUILL_SOURCE_DIR "/data/msgs.dat");
        messages.setTitle("Quillery: Remove Hook");
        behaviour = c.tool;
        releaseRequests = 0;
        if (c.tool != Tool::None) {
            WNDCLASS wc{};
            wc.lpfnWndProc = toolProc;
            wc.lpszClassName = hotclaw::kHookToolClass;
            RegisterClass(&wc);
            CreateWindow(hotclaw::kHookToolClass, "hook", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr);
        }
        // The case of a tool that stays takes about two seconds, the whole time removeHook waits.
        EXPECT_EQ(removeHook(messages), c.shown);
        EXPECT_EQ(releaseRequests, c.requests);
        ASSERT_EQ(alerts.boxes.size(), 1u);
        // Compares the beginning of the text, so the message may go on after these words.
        EXPECT_EQ(alerts.boxes[0].text.rfind(c.text, 0), 0u) << alerts.boxes[0].text;
        EXPECT_EQ(alerts.boxes[0].caption, "Quillery: Remove Hook");
        EXPECT_FALSE(alerts.boxes[0].owner);
        if (c.shown != 3) {
            EXPECT_EQ(alerts.boxes[0].type & MB_ICONMASK, MB_ICONINFORMATION);
        }
    }
}

}  // namespace
