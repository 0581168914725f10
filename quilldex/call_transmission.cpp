#include "call_transmission.h"

#include "hook_library.h"

#include "core/config.h"
#include "core/message_catalog.h"
#include "ui/window_helpers.h"

#include <cstring>
#include <memory>
#include <ctime>

namespace {

constexpr LPARAM kCharParam = static_cast<LPARAM>(0xC0000001u);
constexpr LPARAM kEnterDown = static_cast<LPARAM>(0x001C0001u);
constexpr LPARAM kEnterUp = static_cast<LPARAM>(0xC01C0001u);
// The focus is looked at again every this many characters while typing.
constexpr std::size_t kFocusCheckEvery = 16;
constexpr int kPollMs = 10;
// Characters a POST tick sends.
constexpr std::size_t kCharsPerTick = 4;
// QUILLDEX messages: the call not typed (and why), the desktop refusing all typing.
constexpr int kNotTyped = 21;
constexpr int kTypingRefused = 19;

void sleepMs(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

void pumpQueue() {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

bool registered() {
    WNDCLASS probe;
    return GetClassInfo(GetModuleHandle(nullptr), CallTransmission::kClassName, &probe);
}

}  // namespace

std::string textForTarget(const std::string& call, bool terminal) {
    std::string out;
    out.reserve(call.size());
    for (std::size_t i = 0; i < call.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(call[i]);
        if (c == '\r' || c == '\n') {
            if (terminal) out += ' ';
            else if (c == '\r' || i == 0 || call[i - 1] != '\r') out += '\r';
            continue;
        }
        if (c < 32 || c == 127) continue;
        out += static_cast<char>(c);
    }
    return out;
}

CallTransmission::CallTransmission(Start what) : WindowObject(Lifetime::EndsWithWindow), what_(std::move(what)) {
    text_ = textForTarget(what_.call, what_.pasteKey.terminal);
}

CallTransmission* CallTransmission::current() {
    if (!registered()) return nullptr;
    return attached<CallTransmission>(FindWindow(kClassName, nullptr));
}

bool CallTransmission::start(Start what) {
    if (!registered()) RegisterAppClass(kClassName, procedure);
    std::unique_ptr<CallTransmission> t(new CallTransmission(std::move(what)));
    HWND w = t->makeWindow(kClassName, "", WS_POPUP, 0, 0, 1, 1, HWND());
    if (!w) {
        // Without a window there is no timer and no clipboard owner of ours:
        // the call goes on the clipboard for the main window and the program ends.
        CopyTextToClipboard(t->what_.mainWindow, t->what_.call.c_str());
        if (IsWindow(t->what_.mainWindow)) PostMessage(t->what_.mainWindow, WM_CLOSE, 0, 0);
        return false;
    }
    t.release();  // the window has it now
    // Begun from the message loop: the caller (a button, a key in the call
    // line) is done and its window gone before anything waits or pumps.
    PostMessage(w, kBeginMessage, 0, 0);
    return true;
}

LRESULT CallTransmission::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimerId) tick();
        return 0;
    case kBeginMessage:
        if (stage_ == Stage::Idle) begin();
        return 0;
    case WM_DESTROY:
        KillTimer(window_, kTimerId);
        // Gone before the end (the display went, or someone closed it): the
        // program must not stay behind hidden.
        if (stage_ != Stage::Done) {
            if (IsWindow(what_.mainWindow)) PostMessage(what_.mainWindow, WM_CLOSE, 0, 0);
            else PostQuitMessage(0);
        }
        return 0;
    default:
        return DefWindowProc(window_, message, wParam, lParam);
    }
}

bool CallTransmission::setTimer(UINT ms) {
    if (SetTimer(window_, kTimerId, ms ? ms : 1, nullptr) == kTimerId) return true;
    // No timer, no transmission: say so and end rather than stay hidden.
    CopyTextToClipboard(window_, what_.call.c_str());
    if (what_.messages) what_.messages->show(HWND(), "QUILLDEX", 22);
    finish();
    return false;
}

bool CallTransmission::targetReady() {
    HWND t = what_.target;
    if (!t || !IsWindow(t)) return false;
    // With no window of ours holding the focus, GetFocus names the other
    // program's window that has the keyboard, as the display sees it; a
    // display that cannot tell gives 0, and then the window we activated
    // last is the one the keys reach.
    SetFocus(HWND());
    HWND holder = GetFocus();
    if (holder) displayTellsFocus_ = true;
    if (displayTellsFocus_) return holder == t;
    return GetActiveWindow() == t;
}

bool CallTransmission::waitForTarget() {
    HWND t = what_.target;
    if (!t || !IsWindow(t)) return false;
    SetActiveWindow(t);
    SetFocus(t);
    bool ready = false;
    for (int waited = 0; waited <= kFocusWaitMs; waited += kPollMs) {
        pumpQueue();
        if (!IsWindow(t)) return false;
        SetFocus(HWND());
        HWND holder = GetFocus();
        if (holder) displayTellsFocus_ = true;
        if (holder == t) {
            ready = true;
            break;
        }
        // A display that names no window at all has to be taken at its word
        // for the window activated last, once the wait is over.
        if (holder) ready = false;
        sleepMs(kPollMs);
    }
    if (!ready && !displayTellsFocus_) ready = GetActiveWindow() == t;
    // Keys played into the system go to the focus as recorded here.
    if (ready && !displayTellsFocus_) SetFocus(t);
    return ready;
}

void CallTransmission::begin() {
    if (!waitForTarget()) {
        giveUp(IsWindow(what_.target) ? "the editor window does not take the keyboard."
                                      : "the editor window is gone.");
        return;
    }
    switch (what_.options.method) {
    case kTransmitSend:
        for (cursor_ = 0; cursor_ < text_.size(); ++cursor_) {
            if (cursor_ % kFocusCheckEvery == 0 && cursor_ && !targetReady()) {
                giveUp("the editor window lost the keyboard.");
                return;
            }
            sendCharacter(text_[cursor_]);
        }
        endTyping();
        return;
    case kTransmitPost:
        stage_ = Stage::Pacing;
        setTimer(what_.options.paceInterval);
        return;
    case kTransmitClip:
        if (what_.pasteKey.keys == PasteKey::Keys::Type || !what_.hook || !what_.hook->loaded()) {
            // Typing where pasting would not work (or cannot be played).
            typing_ = true;
            stage_ = Stage::Pacing;
            setTimer(what_.options.paceInterval);
            return;
        }
        if (what_.options.restoreUserClipboard && !what_.includeText) {
            std::string previous = userClipboardText();
            if (!previous.empty()) restore_ = previous;
        }
        if (what_.includeText) restore_ = what_.includeText;
        if (!CopyTextToClipboard(window_, text_.c_str())) {
            typing_ = true;
            restore_.reset();
            stage_ = Stage::Pacing;
            setTimer(what_.options.paceInterval);
            return;
        }
        pumpQueue();
        stage_ = Stage::Armed;
        setTimer(what_.options.paceInterval);
        return;
    default:
        finish();
        return;
    }
}

void CallTransmission::tick() {
    // The pace timer runs on between ticks, so the time a tick takes does
    // not add to the pace; the other stages set theirs anew.
    if (stage_ != Stage::Pacing) KillTimer(window_, kTimerId);
    switch (stage_) {
    case Stage::Pacing:
        if (IsTypingRefused()) {
            refused();
            return;
        }
        // Looked at as often as SEND looks (the display itself checks at each typing).
        if (cursor_ % kFocusCheckEvery == 0 && !targetReady()) {
            giveUp("the editor window is gone or lost the keyboard.");
            return;
        }
        for (std::size_t n = 0; n < kCharsPerTick && cursor_ < text_.size(); ++n) sendCharacter(text_[cursor_++]);
        if (cursor_ >= text_.size()) endTyping();
        return;
    case Stage::Armed:
        if (!targetReady()) {
            giveUp("the editor window is gone or lost the keyboard.");
            return;
        }
        if (!displayTellsFocus_) SetFocus(what_.target);
        // Requests before the keys (a clipboard manager copying what was
        // just set) are not the target's.
        requestsKnown_ = GetClipboardTextRequests(&requestsBeforeKeys_) != FALSE;
        playPasteKeys();
        pumpQueue();
        stage_ = Stage::Pasted;
        setTimer(what_.options.pasteWait);
        return;
    case Stage::Pasted: {
        if (IsTypingRefused()) {
            // The paste keys were lost: the call stays on the clipboard, nothing goes back.
            refused();
            return;
        }
        // The paste wait is a minimum: where the display can tell, the text
        // stays until the target has asked for it (for a while at most).
        DWORD requests = 0;
        const bool taken = !requestsKnown_ || (GetClipboardTextRequests(&requests) && requests > requestsBeforeKeys_);
        if (!taken && waitedForRequestMs_ < kPasteRequestWaitMs) {
            waitedForRequestMs_ += kPollMs * 2;
            setTimer(kPollMs * 2);
            return;
        }
        if (restore_) CopyTextToClipboard(window_, restore_->c_str());
        finish();
        return;
    }
    default:
        return;
    }
}

void CallTransmission::sendCharacter(char c) {
    HWND t = what_.target;
    if (c == '\r') {
        SendMessage(t, WM_KEYDOWN, VK_RETURN, kEnterDown);
        SendMessage(t, WM_KEYUP, VK_RETURN, kEnterUp);
        return;
    }
    SendMessage(t, WM_CHAR, static_cast<unsigned char>(c), kCharParam);
}

void CallTransmission::playPasteKeys() {
    HookLibrary& hook = *what_.hook;
    const bool ctrlHeld = GetKeyState(VK_CONTROL) < 0;
    switch (what_.pasteKey.keys) {
    case PasteKey::Keys::ShiftInsert:
        hook.playKey(WM_KEYDOWN, VK_SHIFT, false);
        hook.playKey(WM_KEYDOWN, VK_INSERT, true);
        hook.playKey(WM_KEYUP, VK_INSERT, true);
        hook.playKey(WM_KEYUP, VK_SHIFT, false);
        return;
    case PasteKey::Keys::CtrlShiftV:
    case PasteKey::Keys::CtrlV: {
        const bool shift = what_.pasteKey.keys == PasteKey::Keys::CtrlShiftV;
        if (!ctrlHeld) hook.playKey(WM_KEYDOWN, VK_CONTROL, false);
        if (shift) hook.playKey(WM_KEYDOWN, VK_SHIFT, false);
        hook.playKey(WM_KEYDOWN, 'V', false);
        hook.playKey(WM_KEYUP, 'V', false);
        if (shift) hook.playKey(WM_KEYUP, VK_SHIFT, false);
        // Released also when the user held Ctrl: it must not stay down in the editor.
        hook.playKey(WM_KEYUP, VK_CONTROL, false);
        return;
    }
    case PasteKey::Keys::Type:
        return;
    }
}

std::string CallTransmission::userClipboardText() const {
    std::string text;
    if (!OpenClipboard(window_)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            text.assign(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void CallTransmission::endTyping() {
    // The characters go out as the program looks for input; the display
    // stops typing when the keyboard moves on, and then the user must know.
    pumpQueue();
    if (IsTypingRefused()) {
        refused();
        return;
    }
    if (!targetReady()) {
        giveUp("the editor window lost the keyboard while the call was typed.");
        return;
    }
    // CLIP promises the clipboard, pasted or not: it holds the call, or
    // the include statements Include copied (the user's own text stays
    // when it is to be kept, as nothing replaced it).
    if (typing_) {
        if (what_.includeText) CopyTextToClipboard(window_, what_.includeText->c_str());
        else if (!what_.options.restoreUserClipboard) CopyTextToClipboard(window_, what_.call.c_str());
    }
    finish();
}

void CallTransmission::giveUp(const char* why) { leaveOnClipboard(kNotTyped, why); }

void CallTransmission::refused() { leaveOnClipboard(kTypingRefused, nullptr); }

void CallTransmission::leaveOnClipboard(int message, const char* why) {
    KillTimer(window_, kTimerId);
    CopyTextToClipboard(window_, what_.call.c_str());
    if (what_.messages) {
        if (why) what_.messages->show(HWND(), "QUILLDEX", message, why);
        else what_.messages->show(HWND(), "QUILLDEX", message);
    }
    finish();
}

// Callers touch nothing of the object after this: the window goes, and the object with it.
void CallTransmission::finish() {
    stage_ = Stage::Done;
    KillTimer(window_, kTimerId);
    // Characters for another program go out when the program next looks
    // for input: that must happen before the main window ends the loop.
    pumpQueue();
    if (IsWindow(what_.mainWindow)) PostMessage(what_.mainWindow, WM_CLOSE, 0, 0);
    DestroyWindow(window_);
}
