// Tips: each shows once and stays learned after a restart; Go Away silences
// them until Rock; hostile settings are read safely.
#include "quilldex_fixture.h"

#include "quilldex_resources.h"
#include "tutor.h"

#include <gtest/gtest.h>

using namespace quilldex_test;

namespace {

// Looks by caption in windows of whatever class. The result is null when no tip is open, so the
// tests also use it as a yes or no.
HWND tipBox(QuilldexFixture& f) { return f.driver.findWindow(nullptr, "Quillery: Your instructor says ..."); }

// Position 1 takes the control with id 2, and another position the one with id 1. In the tests
// below, 1 marks just the shown tip as learned and 2 marks all twelve.
void clickButton(QuilldexFixture& f, HWND box, int position) {
    // Buttons are numbered from the right; OK is the left one.
    HWND button = GetDlgItem(box, position == 1 ? 2 : 1);
    RECT r;
    GetWindowRect(button, &r);
    f.driver.click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    f.driver.runUntilIdle();
}

// Reads the file and not the Tutor object, so it gives what a restart would find. A missing entry
// gives an empty string.
std::string learnedIn(const std::string& ini) {
    char buffer[64] = {};
    GetPrivateProfileString("tutor", "learned", "", buffer, sizeof buffer, ini.c_str());
    return buffer;
}

}  // namespace

TEST(QuilldexTutor, TheFirstTipShowsOnceAndStaysLearnedAfterARestart) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}}, false);
    f.startApp();
    HWND box = tipBox(f);
    ASSERT_TRUE(box);
    clickButton(f, box, 1);
    EXPECT_FALSE(IsWindow(box));
    // Topics count from zero: the Y at index 3 belongs to the tip shown at the start.
    EXPECT_EQ(learnedIn(f.ini), "NNNYNNNNNNNN");
    EXPECT_EQ(GetFocus(), f.app->lookupEdit()) << "the focus goes back to the list";
    f.restart();
    // Eleven topics are still N, yet no box comes up: the start does not move on to another
    // unlearned tip.
    EXPECT_FALSE(tipBox(f));
}

TEST(QuilldexTutor, GoAwaySilencesAllUntilRockShowsTheTipsAgain) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}}, false);
    f.startApp();
    clickButton(f, tipBox(f), 2);
    EXPECT_EQ(learnedIn(f.ini), "YYYYYYYYYYYY");
    f.app->tutor()->showTip(f.app->mainWindow(), 4);
    f.app->tutor()->showTip(f.app->mainWindow(), 11);
    EXPECT_FALSE(tipBox(f));
    f.restart();
    EXPECT_FALSE(tipBox(f));
    PostMessage(f.app->mainWindow(), WM_COMMAND, kCmdRock, 0);
    f.driver.runUntilIdle();
    HWND box = tipBox(f);
    ASSERT_TRUE(box);
    // Closed without an answer: learned like OK. The tip takes no keys
    // until it is clicked.
    RECT r;
    GetWindowRect(box, &r);
    f.driver.click(POINT{r.left + 12, r.top + (r.bottom - r.top) / 3});
    f.driver.runUntilIdle();
    ASSERT_EQ(GetActiveWindow(), box);
    f.driver.pressKey(VK_ESCAPE);
    f.driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(learnedIn(f.ini), "NNYNNNNNNNNN");
    // The topics past the Part's ten letters work as the others.
    f.app->tutor()->showTip(f.app->mainWindow(), 11);
    ASSERT_TRUE(tipBox(f));
    clickButton(f, tipBox(f), 1);
    EXPECT_EQ(learnedIn(f.ini), "NNYNNNNNNNNY");
}

TEST(QuilldexTutor, ANewTipReplacesAnOpenOneWhichCountsAsLearned) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}}, false);
    f.startApp();
    HWND first = tipBox(f);
    ASSERT_TRUE(first);
    f.app->tutor()->showTip(f.app->mainWindow(), 5);
    f.driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(tipBox(f));
    // Topic 3 became learned when topic 5 took its place. Index 5 is still N because that tip is
    // open and not yet answered.
    EXPECT_EQ(learnedIn(f.ini), "NNNYNNNNNNNN");
    // The program ending closes the tip still open.
    f.app.reset();
    f.driver.runUntilIdle();
    EXPECT_FALSE(tipBox(f));
}

TEST(QuilldexTutor, StoredSettingsAreReadSafely) {
    struct Case {
        const char* settings;
        int count;
        const char* learned;
    };
    // A missing count gives the default, and one out of range the smaller fallback. The letters
    // are then fitted to the count: "YY" for 4 topics is filled up to "YYNN", eight letters for 3
    // topics are cut to "YYY", and the unknown q in "YNqY" reads as N without moving the Y after
    // it.
    const Case cases[] = {
        {"", Tutor::kDefaultTopicCount, "NNNNNNNNNNNN"},
        {"ntopics=-1\n", Tutor::kFallbackTopicCount, "NNNNNNNNNN"},
        {"ntopics=0\n", Tutor::kFallbackTopicCount, "NNNNNNNNNN"},
        {"ntopics=5000\n", Tutor::kFallbackTopicCount, "NNNNNNNNNN"},
        {"ntopics=4\nlearned=YY\n", 4, "YYNN"},
        {"learned=YNqY\n", Tutor::kDefaultTopicCount, "YNNYNNNNNNNN"},
        {"ntopics=3\nlearned=YYYYYYYY\n", 3, "YYY"},
    };
    for (const Case& c : cases) {
        QuilldexFixture f(std::vector<Record>{});
        writeFile(f.ini, std::string("[tutor]\n") + c.settings);
        Tutor tutor(f.ini, "rock");
        EXPECT_EQ(tutor.topicCount(), c.count) << c.settings;
        EXPECT_EQ(tutor.learned(), c.learned) << c.settings;
    }
}

TEST(QuilldexTutor, AnUnwritableFileKeepsTheLettersForTheRun) {
    QuilldexFixture f(std::vector<Record>{});
    std::string ini = f.scratch.file("no-such-folder/quilldex.ini");
    addQuilldexResources();
    Tutor tutor(ini, "rock");
    HWND owner = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    tutor.showTip(owner, 3);
    f.driver.runUntilIdle();
    ASSERT_TRUE(tutor.tipBox());
    SetActiveWindow(tutor.tipBox());  // a tip takes no keys until the user turns to it
    f.driver.pressKey(VK_RETURN);
    f.driver.runUntilIdle();
    EXPECT_EQ(tutor.learned()[3], 'Y');
    tutor.showTip(owner, 3);
    EXPECT_FALSE(tutor.tipBox());
}

TEST(QuilldexTutor, TheFirstTipLeavesTheKeyboardToTheLookupField) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}}, false);
    f.startApp();
    f.driver.runUntilIdle();
    HWND box = tipBox(f);
    ASSERT_TRUE(box);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(GetFocus(), f.app->lookupEdit());
    // Typed right after the window opened, without a click anywhere: the
    // leading "g" is no Go Away.
    f.driver.typeText("GetDC");
    f.driver.runUntilIdle();
    EXPECT_EQ(f.editText(), "GetDC");
    EXPECT_TRUE(IsWindow(box)) << "the tip is still there to be read";
    EXPECT_EQ(learnedIn(f.ini).find('Y'), std::string::npos) << "nothing was answered";
    // A click on it still answers it.
    clickButton(f, box, 1);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(learnedIn(f.ini), "NNNYNNNNNNNN");
}

// A keyboard user reaches the tip the way the desktop offers (Alt+Tab) and
// answers it with Enter; the keys then go back where they were.
TEST(QuilldexTutor, ATipActivatedByTheDesktopAnswersEnter) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}}, false);
    f.startApp();
    f.driver.runUntilIdle();
    HWND box = tipBox(f);
    ASSERT_TRUE(box);
    f.driver.activate(box);
    ASSERT_EQ(GetActiveWindow(), box);
    EXPECT_EQ(GetFocus(), box);
    f.driver.pressKey(VK_RETURN);
    f.driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(learnedIn(f.ini), "NNNYNNNNNNNN");
    EXPECT_EQ(GetFocus(), f.app->lookupEdit());
}

// The same for the tip over the function window, which holds the call line.
TEST(QuilldexTutor, TheFunctionWindowsTipActivatedByTheDesktopTakesItsKeys) {
    QuilldexFixture f(std::vector<Record>{{"ShowWindow", "[@Function]Shows a window.\n[@Arg]HWND@hwnd@the window\n"}},
                      false);
    f.startApp();
    f.driver.runUntilIdle();
    if (HWND first = tipBox(f)) {
        clickButton(f, first, 1);
    }
    f.enter("ShowWindow");
    f.driver.runUntilIdle();
    HWND box = tipBox(f);
    ASSERT_TRUE(box) << "the function window shows its tip";
    f.driver.activate(box);
    ASSERT_EQ(GetActiveWindow(), box);
    EXPECT_EQ(GetFocus(), box);
    f.driver.pressKey(VK_ESCAPE);
    f.driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(box));
}
