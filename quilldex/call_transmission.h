// Sending the finished call into the editor window that had the focus at
// the hot key: typed at once (SEND), typed four characters a tick (POST),
// or put on the clipboard and pasted with keys played into the system
// (CLIP). Every way ends by closing the main window, which ends the program.
//
// Nothing is typed into a window other than the target: the target must
// still exist and get the keyboard (asked for with the hot key's time,
// waited for up to a second) and keep it while the call goes out. When it
// does not, or the desktop lets no program type into others, the call is
// left on the clipboard and the user is told so.
// Control characters never reach the target.
#pragma once

#include "paste_key_table.h"

#include "platform/win16.h"
#include "ui/window_object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class HookLibrary;
class MessageCatalog;

struct TransmissionOptions {
    std::uint16_t method = 2;        // kTransmitSend, kTransmitPost, kTransmitClip
    std::uint16_t paceInterval = 10; // ms between POST ticks, and before CLIP's keys
    std::uint16_t pasteWait = 10;    // ms at least between the paste keys and the end
    bool restoreUserClipboard = false;
};

// The call as the target may receive it: CR and LF become blanks for a
// terminal, and CR stays the Enter key elsewhere (LF after CR is dropped, a
// lone LF becomes CR); every other character below 32, and 127, is dropped.
std::string textForTarget(const std::string& call, bool terminal);

class CallTransmission : public WindowObject {
public:
    static constexpr const char* kClassName = "quilldexsend";
    static constexpr UINT kTimerId = 1;
    static constexpr UINT kBeginMessage = WM_USER + 40;
    // How long the target may take to get the keyboard, and how long the
    // clipboard waits for the target to ask for the pasted text.
    static constexpr int kFocusWaitMs = 1000;
    static constexpr int kPasteRequestWaitMs = 2000;

    struct Start {
        HWND mainWindow{};
        HWND target{};
        std::string call;
        TransmissionOptions options;
        PasteKey pasteKey;
        // What goes back on the clipboard after a paste: the include text
        // Include copied (first), or the user's clipboard when asked for.
        std::optional<std::string> includeText;
        HookLibrary* hook = nullptr;
        MessageCatalog* messages = nullptr;
    };

    // Starts the transmission; the object lives in a hidden window of its
    // own and ends with it. False when that window could not be made (the
    // call is then on the clipboard and the main window closed).
    static bool start(Start what);

    // The transmission under way (found by its window), null when none.
    static CallTransmission* current();
    bool pasting() const { return stage_ == Stage::Pasted; }
    bool finished() const { return stage_ == Stage::Done; }

private:
    enum class Stage { Idle, Pacing, Armed, Pasted, Done };

    explicit CallTransmission(Start what);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void begin();
    void tick();
    // Whether the target still exists and holds the keyboard.
    bool targetReady();
    bool waitForTarget();
    void sendCharacter(char c);
    bool setTimer(UINT ms);
    void playPasteKeys();
    // The call goes on the clipboard instead; the user hears why.
    void giveUp(const char* why);
    // The desktop took none of the keys: the call goes on the clipboard, and the user hears so.
    void refused();
    void leaveOnClipboard(int message, const char* why);
    // The last characters are out: the target must still have the keyboard.
    void endTyping();
    void finish();
    std::string userClipboardText() const;

    Start what_;
    std::string text_;
    std::size_t cursor_ = 0;
    Stage stage_ = Stage::Idle;
    bool typing_ = false;  // CLIP fell back to typing
    bool displayTellsFocus_ = false;
    // Text requests counted when the paste keys were played, and how long
    // the wait for the target's own request has run.
    DWORD requestsBeforeKeys_ = 0;
    bool requestsKnown_ = false;
    int waitedForRequestMs_ = 0;
    std::optional<std::string> restore_;
};
