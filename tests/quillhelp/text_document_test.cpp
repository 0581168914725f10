// Plain-text documents as the viewer shows them: paragraphs, headings,
// indented lines, and the refusals of what is too large or not text.
#include "help_scratch.h"

#include "text_document.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Kind = HelpParagraph::Kind;
using Error = HelpFile::Error;

// Parses plain texts with TextDocument and compares the page that comes out with tables of
// expected results. The helper shown flattens each paragraph to its kind and joined text, so that
// a whole page can be written as a list and compared with ==. Accepted texts are checked for title
// and paragraphs, refused ones for the error, the line it names and an untouched page. Reading
// from disk is tested apart, with paths that are not regular files among them.
struct Shown {
    Kind kind;
    std::string text;
    bool operator==(const Shown&) const = default;
};

// The spans of a paragraph are joined, so the expectations do not depend on where the parser cuts
// a text into spans.
std::vector<Shown> shown(const HelpTopic& page) {
    std::vector<Shown> out;
    for (const HelpParagraph& p : page.paragraphs) {
        std::string text;
        for (const HelpSpan& s : p.spans) {
            // EXPECT and not ASSERT: gtest's fatal checks return without a value and do not
            // compile in a function that has a result.
            EXPECT_EQ(s.link, HelpSpan::Link::None) << "a document has no links";
            text += s.text;
        }
        out.push_back(Shown{p.kind, text});
    }
    return out;
}

TEST(TextDocument, ParagraphsHeadingsAndIndentedLinesAsTheyAreWritten) {
    struct Case {
        const char* what;
        std::string text;
        std::string title;
        std::vector<Shown> paragraphs;
    };
    // An underline of two signs is enough for a heading, but it needs a short text line directly
    // above it. In the verbatim case the first tab reaches column 8, x stands there, and the
    // second tab adds seven blanks to reach column 16.
    const Case cases[] = {
        {"the first heading is the title, later ones headings",
         "Quillery\n========\n\nIt lists\nfunctions.\n\nWhat is installed\n-----------------\n\nEvery file.\n",
         "Quillery",
         {{Kind::Text, "It lists functions."}, {Kind::Heading, "What is installed"}, {Kind::Text, "Every file."}}},
        {"no heading first: the file's name is the title, a later heading stays one",
         "Just text\r\nover CRLF lines.\r\n\r\nNotes\r\n==\r\n", "readme.txt",
         {{Kind::Text, "Just text over CRLF lines."}, {Kind::Heading, "Notes"}}},
        {"indented lines are kept verbatim, tabs to their columns",
         "Files:\n  quilldex   the assistant\n\tx\tcolumn\nafter\n", "readme.txt",
         {{Kind::Text, "Files:"}, {Kind::Verbatim, "  quilldex   the assistant"},
          {Kind::Verbatim, "        x       column"}, {Kind::Text, "after"}}},
        {"a rule on its own or under a blank line is text, a long underlined line too",
         "----\n\n" + std::string(300, 'w') + "\n---\n", "readme.txt",
         {{Kind::Text, "----"}, {Kind::Text, std::string(300, 'w') + " ---"}}},
        {"blank lines of blanks end paragraphs; no final LF", "one\n   \ntwo", "readme.txt",
         {{Kind::Text, "one"}, {Kind::Text, "two"}}},
        {"an empty document is an empty page", "", "readme.txt", {}},
    };
    for (const Case& c : cases) {
        HelpTopic page;
        HelpFile::Problem problem;
        // A refusal ends the whole test, since there would be no page to compare.
        ASSERT_TRUE(TextDocument::parse(c.text, "readme.txt", page, problem)) << c.what;
        EXPECT_EQ(page.title, c.title) << c.what;
        EXPECT_EQ(shown(page), c.paragraphs) << c.what;
    }
}

TEST(TextDocument, RefusesWhatIsNoTextOrTooLargeNamingTheLine) {
    struct Case {
        const char* what;
        std::string text;
        Error error;
        std::size_t line;
    };
    // Lines of 1000 letters: the 16th takes the paragraph past its limit.
    std::string longParagraph;
    for (int i = 0; i < 20; ++i) longParagraph += std::string(1000, 'q') + "\n";
    static_assert(HelpFile::kMaxParagraph == 16000);
    const Case cases[] = {
        {"a NUL byte", std::string("fine\nbin\0ary\n", 13), Error::ControlCharacter, 2},
        {"an escape sequence", "a\n\nb\n\x1b[2J\n", Error::ControlCharacter, 4},
        {"a line too long", "a\n" + std::string(HelpFile::kMaxLine + 1, 'x') + "\n", Error::LineTooLong, 2},
        {"a paragraph too long", longParagraph, Error::TooMuch, 16},
        {"too large", std::string(HelpFile::kMaxFileSize + 1, 'x'), Error::TooLarge, 0},
    };
    for (const Case& c : cases) {
        HelpTopic page;
        // A mark set beforehand: a parser that wrote to the page before refusing would overwrite
        // it.
        page.title = "kept";
        HelpFile::Problem problem;
        EXPECT_FALSE(TextDocument::parse(c.text, "readme.txt", page, problem)) << c.what;
        EXPECT_EQ(problem.error, c.error) << c.what;
        EXPECT_EQ(problem.line, c.line) << c.what;
        EXPECT_EQ(page.title, "kept") << c.what << ": nothing is half-filled";
    }
}

TEST(TextDocument, ReadsOnlyARegularFileItMayRead) {
    HelpScratch scratch;
    HelpScratch::write(scratch.file("readme.txt"), "Read me\n=======\nfirst words\n");
    HelpTopic page;
    HelpFile::Problem problem;
    ASSERT_TRUE(TextDocument::read(scratch.file("readme.txt"), page, problem));
    EXPECT_EQ(page.title, "Read me");

    // A plain open of a pipe for reading blocks until a writer comes. The read has to refuse it
    // and return, or this test would hang.
    ASSERT_EQ(::mkfifo(scratch.file("pipe.txt").c_str(), 0600), 0);
    for (const std::string& path : {scratch.file("gone.txt"), scratch.file("pipe.txt"), scratch.path()}) {
        EXPECT_FALSE(TextDocument::read(path, page, problem)) << path;
        EXPECT_EQ(problem.error, Error::Unreadable) << path;
    }
}

}  // namespace
