// The function window on a private X server under a window manager, worked
// with the real keyboard: the keys reach the window the program gave the
// focus to, also when the window manager's reports of its own focus
// changes come late.
#include "quilldex_display_test.h"
#include "quilldex_fixture.h"

#include "function_window.h"
#include "quilldex_app.h"

#include "call_line/alternatives_dialog.h"
#include "call_line/alternatives_list.h"
#include "call_line/text_line_window.h"
#include "platform/dialogs/dialog_state.h"
#include "platform/user/window_record.h"
#include "core/config.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace quilldex_test;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const std::vector<Record> kRecords = {
    {"SetPixel", "[@Key]SetPixel\n[@Arg]BOOL@@nonzero when set\n[@Arg]int@x@the column\n[@Arg]int@y@the row\n"},
    {"ShowWindow", "[@Key]ShowWindow\n[@Arg]BOOL@@shown before\n[@Arg]HWND@hwnd@the window\n"
                   "[@Arg]int@nCmdShow@how\n[@Xor]SW_HIDE hidden\n[@Xor]SW_SHOW shown\n"},
};

class FunctionWindowX11 : public QuilldexDisplayTest {
protected:
    void SetUp() override {
        QuilldexDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        ini_ = scratch_.file("quilldex.ini");
        database_ = scratch_.file("main.adb");
        ASSERT_TRUE(makeDatabase(database_, kRecords));
        writeFile(ini_, "[main]\nadb=" + database_ + "\n[tutor]\nlearned=YYYYYYYYYYYY\n");
    }
    void TearDown() override {
        app_.reset();
        QuilldexDisplayTest::TearDown();
    }

    // The program's own loop, a message at a time, for `ms` or until `done`.
    bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0;; waited += 10) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
                HWND dialog = app_->modelessDialog();
                if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &m)) continue;
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            if (done && done()) return true;
            if (waited >= ms) return !done;
            sleepMs(10);
        }
    }
    void pumpFor(int ms) { pumpUntil(nullptr, ms); }

    // A key on the real keyboard, with Shift, Control or Alt held.
    void press(KeySym sym, unsigned modifiers = 0) {
        Display* d = backend_->connection().display();
        std::vector<KeyCode> held;
        if (modifiers & ShiftMask) held.push_back(XKeysymToKeycode(d, XK_Shift_L));
        if (modifiers & ControlMask) held.push_back(XKeysymToKeycode(d, XK_Control_L));
        if (modifiers & Mod1Mask) held.push_back(XKeysymToKeycode(d, XK_Alt_L));
        for (KeyCode k : held) XTestFakeKeyEvent(d, k, True, CurrentTime);
        KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
        XFlush(d);
        pumpFor(30);
    }
    void type(const std::string& text) {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            press(static_cast<KeySym>(upper ? c - 'A' + 'a' : c), upper ? ShiftMask : 0);
        }
    }

    // An xterm holding the keyboard, the editor the user came from.
    bool startEditor() {
        server_.spawn({"xterm", "-T", "editor", "-geometry", "40x4+300+300", "-e", "sh", "-c", "sleep 60"});
        std::string id;
        for (int i = 0; i < 50 && id.empty(); ++i) {
            server_.run({"xdotool", "search", "--onlyvisible", "--name", "^editor$"}, "", id, 2000);
            if (id.empty()) sleepMs(100);
        }
        if (id.empty()) return false;
        id = id.substr(0, id.find('\n'));
        std::string out;
        server_.run({"xdotool", "windowactivate", "--sync", id}, "", out, 5000);
        return true;
    }
    FunctionWindow* functionWindow() const {
        return FunctionWindow::fromHandle(FindWindow(FunctionWindow::kClassName, nullptr));
    }

    // The program started from the menu with the entry opened (for editing
    // when asked), the keyboard on its call line.
    bool openEntry(const std::string& name, bool forEditing) {
        app_ = std::make_unique<QuilldexApp>("", ini_);
        if (app_->start() != QuilldexApp::Start::Running) return false;
        pumpUntil([&] { return GetFocus() == app_->lookupEdit(); });
        type(name.substr(0, 1));
        // Every window made from now on carries the time of that key as its
        // user time, as they carry the hot key's when the hook starts us:
        // older than the keys and clicks that follow.
        backend_->setUserTime(backend_->lastEventTime());
        type(name.substr(1));
        press(XK_Return);
        if (!pumpUntil([&] { return functionWindow() && GetFocus() == functionWindow()->line()->window(); }))
            return false;
        if (forEditing) {
            press(XK_e, Mod1Mask);
            if (!pumpUntil([&] {
                    return functionWindow() && functionWindow()->mode() == CallLine::Mode::Edit &&
                           GetFocus() == functionWindow()->line()->window();
                }))
                return false;
        }
        pumpFor(300);  // the window manager's focus changes of the opening
        return true;
    }
    // The same in edit mode, with the alternatives dialog open on the first
    // parameter and the keyboard in its Alternative field.
    bool openDialog() {
        if (!openEntry("SetPixel", true)) return false;
        press(XK_Tab);
        press(XK_Down, Mod1Mask);
        if (!pumpUntil([&] {
                HWND d = dialog();
                return d && GetFocus() == GetDlgItem(d, AlternativesDialog::kValueField);
            }))
            return false;
        pumpFor(300);
        return true;
    }
    HWND dialog() const { return functionWindow() ? functionWindow()->line()->alternativesDialog() : HWND(); }
    // Adds a value with the keyboard: value, Tab, description, Enter.
    void addValue(const std::string& value, const std::string& description) {
        type(value);
        press(XK_Tab);
        type(description);
        press(XK_Return);
        pumpFor(800);  // as long as a late report of the window manager may take
    }
    // A click of the real pointer, and the program's answer to it.
    void click(POINT at) {
        ManagedDisplayTest::click(at);
        pumpFor(300);
    }

    std::string fieldText(int id) {
        char text[300] = {};
        GetDlgItemText(dialog(), id, text, sizeof text);
        return text;
    }

    Scratch scratch_;
    std::string ini_;
    std::string database_;
    Boxes boxes_;
    std::unique_ptr<QuilldexApp> app_;
};

// The list comes back beside the dialog after Add or Modify; the window
// manager, which focuses a window it maps, reports that late, after the
// program gave the dialog the keyboard again.
TEST_F(FunctionWindowX11, AfterAddOrModifyTheKeysGoOnIntoTheDialog) {
    ASSERT_TRUE(openDialog());
    addValue("ONE", "first");
    ASSERT_TRUE(dialog());
    type("z");
    EXPECT_EQ(fieldText(AlternativesDialog::kDescriptionField), "firstz");
    EXPECT_TRUE(IsChild(dialog(), GetFocus()));
    // The same value again: Modify.
    press(XK_Return);
    pumpFor(800);
    ASSERT_TRUE(dialog());
    type("y");
    EXPECT_EQ(fieldText(AlternativesDialog::kDescriptionField), "firstzy");
    ArgumentEntry* x = functionWindow()->lineDescription().argument(functionWindow()->currentSlot());
    ASSERT_TRUE(x && x->findAlternative("ONE"));
    EXPECT_EQ(x->findAlternative("ONE")->description, "firstz");
}

// The first entry of the list made again after Add lies partly over the
// call line; a click on it chooses it and leaves the dialog open, whether
// Add came from Enter or from a click on its button.
TEST_F(FunctionWindowX11, AClickOnTheFirstEntryOfTheListMadeAgainChoosesIt) {
    for (bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "Add clicked" : "Add by Enter");
        ASSERT_TRUE(openDialog());
        type("ONE");
        press(XK_Tab);
        type("first");
        if (byMouse) {
            RECT r{};
            GetWindowRect(GetDlgItem(dialog(), AlternativesDialog::kAddModify), &r);
            click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        } else {
            press(XK_Return);
        }
        pumpFor(800);
        ASSERT_TRUE(dialog());
        SetDlgItemText(dialog(), AlternativesDialog::kValueField, "");
        SetDlgItemText(dialog(), AlternativesDialog::kDescriptionField, "");
        AlternativesList* list = functionWindow()->line()->listHolder();
        ASSERT_TRUE(list);
        RECT r{};
        GetWindowRect(list->window(), &r);
        click(POINT{(r.left + r.right) / 2, r.top + 2});
        ASSERT_TRUE(dialog()) << "the click closed the dialog";
        EXPECT_EQ(fieldText(AlternativesDialog::kValueField), "ONE");
        EXPECT_EQ(fieldText(AlternativesDialog::kDescriptionField), "first");
        app_.reset();
        resetUiContext();
    }
}

// Alt+F4 is the window manager's: it asks the one-line dialog to close, and
// the keyboard comes back to the call line that had it.
TEST_F(FunctionWindowX11, ATextDialogClosedWithAltF4GivesTheKeyboardBackToTheLine) {
    ASSERT_TRUE(startEditor());
    ASSERT_TRUE(openEntry("SetPixel", true));
    FunctionWindow* w = functionWindow();
    RECT box = w->versionBox();
    POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(w->window(), &at);
    auto started = std::chrono::steady_clock::now();
    bool pressed = false, gaveUp = false;
    platform::dialogs::dialogState().modalIdle = [&](HWND dialog) {
        sleepMs(10);
        auto waited = std::chrono::steady_clock::now() - started;
        if (!pressed && waited > std::chrono::milliseconds(800)) {
            Display* d = backend_->connection().display();
            KeyCode alt = XKeysymToKeycode(d, XK_Alt_L), f4 = XKeysymToKeycode(d, XK_F4);
            XTestFakeKeyEvent(d, alt, True, CurrentTime);
            XTestFakeKeyEvent(d, f4, True, CurrentTime);
            XTestFakeKeyEvent(d, f4, False, CurrentTime);
            XTestFakeKeyEvent(d, alt, False, CurrentTime);
            XFlush(d);
            pressed = true;
        }
        if (waited > std::chrono::seconds(5)) {
            gaveUp = true;
            EndDialog(dialog, 0);
        }
    };
    click(at);
    platform::dialogs::dialogState().modalIdle = nullptr;
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(gaveUp) << "Alt+F4 did not close the dialog";
    pumpFor(500);
    EXPECT_EQ(GetFocus(), w->line()->window());
    const std::string before = w->line()->line().text();
    type("q");
    EXPECT_NE(w->line()->line().text(), before) << "the line took no key";
}

// The drop-down button after a slot never sits over the slot's last letter,
// on a small screen and a large one, for letters that fill their width.
class OfferedValuesButtonX11 : public FunctionWindowX11, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        const std::string param = GetParam();
        const std::size_t at = param.find('@');
        screen_ = param.substr(0, at);
        FunctionWindowX11::SetUp();
        if (HasFatalFailure() || at == std::string::npos) return;
        // A desktop at a larger scale says so to every program with Xft.dpi.
        std::string out;
        ASSERT_EQ(server_.run({"xrdb", "-merge"}, "Xft.dpi: " + param.substr(at + 1) + "\n", out, 5000), 0) << out;
        openDisplay();
        resetUiContext();
    }
};

TEST_P(OfferedValuesButtonX11, TheButtonLiesRightOfTheSlotsLastLetter) {
    ASSERT_TRUE(openEntry("ShowWindow", false));
    FunctionWindow* w = functionWindow();
    TextLineWindow* line = w->line();
    Display* d = backend_->connection().display();
    const COLORREF background = app_->config()->colour(10);
    for (const char* text : {"nW", "nM", "nm", "WWW", "nY"}) {
        SCOPED_TRACE(text);
        while (line->currentSlot() < 2) press(XK_Tab);
        type(text);
        press(XK_Tab, ShiftMask);  // the slot drawn plain, not highlighted
        pumpFor(300);
        ASSERT_EQ(line->currentSlot(), 1);
        const std::optional<RECT> button = line->buttonRect(2);
        ASSERT_TRUE(button);
        // The line as the X server shows it.
        POINT origin{0, 0};
        ClientToScreen(line->window(), &origin);
        RECT frame{};
        GetWindowRect(w->window(), &frame);
        const platform::x11::XId xw = backend_->windowOf(platform::user::find(w->window())->surfaceId);
        const int height = CharHeight();
        XImage* shot = XGetImage(d, xw, origin.x - frame.left, origin.y - frame.top,
                                 static_cast<unsigned>(button->left),
                                 static_cast<unsigned>(TextLineWindow::kTextTop + height), AllPlanes, ZPixmap);
        ASSERT_TRUE(shot);
        auto ink = [&](int x, int y) {
            const unsigned long p = XGetPixel(shot, x, y);
            const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            return c != background;
        };
        // The letter's ink ends before the button begins: the column next to
        // its edge is bare, where a letter cut by the button would run on.
        int rightmost = -1;
        for (int x = 0; x < button->left; ++x)
            for (int y = TextLineWindow::kTextTop; y < TextLineWindow::kTextTop + height; ++y)
                if (ink(x, y)) rightmost = x;
        XDestroyImage(shot);
        EXPECT_LT(rightmost, button->left - 1) << "ink at x " << rightmost << ", the button at " << button->left;
        EXPECT_GT(rightmost, button->left - 3 * CharWidth()) << "the slot's letters are not shown before the button";
        // And the same letters drawn alone, uncovered, end there too.
        HDC screen = GetDC(line->window());
        HDC memory = CreateCompatibleDC(screen);
        const int width = button->left + 4 * CharWidth();
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height + 4);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all{0, 0, width, height + 4};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const int from = line->scrollStart();
        const std::string shown = line->line().text().substr(static_cast<std::size_t>(from),
                                                             static_cast<std::size_t>(line->line().slotEnd(2) - from));
        SetTextColor(memory, RGB(0, 0, 0));
        SetBkMode(memory, TRANSPARENT);
        TextOut(memory, CharWidth(), 0, shown.c_str(), static_cast<int>(shown.size()));
        int drawnRight = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height + 4; ++y)
                if (GetPixel(memory, x, y) != RGB(255, 255, 255)) drawnRight = x;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(line->window(), screen);
        EXPECT_LT(drawnRight, button->left) << "\"" << shown << "\" inked to x " << drawnRight;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OfferedValuesButtonX11,
                         ::testing::Values("640x480x24", "1920x1080x24", "1366x768x24@120", "3840x2160x24@192"));

}  // namespace
