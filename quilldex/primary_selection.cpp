/*
 * Fetches the X PRIMARY selection over a short-lived connection of its own and, separately,
 * reduces a text to a bare identifier. read asks the selection's owner to put UTF-8 text into a
 * property of a window made for the purpose, waits for SelectionNotify until a deadline, and
 * copies the property out. A missing display, a refusal and a timeout all give an empty string,
 * just as an empty selection does.
 */
#include "primary_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>

namespace {

// Closing the connection also destroys the window made on it, so the early returns in read need no
// cleanup.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

bool usesX() {
    const char* choice = std::getenv("QUILLERY_DISPLAY");
    if (choice && std::strcmp(choice, "headless") == 0) return false;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace

std::string PrimarySelection::read(int timeoutMs, std::size_t maxBytes) {
    if (!usesX()) return {};
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return {};
    Display* d = display.get();
    Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom property = XInternAtom(d, "QUILLERY_PRIMARY", False);
    if (XGetSelectionOwner(d, XA_PRIMARY) == None) return {};
    XConvertSelection(d, XA_PRIMARY, utf8, property, window, CurrentTime);
    XFlush(d);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Events already in Xlib's queue do not make the socket readable, so the queue is emptied
        // before each poll; otherwise the wait could run out with the answer at hand.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != SelectionNotify || e.xselection.requestor != window) continue;
            if (e.xselection.property == None) return {};
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // The property's length is asked for in 32-bit units, rounded up: a limit of 10 bytes
            // asks for 3 units, and the copy below cuts the 12 back to 10.
            long words = static_cast<long>((maxBytes + 3) / 4);
            if (XGetWindowProperty(d, window, property, 0, words, True, AnyPropertyType, &type, &format, &items,
                                   &after, &data) != Success)
                return {};
            std::string text;
            // Only plain text of 8-bit units; an INCR transfer is far longer than any name.
            if (data && format == 8 && (type == utf8 || type == XA_STRING))
                text.assign(reinterpret_cast<const char*>(data), std::min<std::size_t>(items, maxBytes));
            if (data) XFree(data);
            return text;
        }
        // Worked out afresh from the fixed deadline, since other events can end a poll early.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

// Refuses rather than cuts: " foo\n" gives foo, but "A::f" and "foo(" give an empty string, as
// does a word of 300 characters or more.
std::string PrimarySelection::asIdentifier(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
    std::string word = text.substr(begin, end - begin);
    if (word.empty() || word.size() > 299) return {};
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(word[0])) return {};
    for (char c : word)
        if (!letter(c) && !(c >= '0' && c <= '9')) return {};
    return word;
}
