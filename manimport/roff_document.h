// A manual page's roff source, read into sections of paragraphs of plain text.
//
// Only what the importer needs is kept: the section headings (.SH), the
// paragraphs under them, lines of no-fill blocks as they were laid out, the
// tags of tagged paragraphs (.TP, .TQ, .IP and the first cell of tbl rows),
// and which words were set in italics (where pages put parameter names).
// Escapes become the characters they stand for; other requests are dropped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RoffParagraph {
    std::vector<std::string> tags;          // empty for a plain paragraph
    std::vector<std::string> lines;         // output lines, in order
    std::vector<std::string> italicWords;   // words set in italics, in order
    std::vector<std::string> boldWords;     // words set in bold, in order (where pages put constants)
    int depth = 0;                          // .RS nesting it stands in
    bool continuation = false;              // an untagged .IP: more of the item before it
    bool code = false;                      // an example (.EX): code, not prose
    bool noFill = false;                    // lines laid out as written (.nf, .EX)
    std::string text() const;               // the lines joined by blanks
};

struct RoffSection {
    std::string name;  // the heading, upper case
    std::vector<RoffParagraph> paragraphs;
    std::string text() const;  // all paragraphs joined by blanks
};

class RoffDocument {
public:
    static RoffDocument parse(std::string_view source);
    // A document of the sections given, as a page of one function of a
    // page that lists many (rpc(3)) is read.
    static RoffDocument ofSections(std::string title, std::string sectionNumber, std::vector<RoffSection> sections);

    // The page's name and section from .TH ("open", "2"); empty when absent.
    const std::string& title() const { return title_; }
    const std::string& sectionNumber() const { return sectionNumber_; }
    // The page another one includes with .so (an alias page), or empty.
    const std::string& includedPage() const { return includedPage_; }

    const std::vector<RoffSection>& sections() const { return sections_; }
    // The first section with that heading (compared in upper case), or null.
    const RoffSection* section(std::string_view name) const;

    // Strings a page defines with .ds, by name.
    using Strings = std::map<std::string, std::string, std::less<>>;

    // One line of roff text with its escapes resolved; words set in italics
    // are added to `italics`, words set in bold to `bold`; \*(xx takes the
    // page's own strings first. Exposed for tests.
    static std::string renderInline(std::string_view text, std::vector<std::string>* italics = nullptr,
                                    const Strings* strings = nullptr, std::vector<std::string>* bold = nullptr);

private:
    std::string title_;
    std::string sectionNumber_;
    std::string includedPage_;
    std::vector<RoffSection> sections_;
};
