// The viewer's rooms without a window: a topic laid out at a width with
// made-up text sizes, searched and hit-tested; where the viewer has been,
// with the files it read; and the window position the profile holds.
#include "help_navigation.h"
#include "help_page.h"
#include "help_placement.h"
#include "help_scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Style = HelpPage::Style;

// Every character of a style is as wide as the style says.
class FixedMeasure : public HelpPage::Measure {
public:
    // Titles are taller as well as wider than other text, so a page that used one style for both
    // would get wrong line positions and wraps.
    int lineHeight(Style style) override { return style == Style::Title ? 18 : 12; }
    // Counts bytes, not characters, so the sample text has to stay ASCII: a two-byte UTF-8 letter
    // would count twice. "three " is 6 * 6 = 36 wide, "Hello" as a title 5 * 9 = 45.
    int width(Style style, const std::string& text) override {
        const int each = style == Style::Title ? 9 : style == Style::Fixed ? 7 : 6;
        return each * static_cast<int>(text.size());
    }
};

// The link "three four" is chosen to break over two lines at the fixture's width of 100. Changing
// a word here shifts the piece indexes, line numbers and offsets the tests below expect.
HelpTopic sampleTopic() {
    HelpTopic t;
    t.title = "Hello";
    HelpParagraph text;
    // The blanks around the link belong to the plain spans beside it, so the one blank inside the
    // link is the one between its two words.
    text.spans = {HelpSpan{"one two ", HelpSpan::Link::None, 0, {}},
                  HelpSpan{"three four", HelpSpan::Link::Topic, 5, {}},
                  HelpSpan{" five", HelpSpan::Link::None, 0, {}}};
    // The keyword differs from the text shown in its capital, so a test can tell that a piece
    // carries the keyword and not a copy of its text.
    HelpParagraph bullet{HelpParagraph::Kind::Bullet, {HelpSpan{"Setup", HelpSpan::Link::Keyword, 0, "setup"}}};
    t.paragraphs = {text, bullet};
    return t;
}

struct HelpPageTest : ::testing::Test {
    HelpPageTest() {
        // The measure ends with the constructor. The tests therefore ask for what layout has
        // already worked out, and HelpPage must not need the measure afterwards.
        FixedMeasure measure;
        page.layout(&topic, 100, measure);  // words wrap past x = 90
    }
    // Declared before page, so it is filled before the constructor lays it out and is destroyed
    // after the page.
    HelpTopic topic = sampleTopic();
    HelpPage page;
};

TEST_F(HelpPageTest, WordsWrapAtTheMarginAndLinksAreNumberedInReadingOrder) {
    EXPECT_EQ(page.text(), "Hello\none two three \nfour five\n- Setup\n");
    const auto& pieces = page.pieces();
    // An assertion that stops the test, because the fixed indexes up to 8 below would otherwise
    // read past the end.
    ASSERT_EQ(pieces.size(), 9u);
    // A link is underlined across its blanks, up to its last word.
    EXPECT_EQ(pieces[3].text, "three ");
    // Five letters and the blank after them, 6 * 6: the width of a piece includes its trailing
    // blank.
    EXPECT_EQ(pieces[3].w, 36);
    EXPECT_EQ(pieces[4].text, "four");
    EXPECT_EQ(pieces[4].x, HelpPage::kMargin);
    // Both halves of the broken link share number 0, so the keyword link after it is number 1,
    // although its piece has index 8.
    EXPECT_EQ(pieces[3].linkNumber, 0);
    EXPECT_EQ(pieces[4].linkNumber, 0);
    EXPECT_EQ(pieces[8].linkNumber, 1);
    EXPECT_EQ(pieces[8].keyword, "setup");
    EXPECT_EQ(pieces[0].style, Style::Title);
    EXPECT_EQ(page.linkCount(), 2);
    EXPECT_EQ(page.linkPiece(1), 8u);
    // Two links have the numbers 0 and 1. A number on either side of that range gives no piece.
    EXPECT_FALSE(page.linkPiece(2));
    EXPECT_FALSE(page.linkPiece(-1));
    // Some room must remain below the last line, so the content height is more than that line's
    // bottom edge.
    EXPECT_GT(page.contentHeight(), page.lines().back().y + page.lines().back().h);
}

TEST_F(HelpPageTest, OnlyALinkIsHitAndOnlyWhereItIsDrawn) {
    const HelpPage::Piece& three = page.pieces()[3];
    struct Case {
        int x, y;
        // The index of the piece that was hit, not the link's number: the two halves of link 0
        // answer 3 and 4.
        std::optional<std::size_t> link;
    };
    const Case cases[] = {
        {three.x + 1, three.y + 1, 3u},
        {three.x + three.w - 1, three.y + three.h - 1, 3u},
        {three.x + three.w, three.y + 1, std::nullopt},      // past its end
        {page.pieces()[1].x + 1, three.y + 1, std::nullopt},  // "one": no link
        {page.pieces()[4].x + 1, page.pieces()[4].y + 1, 4u},
        {-5, -5, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(page.linkAt(c.x, c.y), c.link) << c.x << "," << c.y;
}

TEST_F(HelpPageTest, FindIgnoresCaseStartsWhereToldAndStaysInOneLine) {
    struct Case {
        const char* what;
        std::size_t line, at;
        // Both are set or both are empty. The start is an offset within the found line, not within
        // the whole text.
        std::optional<std::size_t> foundLine, foundStart;
    };
    const Case cases[] = {
        {"FIVE", 0, 0, 2u, 5u},
        {"o", 1, 0, 1u, 0u},
        {"o", 1, 1, 1u, 6u},
        {"o", 1, 7, 2u, 1u},
        {"three four", 0, 0, std::nullopt, std::nullopt},  // broken over two lines
        {"", 0, 0, std::nullopt, std::nullopt},
        {"nowhere", 0, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<HelpPage::Found> found = page.find(c.what, c.line, c.at);
        // Must stop the test on a mismatch: the expected values are dereferenced below whenever
        // something was found.
        ASSERT_EQ(found.has_value(), c.foundLine.has_value()) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->line, *c.foundLine) << c.what;
        EXPECT_EQ(found->start, *c.foundStart) << c.what;
        EXPECT_EQ(found->length, std::string(c.what).size()) << c.what;
    }
    // Searches the topic itself, before any wrapping, so it finds the phrase that find misses on
    // the laid-out page. The title counts too.
    EXPECT_TRUE(HelpPage::topicHolds(topic, "THREE FOUR"));
    EXPECT_TRUE(HelpPage::topicHolds(topic, "hello"));
    EXPECT_FALSE(HelpPage::topicHolds(topic, "six"));
}

TEST(HelpPage, NoTopicIsAnEmptyPage) {
    FixedMeasure measure;
    HelpPage page;
    page.layout(nullptr, 300, measure);
    EXPECT_TRUE(page.pieces().empty());
    EXPECT_EQ(page.text(), "");
    EXPECT_EQ(page.contentHeight(), 2 * HelpPage::kMargin);
}

TEST(HelpNavigation, BackReturnsToWhereItWasScrolledAndTheHistoryIsBounded) {
    HelpNavigation nav;
    EXPECT_FALSE(nav.back());
    nav.go(HelpPlace{HelpPlace::Kind::Topic, "a.hlp", 1, {}, nullptr, 0}, 0);
    // The second argument is the scroll position of the place being left, here topic 1. Going back
    // restores it as that place's top.
    nav.go(HelpPlace{HelpPlace::Kind::Topic, "a.hlp", 2, {}, nullptr, 0}, 40);
    ASSERT_TRUE(nav.back());
    EXPECT_EQ(nav.current().topic, 1u);
    EXPECT_EQ(nav.current().top, 40);
    EXPECT_FALSE(nav.back());
    // There is already a current place, so every step leaves one behind, five more than the
    // history may hold.
    for (std::uint32_t n = 0; n < HelpNavigation::kMaxHistory + 5; ++n)
        nav.go(HelpPlace{HelpPlace::Kind::Topic, "a.hlp", n, {}, nullptr, 0}, 0);
    EXPECT_EQ(nav.depth(), HelpNavigation::kMaxHistory);
    // Nothing read: no file to give contents or an index.
    EXPECT_FALSE(nav.inHelpFile());
    EXPECT_EQ(nav.currentTopic(), nullptr);
}

TEST(HelpNavigation, AFileIsReadOnceAndAgainWhenItChanges) {
    HelpScratch scratch;
    const std::string path = scratch.file("nav.hlp");
    HelpScratch::write(path, "@QUILLHELP 1\n@CONTENTS 10\n@TOPIC 10\n@TITLE First\nText.\n");
    HelpNavigation nav;
    HelpFile::Problem problem;
    const HelpFile* first = nav.load(path, problem);
    ASSERT_NE(first, nullptr) << static_cast<int>(problem.error) << " line " << problem.line;
    EXPECT_EQ(nav.load(path, problem), first);
    nav.go(HelpPlace{HelpPlace::Kind::Topic, path, 10, {}, nullptr, 0}, 0);
    EXPECT_TRUE(nav.inHelpFile());
    ASSERT_NE(nav.currentTopic(), nullptr);
    EXPECT_EQ(nav.currentTopic()->title, "First");

    // The title also has another length, so the two versions differ in size even when written
    // within one clock tick.
    HelpScratch::write(path, "@QUILLHELP 1\n@CONTENTS 10\n@TOPIC 10\n@TITLE Second one\nText.\n");
    ASSERT_NE(nav.load(path, problem), nullptr);
    // No new go was needed: the current place is looked up again by path and topic number in the
    // file just read.
    EXPECT_EQ(nav.currentTopic()->title, "Second one");

    // A damaged copy leaves the one read before in place.
    HelpScratch::write(path, "not a help file at all\n");
    EXPECT_EQ(nav.load(path, problem), nullptr);
    EXPECT_EQ(problem.error, HelpFile::Error::NotHelpFile);
    EXPECT_EQ(nav.currentTopic()->title, "Second one");

    EXPECT_EQ(nav.load(scratch.file("missing.hlp"), problem), nullptr);
    EXPECT_EQ(problem.error, HelpFile::Error::Unreadable);
    EXPECT_TRUE(HelpNavigation::isManFile("man:3"));
    // The name begins with "man" but has no colon after it, so it counts as an ordinary file.
    EXPECT_FALSE(HelpNavigation::isManFile("manual.hlp"));
}

TEST(HelpNavigation, FindGoesOnToTheNextTopicInFileOrderAndComesRound) {
    HelpScratch scratch;
    const std::string path = scratch.file("find.hlp");
    // The topics stand as 30, 10, 20, so neither ascending numbers nor the titles give the order
    // in which the search must go.
    HelpScratch::write(path,
                       "@QUILLHELP 1\n@CONTENTS 10\n"
                       "@TOPIC 30\n@TITLE Third\n@KEY apple\nA red apple.\n"
                       "@TOPIC 10\n@TITLE First\n@KEY apricot\n@KEY banana\nNo fruit here.\n"
                       "@TOPIC 20\n@TITLE Second\n@KEY banana\nAn APPLE and a banana.\n");
    HelpNavigation nav;
    HelpFile::Problem problem;
    const HelpFile* help = nav.load(path, problem);
    ASSERT_NE(help, nullptr) << static_cast<int>(problem.error) << " line " << problem.line;
    nav.go(HelpPlace{HelpPlace::Kind::Topic, path, 30, {}, nullptr, 0}, 0);
    EXPECT_EQ(nav.nextTopicHolding("apple"), 20u);   // after 30 come 10, then 20
    nav.go(HelpPlace{HelpPlace::Kind::Topic, path, 20, {}, nullptr, 0}, 0);
    EXPECT_EQ(nav.nextTopicHolding("apple"), 30u);   // round to the start
    EXPECT_EQ(nav.nextTopicHolding("second"), std::nullopt);  // only where we are
    EXPECT_EQ(nav.nextTopicHolding("cherry"), std::nullopt);
    // From the index every topic counts, from the first on.
    nav.go(HelpPlace{HelpPlace::Kind::Index, path, 0, {}, nullptr, 0}, 0);
    EXPECT_EQ(nav.nextTopicHolding("second"), 20u);

    struct Case {
        const char* start;
        std::optional<std::uint32_t> topic;
    };
    // "apr" fits apricot alone, which has one topic. "ap" fits apple as well, and banana is a
    // single keyword with two topics, so neither leads to one topic. An empty start chooses
    // nothing.
    const Case cases[] = {
        {"apr", 10u}, {"ban", std::nullopt}, {"banana", std::nullopt}, {"ap", std::nullopt}, {"", std::nullopt},
        {"zebra", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(HelpNavigation::onlyTopic(*help, c.start), c.topic) << c.start;

    const HelpFile::IndexEntry* banana = help->exactly("banana");
    ASSERT_NE(banana, nullptr);
    auto page = HelpNavigation::keywordPage(*help, *banana, "Topics of banana");
    EXPECT_EQ(page->title, "Topics of banana");
    // One paragraph for each topic of the keyword, in file order: 10, then 20.
    ASSERT_EQ(page->paragraphs.size(), 2u);
    EXPECT_EQ(page->paragraphs[0].spans[0].link, HelpSpan::Link::Topic);
    EXPECT_EQ(page->paragraphs[1].spans[0].text, "Second");
}

TEST(HelpPlacement, APositionIsFiveNumbersInBracketsWithinTheirLimits) {
    struct Case {
        const char* value;
        bool ok;
        RECT rect;
    };
    // The numbers are left, top, width and height, then one that may be 0 or 1. The right edge is
    // left plus width: 10 + 300 = 310, and -5 + 100 = 95. Negative corners are accepted, but a
    // zero width or a negative height is refused, as is anything after the bracket.
    const Case cases[] = {
        {"[10,20,300,250,0]", true, RECT{10, 20, 310, 270}},
        {"[-5,-6,100,100,1]", true, RECT{-5, -6, 95, 94}},
        {"[10,20,0,250,0]", false, {}},
        {"[10,20,300,-1,0]", false, {}},
        {"[10,20,300,250,2]", false, {}},
        {"[10,20,300,250,0]x", false, {}},
        {"[10,20,300,250]", false, {}},
        {"[40000,20,300,250,0]", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        RECT r{};
        ASSERT_EQ(HelpPlacement::parsePosition(c.value, r), c.ok) << c.value;
        if (!c.ok) continue;
        EXPECT_EQ(r.left, c.rect.left) << c.value;
        EXPECT_EQ(r.top, c.rect.top) << c.value;
        EXPECT_EQ(r.right, c.rect.right) << c.value;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.value;
    }
    // The way back turns the edges into sizes again, 310 - 10 = 300 and 270 - 20 = 250, and gives
    // the first case's text.
    EXPECT_EQ(HelpPlacement::positionValue(RECT{10, 20, 310, 270}), "[10,20,300,250,0]");
}

}  // namespace
