// The help viewer on the headless display, driven as a user would: topics by
// number and keyword, links, Back, find, Esc, and its place on the screen
// through the platform profile.
#include "help_scratch.h"

#include "help_viewer.h"
#include "man_page.h"

#include "core/message_catalog.h"
#include "ui/screen_metrics.h"

#include "platform/help/help.h"
#include "platform/help/help_request_drop.h"
#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using platform::HelpRequest;
using platform::TestDriver;

namespace {

// Drives one HelpViewer in this process on a headless display and checks what it shows through its
// accessors, its child windows and its pixels. Before each test the fixture writes a small help
// file with topics 10, 12, 20 and 30 and a one-topic file for the viewer's own help. Most tests
// call open() first and then send requests with ask() or handle(), or press keys and click through
// the driver. Input only takes effect once driver.runUntilIdle() has worked off the queue, so each
// check follows such a run. The profile test writes its first window position before open(), and a
// damaged file, a missing file or a refused man page is expected to show a page that says why.
const char kFile[] =
    "@QUILLHELP 1\n"
    "@CONTENTS 10\n"
    "@TOPIC 10\n"
    "@TITLE Contents\n"
    "@KEY contents\n"
    "Start with {=12|the main window} or read about {?colours|colours}.\n"
    "@TOPIC 12\n"
    "@TITLE The main window\n"
    "@KEY main window\n"
    "@KEY lookup list\n"
    "The lookup list holds every function of the database.\n"
    "@TOPIC 20\n"
    "@TITLE The function window\n"
    "@KEY function window\n"
    "@KEY colours\n"
    "Press OK to send the call. The slot shows a needle here.\n"
    "@TOPIC 30\n"
    "@TITLE Colour preferences\n"
    "@KEY colours\n"
    "@KEY colour window\n"
    "Pick a colour for the text and one for its background.\n";

// The page's text with the wrapping of its lines undone.
std::string flat(std::string text) {
    // Line breaks are taken out with nothing put in their place, so a phrase that was wrapped is
    // found again only because the blank before the break is still in the text.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// Members are built in the order they are declared, before the constructor body runs:
// MeasureScreen() already finds the headless display that driver sets up, and the files are
// written into a scratch folder that exists.
struct HelpViewerTest : ::testing::Test {
    HelpViewerTest() {
        MeasureScreen();
        file = scratch.file("test.hlp");
        HelpScratch::write(file, kFile);
        HelpScratch::write(scratch.file("own.hlp"), "@QUILLHELP 1\n@TOPIC 1\n@TITLE Using help\nEsc closes.\n");
    }
    void open() {
        // The second argument is the viewer's own help file. Its title, "Using help", is what
        // HELP_HELPONHELP must bring up later.
        viewer = std::make_unique<HelpViewer>(catalog, scratch.file("own.hlp"), false);
        ASSERT_TRUE(viewer->create());
    }
    // Hands the request straight to the viewer, without WinHelp or a request file in between, and
    // always for the fixture's test.hlp. Tests that need another file call handle() themselves.
    void ask(HelpRequest::Kind kind, std::uint32_t context = 0, const std::string& key = {}) {
        viewer->handle(HelpRequest{kind, file, context, key});
        driver.runUntilIdle();
    }
    // Fetches a text from the same catalog the viewer is given, so the tests compare by message
    // number and a change of wording in msgs.dat does not break them. Number 40 is the title of
    // the page that says why something cannot be shown.
    std::string message(int number) {
        std::string text;
        catalog.fetchText("HELP", number, text);
        return text;
    }
    HelpScratch scratch;
    // The profile test relies on this screen size: its expected rectangles end at 800 and 600.
    TestDriver driver{SIZE{800, 600}};
    MessageCatalog catalog{std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat"};
    std::string file;
    // Declared last so that it is destroyed first, while the catalog and the display it was
    // created with still exist.
    std::unique_ptr<HelpViewer> viewer;
};

TEST_F(HelpViewerTest, OpensTopicsByNumberAndSaysWhichIsMissing) {
    open();
    struct Case {
        std::uint32_t context;
        const char* title;
    };
    const Case cases[] = {{12, "The main window"}, {30, "Colour preferences"}, {10, "Contents"}};
    for (const Case& c : cases) {
        ask(HelpRequest::Kind::Context, c.context);
        EXPECT_EQ(viewer->shownTopic(), c.context);
        EXPECT_EQ(viewer->shownTitle(), c.title);
        EXPECT_TRUE(IsWindowVisible(viewer->window()));
        EXPECT_NE(flat(viewer->pageText()).find(c.title), std::string::npos);
    }
    ask(HelpRequest::Kind::Contents);
    EXPECT_EQ(viewer->shownTopic(), 10u);

    ask(HelpRequest::Kind::Context, 99);
    // No topic has number 99, so shownTopic() comes back empty instead of keeping 10 from the
    // request before. The page then names both the number and the file.
    EXPECT_FALSE(viewer->shownTopic());
    EXPECT_EQ(viewer->shownTitle(), message(40));
    EXPECT_NE(flat(viewer->pageText()).find("has no topic number 99"), std::string::npos) << flat(viewer->pageText());
    EXPECT_NE(flat(viewer->pageText()).find(file), std::string::npos);
}

TEST_F(HelpViewerTest, PartialKeyOpensTheOneTopicOrTheIndexAtTheFirstMatch) {
    open();
    // A case with a topic expects that topic to open at once, and one without expects the index. A
    // null selected in an index case means that the selection is not checked.
    struct Case {
        const char* key;
        std::optional<std::uint32_t> topic;  // none: the index
        const char* selected;                // in the index
    };
    // A key matches the beginning of a keyword and case is ignored, so "MAIN WIN" finds "main
    // window" and opens topic 12. "colour" begins both "colour window" and "colours", so the index
    // opens at "colour window", which sorts first because a blank comes before an s.
    const Case cases[] = {
        {"lookup", 12, nullptr},
        {"MAIN WIN", 12, nullptr},
        {"colour", std::nullopt, "colour window"},  // two keywords, three topics
        {"colours", std::nullopt, "colours"},       // one keyword, two topics
        {"function", 20, nullptr},
        {"zebra", std::nullopt, nullptr},
        {"", std::nullopt, "colour window"},
    };
    for (const Case& c : cases) {
        ask(HelpRequest::Kind::PartialKey, 0, c.key);
        if (c.topic) {
            EXPECT_EQ(viewer->view(), HelpViewer::View::Topic) << c.key;
            EXPECT_EQ(viewer->shownTopic(), *c.topic) << c.key;
            continue;
        }
        EXPECT_EQ(viewer->view(), HelpViewer::View::Index) << c.key;
        // The index field takes over the key as it was asked for, even one like "zebra" that
        // matches nothing.
        EXPECT_EQ(viewer->indexField(), c.key);
        if (c.selected) {
            EXPECT_EQ(viewer->indexSelection(), c.selected) << c.key;
        }
    }
    // No keyword begins with it: the index says so.
    ask(HelpRequest::Kind::PartialKey, 0, "zebra");
    // The loop ended on another key, so "zebra" had to be asked for again before its status line
    // could be read.
    EXPECT_NE(viewer->status().find("zebra"), std::string::npos);

    // Alt+C and Alt+I are the buttons Contents and Index.
    driver.pressKey('C', TestDriver::Alt);
    driver.runUntilIdle();
    // Topic 10 is the one the @CONTENTS line of the file names.
    EXPECT_EQ(viewer->shownTopic(), 10u);
    driver.pressKey('I', TestDriver::Alt);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->view(), HelpViewer::View::Index);
    // The Index button starts with an empty field; the "zebra" of the last request is not brought
    // back.
    EXPECT_EQ(viewer->indexField(), "");

    // Typing in the index field moves the selection; Enter opens it.
    ask(HelpRequest::Kind::PartialKey, 0, "");
    // Nothing is clicked first, so this also shows that the index request leaves the keyboard
    // focus in the field. "lookup list" is the only keyword that begins with "lo".
    driver.typeText("lo");
    driver.runUntilIdle();
    EXPECT_EQ(viewer->indexSelection(), "lookup list");
    driver.pressKey(VK_RETURN);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 12u);
}

TEST_F(HelpViewerTest, LinksLeadOnAndBackReturns) {
    open();
    ask(HelpRequest::Kind::Context, 10);
    // Links are counted from 0 in the order of the page: 0 is {=12|...}, which leads to a topic
    // number, and 1 is {?colours|...}, which looks up a keyword. A point belongs to the page now
    // shown and has to be fetched again after every change of page.
    auto link = viewer->linkPoint(0);
    ASSERT_TRUE(link);
    driver.click(*link);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 12u);

    driver.pressKey(VK_LEFT, TestDriver::Alt);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 10u);

    // A keyword of two topics lists both; each entry leads to its topic.
    link = viewer->linkPoint(1);
    ASSERT_TRUE(link);
    driver.click(*link);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTitle(), "Topics for \"colours\"");
    EXPECT_NE(flat(viewer->pageText()).find("The function window"), std::string::npos);
    EXPECT_NE(flat(viewer->pageText()).find("Colour preferences"), std::string::npos);
    // The list names the topics in the order of the file, 20 and then 30, so entry 1 is "Colour
    // preferences".
    link = viewer->linkPoint(1);
    ASSERT_TRUE(link);
    driver.click(*link);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 30u);

    // Tab and Shift+Tab walk the links from the keyboard; Enter follows one.
    driver.pressKey(VK_LEFT, TestDriver::Alt);
    driver.pressKey(VK_LEFT, TestDriver::Alt);
    driver.runUntilIdle();
    // The first Back went from topic 30 to the list of topics, the second from the list to topic
    // 10. The Tab steps below count the two links of this page, so the test stops here if it is
    // another one.
    ASSERT_EQ(viewer->shownTopic(), 10u);
    driver.pressKey(VK_TAB);
    driver.pressKey(VK_TAB);
    driver.pressKey(VK_TAB);
    driver.runUntilIdle();
    // The page has two links and starts with none focused, so three Tabs go to 0, to 1 and round
    // to 0. Shift+Tab then wraps the other way, from 0 to 1.
    EXPECT_EQ(viewer->focusedLink(), 0) << "round from the last link to the first";
    driver.pressKey(VK_TAB, TestDriver::Shift);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->focusedLink(), 1);
    driver.pressKey(VK_TAB);
    driver.pressKey(VK_RETURN);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 12u);
    // A page that has just opened has no focused link, which is reported as -1.
    EXPECT_EQ(viewer->focusedLink(), -1);

    // The Back button, then Back at the first place does nothing.
    HWND back = GetDlgItem(viewer->window(), 103);
    RECT r;
    GetWindowRect(back, &r);
    // Only one place, topic 10, lies behind topic 12 by now. The first click returns there and the
    // other three meet an empty history. The button's rectangle is in screen coordinates, as the
    // click needs, and is read once because the window does not move.
    for (int i = 0; i < 4; ++i) {
        driver.click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        driver.runUntilIdle();
    }
    EXPECT_EQ(viewer->shownTopic(), 10u);
    EXPECT_FALSE(IsWindowEnabled(back));
}

TEST_F(HelpViewerTest, FindMarksTheTextAndGoesOnThroughTheFile) {
    open();
    ask(HelpRequest::Kind::Context, 12);
    driver.pressKey('F', TestDriver::Control);
    driver.runUntilIdle();
    driver.typeText("the");
    driver.pressKey(VK_RETURN);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 12u);
    // The title is searched along with the text: "the" is first found in "The main window", and
    // the next Enter goes on to the line about the lookup list.
    EXPECT_NE(viewer->foundLine().find("The main window"), std::string::npos) << "case is ignored";

    driver.pressKey(VK_RETURN);
    driver.runUntilIdle();
    EXPECT_NE(viewer->foundLine().find("lookup list"), std::string::npos);

    // Not in this topic any more: the next topic that holds it opens.
    SetWindowText(GetDlgItem(viewer->window(), 104), "needle");
    // F3 searches on with whatever the field holds now. Only topic 20 contains "needle", so the
    // search has to leave topic 12.
    driver.pressKey(VK_F3);
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 20u);
    EXPECT_NE(viewer->foundLine().find("needle"), std::string::npos);
    // The found text is marked on the screen.
    HWND page = GetDlgItem(viewer->window(), 100);
    auto shot = driver.windowShot(page);
    // The shot holds pixels in the display's own format, so the colour is converted before it is
    // looked for. A single yellow pixel is enough to pass.
    const auto yellow = platform::gdi::pixelFromColor(RGB(255, 255, 0));
    EXPECT_NE(std::find(shot.pixels().begin(), shot.pixels().end(), yellow), shot.pixels().end());

    SetWindowText(GetDlgItem(viewer->window(), 104), "haystack");
    driver.pressKey(VK_F3);
    driver.runUntilIdle();
    // A word found nowhere in the file leaves the shown topic as it is and is named in the status
    // line.
    EXPECT_EQ(viewer->shownTopic(), 20u);
    EXPECT_NE(viewer->status().find("haystack"), std::string::npos);

    // Esc in the find field goes back to the page; Esc there closes the viewer.
    driver.pressKey('F', TestDriver::Control);
    driver.pressKey(VK_ESCAPE);
    driver.runUntilIdle();
    // The first Esc must have left the window alive, or the second would have nothing to close.
    ASSERT_TRUE(IsWindow(viewer->window()));
    driver.pressKey(VK_ESCAPE);
    driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(viewer->window()));
}

TEST_F(HelpViewerTest, TakesItsPlaceFromTheProfileAndKeepsTheUsersMoves) {
    // The entry reads [left,top,width,height,...]: 10, 20, 300 and 250 give a window from (10,20)
    // to (310,270). It is written before open() so that it is there for the first showing.
    WriteProfileString("Windows Help", "M_WindowPosition", "[10,20,300,250,0]");
    open();
    ask(HelpRequest::Kind::Context, 12);
    RECT r;
    GetWindowRect(viewer->window(), &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 250);

    struct Case {
        const char* value;
        RECT expected;
    };
    // The cases run in order on one window. The first shows that width and height are added to the
    // corner: 400 + 400 = 800 on the right. "[1,2,3]" expects the rectangle left by the case above
    // it, so moving that case would change what it has to expect.
    const Case cases[] = {
        {"[400,0,400,600,0]", {400, 0, 800, 600}},
        {"[-50,-50,100,100,0]", {0, 0, HelpViewer::kMinWidth, HelpViewer::kMinHeight}},  // kept on the screen
        {"[700,500,5000,5000,1]", {0, 0, 800, 600}},
        {"[1,2,3]", {0, 0, 800, 600}},  // not a place: it stays
        {"", {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        WriteProfileString("Windows Help", "M_WindowPosition", c.value);
        // Each request looks at the entry again, which is how a value written by another program
        // moves a viewer that is already open.
        ask(HelpRequest::Kind::Context, 10);
        GetWindowRect(viewer->window(), &r);
        EXPECT_EQ(r.left, c.expected.left) << c.value;
        EXPECT_EQ(r.top, c.expected.top) << c.value;
        EXPECT_EQ(r.right, c.expected.right) << c.value;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.value;
    }

    // The user's own move is written back, once it has settled.
    MoveWindow(viewer->window(), 50, 60, 400, 300, TRUE);
    driver.runUntilIdle();
    // The viewer waits for the move to settle before it writes. The first run delivers the move,
    // the clock is then put forward by a second, and the second run lets the waiting write happen.
    driver.advanceTime(1000);
    driver.runUntilIdle();
    char value[100] = {};
    GetProfileString("Windows Help", "M_WindowPosition", "", value, sizeof value);
    EXPECT_STREQ(value, "[50,60,400,300,0]");
    // and a request that finds it unchanged leaves the window where it is.
    ask(HelpRequest::Kind::Context, 20);
    GetWindowRect(viewer->window(), &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
}

TEST_F(HelpViewerTest, WinHelpReachesTheRunningViewer) {
    open();
    // These calls take the whole way of a real caller: WinHelp finds the open viewer and sends it
    // the request, which is shown only after the queue has run.
    ASSERT_TRUE(WinHelp(HWND(), file.c_str(), HELP_CONTEXT, 20));
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 20u);
    // For HELP_PARTIALKEY the data argument carries a pointer to the key, hence the cast.
    ASSERT_TRUE(WinHelp(HWND(), file.c_str(), HELP_PARTIALKEY, reinterpret_cast<std::uintptr_t>("lookup")));
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTopic(), 12u);
    ASSERT_TRUE(WinHelp(HWND(), nullptr, HELP_HELPONHELP, 0));
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTitle(), "Using help");
    // Refused calls return FALSE to the caller: a partial key without a string, an empty file name
    // and a command that WinHelp does not know.
    EXPECT_FALSE(WinHelp(HWND(), file.c_str(), HELP_PARTIALKEY, 0));
    EXPECT_FALSE(WinHelp(HWND(), "", HELP_CONTEXT, 1));
    EXPECT_FALSE(WinHelp(HWND(), file.c_str(), 0x7777, 1));

    // A request number that names no request file is refused with a word.
    PostMessage(viewer->window(), platform::kHelpRequestMessage, 0, 12345);
    driver.runUntilIdle();
    // The page shown before stays up; only the status line tells of the refused request.
    EXPECT_EQ(viewer->shownTitle(), "Using help");
    EXPECT_EQ(viewer->status(), message(29));

    ASSERT_TRUE(WinHelp(HWND(), nullptr, HELP_QUIT, 0));
    driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(viewer->window()));
    EXPECT_FALSE(WinHelp(HWND(), file.c_str(), HELP_CONTEXT, 10)) << "no viewer is started that nobody could see";
}

TEST_F(HelpViewerTest, ADamagedOrMissingFileIsNamedWithItsLine) {
    open();
    // The link on the fourth line points to topic 5, which the file does not have. That spoils the
    // whole file: even topic 1, which exists, is not shown.
    HelpScratch::write(scratch.file("bad.hlp"), "@QUILLHELP 1\n@TOPIC 1\n@TITLE x\n{=5|nowhere}\n");
    viewer->handle(HelpRequest{HelpRequest::Kind::Context, scratch.file("bad.hlp"), 1, {}});
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTitle(), message(40));
    EXPECT_NE(flat(viewer->pageText()).find(scratch.file("bad.hlp") + " cannot be used: line 4 refers to a topic"), std::string::npos)
        << flat(viewer->pageText());
    viewer->handle(HelpRequest{HelpRequest::Kind::Context, scratch.file("gone.hlp"), 1, {}});
    driver.runUntilIdle();
    EXPECT_NE(flat(viewer->pageText()).find("cannot be read"), std::string::npos);

    // A file mended while the viewer runs is read again.
    HelpScratch::write(scratch.file("bad.hlp"), "@QUILLHELP 1\n@TOPIC 1\n@TITLE Mended\nnow good\n");
    // Same path and same topic as the request that failed, so the viewer may not hold on to its
    // earlier result for that path.
    viewer->handle(HelpRequest{HelpRequest::Kind::Context, scratch.file("bad.hlp"), 1, {}});
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTitle(), "Mended");
}

TEST_F(HelpViewerTest, AManMappingShowsThePageOrSaysWhyNot) {
    open();
    struct Case {
        const char* file;
        const char* key;
        int message;  // 0: the page is shown
    };
    // With "man:" the file part names the section and the key names the page. A name like an
    // option ("-Pcmd"), a name with a blank and a section like an option are refused by the viewer
    // itself; messages 25 and 26 are for a page that is not found, with and without a section.
    const Case cases[] = {
        {"man:3", "-Pcmd", 22},
        {"man:3", "a b", 22},
        {"man:-P", "printf", 23},
        {"man:1", "quillery_no_such_function_xyz", 25},
        {"man:", "quillery_no_such_function_xyz", 26},
    };
    const bool haveMan = !ManPage::findMan().empty();
    for (const Case& c : cases) {
        viewer->handle(HelpRequest{HelpRequest::Kind::PartialKey, c.file, 0, c.key});
        driver.runUntilIdle();
        // From message 25 on the answer depends on man having been run, so those cases count only
        // where it is installed.
        if (c.message >= 25 && !haveMan) continue;
        EXPECT_EQ(viewer->shownTitle(), message(40)) << c.key;
        std::string expected = message(c.message);
        // The catalog text has a % where a value is filled in, so only the part before it can be
        // looked for on the page.
        expected = expected.substr(0, expected.find('%'));
        EXPECT_NE(flat(viewer->pageText()).find(expected), std::string::npos) << c.key << ": " << viewer->pageText();
    }
    if (!haveMan) GTEST_SKIP() << "man is not installed on this machine";
    // A qualified name looks up its last part.
    viewer->handle(HelpRequest{HelpRequest::Kind::PartialKey, "man:1", 0, "Shell::ls"});
    driver.runUntilIdle();
    if (viewer->shownTitle() == message(40)) GTEST_SKIP() << "the page ls(1) is not installed";
    EXPECT_EQ(viewer->shownTitle(), "ls(1)");
    EXPECT_NE(viewer->pageText().find("list directory contents"), std::string::npos);
    driver.pressKey(VK_LEFT, TestDriver::Alt);
    driver.runUntilIdle();
    // Back leads to the refusal of the last case, so pages that say why not are kept in the
    // history too.
    EXPECT_EQ(viewer->shownTitle(), message(40));
}

}  // namespace

TEST_F(HelpViewerTest, ADocumentIsShownAsAPageOfItsOwnOrSaysWhyNot) {
    open();
    const std::string readme = scratch.file("readme.txt");
    HelpScratch::write(readme, "Quillery\n========\n\nIt works beside\nyour editor.\n\nFiles\n-----\n  quilldex   the assistant\n");
    viewer->handle(HelpRequest{HelpRequest::Kind::Text, readme, 0, {}});
    driver.runUntilIdle();
    EXPECT_EQ(viewer->shownTitle(), "Quillery");
    char caption[100] = {};
    GetWindowText(viewer->window(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Quillery Help: Quillery");
    // A line underlined with = or - becomes a heading and loses its underline, the lines of a
    // paragraph are joined with a blank, and an indented line stays as it is. The first heading
    // also gives the title.
    EXPECT_EQ(viewer->pageText(), "Quillery\nIt works beside your editor.\nFiles\n  quilldex   the assistant\n");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(viewer->window(), 101))) << "no contents to go to";

    // The length is given because the text holds a zero byte; without it the string would end
    // after "ELF".
    HelpScratch::write(scratch.file("binary.txt"), std::string("ELF\0\1\2", 6));
    struct Case {
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {scratch.file("binary.txt"), scratch.file("binary.txt") + " cannot be used: line 1 holds a control character"},
        {scratch.file("gone.txt"), scratch.file("gone.txt") + " cannot be read"},
    };
    for (const Case& c : cases) {
        viewer->handle(HelpRequest{HelpRequest::Kind::Text, c.path, 0, {}});
        driver.runUntilIdle();
        EXPECT_EQ(viewer->shownTitle(), message(40)) << c.path;
        EXPECT_NE(flat(viewer->pageText()).find(c.said), std::string::npos) << flat(viewer->pageText());
    }
    // The two failed documents each took a place in the history, so two steps back lead to the
    // readme.
    viewer->back();
    viewer->back();
    EXPECT_EQ(viewer->shownTitle(), "Quillery") << "the document stays in the history";
}

// However narrow the place it is given (help beside Setup gets a strip of
// about 430 pixels), the Find field lies whole inside the window, at least
// twelve letters wide, with the page below it.
TEST_F(HelpViewerTest, TheFindFieldHasRoomInANarrowWindow) {
    open();
    ask(HelpRequest::Kind::Context, 12);
    constexpr int kFindId = 104;
    for (int width : {HelpViewer::kMinWidth, 320, 432, 800}) {
        MoveWindow(viewer->window(), 0, 0, width, 400, TRUE);
        driver.runUntilIdle();
        HWND find = GetDlgItem(viewer->window(), kFindId);
        ASSERT_TRUE(find);
        RECT client, field;
        GetClientRect(viewer->window(), &client);
        GetWindowRect(find, &field);
        POINT origin{0, 0};
        ClientToScreen(viewer->window(), &origin);
        // GetWindowRect answers in screen coordinates and GetClientRect in those of the client
        // area. Taking off the client area's origin on the screen makes the two comparable.
        OffsetRect(&field, -origin.x, -origin.y);
        EXPECT_LE(field.right, client.right) << width;
        EXPECT_GE(field.right - field.left, 12 * CharWidth()) << width;
        for (HWND child = GetWindow(viewer->window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char cls[32] = {};
            GetClassName(child, cls, sizeof cls);
            // Only visible buttons are compared with the field; the page and other children are
            // passed over.
            if (child == find || !IsWindowVisible(child) || std::string(cls) != "BUTTON") continue;
            RECT b, overlap;
            GetWindowRect(child, &b);
            OffsetRect(&b, -origin.x, -origin.y);
            EXPECT_FALSE(IntersectRect(&overlap, &b, &field)) << width << ": a button covers the field";
        }
    }
}
