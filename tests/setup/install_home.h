// A fresh home for one installation test: HOME and the XDG folders point into
// a temporary folder (restored afterwards), a copy of the build's
// distribution folder with small stand-ins for the programs the tree does
// not build yet, a headless display, and a scripted user who types into the
// installer's dialogs and answers its messages.
#pragma once

#include "desktop_entry.h"
#include "installation.h"

#include "core/message_catalog.h"
#include "platform/user/test_driver.h"

#include <map>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct ShownMessage {
    int number = 0;  // SETUP number, 0 when the text is no SETUP message
    std::string text;
    std::string caption;
    UINT type = 0;
};

class InstallHome {
public:
    InstallHome();
    ~InstallHome();
    InstallHome(const InstallHome&) = delete;
    InstallHome& operator=(const InstallHome&) = delete;

    const std::string& root() const { return root_; }
    platform::TestDriver& driver() { return *driver_; }
    std::string home() const { return root_ + "/home"; }
    std::string dataHome() const { return home() + "/.local/share"; }
    std::string configHome() const { return home() + "/.config"; }
    std::string dist() const { return root_ + "/dist"; }
    // Where the stand-in hook tool notes that it ran, and with what.
    std::string hookNote() const { return root_ + "/hook-started"; }

    // What the user types into GETTARGET, one entry per time it is shown;
    // when they run out the user chooses "Exit Installation". kAcceptOffered
    // takes the folder the dialog offers.
    static constexpr const char* kAcceptOffered = "\x01";
    std::deque<std::string> targets;
    // Answers to questions by SETUP number (No when none is given).
    std::map<int, int> answers;
    // What READCHANCE is answered with, in turn (then &Yes).
    std::deque<int> readChance;

    // One run of the installer, as its program runs it.
    Installation::Outcome install(std::function<void(Installation&)> prepare = {});
    std::vector<ShownMessage> shown;
    std::vector<int> numbersShown() const;
    std::vector<int> questionsAsked() const;
    std::string installedTarget;
    std::vector<std::string> offeredTargets;

    void setOption(const char* section, const char* key, const char* value);

    static std::string read(const std::string& path);
    static void write(const std::string& path, const std::string& bytes, unsigned mode = 0644);
    // Every entry below the folder (folders end in '/'), sorted, with modes.
    static std::string listing(const std::string& folder);

private:
    void onIdle(HWND dialog);
    int numberOf(const std::string& text);

    std::string root_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
    std::unique_ptr<platform::TestDriver> driver_;
    std::unique_ptr<MessageCatalog> catalog_;
    std::vector<std::pair<int, std::vector<std::string>>> messagePieces_;
    std::vector<int> questionNumbers_;
};

// Runs a program with an argument vector; its exit status, with its standard
// output and error together in `output`.
int runProgram(const std::vector<std::string>& argv, std::string& output);
