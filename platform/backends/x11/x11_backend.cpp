#include "x11_backend.h"

#include "x11_keymap.h"
#include "../../kernel/exec.h"

// Xlib's macros take some of the platform's names (Expose, CursorShape):
// those are named here before the X headers come in.
namespace platform::x11 {
using Shape = CursorShape;
constexpr BackendEvent::Kind exposeKind = BackendEvent::Kind::Expose;
}  // namespace platform::x11

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::x11 {

namespace {

// A new case in translate needs its mask here, or the server sends nothing for it.
// StructureNotifyMask brings the ConfigureNotify that placedByDisplay reads. ClientMessage and
// MappingNotify come without any mask.
constexpr long surfaceEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | StructureNotifyMask | FocusChangeMask;

// Counts the zero bits below the lowest set one: 0xF800 gives 11. The test of mask itself ends the
// loop for 0, which gives 0.
int lowestBit(unsigned long mask) {
    int n = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

std::unique_ptr<X11Backend> X11Backend::open(std::string& why, const char* display) {
    auto connection = X11Connection::open(display, why);
    if (!connection) return nullptr;
    Display* d = connection->display();
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    int depth = DefaultDepth(d, DefaultScreen(d));
    // pixelOf works out pixel values from the colour masks, which a palette visual does not offer.
    // 15 bits are five for each colour.
    if (visual->c_class != TrueColor || depth < 15) {
        why = "the X display has no true-colour visual of 15 bits or more to show the windows";
        return nullptr;
    }
    std::unique_ptr<X11Backend> b(new X11Backend(std::move(connection)));
    b->depth_ = depth;
    b->redMask_ = visual->red_mask;
    b->greenMask_ = visual->green_mask;
    b->blueMask_ = visual->blue_mask;
    // Stays 0 when no format has our depth; directPixels_ is then false and present converts the
    // pixels.
    int bpp = 0;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(d, &count)) {
        // Depth and storage differ: a depth of 24 is commonly kept in 32 bits a pixel, but may
        // also be packed into 24.
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) bpp = formats[i].bits_per_pixel;
        XFree(formats);
    }
    // The frame's 0x00RRGGBB words can go out unchanged only if size, masks and byte order agree
    // with the server's. If one of them differs, present goes through pixelOf for each pixel.
    b->directPixels_ = bpp == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                       visual->blue_mask == 0xFF && ImageByteOrder(d) == LSBFirst;
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
        // Read before unsetenv, since id points into the environment and need not outlive the
        // variable.
        unsigned long time = startupTime(id);
        unsetenv("DESKTOP_STARTUP_ID");
        if (time) b->setUserTime(time);
    }
    return b;
}

// The text before the time is free and may hold the mark itself, so the last "_TIME" counts:
// "a_TIMEb_TIME1234" gives 1234. Digits must run to the end of the string, so "x_TIME12a" gives 0.
unsigned long X11Backend::startupTime(const char* startupId) {
    if (!startupId) return 0;
    const char* mark = std::strstr(startupId, "_TIME");
    for (const char* next = mark; next; next = std::strstr(next + 1, "_TIME")) mark = next;
    if (!mark) return 0;
    const char* digits = mark + 5;
    if (!*digits) return 0;
    unsigned long long time = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        time = time * 10 + static_cast<unsigned>(*c - '0');
        // Tested after each digit, so time is at most 0xFFFFFFFF before it is multiplied by 10 and
        // the 64-bit sum cannot overflow. 4294967295 passes, 4294967296 gives 0.
        if (time > 0xFFFFFFFFull) return 0;  // X times are 32 bits
    }
    return static_cast<unsigned long>(time);
}

X11Backend::X11Backend(std::unique_ptr<X11Connection> connection) : connection_(std::move(connection)) {
    Display* d = connection_->display();
    clipboard_ = std::make_unique<X11Clipboard>(*connection_);
    desktop_ = std::make_unique<X11Desktop>(*connection_);
    keyGrabber_ = std::make_unique<X11KeyGrabber>(*connection_);
    keyTranslator_ = std::make_unique<X11KeyTranslator>(*connection_);
    gc_ = XCreateGC(d, connection_->root(), 0, nullptr);
    // Held keys repeat as presses alone, as on the platform.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
}

X11Backend::~X11Backend() {
    Display* d = connection_->display();
    desktop_->flush();
    for (auto& [id, s] : surfaces_) XDestroyWindow(d, s.window);
    surfaces_.clear();
    for (auto& [shape, cursor] : cursors_) XFreeCursor(d, cursor);
    if (gc_) XFreeGC(d, static_cast<GC>(gc_));
    keyGrabber_.reset();
    keyTranslator_.reset();
    desktop_.reset();
    clipboard_.reset();  // may hand the text to a keeper
    XSync(d, False);
}

double X11Backend::desktopDpi() const { return connection_->desktopDpi(); }

std::vector<std::string> X11Backend::sameDesktopEnvironment() const {
    // The server we are on by its name, not whatever $DISPLAY said when we began.
    return {"QUILLERY_DISPLAY=x11", std::string("DISPLAY=") + DisplayString(connection_->display())};
}

SIZE X11Backend::screenSize() const { return SIZE{connection_->screenWidth(), connection_->screenHeight()}; }

// Milliseconds since this backend was made, from a steady clock, so setting the system's time does
// not disturb it. The cast to 32 bits wraps after about 49.7 days. These are not X server times
// and cannot be compared with lastEventTime_.
DWORD X11Backend::now() const {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start_).count());
}

// An unknown id gives 0, which is no valid X window, so callers use the result as their test.
XId X11Backend::windowOf(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? 0 : it->second.window;
}

// The reverse of windowOf, by a walk over the surfaces. 0 can stand for none because createSurface
// gives out ids from 1.
SurfaceId X11Backend::surfaceOf(XId window) const {
    for (const auto& [id, s] : surfaces_)
        if (s.window == window) return id;
    return 0;
}

// Sets the title twice: as Latin-1 for managers that read only WM_NAME, and as UTF-8 for those
// that prefer _NET_WM_NAME. A title byte of 0xE9 goes out as C3 A9 in the second. Nothing is
// flushed here; setSurfaceTitle does that itself.
void X11Backend::setTitle(XId window, const std::string& title) {
    Display* d = connection_->display();
    XChangeProperty(d, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    std::string utf8 = X11Clipboard::latin1ToUtf8(title);
    XChangeProperty(d, window, connection_->atom("_NET_WM_NAME"), connection_->atom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

// Tells the window manager that the place was chosen on purpose. Many managers place a window
// themselves when only the program's flags are set, but respect the user's (USPosition, USSize).
void X11Backend::setPlacement(XId window, const RECT& where) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = USPosition | USSize | PPosition | PSize;
    hints->x = where.left;
    hints->y = where.top;
    hints->width = std::max(1, static_cast<int>(where.right - where.left));
    hints->height = std::max(1, static_cast<int>(where.bottom - where.top));
    XSetWMNormalHints(connection_->display(), window, hints);
    XFree(hints);
}

SurfaceId X11Backend::createSurface(const RECT& where, const SurfaceHints& hints) {
    Display* d = connection_->display();
    XSetWindowAttributes a{};
    a.background_pixmap = None;  // the program paints every pixel; no flash of a background
    a.bit_gravity = NorthWestGravity;
    a.event_mask = surfaceEvents;
    a.cursor = cursorFor(cursor_);
    a.override_redirect = hints.dropDown ? True : False;
    int w = std::max(1, static_cast<int>(where.right - where.left));
    int h = std::max(1, static_cast<int>(where.bottom - where.top));
    Window window = XCreateWindow(d, connection_->root(), where.left, where.top, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixmap | CWBitGravity | CWEventMask | CWCursor | CWOverrideRedirect, &a);
    if (!window) return 0;
    // No decorations: the frame and caption are ours.
    long motif[5] = {2 /* decorations given */, 0, 0, 0, 0};
    XChangeProperty(d, window, connection_->atom("_MOTIF_WM_HINTS"), connection_->atom("_MOTIF_WM_HINTS"), 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    Atom protocols[] = {static_cast<Atom>(connection_->atom("WM_DELETE_WINDOW"))};
    XSetWMProtocols(d, window, protocols, 1);
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    XSetWMHints(d, window, &wm);
    XClassHint cls{};
    char resName[] = "quillery";
    char resClass[] = "Quillery";
    cls.res_name = resName;
    cls.res_class = resClass;
    XSetClassHint(d, window, &cls);
    long pid = static_cast<long>(::getpid());
    XChangeProperty(d, window, connection_->atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (XId owner = windowOf(hints.owner)) XSetTransientForHint(d, window, owner);
    writeUserTime(window, !hints.noFocusOnShow);
    setTitle(window, hints.title);
    setPlacement(window, where);
    SurfaceId id = ++next_;
    Shown& shown = surfaces_[id];
    shown.window = window;
    shown.where = where;
    shown.dropDown = hints.dropDown;
    return id;
}

// Sends only what differs from the state kept in Shown: a move when the rectangle changed, a map
// or unmap when the visibility changed. The move goes first, so a window appears at its new place
// and not at its old one. A hidden window is moved as well.
void X11Backend::configureSurface(SurfaceId id, const RECT& where, bool visible) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    Display* d = connection_->display();
    Shown& s = it->second;
    int w = static_cast<int>(where.right - where.left);
    int h = static_cast<int>(where.bottom - where.top);
    bool show = visible && w > 0 && h > 0;  // X has no empty windows: an empty one is hidden
    if (where.left != s.where.left || where.top != s.where.top || where.right != s.where.right ||
        where.bottom != s.where.bottom) {
        setPlacement(s.window, where);
        // placedByDisplay looks for the server's report of this rectangle here, to know it for our
        // own doing.
        s.asked.push_back(where);
        if (s.asked.size() > 64) s.asked.pop_front();  // a drag of our own frame asks often
        s.whereTold = false;
        // NextRequest gives the number the next request will get, so it must be read directly
        // before XMoveResizeWindow, with no other X call between them.
        s.placedBySerial = NextRequest(d);
        XMoveResizeWindow(d, s.window, where.left, where.top, static_cast<unsigned>(std::max(1, w)),
                          static_cast<unsigned>(std::max(1, h)));
        s.where = where;
    }
    if (show && !s.mapped) {
        if (s.dropDown) XMapRaised(d, s.window);
        else XMapWindow(d, s.window);
        // No window manager gives an override-redirect window the keyboard:
        // a drop-down list takes it itself once it can be seen.
        if (s.dropDown) {
            // The server refuses the focus to a window that is not viewable, so the map request
            // must have been carried out first.
            XSync(d, False);
            XSetInputFocus(d, s.window, RevertToParent, CurrentTime);
        }
    }
    if (!show && s.mapped) XUnmapWindow(d, s.window);
    s.mapped = show;
    XFlush(d);
}

void X11Backend::setSurfaceTitle(SurfaceId id, const std::string& title) {
    if (XId w = windowOf(id)) {
        setTitle(w, title);
        XFlush(connection_->display());
    }
}

// Once the entry is gone, surfaceOf gives 0 for the window, and Expose, focus and configure events
// still queued for it are dropped in translate and placedByDisplay.
void X11Backend::destroySurface(SurfaceId id) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    XDestroyWindow(connection_->display(), it->second.window);
    XFlush(connection_->display());
    surfaces_.erase(it);
}

// Ids without a window are skipped. XRestackWindows takes its list from top to bottom, which is
// the order given here.
void X11Backend::restack(const std::vector<SurfaceId>& frontToBack) {
    std::vector<Window> order;
    for (SurfaceId id : frontToBack)
        if (XId w = windowOf(id)) order.push_back(w);
    // Under a window manager our windows are no longer siblings and the
    // server would refuse; the manager keeps its own order then.
    if (order.size() < 2 || windowManagerRuns()) return;
    XRestackWindows(connection_->display(), order.data(), static_cast<int>(order.size()));
    XFlush(connection_->display());
}

// Scales each 8-bit colour to the width of its mask, with rounding, and shifts it into place. For
// a red mask of 0xF800 the shift is 11 and the span 31: a red of 128 becomes (128 * 31 + 127) /
// 255 = 16, thus 0x8000, and 255 becomes the full 31.
unsigned long X11Backend::pixelOf(std::uint32_t rgb) const {
    auto scale = [](unsigned long value, unsigned long mask) {
        if (!mask) return 0UL;
        int shift = lowestBit(mask);
        unsigned long span = mask >> shift;
        return ((value * span + 127) / 255) << shift;
    };
    return scale((rgb >> 16) & 0xFF, redMask_) | scale((rgb >> 8) & 0xFF, greenMask_) | scale(rgb & 0xFF, blueMask_);
}

// Sends the damaged part of the frame to the window, where it lands at the same coordinates as in
// the frame. An unknown surface, a frame without pixels or damage wholly outside the frame sends
// nothing.
void X11Backend::present(SurfaceId id, const PixelView& frame, const RECT& damaged) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end() || !frame.pixels) return;
    Display* d = connection_->display();
    // Clipped to the frame because both ways below read its pixels at these coordinates.
    int left = std::max(0, static_cast<int>(damaged.left));
    int top = std::max(0, static_cast<int>(damaged.top));
    int right = std::min(static_cast<int>(damaged.right), frame.width);
    int bottom = std::min(static_cast<int>(damaged.bottom), frame.height);
    if (right <= left || bottom <= top) return;
    int w = right - left;
    int h = bottom - top;
    std::vector<std::uint32_t> converted;
    // The direct way fills in this header by hand and describes the whole frame with it; XPutImage
    // then picks out the damaged part.
    XImage image{};
    image.width = directPixels_ ? frame.width : w;
    image.height = directPixels_ ? frame.height : h;
    image.xoffset = 0;
    image.format = ZPixmap;
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth_;
    image.bits_per_pixel = 32;
    image.red_mask = redMask_;
    image.green_mask = greenMask_;
    image.blue_mask = blueMask_;
    if (directPixels_) {
        // The frame's words are what the server takes: no copy.
        image.bytes_per_line = frame.stride * 4;
        // XImage wants a pointer to non-const data, but XPutImage only reads from it.
        image.data = const_cast<char*>(reinterpret_cast<const char*>(frame.pixels));
        // Fills in the image's function table, which XPutImage needs and XCreateImage would
        // otherwise have set.
        if (!XInitImage(&image)) return;
        XPutImage(d, it->second.window, static_cast<GC>(gc_), &image, left, top, left, top,
                  static_cast<unsigned>(w), static_cast<unsigned>(h));
    } else {
        // Covers the damaged part only. It is made without data, since Xlib works out
        // bytes_per_line from the width, the pixel format and the 32-bit padding, and the buffer
        // is sized from that.
        XImage* made = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), static_cast<unsigned>(depth_), ZPixmap, 0,
                                    nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (!made) return;
        std::vector<char> bytes(static_cast<std::size_t>(made->bytes_per_line) * static_cast<std::size_t>(h));
        made->data = bytes.data();
        for (int y = 0; y < h; ++y) {
            // stride counts pixels, not bytes, and can be larger than the width.
            const std::uint32_t* row =
                frame.pixels + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(frame.stride);
            // XPutPixel stores the value in the image's own pixel size and byte order. Column 0 of
            // the image is column left of the frame.
            for (int x = 0; x < w; ++x) XPutPixel(made, x, y, pixelOf(row[left + x]));
        }
        XPutImage(d, it->second.window, static_cast<GC>(gc_), made, 0, 0, left, top, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        made->data = nullptr;  // the vector owns the bytes
        XDestroyImage(made);
    }
    XFlush(d);
}

bool X11Backend::translate(XEvent& e, BackendEvent& out) {
    Display* d = connection_->display();
    if (clipboard_->handleEvent(e)) return false;
    if (keyTranslator_->handleEvent(e)) return false;
    if ((e.type == KeyPress || e.type == KeyRelease) && e.xkey.window == connection_->root()) {
        // A hot key: a program its hook procedure starts gets its time, so
        // the window manager lets that program's window take the focus.
        unsigned long before = platform::startupTimeForChildren();
        platform::setStartupTimeForChildren(e.xkey.time);
        if (keyGrabber_->handleEvent(e)) return false;
        platform::setStartupTimeForChildren(before);
    } else if (keyGrabber_->handleEvent(e)) {
        return false;
    }
    out = BackendEvent{};
    switch (e.type) {
    case KeyPress:
    case KeyRelease: {
        lastEventTime_ = e.xkey.time;
        KeyMeaning m = X11Keymap::meaning(d, e.xkey.keycode, e.xkey.state);
        // Every press goes through the layout's translation, also one with
        // no virtual key (a compose key), so a sequence sees all its steps.
        if (e.type == KeyPress && keyTranslator_->ready()) {
            int c = keyTranslator_->press(e.xkey.keycode, e.xkey.state);
            m.character = c == X11KeyTranslator::kNothing ? BackendEvent::kTypesNothing : c;
        }
        if (!m.virtualKey) return false;
        out.kind = e.type == KeyPress ? BackendEvent::Kind::KeyDown : BackendEvent::Kind::KeyUp;
        out.surface = surfaceOf(e.xkey.window);
        out.virtualKey = m.virtualKey;
        out.scanCode = m.scanCode;
        out.extended = m.extended;
        out.at = POINT{e.xkey.x_root, e.xkey.y_root};
        out.held = ((e.xkey.state & ShiftMask) ? BackendEvent::kHeldShift : 0) |
                   ((e.xkey.state & ControlMask) ? BackendEvent::kHeldControl : 0) |
                   ((e.xkey.state & Mod1Mask) ? BackendEvent::kHeldAlt : 0);
        if (e.type == KeyPress) {
            lastCharacter_ = m.character;
            out.character = m.character;
        }
        return true;
    }
    case ButtonPress:
    case ButtonRelease: {
        lastEventTime_ = e.xbutton.time;
        static const int buttons[4] = {-1, 0, 2, 1};  // X numbers left, middle, right
        if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
            // The wheel: a press a notch, 4 away from the user; the releases say nothing.
            if (e.type != ButtonPress) return false;
            out.kind = BackendEvent::Kind::Wheel;
            out.surface = surfaceOf(e.xbutton.window);
            out.wheel = e.xbutton.button == Button4 ? 120 : -120;
            out.at = POINT{e.xbutton.x_root, e.xbutton.y_root};
            return true;
        }
        if (e.xbutton.button < 1 || e.xbutton.button > 3) return false;  // sideways scrolling and extra buttons
        out.kind = e.type == ButtonPress ? BackendEvent::Kind::ButtonDown : BackendEvent::Kind::ButtonUp;
        out.surface = surfaceOf(e.xbutton.window);
        // Where no window manager gives the focus on a click, the clicked
        // window of ours takes it (its FocusIn then activates it).
        if (e.type == ButtonPress && out.surface && !windowManagerRuns()) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            if (focus != e.xbutton.window)
                XSetInputFocus(d, e.xbutton.window, RevertToParent, e.xbutton.time);
        }
        out.button = buttons[e.xbutton.button];
        out.at = POINT{e.xbutton.x_root, e.xbutton.y_root};
        return true;
    }
    case MotionNotify: {
        // Only the latest place matters.
        while (XCheckTypedWindowEvent(d, e.xmotion.window, MotionNotify, &e)) {
        }
        lastEventTime_ = e.xmotion.time;
        out.kind = BackendEvent::Kind::MouseMove;
        out.surface = surfaceOf(e.xmotion.window);
        out.at = POINT{e.xmotion.x_root, e.xmotion.y_root};
        return true;
    }
    case Expose: {
        SurfaceId id = surfaceOf(e.xexpose.window);
        if (!id) return false;
        out.kind = exposeKind;
        out.surface = id;
        out.area = RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
        return true;
    }
    case ClientMessage: {
        if (static_cast<XId>(e.xclient.message_type) != connection_->atom("WM_PROTOCOLS") ||
            static_cast<XId>(e.xclient.data.l[0]) != connection_->atom("WM_DELETE_WINDOW"))
            return false;
        SurfaceId id = surfaceOf(e.xclient.window);
        if (!id) return false;
        out.kind = BackendEvent::Kind::CloseRequest;
        out.surface = id;
        return true;
    }
    case FocusIn:
    case FocusOut: {
        // A grab of the keyboard taken from one of ours, or given back: the
        // window manager holding it (Alt+Tab) means the user is choosing a
        // window, and that choice is followed, whatever the program asked.
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) {
            if (surfaceOf(e.xfocus.window)) askedFocus_ = AskedFocus{};
            return false;
        }
        // Focus moving inside a window, or for the pointer, says nothing of activation.
        if (e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) return false;
        SurfaceId id = surfaceOf(e.xfocus.window);
        if (!id) return false;
        if (e.type == FocusIn) {
            if (overtakenByOurRequest(id, e.xfocus.serial)) return false;
            out.kind = BackendEvent::Kind::Activated;
            out.surface = id;
            return true;
        }
        // Leaving for another of our windows is told by that one's FocusIn.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (surfaceOf(focus)) return false;
        // Another program has the keyboard: whichever of ours the display
        // gives it back to is the one the user chose.
        askedFocus_ = AskedFocus{};
        out.kind = BackendEvent::Kind::Deactivated;
        out.surface = id;
        return true;
    }
    case ConfigureNotify: return placedByDisplay(e, out);
    case DestroyNotify:
        desktop_->noteDestroyed(e.xdestroywindow.window);
        return false;
    case MappingNotify:
        if (e.xmapping.request != MappingPointer) {
            XRefreshKeyboardMapping(&e.xmapping);
            keyTranslator_->refresh();
            keyGrabber_->regrab();
        }
        return false;
    default: return false;
    }
}

// A window manager (or another client) moved or sized one of our windows:
// told as Placed when it is not where we last put it ourselves.
bool X11Backend::placedByDisplay(XEvent& e, BackendEvent& out) {
    Display* d = connection_->display();
    Window window = e.xconfigure.window;
    SurfaceId id = surfaceOf(window);
    if (!id || e.xconfigure.event != window) return false;
    // Only the latest place matters.
    while (XCheckTypedWindowEvent(d, window, ConfigureNotify, &e)) {
    }
    Shown& s = surfaces_[id];
    // Until the server has handled our own last move, what it reports is
    // about to be replaced by it.
    if (e.xconfigure.serial < s.placedBySerial || !s.mapped) return false;
    int x = e.xconfigure.x, y = e.xconfigure.y;
    if (!e.xconfigure.send_event) {
        // Under a reparenting manager the window's own place is inside its
        // frame; the manager's synthetic report carries the screen's. A real
        // report of a size of ours says nothing of the place: the manager
        // reports a move itself, and while it is still putting its frame
        // around a new window the place on the screen read now is the
        // frame's unfinished one (a dialog seen at 0,0 took no clicks).
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, window, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent != connection_->root()) {
            // Of a size we have or asked for: ours, and it says nothing of the place.
            auto sameSize = [&](const RECT& r) {
                return e.xconfigure.width == r.right - r.left && e.xconfigure.height == r.bottom - r.top;
            };
            if (sameSize(s.where) || std::any_of(s.asked.begin(), s.asked.end(), sameSize)) return false;
            Window child = None;
            if (!XTranslateCoordinates(d, window, connection_->root(), 0, 0, &x, &y, &child)) return false;
        }
    }
    RECT where{x, y, x + e.xconfigure.width, y + e.xconfigure.height};
    // One of our own moves done: nothing to tell while we have asked for
    // nothing since (its last is where USER has the window already).
    auto mine = std::find(s.asked.begin(), s.asked.end(), where);
    if (mine != s.asked.end()) {
        s.asked.erase(s.asked.begin(), mine + 1);
        if (!s.whereTold) return false;
    }
    if (where == s.where) return false;
    s.where = where;
    s.whereTold = true;
    out.kind = BackendEvent::Kind::Placed;
    out.surface = id;
    out.where = where;
    return true;
}

bool X11Backend::waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) {
    desktop_->flush();
    keyGrabber_->retryNow();
    Display* d = connection_->display();
    XFlush(d);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (translate(e, out)) return true;
        }
        int left = -1;
        if (timeoutMs >= 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (ms.count() <= 0) return false;
            left = static_cast<int>(ms.count());
        }
        std::vector<pollfd> fds;
        fds.push_back(pollfd{connection_->fd(), POLLIN, 0});
        for (int fd : wakeFds) fds.push_back(pollfd{fd, POLLIN, 0});
        if (peers_) fds.push_back(pollfd{peers_->fd(), POLLIN, 0});
        int n = ::poll(fds.data(), fds.size(), left);
        if (n > 0 && peers_ && fds.back().revents) {
            peers_->serve();
            return false;
        }
        if (n > 0)
            for (std::size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents) return false;
        if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !XPending(d)) return false;
    }
}

// Makes each cursor on first use and keeps it in cursors_ until the destructor frees it, so
// callers must not free what they get.
unsigned long X11Backend::cursorFor(Shape shape) {
    auto key = static_cast<int>(shape);
    auto it = cursors_.find(key);
    if (it != cursors_.end()) return it->second;
    Display* d = connection_->display();
    Cursor c = None;
    switch (shape) {
    case Shape::Arrow: c = XCreateFontCursor(d, XC_left_ptr); break;
    case Shape::IBeam: c = XCreateFontCursor(d, XC_xterm); break;
    case Shape::Wait: c = XCreateFontCursor(d, XC_watch); break;
    case Shape::Cross: c = XCreateFontCursor(d, XC_crosshair); break;
    case Shape::UpArrow: c = XCreateFontCursor(d, XC_sb_up_arrow); break;
    case Shape::Size: c = XCreateFontCursor(d, XC_fleur); break;
    case Shape::Hidden: {
        char none = 0;
        // A single pixel with its bit clear serves as picture and mask alike; the clear mask bit
        // means nothing is drawn. The pixmap can be freed at once, as the cursor does not depend
        // on it.
        Pixmap blank = XCreateBitmapFromData(d, connection_->root(), &none, 1, 1);
        XColor black{};
        c = XCreatePixmapCursor(d, blank, blank, &black, &black, 0, 0);
        XFreePixmap(d, blank);
        break;
    }
    }
    cursors_[key] = c;
    return c;
}

// Windows that exist are changed here; later ones get the shape from cursor_ in createSurface.
void X11Backend::setCursor(Shape shape) {
    if (shape == cursor_) return;
    cursor_ = shape;
    Cursor c = cursorFor(shape);
    for (auto& [id, s] : surfaces_) XDefineCursor(connection_->display(), s.window, c);
    XFlush(connection_->display());
}

void X11Backend::beep() {
    // 0 means the keyboard's base volume, not silence.
    XBell(connection_->display(), 0);
    XFlush(connection_->display());
}

// A manager that follows the EWMH convention keeps this property on the root window. It is asked
// for anew at each call, so a manager that starts or ends meanwhile is noticed, at the price of a
// round trip to the server.
bool X11Backend::windowManagerRuns() {
    Display* d = connection_->display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool runs = XGetWindowProperty(d, connection_->root(), connection_->atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                                   XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                count == 1;
    if (data) XFree(data);
    return runs;
}

PeerChannel* X11Backend::peers(std::string& why) {
    why.clear();
    // Per display: a program of ours on another display is not one to raise.
    if (!peers_) peers_ = PeerChannel::open(why, "", DisplayString(connection_->display()));
    return peers_.get();
}

void X11Backend::setUserTime(unsigned long time) {
    userTime_ = time;
    desktop_->setUserTime(time);
}

void X11Backend::writeUserTime(XId window, bool takesFocus) {
    Display* d = connection_->display();
    const Atom name = connection_->atom("_NET_WM_USER_TIME");
    if (!takesFocus || userTime_) {
        // Zero: the window manager is asked not to give it the focus as it appears.
        long t = takesFocus ? static_cast<long>(userTime_) : 0L;
        XChangeProperty(d, window, name, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&t), 1);
    } else {
        XDeleteProperty(d, window, name);
    }
}

void X11Backend::setFocusOnShow(SurfaceId id, bool takesFocus) {
    if (XId w = windowOf(id)) writeUserTime(w, takesFocus);
}

void X11Backend::activateSurface(SurfaceId id, unsigned long time) {
    XId w = windowOf(id);
    if (!w) return;
    askedFocus_ = AskedFocus{id, NextRequest(connection_->display()), std::chrono::steady_clock::now()};
    // The later of the user's request and the last input: a window manager
    // preventing focus stealing weighs the request by it.
    if (!time) time = std::max(userTime_, lastEventTime_);
    desktop_->typist().activate(w, time);
}

bool X11Backend::overtakenByOurRequest(SurfaceId reported, unsigned long serial) {
    AskedFocus& asked = askedFocus_;
    if (!asked.surface) return false;
    auto it = surfaces_.find(asked.surface);
    if (it == surfaces_.end() || !it->second.mapped) {
        asked = AskedFocus{};
        return false;
    }
    if (reported == asked.surface) {
        // Done; a report from before the request was about an earlier time.
        if (serial >= asked.serial) asked = AskedFocus{};
        return false;
    }
    // A manager that never carries the request out does not hold the
    // reports back for ever: past this wait they are the user's doing.
    constexpr auto kAnswerWait = std::chrono::seconds(2);
    if (serial >= asked.serial && std::chrono::steady_clock::now() - asked.at > kAnswerWait) {
        asked = AskedFocus{};
        return false;
    }
    return true;
}

}  // namespace platform::x11
