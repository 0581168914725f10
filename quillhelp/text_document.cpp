#include "text_document.h"

#include "core/string_helpers.h"

#include <vector>

namespace {

using Error = HelpFile::Error;

// An empty line counts as blank too.
bool blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// A line of at least two '=' or two '-' and nothing else but trailing blanks.
bool underline(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // The length is tested first because line[0] needs a character. A mixed row such as "=-="
    // fails the test below.
    if (line.size() < 2 || (line[0] != '=' && line[0] != '-')) return false;
    return line.find_first_not_of(line[0]) == std::string_view::npos;
}

std::string trimmed(std::string_view line) { return std::string(Trimmed(line, " ")); }

}  // namespace

bool TextDocument::read(const std::string& path, HelpTopic& page, HelpFile::Problem& problem) {
    std::string text;
    if (!HelpFile::readWhole(path, text, problem)) return false;
    std::size_t slash = path.find_last_of('/');
    return parse(text, slash == std::string::npos ? path : path.substr(slash + 1), page, problem);
}

bool TextDocument::parse(std::string_view text, const std::string& fallbackTitle, HelpTopic& page,
                         HelpFile::Problem& problem) {
    problem = HelpFile::Problem{};
    if (text.size() > HelpFile::kMaxFileSize) {
        problem.error = Error::TooLarge;
        return false;
    }
    // The lines first, checked and with tabs expanded, so a heading can be
    // told by the line after it.
    std::vector<std::string> lines;
    // A final newline does not start another line: "a\n" gives one line, "a\n\n" gives two.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        // Only the one carriage return of a CRLF ending is taken off; one elsewhere in the line is
        // refused as a control character.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Set before the checks, so that either error carries this line's number, counted from 1.
        problem.line = lines.size() + 1;
        if (raw.size() > HelpFile::kMaxLine) {
            problem.error = Error::LineTooLong;
            return false;
        }
        std::string line;
        for (char c : raw) {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '\t') {
                // With two bytes in the line, six blanks reach column 8; a tab at column 8 adds
                // eight.
                line.append(kTabWidth - line.size() % kTabWidth, ' ');
            } else if (u < 0x20 || u == 0x7F) {
                problem.error = Error::ControlCharacter;
                return false;
            } else {
                line.push_back(c);
            }
        }
        lines.push_back(std::move(line));
    }
    problem.line = 0;

    HelpTopic out;
    bool inParagraph = false;
    std::size_t paragraphSize = 0;
    auto add = [&](HelpParagraph::Kind kind, std::string words, std::size_t number) {
        // inParagraph is true only just after a Text paragraph was added, so back() exists here.
        // Joining "two" to "one" makes 3 + 3 + 1 = 7 bytes, the blank included.
        if (kind == HelpParagraph::Kind::Text && inParagraph) {
            out.paragraphs.back().spans.back().text += " " + words;
            paragraphSize += words.size() + 1;
        } else {
            out.paragraphs.push_back(HelpParagraph{kind, {HelpSpan{std::move(words), HelpSpan::Link::None, 0, {}}}});
            paragraphSize = out.paragraphs.back().spans.back().text.size();
        }
        inParagraph = kind == HelpParagraph::Kind::Text;
        if (paragraphSize > HelpFile::kMaxParagraph) {
            problem = HelpFile::Problem{Error::TooMuch, number};
            return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t number = i + 1;
        // Tested first, since line[0] below relies on a line that is not empty.
        if (blank(line)) {
            inParagraph = false;
            continue;
        }
        // Comes before the heading test, so an indented line stays verbatim even with an underline
        // below it.
        if (line[0] == ' ') {
            if (!add(HelpParagraph::Kind::Verbatim, line, number)) return false;
            continue;
        }
        // A heading is short enough for a title; a longer underlined line is text.
        if (i + 1 < lines.size() && underline(lines[i + 1]) && !underline(line) &&
            trimmed(line).size() <= HelpFile::kMaxName) {
            std::string heading = trimmed(line);
            // Only a heading with nothing before it becomes the title; once there is a title or a
            // paragraph, headings go into the page.
            if (out.title.empty() && out.paragraphs.empty())
                out.title = std::move(heading);
            else if (!add(HelpParagraph::Kind::Heading, std::move(heading), number))
                return false;
            inParagraph = false;
            ++i;  // the underline
            continue;
        }
        if (!add(HelpParagraph::Kind::Text, trimmed(line), number)) return false;
    }
    if (out.title.empty()) out.title = fallbackTitle;
    page = std::move(out);
    return true;
}
