// The main program: start-up and shut-down, the process-wide state every
// part of it reads, and the database it has open. The main window, the
// lookup list, is LookupWindow; its menu's commands are main_menu.
//
// start() runs the start-up steps up to a shown main window; every step it
// took is undone by finish() (or the destructor), also when a later step
// failed. run() is start(), the message loop and finish().
#pragma once

#include "converter_run.h"
#include "database_deletion.h"
#include "entry_mode.h"
#include "hook_library.h"
#include "key_list.h"

#include "core/config.h"
#include "core/index_file.h"
#include "core/message_catalog.h"
#include "platform/win16.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HelpIntegration;
class LookupWindow;
class ShutdownSignals;
class Tutor;

class QuilldexApp {
public:
    // The settings file defaults to the one beside the program (or the
    // user's), the message catalogue to msgs.dat beside the program.
    explicit QuilldexApp(std::string commandLine, std::string settingsFile = {}, std::string catalogFile = {});
    ~QuilldexApp();
    QuilldexApp(const QuilldexApp&) = delete;
    QuilldexApp& operator=(const QuilldexApp&) = delete;

    enum class Start { Running, AlreadyRunning, Failed };
    Start start();
    // Until WM_QUIT; gives its wParam.
    int messageLoop();
    void finish();
    int run();

    // State the program's windows read.
    HWND mainWindow() const { return mainWindow_; }
    // The main window's object while it lives, else null.
    LookupWindow* lookupWindow() const { return lookup_; }
    HWND lookupCombo() const;
    HWND lookupEdit() const;
    HWND lookupList() const;
    IndexFile* database() const { return database_.get(); }
    const std::string& databasePath() const { return databasePath_; }
    Config* config() const { return config_.get(); }
    Tutor* tutor() const { return tutor_.get(); }
    // Help beside the asking window; its position entry is put back at the end.
    HelpIntegration* help() const { return help_.get(); }
    MessageCatalog& messages() { return *messages_; }
    // The lookup list's keys (a view of the database; empty without the window).
    KeyList keys() const;
    HWND targetWindow() const { return targetWindow_; }
    void setTargetWindow(HWND window) { targetWindow_ = window; }
    bool startedByHotKey() const { return startedByHotKey_; }
    HWND modelessDialog() const { return modelessDialog_; }
    HookLibrary* hook() const { return hook_.get(); }
    // The function window's: the top of the one made or moved last, and the
    // include statements Include put on the clipboard last.
    int lastFunctionTop = 0;
    std::optional<std::string> copiedIncludes;
    void setModelessDialog(HWND dialog) { modelessDialog_ = dialog; }
    // The row the lookup list stands on, -1 for none.
    long selectedRow() const;

    // Opens the database at path; the previous one stays when it cannot be
    // opened. Always true, as the menu expects.
    bool openDatabase(const std::string& path, bool selectFirst);
    // The text typed and Enter: as the lookup box does it.
    void lookUp();
    // Opens the list's row as a double click does.
    void openRow(long row, EntryMode mode = EntryMode::Build);
    // What the menu's commands (main_menu) call.
    void deleteDatabase(const std::string& chosen);
    void convert(bool toDatabase);
    // Fills the lookup box with the identifier selected in another program.
    void prefillFromSelection();
    // A message of the catalogue over the main window; the answer.
    int show(const char* module, int number);
    int show(const char* module, int number, const std::string& argument);
    // The main window is being destroyed: the database closes with it.
    void lookupWindowGone(HWND window);
    bool converting() const { return converting_; }
    // Other > New Database from Manual Pages: asks, builds, opens the new database.
    void newDatabaseFromManPages();

    // Tests and the benchmark set these to stand in for the user.
    std::function<int(const char* title, bool open, std::string& result)> fileChooser;
    // A reader of the other program's selection (the X PRIMARY selection by default).
    std::function<std::string()> selectionReader;

    static QuilldexApp* fromWindow(HWND mainWindow);

private:
    // Opens the closed database again after Adb to Txt; false when it cannot be.
    bool reopenDatabase(const std::string& path);
    void fillList();
    void closeDatabase();
    // What a lost display leaves time for: flush the database, write the settings.
    void emergencySave();
    void undoAll();

    std::string commandLine_;
    std::string settingsFile_;
    bool startedByHotKey_ = false;
    HINSTANCE instance_{};
    std::unique_ptr<MessageCatalog> messages_;
    std::unique_ptr<Config> config_;
    std::unique_ptr<HookLibrary> hook_;
    std::unique_ptr<Tutor> tutor_;
    std::unique_ptr<HelpIntegration> help_;
    std::unique_ptr<IndexFile> database_;
    std::string databasePath_;
    FileIdentity databaseIdentity_;
    HWND mainWindow_{};
    LookupWindow* lookup_ = nullptr;
    HWND targetWindow_{};
    HWND modelessDialog_{};
    HACCEL accelerators_{};
    std::unique_ptr<ShutdownSignals> signals_;
    std::string savedDirectory_;
    // The start-up steps taken, each with its undoing, last first.
    std::vector<std::function<void()>> undo_;
    bool converting_ = false;
};
