#include "lookup_window.h"

#include "function_window.h"
#include "lookup_text.h"
#include "main_menu.h"
#include "quilldex_app.h"
#include "quilldex_messages.h"

#include "core/index_file.h"
#include "ui/checked_calls.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t kMaxTyped = 299;

// One of the program's own windows (or a child of one): never a target for the call.
bool isOurWindow(HWND window) {
    static const char* const kOurClasses[] = {"quilldex", "mchoice", "dadwinstub", "dadwin", "textlinewin",
                                              "pushbuttonwin", "explainwin", "lbholderwin", "colorwin", "#32770",
                                              "#32768"};
    for (HWND w = window; w; w = GetParent(w)) {
        char name[32] = {};
        GetClassName(w, name, sizeof name);
        for (const char* ours : kOurClasses)
            if (sameIgnoringCase(name, ours)) return true;
    }
    return false;
}

}  // namespace

LookupWindow::LookupWindow(QuilldexApp& app) : app_(app) {}

LookupWindow* LookupWindow::create(QuilldexApp& app) {
    // The window owns the object from its WM_CREATE on, and deletes it at WM_DESTROY.
    auto* made = new LookupWindow(app);
    const int width = ScreenWidth() / 3;
    if (!made->createWindow(kClassName, "Quillery", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, ScreenWidth() - width,
                            0, width, ScreenHeight(), HWND()))
        return nullptr;
    return made;
}

LookupWindow* LookupWindow::fromWindow(HWND window) {
    return dynamic_cast<LookupWindow*>(AppWindow::fromWindow(window));
}

void LookupWindow::paint(HDC) {
    // The lookup box covers the client; the class brush has drawn the rest.
}

LRESULT LookupWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createLookupBox();
        return 0;
    case WM_SIZE:
        if (combo_) MoveWindow(combo_, 0, 0, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)), TRUE);
        return 0;
    case WM_DESTROY:
        stopFuzzy();
        keys_.clear();
        editSubclass_.reset();
        app_.lookupWindowGone(window_);
        PostQuitMessage(0);
        return AppWindow::handle(message, wParam, lParam);  // `this` goes here
    case WM_ACTIVATE:
        activated(wParam, HWND(LOWORD(static_cast<DWORD>(lParam))));
        // Active again (after a dialog or a box over it, or back from
        // another program): the keyboard goes to the lookup field, through
        // WM_SETFOCUS, never to nobody (letters would be menu keys then).
        if (IsWindow(window_)) return AppWindow::handle(message, wParam, lParam);
        return 0;
    case WM_SETFOCUS:
        if (combo_) SetFocus(combo_);
        return 0;
    case WM_GETITEMTEXT:
        return lParam ? itemText(*reinterpret_cast<ITEMTEXTSTRUCT*>(lParam)) : 0;
    case WM_FINDITEM:
        return lParam ? findItem(*reinterpret_cast<const FINDITEMSTRUCT*>(lParam)) : LB_ERR;
    case WM_TIMER:
        if (wParam == kFuzzyTimer && !fuzzy_.done) continueFuzzy();
        if (wParam == kOrderTimer) checkOrder();
        return 0;
    case WM_COMMAND:
        if (wParam == kLookupComboId) {
            comboNotification(HIWORD(static_cast<DWORD>(lParam)));
            return 0;
        }
        runMenuCommand(app_, static_cast<WORD>(wParam));
        return 0;
    case kUmRaise:
        // Our programs raise with both values 0; anything else is not theirs.
        if (wParam == 0 && lParam == 0) raise();
        return 0;
    case kUmReloadList:
        reload();
        return 0;
    case kUmEditEntry:
        // The entry is reopened by its key: the list may have changed under it.
        if (!lastOpenedKey_.empty() && app_.database()) {
            if (auto record = app_.database()->read(lastOpenedKey_))
                openEntryWindow(*record, EntryMode::EditAtPreviousPosition);
        }
        return 0;
    default:
        return AppWindow::handle(message, wParam, lParam);
    }
}

void LookupWindow::createLookupBox() {
    RECT client;
    GetClientRect(window_, &client);
    combo_ = CheckedCreateWindow("combobox", "",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL |
                                     CBS_SIMPLE | CBS_NODATA,
                                 0, 0, client.right, client.bottom - GetSystemMetrics(SM_CYMENU), window_,
                                 HMENU(static_cast<WORD>(kLookupComboId)), GetModuleHandle(nullptr), nullptr);
    auto sortChild = [](HWND child, LPARAM self) -> BOOL {
        auto* lookup = reinterpret_cast<LookupWindow*>(self);
        char name[16] = {};
        GetClassName(child, name, sizeof name);
        if (sameIgnoringCase(name, "Edit")) lookup->edit_ = child;
        else lookup->list_ = child;
        return TRUE;
    };
    CheckedEnumChildWindows(combo_, sortChild, reinterpret_cast<LPARAM>(this));
    SendMessage(combo_, CB_LIMITTEXT, static_cast<WPARAM>(kMaxTyped), 0);
    if (edit_) editSubclass_ = std::make_unique<WindowSubclass>(editProcedure, edit_);
}

LRESULT CALLBACK LookupWindow::editProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LookupWindow* lookup = fromWindow(GetParent(GetParent(hwnd)));
    if (!lookup || !lookup->editSubclass_) return DefWindowProc(hwnd, message, wParam, lParam);
    return lookup->editMessage(message, wParam, lParam);
}

LRESULT LookupWindow::editMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == 13) {
        lookUp();
        return 0;
    }
    if (message == WM_CHAR && wParam == 27) {
        PostMessage(window_, WM_CLOSE, 0, 0);
        return 0;
    }
    return editSubclass_->callPrevious(message, wParam, lParam);
}

void LookupWindow::comboNotification(WORD code) {
    if (code == CBN_DBLCLK) openRow(static_cast<long>(SendMessage(combo_, CB_GETCURSEL, 0, 0)));
    if (code == CBN_SELCHANGE) selectedRow_ = static_cast<long>(SendMessage(combo_, CB_GETCURSEL, 0, 0));
    if (code == CBN_EDITCHANGE) followTypedText();
}

LRESULT LookupWindow::itemText(ITEMTEXTSTRUCT& request) const {
    if (request.itemID < 0 || !request.text || request.textMax <= 0) return 0;
    const std::string shown = keys_.shown(static_cast<std::size_t>(request.itemID));
    const std::size_t copied = std::min(shown.size(), static_cast<std::size_t>(request.textMax - 1));
    std::memcpy(request.text, shown.data(), copied);
    request.text[copied] = 0;
    return static_cast<LRESULT>(shown.size());
}

LRESULT LookupWindow::findItem(const FINDITEMSTRUCT& request) const {
    if (!request.text) return LB_ERR;
    const long row = request.exact ? keys_.exactMatch(request.text) : keys_.prefixMatchAfter(request.after, request.text);
    return row < 0 ? LB_ERR : row;
}

void LookupWindow::activated(WPARAM state, HWND other) {
    if (state != WA_ACTIVE) return;
    // The window giving up the activation is the editor, unless it is one of ours (a tip, a box).
    if (!app_.targetWindow() && other && IsWindow(other) && !isOurWindow(other)) app_.setTargetWindow(other);
    if (app_.startedByHotKey() && !app_.targetWindow()) {
        app_.show("QUILLDEX", 5);
        PostMessage(window_, WM_CLOSE, 0, 0);
    }
}

void LookupWindow::raise() {
    if (IsWindowVisible(window_)) {
        BringWindowToTop(window_);
        SetFocus(combo_);
        app_.prefillFromSelection();
    }
    // A raised window may close another: take the list as it is now.
    std::vector<HWND> others;
    for (std::size_t i = 1; i < windowList().count(); ++i) others.push_back(windowList().at(i));
    for (HWND h : others)
        if (IsWindow(h)) SendMessage(h, kUmRaise, 0, 0);
}

void LookupWindow::reload() {
    const long keep = selectedRow_;
    // The list is shown again as the user left it, not scrolled anew.
    const LRESULT top = list_ ? SendMessage(list_, LB_GETTOPINDEX, 0, 0) : 0;
    fill();
    SetFocus(combo_);
    if (list_ && top > 0) SendMessage(list_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    selectRow(keep);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(combo_);
}

// ---------------------------------------------------------------- the list

void LookupWindow::fill() {
    stopFuzzy();
    answered_ = KeyList::FuzzyScan{};
    keys_.fill(app_.database());
    selectedRow_ = -1;
    if (!combo_) return;
    SendMessage(combo_, CB_RESETCONTENT, 0, 0);
    SendMessage(combo_, CB_SETCOUNT, static_cast<WPARAM>(keys_.size()), 0);
    stopOrderCheck();
    orderChecked_ = 0;
    checkOrder();
}

void LookupWindow::checkOrder() {
    const IndexFile* database = app_.database();
    if (!database || !database->isOpen()) {
        stopOrderCheck();
        return;
    }
    const std::int32_t count = database->keyCount();
    const std::int32_t bad = database->firstRowOutOfOrder(orderChecked_, kOrderRowsPerSlice);
    orderChecked_ = bad >= 0 ? bad : std::min(count, orderChecked_ + kOrderRowsPerSlice);
    if (bad < 0 && orderChecked_ < count) {
        if (!orderTimer_) orderTimer_ = SetTimer(window_, kOrderTimer, 1, nullptr) == kOrderTimer;
        if (orderTimer_) return;
        // Without a timer the rest is looked at now rather than never.
        orderChecked_ = database->firstRowOutOfOrder(orderChecked_, count);
        if (orderChecked_ < 0) orderChecked_ = count;
    }
    const bool damaged = orderChecked_ < count;
    stopOrderCheck();
    if (!damaged) return;
    // The list holds the rows before the damage; they can still be opened.
    keys_.endBefore(static_cast<std::size_t>(orderChecked_));
    if (selectedRow_ >= orderChecked_) selectRow(-1);
    if (combo_) SendMessage(combo_, CB_SETCOUNT, static_cast<WPARAM>(keys_.size()), 0);
    app_.show("QUILLDEX", 14, app_.databasePath());
}

void LookupWindow::stopOrderCheck() {
    if (orderTimer_ && window_) KillTimer(window_, kOrderTimer);
    orderTimer_ = false;
}

void LookupWindow::selectRow(long row) {
    selectedRow_ = row >= 0 && static_cast<std::size_t>(row) < keys_.size() ? row : -1;
    if (!list_) return;
    // The list's messages carry the row in WPARAM: a row past what it holds
    // cannot be shown selected, and no other row is shown in its place.
    constexpr auto kNone = std::numeric_limits<WPARAM>::max();
    const bool fits = selectedRow_ >= 0 && static_cast<unsigned long long>(selectedRow_) < kNone;
    SendMessage(list_, LB_SETCURSEL, fits ? static_cast<WPARAM>(selectedRow_) : kNone, 0);
}

void LookupWindow::showRow(long row) {
    stopFuzzy();
    selectRow(row);
    if (!edit_ || selectedRow_ < 0) return;
    SetWindowText(edit_, keys_.shown(static_cast<std::size_t>(selectedRow_)).c_str());
    SendMessage(edit_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

std::string LookupWindow::typedText() const {
    char buffer[kMaxTyped + 1] = {};
    GetWindowText(edit_, buffer, sizeof buffer);
    return buffer;
}

void LookupWindow::followTypedText() {
    stopFuzzy();
    const std::string typed = trimBlanks(typedText());
    if (typed.empty()) return;
    long row = keys_.prefixMatch(typed);
    if (row >= 0) {
        selectRow(row);
        return;
    }
    // Nothing begins with it: the letters in order, a slice now and the
    // rest between the messages that come, so the next key is never kept waiting.
    fuzzy_ = keys_.beginFuzzy(typed);
    continueFuzzy();
}

void LookupWindow::continueFuzzy() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kFuzzySliceMicroseconds);
    do keys_.continueFuzzy(fuzzy_, kFuzzyRowsPerLook);
    while (!fuzzy_.done && std::chrono::steady_clock::now() < until);
    if (!fuzzy_.done) {
        if (!fuzzyTimer_) fuzzyTimer_ = SetTimer(window_, kFuzzyTimer, 1, nullptr) == kFuzzyTimer;
        if (fuzzyTimer_) return;
        // Without a timer the match is finished now rather than never.
        keys_.continueFuzzy(fuzzy_, keys_.size());
    }
    answered_ = fuzzy_;
    stopFuzzy();
    if (answered_.best >= 0) selectRow(answered_.best);
}

long LookupWindow::fuzzyAnswer(std::string_view text, KeyList::FuzzyScan running) {
    KeyList::FuzzyScan wanted = keys_.beginFuzzy(text);
    // The match of these letters under way, or made already, is not made again.
    if (!running.done && running.letters == wanted.letters) wanted = std::move(running);
    else if (answered_.done && !answered_.letters.empty() && answered_.letters == wanted.letters) return answered_.best;
    keys_.continueFuzzy(wanted, keys_.size());
    answered_ = wanted;
    return wanted.best;
}

void LookupWindow::stopFuzzy() {
    if (fuzzyTimer_ && window_) KillTimer(window_, kFuzzyTimer);
    fuzzyTimer_ = false;
    fuzzy_ = KeyList::FuzzyScan{};
}

void LookupWindow::prefill(const std::string& word) {
    if (word.empty() || !edit_) return;
    SetWindowText(edit_, word.c_str());
    SendMessage(edit_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    followTypedText();
}

// ---------------------------------------------------------------- lookup

void LookupWindow::lookUp() {
    KeyList::FuzzyScan running = fuzzy_;
    stopFuzzy();
    const std::string typed = typedText();
    const std::string key = displayToKey(typed);
    IndexFile* database = app_.database();

    // The key exactly as typed first: the list's search ignores case, so
    // "createwindow" beside "CreateWindow" could not be reached otherwise.
    if (!key.empty() && database) {
        if (auto record = database->read(key)) {
            selectRow(keys_.exactMatch(key));
            lastOpenedKey_ = key;
            openEntryWindow(*record, EntryMode::Build);
            return;
        }
    }
    const std::string trimmed = trimBlanks(typed);
    if (trimmed.empty()) return;

    bool declined = false;
    long row = keys_.prefixMatch(trimmed);
    if (row >= 0) {
        selectRow(row);
        const std::string shown = keys_.shown(static_cast<std::size_t>(row));
        if (sameIgnoringCase(trimmed, shown) || sameIgnoringCase(key, keys_.key(static_cast<std::size_t>(row)))) {
            openRow(row);
            return;
        }
        // The entry stands in the box while the question is asked.
        SetWindowText(edit_, shown.c_str());
        if (app_.show("QUILLDEX", 7)) {
            openRow(row);
            return;
        }
        SetWindowText(edit_, typed.c_str());
        declined = true;
    }
    if (!isValidLookupText(typed)) {
        app_.show("QUILLDEX", 3);
        return;
    }
    if (!declined) {
        // Enter wants the answer now: the whole fuzzy match, at once.
        long close = fuzzyAnswer(trimmed, std::move(running));
        if (close >= 0) {
            selectRow(close);
            if (app_.show("QUILLDEX", 10, keys_.shown(static_cast<std::size_t>(close)))) {
                openRow(close);
                return;
            }
        }
    }
    lastOpenedKey_ = key;
    openEntryWindow("[@Key]" + key, EntryMode::Edit);
}

void LookupWindow::openRow(long row, EntryMode mode) {
    if (row < 0 || static_cast<std::size_t>(row) >= keys_.size()) return;
    const std::string key = keys_.key(static_cast<std::size_t>(row));
    std::optional<std::string> record = app_.database() ? app_.database()->read(key) : std::nullopt;
    if (!record) {
        // The list no longer matches the file: show the file as it is now.
        fill();
        app_.show("QUILLDEX", 3);
        return;
    }
    selectedRow_ = row;
    lastOpenedKey_ = key;
    openEntryWindow(std::move(*record), mode);
}

void LookupWindow::openEntryWindow(std::string recordText, EntryMode mode) {
    ShowWindow(window_, SW_HIDE);
    if (!openFunctionWindow(window_, std::move(recordText), mode)) ShowWindow(window_, SW_SHOWNORMAL);
}
