#include "settings_merge.h"

#include "core/string_helpers.h"

#include <map>
#include <vector>

namespace {

struct Line {
    std::string text;  // without its line end
    std::string section;
    std::string key;   // empty for headers, comments and blanks
    bool header = false;
};

std::string trimmed(const std::string& text) { return std::string(Trimmed(text, " \t\r")); }

std::string folded(const std::string& text) { return FoldedCase(text); }

// Lines before the first header get an empty section name. A final newline adds no empty line:
// "a=1\n" gives one line. crlf becomes true if at least one line ends in CR LF.
std::vector<Line> readLines(const std::string& text, bool& crlf) {
    std::vector<Line> lines;
    std::string section;
    std::size_t at = 0;
    crlf = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string raw = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            crlf = true;
        }
        Line line;
        line.text = raw;
        std::string t = trimmed(raw);
        if (!t.empty() && t[0] == '[' && t.find(']') != std::string::npos) {
            section = folded(trimmed(t.substr(1, t.find(']') - 1)));
            line.header = true;
        } else if (!t.empty() && t[0] != ';' && t.find('=') != std::string::npos) {
            line.key = folded(trimmed(t.substr(0, t.find('='))));
        }
        line.section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::string mergeSettings(const std::string& user, const std::string& shipped) {
    bool userCrlf = false;
    bool shippedCrlf = false;
    std::vector<Line> mine = readLines(user, userCrlf);
    std::vector<Line> theirs = readLines(shipped, shippedCrlf);
    const std::string eol = userCrlf ? "\r\n" : "\n";

    // Where each of the user's sections ends: its last line that is not blank.
    std::map<std::string, std::size_t> sectionEnd;
    // Section and key are joined by a newline, which neither can contain, so two different pairs
    // never give the same string.
    std::map<std::string, bool> hasKey;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        // Skipping blanks puts an added key before the gap that separates sections. For the lines
        // "[A]", "x=1", "", "[B]", section a ends at index 1, so a new key follows "x=1". If a
        // section occurs twice, the later place wins.
        if (!trimmed(mine[i].text).empty() || mine[i].header) sectionEnd[mine[i].section] = i;
        if (!mine[i].key.empty()) hasKey[mine[i].section + "\n" + mine[i].key] = true;
    }

    std::map<std::size_t, std::vector<std::string>> insertAfter;
    std::vector<std::string> leading;  // keys before any section go first
    std::vector<std::string> appended;
    std::string shownSection;
    std::string headerText;
    for (const Line& line : theirs) {
        if (line.header) {
            headerText = trimmed(line.text);
            continue;
        }
        // Shipped comments and blank lines have no key and are not carried over.
        if (line.key.empty() || hasKey.count(line.section + "\n" + line.key)) continue;
        // A key repeated in the shipped file is thus added once, with its first value.
        hasKey[line.section + "\n" + line.key] = true;
        auto end = sectionEnd.find(line.section);
        if (end != sectionEnd.end()) {
            insertAfter[end->second].push_back(trimmed(line.text));
            continue;
        }
        if (line.section.empty()) {
            leading.push_back(trimmed(line.text));
            continue;
        }
        // The header is written with the first missing key of its section, so a shipped section
        // without keys adds nothing. A blank line goes before it unless the result would begin
        // with one.
        if (shownSection != line.section || appended.empty()) {
            if (!appended.empty() || !mine.empty()) appended.push_back("");
            appended.push_back(headerText);
            shownSection = line.section;
        }
        appended.push_back(trimmed(line.text));
    }

    std::string out;
    for (const std::string& text : leading) out += text + eol;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        // Every line gets the chosen ending, so a last line that had none gains one.
        out += mine[i].text + eol;
        auto added = insertAfter.find(i);
        if (added != insertAfter.end())
            for (const std::string& text : added->second) out += text + eol;
    }
    for (const std::string& text : appended) out += text + eol;
    return out;
}
