#include "x11_connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

namespace {

// Xlib takes one error handler for the whole process and gives it only the
// Display, so the open connections are listed here to find whose error it is.
struct ConnectionIndex {
    _XDisplay* display;
    X11Connection* connection;
};

// Never destroyed: a connection held by the platform context goes at exit,
// after every function-local static made later than the context.
std::vector<ConnectionIndex>& index() {
    static auto* list = new std::vector<ConnectionIndex>;
    return *list;
}

int onError(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text - 1);
    for (const ConnectionIndex& c : index())
        if (c.display == display)
            c.connection->recordError(event->error_code, event->request_code, event->resourceid, text);
    return 0;
}

// Xlib ends the program when the server goes; it should at least say so
// plainly, and the program may save what it holds first.
int onLostServer(Display* display) {
    std::fprintf(stderr, "quillery: the X display %s closed the connection\n", DisplayString(display));
    for (const ConnectionIndex& c : index())
        if (c.display == display) {
            c.connection->lost();
            break;
        }
    return 0;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const char* name, std::string& why) {
    why.clear();
    Display* display = XOpenDisplay(name);
    if (!display) {
        const char* shown = name ? name : XDisplayName(nullptr);
        why = std::string("cannot open the X display \"") + (shown ? shown : "") + "\"";
        return nullptr;
    }
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onLostServer);
    std::unique_ptr<X11Connection> c(new X11Connection(display));
    index().push_back(ConnectionIndex{display, c.get()});
    return c;
}

X11Connection::~X11Connection() {
    auto& list = index();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const ConnectionIndex& c) { return c.connection == this; }),
               list.end());
    if (display_) XCloseDisplay(display_);
}

void X11Connection::abandon() {
    auto& list = index();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const ConnectionIndex& c) { return c.connection == this; }),
               list.end());
    display_ = nullptr;  // the memory stays with the process image; the socket is the parent's
}

int X11Connection::fd() const { return ConnectionNumber(display_); }
XId X11Connection::root() const { return DefaultRootWindow(display_); }
int X11Connection::screenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int X11Connection::screenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

double X11Connection::desktopDpi() const {
    if (const char* resources = XResourceManagerString(display_)) {
        std::string_view all(resources);
        while (!all.empty()) {
            std::size_t end = all.find('\n');
            std::string_view line = all.substr(0, end);
            all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
            constexpr std::string_view key = "Xft.dpi:";
            if (line.substr(0, key.size()) != key) continue;
            std::string value(line.substr(key.size()));
            char* rest = nullptr;
            double dpi = std::strtod(value.c_str(), &rest);
            if (rest != value.c_str() && dpi >= 48 && dpi <= 768) return dpi;
        }
    }
    const int screen = DefaultScreen(display_);
    const int millimetres = DisplayWidthMM(display_, screen);
    if (millimetres <= 0) return 0;
    const double dpi = DisplayWidth(display_, screen) * 25.4 / millimetres;
    // Servers that know nothing of the monitor report about 96; only a
    // resolution well above that says something about the screen.
    return dpi >= 144 && dpi <= 768 ? dpi : 0;
}

XId X11Connection::atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    Atom a = XInternAtom(display_, name, False);
    atoms_[name] = a;
    return a;
}

void X11Connection::lost() {
    // Taken out first: a handler that touches the display again comes back here.
    std::function<void()> handler = std::move(lost_);
    lost_ = nullptr;
    if (handler) handler();
}

void X11Connection::sync() { XSync(display_, False); }

void X11Connection::recordError(int code, int request, XId resource, const std::string& text) {
    ++errors_;
    char buf[320];
    std::snprintf(buf, sizeof buf, "%s (code %d, request %d, resource 0x%lx)", text.c_str(), code, request, resource);
    lastError_ = buf;
}

}  // namespace platform::x11
