#include "quilldex_app.h"

#include "about_box.h"
#include "lookup_text.h"
#include "primary_selection.h"
#include "quilldex_messages.h"
#include "quilldex_resources.h"
#include "setup_dialog.h"
#include "shutdown_signals.h"
#include "tutor.h"

#include "core/ini_location.h"
#include "core/path_helpers.h"
#include "core/string_helpers.h"
#include "platform/dialogs/file_dialogs.h"
#include "platform/user/display_info.h"
#include "ui/push_button_bar.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/help_integration.h"
#include "ui/window_helpers.h"
#include "ui/checked_calls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kMainClass = "quilldex";
constexpr std::size_t kMaxTyped = 299;
constexpr const char* kShippedDatabase = "win31.adb";

std::string currentDirectory() {
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string folderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A fresh settings file names the shipped database; an empty value stays
// what it says, no database.
void seedShippedDatabase(const std::string& iniPath) {
    char probe[8];
    GetPrivateProfileString("main", "adb", "\x01", probe, sizeof probe, iniPath.c_str());
    if (std::strcmp(probe, "\x01") != 0) return;
    std::string shipped = programPath(kShippedDatabase);
    if (isRegularFile(shipped)) WritePrivateProfileString("main", "adb", shipped.c_str(), iniPath.c_str());
}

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

QuilldexApp::QuilldexApp(std::string commandLine, std::string settingsFile, std::string catalogFile)
    : commandLine_(std::move(commandLine)), settingsFile_(std::move(settingsFile)),
      messages_(catalogFile.empty() ? std::make_unique<MessageCatalog>()
                                    : std::make_unique<MessageCatalog>(std::move(catalogFile))) {
    startedByHotKey_ = !commandLine_.empty();
    if (settingsFile_.empty()) settingsFile_ = settingsFileForProgram();
}

QuilldexApp::~QuilldexApp() { finish(); }

QuilldexApp* QuilldexApp::fromWindow(HWND mainWindow) {
    if (!mainWindow || !IsWindow(mainWindow)) return nullptr;
    char name[16] = {};
    GetClassName(mainWindow, name, sizeof name);
    if (!sameIgnoringCase(name, kMainClass)) return nullptr;
    return reinterpret_cast<QuilldexApp*>(GetWindowLong(mainWindow, 0));
}

QuilldexApp::Start QuilldexApp::start() {
    instance_ = GetModuleHandle(nullptr);
    messages_->setTitle("Quillery");
    messages_->becomeProgramCatalog();
    undo_.push_back([this] { messages_->release(); });

    // A second start hands over to the program already running.
    if (HWND running = FindWindow(kMainClass, nullptr)) {
        PostMessage(running, kUmRaise, 0, 0);
        return Start::AlreadyRunning;
    }

    MeasureScreen();
    help_ = std::make_unique<HelpIntegration>(settingsFile_);
    help_->SaveHelpPosition("apihelp.hlp");
    undo_.push_back([this] {
        help_->RestoreHelpPosition();
        help_.reset();
    });
    addQuilldexResources();
    PushButtonBar::registerClass();
    undo_.push_back([] {
        UnregisterAppClass(kMainClass);
        UnregisterAppClass(PushButtonBar::kClassName);
    });

    seedShippedDatabase(settingsFile_);
    // Without the hook library there is no hook to refuse a key.
    config_ = std::make_unique<Config>(settingsFile_, *messages_,
                                       [this] { return !hook_ || !hook_->loaded() || hook_->setHotKey(); });
    undo_.push_back([this] { config_.reset(); });

    hook_ = std::make_unique<HookLibrary>();
    hook_->disable();
    undo_.push_back([this] {
        hook_->enable();
        hook_.reset();
    });

    savedDirectory_ = currentDirectory();
    std::string programFolder = folderOf(programFile());
    if (!programFolder.empty() && ::chdir(programFolder.c_str()) != 0) programFolder.clear();
    undo_.push_back([this] {
        if (!savedDirectory_.empty() && ::chdir(savedDirectory_.c_str()) != 0) savedDirectory_.clear();
        savedDirectory_.clear();
    });

    tutor_ = std::make_unique<Tutor>(config_->iniPath, "rock");
    undo_.push_back([this] { tutor_.reset(); });

    targetWindow_ = hook_->focusWindow();

    if (!RegisterAppClass(kMainClass, mainProcedure)) return Start::Failed;
    const int width = ScreenWidth() / 3;
    HWND window = CreateWindow(kMainClass, "Quillery", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, ScreenWidth() - width,
                               0, width, ScreenHeight(), HWND(), HMENU(), instance_, this);
    if (!window) return Start::Failed;
    windowList().push(window);
    undo_.push_back([this] {
        // The other windows still open go first, newest first; each takes itself off the list.
        for (std::size_t i = windowList().count(); i-- > 1;) {
            HWND other = windowList().at(i);
            windowList().remove(other);
            if (IsWindow(other)) DestroyWindow(other);
        }
        if (mainWindow_ && IsWindow(mainWindow_)) DestroyWindow(mainWindow_);
        windowList().remove(mainWindow_);
        mainWindow_ = HWND();
    });
    messages_->setMainWindow(window);
    SetClassWord(window, GCW_HBRBACKGROUND, HBRUSH(GetStockObject(LTGRAY_BRUSH)).value);
    CheckedSetMenu(window, LoadMenu(instance_, kMainClass));
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    tutor_->showTip(window, 3);
    accelerators_ = CheckedLoadAccelerators(instance_, "accels");

    signals_ = std::make_unique<ShutdownSignals>(window, [this] { emergencySave(); });
    undo_.push_back([this] { signals_.reset(); });

    if (startedByHotKey_) prefillFromSelection();
    return Start::Running;
}

int QuilldexApp::messageLoop() {
    MSG message{};
    while (GetMessage(&message, HWND(), 0, 0)) {
        if (modelessDialog_ && IsWindow(modelessDialog_) && IsDialogMessage(modelessDialog_, &message)) continue;
        if (accelerators_ && mainWindow_ && TranslateAccelerator(mainWindow_, accelerators_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

void QuilldexApp::undoAll() {
    while (!undo_.empty()) {
        std::function<void()> step = std::move(undo_.back());
        undo_.pop_back();
        step();
    }
}

void QuilldexApp::finish() { undoAll(); }

int QuilldexApp::run() {
    Start started = start();
    if (started != Start::Running) {
        finish();
        return 0;
    }
    if (!platform::displayIsSeen()) {
        // A display in memory that nobody looks at could never be answered:
        // say what the program found and end rather than wait for ever.
        std::error_code unknown;
        const std::string database =
            databasePath_.empty() ? std::string("(none)") : std::filesystem::absolute(databasePath_, unknown).string();
        std::fprintf(stderr,
                     "quilldex: the %s display is seen by nobody, so the program ends.\n"
                     "quilldex: database %s (%zu entries), messages %s (%zu modules)\n",
                     platform::displayName(), database.c_str(), keys_.size(),
                     messages_->path().c_str(), messages_->modules().size());
        finish();
        return 1;
    }
    int status = messageLoop();
    finish();
    return status;
}

int QuilldexApp::show(const char* module, int number) { return messages_->show(mainWindow_, module, number); }

int QuilldexApp::show(const char* module, int number, const std::string& argument) {
    return messages_->show(mainWindow_, module, number, argument.c_str());
}

void QuilldexApp::emergencySave() {
    if (database_) database_->close();
    config_.reset();
}

// ---------------------------------------------------------------- the window

LRESULT CALLBACK QuilldexApp::mainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* app = static_cast<QuilldexApp*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        if (!app) return -1;
        SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(app));
        app->mainWindow_ = hwnd;
    }
    auto* app = reinterpret_cast<QuilldexApp*>(GetWindowLong(hwnd, 0));
    if (!app) return DefWindowProc(hwnd, message, wParam, lParam);
    return app->handle(message, wParam, lParam);
}

LRESULT QuilldexApp::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createLookupCombo();
        openDatabase(config_ ? config_->databasePath : std::string(), true);
        return 0;
    case WM_SIZE:
        if (combo_) MoveWindow(combo_, 0, 0, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)), TRUE);
        return 0;
    case WM_DESTROY:
        editSubclass_.reset();
        closeDatabase();
        SetWindowLong(mainWindow_, 0, 0);
        windowList().remove(mainWindow_);
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        activated(wParam, HWND(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_SETFOCUS:
        if (combo_) SetFocus(combo_);
        return 0;
    case WM_COMMAND:
        if (wParam == kLookupComboId) {
            WORD code = HIWORD(static_cast<DWORD>(lParam));
            if (code == CBN_DBLCLK) openRow(static_cast<long>(SendMessage(combo_, CB_GETCURSEL, 0, 0)));
            if (code == CBN_SELCHANGE) selectedRow_ = static_cast<long>(SendMessage(combo_, CB_GETCURSEL, 0, 0));
            if (code == CBN_EDITCHANGE) followTypedText();
            return 0;
        }
        command(wParam);
        return 0;
    case kUmRaise:
        // Our programs raise with both values 0; anything else is not theirs.
        if (wParam == 0 && lParam == 0) raise();
        return 0;
    case kUmReloadList: {
        long keep = selectedRow_;
        fillList();
        SetFocus(combo_);
        selectRow(keep);
        ShowWindow(mainWindow_, SW_SHOWNORMAL);
        SetFocus(combo_);
        return 0;
    }
    case kUmEditEntry:
        // The entry is reopened by its key: the list may have changed under it.
        if (!lastOpenedKey_.empty() && database_) {
            if (auto record = database_->read(lastOpenedKey_)) openEntryWindow(*record, EntryMode::EditAtPreviousPosition);
        }
        return 0;
    default:
        return DefWindowProc(mainWindow_, message, wParam, lParam);
    }
}

void QuilldexApp::createLookupCombo() {
    RECT client;
    GetClientRect(mainWindow_, &client);
    combo_ = CheckedCreateWindow("combobox", "",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL |
                                     CBS_SIMPLE,
                                 0, 0, client.right, client.bottom - GetSystemMetrics(SM_CYMENU), mainWindow_,
                                 HMENU(static_cast<WORD>(kLookupComboId)), instance_, nullptr);
    auto sortChild = [](HWND child, LPARAM self) -> BOOL {
        auto* app = reinterpret_cast<QuilldexApp*>(self);
        char name[16] = {};
        GetClassName(child, name, sizeof name);
        if (sameIgnoringCase(name, "Edit")) app->lookupEdit_ = child;
        else app->lookupList_ = child;
        return TRUE;
    };
    CheckedEnumChildWindows(combo_, sortChild, reinterpret_cast<LPARAM>(this));
    SendMessage(combo_, CB_LIMITTEXT, static_cast<WPARAM>(kMaxTyped), 0);
    if (lookupEdit_) editSubclass_ = std::make_unique<WindowSubclass>(lookupEditProcedure, lookupEdit_);
}

LRESULT CALLBACK QuilldexApp::lookupEditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QuilldexApp* app = fromWindow(GetParent(GetParent(hwnd)));
    if (!app || !app->editSubclass_) return DefWindowProc(hwnd, message, wParam, lParam);
    return app->editMessage(hwnd, message, wParam, lParam);
}

LRESULT QuilldexApp::editMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == 13) {
        lookUp();
        return 0;
    }
    if (message == WM_CHAR && wParam == 27) {
        PostMessage(mainWindow_, WM_CLOSE, 0, 0);
        return 0;
    }
    return editSubclass_->callPrevious(message, wParam, lParam);
}

void QuilldexApp::activated(WPARAM state, HWND other) {
    if (state != WA_ACTIVE) return;
    // The window giving up the activation is the editor, unless it is one of ours (a tip, a box).
    if (!targetWindow_ && other && IsWindow(other) && !isOurWindow(other)) targetWindow_ = other;
    if (startedByHotKey_ && !targetWindow_) {
        show("QUILLDEX", 5);
        PostMessage(mainWindow_, WM_CLOSE, 0, 0);
    }
}

void QuilldexApp::raise() {
    if (IsWindowVisible(mainWindow_)) {
        BringWindowToTop(mainWindow_);
        SetFocus(combo_);
        prefillFromSelection();
    }
    // A raised window may close another: take the list as it is now.
    std::vector<HWND> others;
    for (std::size_t i = 1; i < windowList().count(); ++i) others.push_back(windowList().at(i));
    for (HWND h : others)
        if (IsWindow(h)) SendMessage(h, kUmRaise, 0, 0);
}

// ---------------------------------------------------------------- the list

void QuilldexApp::closeDatabase() {
    database_.reset();  // closing flushes the index
    databaseIdentity_ = FileIdentity{};
}

bool QuilldexApp::openDatabase(const std::string& path, bool selectFirst) {
    if (path.empty()) {
        // No database is set: an empty list, from which Open, Setup and Txt to Adb still work.
        if (!database_) fillList();
        return true;
    }
    auto fresh = std::make_unique<IndexFile>();
    if (!fresh->open(path)) {
        show("QUILLDEX", 4);
        // The one that failed is never used; the previous database stays.
        if (!database_) fillList();
        return true;
    }
    const bool hadDatabase = database_ != nullptr;
    const long keep = selectFirst ? 0 : selectedRow_;
    closeDatabase();
    database_ = std::move(fresh);
    databasePath_ = path;
    databaseIdentity_ = identityOf(path);
    if (config_ && config_->databasePath != path) config_->setDatabase(path);
    fillList();
    if (combo_) SetFocus(combo_);
    if (hadDatabase) selectRow(keep);
    return true;
}

void QuilldexApp::fillList() {
    keys_.fill(database_.get());
    selectedRow_ = -1;
    if (!combo_) return;
    if (lookupList_) SendMessage(lookupList_, WM_SETREDRAW, FALSE, 0);
    SendMessage(combo_, CB_RESETCONTENT, 0, 0);
    for (std::size_t row = 0; row < keys_.size(); ++row)
        SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(keys_.shown(row).c_str()));
    if (lookupList_) {
        SendMessage(lookupList_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(lookupList_, nullptr, TRUE);
    }
}

void QuilldexApp::selectRow(long row) {
    selectedRow_ = row >= 0 && static_cast<std::size_t>(row) < keys_.size() ? row : -1;
    if (!lookupList_) return;
    // The list's messages carry the row in WPARAM: a row past what it holds
    // cannot be shown selected, and no other row is shown in its place.
    constexpr auto kNone = std::numeric_limits<WPARAM>::max();
    const bool fits = selectedRow_ >= 0 && static_cast<unsigned long long>(selectedRow_) < kNone;
    SendMessage(lookupList_, LB_SETCURSEL, fits ? static_cast<WPARAM>(selectedRow_) : kNone, 0);
}

void QuilldexApp::followTypedText() {
    char buffer[kMaxTyped + 1] = {};
    GetWindowText(lookupEdit_, buffer, sizeof buffer);
    std::string typed = trimBlanks(buffer);
    if (typed.empty()) return;
    long row = keys_.prefixMatch(typed);
    if (row < 0) row = keys_.fuzzyMatch(typed);
    if (row >= 0) selectRow(row);
}

void QuilldexApp::prefillFromSelection() {
    std::string text = selectionReader ? selectionReader() : PrimarySelection::read();
    std::string word = PrimarySelection::asIdentifier(text);
    if (word.empty() || !lookupEdit_) return;
    SetWindowText(lookupEdit_, word.c_str());
    SendMessage(lookupEdit_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    followTypedText();
}

// ---------------------------------------------------------------- lookup

void QuilldexApp::lookUp() {
    char buffer[kMaxTyped + 1] = {};
    GetWindowText(lookupEdit_, buffer, sizeof buffer);
    const std::string typed = buffer;
    const std::string key = displayToKey(typed);

    // The key exactly as typed first: the list's search ignores case, so
    // "createwindow" beside "CreateWindow" could not be reached otherwise.
    if (!key.empty() && database_) {
        if (auto record = database_->read(key)) {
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
        if (sameIgnoringCase(trimmed, keys_.shown(row)) || sameIgnoringCase(key, keys_.key(row))) {
            openRow(row);
            return;
        }
        // The entry stands in the box while the question is asked.
        SetWindowText(lookupEdit_, keys_.shown(row).c_str());
        if (show("QUILLDEX", 7)) {
            openRow(row);
            return;
        }
        SetWindowText(lookupEdit_, typed.c_str());
        declined = true;
    }
    if (!isValidLookupText(typed)) {
        show("QUILLDEX", 3);
        return;
    }
    if (!declined) {
        long close = keys_.fuzzyMatch(trimmed);
        if (close >= 0) {
            selectRow(close);
            if (show("QUILLDEX", 10, keys_.shown(static_cast<std::size_t>(close)))) {
                openRow(close);
                return;
            }
        }
    }
    lastOpenedKey_ = key;
    openEntryWindow("[@Key]" + key, EntryMode::Edit);
}

void QuilldexApp::openRow(long row, EntryMode mode) {
    if (row < 0 || static_cast<std::size_t>(row) >= keys_.size()) return;
    const std::string key = keys_.key(static_cast<std::size_t>(row));
    std::optional<std::string> record = database_ ? database_->read(key) : std::nullopt;
    if (!record) {
        // The list no longer matches the file: show the file as it is now.
        fillList();
        show("QUILLDEX", 3);
        return;
    }
    selectedRow_ = row;
    lastOpenedKey_ = key;
    openEntryWindow(std::move(*record), mode);
}

void QuilldexApp::openEntryWindow(std::string recordText, EntryMode mode) {
    ShowWindow(mainWindow_, SW_HIDE);
    if (!openFunctionWindow(mainWindow_, std::move(recordText), mode)) ShowWindow(mainWindow_, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------- the menu

void QuilldexApp::command(WORD id) {
    if (converting_) return;
    switch (id) {
    case kCmdExit:
        DestroyWindow(mainWindow_);
        break;
    case kCmdHelpContents:
    case kCmdHelpKey:
        help_->ShowHelpContext(mainWindow_, 10);
        break;
    case kCmdHelpOnHelp:
        help_->ShowHelpOnHelp(mainWindow_, config_->helpOnHelpFile.c_str());
        break;
    case kCmdHelpMainWindow:
        help_->ShowHelpContext(mainWindow_, 12);
        break;
    case kCmdSetup: {
        ConfigServices services{*config_, *messages_, mainWindow_, tutor_.get(),
                                [this](HWND window, DWORD context) { help_->ShowHelpContext(window, context); }, {}};
        runSetupDialog(mainWindow_, services);
        break;
    }
    case kCmdAbout:
        runAboutBox(mainWindow_);
        break;
    case kCmdRock:
        tutor_->reset();
        tutor_->showTip(mainWindow_, 2);
        break;
    case kCmdOpenDatabase: {
        std::string chosen;
        if (askFileName("OPEN DATABASE", "Databases|*.adb|", chosen, true) == 1) openDatabase(chosen, true);
        break;
    }
    case kCmdDeleteDatabase: {
        std::string chosen;
        if (askFileName("Quillery: Select database to delete", "Databases|*.adb|", chosen, false) == 1)
            deleteDatabase(chosen);
        break;
    }
    case kCmdAdbToTxt:
        convert(false);
        break;
    case kCmdTxtToAdb:
        convert(true);
        break;
    default:
        break;
    }
}

int QuilldexApp::askFileName(const char* title, const char* filter, std::string& result, bool open) {
    result.clear();
    if (fileChooser) return fileChooser(title, open, result);
    std::string pairs = filter;
    for (char& c : pairs)
        if (c == '|') c = '\0';
    pairs.push_back('\0');
    char file[256] = {};
    char fileTitle[256] = {};
    OPENFILENAME ofn;
    ofn.hwndOwner = mainWindow_;
    ofn.hInstance = instance_;
    ofn.lpstrFilter = pairs.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = sizeof fileTitle;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_HIDEREADONLY | (open ? (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_CREATEPROMPT) : 0);
    BOOL chosen = open ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    if (chosen) {
        result = file;
        return 1;
    }
    return CommDlgExtendedError() == 0 ? 2 : 0;
}

void QuilldexApp::deleteDatabase(const std::string& picked) {
    std::string chosen = picked;
    if (!hasDatabaseExtension(chosen)) {
        show("QUILLDEX", 8);
        return;
    }
    chosen = programPath(chosen);
    DeletionTarget target = checkDeletion(chosen, databaseIdentity_, databasePath_);
    switch (target.check) {
    case DeleteCheck::InUse:
        show("QUILLDEX", 1);
        return;
    case DeleteCheck::NotAFile:
        show("QUILLDEX", 12);
        return;
    case DeleteCheck::Missing:
        show("QUILLDEX", 9, std::strerror(target.errorNumber));
        return;
    case DeleteCheck::Deletable:
        break;
    }
    if (!show("QUILLDEX", 6)) return;
    int error = 0;
    if (!removeChecked(chosen, target, databaseIdentity_, databasePath_, error)) {
        if (checkDeletion(chosen, databaseIdentity_, databasePath_).check == DeleteCheck::InUse) show("QUILLDEX", 1);
        else show("QUILLDEX", 9, std::strerror(error));
        return;
    }
    show("QUILLDEX", 2);
}

void QuilldexApp::convert(bool toDatabase) {
    if (databasePath_.empty()) {
        show("QUILLDEX", 4);
        return;
    }
    const std::string path = databasePath_;
    const char* program = toDatabase ? "encanter.exe" : "decanter.exe";
    if (toDatabase) closeDatabase();
    else if (database_) database_->close();
    converting_ = true;
    RunOutcome outcome = runAndWait(program, path, SW_HIDE, mainWindow_);
    converting_ = false;
    if (outcome.result == RunResult::Quitting) return;  // the program is ending: nothing to reopen
    if (outcome.result == RunResult::NotStarted) show("QUILLDEX", 11, program);
    // The converter's own words (MAKEADB, UNDOADB, RS) and how it ended.
    if (const ConverterReport report = converterReport(program, outcome); report.number)
        show("QUILLDEX", report.number, report.argument);
    if (toDatabase) {
        openDatabase(path, true);
        return;
    }
    if (!database_ || !database_->open(path)) {
        show("QUILLDEX", 4);
        closeDatabase();
        fillList();
        return;
    }
    databaseIdentity_ = identityOf(path);
}
