/*
 * Shows a message box as a dialog window and returns the id of the button that answered it.
 * windowMessageBox keeps a Box on its stack and creates a dialog from a template holding only a
 * style and a caption. WM_INITDIALOG brings the Box to boxProc, which stores its address in the
 * dialog and lets layout measure the text, create the controls and size the window. After that
 * boxProc turns button commands into EndDialog, and runModal hands the result back for a last
 * mapping.
 */
#include "window_message_box.h"

#include "../gdi/gdi.h"
#include "../user/icon_calls.h"
#include "../user/user.h"
#include "dialog_calls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::dialogs {

namespace {

struct Button {
    const char* label;
    int id;
};

// The order here is the order on screen from left to right, and the default button bits of the
// type count along it. A type not listed gets a lone OK, so the list is never empty and layout may
// index entry 0.
std::vector<Button> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"&Yes", IDYES}, {"&No", IDNO}};
    case MB_RETRYCANCEL: return {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default: return {{"OK", IDOK}};
    }
}

// Null means no icon, and layout then reserves no room for one.
LPCSTR iconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

// The text is borrowed from the caller and may be null. The dialog keeps only a pointer to the
// Box, so it must outlive the dialog.
struct Box {
    const char* text;
    UINT type;
    std::vector<Button> buttons;
};

// Both ids fit the WORD they are cast to and lie apart from the button ids, so a command from the
// text or icon is not taken for an answer.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0xFFFE;

// Measures first and creates afterwards, because each position depends on the text, the widest
// label and the caption. All sizes derive from the system font's character cell, so the box grows
// with the font.
void layout(HWND dialog, Box& box) {
    HDC dc = GetDC(dialog);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int charW = std::max(1, tm.tmAveCharWidth), charH = std::max(1, tm.tmHeight);
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // The right edge is the wrapping limit, 400 pixels on a 640 pixel screen. DT_CALCRECT draws
    // nothing and changes the rectangle to the size the wrapped text needs.
    RECT textRect{0, 0, screenW * 5 / 8, 0};
    std::string text = box.text ? box.text : "";
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    int buttonW = 0;
    for (const Button& b : box.buttons) {
        DWORD ext = GetTextExtent(dc, b.label, static_cast<int>(std::string(b.label).size()));
        buttonW = std::max(buttonW, static_cast<int>(LOWORD(ext)) + 4 * charW);
    }
    // All buttons share the widest label's width plus four characters, but at least ten. With 8
    // pixel characters a 16 pixel label would need 48 and gets 80.
    buttonW = std::max(buttonW, 10 * charW);
    // The caption is drawn in the same font; its bar also holds the system menu.
    char caption[256] = "";
    const int captionLength = GetWindowText(dialog, caption, sizeof caption);
    const int captionW = captionLength > 0 ? static_cast<int>(LOWORD(GetTextExtent(dc, caption, captionLength))) : 0;
    // The DC must get its former font back before it is released.
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);

    LPCSTR iconName = iconFor(box.type);
    // The icon's size follows the desktop's scale as its drawing does.
    const int iconW = GetSystemMetrics(SM_CXICON), iconH = GetSystemMetrics(SM_CYICON);
    int margin = charW * 2, gap = charW * 2;
    int buttonH = charH * 7 / 4;
    int textW = textRect.right - textRect.left, textH = std::max(charH, static_cast<int>(textRect.bottom - textRect.top));
    int iconRoom = iconName ? iconW + margin : 0;
    int topH = std::max(textH, iconName ? iconH : 0);
    int rowW = static_cast<int>(box.buttons.size()) * buttonW + (static_cast<int>(box.buttons.size()) - 1) * gap;
    // The client area holds the wider of two rows, icon with text or the buttons. Two buttons of
    // 80 with gap and margins of 16 need 16 + 176 + 16 = 208.
    int clientW = std::max(margin + iconRoom + textW + margin, margin + rowW + margin);
    // The caption, centred beside the system menu with a letter's room on either side.
    clientW = std::max(clientW, std::min(screenW * 7 / 8, GetSystemMetrics(SM_CXSIZE) + 1 + 2 * charW + captionW));
    int clientH = margin + topH + margin + buttonH + margin;

    if (iconName) {
        HWND icon = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, iconW, iconH,
                                 dialog, HMENU(static_cast<WORD>(kIconId)), HINSTANCE(), nullptr);
        SendMessage(icon, STM_SETICON, LoadIcon(HINSTANCE(), iconName).value, 0);
    }
    // Text shorter than the icon is centred beside it: 16 pixels of text in a 32 pixel row start 8
    // below the margin.
    int textTop = margin + (topH - textH) / 2;
    CreateWindow("STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin + iconRoom, textTop,
                 textW + 1, textH, dialog, HMENU(static_cast<WORD>(kTextId)), HINSTANCE(), nullptr);
    // These bits hold the default button's index, so 0x100 picks the second button. An index past
    // the last button falls back to the first, which keeps the lookups below in range.
    UINT defaultIndex = (box.type >> 8) & 0x0F;
    if (defaultIndex >= box.buttons.size()) defaultIndex = 0;
    int x = (clientW - rowW) / 2, y = margin + topH + margin;
    HWND defaultButton;
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // Only the first button starts a group, so the whole row is one group for the arrow keys.
        if (i == 0) style |= WS_GROUP;
        HWND b = CreateWindow("BUTTON", box.buttons[i].label, style, x, y, buttonW, buttonH, dialog,
                              HMENU(static_cast<WORD>(box.buttons[i].id)), HINSTANCE(), nullptr);
        if (i == defaultIndex) defaultButton = b;
        x += buttonW + gap;
    }
    // The style only makes the button look like the default; the dialog must also know its id for
    // Enter to choose it.
    SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(box.buttons[defaultIndex].id), 0);

    // Twice: a window smaller than its frame has no client area to measure the frame by.
    for (int pass = 0; pass < 2; ++pass) {
        RECT window, client;
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        // A client rectangle starts at 0, so its right edge is its width and the difference is the
        // frame. A window 206 wide with a client of 200 adds 6 to clientW.
        int w = clientW + (window.right - window.left) - client.right;
        int h = clientH + (window.bottom - window.top) - client.bottom;
        MoveWindow(dialog, (screenW - w) / 2, (screenH - h) / 2, w, h, FALSE);
    }
    SetFocus(defaultButton);
}

// The pointer is read before the switch, so during WM_INITDIALOG it is not yet set and lParam is
// used instead.
BOOL CALLBACK boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<Box*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(dialog, DWL_USER, lParam);
        layout(dialog, *reinterpret_cast<Box*>(lParam));
        return FALSE;  // the default button has the focus already
    case WM_COMMAND: {
        // A command can arrive while controls are still being made or before the Box is stored.
        if (!box) return FALSE;
        int id = wParam;
        bool known = false;
        for (const Button& b : box->buttons) known = known || b.id == id;
        // Escape comes as IDCANCEL. A box with a Cancel button knows that id, one with a single
        // button takes it as that button, and a Yes/No box ignores it and stays open.
        if (!known && id == IDCANCEL && box->buttons.size() == 1) {
            // Escape answers a box with only OK.
            id = box->buttons[0].id;
            known = true;
        }
        if (known) EndDialog(dialog, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// Returns a button id, or 0 when the dialog could not be created. A null caption becomes "Error".
int windowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    Box box{text, type, buttonsFor(type)};
    resources::DialogTemplate shape;
    shape.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN;
    shape.caption = caption ? caption : "Error";
    // Passing the address of a local is sound only because runModal below does not return until
    // the dialog has been answered.
    HWND dialog = CreateDialogIndirectParam(HINSTANCE(), &shape, owner, boxProc, reinterpret_cast<LPARAM>(&box));
    if (!dialog) return 0;
    MessageBeep(type & MB_ICONMASK);
    int result = runModal(dialog, owner);
    // A box nobody could answer gets its cautious button.
    bool known = false;
    for (const Button& b : box.buttons) known = known || b.id == result;
    if (result == IDCANCEL && !known) {
        UINT kind = type & MB_TYPEMASK;
        result = kind == MB_YESNO ? IDNO : kind == MB_ABORTRETRYIGNORE ? IDABORT : box.buttons[0].id;
    }
    // A negative result from the modal loop is reported as 0, the same as a failed creation.
    return result > 0 ? result : 0;
}

void installWindowMessageBox() { setMessageBoxHandler(windowMessageBox); }

}  // namespace platform::dialogs
