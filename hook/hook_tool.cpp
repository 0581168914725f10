/*
 * Runs the resident process behind the hot key: it takes a lock, arranges to be woken by stop
 * signals, loads the hook library, makes a hidden window, sets the keyboard hook and then waits
 * for messages. Other programs reach it through that window, whose procedure calls into the
 * library by way of exports. A stop signal and a release message both lead to PostQuitMessage, so
 * the hook is taken down in one place, after the loop.
 */
#include "hook_tool.h"

#include "core/message_catalog.h"
#include "hotclaw.h"
#include "shared_state.h"
#include "platform/kernel/exec.h"
#include "platform/user/desktop_ids.h"
#include "platform/win16.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Numbers of texts in the catalog's HOOK section, not exit statuses: kNoDesktop is 5, yet run()
// returns 1 after saying it.
constexpr int kAlreadyRunning = 1;
constexpr int kKeyNotHeld = 2;
constexpr int kNoLibrary = 3;
constexpr int kNoFolder = 4;
constexpr int kNoDesktop = 5;

volatile sig_atomic_t stopRequested = 0;
// The self-pipe a stop signal writes to, so the message wait wakes for it.
int stopWriteEnd = -1;

// Runs inside a signal, so it only sets a flag and calls write(), which is allowed there. The flag
// goes first: whoever reads the byte finds it set.
void onStopSignal(int) {
    stopRequested = 1;
    if (stopWriteEnd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(stopWriteEnd, &byte, 1);
    }
}

// What the hidden window's procedure reaches; set while run() runs.
struct Exports {
    hotclaw::SetHotKeyProc setHotKey = nullptr;
    hotclaw::HookErrorProc hookError = nullptr;
    hotclaw::GetFocusWndProc focusWindow = nullptr;
};
Exports exports;

LRESULT toolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case hotclaw::kHookReloadMessage: {
        // The result travels back to the program that sent the message: 0 tells it that the key
        // now in the settings could not be had.
        const int held = exports.setHotKey ? exports.setHotKey() : 0;
        if (!held && exports.hookError) std::fprintf(stderr, "hook: %s\n", exports.hookError());
        return held;
    }
    case hotclaw::kHookReleaseMessage:
        PostQuitMessage(0);
        return 1;
    case hotclaw::kHookFocusCheckMessage: {
        // The value asked about is only compared, never used as a handle.
        const HWND focus(exports.focusWindow ? exports.focusWindow() : WORD(0));
        return focus && platform::desktopIdOfWindow(focus) == static_cast<std::uint32_t>(lParam) ? 1 : 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void HookTool::say(int number, const std::string& argument) {
    // The tool runs without a terminal or window of its own: its words go to
    // standard error, where the session keeps them.
    std::string text;
    messages_.fetchText("HOOK", number, text);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    std::fprintf(stderr, "hook: %s\n", text.c_str());
}

// False has two meanings, told apart by lockFd_: still -1 when no lock file could be opened, which
// has been reported by then, and a real descriptor when another process holds the lock.
bool HookTool::holdInstanceLock() {
    std::string why;
    const std::string folder = hotclaw::SharedState::runtimeFolder(why);
    if (folder.empty()) {
        say(kNoFolder, why);
        return false;
    }
    const char* display = std::getenv("DISPLAY");
    std::string name = hotclaw::SharedState::fileNameFor(display ? display : "");
    // The name must contain ".state", or replace() throws: "x.state" becomes "x.lock".
    name.replace(name.rfind(".state"), 6, ".lock");
    lockFd_ = open((folder + "/" + name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        say(kNoFolder, folder + "/" + name + ": " + std::strerror(errno));
        return false;
    }
    // Held until the process ends, however it ends.
    return flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

int HookTool::pressed() {
    HWND tool = FindWindow(hotclaw::kHookToolClass, nullptr);
    if (!tool) return 1;
    return PostMessage(tool, hotclaw::kHookPressedMessage, 0, 0) ? 0 : 1;
}

int HookTool::run() {
    // Keys are taken from other programs only on a desktop's display.
    const char* display = std::getenv("DISPLAY");
    const char* backend = std::getenv("QUILLERY_DISPLAY");
    if (!display || !*display || (backend && std::strcmp(backend, "headless") == 0)) {
        say(kNoDesktop);
        return 1;
    }
    if (lockFd_ < 0 && !holdInstanceLock()) {
        if (lockFd_ < 0) return 1;
        say(kAlreadyRunning);
        return 0;
    }
    // The tool sleeps until something happens: a key, a message, a signal
    // (through this pipe) or a started program's end (the platform's wait).
    int stopPipe[2] = {-1, -1};
    // Non-blocking, so a full pipe cannot stall the signal handler and the drain below stops once
    // the pipe is empty.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0) stopWriteEnd = stopPipe[1];
    // Covers every return below. The signal handler stays installed after run(), so stopWriteEnd
    // is cleared before the descriptors close; a late signal then writes nowhere.
    struct PipeCloser {
        int* ends;
        ~PipeCloser() {
            platform::watchDescriptor(-1, nullptr);
            stopWriteEnd = -1;
            for (int i = 0; i < 2; ++i)
                if (ends[i] >= 0) ::close(ends[i]);
        }
    } closer{stopPipe};
    if (stopPipe[0] >= 0) {
        const int readEnd = stopPipe[0];
        platform::watchDescriptor(readEnd, [readEnd] {
            char drained[16];
            while (::read(readEnd, drained, sizeof drained) > 0) {
            }
            if (stopRequested) PostQuitMessage(0);
        });
    }
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    const HINSTANCE library = LoadLibrary("hotclaw.dll");
    // LoadLibrary reports failure as an error number below 32, not as null, so the message can
    // quote it.
    if (library.value < 32) {
        say(kNoLibrary, std::to_string(library.value));
        return 1;
    }
    auto setHook = reinterpret_cast<hotclaw::SetHookProc>(GetProcAddress(library, "SETHOOK"));
    auto clearHook = reinterpret_cast<hotclaw::ClearHookProc>(GetProcAddress(library, "CLEARHOOK"));
    exports.setHotKey = reinterpret_cast<hotclaw::SetHotKeyProc>(GetProcAddress(library, "SETHOTKEY"));
    exports.hookError = reinterpret_cast<hotclaw::HookErrorProc>(GetProcAddress(library, "HOOKERROR"));
    exports.focusWindow = reinterpret_cast<hotclaw::GetFocusWndProc>(GetProcAddress(library, "GETFOCUSWND"));
    // GETFOCUSWND may be missing: the window procedure then answers 0 to each focus check.
    if (!setHook || !clearHook || !exports.setHotKey || !exports.hookError) {
        say(kNoLibrary, "SETHOOK");
        FreeLibrary(library);
        return 1;
    }

    WNDCLASS wc{};
    wc.lpfnWndProc = toolWindowProc;
    wc.lpszClassName = hotclaw::kHookToolClass;
    RegisterClass(&wc);
    HWND window = CreateWindow(hotclaw::kHookToolClass, "Quillery hook", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(),
                               HINSTANCE(), nullptr);

    if (!setHook(WH_KEYBOARD, "MSGKEYBOARDFUNC")) {
        say(kKeyNotHeld, exports.hookError());
        DestroyWindow(window);
        FreeLibrary(library);
        return 2;
    }
    MSG m;
    // A signal landing between the flag's test and GetMessage is not lost: its byte waits in the
    // pipe, the watcher posts the quit message, and GetMessage returns 0.
    while (!stopRequested && GetMessage(&m, HWND(), 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The hook's procedure and the exports are code inside the library, so both are given up
    // before it is freed.
    clearHook(WH_KEYBOARD);
    DestroyWindow(window);
    exports = Exports{};
    FreeLibrary(library);
    return 0;
}
