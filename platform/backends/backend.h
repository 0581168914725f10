// The seam between the Win16-shaped layer and a real (or simulated) display.
//
// One backend per process, chosen at start-up. Everything Win16-specific
// (window tree, messages, focus, painting order) stays above this line; a
// backend shows top-level pixel surfaces, reports raw input, and offers what
// the display knows of the rest of the desktop, each as a small capability.
// USER asks for capabilities, never for a backend by name.
#pragma once

#include "backend_types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Other programs' windows: focus, activation, and typing into them.
class BackendDesktop {
public:
    virtual ~BackendDesktop() = default;
    // Hands a message to another program's window; keys and characters arrive there as if typed.
    virtual void deliver(ForeignId window, const DeliveredMessage& message) = 0;
    virtual ForeignId focused() = 0;  // the window with the keyboard, 0 for none (or one of ours)
    virtual bool exists(ForeignId window) = 0;
    // Display ids are reused: this counts the windows that have had the id
    // and gone, so a handle made for one of them never names a later one.
    virtual std::uint32_t incarnation(ForeignId window) {
        (void)window;
        return 0;
    }
    virtual bool describe(ForeignId window, ForeignInfo& out) = 0;
    // Gives it the keyboard; userTime is that of the user's request (0: none known).
    virtual void activate(ForeignId window, unsigned long userTime) = 0;
    // A journal's key as a real key event; false when the display types to nobody but us.
    virtual bool playKey(bool down, WORD virtualKey, bool extended) = 0;
    // The key's state (0x80 down, 0x01 toggled) while another program has the keyboard; -1 unknown.
    virtual int keyState(WORD virtualKey) = 0;
    // What the last typing into another program's window found. Refused: the
    // desktop lets no program type into others, or withheld its permission
    // from us, and the keys delivered or played were lost.
    enum class Typing { Allowed, Refused };
    virtual Typing typing() { return Typing::Allowed; }
};

// Keys taken from every program for the keyboard hooks.
class BackendKeyGrabs {
public:
    enum : unsigned { Shift = 1, Control = 2, Alt = 4 };
    // Sees each press and release of a grabbed key with the hook's key data; true keeps it.
    using Hook = std::function<bool(WORD virtualKey, LPARAM keyData)>;
    virtual ~BackendKeyGrabs() = default;
    virtual void setHook(Hook hook) = 0;
    virtual bool grab(WORD virtualKey, unsigned modifiers, std::string& why) = 0;
    virtual void ungrab(WORD virtualKey, unsigned modifiers) = 0;
    virtual unsigned long lastTime() const = 0;  // the last grabbed key's (the hot key's) time
};

// Posted to the program holding the hot key by our own small command, which
// a desktop without key grabs for us runs for its shortcut (GNOME's custom
// shortcuts): the desktop part hands it to the key grabs as the key's press.
inline constexpr UINT kDesktopShortcutMessage = 0x0400 + 18;

// Messages between our own programs on the same desktop.
class BackendPeers {
public:
    using Finder = std::function<std::uint32_t(const char* className, const char* caption)>;
    using Receiver = std::function<LRESULT(std::uint32_t window, UINT message, WPARAM, LPARAM, bool sent)>;
    using UserTimeTaker = std::function<void(unsigned long time)>;
    virtual ~BackendPeers() = default;
    // How this program answers: its window of a class and caption, its receiver, and the
    // user time a message carries (told before the message is handed on).
    virtual void attach(Finder finder, Receiver receiver, UserTimeTaker taker) = 0;
    virtual bool find(const char* className, const char* caption, PeerAddress& out) = 0;
    virtual bool post(const PeerAddress& to, UINT message, WPARAM, LPARAM, unsigned long userTime) = 0;
    virtual bool send(const PeerAddress& to, UINT message, WPARAM, LPARAM, LRESULT& result, int timeoutMs) = 0;
};

class BackendClipboard {
public:
    virtual ~BackendClipboard() = default;
    virtual void setText(const std::string& text) = 0;  // what other programs see
    virtual bool text(std::string& out) = 0;            // false when nothing is offered
    // How many times another program has been given our text since it was
    // last set; false where the display cannot tell.
    virtual bool textRequests(unsigned long& count) {
        (void)count;
        return false;
    }
    // The text another program has selected (the desktop's primary selection,
    // beside the clipboard), at most maxBytes of it; false when none is
    // offered within timeoutMs or the display keeps no such selection.
    virtual bool selectedText(std::string& out, int timeoutMs, std::size_t maxBytes) {
        (void)out;
        (void)timeoutMs;
        (void)maxBytes;
        return false;
    }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;  // for people: "headless" or "x11"
    virtual bool seen() const = 0;         // a person sees the surfaces and can answer them
    virtual SIZE screenSize() const = 0;
    // The resolution the desktop asks programs to draw at (its Xft.dpi, or the
    // screen's own where that is plainly a dense one); 0 when it says nothing.
    virtual double desktopDpi() const { return 0; }
    // One surface per top-level window, in screen coordinates.
    virtual SurfaceId createSurface(const RECT& where, const SurfaceHints& hints) = 0;
    virtual void configureSurface(SurfaceId id, const RECT& where, bool visible) = 0;
    virtual void setSurfaceTitle(SurfaceId id, const std::string& title) = 0;
    virtual void destroySurface(SurfaceId id) = 0;
    virtual void restack(const std::vector<SurfaceId>& frontToBack) = 0;
    // Shows the damaged part (surface coordinates) of the surface's pixels.
    virtual void present(SurfaceId id, const PixelView& frame, const RECT& damaged) = 0;
    // Whether the desktop may give the surface the keyboard as it next appears
    // (false for a window shown without activation, such as a tip).
    virtual void setFocusOnShow(SurfaceId id, bool takesFocus) {
        (void)id;
        (void)takesFocus;
    }
    // Brings a surface to the front with the keyboard (time: the user's request, 0 for the last known).
    virtual void activateSurface(SurfaceId id, unsigned long time) = 0;
    // How the desktop names our surface among other programs' windows (0: not at all).
    virtual ForeignId desktopIdOf(SurfaceId id) const = 0;
    // Next input event; waits at most timeoutMs (negative: no limit) and
    // returns false on time-out or when one of wakeFds becomes readable.
    virtual bool waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) = 0;
    // False only when no input can ever come unless we make it (a display in memory, drained).
    virtual bool inputCanCome() const = 0;
    virtual DWORD now() const = 0;  // milliseconds on the clock timers run by
    // The time of the user's request that started or raised us; new windows carry it.
    virtual void setUserTime(unsigned long time) = 0;
    virtual void setCursor(CursorShape shape) = 0;
    virtual void beep() = 0;
    virtual BackendClipboard& clipboard() = 0;
    virtual BackendDesktop& desktop() = 0;
    virtual BackendKeyGrabs& keyGrabs() = 0;
    // Opened on first use; null, with the reason, when it cannot be had.
    virtual BackendPeers* peers(std::string& why) = 0;
    // What a program we start needs in its environment ("NAME=value" each)
    // to show its windows on this same desktop; empty when nobody sees it.
    virtual std::vector<std::string> sameDesktopEnvironment() const = 0;
    // Runs once when the connection to the display is lost for good, before
    // the program ends; nothing of the display may be used from it. A display
    // in memory is never lost.
    virtual void setLostHandler(std::function<void()> handler) { (void)handler; }
};

// Picks the backend once: QUILLERY_DISPLAY=headless|x11, else x11 when
// $DISPLAY is set, else headless; x11 on a sway desktop ($WAYLAND_DISPLAY and
// $SWAYSOCK set) lets sway hold the hot key and other programs' windows; on
// another Wayland desktop the portals do (GlobalShortcuts), or GNOME's custom
// shortcuts where it has none. A display that cannot be had is explained
// in `note` (empty when all went as asked).
std::unique_ptr<Backend> openBackend(std::string& note);

}  // namespace platform
