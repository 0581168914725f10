// A windowed program for the start tests: shows its main window the plain
// way, writes to the file named by QUILL_PROBE_OUT how the window came out,
// and ends.
#include "platform/win16.h"

#include <cstdlib>
#include <fstream>

int main() {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "startedmain";
    if (!RegisterClass(&wc)) return 1;
    HWND main = CreateWindow("startedmain", "Started", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, HWND(), HMENU(),
                             HINSTANCE(), nullptr);
    if (!main) return 2;
    ShowWindow(main, SW_SHOWNORMAL);
    if (const char* out = std::getenv("QUILL_PROBE_OUT")) {
        std::ofstream file(out, std::ios::trunc);
        file << "visible=" << (IsWindowVisible(main) ? 1 : 0) << " iconic=" << (IsIconic(main) ? 1 : 0) << "\n";
    }
    DestroyWindow(main);
    return 0;
}
