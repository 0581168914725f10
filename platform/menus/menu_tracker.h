// A menu at work: the loop that runs while a menu bar or a pop-up is open,
// taking the keyboard and the mouse, opening and closing pop-up windows,
// telling the owner (WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
// WM_MENUCHAR, WM_ENTERIDLE) and posting the chosen command. Internal to
// the menus.
#pragma once

#include "menu_state.h"

#include <functional>
#include <vector>

namespace platform::menus {

class MenuTracker {
public:
    // The owner's menu bar: from a mouse press at `pressAt` (screen), or from
    // the keyboard with the bar's first item selected, or with the item
    // whose mnemonic is `letter` opened.
    static void trackBarMouse(HWND owner, POINT pressAt);
    static void trackBarKeyboard(HWND owner, char letter);
    // The window's system menu under its box, from a press on the box or from Alt+Space;
    // the choice reaches the window as a posted WM_SYSCOMMAND.
    static void trackSystemMenu(HWND owner, bool byMouse);
    // A pop-up at a screen point; true when a command was chosen.
    static bool trackPopup(HMENU menu, UINT flags, POINT at, HWND owner);

    // The pop-up window class draws the level it shows.
    static LRESULT CALLBACK popupProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The bar item to draw highlighted on the owner's frame, -1 for none.
    static int barSelection(HWND owner);

private:
    // Opens the owner's bar, lets `start` make the first move, runs the menu
    // and posts the command chosen.
    static void trackBar(HWND owner, const std::function<void(MenuTracker&)>& start);

    struct Level {
        HMENU menu;
        HWND window;              // the pop-up's window; 0 for the bar
        std::vector<RECT> items;  // screen coordinates
        int selected = -1;
    };
    enum class Hit { Nothing, Bar, Popup };
    struct Where {
        std::size_t level = 0;
        int item = -1;  // -1: inside the level but on no item
        bool found = false;
    };

    MenuTracker(HWND owner, HMENU top, bool bar);
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    void run();
    void layoutBar();
    void select(std::size_t level, int item);
    // Opens the pop-up of the level's selected item; returns false when it is not a pop-up.
    bool openSelected(std::size_t level, bool selectFirst);
    void openPopupAt(HMENU menu, POINT at, bool selectFirst);
    void closeAbove(std::size_t level);
    void choose(std::size_t level, int item);
    void cancel();
    bool stillShown() const;

    void key(WORD virtualKey);
    void character(char c);
    void mouse(UINT message, POINT at, DWORD time = 0);
    void moveInPopup(int step);
    void moveOnBar(int step);
    Where hitTest(POINT at) const;
    void redrawLevel(const Level& level);

    HWND owner_;
    bool bar_;
    std::vector<Level> levels_;
    bool done_ = false;
    bool chosen_ = false;
    UINT command_ = 0;
    bool buttonDown_ = false;
    bool sawPress_ = false;
    bool system_ = false;  // the system menu: its box is part of it, its choice a WM_SYSCOMMAND
    RECT systemBox_{};
    bool openedByBoxPress_ = false;
    DWORD boxPressTime_ = 0;  // when the press that opened the system menu came
    bool dropped_ = false;  // moving along the bar opens each pop-up, until Escape returns to the bar
    int pressedBarItem_ = -1;   // the bar item the last press landed on
    bool pressReopened_ = false;  // that press opened its pop-up, rather than finding it open
};

}  // namespace platform::menus
