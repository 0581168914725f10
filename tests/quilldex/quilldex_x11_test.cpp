// Under a private X server with a window manager: a word selected in an
// xterm when the hot key starts the program stands in the lookup box.
#include "quilldex_fixture.h"

#include "quilldex_display_test.h"

#include "primary_selection.h"
#include "tutor.h"

#include "platform/gdi/display_dc.h"

#include "core/index_file.h"
#include "ui/ui_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace quilldex_test;

namespace {

// A database of these records and settings naming it, every tip learned.
struct Settings {
    explicit Settings(const std::vector<Record>& records) {
        made = makeDatabase(database, records);
        writeFile(ini, "[main]\nadb=" + database + "\n[tutor]\nlearned=YYYYYYYYYYYY\n");
    }
    Scratch scratch;
    std::string ini = scratch.file("quilldex.ini"), database = scratch.file("main.adb");
    bool made = false;
};

// Our own reads of the selection go to the test's server too.
class QuilldexX11 : public QuilldexDisplayTest {
protected:
    // Selects the word in a fresh xterm by double-clicking it, as a user does.
    bool selectInXterm(const std::string& word) {
        server_.spawn({"xterm", "-geometry", "40x4+0+0", "-fa", "", "-e", "sh", "-c", "printf '" + word + "'; sleep 60"});
        std::string id;
        for (int i = 0; i < 50 && id.empty(); ++i) {
            server_.run({"xdotool", "search", "--onlyvisible", "--class", "xterm"}, "", id, 2000);
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (id.empty()) return false;
        id = id.substr(0, id.find('\n'));
        std::string out;
        for (int attempt = 0; attempt < 20; ++attempt) {
            server_.run({"xdotool", "mousemove", "--window", id, "12", "8", "click", "--repeat", "2", "--delay", "80", "1"},
                        "", out, 5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (PrimarySelection::read(500) == word) return true;
        }
        return false;
    }
};

TEST_F(QuilldexX11, AWordSelectedInAnXtermAtTheHotKeyFillsTheLookupBox) {
    ASSERT_TRUE(selectInXterm("CreateWindowEx")) << "the xterm did not take the selection";
    EXPECT_EQ(PrimarySelection::read(), "CreateWindowEx");

    const Settings settings(std::vector<Record>{{"CreateWindow", ""}, {"CreateWindowEx", ""}, {"DrawText", ""}});
    ASSERT_TRUE(settings.made);
    const std::string& ini = settings.ini;
    Boxes boxes;
    {
        QuilldexApp app("/b", ini);
        ASSERT_EQ(app.start(), QuilldexApp::Start::Running);
        char text[400] = {};
        GetWindowText(app.lookupEdit(), text, sizeof text);
        EXPECT_STREQ(text, "CreateWindowEx");
        ASSERT_GE(app.selectedRow(), 0);
        EXPECT_EQ(app.keys().key(static_cast<std::size_t>(app.selectedRow())), "CreateWindowEx");
        // Its place on the real screen: the right third at full height.
        RECT r;
        GetWindowRect(app.mainWindow(), &r);
        EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
    }
}

TEST_F(QuilldexX11, NoSelectionLeavesTheBoxEmpty) {
    std::string out;
    // Whoever held PRIMARY lets it go.
    server_.run({"xclip", "-selection", "primary", "-i", "/dev/null"}, "", out, 3000);
    const Settings settings(std::vector<Record>{{"CreateWindow", ""}});
    ASSERT_TRUE(settings.made);
    const std::string& ini = settings.ini;
    Boxes boxes;
    QuilldexApp app("/b", ini);
    ASSERT_EQ(app.start(), QuilldexApp::Start::Running);
    char text[400] = {};
    GetWindowText(app.lookupEdit(), text, sizeof text);
    EXPECT_STREQ(text, "");
}

// The list's row pitch on a real server, as a desktop at that scale sets
// Xft.dpi with xrdb; 0 when the server or the program could not be had.
int rowPitchOnServer(const std::string& screen, const char* xftDpi, double& scale) {
    quilltest::XServer server;
    if (!server.start(screen) || !server.startWindowManager()) return 0;
    std::string out;
    if (server.run({"xrdb", "-merge"}, std::string("Xft.dpi: ") + xftDpi + "\n", out, 5000) != 0) return 0;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QUILLERY_DISPLAY", "x11", 1);
    platform::resetContext();
    resetUiContext();
    std::string why;
    auto backend = platform::x11::X11Backend::open(why, server.display().c_str());
    if (!backend) return 0;
    platform::user::installDisplay(std::move(backend));
    scale = platform::gdi::displayScale();
    const Settings settings(std::vector<Record>{{"CreateWindow", ""}, {"DrawText", ""}});
    if (!settings.made) return 0;
    const std::string& ini = settings.ini;
    Boxes boxes;
    int pitch = 0;
    {
        QuilldexApp app("", ini);
        if (app.start() != QuilldexApp::Start::Running) return 0;
        HWND combo = GetWindow(app.mainWindow(), GW_CHILD);
        for (HWND child = GetWindow(combo, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (child != app.lookupEdit()) pitch = static_cast<int>(SendMessage(child, LB_GETITEMHEIGHT, 0, 0));
    }
    platform::resetContext();
    resetUiContext();
    return pitch;
}

TEST(QuilldexX11Scale, OnA4kScreenAtXftDpi192TheListsRowsAreTwiceAsTall) {
    double plainScale = 0, denseScale = 0;
    const int plain = rowPitchOnServer("1920x1080x24", "96", plainScale);
    const int dense = rowPitchOnServer("3840x2160x24", "192", denseScale);
    ASSERT_GT(plain, 0);
    ASSERT_GT(dense, 0);
    EXPECT_DOUBLE_EQ(plainScale, 1.0);
    EXPECT_DOUBLE_EQ(denseScale, 2.0);
    EXPECT_GE(dense * 10, plain * 18) << dense << " against " << plain;
}

TEST(QuilldexX11Lost, ALostDisplayClosesAsWmCloseDoesAndTheIndexReachesTheFile) {
    const Settings settings(std::vector<Record>{{"CreateWindow", ""}});
    ASSERT_TRUE(settings.made);
    const std::string& ini = settings.ini, database = settings.database;
    EXPECT_EXIT(
        {
            auto server = std::make_unique<quilltest::XServer>();
            if (!server->start()) std::_Exit(3);
            ::setenv("DISPLAY", server->display().c_str(), 1);
            ::setenv("QUILLERY_DISPLAY", "x11", 1);
            platform::resetContext();
            resetUiContext();
            Boxes boxes;
            QuilldexApp app("", ini);
            if (app.start() != QuilldexApp::Start::Running) std::_Exit(4);
            if (app.database()->put("AddedLate", "[@Key]AddedLate\n") != IndexFile::PutStatus::Ok) std::_Exit(6);
            server.reset();  // the display goes away under the program
            app.messageLoop();
            std::_Exit(5);  // not reached: the lost display ends the program
        },
        ::testing::ExitedWithCode(0), "");
    IndexFile file;
    ASSERT_TRUE(file.open(database, IndexFile::Mode::ReadOnly));
    EXPECT_TRUE(file.read("AddedLate"));
}

}  // namespace

namespace {

// The program's loop run by hand until `done` holds or 5 s have passed.
bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

// A keyboard user reaches the function window's tip with the window
// manager's Alt+Tab and answers it from the keyboard.
TEST_F(QuilldexX11, TheFunctionWindowsTipReachedWithAltTabAnswersTheKeyboard) {
    const Settings settings(std::vector<Record>{{"ShowWindow", "[@Function]Shows a window.\n[@Arg]HWND@hwnd@the window\n"}});
    ASSERT_TRUE(settings.made);
    const std::string& ini = settings.ini;
    Boxes boxes;
    QuilldexApp app("", ini);
    ASSERT_EQ(app.start(), QuilldexApp::Start::Running);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == app.lookupEdit(); }));
    std::string out;
    ASSERT_EQ(server_.run({"xdotool", "type", "--delay", "30", "ShowWindow"}, "", out), 0);
    ASSERT_EQ(server_.run({"xdotool", "key", "Return"}, "", out), 0);
    HWND functionWindow;
    ASSERT_TRUE(pumpUntil([&] {
        functionWindow = GetActiveWindow();
        return functionWindow && functionWindow != app.mainWindow();
    })) << "no function window";
    app.tutor()->reset();
    app.tutor()->showTip(GetFocus(), 4);
    HWND tip = FindWindow(nullptr, "Quillery: Your instructor says ...");
    ASSERT_TRUE(tip);
    pumpUntil([&] { return IsWindowVisible(tip) != FALSE; });
    ASSERT_EQ(server_.run({"xdotool", "keydown", "alt", "key", "Tab", "keyup", "alt"}, "", out), 0);
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == tip; })) << "Alt+Tab did not reach the tip";
    EXPECT_EQ(GetFocus(), tip);
    ASSERT_EQ(server_.run({"xdotool", "key", "Escape"}, "", out), 0);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(tip); })) << "the tip ignored Escape";
    EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() == functionWindow; }));
}
