/*
 * Runs the modal loop of a menu, be it a window's bar, its system menu or a free pop-up. The open
 * menus form a stack of levels, outermost first, each with its item rectangles in screen
 * coordinates and its selection; for a bar, level 0 is the bar itself and has no window. Keys,
 * characters and mouse messages move the selection, push and pop levels, and finally set done_,
 * together with chosen_ and command_ when a command was picked. The track functions send the
 * opening notices, run the loop, take the levels down and then post the command. While it lives,
 * the tracker is registered in the shared menu state, which keeps a second one from starting and
 * lets the pop-up windows find what to paint.
 */
#include "menu_tracker.h"

#include "../dialogs/dialog_state.h"
#include "../gdi/gdi.h"
#include "../user/user.h"
#include "../user/user_state.h"
#include "menu_calls.h"
#include "menu_frame.h"
#include "menu_layout.h"
#include "system_menu.h"

#include <algorithm>
#include <cctype>

namespace platform::menus {

namespace {

constexpr const char* kPopupClass = kPopupMenuClass;

// The flag alone is not trusted: if the class is gone it is registered again. A failed
// registration still counts as success when the class turns out to exist.
bool ensurePopupClass() {
    MenuState& s = menuState();
    WNDCLASS probe;
    if (s.popupClassMade && GetClassInfo(HINSTANCE(), kPopupClass, &probe)) return true;
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = MenuTracker::popupProcedure;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    s.popupClassMade = RegisterClass(&wc) != 0 || GetClassInfo(HINSTANCE(), kPopupClass, &probe);
    return s.popupClassMade;
}

// The right and bottom edges lie outside, so a point on the border between two adjoining items
// belongs to just one of them.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Grayed items can be selected and highlighted like others; enabled() matters when an item is to
// be opened or chosen.
bool selectable(const MenuItemRecord& item) { return !(item.flags & MF_SEPARATOR); }
bool enabled(const MenuItemRecord& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED)); }

bool isMouseMessage(UINT m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9);
}

}  // namespace

// Only a bar gets its level here. Without one the stack starts empty, and openPopupAt pushes a
// level 0 that has a window.
MenuTracker::MenuTracker(HWND owner, HMENU top, bool bar) : owner_(owner), bar_(bar) {
    menuState().tracker = this;
    if (bar_) {
        levels_.push_back(Level{top, HWND(), {}, -1});
        layoutBar();
    }
}

MenuTracker::~MenuTracker() {
    closeAbove(0);
    if (!bar_) levels_.clear();
    // Cleared before the frame is repainted, so barSelection answers -1 by then.
    menuState().tracker = nullptr;
    if (bar_)
        if (user::WindowRecord* w = user::find(owner_)) user::sendNcPaint(*w);
}

// Items are laid out in window coordinates and then shifted by the window's screen origin, because
// hitTest compares them with screen points.
void MenuTracker::layoutBar() {
    user::WindowRecord* w = user::find(owner_);
    MenuRecord* m = findMenu(levels_[0].menu);
    if (!w || !m) return;
    HDC dc = GetWindowDC(owner_);
    RECT bar = barRectInWindow(*w);
    std::vector<RECT> items = barItemRects(dc, *m, bar.left, bar.top, bar.right);
    ReleaseDC(owner_, dc);
    RECT wr = user::screenWindowRect(*w);
    for (RECT& r : items) OffsetRect(&r, wr.left, wr.top);
    levels_[0].items = std::move(items);
}

int MenuTracker::barSelection(HWND owner) {
    MenuTracker* t = menuState().tracker;
    if (!t || !t->bar_ || t->owner_ != owner || t->levels_.empty()) return -1;
    return t->levels_[0].selected;
}

void MenuTracker::redrawLevel(const Level& level) {
    // A pop-up is repainted at once through its own window; a bar is part of the owner's frame and
    // needs a non-client paint.
    if (level.window) {
        InvalidateRect(level.window, nullptr, FALSE);
        UpdateWindow(level.window);
    } else if (user::WindowRecord* w = user::find(owner_)) {
        user::sendNcPaint(*w);
    }
}

// Selecting the same item again does nothing, so the owner gets no repeated WM_MENUSELECT. An item
// of -1 removes the highlight without a message.
void MenuTracker::select(std::size_t level, int item) {
    if (level >= levels_.size()) return;
    Level& l = levels_[level];
    if (l.selected == item) return;
    l.selected = item;
    redrawLevel(l);
    MenuRecord* m = findMenu(l.menu);
    if (!m || item < 0 || static_cast<std::size_t>(item) >= m->items.size()) return;
    const MenuItemRecord& it = m->items[static_cast<std::size_t>(item)];
    // The owner is told a pop-up by its menu handle and a command by its id.
    WPARAM what = (it.flags & MF_POPUP) ? it.popup.value : it.id;
    UINT flags = (it.flags & 0xFF) | MF_HILITE | (buttonDown_ ? MF_MOUSESELECT : 0);
    SendMessage(owner_, WM_MENUSELECT, what, MAKELPARAM(static_cast<WORD>(flags), l.menu.value));
}

// Closes from the innermost level outwards and keeps `level` itself: with levels 0, 1 and 2,
// closeAbove(0) removes 2, then 1. Each level leaves the stack before its window is destroyed, so
// messages sent by the destruction no longer find it.
void MenuTracker::closeAbove(std::size_t level) {
    while (levels_.size() > level + 1) {
        HWND window = levels_.back().window;
        levels_.pop_back();
        if (window) DestroyWindow(window);
    }
}

void MenuTracker::openPopupAt(HMENU menu, POINT at, bool selectFirst) {
    MenuRecord* m = findMenu(menu);
    if (!m || !ensurePopupClass()) return;
    HDC dc = GetDC(HWND());
    SIZE client{};
    std::vector<RECT> items = popupItemRects(dc, *m, &client);
    ReleaseDC(HWND(), dc);
    int border = GetSystemMetrics(SM_CXBORDER);
    // The border is added on both sides: a client width of 100 with a border of 1 needs a window
    // 102 wide.
    int width = client.cx + 2 * border, height = client.cy + 2 * border;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // A pop-up stays on the screen: it moves left or up where it would leave it.
    if (at.x + width > screenW) at.x = std::max(0, screenW - width);
    // On a screen 480 high, a pop-up 200 high asked for at 400 moves up to 280. One taller than
    // the screen starts at 0, so its first items stay visible.
    if (at.y + height > screenH) at.y = std::max(0, screenH - height);
    Level level{menu, HWND(), {}, -1};
    // Item rectangles become screen coordinates, inside the border, as mouse messages report
    // points.
    for (RECT& r : items) OffsetRect(&r, at.x + border, at.y + border);
    level.items = std::move(items);
    levels_.push_back(level);
    std::size_t index = levels_.size() - 1;
    HWND window = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, at.x, at.y, width, height,
                                 owner_, HMENU(), HINSTANCE(), nullptr);
    // Window creation sends messages, so the stack is checked again before the handle is stored.
    // It must be stored before UpdateWindow, because painting finds the level by its window.
    if (index < levels_.size()) levels_[index].window = window;
    if (window) {
        // Shown without activation, so the owner stays the active window.
        ShowWindow(window, SW_SHOWNA);
        UpdateWindow(window);
    }
    if (selectFirst) {
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (selectable(m->items[i])) {
                select(index, static_cast<int>(i));
                break;
            }
    }
}

// True means that the selected item is a pop-up, even if it is grayed or the tracking ended
// meanwhile; false lets the Right key move along the bar instead.
bool MenuTracker::openSelected(std::size_t level, bool selectFirst) {
    if (level >= levels_.size()) return false;
    Level& l = levels_[level];
    MenuRecord* m = findMenu(l.menu);
    if (!m || l.selected < 0 || static_cast<std::size_t>(l.selected) >= m->items.size()) return false;
    const MenuItemRecord& item = m->items[static_cast<std::size_t>(l.selected)];
    if (!(item.flags & MF_POPUP) || !findMenu(item.popup)) return false;
    if (!enabled(item)) return true;  // a grayed pop-up shows nothing, but is not a command either
    // Deeper levels go first, so that the new pop-up lands directly above `level`.
    closeAbove(level);
    // The handle and the rectangle are copied because the owner may change its menus while
    // handling WM_INITMENUPOPUP; the item reference must not be used after that call.
    HMENU sub = item.popup;
    RECT r = l.items[static_cast<std::size_t>(l.selected)];
    SendMessage(owner_, WM_INITMENUPOPUP, sub.value, MAKELPARAM(static_cast<WORD>(l.selected), 0));
    if (!stillShown()) done_ = true;
    if (done_ || level >= levels_.size()) return true;
    // Under a bar item; beside a pop-up's item.
    POINT at = levels_[level].window ? POINT{r.right, r.top - GetSystemMetrics(SM_CYBORDER)} : POINT{r.left, r.bottom + 1};
    // Stays set while the keys pass a bar item that has no pop-up, so the next one that has a
    // pop-up opens again. Escape back to the bar clears it.
    if (level == 0) dropped_ = true;
    openPopupAt(sub, at, selectFirst);
    return true;
}

void MenuTracker::choose(std::size_t level, int item) {
    if (level >= levels_.size()) return;
    MenuRecord* m = findMenu(levels_[level].menu);
    if (!m || item < 0 || static_cast<std::size_t>(item) >= m->items.size()) return;
    const MenuItemRecord& it = m->items[static_cast<std::size_t>(item)];
    if (!selectable(it)) return;
    // A pop-up is opened with its first item selected and the loop goes on; anything else ends it.
    if (it.flags & MF_POPUP) {
        select(level, item);
        openSelected(level, true);
        return;
    }
    done_ = true;
    // A grayed command closes the menu without a choice, so no command is posted.
    if (enabled(it)) {
        chosen_ = true;
        command_ = it.id;
    }
}

void MenuTracker::cancel() { done_ = true; }

bool MenuTracker::stillShown() const {
    if (!IsWindow(owner_)) return false;
    // A bar the program took off its window (or destroyed) closes with it.
    return !bar_ || (GetMenu(owner_) == levels_[0].menu && findMenu(levels_[0].menu));
}

// Wraps at both ends: with 5 items, down from 4 gives (4 + 1 + 5) % 5 = 0, and up from 0 gives 4.
// With no selection, down starts at the first item and up at the last. At most n tries are made,
// so a menu of separators alone ends the search.
void MenuTracker::moveInPopup(int step) {
    Level& l = levels_.back();
    MenuRecord* m = findMenu(l.menu);
    if (!m || m->items.empty()) return;
    int n = static_cast<int>(m->items.size());
    int i = l.selected;
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (selectable(m->items[static_cast<std::size_t>(i)])) {
            select(levels_.size() - 1, i);
            return;
        }
    }
}

void MenuTracker::moveOnBar(int step) {
    // Noted before closeAbove, which would hide that a pop-up was open.
    bool wasOpen = levels_.size() > 1 || dropped_;
    closeAbove(0);
    MenuRecord* m = findMenu(levels_[0].menu);
    if (!m || m->items.empty()) return;
    int n = static_cast<int>(m->items.size());
    int i = levels_[0].selected;
    for (int tries = 0; tries < n; ++tries) {
        // Without a selection the first item is tried whatever the direction; trackBarKeyboard
        // relies on this to enter the bar.
        i = i < 0 ? 0 : (i + step + n) % n;
        if (selectable(m->items[static_cast<std::size_t>(i)])) break;
    }
    select(0, i);
    if (wasOpen) openSelected(0, true);
}

void MenuTracker::key(WORD vk) {
    // True while the bar has the keys and no pop-up hangs under it.
    bool onBar = bar_ && levels_.size() == 1;
    switch (vk) {
    case VK_MENU:
    case VK_F10: cancel(); return;
    case VK_ESCAPE:
        if (levels_.size() > 1) {
            // With three levels this is closeAbove(1): just the innermost goes. A single level has
            // nothing to fall back to, so Escape ends the menu.
            closeAbove(levels_.size() - 2);
            if (levels_.size() == 1) dropped_ = false;
        } else {
            cancel();
        }
        return;
    case VK_UP:
    case VK_DOWN:
        if (onBar) {
            openSelected(0, true);
        } else if (!levels_.empty()) {
            moveInPopup(vk == VK_DOWN ? 1 : -1);
        }
        return;
    case VK_LEFT:
        if (onBar) {
            moveOnBar(-1);
        } else if (levels_.size() > (bar_ ? 2u : 1u)) {
            // Left closes a nested pop-up. The first pop-up under a bar moves to the neighbouring
            // bar item instead, and the first level of a free pop-up stays as it is.
            closeAbove(levels_.size() - 2);
        } else if (bar_) {
            moveOnBar(-1);
        }
        return;
    case VK_RIGHT:
        if (onBar) {
            // When the selected item opens no pop-up, Right goes on to the next bar item.
            moveOnBar(1);
        } else if (!openSelected(levels_.size() - 1, true) && bar_) {
            moveOnBar(1);
        }
        return;
    case VK_RETURN: {
        Level& l = levels_.back();
        if (l.selected >= 0) choose(levels_.size() - 1, l.selected);
        return;
    }
    default: return;
    }
}

void MenuTracker::character(char c) {
    // Escape (27) and Return (13) are handled as keys, not as letters.
    if (levels_.empty() || c == 0 || c == 27 || c == 13) return;
    std::size_t level = levels_.size() - 1;
    MenuRecord* m = findMenu(levels_[level].menu);
    if (!m) return;
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        // Both sides are upper-cased, so 'x' finds "E&xit". The first match is carried out at
        // once, even if a later item has the same letter.
        if (!selectable(m->items[i]) || mnemonicOf(m->items[i].text) != wanted) continue;
        select(level, static_cast<int>(i));
        choose(level, static_cast<int>(i));
        return;
    }
    // Without a match the owner decides through WM_MENUCHAR: the high word of its answer is the
    // action, the low word an item position.
    HMENU menu = levels_[level].menu;
    LRESULT answer = SendMessage(owner_, WM_MENUCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                                 MAKELPARAM(static_cast<WORD>(m->isPopup ? MF_POPUP : 0), menu.value));
    WORD how = HIWORD(static_cast<DWORD>(answer));
    if (how == MNC_EXECUTE) {
        int item = LOWORD(static_cast<DWORD>(answer));
        // The owner's handler ran in between, so the level is checked again.
        if (level < levels_.size()) {
            select(level, item);
            choose(level, item);
        }
    } else if (how == MNC_CLOSE) {
        cancel();
    } else {
        MessageBeep(0);
    }
}

MenuTracker::Where MenuTracker::hitTest(POINT at) const {
    // Searched from the innermost level, so where pop-ups overlap the deepest one gets the point.
    for (std::size_t i = levels_.size(); i-- > 0;) {
        const Level& l = levels_[i];
        if (l.window) {
            RECT wr;
            GetWindowRect(l.window, &wr);
            if (!inside(wr, at)) continue;
        }
        for (std::size_t k = 0; k < l.items.size(); ++k)
            if (inside(l.items[k], at)) return Where{i, static_cast<int>(k), true};
        // A point on a pop-up's border counts as found with no item, so it neither reaches a menu
        // beneath nor cancels as a press outside would.
        if (l.window) return Where{i, -1, true};
    }
    return Where{};
}

void MenuTracker::mouse(UINT message, POINT at, DWORD time) {
    bool press = message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN || message == WM_RBUTTONDOWN ||
                 message == WM_NCRBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDBLCLK;
    bool release = message == WM_LBUTTONUP || message == WM_NCLBUTTONUP || message == WM_RBUTTONUP ||
                   message == WM_NCRBUTTONUP;
    if (system_ && inside(systemBox_, at)) {
        // A double click on the box closes the window; another press there closes the menu.
        bool twice = press && openedByBoxPress_ && time - boxPressTime_ <= GetDoubleClickTime();
        // `twice` measures from the press that opened the menu: with a double-click time of 500
        // ms, a second press after 300 ms picks SC_CLOSE, while one after 700 ms just closes the
        // menu.
        if (message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDBLCLK || twice) {
            done_ = chosen_ = true;
            command_ = static_cast<UINT>(SC_CLOSE);
        } else if (press) {
            cancel();
        } else if (release) {
            // Letting go on the box leaves the menu open, so an item can be picked with a second
            // click.
            buttonDown_ = false;
        }
        return;
    }
    Where where = hitTest(at);
    if (press) {
        buttonDown_ = true;
        sawPress_ = true;
        if (!where.found) {
            cancel();
            return;
        }
        if (!levels_[where.level].window) {
            // A second press on the bar item whose pop-up is open closes the menu.
            bool open = levels_.size() > 1 && levels_[0].selected == where.item;
            // Kept for the release: a press on the item whose pop-up is open closes the menu when
            // let go there, while a press that has just opened it leaves it open.
            pressedBarItem_ = where.item;
            pressReopened_ = !open;
            if (open) return;
            closeAbove(0);
            select(0, where.item);
            if (!openSelected(0, false)) levels_[0].selected = where.item;
            return;
        }
        // The press was in a pop-up, so a release on the bar must not count as a second click
        // there.
        pressedBarItem_ = -1;
        if (where.item >= 0) select(where.level, where.item);
        return;
    }
    if (release) {
        bool wasDown = buttonDown_;
        buttonDown_ = false;
        // A release counts only if its press was seen here or the button was already held when the
        // menu opened.
        if (!sawPress_ || !wasDown) return;
        if (!where.found) {
            cancel();
            return;
        }
        if (!levels_[where.level].window) {
            MenuRecord* m = findMenu(levels_[0].menu);
            if (where.item < 0 || !m || static_cast<std::size_t>(where.item) >= m->items.size()) return;
            const MenuItemRecord& item = m->items[static_cast<std::size_t>(where.item)];
            // A command placed directly on the bar is carried out on release, not on the press.
            if (!(item.flags & MF_POPUP)) {
                choose(0, where.item);
            } else if (where.item == pressedBarItem_ && !pressReopened_) {
                cancel();
            }
            return;
        }
        if (where.item >= 0) choose(where.level, where.item);
        return;
    }
    // Moves: with the button held, or while a pop-up is open, the pointer selects.
    if (!where.found) {
        // Dragging off the menus clears the innermost pop-up's highlight; a bar's own selection
        // stays, since its pop-up remains open.
        if (buttonDown_ && levels_.size() > (bar_ ? 1u : 0u)) select(levels_.size() - 1, -1);
        return;
    }
    if (!levels_[where.level].window) {
        // Merely passing over the bar changes nothing until a button is held or a pop-up is open.
        if (where.item >= 0 && where.item != levels_[0].selected && (buttonDown_ || levels_.size() > 1)) {
            closeAbove(0);
            select(0, where.item);
            openSelected(0, false);
        }
        return;
    }
    if (where.item < 0) return;
    // Resting on the selected item leaves its pop-up open. Moving to another item closes the
    // deeper levels first and opens that item's pop-up, if it has one.
    if (levels_[where.level].selected != where.item) {
        closeAbove(where.level);
        select(where.level, where.item);
        MenuRecord* m = findMenu(levels_[where.level].menu);
        if (m && static_cast<std::size_t>(where.item) < m->items.size() &&
            (m->items[static_cast<std::size_t>(where.item)].flags & MF_POPUP))
            openSelected(where.level, false);
    }
}

void MenuTracker::run() {
    HWND oldCapture = GetCapture();
    // With the capture, presses outside the menus also arrive here and can cancel them.
    SetCapture(owner_);
    while (!done_ && stillShown()) {
        MSG msg;
        if (!PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            HWND top = levels_.empty() ? HWND() : levels_.back().window;
            // Sent when the queue is empty. Its handler may end the menu, hence the test of done_
            // before waiting.
            SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU, static_cast<LPARAM>(top.value));
            if (done_) break;
            if (auto& idle = dialogs::dialogState().modalIdle) {
                // A scripted user acts only between messages.
                idle(owner_);
                continue;
            }
            if (!GetMessage(&msg, HWND(), 0, 0)) {
                // WM_QUIT is posted again, so that the message loop outside this one sees it too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
        } else if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // These keys steer the menu and are not translated. Auto-repeats of Alt do not reach
            // key(), or holding Alt down would close the menu.
            if (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN || msg.wParam == VK_UP || msg.wParam == VK_DOWN ||
                msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_F10 ||
                (msg.wParam == VK_MENU && !(msg.lParam & KF_REPEAT_BIT))) {
                key(static_cast<WORD>(msg.wParam));
            } else {
                // Other keys come back as WM_CHAR or WM_SYSCHAR and go to character().
                TranslateMessage(&msg);
            }
            continue;
        case WM_CHAR:
        case WM_SYSCHAR: character(static_cast<char>(msg.wParam)); continue;
        // Dropped, so the owner does not act on keys let go while the menu is up.
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR: continue;
        default: break;
        }
        if (isMouseMessage(msg.message)) {
            mouse(msg.message, msg.pt, msg.time);
            continue;
        }
        // Paints, timers and the like still reach their windows while the menu runs.
        DispatchMessage(&msg);
    }
    // The capture goes back to its former holder only if nobody else took it in the meantime.
    if (GetCapture() == owner_) {
        ReleaseCapture();
        if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
    }
}

void MenuTracker::trackBar(HWND owner, const std::function<void(MenuTracker&)>& start) {
    user::WindowRecord* w = user::find(owner);
    if (!w || menuState().tracker || !findMenu(w->menu)) return;
    HMENU bar = w->menu;
    SendMessage(owner, WM_INITMENU, bar.value, 0);
    // WM_INITMENU lets the program rebuild its menus, so window and bar are checked again before
    // use.
    if (!IsWindow(owner) || !findMenu(bar)) return;
    MenuTracker t(owner, bar, true);
    // The first action can already finish the menu, as when a letter picks a command on the bar;
    // then the loop is skipped.
    start(t);
    if (!t.done_) t.run();
    bool chosen = t.chosen_;
    UINT command = t.command_;
    t.closeAbove(0);
    // The item word 0xFFFF with a null menu tells the owner that the menu has closed.
    SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    // Posted rather than sent, so the command is handled after this tracker is gone.
    if (chosen) PostMessage(owner, WM_COMMAND, command, 0);
}

void MenuTracker::trackBarMouse(HWND owner, POINT pressAt) {
    // The press that started the tracking is replayed as its first event, so holding and dragging
    // work from the start.
    trackBar(owner, [&](MenuTracker& t) { t.mouse(WM_LBUTTONDOWN, pressAt); });
}

void MenuTracker::trackBarKeyboard(HWND owner, char letter) {
    trackBar(owner, [&](MenuTracker& t) {
        if (letter) {
            // Alt with a letter no bar item has only beeps; the menu does not stay open.
            t.character(letter);
            if (t.levels_[0].selected < 0) t.done_ = true;
        } else {
            // Without a letter the first item is highlighted and no pop-up opens.
            t.moveOnBar(1);
        }
    });
}

void MenuTracker::trackSystemMenu(HWND owner, bool byMouse) {
    HMENU menu = systemMenuOf(owner);
    if (!menu || menuState().tracker) return;
    // Brought up to date before the notices, so the program's own changes in their handlers come
    // last.
    refreshSystemMenu(owner, menu);
    SendMessage(owner, WM_INITMENU, menu.value, 0);
    SendMessage(owner, WM_INITMENUPOPUP, menu.value, MAKELPARAM(0, 1));
    if (!IsWindow(owner) || !findMenu(menu)) return;
    MenuTracker t(owner, menu, false);
    t.system_ = true;
    t.systemBox_ = systemBoxOnScreen(owner);
    t.openedByBoxPress_ = byMouse;
    t.boxPressTime_ = GetMessageTime();
    // Opened by keyboard, the first item is selected; by mouse, none is.
    t.openPopupAt(menu, POINT{t.systemBox_.left, t.systemBox_.bottom}, !byMouse);
    // If the button is still down, letting go over an item picks it; otherwise a new press is
    // needed.
    t.buttonDown_ = byMouse && GetKeyState(VK_LBUTTON) < 0;
    t.sawPress_ = t.buttonDown_;
    t.run();
    bool chosen = t.chosen_;
    UINT command = t.command_;
    t.closeAbove(0);
    // closeAbove keeps level 0, which here has a window of its own, so it is removed separately,
    // again off the stack before the window is destroyed.
    if (!t.levels_.empty()) {
        HWND window = t.levels_[0].window;
        t.levels_.clear();
        if (window) DestroyWindow(window);
    }
    if (IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    if (chosen && IsWindow(owner)) PostMessage(owner, WM_SYSCOMMAND, command, 0);
}

bool MenuTracker::trackPopup(HMENU menu, UINT flags, POINT at, HWND owner) {
    if (!findMenu(menu) || !IsWindow(owner) || menuState().tracker) return false;
    SendMessage(owner, WM_INITMENU, menu.value, 0);
    SendMessage(owner, WM_INITMENUPOPUP, menu.value, 0);
    if (!findMenu(menu) || !IsWindow(owner)) return false;
    MenuTracker t(owner, menu, false);
    HDC dc = GetDC(HWND());
    SIZE size{};
    // Measured ahead of opening because the alignment needs the width: 100 wide at x = 300 starts
    // at 250 when centred and at 200 when right-aligned.
    popupItemRects(dc, *findMenu(menu), &size);
    ReleaseDC(HWND(), dc);
    int width = size.cx + 2 * GetSystemMetrics(SM_CXBORDER);
    if (flags & TPM_CENTERALIGN) {
        at.x -= width / 2;
    } else if (flags & TPM_RIGHTALIGN) {
        at.x -= width;
    }
    // openPopupAt corrects the right and bottom edges, so the left one is held here.
    if (at.x < 0) at.x = 0;
    t.openPopupAt(menu, at, false);
    // The press that opened it may still be held: its release picks the item under it.
    t.buttonDown_ = GetKeyState((flags & TPM_RIGHTBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
    t.sawPress_ = t.buttonDown_;
    t.run();
    bool chosen = t.chosen_;
    UINT command = t.command_;
    t.closeAbove(0);
    if (!t.levels_.empty()) {
        HWND window = t.levels_[0].window;
        t.levels_.clear();
        if (window) DestroyWindow(window);
    }
    SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    if (chosen) PostMessage(owner, WM_COMMAND, command, 0);
    // True only when a command was picked; a cancelled menu gives false.
    return chosen;
}

LRESULT CALLBACK MenuTracker::popupProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // A click in the pop-up must not take activation from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Reports the background as erased; WM_PAINT does the drawing, which avoids a flash between
    // the two.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        MenuTracker* t = menuState().tracker;
        RECT client;
        GetClientRect(hwnd, &client);
        bool drawn = false;
        if (t)
            for (const Level& l : t->levels_)
                if (l.window == hwnd)
                    if (MenuRecord* m = findMenu(l.menu)) {
                        paintPopup(dc, *m, client, l.selected);
                        drawn = true;
                    }
        // A window with no level on the stack, or whose menu is gone, is filled with the menu
        // colour.
        if (!drawn) {
            HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_MENU));
            FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::menus
