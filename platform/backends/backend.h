// The seam between the Win16-shaped layer and a real (or simulated) display.
//
// One backend per process, chosen at start-up. Everything Win16-specific
// (window tree, messages, focus, painting order) stays above this line; a
// backend only shows top-level pixel surfaces, reports raw input and holds
// the clipboard text shared with other programs.
#pragma once

#include "../win16_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using SurfaceId = std::uint32_t;  // 0 is "none"

// A read-only view of 32-bit pixels, 0x00RRGGBB, rows `stride` pixels apart.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// What a display may want to know of a top-level window beyond its pixels:
// the caption for a task list, and the window it belongs with (an owned
// pop-up stays with its owner). The frame is drawn by us, never by the display.
struct SurfaceHints {
    std::string title;
    SurfaceId owner = 0;
    bool popup = false;
    // A drop-down list: placed and shown by us alone, above everything, and
    // taking the keyboard itself while shown.
    bool dropDown = false;
};

enum class CursorShape { Arrow, IBeam, Wait, Cross, UpArrow, Size, Hidden };

// Raw input from the display. Positions are screen pixels; keys are virtual
// key codes with their PC scan code.
struct BackendEvent {
    // Activated: the display gave one of our surfaces the keyboard (the user
    // chose it there); Deactivated: another program's window has it now.
    enum class Kind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, CloseRequest, Expose, Activated, Deactivated };
    Kind kind = Kind::MouseMove;
    SurfaceId surface = 0;  // CloseRequest, Expose and Activated: which surface
    POINT at{};             // mouse events: screen position
    int button = 0;         // 0 left, 1 right, 2 middle
    WORD virtualKey = 0;
    BYTE scanCode = 0;
    bool extended = false;
    RECT area{};            // Expose: surface pixels to draw again
    int character = -1;     // KeyDown on a real keyboard: the Latin-1 character its layout gives, -1 for none or unknown
};

// Another program's window, as the display names it.
using ForeignId = std::uint32_t;

// A message that reached another program's window.
struct DeliveredMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool sent = false;  // SendMessage rather than PostMessage or typed input
    constexpr bool operator==(const DeliveredMessage&) const = default;
};

// The part of the world that is not ours: other programs' windows.
class BackendDesktop {
public:
    virtual ~BackendDesktop() = default;
    // Hands a message to another program's window; keys and characters
    // arrive there as if typed.
    virtual void deliver(ForeignId window, const DeliveredMessage& message) = 0;
};

class BackendClipboard {
public:
    virtual ~BackendClipboard() = default;
    // Text other programs see; set when our clipboard gets CF_TEXT.
    virtual void setText(const std::string& text) = 0;
    // The text currently offered, and whether anything is offered at all.
    virtual bool text(std::string& out) = 0;
    // How many times another program has been given our text since it was
    // last set; false where the display cannot tell.
    virtual bool textRequests(unsigned long& count) {
        (void)count;
        return false;
    }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual SIZE screenSize() const = 0;
    // One surface per top-level window, in screen coordinates.
    virtual SurfaceId createSurface(const RECT& where, const SurfaceHints& hints) = 0;
    virtual void configureSurface(SurfaceId id, const RECT& where, bool visible) = 0;
    virtual void setSurfaceTitle(SurfaceId id, const std::string& title) = 0;
    virtual void destroySurface(SurfaceId id) = 0;
    // Stacking of every live surface, front first.
    virtual void restack(const std::vector<SurfaceId>& frontToBack) = 0;
    // Shows the damaged part (surface coordinates) of the surface's pixels.
    virtual void present(SurfaceId id, const PixelView& frame, const RECT& damaged) = 0;
    // Next input event; waits at most timeoutMs (negative: no limit) and
    // returns false on time-out or when one of wakeFds becomes readable.
    virtual bool waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) = 0;
    // Milliseconds on the clock timers run by.
    virtual DWORD now() const = 0;
    virtual void setCursor(CursorShape shape) = 0;
    virtual void beep() = 0;
    virtual BackendClipboard& clipboard() = 0;
    virtual BackendDesktop& desktop() = 0;
};

// Picks the backend once: QUILLERY_DISPLAY=headless|x11, else x11 when
// $DISPLAY is set, else headless. A display that cannot be had is explained
// in `note` (empty when all went as asked).
std::unique_ptr<Backend> openBackend(std::string& note);

}  // namespace platform
