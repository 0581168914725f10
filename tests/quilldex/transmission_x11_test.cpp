// Under a private X server with a window manager: the call sent into a real
// xterm by SEND, POST and CLIP under the US and German layouts, with and
// without CapsLock, arrives exactly; a killed editor gets nothing, nor does
// the window that has the keyboard then, and the call stays on the clipboard.
#include "quilldex_display_test.h"

#include "call_transmission.h"
#include "function_window.h"
#include "hook_library.h"
#include "paste_key_table.h"
#include "quilldex_app.h"
#include "quilldex_fixture.h"

#include "core/config.h"
#include "core/path_helpers.h"
#include "platform/user/window_record.h"
#include "call_line/text_line_window.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool mainClosed = false;

LRESULT CALLBACK mainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        mainClosed = true;
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Characters whose keys differ between the layouts (y/z, symbols on AltGr).
const std::string kCall = "if(!::SetPixel(hdc, y|z, ~0, \"Q@[]{}\\\\\", 'x'))";

class TransmissionX11 : public quilldex_test::QuilldexDisplayTest {
protected:
    void SetUp() override {
        QuilldexDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterAppClass("transmittest", mainProcedure);
    }

    // An xterm whose shell writes the first `count` bytes it reads, raw, to `file`.
    pid_t startXterm(const std::string& file, std::size_t count, const std::string& title) {
        std::remove(file.c_str());
        return server_.spawn({"xterm", "-T", title, "-geometry", "80x5+10+10", "-e", "sh", "-c",
                              "stty raw -echo; head -c \"$2\" > \"$1\"", "sh", file, std::to_string(count)},
                             {"LC_ALL=C.UTF-8"});
    }

    // The xterm's window as a handle, once it holds the keyboard.
    HWND focusedWindowTitled(const std::string& title) {
        auto& desktop = backend_->x11Desktop();
        for (int i = 0; i < 1500; ++i) {
            for (platform::ForeignId id : desktop.clients()) {
                platform::x11::ForeignInfo info;
                if (!desktop.describe(id, info) || info.title != title || !info.visible) continue;
                if (i % 100 == 0) desktop.activate(id);
                if (desktop.focusedClient() == id) {
                    HWND h = GetFocus();
                    char text[64] = {};
                    GetWindowText(h, text, sizeof text);
                    if (title == text) return h;
                }
            }
            sleepMs(10);
        }
        return HWND();
    }

    // Activates the other program's window until the server says it has the keyboard.
    bool giveKeyboardTo(const std::string& title) {
        auto& desktop = backend_->x11Desktop();
        for (int i = 0; i < 1000; ++i) {
            for (platform::ForeignId id : desktop.clients()) {
                platform::x11::ForeignInfo info;
                if (!desktop.describe(id, info) || info.title != title) continue;
                if (i % 100 == 0) desktop.activate(id);
                if (desktop.focusedClient() == id) return true;
            }
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
            sleepMs(10);
        }
        return false;
    }

    // Sends as the program does and runs its loop until the main window is closed.
    bool transmit(HWND target, std::uint16_t method, HookLibrary* hook = nullptr,
                  std::optional<std::string> includeText = std::nullopt) {
        mainClosed = false;
        HWND main = CreateWindow("transmittest", "main", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(),
                                 GetModuleHandle(nullptr), nullptr);
        CallTransmission::Start what;
        what.mainWindow = main;
        what.target = target;
        what.call = kCall;
        what.options.method = method;
        what.options.paceInterval = 10;
        what.options.pasteWait = 10;
        char name[64] = {};
        GetClassName(target, name, sizeof name);
        what.pasteKey = PasteKeyTable("", programPath("pastekeys.ini")).forClass(name);
        what.hook = hook;
        what.includeText = includeText;
        CallTransmission::start(std::move(what));
        for (int i = 0; i < 2000 && !mainClosed; ++i) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            sleepMs(5);
        }
        // The gathered characters go out when the loop waits again.
        for (int i = 0; i < 20; ++i) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
            sleepMs(5);
        }
        return mainClosed;
    }

    void setCapsLock(bool on) {
        Display* user = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(user, nullptr);
        if (on != (backend_->serverKeyState(VK_CAPITAL) & 1)) {
            KeyCode caps = XKeysymToKeycode(user, XK_Caps_Lock);
            XTestFakeKeyEvent(user, caps, True, CurrentTime);
            XTestFakeKeyEvent(user, caps, False, CurrentTime);
        }
        XSync(user, False);
        XCloseDisplay(user);
        sleepMs(50);
    }
};

TEST_F(TransmissionX11, SendPostAndClipGiveAnXtermExactlyTheCallUnderTwoLayoutsAndCapsLock) {
    struct Case {
        const char* layout;
        bool caps;
    };
    const Case cases[] = {{"us", false}, {"de", false}, {"us", true}, {"de", true}};
    const std::uint16_t methods[] = {kTransmitSend, kTransmitPost, kTransmitClip};
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(server_.run({"setxkbmap", "-display", server_.display(), c.layout}, "", out), 0) << out;
        setCapsLock(c.caps);
        for (std::uint16_t method : methods) {
            const std::string label = std::string(c.layout) + (c.caps ? " caps " : " ") + std::to_string(method);
            const std::string file = "/tmp/quillery_xmit_" + std::to_string(::getpid());
            const std::string title = "xmit " + label;
            pid_t xterm = startXterm(file, kCall.size(), title);
            ASSERT_GT(xterm, 0);
            HWND target = focusedWindowTitled(title);
            ASSERT_TRUE(target) << label << ": the xterm did not take the keyboard";
            EXPECT_TRUE(transmit(target, method)) << label;
            EXPECT_EQ(server_.waitFor(xterm, 15000), 0) << label << ": the xterm did not get the whole call";
            const std::string got = readFile(file);
            EXPECT_EQ(got, kCall) << label;
            // CLIP into xterm types: Ctrl+V there would be a literal 0x16.
            EXPECT_EQ(got.find('\x16'), std::string::npos) << label;
            std::remove(file.c_str());
        }
        setCapsLock(false);
    }
    std::string out;
    server_.run({"setxkbmap", "-display", server_.display(), "us"}, "", out);
}

TEST_F(TransmissionX11, AKilledEditorGetsNothingNorDoesTheNextWindowAndTheCallStaysOnTheClipboard) {
    for (std::uint16_t method : {kTransmitSend, kTransmitPost, kTransmitClip}) {
        const std::string file = "/tmp/quillery_xmit_gone_" + std::to_string(::getpid());
        const std::string witness = "/tmp/quillery_xmit_witness_" + std::to_string(::getpid());
        // The other window is there first: the server gives a window of a
        // program started after the editor ended the editor's old X id again.
        pid_t other = startXterm(witness, 1, "witness " + std::to_string(method));
        ASSERT_TRUE(focusedWindowTitled("witness " + std::to_string(method)));
        pid_t editor = startXterm(file, kCall.size(), "editor " + std::to_string(method));
        ASSERT_GT(editor, 0);
        HWND target = focusedWindowTitled("editor " + std::to_string(method));
        ASSERT_TRUE(target);
        ::kill(editor, SIGKILL);
        server_.waitFor(editor, 5000);
        // The window that has the keyboard then must not receive the call either.
        ASSERT_TRUE(focusedWindowTitled("witness " + std::to_string(method)));
        for (int i = 0; i < 100 && IsWindow(target); ++i) sleepMs(20);
        EXPECT_TRUE(transmit(target, method)) << method;
        sleepMs(300);
        EXPECT_EQ(readFile(witness), "") << method;
        EXPECT_EQ(quilldex_test::clipboardText(), kCall) << method;
        ::kill(other, SIGKILL);
        server_.waitFor(other, 5000);
        std::remove(file.c_str());
        std::remove(witness.c_str());
    }
}

// A server that lets no program type (no XTEST): nothing reaches the xterm,
// the refusal is told, and the call stays on the clipboard, by every method
// (CLIP types into an xterm, whose paste key is none of the usual).
class TransmissionX11WithoutTyping : public TransmissionX11 {
protected:
    void SetUp() override {
        serverArguments_ = {"-extension", "XTEST"};
        TransmissionX11::SetUp();
    }
};

TEST_F(TransmissionX11WithoutTyping, TheCallStaysOnTheClipboardAndTheRefusalIsTold) {
    for (std::uint16_t method : {kTransmitSend, kTransmitPost, kTransmitClip}) {
        const std::string file = "/tmp/quillery_xmit_refused_" + std::to_string(::getpid());
        pid_t editor = startXterm(file, 1, "refusing " + std::to_string(method));
        HWND target = focusedWindowTitled("refusing " + std::to_string(method));
        ASSERT_TRUE(target) << method;
        HookLibrary hook;
        EXPECT_TRUE(transmit(target, method, &hook)) << method;
        EXPECT_TRUE(IsTypingRefused()) << method;
        sleepMs(200);
        EXPECT_EQ(readFile(file), "") << method;
        EXPECT_EQ(quilldex_test::clipboardText(), kCall) << method;
        ::kill(editor, SIGKILL);
        server_.waitFor(editor, 5000);
        std::remove(file.c_str());
    }
}

}  // namespace

namespace {

// The count of text requests that tells CLIP when the target took the call:
// a request for the list of targets is no taking, a request for the text is.
TEST_F(TransmissionX11, TheClipboardCountsTheTimesItsTextWasTaken) {
    HWND owner = CreateWindow("transmittest", "owner", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(),
                              GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(CopyTextToClipboard(owner, "taken text"));
    DWORD count = 99;
    ASSERT_TRUE(GetClipboardTextRequests(&count));
    EXPECT_EQ(count, 0u);
    const std::string file = "/tmp/quillery_xclip_" + std::to_string(::getpid());
    auto ask = [&](const char* target) {
        std::remove(file.c_str());
        pid_t xclip = server_.spawn({"sh", "-c", std::string("xclip -o -selection clipboard -t ") + target + " > \"$1\"",
                                     "sh", file});
        int status = -1;
        for (int i = 0; i < 500 && status < 0; ++i) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
            status = server_.waitFor(xclip, 10);
        }
        return readFile(file);
    };
    EXPECT_NE(ask("TARGETS").find("UTF8_STRING"), std::string::npos);
    ASSERT_TRUE(GetClipboardTextRequests(&count));
    EXPECT_EQ(count, 0u) << "asking what the clipboard offers takes nothing";
    EXPECT_EQ(ask("UTF8_STRING"), "taken text");
    ASSERT_TRUE(GetClipboardTextRequests(&count));
    EXPECT_EQ(count, 1u);
    ASSERT_TRUE(CopyTextToClipboard(owner, "new text"));
    ASSERT_TRUE(GetClipboardTextRequests(&count));
    EXPECT_EQ(count, 0u) << "a new text starts a new count";
    DestroyWindow(owner);
    std::remove(file.c_str());
}

}  // namespace

namespace {

// Opened while another program has the keyboard, the function window takes
// it, so typing goes into the call line at once.
TEST_F(TransmissionX11, TheFunctionWindowTakesTheKeyboardWhenItOpens) {
    const std::string file = "/tmp/quillery_xmit_focus_" + std::to_string(::getpid());
    pid_t xterm = startXterm(file, 1, "user's editor");
    ASSERT_TRUE(focusedWindowTitled("user's editor"));
    quilldex_test::Scratch scratch;
    const std::string ini = scratch.file("quilldex.ini"), database = scratch.file("main.adb");
    ASSERT_TRUE(quilldex_test::makeDatabase(database, {{"SetPixel", "[@Key]SetPixel\n[@Arg]BOOL@@r\n[@Arg]int@x@c\n"}}));
    quilldex_test::writeFile(ini, "[main]\nadb=" + database + "\n[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n");
    {
        QuilldexApp app("", ini);
        app.selectionReader = [] { return std::string(); };
        ASSERT_EQ(app.start(), QuilldexApp::Start::Running);
        // The user goes back to the editor, then opens the entry.
        ASSERT_TRUE(giveKeyboardTo("user's editor"));
        SetWindowText(app.lookupEdit(), "SetPixel");
        app.lookUp();
        HWND window = FindWindow(FunctionWindow::kClassName, nullptr);
        ASSERT_TRUE(window);
        platform::user::WindowRecord* record = platform::user::find(window);
        ASSERT_TRUE(record);
        const platform::ForeignId ours = backend_->windowOf(record->surfaceId);
        bool focused = false;
        for (int i = 0; i < 300 && !focused; ++i) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
            focused = backend_->x11Desktop().focusedClient() == ours;
            if (!focused) sleepMs(10);
        }
        EXPECT_TRUE(focused) << "the function window did not get the keyboard";
        FunctionWindow* w = FunctionWindow::fromHandle(window);
        ASSERT_TRUE(w);
        EXPECT_EQ(GetFocus(), w->line()->window());
        app.finish();
    }
    ::kill(xterm, SIGKILL);
    server_.waitFor(xterm, 5000);
    std::remove(file.c_str());
}

}  // namespace

namespace {

// CLIP into a GTK editor: the call is pasted with Ctrl+V played through the
// hook library, and afterwards the clipboard holds the call, or the include
// statements when Include was used.
TEST_F(TransmissionX11, ClipPastesIntoAGtkEditorAndTheClipboardHoldsTheCallOrTheIncludes) {
    HookLibrary hook;
    ASSERT_TRUE(hook.loaded()) << "libhotclaw.so lies beside the tests";
    for (bool include : {false, true}) {
        const std::string file = "/tmp/quillery_xmit_gtk_" + std::to_string(::getpid()) + (include ? "b" : "a") + ".c";
        quilldex_test::writeFile(file, "");
        const std::string name = file.substr(file.rfind('/') + 1);
        pid_t editor = server_.spawn({"mousepad", "--disable-server", file}, {"NO_AT_BRIDGE=1"});
        ASSERT_GT(editor, 0);
        HWND target;
        auto& desktop = backend_->x11Desktop();
        for (int i = 0; i < 1500 && !target; ++i) {
            for (platform::ForeignId id : desktop.clients()) {
                platform::x11::ForeignInfo info;
                if (!desktop.describe(id, info) || info.title.find(name) == std::string::npos) continue;
                if (i % 100 == 0) desktop.activate(id);
                if (desktop.focusedClient() == id) target = GetFocus();
            }
            if (!target) sleepMs(10);
        }
        ASSERT_TRUE(target) << "mousepad did not come up with the keyboard";
        const std::string includes = "#include <a.h>\r\n#include <b.h>\r\n";
        EXPECT_TRUE(transmit(target, kTransmitClip, &hook, include ? std::optional<std::string>(includes) : std::nullopt));
        // Saved with Ctrl+S, as a user does.
        std::string out;
        sleepMs(300);
        pid_t save = server_.spawn({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
        for (int i = 0; i < 300 && quilldex_test::readFile(file).empty(); ++i) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
            sleepMs(10);
        }
        server_.waitFor(save, 5000);
        EXPECT_EQ(quilldex_test::readFile(file), kCall) << include;
        // What another program now reads from the clipboard.
        const std::string got = file + ".clip";
        pid_t xclip = server_.spawn({"sh", "-c", "xclip -o -selection clipboard > \"$1\"", "sh", got});
        int status = -1;
        for (int i = 0; i < 500 && status < 0; ++i) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
            status = server_.waitFor(xclip, 10);
        }
        EXPECT_EQ(quilldex_test::readFile(got), include ? "#include <a.h>\n#include <b.h>\n" : kCall) << include;
        ::kill(editor, SIGKILL);
        server_.waitFor(editor, 5000);
        std::remove(file.c_str());
        std::remove(got.c_str());
    }
}

}  // namespace
