#include "clipboard_calls.h"

#include "../kernel/memory.h"
#include "message_calls.h"
#include "user_state.h"

#include <cstring>
#include <string>

using namespace platform::user;

namespace {

void freeData(UserState& s) {
    for (auto& [format, block] : s.clipboardData)
        if (block) GlobalFree(block);
    s.clipboardData.clear();
    s.clipboardFromDisplay = false;
}

// Text as far as its first NUL, or the whole block.
std::string blockText(HGLOBAL block) {
    DWORD size = GlobalSize(block);
    const char* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return std::string();
    std::string text(p, strnlen(p, size));
    GlobalUnlock(block);
    return text;
}

// Text another program offers becomes our CF_TEXT when we hold none.
void takeDisplayText(UserState& s) {
    // Text set through SetClipboardData wins over whatever the display offers.
    if (s.clipboardData.count(CF_TEXT) && !s.clipboardFromDisplay) return;
    std::string text;
    if (!display().clipboard().text(text)) return;
    if (s.clipboardFromDisplay) {
        auto it = s.clipboardData.find(CF_TEXT);
        // Unchanged text keeps its block, so a handle handed out earlier stays valid across
        // repeated reads.
        if (it != s.clipboardData.end() && blockText(it->second) == text) return;
        freeData(s);
    }
    // The extra zeroed byte is the terminator: "abc" asks for 4 bytes and copies 3.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(text.size() + 1));
    if (!block) return;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.data(), text.size());
        GlobalUnlock(block);
    }
    s.clipboardData[CF_TEXT] = block;
    s.clipboardFromDisplay = true;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    UserState& s = state();
    if (s.clipboardOpen) return FALSE;
    if (owner && !find(owner)) return FALSE;
    s.clipboardOpen = true;
    s.clipboardOpenBy = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    UserState& s = state();
    if (!s.clipboardOpen) return FALSE;
    s.clipboardOpen = false;
    s.clipboardOpenBy = HWND();
    return TRUE;
}

BOOL EmptyClipboard() {
    UserState& s = state();
    if (!s.clipboardOpen) return FALSE;
    HWND previous = s.clipboardOwner;
    // The former owner is told before its data are freed, and not when it is the one emptying the
    // clipboard.
    if (previous && previous != s.clipboardOpenBy)
        if (WindowRecord* w = find(previous)) deliver(*w, WM_DESTROYCLIPBOARD, 0, 0);
    freeData(s);
    s.clipboardOwner = s.clipboardOpenBy;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    UserState& s = state();
    if (!s.clipboardOpen || format == 0) return HANDLE();
    // A size of 0 means the handle is no usable memory block. Bitmaps are exempt, being GDI
    // objects, and a null handle is accepted and stored.
    if (data && GlobalSize(data) == 0 && format != CF_BITMAP) return HANDLE();
    if (s.clipboardFromDisplay) freeData(s);
    auto it = s.clipboardData.find(format);
    // Setting the same handle again must not free it, since the map goes on to keep it.
    if (it != s.clipboardData.end() && it->second && it->second != data) GlobalFree(it->second);
    s.clipboardData[format] = data;
    if (format == CF_TEXT && data) display().clipboard().setText(blockText(data));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    UserState& s = state();
    if (!s.clipboardOpen) return HANDLE();
    if (format == CF_TEXT || format == CF_OEMTEXT) takeDisplayText(s);
    auto it = s.clipboardData.find(format);
    // OEM text falls back to the CF_TEXT block, handed out without conversion.
    if (it == s.clipboardData.end() && format == CF_OEMTEXT) it = s.clipboardData.find(CF_TEXT);
    return it == s.clipboardData.end() ? HANDLE() : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    UserState& s = state();
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        std::string text;
        if (display().clipboard().text(text)) return TRUE;
    }
    return s.clipboardData.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() { return find(state().clipboardOwner) ? state().clipboardOwner : HWND(); }

HWND GetOpenClipboardWindow() { return state().clipboardOpen ? state().clipboardOpenBy : HWND(); }

UINT EnumClipboardFormats(UINT format) {
    UserState& s = state();
    if (!s.clipboardOpen) return 0;
    // Formats come in ascending order: holding 1 and 7, the calls with 0, 1 and 7 return 1, 7 and
    // 0.
    auto it = format == 0 ? s.clipboardData.begin() : s.clipboardData.upper_bound(format);
    return it == s.clipboardData.end() ? 0 : it->first;
}

int CountClipboardFormats() { return static_cast<int>(state().clipboardData.size()); }

BOOL GetClipboardTextRequests(DWORD* count) {
    if (!count || !hasDisplay()) return FALSE;
    unsigned long served = 0;
    if (!display().clipboard().textRequests(served)) return FALSE;
    *count = static_cast<DWORD>(served);
    return TRUE;
}

BOOL GetSelectionText(std::string& out, int timeoutMs, std::size_t maxBytes) {
    return display().clipboard().selectedText(out, timeoutMs, maxBytes) ? TRUE : FALSE;
}
