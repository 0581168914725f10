#include "config_fixture.h"

#include "colour_window.h"
#include "hotclaw.h"
#include "quilldex_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace config_test {

namespace {
// The window procedure gets no object, so it finds the living instance here; while this is null
// the reload message falls through to DefWindowProc.
HookToolStandIn* standIn = nullptr;
}

HookToolStandIn::HookToolStandIn(std::string ini) : iniPath(std::move(ini)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = hotclaw::kHookToolClass;
    RegisterClass(&wc);
    standIn = this;
    window_ = CreateWindow(hotclaw::kHookToolClass, "", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr);
}

HookToolStandIn::~HookToolStandIn() {
    if (IsWindow(window_)) DestroyWindow(window_);
    standIn = nullptr;
}

LRESULT CALLBACK HookToolStandIn::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == hotclaw::kHookReloadMessage && standIn) {
        char key[100] = {};
        GetPrivateProfileString("main", "fkey", "", key, sizeof key, standIn->iniPath.c_str());
        standIn->keysRead.push_back(key);
        return standIn->grabs ? 1 : 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

ConfigFixture::ConfigFixture() : app(std::vector<quilldex_test::Record>{{"GetDC", ""}}) {
    // The hook library keeps its shared state in the runtime folder: a scratch one.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
        hadRuntime = true;
        savedRuntime = old;
    }
    setenv("XDG_RUNTIME_DIR", app.scratch.path().c_str(), 1);
    app.startApp();
}

ConfigFixture::~ConfigFixture() {
    app.app.reset();
    if (hadRuntime) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

bool ConfigFixture::setup(std::vector<ModalScript::Step> steps) {
    ModalScript script(app.driver, std::move(steps));
    PostMessage(app.app->mainWindow(), WM_COMMAND, kCmdSetup, 0);
    app.driver.runUntilIdle();
    return script.finished();
}

void ConfigFixture::click(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    app.driver.click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    app.driver.runUntilIdle();
}

void ConfigFixture::clickClient(HWND window, POINT at) {
    ClientToScreen(window, &at);
    app.driver.click(at);
    app.driver.runUntilIdle();
}

void ConfigFixture::pressAndReleaseAt(HWND window, POINT from, POINT toScreen) {
    ClientToScreen(window, &from);
    app.driver.drag(from, toScreen, 1);  // straight there: no move inside the window on the way
    app.driver.runUntilIdle();
}

void ConfigFixture::type(HWND dialog, int id, const std::string& text) {
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    // Selecting everything makes the typed text replace the old. Empty text types nothing, so
    // Delete has to clear the selection.
    SendMessage(GetFocus(), EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    if (text.empty()) app.driver.pressKey(VK_DELETE);
    else app.driver.typeText(text);
    app.driver.runUntilIdle();
}

void ConfigFixture::setCheck(HWND dialog, int id, bool checked) {
    // A click toggles the box, so it is sent only when the state differs.
    if ((IsDlgButtonChecked(dialog, id) != 0) != checked) clickItem(dialog, id);
}

std::string ConfigFixture::setting(const char* section, const char* key) const {
    char buffer[400] = {};
    // The default "(none)" tells a missing key from one that is present with an empty value.
    GetPrivateProfileString(section, key, "(none)", buffer, sizeof buffer, app.ini.c_str());
    return buffer;
}

HWND ConfigFixture::colourWindow() const { return app.driver.findWindow(ColourWindow::kClassName, nullptr); }

std::string fieldText(HWND dialog, int id) {
    char buffer[400] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

}  // namespace config_test
