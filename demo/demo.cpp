// quillery_demo [--display] [--seconds N] [screenshot.png]
//
// Opens a main window with 3-D frames, a label box, mnemonic text and an
// etched line, a child panel and an owned pop-up with the progress clock.
// By default on the headless display: types a little into the main window,
// runs the message loop until nothing is left and saves the screen as PNG
// (default quillery_demo.png). With --display the windows open on the
// display the platform chooses (X11 when $DISPLAY is set) and the loop runs
// until the main window is closed or N seconds have passed; the windows are
// then saved as they were drawn.
#include "platform/gdi/display_dc.h"
#include "platform/user/test_driver.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"
#include "ui/progress_clock.h"
#include "ui/bevels.h"
#include "ui/mnemonic_text.h"
#include "ui/screen_metrics.h"
#include "ui/window_helpers.h"
#include "ui/window_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Characters gathered by mainProc from WM_CHAR; its WM_PAINT draws them in the label box, or
// "CreateWindow" while there are none.
std::string typed;
std::string shotPath;   // display mode: where the windows go when the demo ends
// Set once the picture is written, so a second call of endDisplayDemo does not save again;
// runOnDisplay turns it into the exit status after the loop.
bool shotSaved = false;
constexpr UINT endTimer = 99;

// Our windows as drawn, back to front, cut to the part of the screen they cover.
bool saveOwnWindows(const std::string& path) {
    using namespace platform::user;
    SIZE screen = display().screenSize();
    platform::gdi::Surface canvas(screen.cx, screen.cy, 0x008080);
    // Starts inside out, so the first window's edges replace all four: on a 640 x 480 screen {640,
    // 480, 0, 0} joined with a window at {20, 20, 420, 280} gives just that window. With no window
    // drawn it stays inside out.
    RECT covered{screen.cx, screen.cy, 0, 0};
    const std::vector<HWND> order(state().topLevels.rbegin(), state().topLevels.rend());
    for (HWND h : order) {
        WindowRecord* w = find(h);
        if (!w || !isOwnWindow(*w) || !w->surface || !reallyVisible(*w)) continue;
        RECT r = screenWindowRect(*w);
        canvas.copyFrom(*w->surface, w->surface->bounds(), r.left, r.top);
        covered = RECT{std::min(covered.left, r.left), std::min(covered.top, r.top), std::max(covered.right, r.right),
                       std::max(covered.bottom, r.bottom)};
    }
    // A window may hang over the screen's edge: a left of -30 becomes 0, so the saved part stays
    // within the canvas.
    covered = RECT{std::max(0, covered.left), std::max(0, covered.top), std::min<int>(screen.cx, covered.right),
                   std::min<int>(screen.cy, covered.bottom)};
    // True when no window qualified, or when those that did lie wholly off the screen; there is
    // nothing to write then.
    if (covered.right <= covered.left || covered.bottom <= covered.top) return false;
    return platform::gdi::writePng(canvas, covered, path);
}

// Shared end of the display demo, for the timer and for WM_CLOSE. The picture is taken first
// because saveOwnWindows copies the surfaces of windows that still exist. A failed save is
// reported but still closes the window, and the headless run, which leaves shotPath empty, skips
// the saving.
void endDisplayDemo(HWND hwnd) {
    if (!shotPath.empty() && !shotSaved) {
        shotSaved = saveOwnWindows(shotPath);
        if (!shotSaved) std::fprintf(stderr, "quillery_demo: cannot write %s\n", shotPath.c_str());
    }
    DestroyWindow(hwnd);
}

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        // Control characters, such as Backspace at 8, lie below the space and are dropped, so text
        // can be added but not taken back.
        if (wParam >= ' ') {
            typed += static_cast<char>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH gray = CreateSolidBrush(kLightGray);
        FillRect(dc, &client, gray);
        DeleteObject(gray);
        SetBkMode(dc, TRANSPARENT);
        // The last argument counts the characters, the ampersand included: "&Function:" is 10. The
        // other literal texts here carry such counts too, so a changed text needs a new count.
        DrawMnemonicText(dc, 16, 12, "&Function:", 10);
        RECT box;
        DrawLabelBox(dc, 110, 10, typed.empty() ? "CreateWindow" : typed.c_str(), 0, CharHeight() + 4,
                     RGB(0, 255, 255), &box);
        DrawEtchedLine(dc, 10, 44, client.right - 10, 44);
        DrawSunkenFrame(dc, 16, 60, client.right - 16, 120);
        TextOut(dc, 22, 64, "HWND CreateWindow(LPCSTR, LPCSTR, DWORD, ...);", 46);
        DrawBevel(dc, 16, 140, 96, 164, false, true);
        DrawMnemonicText(dc, 44, 144, "&OK", 3);
        DrawBevel(dc, 110, 140, 190, 164, false, true);
        DrawMnemonicText(dc, 126, 144, "&Cancel", 7);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == endTimer) endDisplayDemo(hwnd);
        return 0;
    // Handled here instead of by DefWindowProc, which would destroy the window without the picture
    // being saved.
    case WM_CLOSE: endDisplayDemo(hwnd); return 0;
    // The quit message makes GetMessage return 0, which ends the loop in runOnDisplay.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        DrawBevel(dc, r.left, r.top, r.right, r.bottom, true, false);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 6, 4, "a child window", 14);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The pop-up with the progress clock; the clock draws into its window.
class ClockPopup : public WindowObject {
public:
    // DemoWindows owns this object through a unique_ptr, so it has to remain after its window is
    // destroyed.
    ClockPopup() : WindowObject(Lifetime::OutlivesWindow) {}
    bool open(HWND owner) {
        return makeWindow("democlock", "Copying files", WS_POPUP | WS_CAPTION | WS_VISIBLE, 360, 180, 240, 240,
                          owner) != HWND();
    }
    // Null until openWindows has the window the clock is built on.
    std::unique_ptr<ProgressClock> clock;

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAINT) return WindowObject::handle(message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        // A paint may come before the clock exists. BeginPaint and EndPaint run regardless, since
        // a window left invalid would go on being sent WM_PAINT.
        if (clock) clock->paint(dc);
        EndPaint(window_, &ps);
        return 0;
    }
};

struct DemoWindows {
    HWND main;
    std::unique_ptr<ClockPopup> popup;
    // Dereferences both pointers, so it needs a DemoWindows that openWindows has filled.
    ProgressClock& clock() const { return *popup->clock; }
};

DemoWindows openWindows() {
    MeasureScreen();
    RegisterAppClass("demomain", mainProc);
    RegisterAppClass("democlock", WindowObject::procedure);
    RegisterAppClass("demopanel", panelProc);

    DemoWindows d;
    // Created without WS_VISIBLE, so that the child panel is already in place when ShowWindow
    // brings the window up; UpdateWindow then has it painted without waiting for the message loop.
    d.main = CreateWindow("demomain", "Quillery demo", WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME, 20, 20, 400, 260,
                          HWND(), HMENU(), HINSTANCE(), nullptr);
    CreateWindow("demopanel", "", WS_CHILD | WS_VISIBLE, 210, 136, 160, 40, d.main, HMENU(1), HINSTANCE(), nullptr);
    ShowWindow(d.main, SW_SHOWNORMAL);
    UpdateWindow(d.main);

    d.popup = std::make_unique<ClockPopup>();
    d.popup->open(d.main);
    HWND popup = d.popup->window();
    // The device context is borrowed just to turn 20 points into pixels and is given back at once.
    HDC dc = GetDC(popup);
    int shadow = PointsToPixels(dc, 20);
    ReleaseDC(popup, dc);
    const auto size = static_cast<std::int16_t>(shadow);
    d.popup->clock = std::make_unique<ProgressClock>(popup, CharWidth(), CharWidth(),
                                                     static_cast<std::int16_t>(MilsToPixelsX(750)), size, size);
    return d;
}

int runHeadless(const std::string& out) {
    // Declared before the windows, so it is destroyed after them: the clock and the pop-up object
    // go while the driver is still there.
    platform::TestDriver driver(SIZE{640, 480});
    DemoWindows d = openWindows();
    driver.runUntilIdle();
    d.clock().start(1000);
    // Six steps of 100 against the 1000 given to start: the clock is pictured after 600, part of
    // the way through.
    for (int i = 0; i < 6; ++i) d.clock().advance(100);

    // The pop-up was opened last, so the main window is made active again before typing; "GetDC"
    // then reaches mainProc and takes the place of "CreateWindow" in the label box.
    SetActiveWindow(d.main);
    driver.typeText("GetDC");
    driver.runUntilIdle();

    // Taken while the windows are still up; the result is looked at after they are destroyed, so a
    // failed save gets the same cleanup.
    bool saved = driver.saveScreenshot(out);
    DestroyWindow(d.main);
    driver.runUntilIdle();
    if (!saved) {
        std::fprintf(stderr, "quillery_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("quillery_demo: screenshot saved to %s\n", out.c_str());
    return 0;
}

int runOnDisplay(const std::string& out, int seconds) {
    // Set before any message is handled, as endDisplayDemo has no other way to learn the path.
    shotPath = out;
    const std::string note = platform::displayNote();
    if (!note.empty()) std::fprintf(stderr, "quillery_demo: %s\n", note.c_str());
    std::printf("quillery_demo: on the %s display%s\n", platform::displayIsSeen() ? "desktop's" : "unseen",
                seconds > 0 ? (" for " + std::to_string(seconds) + " s").c_str() : " until its main window is closed");
    // Shows the line now even when the output is a pipe or a file, since the loop below may run
    // for a long time.
    std::fflush(stdout);
    DemoWindows d = openWindows();
    d.clock().start(1000);
    for (int i = 0; i < 6; ++i) d.clock().advance(100);
    SetActiveWindow(d.main);
    // Zero seconds sets no timer and leaves the end to the user; 5 gives 5000 milliseconds,
    // counted from here, after the windows have opened.
    if (seconds > 0) SetTimer(d.main, endTimer, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    platform::resetContext();  // the windows go while the clock they draw still lives
    // The reason for a failed save was already printed by endDisplayDemo, so the status alone is
    // left to give.
    if (!shotSaved) return 1;
    std::printf("quillery_demo: screenshot of its windows saved to %s\n", out.c_str());
    return 0;
}

}  // namespace

// Exits with 0 when the picture was saved, 1 when it was not and 2 for wrong arguments.
int main(int argc, char** argv) {
    std::string out = "quillery_demo.png";
    bool onDisplay = false;
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--display") {
            onDisplay = true;
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
            // atoi gives 0 for text that is no number, so "abc" is refused just like "0" or "-3".
            if (seconds <= 0) {
                std::fprintf(stderr, "quillery_demo: --seconds needs a positive number\n");
                return 2;
            }
        } else if (!a.empty() && a[0] == '-') {
            // Also reached by "--seconds" as the last argument, because the branch above asks for
            // a value after it.
            std::fprintf(stderr, "usage: quillery_demo [--display] [--seconds N] [screenshot.png]\n");
            return 2;
        } else {
            // With several names given, the last one counts.
            out = a;
        }
    }
    // The headless run ends by itself, so the seconds matter for the display alone.
    return onDisplay ? runOnDisplay(out, seconds) : runHeadless(out);
}
