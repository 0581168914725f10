// Message boxes and dialogs over one of our windows on a real X server under
// a window manager, answered with the mouse as a user answers them; and the
// keyboard back where it was once they are gone.
#include "managed_display_test.h"
#include "message_pump.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/dialogs/dialog_state.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using quilltest::pump;
using quilltest::pumpFor;
using quilltest::pumpUntil;
using quilltest::sleepMs;

std::vector<WPARAM> typed;

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) typed.push_back(wParam);
    if (message == WM_ACTIVATE) return 0;  // taken, as the lookup window and the function window take it
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DialogMouse : public quilltest::ManagedDisplayTest {
protected:
    void SetUp() override {
        quilltest::ManagedDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        WNDCLASS wc{};
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "glue_owner";
        ASSERT_TRUE(RegisterClass(&wc));
        owner_ = CreateWindow("glue_owner", "owner", WS_OVERLAPPEDWINDOW, 300, 40, 300, 400, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
        ShowWindow(owner_, SW_SHOWNORMAL);
        const platform::x11::XId x = backend_->windowOf(platform::user::find(owner_)->surfaceId);
        int tries = 0;
        ASSERT_TRUE(pumpUntil([&] {
            if (tries++ % 50 == 0) SetActiveWindow(owner_);
            return backend_->x11Desktop().focusedClient() == x;
        })) << "the owner never had the keyboard";
        pumpFor(200);
    }
    void TearDown() override {
        platform::dialogs::dialogState().modalIdle = nullptr;
        quilltest::ManagedDisplayTest::TearDown();
    }

    // While the next modal loop runs: once its dialog has been seen a while,
    // a click on its item `id`; Escape after 5 s, so a click that does
    // nothing fails the test instead of hanging it.
    void clickItemOfNextDialog(int id) {
        auto started = std::chrono::steady_clock::now();
        clicked_ = false;
        platform::dialogs::dialogState().modalIdle = [this, id, started](HWND dialog) {
            sleepMs(10);
            auto waited = std::chrono::steady_clock::now() - started;
            if (!clicked_ && waited > std::chrono::milliseconds(700)) {
                RECT r{};
                GetWindowRect(GetDlgItem(dialog, id), &r);
                click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                clicked_ = true;
            }
            if (waited > std::chrono::seconds(5)) {
                gaveUp_ = true;
                EndDialog(dialog, -5);
            }
        };
    }

    HWND owner_;
    bool clicked_ = false;
    bool gaveUp_ = false;
};

TEST_F(DialogMouse, AClickOnAMessageBoxButtonAnswersIt) {
    struct Case {
        UINT type;
        int button;
    };
    const Case cases[] = {{MB_OK | MB_ICONEXCLAMATION, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDNO},
                          {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_OKCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        gaveUp_ = false;
        clickItemOfNextDialog(c.button);
        int answer = MessageBox(owner_, "win31.adb exists already. Replace it?", "Quillery", c.type);
        platform::dialogs::dialogState().modalIdle = nullptr;
        EXPECT_FALSE(gaveUp_) << "the click did nothing";
        EXPECT_EQ(answer, c.button);
        pumpFor(200);
    }
}

TEST_F(DialogMouse, AClickAnswersABoxOfAProgramWithNoWindow) {
    DestroyWindow(owner_);
    pumpFor(300);
    gaveUp_ = false;
    clickItemOfNextDialog(IDOK);
    int answer = MessageBox(HWND(), "The hook is removed.", "Quillery: Remove Hook", MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(gaveUp_) << "the click did nothing";
    EXPECT_EQ(answer, IDOK);
}

TEST_F(DialogMouse, TheKeyboardIsBackInTheFieldThatHadItOnceTheBoxIsGone) {
    // The owner answers WM_ACTIVATE itself, as the lookup window does.
    HWND field = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, owner_, HMENU(7),
                              HINSTANCE(), nullptr);
    SetFocus(field);
    for (UINT type : {UINT(MB_OK), UINT(MB_YESNO)}) {
        gaveUp_ = false;
        clickItemOfNextDialog(type == MB_OK ? IDOK : IDNO);
        MessageBox(owner_, "A question.", "Quillery", type | MB_ICONQUESTION);
        platform::dialogs::dialogState().modalIdle = nullptr;
        ASSERT_FALSE(gaveUp_);
        pumpFor(400);  // the window manager's focus changes come after the box has gone
        EXPECT_EQ(GetFocus(), field);
    }
    Display* d = backend_->connection().display();
    for (unsigned evdev : {45u, 35u}) {  // x and h: no menu keys here
        XTestFakeKeyEvent(d, evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(d, evdev + 8, False, CurrentTime);
    }
    XFlush(d);
    char text[32] = {};
    EXPECT_TRUE(pumpUntil([&] { return GetWindowText(field, text, sizeof text) == 2; }));
    EXPECT_STREQ(text, "xh");
}

// A window shown and at once left for another of ours: the window manager
// focuses the one it maps and says so late, after the program's own change.
// The keyboard stays where the program put it, without the two windows
// passing the focus to and fro.
TEST_F(DialogMouse, TheWindowManagersLateFocusOfAWindowItMappedLeavesTheKeyboardWhereTheProgramPutIt) {
    HWND field = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, owner_, HMENU(7),
                              HINSTANCE(), nullptr);
    SetFocus(field);
    pumpFor(300);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        HWND popup = CreateWindow("glue_owner", "", WS_POPUP | WS_BORDER, 40, 200, 120, 80, owner_, HMENU(),
                                  HINSTANCE(), nullptr);
        ShowWindow(popup, SW_SHOW);
        UpdateWindow(popup);
        SetFocus(field);
        int activations = 0;
        for (int i = 0; i < 60; ++i) {
            HWND before = GetActiveWindow();
            pump();
            if (GetActiveWindow() != before) ++activations;
            sleepMs(10);
        }
        EXPECT_EQ(GetFocus(), field);
        EXPECT_EQ(GetActiveWindow(), owner_);
        EXPECT_EQ(activations, 0) << "the activation went to and fro";
        DestroyWindow(popup);
        pumpFor(300);
        EXPECT_EQ(GetFocus(), field);
    }
    Display* d = backend_->connection().display();
    XTestFakeKeyEvent(d, 45 + 8, True, CurrentTime);  // x
    XTestFakeKeyEvent(d, 45 + 8, False, CurrentTime);
    XFlush(d);
    char text[32] = {};
    EXPECT_TRUE(pumpUntil([&] { return GetWindowText(field, text, sizeof text) == 1; }));
    EXPECT_STREQ(text, "x");
}

// The user takes the keyboard to another program and back to another of our
// windows through the desktop, at once after the program moved it itself:
// the window the user chose has it.
TEST_F(DialogMouse, AWindowOfOursTheUserChoosesThroughTheDesktopGetsTheKeyboard) {
    server_.spawn({"xterm", "-T", "editor", "-geometry", "30x4+20+300", "-e", "sh", "-c", "sleep 60"});
    std::string editor;
    for (int i = 0; i < 50 && editor.empty(); ++i) {
        server_.run({"xdotool", "search", "--onlyvisible", "--name", "^editor$"}, "", editor, 2000);
        if (editor.empty()) sleepMs(100);
    }
    ASSERT_FALSE(editor.empty()) << "no xterm";
    editor = editor.substr(0, editor.find('\n'));
    HWND chosen = CreateWindow("glue_owner", "chosen", WS_POPUP | WS_BORDER, 360, 300, 120, 80, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    ShowWindow(chosen, SW_SHOWNA);
    pumpFor(500);
    SetActiveWindow(owner_);
    HWND field = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, owner_, HMENU(7),
                              HINSTANCE(), nullptr);
    SetFocus(field);
    pumpFor(500);
    ASSERT_EQ(GetActiveWindow(), owner_);
    // The program gives the keyboard to another of its windows...
    SetFocus(chosen);
    SetFocus(field);
    // ... and the user, at once, to the editor and then to that window.
    const std::string chosenId =
        std::to_string(backend_->windowOf(platform::user::find(chosen)->surfaceId));
    std::string out;
    server_.run({"xdotool", "windowactivate", "--sync", editor}, "", out, 5000);
    pump();
    server_.run({"xdotool", "windowactivate", "--sync", chosenId}, "", out, 5000);
    EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() == chosen; })) << "the chosen window is not active";
    DestroyWindow(chosen);
}

}  // namespace
