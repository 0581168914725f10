// setup: installs Quillery for the user who runs it, from the folder it is in.
#include "installer_window.h"
#include "installation.h"
#include "setup_main_window.h"

#include "core/message_catalog.h"
#include "core/program_options.h"
#include "platform/kernel/directories.h"
#include "platform/resources/program_bitmaps.h"
#include "ui/screen_metrics.h"

#include <unistd.h>

int main(int argc, char** argv) {
    int answered = 0;
    if (answerStandardOption(argc, argv,
                             {"setup", "Installs Quillery for the user who runs it, from the folder it lies in.",
                              "usage: setup\n"
                              "Asks for the target folder (by default ~/.local/share/quillery), copies the\n"
                              "files, links the programs into ~/.local/bin and starts the hot key.\n"},
                             answered))
        return answered;
    MessageCatalog catalog;
    catalog.setTitle("Quillery: Installation.");
    catalog.becomeProgramCatalog();
    // Everything goes into one user's folders and starts at that user's
    // login; as root it would make root's programs writable by no one else
    // and start nothing for anyone. The package installs for every user.
    if (::geteuid() == 0) {
        catalog.show(HWND(), "SETUP", 11);
        return 1;
    }
    MeasureScreen();
    platform::resources::addResourceSet(platform::resources::ProgramBitmaps());
    if (!InstallerWindow::registerClass()) return 0;

    int status = 1;
    {
        SetupMainWindow backdrop;
        if (backdrop.open()) {
            catalog.setMainWindow(backdrop.window());
            Installation installation(backdrop, catalog, InstallPlaces::forThisUser(platform::programDirectory()));
            status = installation.run() == Installation::Outcome::Installed ? 0 : 1;
            DestroyWindow(backdrop.window());
            MSG msg;
            while (GetMessage(&msg, HWND(), 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    InstallerWindow::unregisterClass();
    catalog.release();
    return status;
}
