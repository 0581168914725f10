// The hot key on a real X display under a window manager: the hook tool
// holding the grab, a real xterm recording what it is typed, and a stand-in
// for the main program (installed as quilldex in a scratch folder with the
// hook programs) recording how it was started and raised.
#include "managed_display_test.h"

#include "hotclaw.h"
#include "platform/win16.h"

#include "temp_folder.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error. Tests rely on this when they
// read the log before a main program has created it.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The condition is tried about every 25 ms, and once more after the deadline, so one that came
// true during the last sleep still counts. The wait can run past ms when the condition itself is
// slow, as when it runs xdotool.
bool eventually(const std::function<bool()>& done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

// The search goes on one character after each match. A log holding "raise 1 at 50" and "raise 2 at
// 90" therefore gives 2 for "raise ".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Tests here follow one order: settings() writes the hot key, startHook() starts the tool that
// reads it, startEditor() gives a window the focus, and key() presses. The outcome is then read
// from two files, the log of the main programs and the bytes the xterm received. Both fill in
// their own time, so they are polled with eventually().
class HotKeyOnX : public quilltest::ManagedDisplayTest {
protected:
    // The environment and the program folder are made ready before the base class sets up the
    // display, because programs started later inherit the variables as they stand at that moment.
    void SetUp() override {
        mkdir(scratch.file("run").c_str(), 0700);
        mkdir(scratch.file("bin").c_str(), 0755);
        // The test and every program it starts share one runtime and settings folder.
        setenv("XDG_RUNTIME_DIR", scratch.file("run").c_str(), 1);
        // The settings the GNOME test reads back also land below this folder, which keeps them
        // apart from those of the user running the tests.
        setenv("XDG_CONFIG_HOME", scratch.file("config").c_str(), 1);
        setenv("QUILL_STANDIN_LOG", log().c_str(), 1);
        // In a build with AddressSanitizer a leak report would change the exit status of a
        // program, and the tests compare those statuses with 0, 1 and 2.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // Variables outlive a test within one process. The test with the ask gate leaves its
        // variable set, and the next main program would wait for a file nobody creates.
        unsetenv("QUILL_STANDIN_PLAY");
        unsetenv("QUILL_STANDIN_ASK_AFTER");
        unsetenv("QUILLERY_DISPLAY");
        const fs::path from = QUILL_BIN_DIR;
        // The programs, their libraries and quilldex.ini share one folder, so the hook under test
        // works with the main program and settings placed here. A missing file makes copy_file
        // throw, which fails the test during set-up.
        for (const char* name : {"hook", "unhook", "libhotclaw.so", "libquillkernel.so", "libquillplatform.so", "msgs.dat"})
            fs::copy_file(from / name, bin(name), fs::copy_options::overwrite_existing);
        fs::copy_file(from / ".." / "tests" / "hook" / "hook_stand_in_main_program", bin("quilldex"),
                      fs::copy_options::overwrite_existing);
        ManagedDisplayTest::SetUp();
    }
    // Programs are ended while the display still runs, and the base class takes that down last.
    // The pids come from the log, which is still there because the scratch folder is a member and
    // outlives this call.
    void TearDown() override {
        for (pid_t pid : mainPrograms()) kill(pid, SIGTERM);
        if (hook_ > 0) {
            kill(hook_, SIGTERM);
            server_.waitFor(hook_, 3000);
        }
        ManagedDisplayTest::TearDown();
        unsetenv("QUILL_STANDIN_LOG");
    }

    std::string bin(const char* name) const { return scratch.file("bin/") + name; }
    std::string log() const { return scratch.file("log"); }
    // The whole file is replaced, so a setting from an earlier call, such as a title, does not
    // linger. The stream closes at the end of the statement, so the text is on disk before a hook
    // is started or told to read it.
    void settings(const std::string& main) {
        std::ofstream(bin("quilldex.ini"), std::ios::binary) << "[main]\n" << main;
    }

    // The hook tool, started and holding its key.
    void startHook() {
        hook_ = server_.spawn({bin("hook")});
        ASSERT_GT(hook_, 0);
        // The tool's window is the sign that it is up; a key pressed right after the spawn could
        // come too early. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(eventually([] { return bool(FindWindow(hotclaw::kHookToolClass, nullptr)); }))
            << "the hook tool made no window";
    }
    // An xterm whose terminal writes every byte typed into it to a file; it gets the focus.
    std::string startEditor(const std::string& title) {
        const std::string file = scratch.file("typed-" + title);
        // The file exists, empty, before the xterm runs, so reading it early gives the same result
        // as nothing typed.
        std::ofstream(file).close();
        // Raw mode hands bytes on at once and unchanged: without it they would wait for the end of
        // a line, and the terminal would treat Ctrl+V as its own quoting key instead of passing on
        // byte 0x16.
        server_.spawn({"xterm", "-title", title, "-e", "sh", "-c", "stty raw -echo; exec cat > '" + file + "'"});
        const std::string id = windowNamed(title);
        std::string out;
        EXPECT_EQ(server_.run({"xdotool", "windowactivate", "--sync", id}, "", out), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the terminal set up
        return file;
    }
    // The X id of the window with this title, waited for (windows come and go meanwhile).
    std::string windowNamed(const std::string& title) {
        std::string out;
        // The name is a regular expression, and the anchors keep "editor" from also finding
        // "editor2" or "editor-after". xdotool fails while nothing matches, which keeps the wait
        // going.
        eventually([&] { return server_.run({"xdotool", "search", "--name", "^" + title + "$"}, "", out) == 0; }, 10000);
        EXPECT_FALSE(out.empty()) << "no window " << title;
        // xdotool prints one id on a line and the first is taken. Without a line break find gives
        // npos, and substr then returns the whole text.
        return out.substr(0, out.find('\n'));
    }
    void key(const std::string& keys) {
        std::string out;
        ASSERT_EQ(server_.run({"xdotool", "key", keys}, "", out), 0);
    }
    void type(const std::string& text) {
        std::string out;
        ASSERT_EQ(server_.run({"xdotool", "type", text}, "", out), 0);
    }
    // The stand-in main programs started so far, by the pids they wrote.
    std::vector<pid_t> mainPrograms() const {
        std::vector<pid_t> out;
        std::istringstream in(contents(log()));
        // A line "pid 4711" gives 4711; rfind at position 0 tests the start of the line only.
        // Since endMainPrograms() empties the log, the count covers the starts since then.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("pid ", 0) == 0) out.push_back(static_cast<pid_t>(std::stol(line.substr(4))));
        return out;
    }
    void endMainPrograms() {
        for (pid_t pid : mainPrograms()) kill(pid, SIGTERM);
        // The log is emptied only once the window is gone, so that the old program does not write
        // into the log of the next round. A later key press then also finds no running main
        // program to raise.
        EXPECT_TRUE(eventually([] { return !FindWindow(hotclaw::kMainWindowClass, nullptr); }));
        std::ofstream(log(), std::ios::trunc).close();
    }
    // No key but the lock keys is down on the server.
    bool noKeyDown() {
        Display* d = backend_->connection().display();
        char keys[32];
        // The server reports 256 key codes as one bit each in 32 bytes: code 37 is bit 5 of byte
        // 4. Codes below 8 do not exist in X, so the loop starts there.
        XQueryKeymap(d, keys);
        const KeyCode locks[] = {XKeysymToKeycode(d, XK_Num_Lock), XKeysymToKeycode(d, XK_Caps_Lock)};
        for (int code = 8; code < 256; ++code)
            if (keys[code / 8] & (1 << (code % 8)))
                if (code != locks[0] && code != locks[1]) return false;
        return true;
    }

    TempFolder scratch;
    // -1 means there is no hook to end. A test that has waited for the hook's exit sets it back,
    // or TearDown would signal a pid the system may have given to another process.
    pid_t hook_ = -1;
};

// X counts Num Lock and Caps Lock as modifiers, and a grab matches an exact set of them. A hot key
// grabbed for the plain state alone would fail as soon as one lock is on, hence the three rounds.
TEST_F(HotKeyOnX, F12StartsOneMainProgramThenRaisesIt) {
    settings("fkey=F12\n");
    startHook();
    for (const char* lock : {"", "Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock[0] ? lock : "no lock");
        const std::string title = std::string("editor") + lock;
        const std::string typed = startEditor(title);
        if (lock[0]) key(lock);
        // The marker proves that typing reaches this xterm. Without it an empty file could also
        // mean that the window never had the focus. Caps Lock turns it into "M".
        type("m");
        key("F12");
        // The main program writes "window" after its pid, args, startup and focus lines, so once
        // this is seen the lines checked below are complete.
        ASSERT_TRUE(eventually([&] { return contents(log()).find("window") != std::string::npos; }))
            << contents(log());
        const std::string started = contents(log());
        EXPECT_NE(started.find("args [" + bin("quilldex") + "] [/b]\n"), std::string::npos) << started;
        EXPECT_NE(started.find("startup quillery_TIME"), std::string::npos) << started;
        EXPECT_NE(started.find("focus " + title + "\n"), std::string::npos) << started;
        // The xterm got the marker and nothing of the hot key.
        EXPECT_TRUE(contents(typed) == "m" || contents(typed) == "M") << contents(typed);

        // Running: raised for the press and the release, never started again.
        key("F12");
        ASSERT_TRUE(eventually([&] { return contents(log()).find("raise 2") != std::string::npos; }))
            << contents(log());
        // The pause gives a wrong third raise or a second start time to show up in the log before
        // they are counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(mainPrograms().size(), 1u);
        EXPECT_EQ(count(contents(log()), "raise "), 2u);
        endMainPrograms();
        // The lock keys toggle, so a second press puts the keyboard back for the next round.
        if (lock[0]) key(lock);
    }
}

// The server hands a closed window's id out again: a window made with the
// id of the editor, after the hot key and before the main program asks for
// its target, is not that target.
TEST_F(HotKeyOnX, AWindowGoneSinceTheHotKeyIsNoTargetThoughAnotherTakesItsId) {
    settings("fkey=F12\n");
    // The hook tool starts the main program with its own environment.
    const std::string gate = scratch.file("ask");
    // The main program writes "waiting" and then holds back its question for the target until this
    // file exists. That leaves room to swap the windows in between.
    setenv("QUILL_STANDIN_ASK_AFTER", gate.c_str(), 1);
    startHook();
    // The editor windows belong to a client of their own. The pointer's deleter closes that
    // connection even when a failed ASSERT leaves the test early.
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(server_.display().c_str()),
                                                                 XCloseDisplay);
    ASSERT_TRUE(connection);
    Display* editor = connection.get();
    const auto makeWindow = [&](Window id) {
        xcb_connection_t* c = XGetXCBConnection(editor);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // Xlib picks the id of a new window itself, while XCB lets the caller give one. The id is
        // valid here because it was handed out to this same connection for the first window.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, static_cast<xcb_window_t>(id), screen->root, 50, 50, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        XStoreName(editor, id, "editor");
        XMapWindow(editor, id);
        // XSync waits until the server has carried out the requests; otherwise the main program
        // could be let go while the new window is still on its way.
        XSync(editor, False);
    };
    const Window first = XCreateSimpleWindow(editor, DefaultRootWindow(editor), 50, 50, 200, 100, 0, 0, 0);
    XStoreName(editor, first, "editor");
    XMapWindow(editor, first);
    XSync(editor, False);
    std::string out;
    ASSERT_EQ(server_.run({"xdotool", "windowactivate", "--sync", windowNamed("editor")}, "", out), 0);

    key("F12");
    ASSERT_TRUE(eventually([&] { return contents(log()).find("waiting") != std::string::npos; })) << contents(log());
    XDestroyWindow(editor, first);
    XSync(editor, False);
    makeWindow(first);
    std::ofstream(gate).close();
    ASSERT_TRUE(eventually([&] { return contents(log()).find("focus ") != std::string::npos; })) << contents(log());
    EXPECT_NE(contents(log()).find("focus (none)\n"), std::string::npos) << contents(log());

    // Alive, the same window is the target.
    endMainPrograms();
    // With the gate gone the next main program waits again, so this second round runs through the
    // same steps as the first.
    std::remove(gate.c_str());
    ASSERT_EQ(server_.run({"xdotool", "windowactivate", "--sync", std::to_string(first)}, "", out), 0);
    key("F12");
    ASSERT_TRUE(eventually([&] { return contents(log()).find("waiting") != std::string::npos; })) << contents(log());
    std::ofstream(gate).close();
    ASSERT_TRUE(eventually([&] { return contents(log()).find("focus ") != std::string::npos; })) << contents(log());
    // This is the window that was refused above, with the same id and title. It counts now because
    // it had the focus when the key was pressed.
    EXPECT_NE(contents(log()).find("focus editor\n"), std::string::npos) << contents(log());
}

TEST_F(HotKeyOnX, ModifiersMustBeExactlyThoseSet) {
    settings("fkey=F1,ALT\n");
    startHook();
    const std::string typed = startEditor("editor");
    // With Alt+F1 set, these are one modifier too few, one too many and a different one.
    for (const char* other : {"F1", "alt+shift+F1", "ctrl+F1"}) {
        SCOPED_TRACE(other);
        // cat keeps its place in the file when the file is cut to nothing, so later bytes follow a
        // gap of zero bytes. After this, only ask whether the file is empty; do not compare its
        // exact text.
        std::ofstream(typed, std::ios::trunc).close();
        key(other);
        EXPECT_TRUE(eventually([&] { return !contents(typed).empty(); }, 2000)) << "the xterm got nothing";
        EXPECT_TRUE(mainPrograms().empty());
    }
    std::ofstream(typed, std::ios::trunc).close();
    key("alt+F1");
    EXPECT_TRUE(eventually([&] { return mainPrograms().size() == 1; }));
    EXPECT_EQ(contents(typed), "");
}

TEST_F(HotKeyOnX, TitleSettingLetsTheKeyThroughFromOtherWindows) {
    // "editor" contains "edit" and lets the hot key act, while "terminal" contains neither part.
    // In that case the key must reach the focused window as if nobody held it.
    settings("fkey=F12\ntitle=Notepad|edit\n");
    startHook();
    std::string typed = startEditor("terminal");
    key("F12");
    EXPECT_TRUE(eventually([&] { return !contents(typed).empty(); }, 2000)) << "F12 did not reach the xterm";
    EXPECT_TRUE(mainPrograms().empty());
    typed = startEditor("editor");
    key("F12");
    EXPECT_TRUE(eventually([&] { return mainPrograms().size() == 1; }));
    EXPECT_EQ(contents(typed), "");
}

TEST_F(HotKeyOnX, NewHotKeyWorksWithoutRestartAndATakenOneKeepsTheOld) {
    settings("fkey=F12\n");
    startHook();
    const std::string typed = startEditor("editor");
    HINSTANCE library = LoadLibrary("hotclaw.dll");
    // By the Windows 3.x convention LoadLibrary returns an error code below 32 when it fails, so a
    // handle is 32 or more.
    ASSERT_GE(library.value, 32u);
    auto setHotKey = reinterpret_cast<hotclaw::SetHotKeyProc>(GetProcAddress(library, "SETHOTKEY"));
    ASSERT_TRUE(setHotKey);

    // SETHOTKEY takes no arguments: the new key comes from the settings file, which therefore has
    // to be written before the call.
    settings("fkey=F11,CTRL\n");
    EXPECT_EQ(setHotKey(), 1);
    key("F12");
    EXPECT_TRUE(eventually([&] { return !contents(typed).empty(); }, 2000)) << "the old key is still taken";
    EXPECT_TRUE(mainPrograms().empty());
    std::ofstream(typed, std::ios::trunc).close();
    key("ctrl+F11");
    EXPECT_TRUE(eventually([&] { return mainPrograms().size() == 1; }));
    EXPECT_EQ(contents(typed), "");
    endMainPrograms();

    // Another client holds Shift+F5: the change is refused and Ctrl+F11 stays.
    Display* other = XOpenDisplay(server_.display().c_str());
    ASSERT_TRUE(other);
    // X gives a key with a given set of modifiers to one client at a time and refuses a second
    // grab. The XSync below makes sure this grab stands before the hook tries for the same key.
    XGrabKey(other, XKeysymToKeycode(other, XK_F5), ShiftMask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    settings("fkey=F5,SHIFT\n");
    // After the refusal the settings file names Shift+F5 while the key in force is still Ctrl+F11,
    // which the next press shows.
    EXPECT_EQ(setHotKey(), 0);
    ASSERT_TRUE(startEditor("editor2").size());
    key("ctrl+F11");
    EXPECT_TRUE(eventually([&] { return mainPrograms().size() == 1; }));
    XCloseDisplay(other);
    FreeLibrary(library);
}

TEST_F(HotKeyOnX, PlayedCtrlVReachesTheEditorAndNoKeyStaysDown) {
    settings("fkey=F12\n");
    setenv("QUILL_STANDIN_PLAY", "1", 1);  // the hook tool passes it on to what it starts
    startHook();
    // The letter V must be found through the current keyboard layout, so the play is tried under
    // two. Each round has a new xterm because its file is compared byte for byte.
    for (const char* layout : {"us", "de"}) {
        SCOPED_TRACE(layout);
        std::string out;
        ASSERT_EQ(server_.run({"setxkbmap", layout}, "", out), 0);
        const std::string typed = startEditor(std::string("editor-") + layout);
        key("F12");
        ASSERT_TRUE(eventually([&] { return contents(log()).find("played") != std::string::npos; }))
            << contents(log());
        // The four results belong to Ctrl down, V down, V up and Ctrl up, in that order.
        EXPECT_NE(contents(log()).find("played 1 1 1 1"), std::string::npos) << contents(log());
        // Ctrl keeps the low five bits of a letter: V is 0x56, which gives 0x16. The exact match
        // also shows that nothing of F12 came through.
        EXPECT_TRUE(eventually([&] { return contents(typed) == "\x16"; })) << "got: " << contents(typed);
        EXPECT_TRUE(eventually([&] { return noKeyDown(); }, 1000));
        endMainPrograms();
    }
    unsetenv("QUILL_STANDIN_PLAY");
}

TEST_F(HotKeyOnX, HookToolRunsOnceAndEndsWhenAskedOrTold) {
    settings("fkey=F12\n");
    startHook();
    // A second start says so and leaves the first in place.
    std::string said;
    // The shell joins the error output to the captured text, and exec puts the hook in the shell's
    // place, so the status is the hook's own.
    EXPECT_EQ(server_.run({"sh", "-c", "exec \"$0\" 2>&1", bin("hook")}, "", said), 0);
    EXPECT_NE(said.find("running already"), std::string::npos) << said;
    EXPECT_TRUE(FindWindow(hotclaw::kHookToolClass, nullptr));

    // unhook ends it and says so in its box; F12 then reaches the editor.
    const std::string typed = startEditor("editor");
    // unhook is spawned, not run to its end, because it stays until its box is answered. The
    // hook's own exit is awaited before that answer is given.
    const pid_t unhook = server_.spawn({bin("unhook")});
    EXPECT_EQ(server_.waitFor(hook_, 3000), 0);
    hook_ = -1;
    std::string out;
    const std::string box = windowNamed("Quillery: Remove Hook");
    ASSERT_EQ(server_.run({"xdotool", "windowactivate", "--sync", box, "key", "Return"}, "", out), 0);
    EXPECT_EQ(server_.waitFor(unhook, 5000), 0);
    ASSERT_TRUE(startEditor("editor-after").size());
    const std::string after = scratch.file("typed-editor-after");
    key("F12");
    EXPECT_TRUE(eventually([&] { return !contents(after).empty(); }, 2000)) << "F12 is still taken";
    EXPECT_TRUE(mainPrograms().empty());

    // SIGTERM ends it with its grab.
    startHook();
    kill(hook_, SIGTERM);
    EXPECT_EQ(server_.waitFor(hook_, 3000), 0);
    hook_ = -1;
    (void)typed;
}

// GNOME without a shortcuts portal, its settings a key file of the test's
// own: the hook writes its custom shortcut, the command that shortcut runs
// (hook --pressed) starts the main program through the resident hook, and
// unhook takes the shortcut away again.
TEST_F(HotKeyOnX, OnGnomeTheHookWritesItsShortcutWhoseCommandWakesItAndUnhookRemovesIt) {
    const std::string schemas = scratch.file("schemas");
    mkdir(schemas.c_str(), 0755);
    fs::copy_file(std::string(QUILL_SOURCE_DIR) + "/tests/platform/backends/wayland/gnome-shortcuts.gschema.xml",
                  schemas + "/quillery-test.gschema.xml");
    std::string out;
    ASSERT_EQ(server_.run({"glib-compile-schemas", schemas}, "", out), 0) << out;
    // These variables describe a GNOME session on Wayland. The bus address names a socket that
    // does not exist, so no portal answers, and the keyfile backend stores settings in a plain
    // file the test can read.
    const std::pair<const char*, std::string> desktop[] = {
        {"WAYLAND_DISPLAY", "wayland-quillery-test"}, {"XDG_CURRENT_DESKTOP", "GNOME"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch.file("no-bus")}, {"GSETTINGS_BACKEND", "keyfile"},
        {"GSETTINGS_SCHEMA_DIR", schemas}};
    // This has to come before startHook(), since the hook gets a copy of the environment when it
    // starts.
    for (const auto& [name, value] : desktop) setenv(name, value.c_str(), 1);
    unsetenv("SWAYSOCK");
    // The tests after this one run on the plain X display again, however this one ends.
    struct Undo {
        // A destructor does this because a failed ASSERT returns from the test at once and would
        // skip clean-up written at its end.
        ~Undo() {
            for (const char* name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS",
                                     "GSETTINGS_BACKEND", "GSETTINGS_SCHEMA_DIR"})
                unsetenv(name);
        }
    } undo;
    settings("fkey=F9,SHIFT\n");
    const std::string store = scratch.file("config/glib-2.0/settings/keyfile");
    const std::string path = "custom-keybindings/quillery/";
    startHook();
    ASSERT_TRUE(eventually([&] { return contents(store).find("binding='<Shift>F9'") != std::string::npos; }))
        << contents(store);
    // Each argument stands in single quotes for the shell. The settings file therefore wraps the
    // whole command in double quotes, as GLib does for text that holds single quotes.
    EXPECT_NE(contents(store).find("command=\"'" + bin("hook") + "' '--pressed'\""), std::string::npos)
        << contents(store);
    EXPECT_NE(contents(store).find("custom-keybindings=['/org/gnome/settings-daemon/plugins/media-keys/" + path + "']"),
              std::string::npos)
        << contents(store);

    // What GNOME runs for the shortcut.
    EXPECT_EQ(server_.waitFor(server_.spawn({bin("hook"), "--pressed"}), 5000), 0);
    EXPECT_TRUE(eventually([&] { return mainPrograms().size() == 1; })) << contents(log());
    endMainPrograms();

    const pid_t unhook = server_.spawn({bin("unhook")});
    EXPECT_EQ(server_.waitFor(hook_, 3000), 0);
    hook_ = -1;
    const std::string box = windowNamed("Quillery: Remove Hook");
    ASSERT_EQ(server_.run({"xdotool", "windowactivate", "--sync", box, "key", "Return"}, "", out), 0);
    EXPECT_EQ(server_.waitFor(unhook, 5000), 0);
    // The closing quote ties this search to the entry in the list of custom shortcuts, where the
    // path ends in a slash and a quote.
    EXPECT_EQ(contents(store).find(path + "'"), std::string::npos) << contents(store);
    EXPECT_EQ(contents(store).find("binding='<Shift>F9'"), std::string::npos) << contents(store);
    // Without a hook, the shortcut's command says so by its status.
    EXPECT_EQ(server_.waitFor(server_.spawn({bin("hook"), "--pressed"}), 5000), 1);
}

TEST_F(HotKeyOnX, KeyHeldByAnotherClientIsReported) {
    settings("fkey=F12\n");
    Display* other = XOpenDisplay(server_.display().c_str());
    ASSERT_TRUE(other);
    XGrabKey(other, XKeysymToKeycode(other, XK_F12), 0, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    std::string said;
    // The hook is expected to give up by itself, so it is run to its end here and hook_ stays -1.
    // Status 2 tells a key that is taken from a missing display, which gives 1.
    const int status = server_.run({"sh", "-c", "exec \"$0\" 2>&1", bin("hook")}, "", said);
    EXPECT_EQ(status, 2);
    EXPECT_NE(said.find("cannot be held"), std::string::npos) << said;
    EXPECT_NE(said.find("F12"), std::string::npos) << said;
    XCloseDisplay(other);
}

}  // namespace

namespace {

// This needs no fixture, as the point is a start without any display. The hook is run straight
// from the build folder.
TEST(HookTool, WithoutADisplayItSaysSoAndEnds) {
    const std::string command = std::string("env -u DISPLAY QUILLERY_DISPLAY= '") + QUILL_BIN_DIR + "/hook' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) said += buffer;
    // pclose returns a wait status, not the exit code: an exit with 1 arrives as 256 on Linux.
    // WIFEXITED rules out an end by a signal.
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(said.find("needs a desktop"), std::string::npos) << said;
}

}  // namespace

namespace {

std::vector<std::pair<bool, bool>> seenInHook;  // (released, Ctrl down as the hook saw it)

// Bit 31 of data is 0 for a press and 1 for a release, and GetKeyState is negative while the key
// is down. Returning 1 swallows the key. The results go to a global because a hook procedure gets
// no pointer of the caller's.
LRESULT recordModifiers(int code, WPARAM key, LPARAM data) {
    if (code == HC_ACTION && key == VK_F12) seenInHook.emplace_back((data >> 31) & 1, GetKeyState(VK_CONTROL) < 0);
    return 1;
}

// No hook tool runs here: the test process installs the keyboard hook and holds the key itself.
class GrabbedKeyState : public quilltest::ManagedDisplayTest {};

TEST_F(GrabbedKeyState, HookSeesTheModifiersTheKeyWasPressedWith) {
    ASSERT_TRUE(SetWindowsHook(WH_KEYBOARD, recordModifiers));
    std::string why;
    ASSERT_TRUE(platform::registerHookKey(VK_F12, platform::HookKeyControl, why)) << why;
    // Ctrl+F12, with Ctrl let go before anything has been handled here.
    Display* other = XOpenDisplay(server_.display().c_str());
    ASSERT_TRUE(other);
    const KeyCode ctrl = XKeysymToKeycode(other, XK_Control_L), f12 = XKeysymToKeycode(other, XK_F12);
    // All four events are on the server before this process handles the first. Asking for the
    // keyboard's present state would then find Ctrl up, so the hook has to be given the state that
    // came with the key event.
    XTestFakeKeyEvent(other, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(other, f12, True, CurrentTime);
    XTestFakeKeyEvent(other, ctrl, False, CurrentTime);
    XTestFakeKeyEvent(other, f12, False, CurrentTime);
    XSync(other, False);
    seenInHook.clear();
    // The hook is called while messages are fetched, so the condition pumps the queue itself;
    // sleeping alone would never fill the list.
    eventually([] {
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
        return !seenInHook.empty();
    });
    ASSERT_FALSE(seenInHook.empty());
    // The first entry is the press: not released, and Ctrl down although it has been let go since.
    EXPECT_EQ(seenInHook.front(), (std::pair<bool, bool>{false, true}));
    platform::unregisterHookKey(VK_F12, platform::HookKeyControl);
    UnhookWindowsHook(WH_KEYBOARD, recordModifiers);
    XCloseDisplay(other);
}

}  // namespace
