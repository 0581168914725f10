// One window as the window table keeps it. Internal to USER.
#pragma once

#include "../backends/backend.h"
#include "../gdi/surface.h"
#include "message_calls.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::user {

struct WindowClassRecord {
    std::string name;
    WNDCLASS info;  // lpszClassName and lpszMenuName are not kept valid here
    std::string menuName;
    std::vector<LONG_PTR> extraLongs;
    std::vector<WORD> extraWords;
    int windows = 0;  // live windows of the class; it cannot go while any remain
};

struct WindowRecord {
    HWND handle;
    std::shared_ptr<WindowClassRecord> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent;  // children only
    HWND owner;   // top-level windows only; always a top-level window
    HWND lastFocus;  // top-level windows: the window in it that had the focus when it was last deactivated
    bool shownWithoutActivation = false;  // first shown by SW_SHOWNA or the like: the display must not focus it
    WORD id = 0;
    HINSTANCE instance;
    HMENU menu;
    RECT rect{};  // screen coordinates for top-level windows, parent client ones for children
    std::vector<LONG_PTR> extraLongs;
    std::vector<WORD> extraWords;
    std::vector<HWND> children;  // front first
    int task = 0;                // 0 for our own windows

    bool destroying = false;
    bool destroyed = false;  // the handle is gone; the record lives on while a procedure still runs
    bool created = false;    // WM_CREATE succeeded

    // Painting.
    bool hasUpdate = false;
    bool eraseBackground = false;
    bool ncUpdate = false;  // the frame needs drawing before the next paint
    RECT update{};  // client coordinates
    bool activeFrame = false;

    // Top-level windows own the pixels of their whole frame.
    std::unique_ptr<gdi::Surface> surface;
    SurfaceId surfaceId = 0;

    ForeignId foreignId = 0;  // other programs' windows: the display's name for it
    std::uint32_t foreignIncarnation = 0;  // which of the windows that have had that name
    // A window of another program of ours: the socket its program listens on
    // and the window as that program names it.
    std::string peerSocket;
    std::uint32_t peerWindow = 0;
};

}  // namespace platform::user
