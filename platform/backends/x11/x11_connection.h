// One connection to an X server, with the errors the server reported on it.
//
// Xlib ends the program on an error unless told otherwise; here every error
// (a window that vanished, a grab refused, a requestor that died) is recorded
// on its connection and the caller looks at the count where it matters.
// X headers stay out of this header so their macros (None, Bool, Status)
// cannot clash with the platform's names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

struct _XDisplay;

namespace platform::x11 {

using XId = unsigned long;  // Window, Atom, Time, KeySym: all 32-bit ids in long

class X11Connection {
public:
    // Null with the reason in `why` when the display cannot be opened.
    static std::unique_ptr<X11Connection> open(const char* name, std::string& why);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return display_; }
    int fd() const;
    XId root() const;
    int screenWidth() const;
    int screenHeight() const;
    // Xft.dpi from the resources the desktop set on the root window, else the
    // screen's own resolution where it is plausibly a dense screen; 0 for none.
    double desktopDpi() const;

    XId atom(const char* name);
    // Waits until the server has handled every request sent so far.
    void sync();
    // Errors seen so far; sync() first to count those of requests just sent.
    unsigned long errors() const { return errors_; }
    const std::string& lastError() const { return lastError_; }

    // Called by the process-wide error handler.
    void recordError(int code, int request, XId resource, const std::string& text);

    // Runs when the server goes, before Xlib ends the program (a message
    // says so on standard error first).
    void setLostHandler(std::function<void()> handler) { lost_ = std::move(handler); }
    void lost();

    // Gives up the connection without a word to the server: a forked child
    // shares the socket with its parent and must leave it alone.
    void abandon();

private:
    explicit X11Connection(_XDisplay* display) : display_(display) {}
    _XDisplay* display_;
    std::map<std::string, XId> atoms_;
    unsigned long errors_ = 0;
    std::string lastError_;
    std::function<void()> lost_;
};

}  // namespace platform::x11
