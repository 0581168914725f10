// quillery_demo [screenshot.png]
//
// Opens a main window with 3-D frames, a label box, mnemonic text and an
// etched line, a child panel and an owned pop-up with the progress clock,
// types a little into the main window, runs the message loop until nothing
// is left and saves the screen as PNG (default quillery_demo.png).
#include "platform/user/test_driver.h"
#include "platform/win16.h"
#include "ui/pctclock.h"
#include "ui/rect3d.h"
#include "ui/mnemonic_text.h"
#include "ui/screen_metrics.h"
#include "ui/window_helpers.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Filled by WM_CHAR and read by WM_PAINT in mainProc; while it is empty the label box shows
// "CreateWindow".
std::string typed;

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        // Control characters such as Enter or Backspace are dropped, so they neither reach the
        // label nor cause a repaint.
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
        // The last argument is the text's length with the '&' counted: "&Function:" has 10
        // characters. It must be changed along with the text, as must the counts in the calls
        // below.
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
    // Only the main window posts the quit message, so destroying the pop-up or the panel alone
    // doesn't end the program.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT clockProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The slot is empty from the window's creation until main stores the clock, and again once
        // main clears it; painting in those spans draws nothing.
        if (auto* clock = reinterpret_cast<ProgressClock*>(GetWindowLong(hwnd, 0))) clock->paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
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

}  // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "quillery_demo.png";
    platform::TestDriver driver(SIZE{640, 480});
    MeasureScreen();
    RegisterAppClass("demomain", mainProc);
    RegisterAppClass("democlock", clockProc);
    RegisterAppClass("demopanel", panelProc);

    // On the 640 by 480 screen this window ends at 420,280 and the pop-up starts at 360,180, so
    // the two overlap in one corner and the picture shows their stacking.
    HWND main = CreateWindow("demomain", "Quillery demo", WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME, 20, 20, 400,
                             260, HWND(), HMENU(), HINSTANCE(), nullptr);
    CreateWindow("demopanel", "", WS_CHILD | WS_VISIBLE, 210, 136, 160, 40, main, HMENU(1), HINSTANCE(), nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);

    HWND popup = CreateWindow("democlock", "Copying files", WS_POPUP | WS_CAPTION | WS_VISIBLE, 360, 180, 240,
                              240, main, HMENU(), HINSTANCE(), nullptr);
    HDC dc = GetDC(popup);
    int shadow = PointsToPixels(dc, 20);
    ReleaseDC(popup, dc);
    auto clock = std::make_unique<ProgressClock>(popup, CharWidth(), CharWidth(),
                                                 static_cast<std::int16_t>(MilsToPixelsX(750)),
                                                 static_cast<std::int16_t>(shadow), static_cast<std::int16_t>(shadow));
    // The window holds a bare pointer; the unique_ptr in main remains the owner, so the clock must
    // outlive its use by clockProc.
    SetWindowLong(popup, 0, reinterpret_cast<LONG_PTR>(clock.get()));
    driver.runUntilIdle();
    clock->start(1000);
    // Six steps of 100 come to 600 out of 1000, which leaves the clock part-way for the picture.
    for (int i = 0; i < 6; ++i) clock->advance(100);

    // Activating the main window directs the typed text to it. The pop-up still stays in front,
    // because an owned window lies above its owner.
    SetActiveWindow(main);
    driver.typeText("GetDC");
    driver.runUntilIdle();

    // The picture has to be taken while the windows still exist; the outcome is reported only
    // after they are taken down.
    bool saved = driver.saveScreenshot(out);
    // Cuts the pop-up's link to the clock before the windows go. The pop-up needs no destroy call
    // of its own, since it goes with its owner.
    SetWindowLong(popup, 0, 0);
    DestroyWindow(main);
    driver.runUntilIdle();
    if (!saved) {
        std::fprintf(stderr, "quillery_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("quillery_demo: screenshot saved to %s\n", out.c_str());
    return 0;
}
