// The main program: start-up and shut-down, the process-wide state every
// part of it reads, and the main window, a narrow window along the right of
// the screen whose client is a combo box of every key of the database.
//
// start() runs the start-up steps up to a shown main window; every step it
// took is undone by finish() (or the destructor), also when a later step
// failed. run() is start(), the message loop and finish().
#pragma once

#include "converter_run.h"
#include "database_deletion.h"
#include "entry_window.h"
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
class ShutdownSignals;
class Tutor;
class WindowSubclass;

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
    HWND lookupCombo() const { return combo_; }
    HWND lookupEdit() const { return lookupEdit_; }
    HWND lookupList() const { return lookupList_; }
    IndexFile* database() const { return database_.get(); }
    const std::string& databasePath() const { return databasePath_; }
    Config* config() const { return config_.get(); }
    Tutor* tutor() const { return tutor_.get(); }
    // Help beside the asking window; its position entry is put back at the end.
    HelpIntegration* help() const { return help_.get(); }
    MessageCatalog& messages() { return *messages_; }
    const KeyList& keys() const { return keys_; }
    HWND targetWindow() const { return targetWindow_; }
    bool startedByHotKey() const { return startedByHotKey_; }
    HWND modelessDialog() const { return modelessDialog_; }
    HookLibrary* hook() const { return hook_.get(); }
    // The function window's: the top of the one made or moved last, and the
    // include statements Include put on the clipboard last.
    int lastFunctionTop = 0;
    std::optional<std::string> copiedIncludes;
    void setModelessDialog(HWND dialog) { modelessDialog_ = dialog; }
    // The row the list stands on, -1 for none (kept here: the list's own
    // messages address rows with a 16-bit number).
    long selectedRow() const { return selectedRow_; }

    // Opens the database at path; the previous one stays when it cannot be
    // opened. Always true, as the menu expects.
    bool openDatabase(const std::string& path, bool selectFirst);
    // The text typed and Enter: as the lookup box does it.
    void lookUp();
    // Opens the list's row as a double click does.
    void openRow(long row, EntryMode mode = EntryMode::Build);
    // Menu commands and what they call.
    void command(WORD id);
    void deleteDatabase(const std::string& chosen);
    void convert(bool toDatabase);
    // Fills the lookup box with the identifier selected in another program.
    void prefillFromSelection();
    // Type-ahead: the list follows the text being typed.
    void followTypedText();
    // Asks for a file: 1 chosen, 2 cancelled, 0 the dialog failed.
    int askFileName(const char* title, const char* filter, std::string& result, bool open);

    // Tests and the benchmark set these to stand in for the user.
    std::function<int(const char* title, bool open, std::string& result)> fileChooser;
    // A reader of the other program's selection (the X PRIMARY selection by default).
    std::function<std::string()> selectionReader;

    static LRESULT CALLBACK mainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK lookupEditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static QuilldexApp* fromWindow(HWND mainWindow);

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT editMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    void createLookupCombo();
    void fillList();
    void selectRow(long row);
    void openEntryWindow(std::string recordText, EntryMode mode);
    void activated(WPARAM state, HWND other);
    void raise();
    int show(const char* module, int number);
    int show(const char* module, int number, const std::string& argument);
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
    KeyList keys_;
    long selectedRow_ = -1;
    std::string lastOpenedKey_;
    HWND mainWindow_{};
    HWND combo_{};
    HWND lookupEdit_{};
    HWND lookupList_{};
    HWND targetWindow_{};
    HWND modelessDialog_{};
    HACCEL accelerators_{};
    std::unique_ptr<WindowSubclass> editSubclass_;
    std::unique_ptr<ShutdownSignals> signals_;
    std::string savedDirectory_;
    // The start-up steps taken, each with its undoing, last first.
    std::vector<std::function<void()>> undo_;
    bool converting_ = false;
};
