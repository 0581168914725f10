// Manual pages in the viewer: names that could be read as options or hold
// anything but identifier characters are never passed to man; a real page
// is shown when this machine has man and the page.
#include "man_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ManPage, RefusesNamesAndSectionsThatAreNotPlain) {
    struct Case {
        const char* keyword;
        const char* section;
        ManPage::Status status;
    };
    const Case cases[] = {
        {"-Pcmd", "3", ManPage::Status::BadName},
        {"--help", "", ManPage::Status::BadName},
        {"a;rm -rf ~", "3", ManPage::Status::BadName},
        {"$(touch x)", "3", ManPage::Status::BadName},
        {"../../etc/passwd", "", ManPage::Status::BadName},
        {"1abc", "3", ManPage::Status::BadName},
        {"", "3", ManPage::Status::BadName},
        {"CWnd::", "3", ManPage::Status::BadName},
        {"printf", "-P", ManPage::Status::BadSection},
        {"printf", "3 x", ManPage::Status::BadSection},
        {"printf", "123456789", ManPage::Status::BadSection},
    };
    for (const Case& c : cases) {
        HelpTopic topic;
        EXPECT_EQ(ManPage::show(c.section, c.keyword, 80, topic), c.status) << c.keyword << " " << c.section;
        EXPECT_TRUE(topic.paragraphs.empty());
    }
    EXPECT_EQ(ManPage::nameOf("CWnd::Create"), "Create");
    EXPECT_TRUE(ManPage::validName("_open2"));
    EXPECT_TRUE(ManPage::validSection("3p"));
    EXPECT_TRUE(ManPage::validSection(""));
}

TEST(ManPage, TakesOverstrikesAndEscapesOut) {
    EXPECT_EQ(ManPage::plainText("N\bNA\bAM\bME\bE\n_\bb_\bo_\bld"), "NAME\nbold");
    EXPECT_EQ(ManPage::plainText("\x1b[1mbold\x1b[0m plain\a"), "bold plain");
    EXPECT_EQ(ManPage::plainText("a\tb"), "a       b");
}

TEST(ManPage, ShowsARealPageWhenThisMachineHasOne) {
    if (ManPage::findMan().empty()) GTEST_SKIP() << "man is not installed on this machine";
    HelpTopic topic;
    ManPage::Status s = ManPage::show("1", "ls", 72, topic);
    if (s == ManPage::Status::NoPage) GTEST_SKIP() << "man is here but the page ls(1) is not installed";
    ASSERT_EQ(s, ManPage::Status::Shown);
    EXPECT_EQ(topic.title, "ls(1)");
    std::string text;
    for (const HelpParagraph& p : topic.paragraphs) {
        EXPECT_EQ(p.kind, HelpParagraph::Kind::Verbatim);
        EXPECT_LE(p.spans[0].text.size(), 80u) << p.spans[0].text;
        text += p.spans[0].text + "\n";
    }
    EXPECT_NE(text.find("NAME"), std::string::npos);
    EXPECT_NE(text.find("ls - list directory contents"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find('\b'), std::string::npos);

    // A name no page has is said so, not shown as an empty page.
    EXPECT_EQ(ManPage::show("", "quillery_no_such_function_xyz", 72, topic), ManPage::Status::NoPage);
}

}  // namespace
