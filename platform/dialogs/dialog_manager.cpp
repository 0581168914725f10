// Making dialogs from templates, the modal loop and IsDialogMessage.
#include "dialog_calls.h"

#include "../controls/control_classes.h"
#include "../controls/control_support.h"
#include "../gdi/display_dc.h"
#include "../gdi/gdi.h"
#include "../resources/resource_set.h"
#include "../user/input_calls.h"
#include "../user/user.h"
#include "../user/user_state.h"
#include "dialog_state.h"
#include "dialog_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace platform::dialogs {

// Builds dialogs from templates, runs them modally and turns keystrokes into focus moves and
// button commands. CreateDialogIndirectParam measures the dialog units, makes the window and its
// controls hidden, and sends WM_INITDIALOG; runModal then disables the owner and pumps messages
// through IsDialogMessage. Each dialog's state (default button, ended flag, result, saved focus)
// lives in a DialogWindow record owned by its window, so the code looks it up again with
// DialogWindow::of after calls that may have destroyed the window. EndDialog only marks that
// record, and the modal loop acts on the mark at its next pass. Tab, arrow and mnemonic handling
// follow the sibling order of the controls, which is the order of the template.
DialogState& dialogState() { return context().area<DialogState>(Area::Dialogs); }


// An empty function turns the script off again: runModal tests the stored handler before calling
// it, and while one is set the loop never blocks in GetMessage.
void setModalIdleHandler(std::function<void(HWND)> handler) { dialogState().modalIdle = std::move(handler); }

// Looks the class up first, so every dialog creation can call this without registering twice.
bool registerDialogClass() {
    WNDCLASS probe;
    if (GetClassInfo(HINSTANCE(), kDialogClass, &probe)) return true;
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogWindow::procedure;
    // The extra window bytes are reserved per class here, so they must be set before the first
    // dialog is made.
    wc.cbWndExtra = kDialogExtraBytes;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    return RegisterClass(&wc) != 0;
}

// The 16-byte buffer is ample for the seven bytes of "#32770"; a longer class name arrives cut
// short and still cannot match.
bool isDialog(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    char name[16] = {};
    GetClassName(hwnd, name, sizeof name);
    return strcasecmp(name, kDialogClass) == 0;
}

namespace {

DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// A control may answer differently for one particular key, so key handlers pass the message being
// served. Callers that only want to know the kind of control pass none.
LRESULT dlgCode(HWND control, MSG* msg = nullptr) {
    return SendMessage(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
}

// Asks the control instead of reading its class or style, so any window answering with a push
// button code counts. Check boxes and radio buttons do not. Null gives false.
bool isPushButton(HWND control) {
    return control && (dlgCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The character after the single '&' of a label, 0 when there is none.
char mnemonicOf(const std::string& text) {
    // Stopping one short of the end means a trailing '&' names nothing. "Save && E&xit" gives 'X':
    // the pair is stepped over as a literal ampersand, then the single one is taken.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Takes a snapshot in sibling order. Callers send messages while walking it, and a handler that
// reorders or destroys siblings then cannot derail the walk.
std::vector<HWND> childrenOf(HWND dialog) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

// By the controls' own styles, so a dialog not yet shown has its tab stops too.
bool usable(HWND h) { return (styleOf(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }


// The direct child of the dialog that holds `control` (a combo box's edit
// field answers for its combo box).
HWND itemOf(HWND dialog, HWND control) {
    while (control && GetParent(control) != dialog) control = GetParent(control);
    return control;
}

// The one way this code moves the focus: it sets it, selects the whole text of controls that
// report DLGC_HASSETSEL, and lets controlFocused move the default button. Null is ignored, which
// happens when a dialog has no tab stop.
void focusItem(HWND dialog, HWND control) {
    if (!control) return;
    SetFocus(control);
    // EM_SETSEL carries start and end packed in lParam here: from 0 to 0x7FFF, the largest
    // positive 16-bit position, so the selection reaches the end of the text.
    if (dlgCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    controlFocused(control);
    (void)dialog;
}

// Acts as a click made from the keyboard. Auto check boxes and auto radio buttons get a space key
// press and release; other buttons have no state to toggle by themselves, so the dialog is sent
// BN_CLICKED directly.
void clickButton(HWND dialog, HWND button) {
    DWORD type = styleOf(button) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON) {
        // The button does its own toggling and tells the dialog.
        SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
        SendMessage(button, WM_KEYUP, VK_SPACE, 0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(button)), MAKELPARAM(button.value, BN_CLICKED));
}

// Alt+letter or a plain letter where the focus takes no characters.
bool mnemonic(HWND dialog, HWND focus, char c) {
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<HWND> items = childrenOf(dialog);
    if (items.empty()) return false;
    // The search begins just after the focused item and wraps round, so controls sharing a letter
    // take turns. With four items and the focus on the second, the order is 2, 3, 0, 1 by index.
    // If the focus is in none of them, it begins at the first.
    std::size_t start = 0;
    HWND current = itemOf(dialog, focus);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == current) start = i + 1;
    for (std::size_t k = 0; k < items.size(); ++k) {
        HWND h = items[(start + k) % items.size()];
        if (!IsWindowVisible(h)) continue;
        LRESULT code = dlgCode(h);
        bool isStatic = (code & DLGC_STATIC) != 0;
        // In a static with SS_NOPREFIX an '&' is plain text. The button test keeps group boxes out
        // of this rule, since the same style bit means something else in a button.
        if (isStatic && (styleOf(h) & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
        if (mnemonicOf(controls::windowString(h)) != wanted) continue;
        if (isStatic) {
            // A label gives its mnemonic to the next control that takes the focus.
            HWND next = GetWindow(h, GW_HWNDNEXT);
            while (next && (!usable(next) || (dlgCode(next) & DLGC_STATIC))) next = GetWindow(next, GW_HWNDNEXT);
            if (!next) return false;
            h = next;
            code = dlgCode(h);
        }
        // A matching but disabled control ends the search as unhandled, so IsDialogMessage passes
        // the character on to the focused window.
        if (!IsWindowEnabled(h)) return false;
        // Push buttons fire without taking the focus. Check boxes and radio buttons take it first
        // and are then clicked, and everything else only receives it.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            clickButton(dialog, h);
        } else if (code & DLGC_BUTTON) {
            focusItem(dialog, h);
            clickButton(dialog, h);
        } else {
            focusItem(dialog, h);
        }
        return true;
    }
    return false;
}

// EnableWindow on the top-level window shuts out input to all its children too, so a modal owner
// given as a child control is climbed to its frame. Null stays null.
HWND topLevelOf(HWND hwnd) {
    while (hwnd && (styleOf(hwnd) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

// The em height of a template's point size at the display's dpi; on a
// desktop scaled by a whole factor, that factor times the 96-dpi desktop's
// height, so that the dialog's text lies on its grid enlarged.
int templateFontHeight(int pointSize) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const int dpi = ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96;
    if (ic) DeleteDC(ic);
    const int factor = gdi::wholeScale();
    // Adding 36, half of 72, rounds to the nearest pixel, and the minus sign asks CreateFont for
    // an em height rather than a cell height. 8 points at 96 dpi give (768 + 36) / 72 = 11, so
    // -11. With factor 2 at 192 dpi the result is -22, exactly double, where computing from 192
    // directly would give 21.
    return -factor * ((pointSize * (dpi / factor) + 36) / 72);
}

// Yields the pixel size of one average character, which stands for 4 horizontal and 8 vertical
// dialog units. A null font measures the system font.
SIZE baseUnitsOf(HFONT font) {
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // GetTextExtent packs the width in the low word. Dividing by 26 and then halving with 1 added
    // rounds the average over 52 letters: a width of 390 gives 15, then 16 / 2 = 8.
    int width = LOWORD(GetTextExtent(dc, alphabet, 52));
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average width of the letters, rounded, and the font's height.
    SIZE units{(width / 26 + 1) / 2, tm.tmHeight};
    // A failed measurement leaves zeros, which would collapse every control to nothing; 8 by 16 is
    // used instead.
    if (units.cx <= 0) units.cx = 8;
    if (units.cy <= 0) units.cy = 16;
    return units;
}

// The font a dialog's units come from as the 96-dpi desktop makes it: the
// template's face at its point size, or the system font at its own height.
HFONT unscaledDialogFont(const char* face, int pointSize, double scale) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // Divides the scale back out of the display's dpi: 144 at scale 1.5 gives 96.
    const int dpi = static_cast<int>(std::lround((ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96) / scale));
    HGDIOBJ old = ic ? SelectObject(ic, GetStockObject(SYSTEM_FONT)) : HGDIOBJ();
    TEXTMETRIC tm{};
    if (ic) GetTextMetrics(ic, &tm);
    if (ic) SelectObject(ic, old);
    if (ic) DeleteDC(ic);
    // The caller owns the font returned by either branch and must delete it.
    if (face && pointSize > 0)
        return CreateFont(-((pointSize * dpi + 36) / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
    LOGFONT lf{};
    GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // A positive height means the whole cell, matching tmHeight, which is also a cell height. The
    // floor of 1 matters because a height of 0 would ask for a default size.
    lf.lfHeight = std::max(1, static_cast<int>(std::lround(tm.tmHeight / scale)));
    return CreateFontIndirect(&lf);
}

// All conversions from dialog units start here. At scale 1.5, plain units of 8 by 16 become 12 by
// 24. When the template's font could not be made the face is dropped too, so the units come from
// the system font.
SIZE dialogBaseUnits(HFONT font, const char* face, int pointSize) {
    const double scale = gdi::displayScale();
    if (scale == 1.0) return baseUnitsOf(font);
    // On a scaled desktop: the 96-dpi desktop's units times the scale, so a
    // dialog grows exactly with the desktop instead of with the rounding of a
    // larger font's average letter.
    HFONT plain = unscaledDialogFont(font ? face : nullptr, pointSize, scale);
    SIZE u = baseUnitsOf(plain);
    if (plain) DeleteObject(plain);
    return SIZE{static_cast<int>(std::lround(u.cx * scale)), static_cast<int>(std::lround(u.cy * scale))};
}

// On the headless display with nothing queued and no timer to wait for,
// no input can ever come.
bool nobodyCanAnswer() {
    // Every source that could still wake the loop must be empty: timers, wake sources, posted
    // messages and both input queues. One left out of this test would get a dialog cancelled while
    // an answer was still on its way.
    if (!user::hasDisplay() || user::display().inputCanCome()) return false;
    user::UserState& s = user::state();
    return s.timers.empty() && !s.wakeSources && s.posted.empty() && s.input.empty() && s.inputReady.empty();
}

}  // namespace

// Keeps one push button drawn as the default. A focused push button takes the role itself; with
// the focus elsewhere it returns to the button whose id is defaultId, which is never changed here.
// Does nothing when the control's direct parent is not a dialog.
void controlFocused(HWND control) {
    HWND dialog = GetParent(control);
    if (!dialog || !isDialog(dialog)) return;
    DialogWindow* d = DialogWindow::of(dialog);
    if (!d) return;
    bool toButton = isPushButton(control);
    for (HWND h : childrenOf(dialog)) {
        if (!isPushButton(h)) continue;
        bool shouldBeDefault = toButton ? h == control : GetDlgCtrlID(h) == d->defaultId;
        bool isDefault = (dlgCode(h) & DLGC_DEFPUSHBUTTON) != 0;
        // Only buttons whose state differs get BM_SETSTYLE, which spares the others a needless
        // redraw.
        if (shouldBeDefault != isDefault)
            SendMessage(h, BM_SETSTYLE, shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

int runModal(HWND dialog, HWND owner) {
    // Whatever held the mouse (a press whose release never came, a window
    // hidden while it held it) lets it go: the dialog's buttons take clicks.
    platform::cancelMouseMode();
    HWND ownerTop = topLevelOf(owner);
    // Remembers whether the owner was enabled at the start. An owner already disabled, say by an
    // outer modal dialog, must stay disabled when this one closes.
    bool reenable = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerTop) EnableWindow(ownerTop, FALSE);
    DialogWindow* d = DialogWindow::of(dialog);
    // WM_INITDIALOG may already have called EndDialog; such a dialog is never shown, and the loop
    // picks up its result on the first pass.
    if (d && !d->ended) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
    }
    int result = 0;
    for (;;) {
        // Looked up on every pass because any dispatched message may have destroyed the window. In
        // that case the loop ends with result 0.
        d = DialogWindow::of(dialog);
        if (!d) break;
        if (d->ended) {
            result = d->result;
            break;
        }
        MSG msg;
        if (!PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            // Sent each time the queue runs dry, so the owner can do background work while the
            // dialog waits.
            if (ownerTop && IsWindow(ownerTop) && !(styleOf(dialog) & DS_NOIDLEMSG))
                SendMessage(ownerTop, WM_ENTERIDLE, MSGF_DIALOGBOX, static_cast<LPARAM>(dialog.value));
            if (auto& idle = dialogState().modalIdle) {
                // A scripted user acts only between messages, never inside a wait.
                idle(dialog);
                continue;
            }
            if (nobodyCanAnswer()) {
                // The cautious answer, as a question nobody can see gets on a terminal.
                char caption[128] = {};
                GetWindowText(dialog, caption, sizeof caption);
                std::fprintf(stderr, "quillery: \"%s\" needs a person at a display; cancelled\n", caption);
                result = IDCANCEL;
                break;
            }
            // Blocks until a message comes, which then goes on to IsDialogMessage below. Zero
            // means WM_QUIT.
            if (!GetMessage(&msg, HWND(), 0, 0)) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
        } else if (msg.message == WM_QUIT) {
            // The quit message has been taken off the queue here, so it is posted again for the
            // program's outer loop to see. Without that the dialog would close and the program
            // would run on.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The loop takes messages for all windows of the program, not just the dialog's; those
        // that are not for the dialog are dispatched in the ordinary way.
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The owner comes back first, so that it is the one activated when the dialog goes.
    if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    // The dialog procedure may have destroyed the window itself.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

}  // namespace platform::dialogs

using namespace platform::dialogs;

HWND CreateDialogIndirectParam(HINSTANCE instance, const platform::resources::DialogTemplate* t, HWND owner,
                               DLGPROC proc, LPARAM param) {
    if (!t || !registerDialogClass()) return HWND();
    HFONT font;
    bool ownsFont = false;
    if (t->fontFace && t->pointSize > 0) {
        font = CreateFont(templateFontHeight(t->pointSize), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, t->fontFace);
        ownsFont = static_cast<bool>(font);
    }
    SIZE units = dialogBaseUnits(font, t->fontFace, t->pointSize);
    // Template coordinates are in quarters of the average width and eighths of the height, with
    // integer truncation. At units of 8 by 16, a width of 50 becomes 100 pixels and a height of 14
    // becomes 28.
    auto px = [&](int v) { return v * units.cx / 4; };
    auto py = [&](int v) { return v * units.cy / 8; };

    // Created hidden even when the template says visible, so the controls and the changes made at
    // WM_INITDIALOG are in place before anything appears.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD exStyle = (t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    if (!(style & WS_CHILD)) style |= WS_POPUP;
    int x = px(t->x), y = py(t->y), cx = px(t->cx), cy = py(t->cy);
    if (owner && !(t->style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    auto record = std::make_unique<DialogWindow>(proc, param, font, ownsFont, units);
    // The window empties the unique_ptr when it takes the record, so a plain pointer is kept for
    // use afterwards. It holds only as long as the window lives.
    DialogWindow* d = record.get();
    // The window takes the record at WM_NCCREATE; if it is never made, the record goes here.
    HWND dialog = CreateWindowEx(exStyle, kDialogClass, t->caption, style, x, y, cx, cy, owner, HMENU(), instance,
                                 &record);
    if (!dialog) return HWND();
    // The template gives the client area; the frame comes around it.
    // Twice: a window smaller than its frame has no client area to measure the frame by.
    for (int pass = 0; pass < 2; ++pass) {
        RECT window, client;
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        // A 200-pixel-wide window with a 194-pixel client area has a frame of 6, so it is widened
        // to 206 and the client area becomes the 200 the template asked for.
        int frameW = (window.right - window.left) - (client.right - client.left);
        int frameH = (window.bottom - window.top) - (client.bottom - client.top);
        MoveWindow(dialog, x, y, cx + frameW, cy + frameH, FALSE);
    }

    int defaultId = IDOK;
    bool defaultSeen = false;
    for (const auto& item : t->items) {
        DWORD itemStyle = item.style | WS_CHILD;
        // Creation order becomes sibling order, which Tab, the arrow keys and mnemonics follow;
        // reordering this loop would change the keyboard interface.
        HWND control = CreateWindowEx(0, item.className, item.text, itemStyle, px(item.x), py(item.y), px(item.cx),
                                      py(item.cy), dialog, HMENU(static_cast<WORD>(item.id)), instance, nullptr);
        // One control that cannot be made fails the whole dialog, and destroying the dialog takes
        // the controls made so far with it.
        if (!control) {
            DestroyWindow(dialog);
            return HWND();
        }
        if (font) SendMessage(control, WM_SETFONT, static_cast<WPARAM>(font.value), FALSE);
        // The first default push button in the template wins; without one, Enter falls back to
        // IDOK.
        if (!defaultSeen && strcasecmp(item.className, "BUTTON") == 0 &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            defaultId = item.id;
            defaultSeen = true;
        }
    }
    // Must be set before WM_INITDIALOG, since moving the focus makes controlFocused read it.
    d->defaultId = defaultId;
    HWND first = GetNextDlgTabItem(dialog, HWND(), FALSE);
    // A nonzero answer lets the first tab stop take the focus. A procedure that has set the focus
    // itself answers zero, and its choice stands.
    if (SendMessage(dialog, WM_INITDIALOG, static_cast<WPARAM>(first.value), param)) {
        if (first) focusItem(dialog, first);
    }
    // The procedure may have destroyed the dialog during WM_INITDIALOG; the caller then gets null,
    // as for a failed creation.
    if (!IsWindow(dialog)) return HWND();
    HWND focus = GetFocus();
    if ((d = DialogWindow::of(dialog)) && focus && IsChild(dialog, focus)) d->savedFocus = focus;
    // A dialog already ended during WM_INITDIALOG stays hidden. For modal dialogs the template
    // copy has no WS_VISIBLE, so runModal does the showing.
    if ((t->style & WS_VISIBLE) && (d = DialogWindow::of(dialog)) && !d->ended) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    return CreateDialogIndirectParam(instance, platform::resources::findDialog(name), owner, proc, param);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, const platform::resources::DialogTemplate* t, HWND owner,
                           DLGPROC proc, LPARAM param) {
    if (!t) return -1;
    // The caller's template is const and may be used again, so the visible flag is cleared in a
    // copy.
    platform::resources::DialogTemplate hidden = *t;
    hidden.style &= ~WS_VISIBLE;
    HWND dialog = CreateDialogIndirectParam(instance, &hidden, owner, proc, param);
    if (!dialog) return -1;
    return runModal(dialog, owner);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    return DialogBoxIndirectParam(instance, platform::resources::findDialog(name), owner, proc, param);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

// Destroys nothing, so it can be called from within the dialog procedure, WM_INITDIALOG included.
// runModal notices the mark, enables the owner and then destroys the window. Calling it again
// before that replaces the result.
void EndDialog(HWND dialog, int result) {
    DialogWindow* d = DialogWindow::of(dialog);
    if (!d) return;
    d->ended = true;
    d->result = result;
}

// TRUE means the message is finished with, either served here or already translated and dispatched
// at the end, so the caller must not dispatch it again. Breaking out of the switch leads to that
// ordinary dispatch, which is how a control gets the keys it asked for.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || !isDialog(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND focus = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        LRESULT code = dlgCode(focus, msg);
        // A control that wants every key gets Enter and Escape as well, so neither closes the
        // dialog from there.
        if (code & DLGC_WANTALLKEYS) break;
        switch (msg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) break;
            bool back = GetKeyState(VK_SHIFT) < 0;
            HWND next = GetNextDlgTabItem(dialog, itemOf(dialog, focus), back);
            focusItem(dialog, next);
            return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, itemOf(dialog, focus), back);
            if (!next) return TRUE;
            focusItem(dialog, next);
            // Arrowing onto an auto radio button also selects it. The DLGC_RADIOBUTTON test is
            // needed because the low style bits mean other things in other control classes.
            if ((styleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && (dlgCode(next) & DLGC_RADIOBUTTON))
                clickButton(dialog, next);
            return TRUE;
        }
        case VK_RETURN: {
            // The focused push button, else the dialog's default; DM_GETDEFID
            // is not asked, since the program answers WM_USER for its own use.
            HWND item = itemOf(dialog, focus);
            int id;
            if (isPushButton(item)) {
                id = GetDlgCtrlID(item);
            } else {
                DialogWindow* d = DialogWindow::of(dialog);
                id = d ? d->defaultId : IDOK;
            }
            HWND button = GetDlgItem(dialog, id);
            // A disabled button beeps and sends nothing, so Enter cannot get past a default button
            // the program has switched off. When no control has the id, the command is still sent.
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button.value, BN_CLICKED));
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return TRUE;
            }
            // Sent even when the dialog has no Cancel button, so the procedure should handle
            // IDCANCEL in either case.
            SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.value, BN_CLICKED));
            return TRUE;
        }
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        LRESULT code = dlgCode(focus, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        // Tab, Enter and Escape act on key down; their characters are swallowed so they are
        // neither tried as mnemonics nor passed to the control.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
        if (mnemonic(dialog, focus, static_cast<char>(msg->wParam))) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        // Alt+letter is not subject to the DLGC_WANTCHARS test, so mnemonics work even while an
        // edit field has the focus.
        if (mnemonic(dialog, focus, static_cast<char>(msg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (HWND h : childrenOf(dialog))
        if (usable(h) && (styleOf(h) & WS_TABSTOP)) stops.push_back(h);
    if (stops.empty()) return control;
    std::size_t n = stops.size();
    std::vector<HWND> all = childrenOf(dialog);
    // Position of the control among all children, so that a control without
    // a tab stop still has a next one.
    std::size_t at = all.size();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == control) at = i;
    // A null or unknown control starts from the outside: the first stop going forward, the last
    // going back. CreateDialogIndirectParam relies on this to find the initial focus.
    if (at == all.size()) return previous ? stops[n - 1] : stops[0];
    // Counting to the full size comes back to the control itself, so a sole tab stop is its own
    // successor. Adding the size before subtracting keeps the unsigned index from going below
    // zero: back from 0 of 5 is (0 + 5 - 1) % 5 = 4.
    for (std::size_t k = 1; k <= all.size(); ++k) {
        std::size_t i = previous ? (at + all.size() - k) % all.size() : (at + k) % all.size();
        HWND h = all[i];
        if (usable(h) && (styleOf(h) & WS_TABSTOP)) return h;
    }
    return control;
}

// A group runs from a control with WS_GROUP up to, but not including, the next one with it; the
// ends of the child list close it as well. Stepping wraps inside the group and skips hidden,
// disabled and static controls. Null is returned when the control is not a direct child of the
// dialog.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = childrenOf(dialog);
    std::size_t at = all.size();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == control) at = i;
    if (at == all.size()) return HWND();
    std::size_t first = at;
    while (first > 0 && !(styleOf(all[first]) & WS_GROUP)) --first;
    std::size_t last = at + 1;
    while (last < all.size() && !(styleOf(all[last]) & WS_GROUP)) ++last;
    std::size_t size = last - first;
    for (std::size_t k = 1; k <= size; ++k) {
        // With WS_GROUP at 2 and 5, a control at 4 has first 2 and size 3: forward gives 2 + (2 +
        // 1) % 3 = 2, and back from 2 gives 2 + (0 + 3 - 1) % 3 = 4.
        std::size_t i = previous ? first + (at - first + size - k) % size : first + (at - first + k) % size;
        if (usable(all[i]) && !(dlgCode(all[i]) & DLGC_STATIC)) return all[i];
    }
    return control;
}

void MapDialogRect(HWND dialog, RECT* rect) {
    DialogWindow* d = DialogWindow::of(dialog);
    if (!rect) return;
    // A window without a dialog record is measured by the system font, as in GetDialogBaseUnits.
    SIZE u = d ? d->baseUnits : dialogBaseUnits(HFONT(), nullptr, 0);
    rect->left = rect->left * u.cx / 4;
    rect->right = rect->right * u.cx / 4;
    rect->top = rect->top * u.cy / 8;
    rect->bottom = rect->bottom * u.cy / 8;
}

DWORD GetDialogBaseUnits() {
    SIZE u = dialogBaseUnits(HFONT(), nullptr, 0);
    // Width in the low word, height in the high word: 8 by 16 gives 0x00100008.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(u.cx), static_cast<WORD>(u.cy)));
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Leaves an empty string for a missing control, so callers never read a stale buffer.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    // Signed values are read as 16 bits, so 65535 is written as "-1".
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

// Accepts digits with optional spaces around them and, when signed, a leading '-'. Failure returns
// 0, which looks the same as a real zero unless the caller passes `translated`.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char text[64] = {};
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    GetWindowText(item, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        // Stopping here keeps a long run of digits from overflowing the sum.
        if (value > 65535) return 0;
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (negative) value = -value;
    // "40000" is accepted as unsigned but refused as signed, where the range is -32768 to 32767.
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    // A missing control answers 0, so IsDlgButtonChecked reports it as unchecked.
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the range are included, and ids without a control are passed over. A checkId
// outside the range clears the whole group.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(dialog, id, id == checkId ? 1 : 0);
}
