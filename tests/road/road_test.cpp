// The road of one call as a user lives it, on a private X server under
// openbox, with the system installed by cmake --install: the hook holds F12,
// the hot key in a real xterm (and in mousepad) brings up the lookup list,
// a name and Enter open the function window, two slots are filled, OK types
// the call. Each case checks the exact bytes the editor got, the clipboard
// afterwards, and that no process of ours and no key is left behind.
#include "road_walk.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using quilltest::RoadCall;
using quilltest::RoadWalk;

// ShowWindow with "hMain" typed into its first slot and SW_SHOW picked from
// the offered values for its second.
const std::string kCall = "ShowWindow(hMain,SW_SHOW);";
const std::string kUsersClipboard = "the user's own clipboard text";

std::string installedPrograms() { return std::string(QUILL_ROAD_PREFIX) + "/lib/quillery"; }

// Each walk keeps a screenshot of every step here, to look at when it fails.
std::string shotsFor(const std::string& label) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("-") + label;
    for (char& c : name)
        if (c == ' ') c = '-';
    return std::string(QUILL_BINARY_DIR) + "/road-shots/" + name;
}

std::string stepsOf(const RoadWalk& walk) {
    std::string text;
    for (const auto& s : walk.steps()) text += "  " + s.what + (s.screenshot.empty() ? "" : "  (" + s.screenshot + ")") + "\n";
    return text;
}

class RoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Installed as a user installs it, so the test walks what ships.
        fs::remove_all(QUILL_ROAD_PREFIX);
        const std::string command = std::string("cmake --install '") + QUILL_BINARY_DIR + "' --prefix '" +
                                    QUILL_ROAD_PREFIX + "' > '" + QUILL_ROAD_PREFIX + ".log' 2>&1";
        installed_ = std::system(command.c_str()) == 0 && fs::exists(installedPrograms() + "/quilldex") &&
                     fs::exists(installedPrograms() + "/hook");
    }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "cmake --install into " << QUILL_ROAD_PREFIX << " failed; see "
                                << QUILL_ROAD_PREFIX << ".log";
        ASSERT_TRUE(server_.start(screen())) << "the road needs a private X server: " << server_.why();
        ASSERT_TRUE(server_.startWindowManager()) << server_.why();
        if (!xftDpi().empty()) {
            // As a desktop set to a larger scale says so to every program.
            std::string out;
            ASSERT_EQ(server_.run({"xrdb", "-merge"}, "Xft.dpi: " + xftDpi() + "\n", out), 0) << out;
        }
        scratch_ = fs::temp_directory_path() / ("quill-road-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        walk_ = std::make_unique<RoadWalk>(server_, installedPrograms(), scratch_.string());
        walk_->useScratchEnvironment();
        ASSERT_TRUE(walk_->setSetting("fkey", "F12") && walk_->setSetting("title", "") &&
                    walk_->setSetting("xmit", "SEND") && walk_->setSetting("adb", "win31.adb") &&
                    // The tips have been read: each would stop the road once.
                    walk_->setSetting("learned", "YYYYYYYYYYYY", "tutor"))
            << walk_->why();
    }

    void TearDown() override {
        walk_.reset();
        quilltest::releaseMounts(scratch_.string());
        std::error_code error;
        fs::remove_all(scratch_, error);
        EXPECT_FALSE(error) << "the walk's folder " << scratch_ << " could not be removed: " << error.message();
    }

    virtual std::string screen() const { return "640x480x24"; }
    virtual std::string xftDpi() const { return ""; }

    // Nothing of ours runs but the hook, and no key is held down. A call
    // left on the clipboard is kept by a small process of the main program
    // until another program takes the clipboard; then it ends too.
    void expectCleanAfterRoad(const std::string& label) {
        ASSERT_TRUE(walk_->setClipboard("taken by another program")) << walk_->why();
        EXPECT_TRUE(walk_->waitProgramGone("quilldex", 5000)) << label << ": " << walk_->why();
        EXPECT_EQ(walk_->keysDown(), "") << label << ": keys left down";
    }

    // The road by mouse alone on a database whose first entry is the shipped
    // ShowWindow, the desktop's scale being `scale`.
    void walkByMouse(int scale, const std::string& label) {
        const std::string full = (scratch_ / "full.adb").string(), one = (scratch_ / "one.adb").string();
        fs::create_directories(scratch_);
        fs::copy_file(installedPrograms() + "/win31.adb", full);
        std::string out;
        ASSERT_EQ(server_.run({installedPrograms() + "/decanter", full}, "", out), 0) << out;
        std::ifstream in((scratch_ / "full.txt").string());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t from = text.find("[@Key]ShowWindow\n");
        ASSERT_NE(from, std::string::npos);
        const std::size_t to = text.find("[@Key]", from + 1);
        std::ofstream((scratch_ / "one.txt").string()) << text.substr(from, to - from) << "[@EOF]\n";
        ASSERT_EQ(server_.run({installedPrograms() + "/encanter", (scratch_ / "one.txt").string()}, "", out), 0)
            << out;
        ASSERT_TRUE(walk_->setSetting("adb", one)) << walk_->why();
        ASSERT_TRUE(walk_->startHook()) << walk_->why();
        ASSERT_TRUE(walk_->startXterm("editor by mouse")) << walk_->why();
        const bool walked = walk_->walkCallByMouse(RoadCall{}, shotsFor(label), scale);
        ASSERT_TRUE(walked) << walk_->why() << "\nsteps:\n" << stepsOf(*walk_) << "hook says: " << walk_->hookLog();
        EXPECT_EQ(walk_->received(), "ShowWindow(hwnd,SW_SHOW);");
        expectCleanAfterRoad(label);
        std::string said;
        EXPECT_TRUE(walk_->runUnhook(said)) << walk_->why();
        EXPECT_TRUE(walk_->setSetting("adb", "win31.adb")) << walk_->why();
    }

    void setLayout(const std::string& layout) {
        std::string out;
        ASSERT_EQ(server_.run({"setxkbmap", "-display", server_.display(), layout}, "", out), 0) << out;
    }

    quilltest::XServer server_;
    fs::path scratch_;
    std::unique_ptr<RoadWalk> walk_;
    static bool installed_;
};

bool RoadTest::installed_ = false;

TEST_F(RoadTest, EveryMethodAndLayoutTypesTheCallIntoXterm) {
    struct Case {
        const char* method;
        const char* layout;
    };
    const Case cases[] = {{"SEND", "us"}, {"POST", "us"}, {"CLIP", "us"},
                          {"SEND", "de"}, {"POST", "de"}, {"CLIP", "de"}};
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    for (const Case& c : cases) {
        const std::string label = std::string(c.method) + " " + c.layout;
        SCOPED_TRACE(label);
        setLayout(c.layout);
        ASSERT_TRUE(walk_->setSetting("xmit", c.method)) << walk_->why();
        ASSERT_TRUE(walk_->startXterm("editor " + label)) << walk_->why();
        ASSERT_TRUE(walk_->setClipboard(kUsersClipboard)) << walk_->why();

        // Under the German layout a character behind AltGr goes into the slot too.
        RoadCall call;
        const bool german = std::string(c.layout) == "de";
        if (german) call.firstSlotKeys = {"ISO_Level3_Shift+less", "1"};
        const bool walked = walk_->walkCall(call, shotsFor(label));
        ASSERT_TRUE(walked) << walk_->why() << "\nsteps:\n" << stepsOf(*walk_) << "hook says: " << walk_->hookLog();
        const std::string expected = german ? "ShowWindow(hMain|1,SW_SHOW);" : kCall;
        EXPECT_EQ(walk_->received(), expected);
        // A terminal has no paste key of its own that takes the clipboard, so
        // the shipped paste-key table has every method type into xterm; SEND
        // and POST leave the user's clipboard alone, CLIP leaves the call
        // there as a paste would.
        EXPECT_EQ(walk_->clipboard(), std::string(c.method) == "CLIP" ? expected : std::string(kUsersClipboard));
        expectCleanAfterRoad(label);
    }
    setLayout("us");
    // One hook, and nothing else of ours, ran the whole time.
    EXPECT_EQ(walk_->ourProcesses().size(), 1u);
    std::string said;
    EXPECT_TRUE(walk_->runUnhook(said)) << walk_->why();
    EXPECT_TRUE(walk_->ourProcesses().empty());
}

// A 4K screen whose desktop asks for twice the size.
class ScaledRoadTest : public RoadTest {
protected:
    std::string screen() const override { return "3840x2160x24"; }
    std::string xftDpi() const override { return "192"; }
};

TEST_F(ScaledRoadTest, OnA4kScreenAtTwiceTheScaleTheKeyboardRoadTypesTheCall) {
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    ASSERT_TRUE(walk_->startXterm("editor 4k")) << walk_->why();
    const bool walked = walk_->walkCall(RoadCall{}, shotsFor("4k"));
    ASSERT_TRUE(walked) << walk_->why() << "\nsteps:\n" << stepsOf(*walk_) << "hook says: " << walk_->hookLog();
    EXPECT_EQ(walk_->received(), kCall);
    expectCleanAfterRoad("4k");
}

TEST_F(RoadTest, ASecondHotKeyRaisesTheRunningProgramWithoutASecondOne) {
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    ASSERT_TRUE(walk_->startXterm("editor")) << walk_->why();
    ASSERT_TRUE(walk_->focusEditor() && walk_->key("F12") && walk_->waitWindow("^Quillery$", 20000))
        << walk_->why();
    const auto first = walk_->ourProcesses("quilldex");
    ASSERT_EQ(first.size(), 1u);

    // Back in the editor, the hot key again: the same program comes forward.
    ASSERT_TRUE(walk_->focusEditor()) << walk_->why();
    ASSERT_TRUE(walk_->key("F12")) << walk_->why();
    bool raised = false;
    for (int i = 0; i < 60 && !raised; ++i) {
        raised = walk_->activeWindowName() == "Quillery";
        if (!raised) ::usleep(50000);
    }
    EXPECT_TRUE(raised) << "the active window is \"" << walk_->activeWindowName() << "\"";
    EXPECT_EQ(walk_->ourProcesses("quilldex"), first);

    // Closing the list ends the program and types nothing.
    ASSERT_TRUE(walk_->key("alt+F4")) << walk_->why();
    EXPECT_TRUE(walk_->waitProgramGone("quilldex", 10000)) << walk_->why();
    EXPECT_EQ(walk_->received(300, 1000), "");
    expectCleanAfterRoad("raise");
}

TEST_F(RoadTest, EscapeAndCancelInTheFunctionWindowBringNoText) {
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    ASSERT_TRUE(walk_->startXterm("editor")) << walk_->why();
    ASSERT_TRUE(walk_->setClipboard(kUsersClipboard)) << walk_->why();
    ASSERT_TRUE(walk_->focusEditor() && walk_->key("F12") && walk_->waitWindow("^Quillery$", 20000))
        << walk_->why();
    ::usleep(400000);
    ASSERT_TRUE(walk_->type("ShowWindow") && walk_->key("Return") &&
                walk_->waitOurWindow("quilldex", RoadWalk::kFunctionWindow, true, 10000))
        << walk_->why();
    ::usleep(300000);
    ASSERT_TRUE(walk_->type("hMain")) << walk_->why();
    // Escape is the function window's Cancel: the list comes back.
    ASSERT_TRUE(walk_->key("Escape")) << walk_->why();
    EXPECT_TRUE(walk_->waitOurWindow("quilldex", RoadWalk::kFunctionWindow, false, 5000)) << walk_->why();
    EXPECT_TRUE(walk_->waitWindow("^Quillery$", 5000)) << walk_->why();
    EXPECT_EQ(walk_->ourProcesses("quilldex").size(), 1u);

    // The same entry again, and its Cancel button (the window spans the
    // 640 x 480 screen's width; Cancel is its bottom right button).
    ::usleep(300000);
    ASSERT_TRUE(walk_->key("Return") && walk_->waitOurWindow("quilldex", RoadWalk::kFunctionWindow, true, 10000))
        << walk_->why();
    ::usleep(300000);
    ASSERT_TRUE(walk_->type("hOther")) << walk_->why();
    ASSERT_TRUE(walk_->clickInOurWindow("quilldex", RoadWalk::kFunctionWindow, 600, 184)) << walk_->why();
    EXPECT_TRUE(walk_->waitOurWindow("quilldex", RoadWalk::kFunctionWindow, false, 5000)) << walk_->why();
    EXPECT_TRUE(walk_->waitWindow("^Quillery$", 5000)) << walk_->why();

    ASSERT_TRUE(walk_->key("alt+F4")) << walk_->why();
    EXPECT_TRUE(walk_->waitProgramGone("quilldex", 10000)) << walk_->why();
    EXPECT_EQ(walk_->received(300, 1000), "");
    EXPECT_EQ(walk_->clipboard(), kUsersClipboard);
    expectCleanAfterRoad("escape");
}

TEST_F(RoadTest, AfterUnhookTheHotKeyReachesTheEditor) {
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    ASSERT_TRUE(walk_->startXterm("editor")) << walk_->why();
    std::string said;
    ASSERT_TRUE(walk_->runUnhook(said)) << walk_->why();
    EXPECT_FALSE(walk_->ourWindowShown("hook", "Quillery hook"));
    EXPECT_TRUE(walk_->ourProcesses().empty());

    ASSERT_TRUE(walk_->focusEditor() && walk_->key("F12")) << walk_->why();
    // xterm's own sequence for F12: the key went to the editor.
    EXPECT_EQ(walk_->received(), "\x1b[24~");
    EXPECT_TRUE(walk_->ourProcesses().empty());
    EXPECT_EQ(walk_->keysDown(), "");
}

TEST_F(RoadTest, AnotherHotKeySetInTheSettingsIsHeldAndF12IsLeftToTheEditor) {
    ASSERT_TRUE(walk_->setSetting("fkey", "F9,SHIFT")) << walk_->why();
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    ASSERT_TRUE(walk_->startXterm("editor")) << walk_->why();
    // F12 and F9 without Shift are not the key: the editor gets them.
    ASSERT_TRUE(walk_->focusEditor() && walk_->key("F12") && walk_->key("F9")) << walk_->why();
    EXPECT_EQ(walk_->received(), "\x1b[24~\x1b[20~");
    EXPECT_TRUE(walk_->ourProcesses("quilldex").empty());

    RoadCall call;
    call.hotKey = "shift+F9";
    ASSERT_TRUE(walk_->walkCall(call)) << walk_->why() << "\nsteps:\n" << stepsOf(*walk_);
    EXPECT_EQ(walk_->received(), "\x1b[24~\x1b[20~" + kCall);
    expectCleanAfterRoad("shift+F9");
}

TEST_F(RoadTest, EveryMethodTypesTheCallIntoMousepad) {
    std::string out;
    if (server_.run({"sh", "-c", "command -v mousepad"}, "", out) != 0)
        GTEST_SKIP() << "mousepad is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(walk_->startHook()) << walk_->why();
    for (const char* method : {"SEND", "POST", "CLIP"}) {
        SCOPED_TRACE(method);
        ASSERT_TRUE(walk_->setSetting("xmit", method)) << walk_->why();
        const std::string file = std::string("call-") + method + ".c";
        ASSERT_TRUE(walk_->startMousepad(file)) << walk_->why();
        ASSERT_TRUE(walk_->setClipboard(kUsersClipboard)) << walk_->why();
        const bool walked = walk_->walkCall(RoadCall{}, shotsFor(method));
        ASSERT_TRUE(walked) << walk_->why() << "\nsteps:\n" << stepsOf(*walk_) << "hook says: " << walk_->hookLog();
        EXPECT_EQ(walk_->savedByMousepad(), kCall);
        EXPECT_EQ(walk_->clipboard(), std::string(method) == "CLIP" ? kCall : kUsersClipboard);
        expectCleanAfterRoad(method);
    }
}

}  // namespace

// The road by mouse alone once the hot key is pressed: the list entry, the
// slots, an offered value and OK, each clicked.
TEST_F(RoadTest, TheWholeRoadByMouseAloneTypesTheCall) {
    walkByMouse(1, "mouse");
}

// The same on the 4K screen at twice the scale, aimed where the windows are
// drawn twice as large.
TEST_F(ScaledRoadTest, OnA4kScreenAtTwiceTheScaleTheMouseRoadTypesTheCall) {
    walkByMouse(2, "4k-mouse");
}
