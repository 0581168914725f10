// The hook library's work in one process: the keyboard hook that watches for
// the hot key, the start or raising of the main program, and the playing of
// queued key events. The exports (hotclaw.h) call the one instance.
//
// What must be the same in every process (the hot key, the remembered focus
// window, the play queue) lives in the shared state; what belongs to the
// hook alone (the grab, the decision taken at a key's press, the program it
// started) stays in the process that holds the hook, the hook tool.
#pragma once

#include "shared_state.h"

#include "platform/user/hooks.h"
#include "platform/win16_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hotclaw {

class HookLibrary {
public:
    // How the main program is started and told apart while it runs; tests
    // put their own here.
    struct Launcher {
        // Starts the program with these arguments: an instance of at least 32, else an error below 32.
        std::function<HINSTANCE(const std::string& program, const std::vector<std::string>& arguments)> start;
        std::function<bool(HINSTANCE)> running;
    };

    static HookLibrary& instance();
    HookLibrary();
    ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    int setHotKey();
    HWND focusWindow();
    int setHook(int filterType, const char* procedureName);
    LRESULT sendChar(int code, WPARAM wParam, LPARAM lParam);
    void enable();
    BOOL clearHook(int filterType);
    LRESULT keyboard(int code, WPARAM virtualKey, LPARAM keyData);
    int playKey(UINT message, WPARAM virtualKey, int extended);

    // Why the last SETHOOK or SETHOTKEY failed, for the hook tool to say.
    const std::string& lastError() const { return lastError_; }
    // The folder the library finds quilldex and quilldex.ini in (by default its own).
    void setLibraryFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& libraryFolder();
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // The key and modifiers (1 Alt, 2 Ctrl, 4 Shift) the hook watches for.
    WORD hotKey() const { return hotKey_; }
    WORD hotKeyModifiers() const { return modifiers_; }
    // Back to the state at load: no hook, no grab, no shared state (tests).
    void reset();

private:
    enum class Taken : std::uint8_t { No, Raise, Start, Ignore };
    bool shared(std::string& why);
    bool readHotKey(WORD& key, WORD& modifiers);
    bool regrab(WORD key, WORD modifiers);
    bool modifiersMatch() const;
    bool captionAllows();
    bool startPending();
    void startMainProgram(unsigned long keyTime);
    bool raiseMainProgram();
    bool beginPlaying(SharedLayout& s);
    std::string settingsFile();

    SharedState shared_;
    std::string folder_;
    Launcher launcher_;
    std::string lastError_;
    HHOOK keyboardHook_;
    HOOKPROC keyboardProc_ = nullptr;
    bool grabbed_ = false;
    WORD hotKey_ = 0;
    WORD modifiers_ = 0;
    // The decision taken at each key's press, kept for its repeats and release.
    std::array<Taken, 256> taken_{};
    std::array<unsigned long, 256> pressTime_{};
    HINSTANCE started_;
    DWORD startedAt_ = 0;
    // The focus at the last start by hot key, as this process's handle: it
    // names no window once that window has gone, whatever gets its id.
    HWND startFocus_;
    HHOOK playHook_;
};

}  // namespace hotclaw
