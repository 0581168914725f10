/*
 * Shows one database entry as a window with a call line, a row of boxes and buttons, and lets the
 * user build a call from it, edit it or recolour its parts. Button clicks and the line's keys meet
 * in one dispatcher, which picks the action by mode. Painting also records where each box was
 * drawn, and clicks are judged by those rectangles. The record as opened is kept beside the edited
 * description, so that saving and deleting can tell whether the database changed meanwhile.
 * Closing is posted, and a flag holds off further actions until it happens.
 */
#include "function_window.h"

#include "call_transmission.h"
#include "colour_window.h"
#include "description_edits.h"
#include "explain_window.h"
#include "paste_key_table.h"
#include "quilldex_app.h"
#include "quilldex_messages.h"
#include "tutor.h"

#include "core/config.h"
#include "core/entry_store.h"
#include "core/include_statements.h"
#include "core/index_file.h"
#include "core/internal_error.h"
#include "core/message_catalog.h"
#include "core/path_helpers.h"
#include "core/string_helpers.h"
#include "call_line/alternatives_list.h"
#include "call_line/text_line_window.h"
#include "ui/edit_text_dialog.h"
#include "ui/help_integration.h"
#include "ui/push_button_bar.h"
#include "ui/bevels.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"
#include "ui/window_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr const char* kSource = "dadwin";
constexpr int kLineNoText = 370;
constexpr int kBadModeAtPaint = 257;
constexpr COLORREF kRed = RGB(255, 0, 0);
// A box with this value as both its left and right edge has no width, so no click can fall inside
// it.
constexpr int kNotDrawn = 32767;

// In the order they are made; the letter after '&' is the mnemonic.
constexpr const char* kButtonTexts[FunctionWindow::kButtonCount] = {
    "OK|Activity completed.",
    "Cancel|Cancel activity.",
    "&Detail|Access Windows .hlp file",
    "&Help|Help using Quillery.",
    "&Include|Copy include statements to clipboard.",
    "&Cast|Cast argument to required type.",
    "&Prefix|Prefix call with \"::\" or class qualifier.",
    "&Move Me|Move this window.",
    " &Edit |Edit function description.",
    "&Test|Generate test for exceptional return.",
    "De&lete|Delete from database.",
};

struct Mnemonic {
    char letter;
    FunctionWindow::Button button;
};
// The letters must agree with those after '&' in kButtonTexts. OK and Cancel have no letter; the
// line reaches them through lineOk and lineCancel.
constexpr Mnemonic kMnemonics[] = {
    {'C', FunctionWindow::Cast},   {'D', FunctionWindow::Detail},  {'E', FunctionWindow::Edit},
    {'H', FunctionWindow::Help},   {'I', FunctionWindow::Include}, {'L', FunctionWindow::Delete},
    {'M', FunctionWindow::MoveMe}, {'P', FunctionWindow::Prefix},  {'T', FunctionWindow::Test},
};

int widthOf(HDC dc, const char* text) {
    int n = static_cast<int>(std::strlen(text));
    if (!n) return 0;
    SIZE size{};
    GetTextExtentPoint(dc, text, n, &size);
    return size.cx;
}

// The right and bottom edges do not belong to the box, so a point on the edge shared by the return
// type and its description counts for the description alone.
bool inside(const RECT& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// The message that tells why a change to the database was not made.
int messageFor(const SaveResult& result) {
    // The numbers are messages of the DADWIN module. Any status not named here falls to 12, the
    // one that showUnchanged fills with the described reason.
    switch (result.status) {
    case SaveResult::Status::FileReplaced: return 14;
    case SaveResult::Status::Absent: return 15;
    case SaveResult::Status::Changed: return 16;
    default: return 12;
    }
}

bool startsLikeIdentifier(const std::string& s) {
    return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_');
}

// The letter height the layout's 640 x 480 measures were drawn for.
constexpr int kDesignCharHeight = 16;

}  // namespace

// ScaleY(200); but where the desktop's text is larger against the screen
// than the design's (a small screen at a large scale: 1280 x 960 at 200 %),
// as tall as the design is in lines of text, since the rows are laid out in
// lines and would otherwise run into each other: the explain window over the
// bottom row, the call line over the return type.
int FunctionWindow::windowHeight() { return std::max<int>(ScaleY(200), 200 * CharHeight() / kDesignCharHeight); }

// ScaleY(280), or where a taller window still ends at the screen's bottom.
int FunctionWindow::lowerTop() {
    // On a screen 960 high with ScaleY(200) at 400 and letters 36 high, the window is 200 * 36 /
    // 16 = 450 high. ScaleY(280) would be 560, so the top becomes 960 - 450 = 510. The outer max
    // keeps it at 0 when the window is taller than the screen.
    if (windowHeight() == ScaleY(200)) return ScaleY(280);
    return std::max(0, std::min<int>(ScaleY(280), ScreenHeight() - windowHeight()));
}

// ---------------------------------------------------------------- opening

void FunctionWindow::registerClasses() {
    // This runs at each opening, so a class is registered only when the lookup does not find it.
    // The call line has a window procedure of its own; the other classes registered directly here
    // share AppWindow's.
    WNDCLASS probe;
    HINSTANCE instance = GetModuleHandle(nullptr);
    if (!GetClassInfo(instance, kClassName, &probe)) RegisterAppClass(kClassName, AppWindow::procedure);
    if (!GetClassInfo(instance, TextLineWindow::kClassName, &probe))
        RegisterAppClass(TextLineWindow::kClassName, TextLineWindow::procedure);
    if (!GetClassInfo(instance, ExplainWindow::kClassName, &probe))
        RegisterAppClass(ExplainWindow::kClassName, AppWindow::procedure);
    if (!GetClassInfo(instance, AlternativesList::kClassName, &probe))
        RegisterAppClass(AlternativesList::kClassName, AppWindow::procedure);
    if (!GetClassInfo(instance, PushButtonBar::kClassName, &probe)) PushButtonBar::registerClass();
}

HWND openFunctionWindow(HWND mainWindow, std::string recordText, EntryMode mode) {
    QuilldexApp* app = QuilldexApp::fromWindow(mainWindow);
    // Without settings there is no window: the constructor and paint use config(), which
    // dereferences the pointer unchecked.
    if (!app || !app->config()) return HWND();
    FunctionWindow::registerClasses();
    const CallLine::Mode lineMode = mode == EntryMode::Build ? CallLine::Mode::Build : CallLine::Mode::Edit;
    auto* window = new FunctionWindow(*app, std::move(recordText), lineMode, mode == EntryMode::EditAtPreviousPosition);
    return window->window();
}

FunctionWindow* FunctionWindow::fromHandle(HWND window) {
    char name[16] = {};
    // The class name is compared before the window's object is fetched, so a handle of some other
    // kind of window gives null. A null or dead handle does too.
    if (!window || !IsWindow(window) || !GetClassName(window, name, sizeof name) || std::strcmp(name, kClassName) != 0)
        return nullptr;
    return dynamic_cast<FunctionWindow*>(AppWindow::fromWindow(window));
}

std::string functionWindowRecord(HWND window) {
    FunctionWindow* w = FunctionWindow::fromHandle(window);
    return w ? w->record() : std::string();
}

// The description is parsed from record_, since the parameter has been moved from; record_ must
// therefore stay declared before description_. The body has an order as well: the children need
// window_, the layout needs the buttons, and placing the explain window needs the line and the
// Help button's position.
FunctionWindow::FunctionWindow(QuilldexApp& app, std::string recordText, CallLine::Mode mode, bool atLastTop)
    : app_(app), record_(std::move(recordText)), description_(record_), mode_(mode) {
    uiContext().hoverWindow = nullptr;
    // A new entry is one the database does not hold under its key.
    if (app_.database() && app_.database()->find(description_.key()).found()) openedKey_ = description_.key();
    openedIdentity_ = identityOf(app_.databasePath());
    // The address of a slot is handed to its button as callback data, so the slots have to stay
    // where they are while the buttons live.
    for (int i = 0; i < kButtonCount; ++i) slots_[static_cast<std::size_t>(i)] = {this, static_cast<Button>(i)};

    titleHeight_ = ScaleY(4) + GetSystemMetrics(SM_CYCAPTION);
    int top = 0;
    if (mode_ == CallLine::Mode::Recolour) top = lowerTop();
    else if (atLastTop) top = app_.lastFunctionTop;
    // Remembered at every opening, so a later window that opens at the last position follows this
    // one, wherever moveMe has put it since.
    app_.lastFunctionTop = top;
    createWindow(kClassName, "", WS_POPUP | WS_BORDER, 0, top, ScreenWidth(), windowHeight(), app_.mainWindow());
    windowList().push(window_);
    ShowWindow(window_, SW_SHOWNORMAL);

    RECT client;
    GetClientRect(window_, &client);
    client.top += titleHeight_;
    line_ = new TextLineWindow(*this, client);
    explain_ = new ExplainWindow(*this);

    const Config& settings = config();
    SetButtonColours(settings.colour(19), settings.colour(20), kDarkGray, settings.colour(2));
    makeButtons();
    if (mode_ == CallLine::Mode::Edit) {
        button(Cast)->disable();
        button(Include)->disable();
        button(Edit)->disable();
    }
    layOutButtons();
    // Delete stays hidden while a call is built. Its letter is still taken by the line then, but
    // buttonUsable finds the button invisible and nothing runs.
    for (int i = 0; i < kButtonCount; ++i)
        if (i != Delete || mode_ != CallLine::Mode::Build) ShowWindow(buttons_[static_cast<std::size_t>(i)]->window(), SW_SHOW);
    if (mode_ == CallLine::Mode::Recolour) DisableAll();
    // A blank test leaves nothing to generate, so the button is off, except in edit mode, where it
    // stays available. enableDialogBlockedButtons repeats this condition and must change with it.
    if (mode_ != CallLine::Mode::Edit && IsBlank(description_.failTest())) button(Test)->disable();
    if (mode_ == CallLine::Mode::Build && !app_.startedByHotKey()) button(Ok)->disable();
    if (IsBlank(description_.includes())) button(Include)->disable();

    placeExplainWindow();
    RECT e = explain_->rect();
    // The band spans the full width because the explain window moves sideways from slot to slot,
    // while its height in the window is taken from this first placing.
    explainBand_ = RECT{0, e.top, client.right, e.bottom};
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    // The keyboard comes here at once, also from another program's window.
    SetActiveWindow(window_);
    if (line_ && IsWindow(line_->window())) SetFocus(line_->window());
    if (Tutor* tutor = app_.tutor()) {
        if (mode_ == CallLine::Mode::Build) tutor->showTip(line_->window(), 4);
        else if (mode_ == CallLine::Mode::Edit) tutor->showTip(line_->window(), 5);
    }
}

FunctionWindow::~FunctionWindow() {
    // The help object exists only once a help button has been used, so a window that showed no
    // help restores nothing.
    if (help_) help_->RestoreHelpPosition();
}

void FunctionWindow::makeButtons() {
    for (int i = 0; i < kButtonCount; ++i) {
        // The lambda captures nothing; the slot passed as its argument carries both the window and
        // the button to run.
        auto action = [](void* p) {
            auto* slot = static_cast<ButtonSlot*>(p);
            slot->owner->run(slot->button);
        };
        // The position is provisional: layOutButtons moves the button once it can ask for its
        // width and height.
        buttons_[static_cast<std::size_t>(i)] =
            new PushButtonBar(this, RECT{0, 0, -1, -1}, kButtonTexts[i], action, &slots_[static_cast<std::size_t>(i)]);
    }
    button(Ok)->setDefault(true);
}

void FunctionWindow::layOutButtons() {
    RECT r;
    GetClientRect(window_, &r);
    auto width = [](PushButtonBar* b) { return b->rect().right - b->rect().left; };
    auto height = [](PushButtonBar* b) { return b->rect().bottom - b->rect().top; };
    const int gap = ScalePixels(2);
    const int bottomTop = r.bottom - height(button(Ok)) - gap;
    // Both rows are filled from the right, so the first button named stands outermost. In a client
    // 640 wide with a gap of 2, a Cancel of 60 starts at 638 - 60 = 578, and an OK of 40 starts at
    // 576 - 40 = 536.
    int x = r.right - gap;
    for (Button b : {Cancel, Ok, Help}) {
        x -= width(button(b));
        button(b)->moveTo(x, bottomTop);
        x -= gap;
    }
    const int top = titleHeight_ + gap;
    x = r.right - gap;
    for (Button b : {Test, Include, Prefix, Cast, Detail, MoveMe}) {
        x -= width(button(b));
        button(b)->moveTo(x, top);
        x -= gap;
    }
    // These two grow from the left edge. Delete keeps its place even while hidden.
    button(Edit)->moveTo(gap, top);
    button(Delete)->moveTo(width(button(Edit)) + 2 * gap, top);
}

// ---------------------------------------------------------------- services

MessageCatalog& FunctionWindow::catalog() { return app_.messages(); }
Config& FunctionWindow::config() { return *app_.config(); }

void FunctionWindow::offeredColours(COLORREF& text, COLORREF& background) const {
    // The colour window's choice; without one, the sample's own colours stay readable.
    text = RGB(0, 0, 0);
    background = RGB(255, 255, 255);
    const Config& settings = *app_.config();
    if (!ColourWindow::fromHandle(settings.colourWindow)) return;
    // Asking for the colours also moves the keyboard to the colour window, so after a click on the
    // sample the user is back at the choice of colours.
    SetFocus(settings.colourWindow);
    text = CurrentTextColour(settings);
    background = CurrentBackgroundColour(settings);
}

void FunctionWindow::offerTip(int topic, HWND over) {
    if (Tutor* tutor = app_.tutor()) tutor->showTip(over, topic);
}

void FunctionWindow::setModelessDialog(HWND dialog) { app_.setModelessDialog(dialog); }

int FunctionWindow::show(const char* module, int number) { return catalog().show(window_, module, number); }

int FunctionWindow::show(const char* module, int number, const std::string& argument) {
    return catalog().show(window_, module, number, argument.c_str());
}

// Slot 0, the return value, stands in while there is no line yet.
int FunctionWindow::currentSlot() const { return line_ ? line_->currentSlot() : 0; }

void FunctionWindow::focusLine() {
    if (line_ && IsWindow(line_->window())) SetFocus(line_->window());
}

const char* FunctionWindow::modeTitle() const {
    switch (mode_) {
    case CallLine::Mode::Build: return "Build function call";
    case CallLine::Mode::Edit: return "Edit function description";
    case CallLine::Mode::Recolour: return "Click on box to recolor";
    }
    return nullptr;
}

void FunctionWindow::enableDialogBlockedButtons(bool enable) {
    // Used around a dialog of the line. The buttons not listed, such as Help, Detail and Cast,
    // keep their state, and switching back on must not undo what the constructor switched off,
    // hence the two conditions below.
    for (Button b : {Ok, Cancel, Delete, MoveMe, Test, Prefix}) {
        if (enable) button(b)->enable();
        else button(b)->disable();
    }
    // OK stays off where it was off from the start: there is nowhere to send to.
    if (enable && mode_ == CallLine::Mode::Build && !app_.startedByHotKey()) button(Ok)->disable();
    if (enable && mode_ != CallLine::Mode::Edit && IsBlank(description_.failTest())) button(Test)->disable();
}

// ---------------------------------------------------------------- messages

LRESULT FunctionWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Activation by a mouse click has another value and leaves the focus alone, so the
        // keyboard is not pulled away from what was clicked.
        if (wParam == WA_ACTIVE) focusLine();
        return 0;
    case WM_KEYDOWN:
        return 0;
    case WM_LBUTTONDOWN:
        click(static_cast<short>(LOWORD(static_cast<DWORD>(lParam))), static_cast<short>(HIWORD(static_cast<DWORD>(lParam))));
        // A click can run a dialog, so the default handling is left out if the window is gone when
        // it returns.
        return IsWindow(window_) ? defaultHandling(message, wParam, lParam) : 0;
    case kUmRaise:
        BringWindowToTop(window_);
        return 0;
    case WM_CLOSE:
        // A close from outside (Alt+F4, the window manager) is a Cancel.
        if (!closing_) {
            // Closing takes two passes: this first one goes through cancel, which sets closing_
            // and posts WM_CLOSE again, and the second finds the flag set and destroys the window.
            cancel();
            return 0;
        }
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        // Taken off the list that the constructor put it on, before the base class handles the end
        // of the window.
        windowList().remove(window_);
        // The setup dialog no longer has a sample to close.
        if (app_.config() && app_.config()->sampleWindow == window_) app_.config()->sampleWindow = HWND();
        return AppWindow::handle(message, wParam, lParam);
    default:
        return AppWindow::handle(message, wParam, lParam);
    }
}

bool FunctionWindow::buttonUsable(Button b) const {
    PushButtonBar* p = button(b);
    // Keys do not pass through the button itself, so its disabled or hidden state has to be asked
    // for here.
    return p && p->enabled() && IsWindowVisible(p->window());
}

void FunctionWindow::lineOk() {
    if (buttonUsable(Ok)) run(Ok);
}

void FunctionWindow::lineCancel() {
    if (buttonUsable(Cancel)) run(Cancel);
}

bool FunctionWindow::lineAccelerator(char letter) {
    // Case does not matter: 'd' becomes 'D' and runs Detail. False tells the line that the letter
    // belongs to no button.
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const Mnemonic& m : kMnemonics)
        if (m.letter == letter) {
            // A disabled or hidden button takes its key and does nothing.
            if (buttonUsable(m.button)) run(m.button);
            return true;
        }
    return false;
}

void FunctionWindow::run(Button b) {
    // The window lives on until the posted WM_CLOSE arrives, and a second click or key may come
    // first. Without this test OK could send the call twice.
    if (closing_) return;
    switch (b) {
    case Ok: activityCompleted(); return;
    case Cancel: cancel(); return;
    case Detail: help(true); return;
    case Help: help(false); return;
    case Include:
        // Include, Cast and Edit test the mode again, so the rule does not rest on the button's
        // state alone.
        if (mode_ != CallLine::Mode::Edit) copyIncludes();
        return;
    case Cast:
        if (mode_ != CallLine::Mode::Edit) line_->castSlot();
        return;
    case Prefix:
        if (mode_ == CallLine::Mode::Edit) editPrefix();
        else line_->togglePrefix();
        return;
    case MoveMe: moveMe(); return;
    case Edit:
        if (mode_ == CallLine::Mode::Build) switchToEdit();
        return;
    case Test:
        line_->toggleFailTest();
        return;
    case Delete: deleteEntry(); return;
    case kButtonCount: return;
    }
}

void FunctionWindow::close(UINT notify) {
    // The message is posted, not sent, so the button or key handler that led here can return
    // before the window is destroyed. With notify 0 the main window hears nothing from this call.
    closing_ = true;
    PostMessage(window_, WM_CLOSE, 0, 0);
    if (notify && IsWindow(app_.mainWindow())) PostMessage(app_.mainWindow(), notify, 0, 0);
}

// ---------------------------------------------------------------- actions

void FunctionWindow::activityCompleted() {
    if (mode_ == CallLine::Mode::Edit) {
        save();
        return;
    }
    // With no final text the window stays open and nothing is sent.
    std::optional<std::string> call = line_->finalText();
    if (!call) return;
    if (mode_ == CallLine::Mode::Recolour) {
        close(0);
        return;
    }
    const Config& settings = config();
    // Everything the transmission needs is gathered while this window still exists. The call is
    // copied, and the catalogue pointer refers to the program's catalogue, not to anything this
    // window owns.
    CallTransmission::Start what;
    what.mainWindow = app_.mainWindow();
    what.target = app_.targetWindow();
    what.call = *call;
    what.options.method = settings.transmissionMethod;
    what.options.paceInterval = settings.paceInterval;
    what.options.pasteWait = settings.pasteWait;
    what.options.restoreUserClipboard =
        GetPrivateProfileInt("main", "restoreclip", 0, settings.iniPath.c_str()) == 1;
    char targetClass[64] = {};
    // Without a target window the class name stays empty, and the paste key is looked up for that
    // empty name.
    if (what.target) GetClassName(what.target, targetClass, sizeof targetClass);
    what.pasteKey = PasteKeyTable(settings.iniPath, programPath("pastekeys.ini")).forClass(targetClass);
    what.includeText = app_.copiedIncludes;
    what.hook = app_.hook();
    what.messages = &catalog();
    // This only posts the closing, so the object is still whole while the transmission is started
    // below. The 0 keeps the main window from being asked to reload its list, as a call is on its
    // way.
    close(0);
    CallTransmission::start(std::move(what));
}

bool FunctionWindow::save() {
    // Slot 0 holds the function's name; the slots after it are checked below as types, which also
    // refuses '@'.
    if (!line_->nameIsValid() || !isValidFunctionName(line_->line().slotText(0))) {
        show("DADWIN", 6);
        return false;
    }
    for (int k = 1; k < line_->line().slotCount(); ++k)
        if (refuseFieldText(line_->line().slotText(k), true) != FieldRefusal::None) {
            show("DADWIN", 13);
            return false;
        }
    // The key depends on the name, so the line's names must be in the description before key() and
    // serialise() are called. They stay there even if the save fails, and the user can correct the
    // entry and try again.
    line_->writeNames(description_);
    const std::string key = description_.key();
    const std::string text = description_.serialise();
    IndexFile* database = app_.database();
    if (!database) {
        // A closed database is turned into a result like any failed save, so it reaches the user
        // by the same path: Refused is not named in messageFor and gives message 12 with the
        // described reason.
        SaveResult none;
        none.status = SaveResult::Status::Refused;
        none.put = IndexFile::PutStatus::NotOpen;
        showUnchanged(none, key);
        return false;
    }
    // What the save may write over: the entry the window was opened on, as
    // it was then; another entry of the name as it is now, once the user has
    // agreed to lose it. The question is asked with no lock held.
    EntrySight expected;
    if (openedKey_ && *openedKey_ == key) {
        expected = EntrySight{openedIdentity_, true, record_};
    } else {
        const SaveResult looked = lookEntry(*database, key, expected);
        if (looked.status != SaveResult::Status::Looked) {
            showUnchanged(looked, key);
            return false;
        }
        // Declining leaves the other entry untouched and this window open. Agreeing lets the save
        // replace just the entry seen by the look above; if it changes before the save, the save
        // is refused.
        if (expected.present && !show("DADWIN", 11, key)) return false;
    }
    const SaveResult saved = saveEntry(*database, key, text, &expected);
    if (!saved.done()) {
        showUnchanged(saved, key);
        return false;
    }
    // The main window is not told through close: the reload message is posted below, after the
    // database has been opened again, so the list is filled from the file just written.
    close(0);
    // The list must hold the new key: the file just written is read again.
    if (saved.status == SaveResult::Status::Stored) app_.openDatabase(app_.databasePath(), false);
    if (IsWindow(app_.mainWindow())) PostMessage(app_.mainWindow(), kUmReloadList, 0, 0);
    return true;
}

void FunctionWindow::showUnchanged(const SaveResult& result, const std::string& key) {
    const int number = messageFor(result);
    // Message 12 takes the described reason and 16 the entry's key; 14 and 15 stand without an
    // argument.
    if (number == 12) show("DADWIN", number, describe(result));
    else if (number == 16) show("DADWIN", number, key);
    else show("DADWIN", number);
}

// The recolour window is only a sample, so cancelling it asks for no reload of the list.
void FunctionWindow::cancel() { close(mode_ == CallLine::Mode::Recolour ? 0 : kUmReloadList); }

void FunctionWindow::deleteEntry() {
    // Only the entry the window was opened on can go; a new one is just dropped.
    if (!openedKey_ || mode_ == CallLine::Mode::Recolour) {
        cancel();
        return;
    }
    if (!show("DADWIN", 8)) return;
    IndexFile* database = app_.database();
    if (!database) {
        cancel();
        return;
    }
    // Removed only as it was opened: another program's change meanwhile is kept.
    const EntrySight expected{openedIdentity_, true, record_};
    const SaveResult removed = removeEntry(*database, *openedKey_, &expected);
    // The entry is already gone, so after the message the window closes too. Other failures below
    // leave it open, and the user may try again.
    if (removed.status == SaveResult::Status::Absent) {
        show("DADWIN", 15);
        cancel();
        return;
    }
    if (!removed.done()) {
        showUnchanged(removed, *openedKey_);
        return;
    }
    close(kUmReloadList);
}

void FunctionWindow::switchToEdit() {
    // The edit window is opened by the main window on its message, and what was typed into the
    // line is not passed along; hence the question when the line was modified.
    if (line_->modified() && !show("DADWIN", 7)) return;
    close(kUmEditEntry);
}

void FunctionWindow::editPrefix() {
    // A refused prefix brings the dialog back with the stored prefix, not the refused text: "std"
    // gives message 4 and another try, "std::" is taken. Leaving the dialog without a text ends
    // the loop and changes nothing.
    for (;;) {
        HeapString edited = EditTextDialog(window_, "DLGPREFIX", description_.prefix().c_str(), kLightGray);
        if (!edited) return;
        focusLine();
        std::string prefix = edited.get();
        TrimSpaces(prefix);
        if (isValidPrefix(prefix)) {
            // Setting "::" again would give the key a leading "::".
            if (prefix != description_.prefix()) description_.setPrefix(prefix);
            return;
        }
        show("DADWIN", 4);
    }
}

void FunctionWindow::moveMe() {
    if (AlternativesList* list = line_->listHolder()) {
        show("DADWIN", 9);
        // The list stays open, and the keys go on to it: the click on the
        // button gave them to the line beneath it, which would take Enter
        // for OK while the list still shows.
        if (line_ && line_->listHolder() == list && IsWindow(list->listBox())) SetFocus(list->listBox());
        return;
    }
    RECT r;
    GetWindowRect(window_, &r);
    // The window changes between the screen's top and the lower place; from any top other than 0
    // it goes up first.
    const int top = r.top != 0 ? 0 : lowerTop();
    app_.lastFunctionTop = top;
    MoveWindow(window_, 0, top, ScreenWidth(), windowHeight(), TRUE);
}

void FunctionWindow::copyIncludes() {
    std::optional<std::string> text = includeStatements(description_);
    // With no statements to copy, the clipboard and the remembered text stay as they are.
    if (!text) return;
    // Remembered only when the copy succeeded, because activityCompleted later hands this text to
    // the transmission as what the user copied.
    if (CopyTextToClipboard(window_, text->c_str())) app_.copiedIncludes = *text;
}

void FunctionWindow::help(bool detail) {
    // Made at the first use of either help button, so the saved help position is the one from
    // before this window showed any help; the destructor puts it back.
    if (!help_) {
        help_ = std::make_unique<HelpIntegration>(config().iniPath);
        help_->SaveHelpPosition("apihelp.hlp");
    }
    if (detail) help_->ShowDetail(window_, description_, catalog());
    else help_->ShowHelpContext(window_, mode_ == CallLine::Mode::Edit ? 21 : 20);
    // An open alternatives dialog gets the keyboard back after help has been shown.
    if (line_ && line_->alternativesDialogOpen()) SetFocus(line_->alternativesDialog());
}

// ---------------------------------------------------------------- clicks

void FunctionWindow::click(int x, int y) {
    switch (mode_) {
    case CallLine::Mode::Build: return;
    case CallLine::Mode::Edit: editBox(x, y); return;
    case CallLine::Mode::Recolour: recolourAt(x, y); return;
    }
}

void FunctionWindow::repaintBand(const RECT& box) {
    RECT client;
    GetClientRect(window_, &client);
    // The band is as wide as the window, because a text of another length moves its neighbour: the
    // includes start after the version box, and the return description starts at the type's right
    // edge.
    RECT band{0, box.top - ScalePixels(4), client.right, box.bottom + ScalePixels(4)};
    InvalidateRect(window_, &band, FALSE);
}

void FunctionWindow::editBox(int x, int y) {
    enum class Box { Includes, Function, ReturnType, ReturnDescription, Version };
    struct Hit {
        Box box;
        const RECT* rect;
        const char* dialog;
    };
    // The rectangles are the ones the last paint stored, so a click is matched with what the user
    // sees. The first box that holds the point wins.
    const Hit hits[] = {
        {Box::Includes, &includesBox_, "DLGINCLUDES"},
        {Box::Function, &functionBox_, "DLGFUNCTION"},
        {Box::ReturnType, &returnTypeBox_, "DLGRETURNTYPE"},
        {Box::ReturnDescription, &returnDescriptionBox_, "DLGRETURNDESC"},
        {Box::Version, &versionBox_, "DLGVERSION"},
    };
    const Hit* hit = nullptr;
    for (const Hit& h : hits)
        if (inside(*h.rect, x, y)) {
            hit = &h;
            break;
        }
    if (!hit) {
        show("DADWIN", 1);
        return;
    }
    std::string current;
    switch (hit->box) {
    case Box::Includes: current = description_.includes(); break;
    case Box::Function: current = description_.function(); break;
    // Argument 0 is the return value. It is used here, in paint and in placeExplainWindow without
    // a null test, so a description must always have it.
    case Box::ReturnType: current = description_.argument(0)->type(); break;
    case Box::ReturnDescription: current = description_.argument(0)->description(); break;
    case Box::Version: current = description_.version(); break;
    }
    // Copied because the pointer leads to a member that a repaint rewrites, and the dialog can
    // cause one. The old place is what has to be drawn over afterwards.
    const RECT box = *hit->rect;
    HeapString edited = EditTextDialog(window_, hit->dialog, current.c_str(), kLightGray);
    if (!edited) return;
    std::string text = edited.get();
    focusLine();
    // These refusals hold for all the boxes and come first; the rules of a single box follow in
    // the switch. Either way the description is changed only after the checks made here have
    // passed.
    if (refuseFieldText(text, hit->box == Box::ReturnType) != FieldRefusal::None) {
        show("DADWIN", 13);
        return;
    }
    switch (hit->box) {
    case Box::Includes: {
        std::optional<std::string> list = normaliseIncludeList(text);
        if (!list) {
            show("DADWIN", 2);
            return;
        }
        description_.setIncludes(*list);
        break;
    }
    case Box::Function: description_.setFunction(text); break;
    case Box::ReturnType:
        TrimSpaces(text);
        if (!startsLikeIdentifier(text)) {
            show("DADWIN", 3);
            return;
        }
        description_.setReturnType(text);
        break;
    case Box::ReturnDescription: description_.setReturnDescription(text); break;
    case Box::Version:
        // setVersion leaves its refusal in the catalogue, which shows it here over this window.
        if (!description_.setVersion(text, &catalog())) {
            catalog().showDeferred(window_);
            return;
        }
        break;
    }
    repaintBand(box);
    // At slot 0 the explain window shows the same return value, so it needs the new text and
    // perhaps another width.
    if ((hit->box == Box::ReturnType || hit->box == Box::ReturnDescription) && currentSlot() == 0) placeExplainWindow();
    // A new return type may show or hide the return description box.
    if (hit->box == Box::ReturnType) repaintBand(returnTypeBox_);
}

void FunctionWindow::recolourAt(int x, int y) {
    COLORREF text, background;
    offeredColours(text, background);
    // Text in the colour of its background could not be read, so the user has to confirm it.
    if (text == background && !show("DADWIN", 10)) return;
    // Colours go in pairs numbered from 1, text before background. A click in the function box
    // gives 3, which writes elements 2 and 3, read by paint as colour(3) and colour(4). A click
    // outside all the boxes keeps 1, the window's own pair.
    int first = 1;
    const RECT* box = nullptr;
    if (y < titleHeight_) first = 21, box = &titleBox_;
    else if (inside(functionBox_, x, y)) first = 3, box = &functionBox_;
    else if (inside(returnTypeBox_, x, y)) first = 5, box = &returnTypeBox_;
    else if (inside(returnDescriptionBox_, x, y)) first = 7, box = &returnDescriptionBox_;
    else if (inside(includesBox_, x, y)) first = 17, box = &includesBox_;
    else if (inside(versionBox_, x, y)) first = 15, box = &versionBox_;
    Config& settings = config();
    settings.colours[static_cast<std::size_t>(first - 1)] = text;
    settings.colours[static_cast<std::size_t>(first)] = background;
    if (box) InvalidateRect(window_, box, FALSE);
    else {
        // The body's colour lies behind the buttons too, so they are given it as well and the
        // whole window is redrawn.
        SetAllBackgrounds(background);
        InvalidateRect(window_, nullptr, FALSE);
    }
    UpdateWindow(window_);
}

// ---------------------------------------------------------------- drawing

void FunctionWindow::showExplanation(const char* text) {
    // The text is kept as well as drawn, so that paint can show it again. Null takes it away.
    if (text) explanation_ = std::string(text);
    else explanation_.reset();
    // Zero until the first paint has measured the title; that paint will draw the kept text.
    if (!explanationRight_) return;
    HDC dc = GetDC(window_);
    const int edge = ScalePixels(2);
    // The whole area is filled first, or a short text would leave the end of a longer one
    // standing. Staying a little inside the title bar spares its bevel.
    RECT area{explanationLeft_ - edge, edge, explanationRight_ - edge, titleHeight_ - edge};
    HBRUSH fill = CreateSolidBrush(config().colour(22));
    FillRect(dc, &area, fill);
    DeleteObject(fill);
    if (explanation_) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kRed);
        RECT box;
        DrawLabelBox(dc, explanationLeft_, ScaleY(4), explanation_->c_str(), 0, CharHeight(), config().colour(22), &box);
    }
    ReleaseDC(window_, dc);
}

void FunctionWindow::paint(HDC dc) {
    const Config& c = config();
    RECT r;
    GetClientRect(window_, &r);
    const int h = CharHeight();
    titleBox_ = RECT{r.left, r.top, r.right, titleHeight_};
    HBRUSH titleFill = CreateSolidBrush(c.colour(22));
    FillRect(dc, &titleBox_, titleFill);
    DeleteObject(titleFill);
    DrawBevel(dc, titleBox_.left, titleBox_.top, titleBox_.right, titleBox_.bottom, false, false);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.colour(21));
    const char* title = modeTitle();
    if (!title) reportInternalError(kSource, kBadModeAtPaint);
    RECT titleLabel;
    DrawLabelBox(dc, CharWidth(), ScaleY(4), title, 0, h, c.colour(22), &titleLabel);
    // The explanation uses what is left of the title bar beside the mode's title, whose width
    // differs by mode.
    explanationLeft_ = titleLabel.right + CharWidth() / 2;
    explanationRight_ = r.right - ScaleX(16);

    RECT body{r.left, titleHeight_, r.right, r.bottom};
    HBRUSH bodyFill = CreateSolidBrush(c.colour(2));
    FillRect(dc, &body, bodyFill);
    DeleteObject(bodyFill);
    RECT lineRect = line_->rect();
    DrawSunkenFrame(dc, lineRect.left, lineRect.top, lineRect.right, lineRect.bottom);
    DrawBevel(dc, body.left, body.top, body.right, body.bottom, false, false);

    const int x0 = lineRect.left;
    // The rows hang from the top buttons and are one and a half lines apart: with letters 16 high
    // and the buttons ending at 60, they start at 68 and 92.
    const int y1 = button(Detail)->rect().bottom + h / 2;
    SetTextColor(dc, c.colour(1));
    TextOut(dc, x0, y1, "Function ", 9);
    // Both rows use the width of the longer label, so that their boxes start in one column.
    const int x1 = x0 + widthOf(dc, "Function ");
    SetTextColor(dc, c.colour(3));
    DrawLabelBox(dc, x1, y1, description_.function().c_str(), 0, h, c.colour(4), &functionBox_);
    const int y2 = y1 + h + h / 2;
    SetTextColor(dc, c.colour(1));
    TextOut(dc, x0, y2, "Returns ", 8);
    const ArgumentEntry& result = *description_.argument(0);
    SetTextColor(dc, c.colour(5));
    DrawLabelBox(dc, x1, y2, result.type().c_str(), 0, h, c.colour(6), &returnTypeBox_);
    if (result.type() != "void") {
        SetTextColor(dc, c.colour(7));
        DrawLabelBox(dc, returnTypeBox_.right, y2, result.description().c_str(), 0, h, c.colour(8),
                     &returnDescriptionBox_);
    } else {
        // A void function has no described result. The box is moved out of reach, or a click could
        // still hit where it was drawn for an earlier type.
        returnDescriptionBox_ = RECT{kNotDrawn, y2, kNotDrawn, y2 + h};
    }
    const int y3 = r.bottom - h / 4 - h;
    // The cuts to 10 and 80 characters affect the drawing alone; editBox starts from the full
    // texts.
    const std::string version = description_.version().substr(0, 10);
    const std::string includes = description_.includes().substr(0, 80);
    SetTextColor(dc, c.colour(15));
    DrawLabelBox(dc, x0, y3, version.c_str(), 0, h, c.colour(16), &versionBox_);
    SetTextColor(dc, c.colour(17));
    DrawLabelBox(dc, versionBox_.right + CharWidth() / 2, y3, includes.c_str(), 0, h, c.colour(18), &includesBox_);
    paintBuildNote(dc, y3);

    if (explain_ && IsWindowVisible(explain_->window())) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        const int y = lineRect.bottom + ScalePixels(2);
        const int head = ScalePixels(4);
        MoveTo(dc, arrowX_, y);
        LineTo(dc, arrowX_, explain_->rect().top);
        MoveTo(dc, arrowX_ - head, y + head);
        LineTo(dc, arrowX_, y);
        MoveTo(dc, arrowX_ + head, y + head);
        LineTo(dc, arrowX_, y);
        // The old pen goes back first, because a pen still selected into a device context must not
        // be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    if (explanation_) {
        SetTextColor(dc, kRed);
        RECT box;
        DrawLabelBox(dc, explanationLeft_, ScaleY(4), explanation_->c_str(), 0, h, c.colour(22), &box);
    }
}

// Why a call built from the record may not compile here, as the importer
// found ("does not build here: not in glibc"): beside the includes, in the
// version's colours, cut to the room left of the buttons.
void FunctionWindow::paintBuildNote(HDC dc, int y) {
    // Emptied first, so that an earlier note's box does not outlive it when there is no note or no
    // room.
    buildNoteBox_ = RECT{kNotDrawn, y, kNotDrawn, y};
    std::string note = description_.errors();
    if (note.empty()) return;
    // The note loses characters from its end until it fits with one character width to spare. With
    // room for 100, a spare 8 and letters 7 wide, 13 remain: 91 + 8 = 99.
    const int left = includesBox_.right + CharWidth() / 2;
    const int room = button(Help)->rect().left - CharWidth() / 2 - left;
    while (!note.empty() && widthOf(dc, note.c_str()) + CharWidth() > room) note.pop_back();
    if (note.empty()) return;
    SetTextColor(dc, config().colour(15));
    DrawLabelBox(dc, left, y, note.c_str(), 0, CharHeight(), config().colour(16), &buildNoteBox_);
}

void FunctionWindow::placeExplainWindow() {
    if (!explain_ || !line_) return;
    const ArgumentEntry* argument = description_.argument(currentSlot());
    // A slot without an argument of its own shows the return value instead.
    if (!argument) argument = description_.argument(0);
    HDC dc = GetDC(window_);
    // This must precede the reading of the rectangle below, since it sets the new width and
    // height.
    explain_->setTexts(dc, argument->type(), argument->description());
    ReleaseDC(window_, dc);
    const CallLine& line = line_->line();
    if (line.text().empty()) reportInternalError(kSource, kLineNoText);
    const RECT lineRect = line_->rect();
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int offset = 0;
    const int from = line_->scrollStart();
    const int to = line.start(currentSlot());
    // The line may be scrolled, so only the text from the first visible character to the slot is
    // measured. A slot that starts left of it keeps offset 0, and the arrow stands at the line's
    // left end.
    if (to > from) {
        SIZE size{};
        GetTextExtentPoint(ic, line.text().c_str() + from, to - from, &size);
        offset = size.cx;
    }
    DeleteDC(ic);
    arrowX_ = lineRect.left + CharWidth() + ScalePixels(4) + offset;
    const RECT e = explain_->rect();
    const int width = e.right - e.left;
    RECT client;
    GetClientRect(window_, &client);
    // Centred under the arrow, then pushed inside. In a client 640 wide with characters of 8, an
    // arrow at 620 and a width of 200 give 520, which would end at 720, so x becomes 436. The left
    // edge is tested last and wins when the window is too wide.
    int x = arrowX_ - width / 2;
    if (x + width > client.right - CharWidth() / 2) x = client.right - width - CharWidth() / 2;
    if (x < CharWidth() / 2) x = CharWidth() / 2;
    int y = lineRect.bottom + CharWidth() + CharWidth() / 2;
    // Under a slot at the line's right end it would reach into the bottom
    // buttons: it rises to end above them, as far as the arrow's head leaves.
    const RECT help = button(Help)->rect();
    const int height = e.bottom - e.top;
    if (x + width > help.left && y + height > help.top)
        y = std::max<int>(help.top - height, lineRect.bottom + ScalePixels(8));
    ShowWindow(explain_->window(), SW_HIDE);
    explain_->moveTo(x, y);
    ShowWindow(explain_->window(), SW_SHOW);
    InvalidateRect(explain_->window(), nullptr, FALSE);
    // The arrow is drawn by paint in this strip between the line and the explain window, so it has
    // to be redrawn whenever arrowX_ moves.
    RECT band{0, lineRect.bottom, client.right, y};
    InvalidateRect(window_, &band, FALSE);
}

void FunctionWindow::explainedArgumentChanged() {
    placeExplainWindow();
    invalidateExplainBand();
    // Slot 0 is also shown in the return row of the main part, which would otherwise keep the old
    // text.
    if (currentSlot() == 0) invalidateReturnBand();
}

void FunctionWindow::invalidateExplainBand() { InvalidateRect(window_, &explainBand_, FALSE); }

void FunctionWindow::invalidateReturnBand() {
    RECT client;
    GetClientRect(window_, &client);
    // The band reaches from the window's top down to the return type's lower edge, which takes in
    // the whole return row.
    RECT band{0, 0, client.right, returnTypeBox_.bottom};
    InvalidateRect(window_, &band, FALSE);
}
