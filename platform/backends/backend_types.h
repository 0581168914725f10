// What crosses the seam between the Win16-shaped layer and a display: pixel
// views, surface hints, raw input, and how other programs' windows are named.
#pragma once

#include "../win16_types.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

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
    // Shown without taking the keyboard (SW_SHOWNA and the like): the
    // display does not give it the focus as it appears; a click still does.
    bool noFocusOnShow = false;
};

enum class CursorShape { Arrow, IBeam, Wait, Cross, UpArrow, Size, Hidden };

// Raw input from the display. Positions are screen pixels; keys are virtual
// key codes with their PC scan code.
struct BackendEvent {
    // A key press that types nothing by the layout: a dead key, a modifier,
    // a step of a compose sequence, a character outside Latin-1.
    static constexpr int kTypesNothing = -2;
    // Activated: the display gave one of our surfaces the keyboard (the user
    // chose it there); Deactivated: another program's window has it now.
    // Wheel: the mouse wheel turned with the pointer at `at`. Placed: the
    // display moved or sized one of our surfaces (the user did, through the
    // window manager) to `where`; never for a change the program asked for.
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        CloseRequest,
        Expose,
        Activated,
        Deactivated,
        Placed
    };
    Kind kind = Kind::MouseMove;
    SurfaceId surface = 0;  // CloseRequest, Expose and Activated: which surface
    POINT at{};             // mouse events: screen position
    int button = 0;         // 0 left, 1 right, 2 middle
    WORD virtualKey = 0;
    BYTE scanCode = 0;
    bool extended = false;
    RECT area{};            // Expose: surface pixels to draw again
    int character = -1;     // KeyDown on a real keyboard: the Latin-1 character its layout gives; -1 unknown
                            // (the key table decides), kTypesNothing when the press types none
    int wheel = 0;          // Wheel: how far, 120 a notch, positive away from the user
    int held = -1;          // KeyDown, KeyUp: the modifiers the display says are held before the key
                            // (kHeldShift | kHeldControl | kHeldAlt); -1 when it does not say
    static constexpr int kHeldShift = 1, kHeldControl = 2, kHeldAlt = 4;
    RECT where{};           // Placed: the surface's place on the screen now
};

// Another program's window, as the display names it.
using ForeignId = std::uint32_t;

// What the display tells of another program's window.
struct ForeignInfo {
    std::string title;      // Latin-1
    std::string className;
    RECT where{};           // screen pixels
    bool visible = false;
};

// A window of another of our own programs, as the peer channel addresses it.
struct PeerAddress {
    pid_t pid = 0;
    std::string socket;        // where its program listens
    std::uint32_t window = 0;  // the window as that program names it
};

// A message that reached another program's window.
struct DeliveredMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool sent = false;  // SendMessage rather than PostMessage or typed input
    constexpr bool operator==(const DeliveredMessage&) const = default;
};

}  // namespace platform
