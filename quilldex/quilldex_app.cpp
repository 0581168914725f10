#include "quilldex_app.h"

#include "lookup_window.h"
#include "man_page_database.h"
#include "primary_selection.h"
#include "quilldex_messages.h"
#include "quilldex_resources.h"
#include "shutdown_signals.h"
#include "tutor.h"

#include "core/ini_location.h"
#include "core/path_helpers.h"
#include "platform/user/display_info.h"
#include "ui/push_button_bar.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/help_integration.h"
#include "ui/checked_calls.h"
#include "ui/window_helpers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kMainClass = LookupWindow::kClassName;
constexpr const char* kShippedDatabase = "win31.adb";

// Empty when getcwd fails, for instance on a path that does not fit the 4096 bytes; the undo step
// in start() then leaves the directory alone.
std::string currentDirectory() {
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// "/opt/q/quilldex" gives "/opt/q" and "/quilldex" gives "/", because a slash at position 0 is
// kept. A name without a slash gives an empty string, and start() then changes no directory.
std::string folderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

// stat follows symbolic links, so a link to a regular file counts; a directory or a missing path
// does not.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A fresh settings file names the shipped database; an empty value stays
// what it says, no database.
void seedShippedDatabase(const std::string& iniPath) {
    char probe[8];
    // The default "\x01" comes back when the entry is missing, while an entry that is present but
    // empty gives "". That difference lets an empty value stand. A long path is cut to 7
    // characters here, which still differs from the marker.
    GetPrivateProfileString("main", "adb", "\x01", probe, sizeof probe, iniPath.c_str());
    if (std::strcmp(probe, "\x01") != 0) return;
    std::string shipped = programPath(kShippedDatabase);
    // Nothing is written while the shipped file is absent, so the entry stays missing and a later
    // start tries again.
    if (isRegularFile(shipped)) WritePrivateProfileString("main", "adb", shipped.c_str(), iniPath.c_str());
}

}  // namespace

// The message catalogue is made here rather than in start(), so messages() has an object to refer
// to for the whole life of the application object.
QuilldexApp::QuilldexApp(std::string commandLine, std::string settingsFile, std::string catalogFile)
    : commandLine_(std::move(commandLine)), settingsFile_(std::move(settingsFile)),
      messages_(catalogFile.empty() ? std::make_unique<MessageCatalog>()
                                    : std::make_unique<MessageCatalog>(std::move(catalogFile))) {
    // The content of the command line is not looked at: one that is not empty means the hot key
    // started the program.
    startedByHotKey_ = !commandLine_.empty();
    if (settingsFile_.empty()) settingsFile_ = settingsFileForProgram();
}

// After an explicit finish() the undo stack is empty, so this second call does nothing.
QuilldexApp::~QuilldexApp() { finish(); }

QuilldexApp* QuilldexApp::fromWindow(HWND mainWindow) {
    LookupWindow* lookup = LookupWindow::fromWindow(mainWindow);
    return lookup ? &lookup->app() : nullptr;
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

    if (!RegisterAppClass(kMainClass, AppWindow::procedure)) return Start::Failed;
    lookup_ = LookupWindow::create(*this);
    if (!lookup_) return Start::Failed;
    HWND window = lookup_->window();
    mainWindow_ = window;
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
        lookup_ = nullptr;
    });
    messages_->setMainWindow(window);
    SetClassWord(window, GCW_HBRBACKGROUND, HBRUSH(GetStockObject(LTGRAY_BRUSH)).value);
    CheckedSetMenu(window, LoadMenu(instance_, kMainClass));
    ShowWindow(window, SW_SHOWNORMAL);
    // The window is on its way to the screen before the database is read:
    // what the first page needs is read as it is drawn.
    openDatabase(config_ ? config_->databasePath : std::string(), true);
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
        // A message the dialog has used, such as Tab between its controls, must not be dispatched
        // again. IsWindow guards against a dialog that was closed while its handle is still stored
        // here.
        if (modelessDialog_ && IsWindow(modelessDialog_) && IsDialogMessage(modelessDialog_, &message)) continue;
        // Accelerators are sent to the main window whichever of the program's windows has the
        // focus.
        if (accelerators_ && mainWindow_ && TranslateAccelerator(mainWindow_, accelerators_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

// Runs the steps newest first. Each is taken off the stack before it is called, so a step that
// leads back into finish() cannot run twice.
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
                     "quilldex: the display is seen by nobody%s%s, so the program ends.\n"
                     "quilldex: database %s (%zu entries), messages %s (%zu modules)\n",
                     *platform::displayNote() ? ": " : "", platform::displayNote(), database.c_str(),
                     static_cast<std::size_t>(database_ ? std::max(0, database_->keyCount()) : 0),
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

// Leaves database_ as a closed object but config_ as null, which openDatabase() tests for. The
// undo step that resets config_ later then finds nothing to do.
void QuilldexApp::emergencySave() {
    if (database_) database_->close();
    config_.reset();
}

// ---------------------------------------------------------------- the database

void QuilldexApp::closeDatabase() {
    database_.reset();  // closing flushes the index
    databaseIdentity_ = FileIdentity{};
    // The list reads its rows from the database: it must not outlive it.
    if (lookup_) lookup_->fill();
}

bool QuilldexApp::openDatabase(const std::string& path, bool selectFirst) {
    if (path.empty()) {
        // No database is set: an empty list, from which Open, Setup and Txt to Adb still work.
        if (!database_) fillList();
        return true;
    }
    auto fresh = std::make_unique<IndexFile>();
    if (!fresh->open(path)) {
        if (isDamage(fresh->openStatus())) show("QUILLDEX", 13, path);
        else show("QUILLDEX", 4);
        // The one that failed is never used; the previous database stays.
        if (!database_) fillList();
        return true;
    }
    const bool hadDatabase = database_ != nullptr;
    const long keep = selectFirst ? 0 : selectedRow();
    closeDatabase();
    database_ = std::move(fresh);
    databasePath_ = path;
    databaseIdentity_ = identityOf(path);
    if (config_ && config_->databasePath != path) config_->setDatabase(path);
    fillList();
    if (lookupCombo()) SetFocus(lookupCombo());
    // What was typed for the database before does not stay to be looked up in this one.
    if (hadDatabase && lookup_) lookup_->showRow(keep);
    return true;
}

void QuilldexApp::fillList() {
    if (lookup_) lookup_->fill();
}

void QuilldexApp::prefillFromSelection() {
    std::string text = selectionReader ? selectionReader() : PrimarySelection::read();
    if (lookup_) lookup_->prefill(PrimarySelection::asIdentifier(text));
}

void QuilldexApp::lookUp() {
    if (lookup_) lookup_->lookUp();
}

void QuilldexApp::openRow(long row, EntryMode mode) {
    if (lookup_) lookup_->openRow(row, mode);
}

void QuilldexApp::lookupWindowGone(HWND window) {
    if (window != mainWindow_) return;
    lookup_ = nullptr;
    closeDatabase();
    windowList().remove(mainWindow_);
}

HWND QuilldexApp::lookupCombo() const { return lookup_ ? lookup_->combo() : HWND(); }
HWND QuilldexApp::lookupEdit() const { return lookup_ ? lookup_->edit() : HWND(); }
HWND QuilldexApp::lookupList() const { return lookup_ ? lookup_->list() : HWND(); }
long QuilldexApp::selectedRow() const { return lookup_ ? lookup_->selectedRow() : -1; }

KeyList QuilldexApp::keys() const { return lookup_ ? lookup_->keys() : KeyList(); }

void QuilldexApp::newDatabaseFromManPages() {
    // Like a converter's run: no other command until it has ended.
    converting_ = true;
    ::newDatabaseFromManPages({*messages_, mainWindow_, databasePath_, [this] { closeDatabase(); },
                               [this](const std::string& path) { openDatabase(path, true); }});
    converting_ = false;
}

void QuilldexApp::deleteDatabase(const std::string& picked) {
    std::string chosen = picked;
    if (!hasDatabaseExtension(chosen)) {
        show("QUILLDEX", 8);
        return;
    }
    chosen = programPath(chosen);
    // The file in use now: a change that reclaimed its space put a new one under the name.
    if (database_ && database_->isOpen()) databaseIdentity_ = database_->fileIdentity();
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
    // The database is open again before anything is said, so that the list
    // behind the box shows its rows rather than nothing.
    const bool reopened = toDatabase ? (openDatabase(path, true), true) : reopenDatabase(path);
    if (outcome.result == RunResult::NotStarted) show("QUILLDEX", 11, program);
    // The converter's own words (MAKEADB, UNDOADB, RS) and how it ended.
    if (const ConverterReport report = converterReport(program, outcome); report.number)
        show("QUILLDEX", report.number, report.argument);
    if (reopened) return;
    if (database_ && isDamage(database_->openStatus())) show("QUILLDEX", 13, path);
    else show("QUILLDEX", 4);
    closeDatabase();
}

bool QuilldexApp::reopenDatabase(const std::string& path) {
    if (!database_ || !database_->open(path)) return false;
    databaseIdentity_ = identityOf(path);
    // The same rows again, read from the file as it is now.
    if (lookupList()) InvalidateRect(lookupList(), nullptr, TRUE);
    return true;
}
