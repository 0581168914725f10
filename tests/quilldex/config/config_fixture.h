// The configuration dialogs reached as the user reaches them: the main
// program on the headless display, its Setup command, and a scripted user
// in the dialogs. A stand-in for the hook tool answers the hook library's
// request to read the hot key again, as the real tool does.
#pragma once

#include "quilldex_fixture.h"
#include "modal_script.h"

#include <string>
#include <vector>

namespace config_test {

// A window of the hook tool's class: asked to read the hot key again, it
// reads "fkey" from the settings file, keeps what it read and answers
// whether it could grab the key.
class HookToolStandIn {
public:
    explicit HookToolStandIn(std::string iniPath);
    ~HookToolStandIn();
    HookToolStandIn(const HookToolStandIn&) = delete;
    HookToolStandIn& operator=(const HookToolStandIn&) = delete;

    std::vector<std::string> keysRead;
    bool grabs = true;
    std::string iniPath;

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_{};
};

class ConfigFixture {
public:
    ConfigFixture();
    ~ConfigFixture();

    // Runs the Setup command with the steps as the user's; false when a step was left.
    bool setup(std::vector<ModalScript::Step> steps);

    // Actions of the user, each followed by the loop running dry.
    void click(HWND window);                 // the middle of a window
    void clickClient(HWND window, POINT at);  // a point of its client area
    void pressAndReleaseAt(HWND window, POINT from, POINT toScreen);
    void type(HWND dialog, int id, const std::string& text);  // replaces the field's text
    void clickItem(HWND dialog, int id) { click(GetDlgItem(dialog, id)); }
    void setCheck(HWND dialog, int id, bool checked);

    std::string setting(const char* section, const char* key) const;
    HWND colourWindow() const;

    quilldex_test::QuilldexFixture app;
    std::string savedRuntime;
    bool hadRuntime = false;
};

std::string fieldText(HWND dialog, int id);

}  // namespace config_test
