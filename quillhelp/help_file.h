// A help file of ours: tagged text, read whole and checked before anything
// of it is shown. There are no macros: a file can only show text and lead to
// its own topics and keywords.
//
//   @QUILLHELP 1                 first line: what the file is, and its format
//   @CONTENTS 10                 optional, before the first topic: the contents
//                                topic (else the first topic)
//   @TOPIC 10                    a topic by number, 0 to 4294967295, each once
//   @TITLE Using the main window exactly once in each topic
//   @KEY main window             any number; a keyword may lead to several topics
//   @REM a remark                not shown
//   Text lines; a blank line ends a paragraph.
//   - an item of a list          begins a paragraph of its own
//   |verbatim line               shown as it is, in a fixed-pitch font
//   @@ a text line that begins with '@'
//
// In text: {=12|the main window} links to topic 12, {?keyword|text} to a
// keyword, {{ and }} are the braces themselves. A link lies within one line.
// Lines end in LF or CR LF; the only control character allowed is a tab
// (shown as a blank). Every link must lead somewhere the file holds.
#pragma once

#include "help_topic.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HelpFile {
public:
    static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxLine = 4000;
    static constexpr std::size_t kMaxTopics = 5000;
    static constexpr std::size_t kMaxKeywords = 100;  // per topic
    static constexpr std::size_t kMaxName = 255;      // a title or keyword
    static constexpr std::size_t kMaxParagraph = 16000;

    // What is wrong with a file; the viewer words each one for the user.
    enum class Error {
        None,
        Unreadable,
        TooLarge,
        NotHelpFile,
        LineTooLong,
        ControlCharacter,
        UnknownTag,
        BadTopicNumber,
        DuplicateTopic,
        TextOutsideTopic,
        MissingTitle,
        DuplicateTitle,
        BadName,
        BadLink,
        MissingTopic,
        MissingKeyword,
        NoTopics,
        TooMuch,
    };
    struct Problem {
        Error error = Error::None;
        std::size_t line = 0;  // 0: the file as a whole
    };

    bool read(const std::string& path, Problem& problem);
    // The bytes of a regular file of at most kMaxFileSize, opened without
    // blocking; Unreadable or TooLarge otherwise.
    static bool readWhole(const std::string& path, std::string& text, Problem& problem);
    bool parse(std::string_view text, Problem& problem);

    const std::vector<HelpTopic>& topics() const { return topics_; }
    const HelpTopic* topic(std::uint32_t number) const;
    const HelpTopic& contents() const;

    // The keywords in the order the index shows them (case ignored), each
    // with the topics it leads to in file order.
    struct IndexEntry {
        std::string keyword;
        std::vector<std::uint32_t> topics;
    };
    const std::vector<IndexEntry>& index() const { return index_; }
    // Index entries whose keyword begins with the text (case ignored).
    std::vector<const IndexEntry*> matching(std::string_view start) const;
    const IndexEntry* exactly(std::string_view keyword) const;
    // The position in the index of the first keyword not before the text.
    std::size_t indexPosition(std::string_view start) const;

private:
    std::vector<HelpTopic> topics_;
    std::vector<IndexEntry> index_;
    std::size_t contents_ = 0;
};
