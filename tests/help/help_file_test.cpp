// The help file reader: what a good file gives, and every kind of damage
// refused with the line where it is.
#include "help_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using Error = HelpFile::Error;

// Topic 12 stands before topic 10, so file order and number order differ, and @CONTENTS names the
// second topic rather than the first. The first line ends in CR LF and the rest in LF, so both
// endings must read. Topic 14 has a title and a keyword but no text, which is still a valid topic.
// "setup" and "SETUP" differ only in case, to make the index merge them.
const char kGood[] =
    "@QUILLHELP 1\r\n"
    "@REM the contents come second in the file\n"
    "@CONTENTS 10\n"
    "@TOPIC 12\n"
    "@TITLE The main window\n"
    "@KEY main window\n"
    "@KEY lookup\n"
    "Type a name\n"
    "and press Enter; see {=10|the contents} or {?Setup|setting up}.\n"
    "\n"
    "- an item\n"
    "  going on\n"
    "|  verbatim {{not a link}}\n"
    "@@ at the start, {{braces}}\n"
    "@TOPIC 10\n"
    "@TITLE Contents\n"
    "@KEY setup\n"
    "@KEY Lookup list\n"
    "\tTabbed text.\n"
    "@TOPIC 14\n"
    "@TITLE Set up\n"
    "@KEY SETUP\n";

// The expected values follow line by line from kGood. The ASSERTs on sizes and on the topic
// pointer come before the indexing that relies on them, so a parser that drops something fails
// here instead of reading past the end of a vector.
TEST(HelpFile, ReadsTopicsParagraphsLinksAndTheIndex) {
    HelpFile file;
    HelpFile::Problem problem;
    ASSERT_TRUE(file.parse(kGood, problem)) << static_cast<int>(problem.error) << " at " << problem.line;
    ASSERT_EQ(file.topics().size(), 3u);
    EXPECT_EQ(file.contents().number, 10u);

    const HelpTopic* main = file.topic(12);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->title, "The main window");
    ASSERT_EQ(main->paragraphs.size(), 4u);
    const HelpParagraph& first = main->paragraphs[0];
    EXPECT_EQ(first.kind, HelpParagraph::Kind::Text);
    // The two source lines join with one space, and each link splits the text around it: text,
    // link, " or ", link, ".", which makes five spans.
    ASSERT_EQ(first.spans.size(), 5u);
    EXPECT_EQ(first.spans[0].text, "Type a name and press Enter; see ");
    EXPECT_EQ(first.spans[1], (HelpSpan{"the contents", HelpSpan::Link::Topic, 10, {}}));
    EXPECT_EQ(first.spans[3], (HelpSpan{"setting up", HelpSpan::Link::Keyword, 0, "Setup"}));
    EXPECT_EQ(first.spans[4].text, ".");
    EXPECT_EQ(main->paragraphs[1].kind, HelpParagraph::Kind::Bullet);
    // The joining space comes on top of the continuation's own two leading spaces, so three stand
    // between "item" and "going". Leading blanks are not trimmed.
    EXPECT_EQ(main->paragraphs[1].spans[0].text, "an item   going on");
    EXPECT_EQ(main->paragraphs[2].kind, HelpParagraph::Kind::Verbatim);
    // The bar is taken off and the two blanks after it stay. Doubled braces become single ones
    // even in verbatim text.
    EXPECT_EQ(main->paragraphs[2].spans[0].text, "  verbatim {not a link}");
    EXPECT_EQ(main->paragraphs[3].spans[0].text, "@ at the start, {braces}");
    // A tab at the start of a line becomes one space.
    EXPECT_EQ(file.topic(10)->paragraphs[0].spans[0].text, " Tabbed text.");

    // Keywords sort and merge ignoring case; each keeps its topics in file order.
    ASSERT_EQ(file.index().size(), 4u);
    EXPECT_EQ(file.index()[0].keyword, "lookup");
    EXPECT_EQ(file.index()[1].keyword, "Lookup list");
    // The merged entry keeps the spelling met first, "setup" from topic 10, and not the later
    // "SETUP" from topic 14.
    EXPECT_EQ(file.index()[3].keyword, "setup");
    EXPECT_EQ(file.index()[3].topics, (std::vector<std::uint32_t>{10, 14}));
    // Matching is by beginning and ignores case: "LOOK" finds "lookup" and "Lookup list", while
    // "lookup l" leaves only the second.
    EXPECT_EQ(file.matching("LOOK").size(), 2u);
    EXPECT_EQ(file.matching("lookup l").size(), 1u);
    EXPECT_TRUE(file.matching("x").empty());
    // The position is that of the first keyword not sorting before the text: "m" leads to "main
    // window" at 2, and "zzz" gives 4, the size of the index, so callers must allow for a position
    // past the last entry.
    EXPECT_EQ(file.indexPosition("m"), 2u);
    EXPECT_EQ(file.indexPosition("zzz"), 4u);
    // An exact look-up ignores case and the blanks around the name.
    EXPECT_TRUE(file.exactly(" Setup "));
}

TEST(HelpFile, RefusesDamageAndSaysWhere) {
    struct Case {
        std::string text;
        Error error;
        std::size_t line;
    };
    const std::string head = "@QUILLHELP 1\n@TOPIC 1\n@TITLE One\n";
    // Some rows sit just past a limit: 4294967296 is one more than 32 bits hold, and the long line
    // and long keyword exceed their constants by one. The row with the NUL passes its length, 11,
    // because a string built from the bare literal would end at the NUL and hold no damage.
    // @CONTENTS is refused once a topic has begun.
    const Case cases[] = {
        {"", Error::NotHelpFile, 0},
        {"@QUILLHELP 2\n@TOPIC 1\n@TITLE x\n", Error::NotHelpFile, 1},
        {"QUILLHELP 1\n", Error::NotHelpFile, 1},
        {"@QUILLHELP 1\n", Error::NoTopics, 0},
        {head + std::string(HelpFile::kMaxLine + 1, 'a') + "\n", Error::LineTooLong, 4},
        {head + "bell \a here\n", Error::ControlCharacter, 4},
        {head + std::string("nul \0 here\n", 11), Error::ControlCharacter, 4},
        {head + "@MACRO run(\"x\")\n", Error::UnknownTag, 4},
        {head + "@CONTENTS 1\n", Error::UnknownTag, 4},
        {"@QUILLHELP 1\n@TOPIC -1\n@TITLE x\n", Error::BadTopicNumber, 2},
        {"@QUILLHELP 1\n@TOPIC 4294967296\n@TITLE x\n", Error::BadTopicNumber, 2},
        {"@QUILLHELP 1\n@TOPIC 1x\n@TITLE x\n", Error::BadTopicNumber, 2},
        {head + "@TOPIC 1\n@TITLE again\n", Error::DuplicateTopic, 4},
        {"@QUILLHELP 1\ntext first\n", Error::TextOutsideTopic, 2},
        {"@QUILLHELP 1\n@KEY early\n", Error::TextOutsideTopic, 2},
        {"@QUILLHELP 1\n@TOPIC 1\ntext\n@TOPIC 2\n@TITLE two\n", Error::MissingTitle, 2},
        {"@QUILLHELP 1\n@TOPIC 1\n", Error::MissingTitle, 2},
        {head + "@TITLE Two\n", Error::DuplicateTitle, 4},
        {head + "@KEY   \n", Error::BadName, 4},
        {head + "@KEY " + std::string(HelpFile::kMaxName + 1, 'k') + "\n", Error::BadName, 4},
        {head + "a {=1 no bar} b\n", Error::BadLink, 4},
        {head + "a {=1|unclosed\n", Error::BadLink, 4},
        {head + "a lone } brace\n", Error::BadLink, 4},
        {head + "{!1|odd kind}\n", Error::BadLink, 4},
        {head + "{=one|not a number}\n", Error::BadLink, 4},
        {head + "{=1|   }\n", Error::BadLink, 4},
        {head + "{=1|a{=1|b}}\n", Error::BadLink, 4},
        {head + "text\n{=7|nowhere}\n", Error::MissingTopic, 5},
        {head + "{?nobody|a keyword nobody has}\n", Error::MissingKeyword, 4},
        {"@QUILLHELP 1\n@CONTENTS 9\n@TOPIC 1\n@TITLE x\n", Error::MissingTopic, 2},
    };
    for (const Case& c : cases) {
        HelpFile file;
        HelpFile::Problem problem;
        EXPECT_FALSE(file.parse(c.text, problem)) << c.text;
        EXPECT_EQ(problem.error, c.error) << c.text;
        EXPECT_EQ(problem.line, c.line) << c.text;
        EXPECT_TRUE(file.topics().empty()) << "nothing of a refused file is kept";
    }
}

TEST(HelpFile, LimitsHoldAgainstHugeFiles) {
    std::string many = "@QUILLHELP 1\n";
    // The loop includes kMaxTopics itself, so it writes one topic too many. Each has its own
    // number and a title, which leaves the count as the only thing to refuse.
    for (std::size_t i = 0; i <= HelpFile::kMaxTopics; ++i) many += "@TOPIC " + std::to_string(i) + "\n@TITLE t\n";
    HelpFile file;
    HelpFile::Problem problem;
    EXPECT_FALSE(file.parse(many, problem));
    EXPECT_EQ(problem.error, Error::TooMuch);

    std::string longParagraph = "@QUILLHELP 1\n@TOPIC 1\n@TITLE t\n";
    // No blank line parts these lines, so they join into one paragraph of 100 * 200 letters and 99
    // spaces, 20099 characters. Each line alone is within the line limit, or the error would be
    // LineTooLong.
    for (int i = 0; i < 100; ++i) longParagraph += std::string(200, 'w') + "\n";
    EXPECT_FALSE(file.parse(longParagraph, problem));
    EXPECT_EQ(problem.error, Error::TooMuch);
}

TEST(HelpFile, ReadsFromDiskAndRefusesWhatIsNotAFile) {
    HelpFile file;
    HelpFile::Problem problem;
    EXPECT_FALSE(file.read("/nonexistent/quill.hlp", problem));
    EXPECT_EQ(problem.error, Error::Unreadable);
    // A directory exists and may be opened, yet it has to be refused like a missing file.
    EXPECT_FALSE(file.read("/tmp", problem));
    EXPECT_EQ(problem.error, Error::Unreadable);
    // A pipe with no writer would wait for ever if it were opened as a file.
    const std::string pipe = "/tmp/quill-help-pipe-" + std::to_string(getpid());
    // The process number keeps test runs at the same time apart, as mkfifo fails when the name is
    // taken. The checks after it are EXPECTs, so a failure still reaches the unlink.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(file.read(pipe, problem));
    EXPECT_EQ(problem.error, Error::Unreadable);
    unlink(pipe.c_str());
}

TEST(HelpFile, TheShippedFilesReadAndHoldEveryContextTheProgramAsksFor) {
    HelpFile api;
    HelpFile::Problem problem;
    ASSERT_TRUE(api.read(std::string(QUILL_BIN_DIR) + "/apihelp.hlp", problem))
        << static_cast<int>(problem.error) << " at line " << problem.line;
    // ContextsGoToTheProgramsOwnHelpFile asks for the same numbers through the viewer; a context
    // added to the program belongs in both lists.
    for (std::uint32_t context : {10u, 12u, 14u, 20u, 21u, 30u, 40u}) {
        const HelpTopic* t = api.topic(context);
        ASSERT_TRUE(t) << context;
        EXPECT_GE(t->paragraphs.size(), 2u) << "topic " << context << " says something useful";
    }
    EXPECT_EQ(api.contents().number, 10u);
    HelpFile own;
    ASSERT_TRUE(own.read(std::string(QUILL_BIN_DIR) + "/quillhelp.hlp", problem))
        << static_cast<int>(problem.error) << " at line " << problem.line;
    EXPECT_FALSE(own.matching("back").empty());
    EXPECT_FALSE(own.matching("find").empty());
}

}  // namespace
