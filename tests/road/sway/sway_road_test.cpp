// The road of one call on a sway desktop, headless: the hook holds F12
// through sway, F12 pressed in a native Wayland terminal (foot) brings up the
// lookup list under Xwayland, a name, Enter, the first slot, Tab, the second,
// Enter, and the call arrives in foot exactly. While the hook holds F12 the
// key never reaches foot; after unhook it does. The clipboard method pastes
// and leaves the call on the clipboard, as Wayland programs read it.
#include "sway_desktop.h"
#include "wait_and_read.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using quilltest::nowMs;
using quilltest::readFile;
using quilltest::sleepMs;

namespace fs = std::filesystem;
using quilltest::SwayDesktop;

const std::string kCall = "ShowWindow(hMain,SW_SHOW);";

// The installation lives outside the build tree: the user who runs sway must
// reach it, and a build tree may lie below a folder only its owner can enter.
std::string prefix() { return (fs::temp_directory_path() / ("qsway-install-" + std::to_string(::getpid()))).string(); }
std::string programs() { return prefix() + "/lib/quillery"; }
// The test's own keyboard, beside the installed libraries it loads.
std::string lastingKeyboard() { return programs() + "/lasting_keyboard"; }

// The ini beside the installed programs, written whole: the hot key, every
// window, the method, and the tips read (each would stop the road once).
void writeSettings(const std::string& method, const std::string& titles = "") {
    const std::string path = programs() + "/quilldex.ini";
    std::string text = readFile(path), out, line, section;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') section = line;
        if (section == "[main]" && (line.rfind("fkey=", 0) == 0 || line.rfind("title=", 0) == 0 ||
                                    line.rfind("xmit=", 0) == 0))
            continue;
        if (section == "[tutor]" && line.rfind("learned=", 0) == 0) continue;
        out += line + "\n";
        if (line == "[main]") out += "fkey=F12\ntitle=" + titles + "\nxmit=" + method + "\n";
        if (line == "[tutor]") out += "learned=YYYYYYYYYYYY\n";
    }
    if (out.find("[main]") == std::string::npos) out += "[main]\nfkey=F12\ntitle=" + titles + "\nxmit=" + method + "\n";
    if (out.find("[tutor]") == std::string::npos) out += "[tutor]\nlearned=YYYYYYYYYYYY\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

class SwayRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Installed as a user installs it, and given to the user who runs sway.
        fs::remove_all(prefix());
        fs::create_directories(prefix());
        fs::permissions(prefix(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        const std::string command = std::string("cmake --install '") + QUILL_BINARY_DIR + "' --prefix '" + prefix() +
                                    "' > '" + QUILL_SWAY_PREFIX + ".log' 2>&1";
        std::error_code copied;
        installed_ = std::system(command.c_str()) == 0 && fs::exists(programs() + "/hook") &&
                     fs::copy_file(QUILL_LASTING_KEYBOARD, lastingKeyboard(), fs::copy_options::overwrite_existing, copied);
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(prefix(), ignored);
    }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "cmake --install into " << prefix() << " failed; see " << QUILL_SWAY_PREFIX << ".log";
        // Short: sway's socket path must fit a socket address.
        static int walks = 0;
        scratch_ = (fs::temp_directory_path() / ("qsway-" + std::to_string(::getpid()) + "-" + std::to_string(++walks)))
                       .string();
        desktop_ = std::make_unique<SwayDesktop>(scratch_);
        if (::getuid() == 0)
            for (auto& entry : fs::recursive_directory_iterator(prefix()))
                [[maybe_unused]] int r = ::lchown(entry.path().c_str(), desktop_->uid(), desktop_->uid());
        ASSERT_TRUE(desktop_->start(lastingKeyboard())) << desktop_->why();
    }

    void TearDown() override {
        // What the hook started is the hook's child, not ours: each is ended by its id.
        for (pid_t pid : ourProcesses()) ::kill(pid, SIGKILL);
        desktop_.reset();
    }

    // The processes running an installed program (all of them for an empty name).
    static std::vector<pid_t> ourProcesses(const std::string& name = "") {
        std::vector<pid_t> found;
        std::error_code error;
        const std::string prefix = fs::weakly_canonical(programs(), error).string() + "/";
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code linkError;
            const std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
            if (!linkError && exe.rfind(prefix, 0) == 0 && (name.empty() || exe == prefix + name))
                found.push_back(static_cast<pid_t>(std::stol(pid)));
        }
        return found;
    }

    void startHook() {
        hookLog_ = scratch_ + "/hook.log";
        hook_ = desktop_->spawn({programs() + "/hook"}, hookLog_);
        ASSERT_GT(hook_, 0);
        // It holds the key once its hidden window exists.
        std::string out;
        for (long until = nowMs() + 10000; nowMs() < until; sleepMs(50)) {
            if (desktop_->run({"/usr/bin/xdotool", "search", "--name", "^Quillery hook$"}, out) == 0 && !out.empty())
                return;
        }
        FAIL() << "the hook did not start: " << readFile(hookLog_);
    }

    // F12 in foot brings the list, ready for keys.
    void openList() {
        ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
        ASSERT_TRUE(desktop_->waitFocused("Quillery", 10000)) << "no lookup list; hook: " << readFile(hookLog_);
        // Shown is not yet ready for keys: the list is filled and the edit focused just after (as on X).
        sleepMs(400);
    }

    // F12 in foot, the list, the name and Enter, the slots, Enter.
    void walkCall(const std::string& first = "hMain", const std::string& second = "SW_SHOW") {
        openList();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(desktop_->type("ShowWindow")) << desktop_->why();
        ASSERT_TRUE(desktop_->key("Return")) << desktop_->why();
        // The function window takes the keyboard from the list.
        bool opened = false;
        std::string focused;
        for (long until = nowMs() + 10000; nowMs() < until && !opened; sleepMs(20)) {
            auto w = desktop_->focusedWindow();
            focused = w["shell"].string() + " \"" + w["name"].string() + "\"";
            opened = w["shell"].string() == "xwayland" && w["name"].string() != "Quillery";
        }
        ASSERT_TRUE(opened) << "no function window; focused: " << focused << "\nhook: " << readFile(hookLog_);
        sleepMs(400);
        ASSERT_TRUE(desktop_->type(first) && desktop_->key("Tab") && desktop_->type(second) &&
                    desktop_->key("Return"))
            << desktop_->why();
    }

    void runUnhook() {
        const std::string log = scratch_ + "/unhook.log";
        pid_t unhook = desktop_->spawn({programs() + "/unhook"}, log);
        ASSERT_GT(unhook, 0);
        ASSERT_TRUE(desktop_->waitFocused("Quillery: Remove Hook", 10000)) << readFile(log);
        ASSERT_TRUE(desktop_->key("Return")) << desktop_->why();
        for (long until = nowMs() + 5000; nowMs() < until; sleepMs(20))
            if (::waitpid(hook_, nullptr, WNOHANG) == hook_) return;
        FAIL() << "the hook still runs after unhook: " << readFile(log);
    }

    void swayCommand(const std::string& command) {
        std::string out;
        ASSERT_EQ(desktop_->run({"/usr/bin/swaymsg", command}, out), 0) << out;
    }

    static inline bool installed_ = false;
    std::string scratch_;
    std::string hookLog_;
    pid_t hook_ = -1;
    std::unique_ptr<SwayDesktop> desktop_;
};

TEST_F(SwayRoad, F12InFootBringsTheListAndOkTypesTheCallIntoFoot) {
    writeSettings("SEND");
    startHook();
    if (HasFatalFailure()) return;
    std::string expected;
    // Sent at once and paced by the timer: each arrives whole, once.
    for (const char* method : {"SEND", "POST"}) {
        SCOPED_TRACE(method);
        writeSettings(method);
        walkCall();
        if (HasFatalFailure()) return;
        expected += kCall;
        EXPECT_EQ(desktop_->received(), expected) << "hook: " << readFile(hookLog_);
        EXPECT_TRUE(desktop_->waitFocused("foot", 3000)) << "the keyboard did not go back to foot";
        // The main program has ended before the next hot key starts another.
        for (long until = nowMs() + 10000; !ourProcesses("quilldex").empty() && nowMs() < until;) sleepMs(20);
        ASSERT_TRUE(ourProcesses("quilldex").empty()) << "quilldex still runs after the call";
    }
}

TEST_F(SwayRoad, F12NeverReachesFootWhileHeldAndDoesAfterUnhook) {
    writeSettings("SEND");
    startHook();
    if (HasFatalFailure()) return;
    openList();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desktop_->key("Escape")) << desktop_->why();
    ASSERT_TRUE(desktop_->waitFocused("foot", 5000))
        << "the list did not end; focused: " << desktop_->focusedWindow()["name"].string();
    EXPECT_EQ(desktop_->received(300, 800), "");
    runUnhook();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desktop_->waitFocused("foot", 5000));
    ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
    EXPECT_EQ(desktop_->received(), "\x1b[24~");
}

TEST_F(SwayRoad, TheClipboardMethodPastesIntoFootAndLeavesTheCallForWaylandPrograms) {
    writeSettings("CLIP");
    startHook();
    if (HasFatalFailure()) return;
    walkCall();
    if (HasFatalFailure()) return;
    EXPECT_EQ(desktop_->received(), kCall) << "hook: " << readFile(hookLog_);
    std::string pasted;
    EXPECT_EQ(desktop_->run({"/usr/bin/wl-paste", "--no-newline"}, pasted), 0);
    EXPECT_EQ(pasted, kCall);
}


TEST_F(SwayRoad, F12InAWindowTheCaptionsDoNotNameReachesIt) {
    // foot's title is "foot": only windows whose title begins with Notepad or Write are editors here.
    writeSettings("SEND", "Notepad|Write");
    startHook();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
    EXPECT_EQ(desktop_->received(), "\x1b[24~") << "hook: " << readFile(hookLog_);
    EXPECT_TRUE(desktop_->waitFocused("foot", 1000)) << "something took the keyboard from foot";
    // The key is held again for the next press.
    ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
    EXPECT_EQ(desktop_->received(), "\x1b[24~\x1b[24~");
}

TEST_F(SwayRoad, OurWindowsFloatWhereTheyAskedAndShowWhole) {
    // Sway would tile them: the narrow list half the screen wide, the
    // function window cut off below its OK button.
    writeSettings("SEND");
    startHook();
    if (HasFatalFailure()) return;
    openList();
    if (HasFatalFailure()) return;
    // The list stands along the right edge, as tall as the screen, narrower than half of it.
    auto placedAt = [&](const char* name, auto&& wanted) {
        platform::wayland::JsonValue w;
        for (long until = nowMs() + 3000; nowMs() < until; sleepMs(20)) {
            w = desktop_->focusedWindow();
            // Shown whole: sway's box is as large as what the window draws.
            const bool whole = w["rect"]["width"].number() == w["geometry"]["width"].number() &&
                               w["rect"]["height"].number() == w["geometry"]["height"].number();
            if (w["name"].string() == name && w["type"].string() == "floating_con" && whole && wanted(w["rect"]))
                return true;
        }
        ADD_FAILURE() << name << ": " << w["type"].string() << " at " << w["rect"]["x"].number() << ","
                      << w["rect"]["y"].number() << " size " << w["rect"]["width"].number() << "x"
                      << w["rect"]["height"].number();
        return false;
    };
    EXPECT_TRUE(placedAt("Quillery", [](const platform::wayland::JsonValue& r) {
        return r["x"].number() + r["width"].number() == 1280 && r["y"].number() == 0 && r["height"].number() == 800 &&
               r["width"].number() < 640;
    }));
    ASSERT_TRUE(desktop_->type("ShowWindow") && desktop_->key("Return")) << desktop_->why();
    // The function window lies wholly on the screen, its buttons with it.
    auto onScreen = [](const platform::wayland::JsonValue& r) {
        return r["x"].number() >= 0 && r["y"].number() >= 0 && r["x"].number() + r["width"].number() <= 1280 &&
               r["y"].number() + r["height"].number() <= 800;
    };
    EXPECT_TRUE(placedAt("", [&](const platform::wayland::JsonValue& r) { return onScreen(r) && r["width"].number() > 640; }));
    ASSERT_TRUE(desktop_->key("Escape")) << desktop_->why();
    ASSERT_TRUE(desktop_->waitFocused("Quillery", 5000)) << desktop_->focusedWindow()["name"].string();
    sleepMs(300);
    // Two windows shown at once, which sway would tile side by side: the
    // colours and the sample function window under them.
    ASSERT_TRUE(desktop_->key("Alt+o") && desktop_->key("s")) << desktop_->why();
    ASSERT_TRUE(desktop_->waitFocused("Quillery: Set up.", 5000)) << desktop_->focusedWindow()["name"].string();
    sleepMs(300);
    ASSERT_TRUE(desktop_->key("Alt+c")) << desktop_->why();
    EXPECT_TRUE(placedAt("Quillery: Color preferences.", onScreen));
}

TEST_F(SwayRoad, AfterTheSessionsLayoutBecomesGermanF12IsPassedOnAndTheCallArrivesExactly) {
    writeSettings("SEND", "Notepad|Write");
    startHook();
    if (HasFatalFailure()) return;
    // The hook's keyboard passes F12 on to foot, and is made by then.
    ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
    ASSERT_EQ(desktop_->received(), "\x1b[24~") << "hook: " << readFile(hookLog_);
    // Sway lays the new layout over every keyboard it has, ours too.
    swayCommand("input * xkb_layout de");
    if (HasFatalFailure()) return;
    sleepMs(200);
    ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
    EXPECT_EQ(desktop_->received(), "\x1b[24~\x1b[24~") << "hook: " << readFile(hookLog_);
    // The characters a German keyboard has behind AltGr, in the call line and in foot.
    writeSettings("SEND");
    walkCall("h|@~{x}", "SW_SHOW");
    if (HasFatalFailure()) return;
    EXPECT_EQ(desktop_->received(), "\x1b[24~\x1b[24~ShowWindow(h|@~{x},SW_SHOW);") << "hook: " << readFile(hookLog_);
}

TEST_F(SwayRoad, AnXProgramUnderXwaylandGetsTheCallExactly) {
    // Xwayland reads our typed keys through a keymap of its own, not the
    // desktop keyboard's that X programs are told of.
    writeSettings("SEND");
    startHook();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desktop_->startXterm()) << desktop_->why();
    walkCall("h|@~{x}", "SW_SHOW");
    if (HasFatalFailure()) return;
    EXPECT_EQ(desktop_->receivedBy("xterm"), "ShowWindow(h|@~{x},SW_SHOW);") << "hook: " << readFile(hookLog_);
    EXPECT_TRUE(desktop_->waitFocused("xterm editor", 3000)) << "the keyboard did not go back to the xterm";
}

TEST_F(SwayRoad, AHotKeyChangedInSetupIsHeldThroughSwayAtOnce) {
    writeSettings("SEND");
    startHook();
    if (HasFatalFailure()) return;
    openList();
    if (HasFatalFailure()) return;
    // Other, Setup..., the function key three up from F12, OK; the list closed.
    ASSERT_TRUE(desktop_->key("Alt+o") && desktop_->key("s")) << desktop_->why();
    ASSERT_TRUE(desktop_->waitFocused("Quillery: Set up.", 5000)) << desktop_->focusedWindow()["name"].string();
    sleepMs(300);
    ASSERT_TRUE(desktop_->key("Up") && desktop_->key("Up") && desktop_->key("Up") && desktop_->key("Return"))
        << desktop_->why();
    ASSERT_TRUE(desktop_->waitFocused("Quillery", 5000)) << desktop_->focusedWindow()["name"].string();
    ASSERT_TRUE(desktop_->key("Escape")) << desktop_->why();
    ASSERT_TRUE(desktop_->waitFocused("foot", 5000)) << desktop_->focusedWindow()["name"].string();
    // F12 is foot's again; F9 brings the list.
    ASSERT_TRUE(desktop_->key("F12")) << desktop_->why();
    EXPECT_EQ(desktop_->received(), "\x1b[24~") << "hook: " << readFile(hookLog_);
    ASSERT_TRUE(desktop_->key("F9")) << desktop_->why();
    EXPECT_TRUE(desktop_->waitFocused("Quillery", 10000)) << "F9 brought no list; hook: " << readFile(hookLog_);
}

}  // namespace
