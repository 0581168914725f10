#include "backend.h"
#include "headless/headless_backend.h"
#include "wayland/wayland_session.h"
#include "x11/x11_backend.h"

#include "../kernel/directories.h"

#include <cstdlib>
#include <cstring>

namespace platform {

std::unique_ptr<Backend> openBackend(std::string& note) {
    note.clear();
    const char* asked = std::getenv("QUILLERY_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    bool wantX11 = false;
    if (asked && *asked) {
        if (std::strcmp(asked, "x11") == 0) wantX11 = true;
        else if (std::strcmp(asked, "headless") != 0)
            note = std::string("QUILLERY_DISPLAY=") + asked + " is not a display (headless or x11); using headless";
    } else if (x && *x) {
        wantX11 = true;
    }
    if (wantX11) {
        std::string why;
        if (std::unique_ptr<Backend> x11 = x11::X11Backend::open(why)) {
            // On a Wayland desktop our windows stay X ones under Xwayland, and
            // the desktop holds the rest: sway through its IPC, others through their portals.
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            if (!wayland || !*wayland) return x11;
            if (!wayland::SwayIpc::socketPath().empty()) {
                if (auto sway = wayland::WaylandSession::openSway(x11, why)) return sway;
            } else if (auto portal = wayland::WaylandSession::openPortal(x11, why)) {
                return portal;
            } else if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
                       !desktop || !std::strstr(desktop, "GNOME")) {
                // Custom shortcuts are written for GNOME only, which reads them.
            } else if (auto gnome = wayland::WaylandSession::openGnome(
                           x11, why, {programDirectory() + "/hook", "--pressed"})) {
                // The shortcut runs the hook tool beside us, which wakes the resident one.
                return gnome;
            }
            note = why + "; other programs' windows are reached through Xwayland only";
            return x11;
        }
        note = why + "; windows go to the headless display and are not seen";
    }
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
