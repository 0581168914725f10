// What USER keeps for the whole process: the window table, the queue, focus,
// capture, timers, the caret and the clipboard. Internal to USER; reached
// through platform::context().
#pragma once

#include "../backends/backend.h"
#include "../context.h"
#include "message_calls.h"
#include "window_record.h"
#include "window_table.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::user {

struct Timer {
    HWND hwnd;
    UINT id = 0;
    UINT interval = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
};

struct Caret {
    HWND owner;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hideLevel = 1;  // shown while 0; a new caret starts hidden
    bool drawn = false;
    bool pausedForPaint = false;
    DWORD nextBlink = 0;
};

// A window being moved by its caption or sized by its frame with the mouse.
struct FrameDrag {
    HWND hwnd;
    LRESULT hit = 0;
    POINT start{};
    RECT startRect{};
};

// The character the display's keyboard layout gave a key press, kept until
// TranslateMessage turns that press into WM_CHAR.
struct KeyCharacter {
    WPARAM key = 0;
    LPARAM data = 0;
    DWORD time = 0;
    int character = -1;
};

struct HeldDC {
    HWND hwnd;
    bool wholeWindow = false;
    bool paint = false;
    RECT surfaceRect{};  // what reaches the screen when the DC is let go
    bool frameOnly = false;  // drawing the frame: only the frame needs showing
    bool caretTakenAway = false;  // the caret comes back when the DC goes
};

struct UserState : AreaState {
    WindowTable windows;
    std::vector<std::shared_ptr<WindowClassRecord>> classes;
    std::vector<HWND> topLevels;  // front first, every task's
    int nextCascade = 0;          // where the next window placed by default goes

    std::deque<MSG> posted;
    std::deque<BackendEvent> input;  // raw, in arrival order
    std::deque<MSG> inputReady;      // input made into messages, not yet taken
    bool quitPosted = false;
    int quitCode = 0;
    MSG lastMessage;
    int sendDepth = 0;

    std::vector<Timer> timers;
    UINT nextFreeTimerId = 0x7F00;

    HWND focus;
    HWND active;
    // The activation is being changed to follow the display's report, which
    // the display is then not asked to carry out again.
    bool followingDisplay = false;
    HWND capture;
    std::array<BYTE, 256> keys{};
    POINT cursorPos{};
    bool sysKeyDefaulted = false;  // the last WM_SYSKEYDOWN reached DefWindowProc
    std::deque<KeyCharacter> keyCharacters;  // newest last, a few only
    bool peersAttached = false;  // our other programs can find our windows and post to them
    bool startupShowTaken = false;  // the main window's first show used the start-up command

    HWND lastClickWindow;
    UINT lastClickMessage = 0;
    DWORD lastClickTime = 0;
    POINT lastClickAt{};

    FrameDrag frameDrag;

    Caret caret;
    UINT caretBlinkTime = 530;

    HCURSOR cursor;
    int cursorShowLevel = 0;

    bool clipboardOpen = false;
    HWND clipboardOpenBy;
    HWND clipboardOwner;
    std::map<UINT, HGLOBAL> clipboardData;
    bool clipboardFromDisplay = false;  // CF_TEXT made from another program's text

    std::array<COLORREF, COLOR_ENDCOLORS + 1> sysColors{};
    bool sysColorsSet = false;

    std::map<WORD, HeldDC> heldDCs;
    gdi::Surface screenScratch;  // what GetDC(0) draws on

    // Descriptors that wake GetMessage (a started program ending).
    std::function<std::vector<int>()> wakeSources;
    std::function<void()> onWake;

    ~UserState() override = default;
};

struct BackendState : AreaState {
    std::unique_ptr<Backend> backend;
    std::string note;
};

UserState& state();
// The display, opened on first use.
Backend& display();
bool hasDisplay();
void installDisplay(std::unique_ptr<Backend> backend);

WindowRecord* find(HWND hwnd);
HWND topLevelOf(HWND hwnd);
bool isOwnWindow(const WindowRecord& w);
bool reallyVisible(const WindowRecord& w);
RECT screenWindowRect(const WindowRecord& w);
RECT screenClientRect(const WindowRecord& w);
// The window's client area inside its top-level window's surface.
POINT surfaceClientOrigin(const WindowRecord& w);
POINT surfaceWindowOrigin(const WindowRecord& w);
// Visible part of the client (or whole window) area in surface coordinates,
// clipped by every ancestor's client area.
RECT surfaceVisibleRect(const WindowRecord& w, bool wholeWindow);

// Message delivery to a procedure; keeps the record alive while it runs.
LRESULT deliver(WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam);

// Activation and focus with their messages.
void activate(HWND hwnd, WPARAM how);
void activateAnotherThan(HWND goingAway);
void changeFocus(HWND hwnd);
// Starts moving (HTCAPTION) or sizing (a frame edge) the window with the mouse.
void beginFrameDrag(HWND hwnd, LRESULT hit, POINT screen);

// Stacking: a top-level window goes to the front with the windows it owns
// above it; a child goes to the front of its siblings.
void raiseToTop(HWND hwnd);

// Surfaces and stacking.
void syncSurface(WindowRecord& top);
// The top-level window's pixels made its size, the display left alone.
void fitSurfacePixels(WindowRecord& top);
// The display moved or sized the top-level window there: USER follows
// (WM_MOVE, WM_SIZE and a paint when sized) without asking the display again.
void placedByDisplay(WindowRecord& top, const RECT& where);
void restackDisplay();
void present(WindowRecord& top, const RECT& surfaceRect);
void sendNcPaint(WindowRecord& w);
// A DC on the whole window for drawing its frame.
HDC frameDC(HWND hwnd);
// A client DC that leaves the caret alone (the caret draws with it).
HDC caretDC(HWND hwnd);

// Invalidation. Which children under the area need their own paint too:
// Overdrawn, those the window's own paint would draw over (the program's
// InvalidateRect: not through WS_CLIPCHILDREN); All, every one (the area is
// shown afresh: shown, moved, sized, uncovered).
enum class ChildUpdate { Overdrawn, All };
void invalidateClient(WindowRecord& w, const RECT* clientRect, bool erase, ChildUpdate children);
// Marks what lies under a screen rectangle inside `parent` (or on the
// desktop when parent is 0) as needing paint.
void invalidateBeneath(HWND parent, const RECT& screenRect);

// The command the first show of the program's main window (an unowned
// overlapped window of its own) really uses: the show command the program was
// started with, when it was given one. Later shows keep their own command.
int startupShowFor(HWND hwnd, int command);

// Input.
bool translateInput(const BackendEvent& event, MSG& out);
// The character a key gives with the keys now held (-1 for none).
int characterForKey(WORD virtualKey);
// The character of a key press message: the one the display's layout gave,
// else the one the key gives with the keys now held (-1 for none).
int characterForKeyMessage(const MSG& keyDown);
// Takes whatever input the display has ready, without waiting.
void pumpDisplay();

// Caret, timers, clipboard and DCs when a window goes.
void caretTick(DWORD now);
void caretHideForPaint(HWND hwnd);
void caretShowAfterPaint(HWND hwnd);
void windowGone(HWND hwnd);

}  // namespace platform::user
