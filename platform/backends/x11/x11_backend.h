// The X11 display: one X window per top-level surface, input from the X
// server, the CLIPBOARD selection, and other programs' windows.
//
// Our windows carry no window-manager decorations (the platform draws its
// own caption and frame), take the place the program gives them
// (USPosition), and name their owner with WM_TRANSIENT_FOR.
#pragma once

#include "../backend.h"
#include "x11_clipboard.h"
#include "x11_connection.h"
#include "x11_desktop.h"
#include "x11_key_grabber.h"
#include "x11_key_translator.h"
#include "peer_channel.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>

union _XEvent;

namespace platform::x11 {

class X11Backend : public Backend {
public:
    // Null with the reason when the display named by $DISPLAY (or `display`)
    // cannot be opened or cannot show our pixels.
    // A program started with DESKTOP_STARTUP_ID takes the time in it as its
    // user time and removes the variable, so it goes no further.
    static std::unique_ptr<X11Backend> open(std::string& why, const char* display = nullptr);
    // The X time in a startup id ("<anything>_TIME<digits>"), 0 when it has
    // none or it is not a 32-bit number.
    static unsigned long startupTime(const char* startupId);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    const char* name() const override { return "x11"; }
    bool seen() const override { return true; }
    std::vector<std::string> sameDesktopEnvironment() const override;
    void setLostHandler(std::function<void()> handler) override { connection_->setLostHandler(std::move(handler)); }
    bool inputCanCome() const override { return true; }
    ForeignId desktopIdOf(SurfaceId id) const override { return static_cast<ForeignId>(windowOf(id)); }
    BackendKeyGrabs& keyGrabs() override { return *keyGrabber_; }
    SIZE screenSize() const override;
    double desktopDpi() const override;
    SurfaceId createSurface(const RECT& where, const SurfaceHints& hints) override;
    void configureSurface(SurfaceId id, const RECT& where, bool visible) override;
    void setSurfaceTitle(SurfaceId id, const std::string& title) override;
    void destroySurface(SurfaceId id) override;
    void restack(const std::vector<SurfaceId>& frontToBack) override;
    void present(SurfaceId id, const PixelView& frame, const RECT& damaged) override;
    bool waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) override;
    DWORD now() const override;
    void setCursor(CursorShape shape) override;
    void beep() override;
    BackendClipboard& clipboard() override { return *clipboard_; }
    BackendDesktop& desktop() override { return *desktop_; }

    X11Connection& connection() { return *connection_; }
    X11Clipboard& x11Clipboard() { return *clipboard_; }
    X11Desktop& x11Desktop() { return *desktop_; }
    // The keys a keyboard hook takes from every program.
    X11KeyGrabber& keyGrabber() { return *keyGrabber_; }
    // The X window showing a surface (0 for none).
    XId windowOf(SurfaceId id) const;
    // The Latin-1 character of the last key press, below 0 when it typed none.
    int lastCharacter() const { return lastCharacter_; }
    // Brings our surface to the front with the keyboard focus, through the
    // window manager where one runs; `time` is that of the user's request
    // (the hot key), so focus-stealing prevention lets it through.
    void setFocusOnShow(SurfaceId id, bool takesFocus) override;
    void activateSurface(SurfaceId id, unsigned long time) override;
    // The time of the event that started or raised the program (the hot
    // key's, passed on by the hook); new windows carry it as their user time.
    void setUserTime(unsigned long time) override;
    // GetKeyState for keys pressed while no window of ours has the focus.
    BYTE serverKeyState(WORD virtualKey) { return desktop_->typist().keyState(virtualKey); }
    // The socket our other programs reach this one by, opened on first use
    // (null, with the reason, when it cannot be had). A wait for input
    // answers them and returns, so what they posted is seen at once.
    PeerChannel* peers(std::string& why) override;
    // The server time of the last input event.
    unsigned long lastEventTime() const { return lastEventTime_; }

private:
    explicit X11Backend(std::unique_ptr<X11Connection> connection);
    bool translate(_XEvent& event, BackendEvent& out);
    SurfaceId surfaceOf(XId window) const;
    bool windowManagerRuns();
    void setTitle(XId window, const std::string& title);
    // The window's _NET_WM_USER_TIME: the last user time, or 0 when it must not take the focus as it appears.
    void writeUserTime(XId window, bool takesFocus);
    void setPlacement(XId window, const RECT& where);
    unsigned long cursorFor(CursorShape shape);
    unsigned long pixelOf(std::uint32_t rgb) const;

    struct Shown {
        XId window = 0;
        RECT where{};
        bool mapped = false;
        bool dropDown = false;
        // The request number of our last move or resize: the server's
        // reports of the window from before it are out of date.
        unsigned long placedBySerial = 0;
        // Our moves not yet seen done; a window manager carries them out
        // late, when we may have asked for others since.
        std::deque<RECT> asked;
        bool whereTold = false;  // `where` is a place the display chose and we told USER of
    };
    bool placedByDisplay(_XEvent& event, BackendEvent& out);

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<X11KeyGrabber> keyGrabber_;
    std::unique_ptr<X11KeyTranslator> keyTranslator_;
    std::map<SurfaceId, Shown> surfaces_;
    SurfaceId next_ = 0;
    void* gc_ = nullptr;  // GC
    bool directPixels_ = false;  // the visual takes 0x00RRGGBB words as they are
    unsigned long redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
    int depth_ = 24;
    std::map<int, unsigned long> cursors_;
    CursorShape cursor_ = CursorShape::Arrow;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int lastCharacter_ = -1;
    unsigned long lastEventTime_ = 0;
    unsigned long userTime_ = 0;
    std::deque<BackendEvent> ready_;
    // Our last request to give one of our surfaces the keyboard, until the
    // display reports that surface focused: the window manager's reports of
    // focus it gave our other windows meanwhile come from events older than
    // the request (a window it mapped, one that went) and are not followed.
    struct AskedFocus {
        SurfaceId surface = 0;
        unsigned long serial = 0;  // the request's number on our connection
        std::chrono::steady_clock::time_point at;
    };
    AskedFocus askedFocus_;
    bool overtakenByOurRequest(SurfaceId reported, unsigned long serial);
    std::unique_ptr<PeerChannel> peers_;
};

}  // namespace platform::x11
