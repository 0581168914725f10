#include "help_file.h"

#include "core/string_helpers.h"
#include "platform/help/topic_number.h"

#include "platform/kernel/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

namespace {

using Error = HelpFile::Error;

bool lessFolded(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldCase(x) < FoldCase(y); });
}

bool sameFolded(std::string_view a, std::string_view b) { return EqualNoCase(a, b); }

// The size test comes first, so a text shorter than the start never matches. An empty start
// matches every text.
bool startsFolded(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && sameFolded(text.substr(0, start.size()), start);
}

std::string_view trim(std::string_view s) { return Trimmed(s, " "); }

// A link waiting for its target to be checked, with the line to report if the target is missing.
// toTopic decides whether topic or keyword is the one that counts.
struct PendingLink {
    std::size_t line;
    bool toTopic;
    std::uint32_t topic;
    std::string keyword;
};

// Good for one run over one text: the read position, line count, topic numbers and pending links
// are never reset.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool run(std::vector<HelpTopic>& topics, std::size_t& contents, HelpFile::Problem& problem) {
        std::string_view line;
        bool first = true;
        std::uint32_t contentsNumber = 0;
        bool haveContents = false;
        bool inParagraph = false;
        while (nextLine(line)) {
            if (!checkLine(line)) return fail(problem);
            if (first) {
                // The header must match exactly, without trailing spaces, though nextLine has
                // already dropped a carriage return at the end.
                if (line != "@QUILLHELP 1") return fail(problem, Error::NotHelpFile);
                first = false;
                continue;
            }
            // A doubled @ at the start is an escape for text: "@@TOPIC" is no tag and ends up as
            // the words "@TOPIC".
            if (!line.empty() && line[0] == '@' && !(line.size() > 1 && line[1] == '@')) {
                // Any tag line ends the running paragraph, even a remark, so text after @REM
                // starts a new one.
                inParagraph = false;
                std::size_t blank = line.find(' ');
                std::string_view tag = line.substr(0, blank);
                std::string_view value = blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank + 1));
                if (tag == "@REM") continue;
                if (tag == "@CONTENTS") {
                    // Accepted once and only before the first topic. Its number cannot be looked
                    // up yet, so the line is kept for an error found at the end.
                    if (!topics.empty() || haveContents) return fail(problem, Error::UnknownTag);
                    if (!platform::parseTopicNumber(value, contentsNumber)) return fail(problem, Error::BadTopicNumber);
                    haveContents = true;
                    contentsLine_ = line_;
                } else if (tag == "@TOPIC") {
                    std::uint32_t n = 0;
                    if (!platform::parseTopicNumber(value, n)) return fail(problem, Error::BadTopicNumber);
                    if (numbers_.count(n)) return fail(problem, Error::DuplicateTopic);
                    // The topic before this one is checked while topicLine_ still holds its line;
                    // moving topicLine_ first would report the wrong topic.
                    if (!closeTopic(topics, problem)) return false;
                    if (topics.size() >= HelpFile::kMaxTopics) return fail(problem, Error::TooMuch);
                    // Stores the index the topic is about to get, so this must come before the
                    // push_back.
                    numbers_[n] = topics.size();
                    topics.push_back(HelpTopic{n, {}, {}, {}});
                    topicLine_ = line_;
                } else if (tag == "@TITLE" || tag == "@KEY") {
                    if (topics.empty()) return fail(problem, Error::TextOutsideTopic);
                    if (value.empty() || value.size() > HelpFile::kMaxName) return fail(problem, Error::BadName);
                    HelpTopic& t = topics.back();
                    if (tag == "@TITLE") {
                        // Empty values were refused above, so an empty title can only mean that
                        // none has been given yet; closeTopic relies on the same rule.
                        if (!t.title.empty()) return fail(problem, Error::DuplicateTitle);
                        t.title = value;
                    } else {
                        if (t.keywords.size() >= HelpFile::kMaxKeywords) return fail(problem, Error::TooMuch);
                        t.keywords.emplace_back(value);
                    }
                } else {
                    return fail(problem, Error::UnknownTag);
                }
                continue;
            }
            if (trim(line).empty()) {
                inParagraph = false;
                continue;
            }
            if (topics.empty()) return fail(problem, Error::TextOutsideTopic);
            HelpTopic& t = topics.back();
            std::string_view body = line;
            if (body.substr(0, 2) == "@@") body.remove_prefix(1);
            HelpParagraph::Kind kind = HelpParagraph::Kind::Text;
            // The body cannot be empty here, since blank lines were handled above and removing one
            // of two @ signs leaves the other. A line holding just the bar gives an empty verbatim
            // paragraph, which is how a blank verbatim line is kept.
            if (body[0] == '|') {
                kind = HelpParagraph::Kind::Verbatim;
                body.remove_prefix(1);
            } else if (body.substr(0, 2) == "- ") {
                kind = HelpParagraph::Kind::Bullet;
                body.remove_prefix(2);
            }
            std::vector<HelpSpan> spans;
            if (!spansOf(body, spans)) return fail(problem, Error::BadLink);
            // Only a plain text line directly after a text or bullet line is joined to it, with
            // one space between. So "- first" followed by "second" makes one bullet, "first
            // second", while each verbatim line stays a paragraph of its own.
            if (kind != HelpParagraph::Kind::Text || !inParagraph || t.paragraphs.empty() ||
                t.paragraphs.back().kind == HelpParagraph::Kind::Verbatim) {
                t.paragraphs.push_back(HelpParagraph{kind, {}});
                paragraphSize_ = 0;
            } else {
                appendText(t.paragraphs.back().spans, " ");
            }
            for (HelpSpan& s : spans) {
                // The extra one per span covers the joining space, so the count is never below the
                // paragraph's real text length.
                paragraphSize_ += s.text.size() + 1;
                if (s.link == HelpSpan::Link::None)
                    appendText(t.paragraphs.back().spans, s.text);
                else
                    t.paragraphs.back().spans.push_back(std::move(s));
            }
            if (paragraphSize_ > HelpFile::kMaxParagraph) return fail(problem, Error::TooMuch);
            inParagraph = kind != HelpParagraph::Kind::Verbatim;
        }
        if (first) return fail(problem, Error::NotHelpFile);
        if (!closeTopic(topics, problem)) return false;
        if (topics.empty()) {
            line_ = 0;
            return fail(problem, Error::NoTopics);
        }
        // Links may point forward to topics and keywords defined later, so they are checked only
        // now. line_ is set back to each link's line so that fail reports that line.
        for (const PendingLink& l : links_) {
            line_ = l.line;
            if (l.toTopic && !numbers_.count(l.topic)) return fail(problem, Error::MissingTopic);
            if (!l.toTopic && !keywordKnown(topics, l.keyword)) return fail(problem, Error::MissingKeyword);
        }
        contents = 0;
        if (haveContents) {
            line_ = contentsLine_;
            auto it = numbers_.find(contentsNumber);
            if (it == numbers_.end()) return fail(problem, Error::MissingTopic);
            contents = it->second;
        }
        return true;
    }

private:
    // Gives the next line without its line end and counts it, starting from 1. A final newline
    // adds no empty line: for "a\n" the position moves to 2, which is the size, and the next call
    // returns false.
    bool nextLine(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

    // Leaves the reason in error_ for the caller's fail. A line with tabs is replaced by a copy
    // with spaces, and the view then points into owned_.
    bool checkLine(std::string_view& line) {
        if (line.size() > HelpFile::kMaxLine) return error_ = Error::LineTooLong, false;
        for (char c : line) {
            unsigned char u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F) return error_ = Error::ControlCharacter, false;
        }
        if (line.find('\t') != std::string_view::npos) {
            owned_.emplace_back(std::make_unique<std::string>(line));
            std::replace(owned_.back()->begin(), owned_.back()->end(), '\t', ' ');
            line = *owned_.back();
        }
        return true;
    }

    static void appendText(std::vector<HelpSpan>& spans, std::string_view text) {
        if (text.empty()) return;
        if (!spans.empty() && spans.back().link == HelpSpan::Link::None)
            spans.back().text += text;
        else
            spans.push_back(HelpSpan{std::string(text), HelpSpan::Link::None, 0, {}});
    }

    // Splits a line into plain and link spans, where "{{" and "}}" stand for single braces. In
    // "See {?pad|pads} now" the brace is at 4 and close at 14, so inner is the 8 characters
    // "pad|pads": target "pad", shown text "pads", and reading goes on at 15. A lone closing brace
    // or a malformed link fails the line.
    bool spansOf(std::string_view body, std::vector<HelpSpan>& spans) {
        std::string plain;
        std::size_t i = 0;
        while (i < body.size()) {
            char c = body[i];
            if (c == '}') {
                if (i + 1 < body.size() && body[i + 1] == '}') {
                    plain += '}';
                    i += 2;
                    continue;
                }
                return false;
            }
            if (c != '{') {
                plain += c;
                ++i;
                continue;
            }
            if (i + 1 < body.size() && body[i + 1] == '{') {
                plain += '{';
                i += 2;
                continue;
            }
            std::size_t close = body.find('}', i);
            // The second test refuses "{}" and "{=}", where nothing lies between the kind and the
            // closing brace; without it the length below could wrap around.
            if (close == std::string_view::npos || i + 2 >= close) return false;
            std::string_view inner = body.substr(i + 2, close - i - 2);
            char kind = body[i + 1];
            std::size_t bar = inner.find('|');
            if ((kind != '=' && kind != '?') || bar == std::string_view::npos) return false;
            std::string_view target = trim(inner.substr(0, bar));
            std::string_view shown = inner.substr(bar + 1);
            if (trim(shown).empty() || shown.find('{') != std::string_view::npos ||
                shown.find('|') != std::string_view::npos)
                return false;
            HelpSpan link{std::string(shown), HelpSpan::Link::Topic, 0, {}};
            if (kind == '=') {
                if (!platform::parseTopicNumber(target, link.topic)) return false;
                links_.push_back(PendingLink{line_, true, link.topic, {}});
            } else {
                if (target.empty() || target.size() > HelpFile::kMaxName) return false;
                link.link = HelpSpan::Link::Keyword;
                link.keyword = target;
                links_.push_back(PendingLink{line_, false, 0, link.keyword});
            }
            // The plain text gathered so far must go in before the link to keep the reading order.
            appendText(spans, plain);
            plain.clear();
            spans.push_back(std::move(link));
            i = close + 1;
        }
        appendText(spans, plain);
        return true;
    }

    bool closeTopic(const std::vector<HelpTopic>& topics, HelpFile::Problem& problem) {
        if (!topics.empty() && topics.back().title.empty()) {
            line_ = topicLine_;
            return fail(problem, Error::MissingTitle);
        }
        return true;
    }

    static bool keywordKnown(const std::vector<HelpTopic>& topics, std::string_view keyword) {
        for (const HelpTopic& t : topics)
            for (const std::string& k : t.keywords)
                if (sameFolded(k, keyword)) return true;
        return false;
    }

    // Called without an error, it reports the one checkLine left in error_. It always returns
    // false, so callers can return its result directly.
    bool fail(HelpFile::Problem& problem, Error error = Error::None) {
        problem.error = error == Error::None ? error_ : error;
        problem.line = line_;
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    // Number of the line last read, moved back by the closing checks when an error belongs to an
    // earlier line; 0 when no line is to blame.
    std::size_t line_ = 0;
    std::size_t topicLine_ = 0;
    std::size_t contentsLine_ = 0;
    std::size_t paragraphSize_ = 0;
    Error error_ = Error::None;
    std::map<std::uint32_t, std::size_t> numbers_;
    std::vector<PendingLink> links_;
    // Each string has its own allocation, so views into it stay valid when the vector grows.
    std::vector<std::unique_ptr<std::string>> owned_;
};

}  // namespace

bool HelpFile::readWhole(const std::string& path, std::string& text, Problem& problem) {
    problem = Problem{};
    // Not blocking: a mapping may name a pipe or a device, which is never a help file.
    platform::UniqueFd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // The open descriptor is examined rather than the path, so the type and size belong to the
    // very file that is read.
    struct stat st{};
    if (!file || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem.error = Error::Unreadable;
        return false;
    }
    if (static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        problem.error = Error::TooLarge;
        return false;
    }
    text.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t r = ::read(file.get(), text.data() + got, text.size() - got);
        // A signal may interrupt the read before any byte arrives; the same read is simply tried
        // again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            problem.error = Error::Unreadable;
            return false;
        }
        // The file may have become shorter since its size was taken; the resize below then cuts
        // off the unused zero bytes.
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    text.resize(got);
    return true;
}

bool HelpFile::read(const std::string& path, Problem& problem) {
    std::string text;
    if (!readWhole(path, text, problem)) return false;
    return parse(text, problem);
}

bool HelpFile::parse(std::string_view text, Problem& problem) {
    problem = Problem{};
    if (text.size() > kMaxFileSize) {
        problem.error = Error::TooLarge;
        return false;
    }
    std::vector<HelpTopic> topics;
    std::size_t contents = 0;
    Parser parser(text);
    if (!parser.run(topics, contents, problem)) return false;

    std::vector<IndexEntry> index;
    for (const HelpTopic& t : topics)
        for (const std::string& k : t.keywords) {
            // Keywords differing only in ASCII case share one entry under the first spelling met,
            // and a topic is listed once in it. "Pad" in topic 3 and "pad" in topic 7 give the
            // entry "Pad" with topics 3 and 7.
            auto it = std::find_if(index.begin(), index.end(), [&](const IndexEntry& e) { return sameFolded(e.keyword, k); });
            if (it == index.end())
                index.push_back(IndexEntry{k, {t.number}});
            else if (std::find(it->topics.begin(), it->topics.end(), t.number) == it->topics.end())
                it->topics.push_back(t.number);
        }
    std::stable_sort(index.begin(), index.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return lessFolded(a.keyword, b.keyword); });
    // Pointers and references handed out earlier by the lookups end here, as the old topics and
    // entries are destroyed.
    topics_ = std::move(topics);
    index_ = std::move(index);
    contents_ = contents;
    return true;
}

const HelpTopic* HelpFile::topic(std::uint32_t number) const {
    for (const HelpTopic& t : topics_)
        if (t.number == number) return &t;
    return nullptr;
}

// Before a successful parse it gives a shared empty topic, so the reference can be used even then.
const HelpTopic& HelpFile::contents() const {
    static const HelpTopic none{};
    return topics_.empty() ? none : topics_[contents_];
}

// Results keep the index order, and a blank start returns the whole index. The pointers hold until
// the next successful parse.
std::vector<const HelpFile::IndexEntry*> HelpFile::matching(std::string_view start) const {
    std::vector<const IndexEntry*> out;
    start = trim(start);
    for (const IndexEntry& e : index_)
        if (startsFolded(e.keyword, start)) out.push_back(&e);
    return out;
}

const HelpFile::IndexEntry* HelpFile::exactly(std::string_view keyword) const {
    keyword = trim(keyword);
    for (const IndexEntry& e : index_)
        if (sameFolded(e.keyword, keyword)) return &e;
    return nullptr;
}

// Gives the first entry that does not sort before the start, or the index size when all do. With
// "Alt", "Pad" and "Slot", "pa" gives 1, "q" gives 2 and "z" gives 3, so the result must be
// checked before it is used as an index.
std::size_t HelpFile::indexPosition(std::string_view start) const {
    start = trim(start);
    std::size_t i = 0;
    while (i < index_.size() && lessFolded(index_[i].keyword, start) && !startsFolded(index_[i].keyword, start)) ++i;
    return i;
}
