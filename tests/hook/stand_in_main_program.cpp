// A stand-in for the main program in the hot-key tests, installed under its
// name in a scratch folder beside the hook library: it makes a window of
// class "quilldex" and writes to $QUILL_STANDIN_LOG what it was started
// with, what the hook library remembered, and each raise it is sent. With
// $QUILL_STANDIN_PLAY set it plays Ctrl+V into the remembered window, as the
// clipboard way of sending a call does.
#include "hotclaw.h"
#include "platform/win16.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

FILE* logFile = nullptr;
int raises = 0;

void note(const std::string& line) {
    if (!logFile) return;
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

// Microseconds on the clock every process shares, for the hot-key bench.
long long nowMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

LRESULT standInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == hotclaw::kRaiseMessage) {
        note("raise " + std::to_string(++raises) + " at " + std::to_string(nowMicroseconds()));
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    const char* startupId = std::getenv("DESKTOP_STARTUP_ID");
    const std::string startup = startupId ? startupId : "none";
    const char* logPath = std::getenv("QUILL_STANDIN_LOG");
    logFile = logPath ? std::fopen(logPath, "a") : nullptr;
    std::string args = "args";
    for (int i = 0; i < argc; ++i) args += std::string(" [") + argv[i] + "]";
    note("pid " + std::to_string(getpid()));
    note(args);
    note("startup " + startup);

    // With $QUILL_STANDIN_ASK_AFTER set it asks for the remembered window only
    // once that file exists (10 s at most), so a test can change the desktop first.
    if (const char* gate = std::getenv("QUILL_STANDIN_ASK_AFTER")) {
        note("waiting");
        for (int i = 0; i < 500 && access(gate, F_OK) != 0; ++i) usleep(20000);
    }
    HINSTANCE library = LoadLibrary("hotclaw.dll");
    auto getFocus = reinterpret_cast<hotclaw::GetFocusWndProc>(GetProcAddress(library, "GETFOCUSWND"));
    auto playKey = reinterpret_cast<hotclaw::PlayKeyProc>(GetProcAddress(library, "PLAYKEY"));
    HWND target = getFocus ? HWND(getFocus()) : HWND();
    char title[300] = {};
    if (target) GetWindowText(target, title, sizeof title);
    note(std::string("focus ") + (target ? title : "(none)"));

    WNDCLASS wc{};
    wc.lpfnWndProc = standInProc;
    wc.lpszClassName = "quilldex";
    RegisterClass(&wc);
    HWND window = CreateWindow("quilldex", "Quillery", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 400, 0, 200, 200,
                               HWND(), HMENU(), HINSTANCE(), nullptr);
    note("window");

    if (std::getenv("QUILL_STANDIN_PLAY") && target && playKey) {
        SetActiveWindow(target);
        // The window manager moves the focus in its own time; the main
        // program's transmission waits likewise before it plays the keys.
        for (int i = 0; i < 25; ++i) {
            MSG pending;
            while (PeekMessage(&pending, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&pending);
            usleep(20000);
        }
        std::string played = "played";
        played += " " + std::to_string(playKey(WM_KEYDOWN, VK_CONTROL, 0));
        played += " " + std::to_string(playKey(WM_KEYDOWN, 'V', 0));
        played += " " + std::to_string(playKey(WM_KEYUP, 'V', 0));
        played += " " + std::to_string(playKey(WM_KEYUP, VK_CONTROL, 0));
        note(played);
    }
    MSG m;
    while (GetMessage(&m, HWND(), 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    (void)window;
    if (logFile) std::fclose(logFile);
    return 0;
}
