// Help on a real X server under a window manager: WinHelp starts the viewer
// program, a second request reaches the running one, the viewer stands
// beside the asking window, and the platform profile is as before when the
// program ends.
#include "help_scratch.h"

#include "managed_display_test.h"

#include "ui/help_integration.h"
#include "ui/screen_metrics.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the viewer as a program of its own on an X server with a window manager and watches it from
// outside. The tests start it through HelpIntegration or by spawning the quillhelp binary, then
// follow it by the titles of the desktop's windows, by the exit of its process and by the position
// entry in the profile. Since the viewer is another process, nothing is finished when a call
// returns, so the tests wait by polling in short sleeps. A viewer outlives the program that asked
// for it, and the tests that leave one running in the background end it with HELP_QUIT.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// viewerShowing() waits for a title to appear or, with shown set to false, to be gone. It returns
// an empty optional only when the time runs out, so both kinds of waiting can be asserted in the
// same way.
class HelpOnX11 : public quilltest::ManagedDisplayTest {
protected:
    // The viewer's window showing that title, waited for generously.
    std::optional<platform::x11::ForeignInfo> viewerShowing(const std::string& title, bool shown = true) {
        auto& desktop = backend_->x11Desktop();
        // 1000 rounds with a sleep of 10 ms each make at least ten seconds before it gives up.
        for (int i = 0; i < 1000; ++i) {
            bool seen = false;
            for (platform::ForeignId id : desktop.clients()) {
                platform::x11::ForeignInfo info;
                if (desktop.describe(id, info) && info.title == "Quillery Help: " + title && info.visible) {
                    if (shown) return info;
                    seen = true;
                }
            }
            // Gone means that one full pass over the desktop's windows did not meet the title. The
            // result is then a blank ForeignInfo, which counts as success but has no place to
            // read.
            if (!shown && !seen) return platform::x11::ForeignInfo{};
            // The test's own windows live in this thread, so their messages are handled while it
            // waits; otherwise they would not answer the window manager.
            MSG msg;
            while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            sleepMs(10);
        }
        return std::nullopt;
    }
    std::string entry() {
        char value[300] = {};
        // The default "(none)" tells a missing entry from an empty one.
        GetProfileString("Windows Help", "M_WindowPosition", "(none)", value, sizeof value);
        return value;
    }
    HelpScratch scratch;
};

TEST_F(HelpOnX11, TopicsOpenBesideTheCallerAndTheProfileIsAsBeforeAfterwards) {
    MeasureScreen();
    WriteProfileString("Windows Help", "M_WindowPosition", "[20,30,300,200,0]");
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "quilldex";
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    ASSERT_TRUE(RegisterClass(&wc));
    // The main window takes the right third at full height, which leaves two thirds for the help:
    // on a screen 1200 wide it starts at 800.
    HWND main = CreateWindow("quilldex", "Quillery", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                             ScreenWidth() - ScreenWidth() / 3, 0, ScreenWidth() / 3, ScreenHeight(), HWND(), HMENU(),
                             HINSTANCE(), nullptr);
    ASSERT_TRUE(main);
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);

    HelpIntegration help(scratch.file("quilldex.ini"));
    // The user's entry is saved before the first request, because showing help beside the window
    // changes it. RestoreHelpPosition() below brings back exactly this value.
    help.SaveHelpPosition("apihelp.hlp");
    ASSERT_TRUE(help.ShowHelpContext(main, 12)) << "the viewer is started";
    auto shown = viewerShowing("The main window");
    ASSERT_TRUE(shown) << "topic 12 opens in a viewer of its own";
    RECT mainRect;
    GetWindowRect(main, &mainRect);
    // Two pixels of overlap are allowed. The width below is held against half the screen although
    // two thirds are free, which leaves room for frames.
    EXPECT_LE(shown->where.right, mainRect.left + 2) << "the help does not cover the main window";
    EXPECT_GE(shown->where.right - shown->where.left, ScreenWidth() / 2) << "it takes the room left of it";

    // A second request goes to the viewer that runs.
    ASSERT_TRUE(help.ShowHelpContext(main, 20));
    ASSERT_TRUE(viewerShowing("Building a call"));
    // The old title has to disappear as well: the running viewer changes its page, and no second
    // window stays behind with the first topic.
    ASSERT_TRUE(viewerShowing("The main window", false)) << "one viewer at a time";

    // The program ends: the entry is the user's again; the viewer stays.
    help.RestoreHelpPosition();
    EXPECT_EQ(entry(), "[20,30,300,200,0]");
    DestroyWindow(main);
    ASSERT_TRUE(viewerShowing("Building a call"));

    // The viewer did not end with the main window, so it is told to quit, and its closing must not
    // touch the restored entry either.
    ASSERT_TRUE(WinHelp(HWND(), nullptr, HELP_QUIT, 0));
    EXPECT_TRUE(viewerShowing("Building a call", false)) << "HELP_QUIT closes it";
    EXPECT_EQ(entry(), "[20,30,300,200,0]");
}

TEST_F(HelpOnX11, ASecondViewerHandsItsRequestToTheFirst) {
    const std::string viewer = std::string(QUILL_BIN_DIR) + "/quillhelp";
    const std::string file = std::string(QUILL_BIN_DIR) + "/apihelp.hlp";
    // The test's own setting (headless) is replaced, not added to.
    auto onX11 = [&](std::vector<std::string> arguments) {
        // env goes in front of the command and sets the display for this one process, while the
        // test's own environment stays as it is.
        arguments.insert(arguments.begin(), {"env", "QUILLERY_DISPLAY=x11", viewer});
        return server_.spawn(arguments);
    };
    // Arguments it does not understand: its own help, and a word about them.
    pid_t first = onX11({"--shell", "rm -rf /"});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(viewerShowing("Help cannot be shown"));

    pid_t second = onX11({"--file", file, "--context", "14"});
    ASSERT_GT(second, 0);
    // The second process must exit with 0 within ten seconds, while its topic appears in the
    // window of the first.
    EXPECT_EQ(server_.waitFor(second, 10000), 0) << "the second viewer hands over and ends";
    EXPECT_TRUE(viewerShowing("Setting up Quillery"));

    ASSERT_TRUE(WinHelp(HWND(), nullptr, HELP_QUIT, 0));
    EXPECT_EQ(server_.waitFor(first, 10000), 0) << "the viewer ends when its window closes";
}

TEST_F(HelpOnX11, ADocumentIsShownByAViewerOfItsOwnThatEndsWithItsWindow) {
    const std::string viewer = std::string(QUILL_BIN_DIR) + "/quillhelp";
    // The blank and the semicolon in the name show that the path reaches the viewer whole, as a
    // single argument.
    const std::string document = scratch.file("read me; now.txt");
    HelpScratch::write(document, "Before you install\n==================\n\nRead this first.\n");
    auto onX11 = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"env", "QUILLERY_DISPLAY=x11", viewer});
        return server_.spawn(arguments);
    };
    pid_t help = onX11({"--file", std::string(QUILL_BIN_DIR) + "/apihelp.hlp", "--context", "14"});
    ASSERT_GT(help, 0);
    ASSERT_TRUE(viewerShowing("Setting up Quillery"));

    // The one who starts it waits for it and may remove the file afterwards,
    // so the running viewer is not handed the document.
    pid_t shown = onX11({"--text", document});
    ASSERT_GT(shown, 0);
    ASSERT_TRUE(viewerShowing("Before you install"));
    // waitFor() gives -1 when the process is still running after the 300 ms.
    EXPECT_EQ(server_.waitFor(shown, 300), -1) << "it stays while its window is up";
    EXPECT_TRUE(viewerShowing("Setting up Quillery")) << "the other viewer is as it was";
    // The pattern is anchored at both ends so that it meets only the document's window and not the
    // other viewer. Activating with --sync waits for the focus, so Escape goes to the right
    // window.
    server_.spawn({"xdotool", "search", "--name", "^Quillery Help: Before you install$", "windowactivate", "--sync",
                   "key", "Escape"});
    EXPECT_EQ(server_.waitFor(shown, 10000), 0) << "Esc closes it and it ends";
    EXPECT_TRUE(viewerShowing("Setting up Quillery"));
}

TEST_F(HelpOnX11, AMoveTheUserMakesIsKeptWhenTheProgramEnds) {
    MeasureScreen();
    WriteProfileString("Windows Help", "M_WindowPosition", "[20,30,300,200,0]");
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "quilldex";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND main = CreateWindow("quilldex", "Quillery", WS_CAPTION, ScreenWidth() - ScreenWidth() / 3, 0,
                             ScreenWidth() / 3, ScreenHeight(), HWND(), HMENU(), HINSTANCE(), nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    HelpIntegration help(scratch.file("quilldex.ini"));
    help.SaveHelpPosition("apihelp.hlp");
    ASSERT_TRUE(help.ShowHelpContext(main, 30));
    ASSERT_TRUE(viewerShowing("Colour preferences"));
    // This is the entry after the help was placed beside the main window, no longer the one
    // written above. The user's move is recognised by its differing from this value.
    const std::string placed = entry();

    // The user moves the viewer through the window manager.
    std::string output;
    ASSERT_EQ(server_.run({"xdotool", "search", "--name", "Quillery Help: Colour preferences", "windowmove", "150",
                           "120"},
                          "", output),
              0)
        << output;
    std::optional<platform::x11::ForeignInfo> after;
    // viewerShowing() returns as soon as the title is there, which it is already, so the new place
    // needs a loop of its own. The move asks for 150, and 100 is enough to count as moved.
    for (int i = 0; i < 500; ++i) {
        after = viewerShowing("Colour preferences");
        if (after && after->where.left >= 100) break;
        sleepMs(10);
    }
    ASSERT_TRUE(after);
    ASSERT_GE(after->where.left, 100) << "the window manager moved the viewer";
    std::string moved;
    // The viewer writes the entry a while after the move, so it is read again for up to about
    // three seconds until it changes.
    for (int i = 0; i < 300 && (moved = entry()) == placed; ++i) sleepMs(10);
    ASSERT_NE(moved, placed) << "the viewer never wrote down the move the user made";
    // rfind() from position 0 tests only the beginning: a left edge of 150 must give an entry that
    // starts with "[150,". The comma keeps 1500 from passing.
    EXPECT_EQ(moved.rfind("[" + std::to_string(after->where.left) + ",", 0), 0u) << moved;

    help.RestoreHelpPosition();
    // Restoring gives back the old entry only while nobody else has changed it. Here the user has,
    // so [20,30,300,200,0] does not return.
    EXPECT_EQ(entry(), moved) << "the user's own move stays";
    ASSERT_TRUE(WinHelp(HWND(), nullptr, HELP_QUIT, 0));
    EXPECT_TRUE(viewerShowing("Colour preferences", false));
}

}  // namespace
