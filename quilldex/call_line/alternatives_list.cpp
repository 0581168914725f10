/*
 * Shows a parameter's alternatives in a pop-up list box and hands the user's choice to a callback.
 * Each entry is tagged with the index of its alternative, and lookups go through that tag because
 * sorting changes the positions. Selection notices reach handle, and selectionChanged turns them
 * into one alternative in edit mode or a joined value in build mode. Closing keys and double
 * clicks are only posted to the line, which destroys the window.
 */
#include "alternatives_list.h"

#include "choice_text.h"
#include "text_line_window.h"

#include "core/message_catalog.h"
#include "ui/screen_metrics.h"
#include "ui/checked_calls.h"

#include <algorithm>

namespace {
constexpr int kListId = 1;
constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr const char* kModule = "TXWIN";
constexpr int kMsgUntypeable = 13;
constexpr int kButtonBottom = 18;

// Turns away the negative error results of list box messages as well as indexes too large for a
// 16-bit WPARAM.
bool fitsWParam(long index) { return index >= 0 && index <= 0xFFFF; }
}  // namespace

AlternativesList::AlternativesList(TextLineWindow& line, int x, int y, int width, int height, bool editMode,
                       std::vector<Alternative> alternatives, Callback callback)
    : line_(line),
      lineWindow_(line.window()),
      editMode_(editMode),
      alternatives_(std::move(alternatives)),
      callback_(std::move(callback)) {
    if (alternatives_.size() > kMaxItems) alternatives_.resize(kMaxItems);
    createWindow(kClassName, "", WS_POPUP | WS_BORDER, x, y, width, height, lineWindow_);
    RECT client{};
    GetClientRect(window_, &client);
    DWORD style = WS_CHILD | WS_VSCROLL | LBS_NOTIFY | LBS_SORT;
    // The style decides which messages work: LB_GETCURSEL serves the single choice of edit mode,
    // LB_SETSEL and LB_GETSELITEMS the multiple choice of build mode.
    if (!editMode_) style |= LBS_MULTIPLESEL;
    listBox_ = CheckedCreateWindow("LISTBOX", "", style, 0, 0, client.right, client.bottom, window_, HMENU(kListId),
                                   GetModuleHandle(nullptr), nullptr);
    SetFocus(listBox_);
    subclass_ = std::make_unique<WindowSubclass>(&AlternativesList::listProcedure, listBox_);
    for (std::size_t j = 0; j < alternatives_.size(); ++j) {
        const std::string text = choice_text::entryText(alternatives_[j]);
        const LRESULT item = SendMessage(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // LB_ADDSTRING returns the sorted position. With "b" at index 0 and "a" at index 1, "a"
        // lands at position 0 carrying 1, and "b" moves to position 1 still carrying 0.
        if (fitsWParam(item)) SendMessage(listBox_, LB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(j));
    }
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    ShowWindow(listBox_, SW_SHOW);
    UpdateWindow(listBox_);
}

// The subclass comes off first. When closeList began the destruction, the line has already cleared
// its pointer and listGone does nothing.
AlternativesList::~AlternativesList() {
    subclass_.reset();
    line_.listGone(this);
}

// The width is that of the widest entry plus a scroll bar and one character. The height counts at
// most kMaxRows rows, so 3 alternatives give 3 rows and 12 give 8.
RECT AlternativesList::placement(const TextLineWindow& line, int buttonRight, const std::vector<Alternative>& alternatives) {
    int width = CharWidth();
    if (HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        const int extra = GetSystemMetrics(SM_CXHSCROLL) + CharWidth();
        for (const Alternative& a : alternatives) {
            const std::string text = choice_text::entryText(a);
            SIZE size{};
            GetTextExtentPoint(ic, text.c_str(), static_cast<int>(text.size()), &size);
            width = std::max(width, static_cast<int>(size.cx) + extra);
        }
        CheckedDeleteDC(ic);
    }
    width = std::min(width, static_cast<int>(ScreenWidth()));
    const int rows = std::min<int>(static_cast<int>(alternatives.size()), kMaxRows);
    const int height = rows * CharHeight() + ScalePixels(2);

    POINT origin{0, 0};
    ClientToScreen(line.window(), &origin);
    // Lines up the right edges: with the window's origin at 100, buttonRight 250 and width 200, x
    // is 150. The steps below then keep the list on the screen.
    int x = origin.x + buttonRight - width;
    if (x < line.rect().left) x = line.rect().left;
    // Never past the screen's right edge.
    x = std::max(0, std::min(x, ScreenWidth() - width));
    // Below the drop-down button, and below the line's text where the
    // desktop's font is taller than the button: the slot stays readable.
    int y = origin.y + std::max<int>(ScalePixels(kButtonBottom), TextLineWindow::textTop() + CharHeight());
    // Opening upwards puts the list's bottom edge at the top of the line's window, so the line
    // stays uncovered.
    if (y + height > ScreenHeight()) y = origin.y - height;
    return RECT{x, y, x + width, y + height};
}

int AlternativesList::count() const {
    const LRESULT n = SendMessage(listBox_, LB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : static_cast<int>(n);
}

// The pointer stays good for as long as the list lives, since alternatives_ is not resized after
// the constructor.
const Alternative* AlternativesList::itemAlternative(int item) const {
    if (!fitsWParam(item) || item >= count()) return nullptr;
    const LRESULT data = SendMessage(listBox_, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
    if (data < 0 || static_cast<std::size_t>(data) >= alternatives_.size()) return nullptr;
    return &alternatives_[static_cast<std::size_t>(data)];
}

const Alternative* AlternativesList::selectedAlternative() const {
    const LRESULT item = SendMessage(listBox_, LB_GETCURSEL, 0, 0);
    return item < 0 ? nullptr : itemAlternative(static_cast<int>(item));
}

// Sets or clears each entry, so a selection that no longer matches the slot is removed too. Edit
// mode is left out because LB_SETSEL works only on multiple-selection boxes.
void AlternativesList::preselect(const std::vector<std::string>& values) {
    if (editMode_) return;
    for (int i = 0; i < count(); ++i) {
        const Alternative* a = itemAlternative(i);
        const bool chosen = a && std::find(values.begin(), values.end(), a->value) != values.end();
        SendMessage(listBox_, LB_SETSEL, chosen ? TRUE : FALSE, static_cast<LPARAM>(i));
    }
}

void AlternativesList::deselect(int item) { SendMessage(listBox_, LB_SETSEL, FALSE, static_cast<LPARAM>(item)); }

void AlternativesList::paint(HDC) {
    // The list box covers the whole client area.
}

// Imitates Alt+Down: bit 29 is the Alt flag and 1 the repeat count, and the line's onSysKey closes
// the list. It is posted because closing at once would destroy the list box inside its own
// message.
void AlternativesList::postCloseToLine() const {
    if (IsWindow(lineWindow_)) CheckedPostMessage(lineWindow_, WM_SYSKEYDOWN, VK_DOWN, kAltContext | 1);
}

void AlternativesList::selectionChanged() {
    if (editMode_) {
        if (const Alternative* a = selectedAlternative())
            callback_(a->value, choice_text::typeableOnly(a->description));
        return;
    }
    // The notice does not say which entry changed, so the whole selection is read again and the
    // slot's text rebuilt from it.
    const LRESULT selected = SendMessage(listBox_, LB_GETSELCOUNT, 0, 0);
    if (selected < 0) return;
    std::vector<int> items(static_cast<std::size_t>(std::min<LRESULT>(selected, kMaxItems)));
    if (!items.empty()) {
        const LRESULT got = SendMessage(listBox_, LB_GETSELITEMS, static_cast<WPARAM>(items.size()),
                                        reinterpret_cast<LPARAM>(items.data()));
        items.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    }
    // A value that cannot be typed is refused, and one that would make the
    // join too long is dropped with a beep; either way the list loses its
    // selection, so that it shows what the slot holds.
    std::vector<std::string_view> values;
    // Runs parallel to values. If items 0, 2 and 5 are chosen and 2 is refused, valueItems is {0,
    // 5}, so a leftOut position of 1 deselects item 5.
    std::vector<int> valueItems;
    bool refused = false;
    for (int item : items) {
        const Alternative* a = itemAlternative(item);
        if (!a) continue;
        if (!choice_text::isTypeable(a->value)) {
            deselect(item);
            refused = true;
            continue;
        }
        values.push_back(a->value);
        valueItems.push_back(item);
    }
    const choice_text::Join join = choice_text::joinValues(values);
    for (std::size_t i : join.leftOut) deselect(valueItems[i]);
    if (!join.leftOut.empty()) MessageBeep(0);
    if (refused) line_.owner().catalog().show(line_.owner().ownerWindow(), kModule, kMsgUntypeable);
    // Called even when nothing remains selected: the empty text then asks for the slot to be
    // emptied.
    callback_(join.text, std::string());
}

LRESULT AlternativesList::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HWND(static_cast<WORD>(LOWORD(static_cast<DWORD>(lParam)))) == listBox_) {
        switch (HIWORD(static_cast<DWORD>(lParam))) {
        case LBN_DBLCLK: postCloseToLine(); return 0;
        case LBN_SELCHANGE: selectionChanged(); return 0;
        default: return 0;
        }
    }
    return AppWindow::handle(message, wParam, lParam);
}

LRESULT CALLBACK AlternativesList::listProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* holder = dynamic_cast<AlternativesList*>(AppWindow::fromWindow(GetParent(hwnd)));
    // Covers messages that arrive while the subclass is being set up or taken off, when there is
    // no previous procedure to call.
    if (!holder || !holder->subclass_) return DefWindowProc(hwnd, message, wParam, lParam);
    // The list box has the focus while it is open, so the keys that close it arrive here and not
    // at the line.
    const bool closeKey = (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) ||
                          (message == WM_SYSKEYDOWN && (wParam == VK_UP || wParam == VK_DOWN));
    if (closeKey) {
        holder->postCloseToLine();
        return 0;
    }
    return holder->subclass_->callPrevious(message, wParam, lParam);
}
