#include "x11_desktop.h"

#include "../../win16_keys.h"
#include "x11_clipboard.h"
#include "x11_keymap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {

// The connection is held by reference and must outlive this object.
X11Desktop::X11Desktop(X11Connection& connection) : connection_(connection), typist_(connection) {}

void X11Desktop::deliver(ForeignId window, const DeliveredMessage& m) {
    if (window != pendingWindow_) {
        flush();
        pendingWindow_ = window;
        keys_.reset();
    }
    // A new gathering is for the window that has the id now (a later one
    // may have it than the last gathering's).
    if (pending_.empty()) pendingIncarnation_ = incarnation(window);
    std::vector<TypedKeys::Key> typed;
    keys_.take(m, typed);
    for (const TypedKeys::Key& k : typed) {
        unsigned mask = ((k.modifiers & TypedKeys::Shift) ? unsigned(ShiftMask) : 0u) |
                        ((k.modifiers & TypedKeys::Control) ? unsigned(ControlMask) : 0u) |
                        ((k.modifiers & TypedKeys::Alt) ? unsigned(Mod1Mask) : 0u);
        pending_.push_back(Stroke{k.keysym, mask});
    }
}

void X11Desktop::flush() {
    if (pending_.empty() || !pendingWindow_) return;
    std::vector<Stroke> strokes;
    strokes.swap(pending_);
    if (incarnation(pendingWindow_) != pendingIncarnation_) {
        last_ = TypingResult{};
        last_.why = "the window was closed; its id may name another program's window now";
        return;
    }
    last_ = typist_.type(pendingWindow_, strokes, userTime_);
}

void X11Desktop::watch(ForeignId window) {
    if (!window || watched_.count(window)) return;
    // Our own selection on another client's window: it changes nothing there.
    XSelectInput(connection_.display(), window, StructureNotifyMask);
    watched_.insert(window);
}

void X11Desktop::noteDestroyed(XId window) {
    auto id = static_cast<ForeignId>(window);
    if (!watched_.erase(id)) return;
    ++ended_[id];
}

void X11Desktop::takeDestroyNotices(ForeignId window) {
    if (!watched_.count(window)) return;
    Display* d = connection_.display();
    XSync(d, False);  // every notice the server has sent so far is in the queue
    XEvent e;
    while (XCheckTypedWindowEvent(d, window, DestroyNotify, &e)) noteDestroyed(window);
}

std::uint32_t X11Desktop::incarnation(ForeignId window) {
    if (!window) return 0;
    takeDestroyNotices(window);
    auto it = ended_.find(window);
    std::uint32_t now = it == ended_.end() ? 0 : it->second;
    // Watched from the first question on; once ended, whatever window has the id next.
    XWindowAttributes a{};
    if (!watched_.count(window) && XGetWindowAttributes(connection_.display(), window, &a)) watch(window);
    return now;
}

// Reads at most 4096 units of 32 bits, that is 16384 bytes. A missing property, a format other
// than 8 or a vanished window gives an empty string and type 0.
std::string X11Desktop::property(XId window, const char* name, XId& type) {
    Display* d = connection_.display();
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    type = 0;
    if (XGetWindowProperty(d, window, connection_.atom(name), 0, 4096, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 8) {
        out.assign(reinterpret_cast<const char*>(data), count);
        type = actual;
    }
    if (data) XFree(data);
    return out;
}

bool X11Desktop::hasWmState(XId window) {
    Display* d = connection_.display();
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(d, window, connection_.atom("WM_STATE"), 0, 2, False, AnyPropertyType, &actual,
                                    &format, &count, &after, &data);
    if (data) XFree(data);
    // Only the property's presence counts, not its value: for a missing one the call still
    // succeeds, with type None.
    return status == Success && actual != None;
}

XId X11Desktop::findClientBelow(XId window, int depth) {
    // The window is tested before the depth limit, so a search begun at depth 0 reaches clients up
    // to five levels below its start.
    if (hasWmState(window)) return window;
    if (depth > 4) return 0;
    Display* d = connection_.display();
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &n)) return 0;
    XId found = 0;
    // XQueryTree lists children from bottom to top, so counting down meets the topmost client
    // first.
    for (unsigned i = n; i-- > 0 && !found;) found = findClientBelow(children[i], depth + 1);
    if (children) XFree(children);
    return found;
}

ForeignId X11Desktop::clientOf(XId window) {
    Display* d = connection_.display();
    XId root = connection_.root();
    // Up to the child of the root, looking for the client on the way...
    XId top = window;
    // Each step moves to the parent, and top trails behind as the last window below the root. It
    // equals the root only when the root itself was passed in.
    for (XId w = window; w && w != root;) {
        if (hasWmState(w)) return static_cast<ForeignId>(w);
        top = w;
        Window r = None, parent = None;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &r, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        w = parent;
    }
    // ...and down from there when the focus sits on a frame.
    if (top == root) return 0;
    return static_cast<ForeignId>(findClientBelow(top, 0));
}

ForeignId X11Desktop::focusedClient() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(connection_.display(), &focus, &revert);
    // PointerRoot means the focus follows the pointer, so no single window holds it.
    if (focus == None || focus == PointerRoot) return 0;
    return clientOf(focus);
}

std::vector<ForeignId> X11Desktop::clients() {
    Display* d = connection_.display();
    std::vector<ForeignId> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, connection_.root(), connection_.atom("_NET_CLIENT_LIST"), 0, 65536, False, XA_WINDOW,
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of long, even where long has 64 bits; reading
        // it as 32-bit integers would give wrong ids there.
        const long* ids = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<ForeignId>(ids[i]));
    }
    if (data) XFree(data);
    // Without a usable list from the window manager, the tree is searched instead, taking at most
    // one client from each child of the root.
    if (!out.empty()) return out;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, connection_.root(), &root, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i)
        if (XId c = findClientBelow(children[i], 0)) out.push_back(static_cast<ForeignId>(c));
    if (children) XFree(children);
    return out;
}

bool X11Desktop::exists(ForeignId window) {
    XWindowAttributes a{};
    // Asking about a vanished window also adds to the connection's error count.
    return window && XGetWindowAttributes(connection_.display(), window, &a) != 0;
}

bool X11Desktop::describe(ForeignId window, ForeignInfo& out) {
    Display* d = connection_.display();
    XWindowAttributes a{};
    // On failure `out` is left untouched.
    if (!window || !XGetWindowAttributes(d, window, &a)) return false;
    XId type = 0;
    std::string name = property(window, "_NET_WM_NAME", type);
    if (type == connection_.atom("UTF8_STRING")) {
        out.title = X11Clipboard::utf8ToLatin1(name);
    } else {
        name = property(window, "WM_NAME", type);
        // STRING is Latin-1 already; compound text is read as UTF-8 would be
        // only where it holds plain ASCII, which is what titles mostly are.
        out.title = type == XA_STRING ? name : X11Clipboard::utf8ToLatin1(name);
    }
    std::string cls = property(window, "WM_CLASS", type);
    // WM_CLASS holds two strings, each ended by a NUL: "xterm\0XTerm\0" has its first NUL at 5,
    // substr(6) gives "XTerm\0", and dropping the last NUL leaves "XTerm".
    std::size_t nul = cls.find('\0');
    out.className = nul == std::string::npos ? cls : cls.substr(nul + 1);
    if (!out.className.empty() && out.className.back() == '\0') out.className.pop_back();
    Window child = None;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own origin is translated to root coordinates. A window of 800 by 600 at 10, 20 becomes {10,
    // 20, 810, 620}.
    XTranslateCoordinates(d, window, connection_.root(), 0, 0, &x, &y, &child);
    out.where = RECT{x, y, x + a.width, y + a.height};
    // IsViewable also needs every ancestor mapped, so a client inside an unmapped frame counts as
    // hidden.
    out.visible = a.map_state == IsViewable;
    return true;
}

void X11Desktop::activate(ForeignId window) { typist_.activate(window, userTime_); }

void X11Desktop::activate(ForeignId window, unsigned long userTime) {
    // A time of 0 means unknown and keeps the last one, which flush() passes to the typist too.
    if (userTime) userTime_ = userTime;
    activate(window);
}

}  // namespace platform::x11
