// PLACEHOLDER for the function window: until the real one (with its call
// line, explain window and buttons) is built, an opened entry is shown as its
// record text, one line a row, in a plain window; Esc or the system menu
// closes it and brings the lookup window back. Replace this file, keeping openFunctionWindow's contract.
#include "function_window.h"

#include "quilldex_messages.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"

#include <string>

namespace {

constexpr const char* kClass = "dadwinstub";
constexpr int kTextId = 1;

// One heap block per window. openFunctionWindow allocates it, the window's extra bytes hold its
// pointer, and WM_DESTROY frees it; the text stays here so that functionWindowRecord can give it
// back.
struct StubWindow {
    HWND main;
    std::string record;
};

LRESULT CALLBACK stubProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The class must reserve window bytes at offset 0 for this pointer; WM_DESTROY and
        // functionWindowRecord read it from there.
        SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        windowList().push(hwnd);
        return 0;
    }
    case WM_SIZE: {
        // The list box is made after the frame, so a size message that comes earlier finds no
        // control to move.
        HWND text = GetDlgItem(hwnd, kTextId);
        if (text) MoveWindow(text, 0, 0, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)), TRUE);
        return 0;
    }
    case WM_KEYDOWN:
        // WM_CLOSE falls through to DefWindowProc, which destroys the window, so Esc and the
        // system menu share the cleanup in WM_DESTROY.
        if (wParam == VK_ESCAPE) PostMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case kUmRaise:
        BringWindowToTop(hwnd);
        return 0;
    case WM_DESTROY: {
        windowList().remove(hwnd);
        auto* stub = reinterpret_cast<StubWindow*>(GetWindowLong(hwnd, 0));
        // Cleared before the block is freed, so a later look at the window reads null instead of a
        // dangling pointer.
        SetWindowLong(hwnd, 0, 0);
        if (stub) {
            if (IsWindow(stub->main)) PostMessage(stub->main, kUmReloadList, 0, 0);
            delete stub;
        }
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

HWND openFunctionWindow(HWND mainWindow, std::string recordText, EntryMode mode) {
    WNDCLASS probe;
    if (!GetClassInfo(GetModuleHandle(nullptr), kClass, &probe)) RegisterAppClass(kClass, stubProcedure);
    const char* caption = mode == EntryMode::Build ? "Quillery: Function" : "Quillery: Edit Function";
    int width = ScreenWidth() / 2, height = ScreenHeight() / 2;
    // The record is copied, because the loop below still reads recordText. Once the window exists
    // it owns the block.
    auto* stub = new StubWindow{mainWindow, recordText};
    HWND window = CreateWindow(kClass, caption, WS_OVERLAPPEDWINDOW, ScreenWidth() / 8, ScreenHeight() / 8, width,
                               height, HWND(), HMENU(), GetModuleHandle(nullptr), stub);
    if (!window) {
        delete stub;
        return HWND();
    }
    RECT client;
    GetClientRect(window, &client);
    HWND lines = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, client.right, client.bottom,
                              window, HMENU(static_cast<WORD>(kTextId)), GetModuleHandle(nullptr), nullptr);
    std::size_t at = 0;
    while (at < recordText.size()) {
        // Splits at newlines: "a\nb" gives "a" from 0 to 1, then "b" from 2 to the end. A blank
        // line inside keeps its row, but a final newline adds none.
        std::size_t end = recordText.find('\n', at);
        if (end == std::string::npos) end = recordText.size();
        std::string line = recordText.substr(at, end - at);
        SendMessage(lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        at = end + 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetFocus(window);
    return window;
}

std::string functionWindowRecord(HWND window) {
    char name[16] = {};
    // The class is checked before the extra bytes are read, since another class may keep something
    // else there. A longer name is cut to 15 characters and still cannot match.
    if (!window || !IsWindow(window) || !GetClassName(window, name, sizeof name) || std::string(name) != kClass)
        return {};
    auto* stub = reinterpret_cast<StubWindow*>(GetWindowLong(window, 0));
    return stub ? stub->record : std::string();
}
