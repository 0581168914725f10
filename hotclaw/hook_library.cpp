#include "hook_library.h"

#include "hotclaw.h"
#include "play_queue.h"

#include "core/hot_key_setting.h"
#include "core/ini_location.h"
#include "platform/kernel/exec.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/program_files.h"
#include "platform/kernel/system_info.h"
#include "platform/win16.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace hotclaw {

namespace {

constexpr LPARAM kReleaseBit = static_cast<LPARAM>(1) << 31;
// A started main program that has made no window after this long is taken
// for one that failed, so the hot key starts another.
constexpr DWORD kStartPatienceMs = 10000;

HINSTANCE startByLoadModule(const std::string& program, const std::vector<std::string>& arguments) {
    // One argument, passed as it is: LoadModule never splits it at blanks.
    const std::string commandLine = arguments.empty() ? std::string() : arguments.front();
    const WORD show[2] = {2, SW_SHOWNORMAL};
    LOADPARMS parameters;
    parameters.lpCmdLine = commandLine.c_str();
    parameters.lpCmdShow = show;
    return LoadModule(program.c_str(), &parameters);
}

HookLibrary::Launcher defaultLauncher() {
    return HookLibrary::Launcher{startByLoadModule, [](HINSTANCE started) { return GetModuleUsage(started) > 0; }};
}

bool processAlive(std::int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

unsigned platformModifiers(WORD modifiers) {
    return ((modifiers & kHotKeyShift) ? platform::HookKeyShift : 0u) |
           ((modifiers & kHotKeyCtrl) ? platform::HookKeyControl : 0u) |
           ((modifiers & kHotKeyAlt) ? platform::HookKeyAlt : 0u);
}

// Whether the caption begins with one of the '|'-separated items; a '|' at
// the very end adds no item, an empty item between two matches everything.
bool captionMatches(const std::string& items, const std::string& caption) {
    std::size_t start = 0;
    while (start < items.size()) {
        std::size_t bar = items.find('|', start);
        if (bar == std::string::npos) bar = items.size();
        if (caption.compare(0, bar - start, items, start, bar - start) == 0) return true;
        start = bar + 1;
    }
    return false;
}

}  // namespace

HookLibrary& HookLibrary::instance() {
    // The library's own state in each process it is loaded into.
    static HookLibrary library;
    return library;
}

HookLibrary::HookLibrary() : launcher_(defaultLauncher()) {}

HookLibrary::~HookLibrary() = default;

void HookLibrary::reset() {
    if (keyboardProc_) UnhookWindowsHook(WH_KEYBOARD, keyboardProc_);
    if (playHook_) UnhookWindowsHookEx(playHook_);
    if (grabbed_) platform::unregisterHookKey(hotKey_, platformModifiers(modifiers_));
    shared_.close();
    keyboardHook_ = HHOOK();
    keyboardProc_ = nullptr;
    playHook_ = HHOOK();
    grabbed_ = false;
    hotKey_ = modifiers_ = 0;
    taken_.fill(Taken::No);
    pressTime_.fill(0);
    started_ = HINSTANCE();
    startedAt_ = 0;
    startFocus_ = HWND();
    lastError_.clear();
    folder_.clear();
    launcher_ = defaultLauncher();
}

const std::string& HookLibrary::libraryFolder() {
    if (folder_.empty()) {
        // The file holding this code: the library, or the program it is built into.
        char file[4096] = {};
        GetModuleFileName(platform::moduleFromAddress(reinterpret_cast<const void*>(&MSGKEYBOARDFUNC)), file,
                          sizeof file);
        std::string path = file;
        const std::size_t slash = path.rfind('/');
        folder_ = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
    }
    return folder_;
}

std::string HookLibrary::settingsFile() {
    // Computed here in each process, never taken from the shared state.
    return settingsFileIn(libraryFolder());
}

bool HookLibrary::shared(std::string& why) {
    why.clear();
    if (shared_.isOpen()) return true;
    const std::string folder = SharedState::runtimeFolder(why);
    if (folder.empty()) return false;
    const char* display = std::getenv("DISPLAY");
    const char* backend = std::getenv("QUILLERY_DISPLAY");
    const bool headless = (backend && std::string(backend) == "headless") || !display;
    return shared_.open(folder + "/" + SharedState::fileNameFor(headless ? "" : display), why);
}

bool HookLibrary::readHotKey(WORD& key, WORD& modifiers) {
    const std::string file = settingsFile();
    std::vector<char> buffer(300);
    GetPrivateProfileString("main", "fkey", "f12", buffer.data(), static_cast<int>(buffer.size()), file.c_str());
    const HotKeySetting setting = parseHotKeySetting(buffer.data());
    if (setting.key == 0) {
        // Refused: the key in use stays; on the first reading, F12.
        key = hotKey_ ? hotKey_ : kVkF12;
        modifiers = hotKey_ ? modifiers_ : 0;
        return false;
    }
    key = setting.key;
    modifiers = setting.modifiers;
    return true;
}

// Grabs the new key before the old one goes, so a key another program
// holds leaves the old one working.
bool HookLibrary::regrab(WORD key, WORD modifiers) {
    if (grabbed_ && key == hotKey_ && modifiers == modifiers_) return true;
    std::string why;
    if (!platform::registerHookKey(key, platformModifiers(modifiers), why)) {
        lastError_ = formatHotKeySetting(static_cast<std::uint8_t>(key), modifiers) + ": " + why;
        return false;
    }
    if (grabbed_) platform::unregisterHookKey(hotKey_, platformModifiers(modifiers_));
    grabbed_ = true;
    hotKey_ = key;
    modifiers_ = modifiers;
    std::string ignored;
    if (shared(ignored)) {
        SharedState::Lock s(shared_);
        s->hotKey = key;
        s->modifiers = modifiers;
    }
    return true;
}

int HookLibrary::setHotKey() {
    lastError_.clear();
    if (keyboardProc_) {
        WORD key = 0, modifiers = 0;
        readHotKey(key, modifiers);
        return regrab(key, modifiers) ? 1 : 0;
    }
    // The hook lives in the hook tool: it re-reads the file itself.
    HWND tool = FindWindow(kHookToolClass, nullptr);
    if (!tool) return 1;
    return SendMessage(tool, kHookReloadMessage, 0, 0) != 0 ? 1 : 0;
}

HWND HookLibrary::focusWindow() {
    std::string why;
    if (!shared(why)) return HWND();
    std::uint32_t id = 0;
    {
        SharedState::Lock s(shared_);
        id = s->focusWindow;
    }
    if (!id) return HWND();
    // The process holding the hook has watched the window since the hot key.
    if (keyboardProc_)
        return startFocus_ && IsWindow(startFocus_) && platform::desktopIdOfWindow(startFocus_) == id ? startFocus_
                                                                                                     : HWND();
    // Anywhere else the id alone could name a window made since by another
    // program: the hook tool says whether it is still the one.
    if (HWND tool = FindWindow(kHookToolClass, nullptr);
        tool && SendMessage(tool, kHookFocusCheckMessage, 0, static_cast<LPARAM>(id)) == 0)
        return HWND();
    return platform::windowOfDesktopId(id);
}

void HookLibrary::enable() {
    std::string why;
    if (!shared(why)) return;
    SharedState::Lock s(shared_);
    s->focusWindow = 0;
}

int HookLibrary::setHook(int filterType, const char* procedureName) {
    lastError_.clear();
    if (!procedureName) return 0;
    const HINSTANCE self = platform::moduleFromAddress(reinterpret_cast<const void*>(&MSGKEYBOARDFUNC));
    auto proc = reinterpret_cast<HOOKPROC>(GetProcAddress(self, procedureName));
    if (!proc) {
        lastError_ = std::string("the library has no procedure ") + procedureName;
        return 0;
    }
    if (keyboardProc_) {
        lastError_ = "the hook is in place already";
        return 0;
    }
    const HHOOK previous = SetWindowsHook(filterType, proc);
    if (!previous) {
        lastError_ = "the platform refused the hook";
        return 0;
    }
    if (filterType == WH_KEYBOARD) {
        WORD key = 0, modifiers = 0;
        readHotKey(key, modifiers);
        if (!regrab(key, modifiers)) {
            UnhookWindowsHook(filterType, proc);
            return 0;
        }
    }
    keyboardHook_ = previous;
    keyboardProc_ = proc;
    return 1;
}

BOOL HookLibrary::clearHook(int filterType) {
    if (!keyboardProc_) return FALSE;
    const BOOL done = UnhookWindowsHook(filterType, keyboardProc_);
    if (done) {
        keyboardProc_ = nullptr;
        keyboardHook_ = HHOOK();
        if (grabbed_) platform::unregisterHookKey(hotKey_, platformModifiers(modifiers_));
        grabbed_ = false;
        taken_.fill(Taken::No);
    }
    return done;
}

bool HookLibrary::modifiersMatch() const {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    return shift == ((modifiers_ & kHotKeyShift) != 0) && ctrl == ((modifiers_ & kHotKeyCtrl) != 0) &&
           alt == ((modifiers_ & kHotKeyAlt) != 0);
}

bool HookLibrary::captionAllows() {
    const std::string file = settingsFile();
    std::vector<char> items(1024);
    GetPrivateProfileString("main", "title", "", items.data(), static_cast<int>(items.size()), file.c_str());
    if (!items[0]) return true;
    HWND top = GetActiveWindow();
    for (HWND up = top ? GetParent(top) : HWND(); up; up = GetParent(up)) top = up;
    if (!top) return false;
    char caption[300] = {};
    GetWindowText(top, caption, sizeof caption);
    return caption[0] && captionMatches(items.data(), caption);
}

bool HookLibrary::startPending() {
    if (!started_) return false;
    if (GetTickCount() - startedAt_ < kStartPatienceMs && launcher_.running && launcher_.running(started_)) return true;
    started_ = HINSTANCE();
    return false;
}

bool HookLibrary::raiseMainProgram() {
    HWND main = FindWindow(kMainWindowClass, nullptr);
    if (!main) return false;
    // The program has its window: a start is no longer pending.
    started_ = HINSTANCE();
    PostMessage(main, kRaiseMessage, 0, 0);
    return true;
}

void HookLibrary::startMainProgram(unsigned long keyTime) {
    std::string why;
    if (shared(why)) {
        startFocus_ = GetFocus();
        const std::uint32_t focus = platform::desktopIdOfWindow(startFocus_);
        SharedState::Lock s(shared_);
        s->focusWindow = focus;
    }
    const std::string program = libraryFolder() + "/" + platform::localFileName("quilldex.exe");
    // The key's own time goes with the start, so the window manager lets
    // the new window take the focus.
    const unsigned long before = platform::startupTimeForChildren();
    if (keyTime) platform::setStartupTimeForChildren(keyTime);
    const HINSTANCE started = launcher_.start ? launcher_.start(program, {"/b"}) : HINSTANCE();
    platform::setStartupTimeForChildren(before);
    if (started.value >= 32) {
        started_ = started;
        startedAt_ = GetTickCount();
    } else {
        std::fprintf(stderr, "hotclaw: %s could not be started (error %u)\n", program.c_str(), started.value);
    }
}

LRESULT HookLibrary::keyboard(int code, WPARAM virtualKey, LPARAM keyData) {
    const std::size_t vk = virtualKey & 0xFF;
    const bool release = (keyData & kReleaseBit) != 0;
    if (code != HC_ACTION || virtualKey > 0xFF) return DefHookProc(code, virtualKey, keyData, &keyboardHook_);

    if (release) {
        // Decided at the press: the release follows it, whatever the
        // modifiers are now (Ctrl may have been let go first).
        const Taken taken = taken_[vk];
        taken_[vk] = Taken::No;
        if (taken == Taken::No) return DefHookProc(code, virtualKey, keyData, &keyboardHook_);
        if (taken == Taken::Ignore) return 1;
        if (raiseMainProgram()) return 1;
        if (taken == Taken::Start && !startPending()) startMainProgram(pressTime_[vk]);
        return 1;
    }

    if (taken_[vk] != Taken::No) {  // a repeat
        if (taken_[vk] == Taken::Raise) raiseMainProgram();
        return 1;
    }
    if (!hotKey_ || virtualKey != hotKey_ || !modifiersMatch())
        return DefHookProc(code, virtualKey, keyData, &keyboardHook_);
    pressTime_[vk] = platform::startupTimeForChildren();
    if (raiseMainProgram()) {
        taken_[vk] = Taken::Raise;
        return 1;
    }
    // Started and still making its window: never a second one.
    if (startPending()) {
        taken_[vk] = Taken::Ignore;
        return 1;
    }
    if (!captionAllows()) return DefHookProc(code, virtualKey, keyData, &keyboardHook_);
    taken_[vk] = Taken::Start;
    return 1;
}

int HookLibrary::playKey(UINT message, WPARAM virtualKey, int extended) {
    std::string why;
    if (!shared(why)) {
        MessageBeep(0);
        return 0;
    }
    const BYTE vk = static_cast<BYTE>(virtualKey & 0xFF);
    const std::uint32_t event = makeKeyEvent(message, vk, static_cast<BYTE>(MapVirtualKey(vk, 0)), extended != 0);
    SharedState::Lock s(shared_);
    const bool ours = s->playerPid == getpid() && playHook_;
    if (s->playerPid != 0 && !ours && (s->playerPid == getpid() || !processAlive(s->playerPid))) {
        // The player went away in the middle of a run: what it pressed is let go first.
        releasePressed(*s);
        s->playerPid = 0;
    }
    if (!pushEvent(*s, event)) {
        MessageBeep(0);
        return 0;
    }
    if (s->playerPid != 0) return 1;  // the running playback reaches it
    return beginPlaying(*s) ? 1 : 0;
}

bool HookLibrary::beginPlaying(SharedLayout& s) {
    if (!popEvent(s, s.current)) return false;
    playHook_ = SetWindowsHookEx(WH_JOURNALPLAYBACK, &SENDCHAR, HINSTANCE(), HANDLE());
    if (!playHook_) {
        // Nothing is played: what waits would come out of order later. Keys
        // an earlier run left down stay noted for the next run to let go.
        s.readIndex = s.writeIndex = 0;
        return false;
    }
    s.playerPid = getpid();
    return true;
}

LRESULT HookLibrary::sendChar(int code, WPARAM wParam, LPARAM lParam) {
    std::string why;
    if ((code != HC_GETNEXT && code != HC_SKIP) || !shared(why)) return CallNextHookEx(playHook_, code, wParam, lParam);
    SharedState::Lock s(shared_);
    if (code == HC_GETNEXT) {
        auto* m = reinterpret_cast<EVENTMSG*>(lParam);
        if (!m) return 0;
        m->message = eventMessage(s->current);
        m->paramL = (s->current >> 16) & 0x7FFF;
        m->paramH = (s->current & 0x80000000u) ? 0x8001 : 0x0001;
        m->time = GetTickCount();
        return 0;
    }
    notePlayed(*s, s->current);
    if (popEvent(*s, s->current)) return 0;
    if (anyPressed(*s)) {
        // The run ends with every key it pressed let go.
        releasePressed(*s);
        if (popEvent(*s, s->current)) return 0;
    }
    UnhookWindowsHookEx(playHook_);
    playHook_ = HHOOK();
    s->playerPid = 0;
    return 0;
}

}  // namespace hotclaw
