/*
 * Opens a function window in recolour mode on the given record, registering its classes first;
 * without an app or configuration it returns a null handle.
 */
#include "recolour_sample.h"

#include "function_window.h"
#include "quilldex_app.h"

HWND openRecolourSample(HWND mainWindow, const std::string& recordText) {
    QuilldexApp* app = QuilldexApp::fromWindow(mainWindow);
    if (!app || !app->config()) return HWND();
    FunctionWindow::registerClasses();
    auto* sample = new FunctionWindow(*app, recordText, CallLine::Mode::Recolour, false);
    return sample->window();
}
