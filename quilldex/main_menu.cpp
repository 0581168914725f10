/*
 * Carries out the main window's menu commands by passing each on to the app, its help, its tutor
 * or a dialog. The two commands that need a database name ask for it through askFileName and go on
 * only when the answer is 1, so a cancelled or failed dialog changes nothing. An id not listed
 * here is ignored.
 */
#include "main_menu.h"

#include "quilldex_app.h"

#include "about_box.h"
#include "quilldex_resources.h"
#include "setup_dialog.h"
#include "tutor.h"

#include "platform/dialogs/file_dialogs.h"
#include "ui/help_integration.h"

void runMenuCommand(QuilldexApp& app, WORD id) {
    // While the app reports a conversion, each command is dropped, kCmdExit included, so the menu
    // cannot destroy the window in the middle of it.
    if (app.converting()) return;
    switch (id) {
    case kCmdExit:
        DestroyWindow(app.mainWindow());
        break;
    case kCmdHelpContents:
    case kCmdHelpKey:
        app.help()->ShowHelpContext(app.mainWindow(), 10);
        break;
    case kCmdHelpOnHelp:
        app.help()->ShowHelpOnHelp(app.mainWindow(), app.config()->helpOnHelpFile.c_str());
        break;
    case kCmdHelpMainWindow:
        app.help()->ShowHelpContext(app.mainWindow(), 12);
        break;
    case kCmdSetup: {
        ConfigServices services{*app.config(), app.messages(), app.mainWindow(), app.tutor(),
                                [&app](HWND window, DWORD context) { app.help()->ShowHelpContext(window, context); }, {}};
        runSetupDialog(app.mainWindow(), services);
        break;
    }
    case kCmdAbout:
        runAboutBox(app.mainWindow());
        break;
    case kCmdRock:
        app.tutor()->reset();
        app.tutor()->showTip(app.mainWindow(), 2);
        break;
    case kCmdOpenDatabase: {
        std::string chosen;
        if (askFileName(app, "OPEN DATABASE", "Databases|*.adb|", chosen, true) == 1) app.openDatabase(chosen, true);
        break;
    }
    case kCmdDeleteDatabase: {
        std::string chosen;
        if (askFileName(app, "Quillery: Select database to delete", "Databases|*.adb|", chosen, false) == 1)
            app.deleteDatabase(chosen);
        break;
    }
    case kCmdNewFromManPages:
        app.newDatabaseFromManPages();
        break;
    case kCmdAdbToTxt:
        app.convert(false);
        break;
    case kCmdTxtToAdb:
        app.convert(true);
        break;
    default:
        break;
    }
}

int askFileName(QuilldexApp& app, const char* title, const char* filter, std::string& result, bool open) {
    result.clear();
    if (app.fileChooser) return app.fileChooser(title, open, result);
    std::string pairs = filter;
    // The dialog wants its filter fields parted by NULs: "Databases|*.adb|" becomes "Databases"
    // and "*.adb", each ended by a NUL, and the NUL pushed below closes the list.
    for (char& c : pairs)
        if (c == '|') c = '\0';
    pairs.push_back('\0');
    char file[256] = {};
    char fileTitle[256] = {};
    OPENFILENAME ofn;
    ofn.hwndOwner = app.mainWindow();
    ofn.hInstance = GetModuleHandle(nullptr);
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
    // A cancel and a failure both come back as FALSE; the extended error is zero for a cancel,
    // which is what tells 2 from 0.
    return CommDlgExtendedError() == 0 ? 2 : 0;
}
