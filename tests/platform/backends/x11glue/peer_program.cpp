// x11glue_peer_program <log file>
//
// Another program of ours for the tests: a top-level window of class
// "quilldex" that answers WM_USER+1 with three times its wParam, notes every
// message that reaches it in the log, and ends on WM_USER (the raise message)
// or after twenty seconds; it notes a startup id its display left behind.
#include "platform/win16.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string logPath;

void note(const char* what, WPARAM wParam, LPARAM lParam) {
    if (FILE* f = std::fopen(logPath.c_str(), "a")) {
        std::fprintf(f, "%s %lu %ld\n", what, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
        std::fclose(f);
    }
}

LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER:
        note("raise", wParam, lParam);
        DestroyWindow(hwnd);
        return 0;
    case WM_USER + 1: note("triple", wParam, lParam); return static_cast<LRESULT>(wParam * 3);
    case WM_SETTEXT:
        note("settext", wParam, lParam);  // never from another program: its lParam would be a foreign pointer
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_TIMER: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    logPath = argv[1];
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "quilldex";
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH).value);
    if (!RegisterClass(&wc)) return 3;
    HWND w = CreateWindow("quilldex", "Quillery", WS_OVERLAPPEDWINDOW, 10, 10, 200, 120, HWND(), HMENU(), HINSTANCE(),
                          nullptr);
    if (!w) return 4;
    ShowWindow(w, SW_SHOWNORMAL);
    SetTimer(w, 1, 20000, nullptr);
    // The display took the starter's startup id and removed it.
    if (std::getenv("DESKTOP_STARTUP_ID")) note("startup id kept", 0, 0);
    note("ready", 0, 0);
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
