// The setup dialog "DLGCONFIG": the default database, the window names that
// mark an editor, the hot key and the way a call reaches the editor. Each
// value is written to quilldex.ini when OK accepts it; a refused value keeps
// the dialog open with what was accepted before it kept. From here the user
// also chooses the colours (recolour mode: the main window and the dialog
// hide while a sample function window and the colour window are shown) and
// edits the help-file mappings.
#pragma once

#include "config_recolouring.h"
#include "config_services.h"

#include "platform/win16.h"
#include "ui/dialog_object.h"

#include <memory>
#include <string>

class HelpIntegration;

class SetupDialog : public DialogObject {
public:
    // The record the sample function window shows in recolour mode.
    static constexpr const char* kSampleRecord =
        "[@Key]justcoloring\n[@Function]does nothing\n[@Version]Ver0.0\n[@Includes]<example.h>\n"
        "[@Arg]int@@the result\n[@Arg]int@dummy@dummy argument";
    // The edit fields' limits: a database name that fits the longest path
    // the program opens once ".adb" is added, and the window names the hook
    // library reads.
    static constexpr int kMaxDatabaseField = 252;
    static constexpr int kMaxTitlesField = 255;

    explicit SetupDialog(ConfigServices& services);
    // Puts the help window's place back when help was asked for.
    ~SetupDialog() override;

    // True after OK, false after Cancel.
    bool run(HWND owner);

private:
    BOOL initialise(HWND focus) override;
    BOOL handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A group box would fill its whole inside and cover the controls in it.
    LRESULT colour(WPARAM wParam, LPARAM lParam) override;
    BOOL closing() override;
    void accept();
    void finish(bool accepted);
    void startRecolouring();
    void endRecolouring();
    std::string fieldText(int id) const;
    void refuse(int number, int focusId);
    void showHelp(HWND window, DWORD context);

    ConfigServices& services_;
    // What the push buttons read of recolour mode while the dialog is open.
    ConfigRecolouring recolouring_;
    HWND savedMessageOwner_{};
    std::unique_ptr<HelpIntegration> help_;
};

// The main window's menu command Setup: the dialog over the owner.
bool runSetupDialog(HWND owner, ConfigServices& services);
