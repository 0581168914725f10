// The platform's clipboard text as the X CLIPBOARD selection.
//
// A hidden window of the process owns the selection, so the window that
// opened the platform's clipboard may go at once. Text is kept as the
// platform holds it (8-bit, CR LF) and converted for each request. When the
// owner ends while it still holds the selection, a forked keeper process
// serves the text until another program takes the selection, so text put on
// the clipboard outlives the program as it does on the platform.
#pragma once

#include "../backend.h"
#include "x11_connection.h"

#include <string>

union _XEvent;

namespace platform::x11 {

class X11Clipboard : public BackendClipboard {
public:
    explicit X11Clipboard(X11Connection& connection);
    // Hands the text to a keeper when we still own the selection.
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    void setText(const std::string& text) override;
    bool text(std::string& out) override;
    bool textRequests(unsigned long& count) override {
        count = served_;
        return true;
    }
    // PRIMARY, as Latin-1 with CR LF.
    bool selectedText(std::string& out, int timeoutMs, std::size_t maxBytes) override;

    XId window() const { return window_; }
    bool owns() const { return owned_; }
    // Selection events for the hidden window; true when it was one of ours.
    bool handleEvent(_XEvent& event);
    // A server timestamp, taken from a property change on the hidden window.
    unsigned long serverTime();
    // Whether handing over to a keeper at the end is wanted (tests of the
    // owner alone turn it off).
    void setKeepAfterExit(bool keep) { keepAfterExit_ = keep; }

    // Conversions between the platform's 8-bit text and the selection's.
    static std::string latin1ToUtf8(const std::string& text);
    static std::string utf8ToLatin1(const std::string& text);  // '?' for what Latin-1 lacks
    static std::string withoutCarriageReturns(const std::string& text);  // CR LF -> LF
    static std::string withCarriageReturns(const std::string& text);     // lone LF -> CR LF

private:
    bool take();
    void answer(_XEvent& request);
    bool readSelection(XId selection, XId target, std::string& raw, XId& type, int timeoutMs = 1000);
    bool readText(XId selection, std::string& out, int timeoutMs);
    bool waitFor(int type, _XEvent& out, int timeoutMs);
    void handOverToKeeper();
    [[noreturn]] void serveUntilTaken(int readyFd);

    X11Connection& connection_;
    XId window_ = 0;
    std::string text_;  // LF line ends, 8-bit
    bool owned_ = false;
    unsigned long ownedSince_ = 0;
    bool keepAfterExit_ = true;
    unsigned long served_ = 0;  // text requests answered since setText
};

}  // namespace platform::x11
