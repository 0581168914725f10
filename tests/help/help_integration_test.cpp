// The main program's side of help: where the help window is asked to go,
// what the platform profile holds before and after, and the version mapping
// that leads a function to its help file.
#include "help_scratch.h"

#include "help_viewer.h"

#include "core/function_description.h"
#include "core/message_catalog.h"
#include "ui/help_integration.h"
#include "ui/screen_metrics.h"

#include "platform/user/message_box.h"
#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <optional>
#include <string>

using platform::TestDriver;

namespace {

// Tells a missing entry from an empty one, which reading the value alone cannot do, since the
// default is also "". A null key makes GetProfileString return the key names, each ended by a NUL,
// and the loop walks them comparing without case. Only when the name is there is its value read;
// otherwise the result is nullopt.
std::optional<std::string> entry() {
    char keys[1000] = {};
    int n = GetProfileString("Windows Help", nullptr, "", keys, sizeof keys);
    bool present = false;
    for (const char* k = keys; k < keys + n && *k; k += std::strlen(k) + 1)
        if (strcasecmp(k, "M_WindowPosition") == 0) present = true;
    if (!present) return std::nullopt;
    char value[300] = {};
    GetProfileString("Windows Help", "M_WindowPosition", "", value, sizeof value);
    return std::string(value);
}

// A null value makes WriteProfileString delete the key, so nullopt removes the entry while an
// empty string leaves it there with nothing in it. This mirrors what entry() returns.
void setEntry(const std::optional<std::string>& value) {
    WriteProfileString("Windows Help", "M_WindowPosition", value ? value->c_str() : nullptr);
}

// Writes the four fields as they stand in the RECT, in the form the profile entry has, so a
// computed place and a stored one compare as text.
std::string asValue(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ",0]";
}

// The third and fourth numbers are a width and a height, each plus one, although they travel in
// right and bottom. A window over the top 150 rows of a 640 by 480 screen leaves 330 rows below,
// giving top 150 and 331 at the end, not 481. The strips at the sides take the full screen height,
// and those above and below the full width.
TEST(HelpPlace, TheLargestPartOfTheScreenBesideTheWindow) {
    struct Case {
        const char* what;
        RECT window;
        int width, height;
        std::optional<std::string> value;
    };
    // In the middle case left and right are both 270 wide, 129600 pixels each, against 89600 above
    // or below, so the order of preference decides. The last two rows expect no place at all: a
    // strip 100 wide is too little to be used.
    const Case cases[] = {
        {"the main window, a third wide at the right", {427, 0, 640, 480}, 640, 480, "[0,0,428,481,0]"},
        {"the function window, full width at the top", {0, 0, 640, 150}, 640, 480, "[0,150,641,331,0]"},
        {"in the middle: the left wins a tie", {270, 140, 370, 340}, 640, 480, "[0,0,271,481,0]"},
        {"the area above wins a tie with the area below", {0, 190, 640, 290}, 640, 480, "[0,0,641,191,0]"},
        {"at the left edge", {0, 0, 200, 480}, 1024, 768, "[200,0,825,769,0]"},
        {"wider than tall room below", {0, 0, 1024, 100}, 1024, 768, "[0,100,1025,669,0]"},
        {"no room beside a full-screen window", {0, 0, 640, 480}, 640, 480, std::nullopt},
        {"a sliver of room only", {100, 0, 640, 480}, 640, 480, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<RECT> place = HelpIntegration::helpPlaceBeside(c.window, c.width, c.height);
        EXPECT_EQ(place.has_value(), c.value.has_value()) << c.what;
        // Both must hold a value before either is dereferenced; a mismatch has already been
        // reported by the line before.
        if (place && c.value) {
            EXPECT_EQ(asValue(*place), *c.value) << c.what;
        }
    }
}

// Gives each test a screen with two windows: one at the right, leaving columns 0 to 426 free, and
// one covering 640 by 480, leaving nothing. The first has the same rectangle as the first row of
// the place test, which is why "[0,0,428,481,0]" keeps returning below. The driver is a member, so
// it exists before the constructor's body makes windows.
struct HelpIntegrationTest : ::testing::Test {
    HelpIntegrationTest() {
        MeasureScreen();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "quilldex";
        RegisterClass(&wc);
        mainWindow = CreateWindow("quilldex", "Quillery", WS_POPUP | WS_VISIBLE, 427, 0, 213, 480, HWND(), HMENU(),
                                  HINSTANCE(), nullptr);
        wideWindow = CreateWindow("quilldex", "Wide", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND(), HMENU(),
                                  HINSTANCE(), nullptr);
        // Answers message boxes at once, so no test waits for a user, and keeps their text for the
        // test to look at.
        platform::setMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    HelpScratch scratch;
    TestDriver driver;
    HWND mainWindow, wideWindow;
    std::vector<std::string> boxes;
};

// Each row runs the order the program must keep: save first, while the entry is still the user's,
// then place, then restore. Restoring may only undo the program's own value; an entry that has
// changed since belongs to the user and stays. The rows with "" and nullopt check that an empty
// entry is not removed and a missing one is not left behind empty.
TEST_F(HelpIntegrationTest, TheUsersEntryIsAsBeforeAfterTheProgramEnds) {
    struct Case {
        const char* what;
        std::optional<std::string> atStart;
        bool helpAsked;
        std::optional<std::string> movedMeanwhile;  // what the viewer wrote for the user's move
        std::optional<std::string> atEnd;
    };
    const Case cases[] = {
        {"the user's place comes back", "[5,5,300,300,0]", true, std::nullopt, "[5,5,300,300,0]"},
        {"an entry that was not there is removed", std::nullopt, true, std::nullopt, std::nullopt},
        {"an empty entry stays empty", "", true, std::nullopt, ""},
        {"no help asked: nothing is touched", "[1,1,250,250,0]", false, std::nullopt, "[1,1,250,250,0]"},
        {"a move the user made since stays", "[5,5,300,300,0]", true, "[60,70,400,300,0]", "[60,70,400,300,0]"},
        {"a move made since stays though there was none", std::nullopt, true, "[60,70,400,300,0]",
         "[60,70,400,300,0]"},
    };
    for (const Case& c : cases) {
        setEntry(c.atStart);
        // A new object for each row, so that nothing saved in one row can be restored in the next.
        HelpIntegration help(scratch.file("quilldex.ini"));
        help.SaveHelpPosition("apihelp.hlp");
        if (c.helpAsked) {
            help.PlaceHelpWindow(mainWindow);
            EXPECT_EQ(entry(), std::optional<std::string>("[0,0,428,481,0]")) << c.what;
        }
        // Stands in for the viewer writing the entry. Here nullopt means that no move was made,
        // not that the entry was removed.
        if (c.movedMeanwhile) setEntry(c.movedMeanwhile);
        help.RestoreHelpPosition();
        EXPECT_EQ(entry(), c.atEnd) << c.what;
    }
}

// When there is no room, the place written for an earlier window must not linger, or the viewer
// would open where that window wanted it. The saved value goes back at once instead.
TEST_F(HelpIntegrationTest, NoRoomBesideTheWindowLeavesTheViewerItsOwnPlace) {
    setEntry(std::string("[5,5,300,300,0]"));
    HelpIntegration help(scratch.file("quilldex.ini"));
    help.SaveHelpPosition("apihelp.hlp");
    help.PlaceHelpWindow(mainWindow);
    EXPECT_EQ(entry(), std::optional<std::string>("[0,0,428,481,0]"));
    help.PlaceHelpWindow(wideWindow);
    EXPECT_EQ(entry(), std::optional<std::string>("[5,5,300,300,0]")) << "the user's own place again";
    // Placing again after the value was put back must not lose it: the end still restores the
    // user's place, not the program's.
    help.PlaceHelpWindow(mainWindow);
    help.RestoreHelpPosition();
    EXPECT_EQ(entry(), std::optional<std::string>("[5,5,300,300,0]"));

    // With no entry at the start, having no room must not create one, not even an empty one.
    setEntry(std::nullopt);
    HelpIntegration fresh(scratch.file("quilldex.ini"));
    fresh.SaveHelpPosition("apihelp.hlp");
    fresh.PlaceHelpWindow(wideWindow);
    EXPECT_EQ(entry(), std::nullopt);
    fresh.RestoreHelpPosition();
    EXPECT_EQ(entry(), std::nullopt);
}

// The version in the description is looked up under "details" in the ini file, which gives the
// help file to open. The three keywords are chosen so that one name fits a single keyword and
// another begins two.
TEST_F(HelpIntegrationTest, DetailOpensTheMappedFileAtTheFunctionsName) {
    const std::string ini = scratch.file("quilldex.ini");
    const std::string hlp = scratch.file("sdk.hlp");
    HelpScratch::write(hlp,
                       "@QUILLHELP 1\n@TOPIC 1\n@TITLE CWnd::Create\n@KEY CWnd::Create\nThe member.\n"
                       "@TOPIC 2\n@TITLE Create\n@KEY Create\nThe plain function.\n"
                       "@TOPIC 3\n@TITLE CreateWindow\n@KEY CreateWindow\nAnother.\n");
    // HelpIntegration is given this same ini file below, so the mapping is written before any
    // detail is asked for.
    WritePrivateProfileString("details", "Win3.1", hlp.c_str(), ini.c_str());
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    HelpViewer viewer(catalog, scratch.file("own.hlp"), false);
    ASSERT_TRUE(viewer.create());

    HelpIntegration help(ini);
    help.SaveHelpPosition("apihelp.hlp");
    // The whole name, class included, begins just one keyword, so its topic is shown without the
    // index. Reaching topic 1 and not 2 shows that the class part was not dropped.
    EXPECT_TRUE(help.ShowDetail(mainWindow, FunctionDescription("[@Key]CWnd::Create\n[@Version]Win3.1\n"), catalog));
    // The viewer's state is checked only after the driver has run until idle, since the request is
    // carried out by then.
    driver.runUntilIdle();
    EXPECT_EQ(viewer.shownTopic(), 1u);
    // "Create" begins two keywords: the index opens at the first of them.
    EXPECT_TRUE(help.ShowDetail(mainWindow, FunctionDescription("[@Key]Create\n[@Version]Win3.1\n"), catalog));
    driver.runUntilIdle();
    EXPECT_EQ(viewer.view(), HelpViewer::View::Index);
    EXPECT_EQ(viewer.indexField(), "Create");
    EXPECT_EQ(viewer.indexSelection(), "Create");
    RECT r;
    // The window itself is measured, not the profile entry, so this covers the whole way from the
    // placing to where the viewer stands.
    GetWindowRect(viewer.window(), &r);
    EXPECT_EQ(r.left, 0) << "beside the main window";
    EXPECT_EQ(r.right, 428);

    // No mapping: DADWIN 5 names the version, and no help is asked.
    EXPECT_FALSE(help.ShowDetail(mainWindow, FunctionDescription("[@Key]Create\n[@Version]Win9\n"), catalog));
    // The count also shows that the two successful calls before raised no box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("version Win9"), std::string::npos) << boxes[0];
    help.RestoreHelpPosition();
}

// No version mapping is written here: contexts go to the file named in SaveHelpPosition, whose
// bare name is completed with the program's directory. Each context must arrive as the topic of
// the same number.
TEST_F(HelpIntegrationTest, ContextsGoToTheProgramsOwnHelpFile) {
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    HelpViewer viewer(catalog, scratch.file("own.hlp"), false);
    ASSERT_TRUE(viewer.create());
    HelpIntegration help(scratch.file("quilldex.ini"));
    help.SaveHelpPosition("apihelp.hlp");
    EXPECT_EQ(help.helpFile(), std::string(QUILL_BIN_DIR) + "/apihelp.hlp");
    for (DWORD context : {10u, 12u, 14u, 20u, 21u, 30u, 40u}) {
        EXPECT_TRUE(help.ShowHelpContext(mainWindow, context));
        driver.runUntilIdle();
        EXPECT_EQ(viewer.shownTopic(), context);
    }
    help.RestoreHelpPosition();
}

}  // namespace
