/*
 * Owns and reads the X CLIPBOARD selection through one small window that is never mapped. The text
 * is kept as Latin-1 without the carriage return of a line end: setText() strips it, and both
 * text() and readText() put it back for the caller. Other programs' requests come in through
 * handleEvent(), which the owner of the event loop has to feed, while reads pull their own replies
 * straight from the queue with waitFor(). When a clipboard that is to outlive the program is
 * destroyed while still owning the selection, a forked child takes the text over on a connection
 * of its own and serves it until another program claims the selection.
 */
#include "x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace platform::x11 {

namespace {

// Steady time, so a change of the wall clock cannot stretch or cut short a wait.
long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A read of another program's text ends here: the largest block the
// platform's memory gives, and a few seconds in all, however the owner
// sends it (an INCR transfer that never ends must not hold the program).
constexpr std::size_t kMaxReadBytes = 16 * 1024 * 1024 - 64 * 1024;
constexpr long kMaxReadMs = 5000;

// The keeper has nobody to tell when the server goes: it just ends.
int keeperLostServer(Display*) { _exit(0); }

}  // namespace

X11Clipboard::X11Clipboard(X11Connection& connection) : connection_(connection) {
    Display* d = connection_.display();
    XSetWindowAttributes a{};
    // Selection events arrive without being asked for, but PropertyNotify does not: without this
    // mask serverTime() would time out and a read in pieces would never see the next one.
    a.event_mask = PropertyChangeMask;
    a.override_redirect = True;
    window_ = XCreateWindow(d, connection_.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask | CWOverrideRedirect, &a);
}

X11Clipboard::~X11Clipboard() {
    Display* d = connection_.display();
    if (!d) return;
    // The server is asked as well as owned_, because a SelectionClear may still lie unread in the
    // queue; a keeper started then would take the selection back from its new owner.
    if (owned_ && keepAfterExit_ && XGetSelectionOwner(d, connection_.atom("CLIPBOARD")) == window_)
        handOverToKeeper();
    XDestroyWindow(d, window_);
    XFlush(d);
}

std::string X11Clipboard::latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes cover all of 0x80 to 0xFF: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
            // 0x29).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string X11Clipboard::utf8ToLatin1(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character. Such a byte, a sequence cut off by the end of the text and one with a
        // bad continuation byte each give one '?' and advance by a single byte, so decoding picks
        // up again at the next good lead.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. E2 82 AC thus gives 0x20AC, which is above 0xFF and comes out as a
        // single '?'.
        unsigned long code = extra == 0 ? c : (c & (0x3F >> extra));
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) good = false;
            code = (code << 6) | (t & 0x3F);
        }
        if (!good) {
            out += '?';
            ++i;
            continue;
        }
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string X11Clipboard::withoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before LF goes; a lone CR is part of the text and stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string X11Clipboard::withCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR is left alone, so text with mixed line ends does not get
        // a doubled CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

unsigned long X11Clipboard::serverTime() {
    Display* d = connection_.display();
    Atom prop = connection_.atom("QUILLERY_TIME");
    // Appending nothing changes no data, yet the server still reports it with a PropertyNotify,
    // and that carries its current time.
    XChangeProperty(d, window_, prop, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // Older notices (of the property a read used) carry older times, which
    // the server would take for a stale claim on the selection.
    XEvent e;
    do {
        // CurrentTime is 0, so after a timeout ownedSince_ is 0 and answer() accepts a request of
        // any time.
        if (!waitFor(PropertyNotify, e, 2000)) return CurrentTime;
    } while (e.xproperty.atom != prop);
    return e.xproperty.time;
}

bool X11Clipboard::take() {
    Display* d = connection_.display();
    ownedSince_ = serverTime();
    XSetSelectionOwner(d, connection_.atom("CLIPBOARD"), window_, ownedSince_);
    // The server ignores a claim with an outdated time without reporting an error, so only reading
    // the owner back shows whether it succeeded.
    owned_ = XGetSelectionOwner(d, connection_.atom("CLIPBOARD")) == window_;
    return owned_;
}

void X11Clipboard::setText(const std::string& text) {
    text_ = withoutCarriageReturns(text);
    served_ = 0;
    take();
}

bool X11Clipboard::waitFor(int type, XEvent& out, int timeoutMs) {
    Display* d = connection_.display();
    long until = nowMs() + timeoutMs;
    for (;;) {
        // Takes just the wanted type for our window and leaves other events queued in order for
        // the main loop. When it finds none it also flushes the output, so the poll below does not
        // wait for the answer to a request still unsent.
        if (XCheckTypedWindowEvent(d, window_, type, &out)) return true;
        long left = until - nowMs();
        if (left <= 0) return false;
        // Any traffic on the connection wakes the poll, not just the awaited event, so the loop
        // looks again and waits only for the time left.
        pollfd p{connection_.fd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

bool X11Clipboard::readSelection(XId selection, XId target, std::string& raw, XId& type, int timeoutMs) {
    Display* d = connection_.display();
    Atom prop = connection_.atom("QUILLERY_CLIP");
    // A value left by an earlier read must not be taken for the answer to this one.
    XDeleteProperty(d, window_, prop);
    XConvertSelection(d, selection, target, prop, window_, CurrentTime);
    XEvent e;
    // A notice with property None is a refusal: there is no owner, or it cannot give this target.
    if (!waitFor(SelectionNotify, e, timeoutMs) || e.xselection.property == None) return false;
    const long until = nowMs() + kMaxReadMs;
    Atom incr = connection_.atom("INCR");
    raw.clear();
    bool incremental = false;
    for (;;) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Passing True deletes the property once it is read whole; in an INCR transfer that
        // deletion is the signal for the owner to write the next piece. The length counts 4-byte
        // units, so up to 64 MiB fits in one read.
        if (XGetWindowProperty(d, window_, prop, 0, 0x1000000, True, AnyPropertyType, &actual, &format, &count,
                               &after, &data) != Success)
            return false;
        // Xlib hands out 32-bit items as longs, so three of them take 24 bytes where a long has 8.
        std::size_t bytes = format == 8 ? count : format == 16 ? count * sizeof(short) : count * sizeof(long);
        if (actual == incr && !incremental) {
            // Large text comes in pieces, each announced by a new value of the property.
            incremental = true;
            if (data) XFree(data);
            continue;
        }
        if (actual != None && !incremental) type = actual;
        if (data) {
            if (raw.size() + bytes > kMaxReadBytes) {
                XFree(data);
                return false;  // more than any text the program takes; the rest is not asked for
            }
            raw.append(reinterpret_cast<const char*>(data), bytes);
            XFree(data);
        }
        // In a piecewise read a missing property only means the next piece is not there yet, and
        // the loop goes on to wait; an empty property that does exist is the end.
        if (!incremental) return actual != None;
        if (bytes == 0 && actual != None) return true;  // the empty piece ends it
        if (actual != None) type = actual;
        XEvent p;
        do {
            // Each wait gets at most a second, and all of them together end at `until`: with 300
            // ms left, the wait is 300 ms.
            const long left = std::min(1000L, until - nowMs());
            if (left <= 0 || !waitFor(PropertyNotify, p, static_cast<int>(left))) return false;
        } while (p.xproperty.atom != prop || p.xproperty.state != PropertyNewValue);
    }
}

bool X11Clipboard::text(std::string& out) {
    Display* d = connection_.display();
    Window owner = XGetSelectionOwner(d, connection_.atom("CLIPBOARD"));
    // Our own text is returned directly. Asking through the server would time out, since waitFor()
    // leaves our SelectionRequest unanswered in the queue.
    if (owner == window_ && owned_) {
        out = withCarriageReturns(text_);
        return true;
    }
    owned_ = false;
    if (owner == None) return false;
    return readText(connection_.atom("CLIPBOARD"), out, 1000);
}

bool X11Clipboard::readText(XId selection, std::string& out, int timeoutMs) {
    std::string raw;
    XId type = 0;
    // UTF8_STRING is tried first and its type checked, since an owner may reply with another one;
    // STRING, already Latin-1, is the fallback. The timeout applies to each request, so an owner
    // that never answers costs it twice.
    if (readSelection(selection, connection_.atom("UTF8_STRING"), raw, type, timeoutMs) &&
        type == connection_.atom("UTF8_STRING")) {
        out = withCarriageReturns(utf8ToLatin1(raw));
        return true;
    }
    if (readSelection(selection, XA_STRING, raw, type, timeoutMs)) {
        out = withCarriageReturns(raw);
        return true;
    }
    return false;
}

bool X11Clipboard::selectedText(std::string& out, int timeoutMs, std::size_t maxBytes) {
    if (XGetSelectionOwner(connection_.display(), XA_PRIMARY) == None) return false;
    std::string text;
    if (!readText(XA_PRIMARY, text, timeoutMs)) return false;
    // One byte is one character here, so the cut cannot split a character; the added CRs count
    // towards maxBytes.
    if (text.size() > maxBytes) text.resize(maxBytes);
    out = std::move(text);
    return true;
}

void X11Clipboard::answer(XEvent& event) {
    Display* d = connection_.display();
    XSelectionRequestEvent& r = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    Atom property = r.property == None ? r.target : r.property;  // obsolete clients name no property
    Atom utf8 = connection_.atom("UTF8_STRING");
    Atom textAtom = connection_.atom("TEXT");
    Atom targets = connection_.atom("TARGETS");
    Atom timestamp = connection_.atom("TIMESTAMP");
    // A request dated before our claim was meant for the previous owner and is refused.
    bool ours = owned_ && r.selection == connection_.atom("CLIPBOARD") &&
                (r.time == CurrentTime || r.time >= ownedSince_);
    // A property change larger than one request would be refused by the server.
    long limit = XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
    // The limit is in 4-byte units, and 256 bytes are kept back for the request's own header:
    // 65535 units leave 261884 bytes. Text above that is refused by leaving reply.property at
    // None.
    std::size_t maxBytes = static_cast<std::size_t>(limit) * 4 - 256;
    if (ours) {
        if (r.target == targets) {
            Atom list[] = {targets, timestamp, utf8, XA_STRING, textAtom};
            XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 5);
            reply.property = property;
        } else if (r.target == timestamp) {
            // Format 32 data is passed to Xlib as longs, whatever their size.
            long t = static_cast<long>(ownedSince_);
            XChangeProperty(d, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&t), 1);
            reply.property = property;
        } else if (r.target == utf8 || r.target == XA_STRING || r.target == textAtom) {
            std::string data = r.target == utf8 ? latin1ToUtf8(text_) : text_;
            Atom type = r.target == utf8 ? utf8 : XA_STRING;
            if (data.size() <= maxBytes) {
                XChangeProperty(d, r.requestor, property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.property = property;
                ++served_;
            }
        }
    }
    // The reply goes out on refusal too, or the requestor would wait for its timeout. It follows
    // the property write, so the data is in place when the notice arrives.
    XEvent out{};
    out.xselection = reply;
    // A requestor that died meanwhile only costs a recorded BadWindow.
    XSendEvent(d, r.requestor, False, NoEventMask, &out);
    XFlush(d);
}

bool X11Clipboard::handleEvent(XEvent& event) {
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_) return false;
        answer(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window_) return false;
        if (event.xselectionclear.selection == connection_.atom("CLIPBOARD")) owned_ = false;
        return true;
    // Other events of our window, such as property notices left over from reads, are claimed here
    // and go no further.
    default: return event.xany.window == window_;
    }
}

void X11Clipboard::handOverToKeeper() {
    Display* d = connection_.display();
    std::string displayName = DisplayString(d);
    // The child inherits a copy of the output buffer, so it is emptied before the fork.
    XFlush(d);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // The child never returns from this function: every path ends in _exit, which skips the exit
    // handlers and destructors copied from the parent.
    pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    if (child == 0) {
        // Away from the parent's terminal and pipes: whoever waits for the
        // parent's output must not wait for the keeper too.
        ::setsid();
        ::signal(SIGHUP, SIG_IGN);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        // sysconf gives -1 when there is no fixed limit, and a huge one would make the closing
        // loop crawl.
        long maxFd = ::sysconf(_SC_OPEN_MAX);
        if (maxFd < 0 || maxFd > 65536) maxFd = 65536;
        for (int fd = 3; fd < maxFd; ++fd)
            if (fd != ready[1]) ::close(fd);
        connection_.abandon();  // the parent's socket is not ours to speak on
        std::string why;
        auto own = X11Connection::open(displayName.c_str(), why);
        if (!own) _exit(0);
        XSetIOErrorHandler(keeperLostServer);
        X11Clipboard keeper(*own);
        keeper.setText(text_);
        // Exiting closes the write end of the pipe, which ends the parent's wait at once.
        if (!keeper.owns()) _exit(0);
        keeper.serveUntilTaken(ready[1]);
    }
    ::close(ready[1]);
    // Wait until the keeper holds the selection, so that no moment passes in
    // which nobody offers the text.
    pollfd p{ready[0], POLLIN, 0};
    ::poll(&p, 1, 5000);
    ::close(ready[0]);
    owned_ = false;
}

void X11Clipboard::serveUntilTaken(int readyFd) {
    Display* d = connection_.display();
    // The claim has to be processed by the server before the byte releases the parent, which then
    // destroys its own window.
    XSync(d, False);
    char one = 1;
    if (::write(readyFd, &one, 1) < 0) {
        // The parent gave up waiting; serving goes on all the same.
    }
    ::close(readyFd);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        handleEvent(e);
        // handleEvent() clears owned_ on SelectionClear: another program has the clipboard now,
        // and the keeper's work is done.
        if (!owned_) _exit(0);
    }
}

}  // namespace platform::x11
