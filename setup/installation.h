// The installation, step by step: the documentation offer, the version
// checks, the target folder, the space check, the copy under the progress
// clock, the links for the shell, the menu group and start-up item, and the
// hook tool.
#pragma once

#include <functional>
#include <string>

class MessageCatalog;
class SetupMainWindow;
struct SetupOptions;

struct InstallPlaces {
    std::string distribution;   // setup's own folder: setup.ini and the files
    std::string defaultTarget;  // offered in GETTARGET
    std::string home;           // what "~" stands for
    std::string shellBin;       // where the shell links go
    static InstallPlaces forThisUser(const std::string& distribution);
};

class Installation {
public:
    enum class Outcome {
        Installed,
        Abandoned,  // the user chose not to install or not to go on, or the system is too old (SETUP 2)
        Failed,     // a step failed; SETUP 7 was shown
    };

    Installation(SetupMainWindow& window, MessageCatalog& catalog, InstallPlaces places);

    [[nodiscard]] Outcome run();
    const std::string& target() const { return target_; }

    // Test seam: runs when a file's new contents are complete, just before it
    // takes the old one's place.
    void setBeforeCommit(std::function<void(const std::string&)> seam) { beforeCommit_ = std::move(seam); }

private:
    bool offerDocumentation();
    void showDocumentation();
    // False when the platform is older than the one needed (SETUP 2 shown).
    [[nodiscard]] bool checkVersions(const SetupOptions& options);
    bool chooseTarget(Outcome& outcome);
    [[nodiscard]] Outcome copyFiles();
    void linkForShell();
    [[nodiscard]] Outcome makeGroups();
    void restartHookTool();
    Outcome fail();
    int show(int number);
    int show(int number, const std::string& argument);

    SetupMainWindow& window_;
    MessageCatalog& catalog_;
    InstallPlaces places_;
    std::string target_;
    std::string diskNeeded_;
    std::function<void(const std::string&)> beforeCommit_;
};
