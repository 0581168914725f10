/*
 * Finds where missing include lines belong in a C text and builds the text to insert there. The
 * constructor splits the text into lines, noting which ones begin or end inside a block comment,
 * and keeps the headers already included, one insertion offset and whether a line break must come
 * first. insertion() then filters candidate statements against those headers, so one block can
 * answer for many records. The names are copied, so the block does not refer to the text
 * afterwards, but its offset fits only the text it was built from.
 */
#include "include_block.h"

#include <algorithm>

namespace {

struct Line {
    std::size_t start = 0, end = 0, next = 0;  // text, line break excluded; next line
    bool startsInComment = false;              // inside a block comment at its start
    bool endsInComment = false;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    // Carried from line to line, while quote starts afresh on each one, so a stray apostrophe
    // cannot hide a comment opened further down.
    bool inComment = false;
    std::size_t at = 0;
    while (at < text.size()) {
        Line line;
        line.start = at;
        line.startsInComment = inComment;
        std::size_t end = text.find('\n', at);
        line.next = end == std::string_view::npos ? text.size() : end + 1;
        line.end = end == std::string_view::npos ? text.size() : end;
        // For "a\r\nb" the first line gets start 0, end 1 and next 3: the CR is no part of its
        // text, yet next still steps over both characters.
        if (line.end > line.start && text[line.end - 1] == '\r') --line.end;
        // Block comments and literals across the line, so a "/*" in a string is no comment.
        char quote = 0;
        for (std::size_t i = line.start; i < line.end; ++i) {
            const char c = text[i];
            if (inComment) {
                if (c == '*' && i + 1 < line.end && text[i + 1] == '/') inComment = false, ++i;
            } else if (quote) {
                if (c == '\\') ++i;
                else if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '/' && i + 1 < line.end && text[i + 1] == '*') {
                inComment = true, ++i;
            } else if (c == '/' && i + 1 < line.end && text[i + 1] == '/') {
                break;
            }
        }
        line.endsInComment = inComment;
        lines.push_back(line);
        at = line.next;
    }
    return lines;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The header an include line names without its brackets ("stdio.h"), or ""
// when the line is no include.
std::string_view includedName(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() != '#') return {};
    line.remove_prefix(1);
    line = trimmed(line);
    if (!line.starts_with("include")) return {};
    line.remove_prefix(7);
    line = trimmed(line);
    if (line.size() < 2) return {};
    const char close = line.front() == '<' ? '>' : line.front() == '"' ? '"' : 0;
    if (!close) return line;  // a macro: its own name
    // In "<stdio.h>" the closing bracket is at 8, so seven characters from 1 are the name. Empty
    // brackets give an empty name, which callers treat as no include.
    const std::size_t end = line.find(close, 1);
    if (end == std::string_view::npos) return {};
    return line.substr(1, end - 1);
}

}  // namespace

IncludeBlock::IncludeBlock(std::string_view text) {
    const std::vector<Line> lines = splitLines(text);
    // lines.size() stands for "no include found"; the branch below tests for it.
    std::size_t lastInclude = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].startsInComment) continue;
        std::string_view name = includedName(text.substr(lines[i].start, lines[i].end - lines[i].start));
        if (name.empty()) continue;
        present_.emplace_back(name);
        lastInclude = i;
    }
    std::size_t line = 0;
    if (lastInclude < lines.size()) {
        line = lastInclude + 1;
    } else {
        while (line < lines.size()) {
            std::string_view body = trimmed(text.substr(lines[line].start, lines[line].end - lines[line].start));
            const bool comment = lines[line].startsInComment || body.empty() || body.starts_with("//") ||
                                 body.starts_with("/*") || lines[line].endsInComment;
            const bool guard = body.starts_with("#ifndef") || body.starts_with("#define") ||
                               body.starts_with("#pragma once");
            if (!comment && !guard) break;
            ++line;
        }
    }
    // Never inside a comment: past the line a comment open there closes on.
    while (line < lines.size() && lines[line].startsInComment) ++line;
    // When no line is left, the offset is the end of the text. For "#include <a.h>" without a line
    // break that is 14, needsBreak_ is set, and the inserted text starts with "\n" so that it does
    // not join the last line.
    if (line < lines.size()) offset_ = lines[line].start;
    else if (!lines.empty() && lines.back().endsInComment) offset_ = 0;  // a comment left open runs to the end
    else offset_ = text.size();
    needsBreak_ = offset_ == text.size() && !text.empty() && text.back() != '\n';
}

IncludeInsertion IncludeBlock::insertion(std::string_view statements) const {
    IncludeInsertion result;
    result.offset = offset_;
    std::vector<std::string_view> added;
    std::size_t at = 0;
    while (at < statements.size()) {
        std::size_t end = statements.find('\n', at);
        if (end == std::string_view::npos) end = statements.size();
        std::string_view statement = trimmed(statements.substr(at, end - at));
        at = end + 1;
        std::string_view name = includedName(statement);
        if (name.empty() || std::find(present_.begin(), present_.end(), name) != present_.end() ||
            std::find(added.begin(), added.end(), name) != added.end())
            continue;
        // Bare names are compared, so <x.h> and "x.h" count as one header and the first spelling
        // given is the one inserted.
        added.push_back(name);
        result.text.append(statement).append("\n");
        // A name was found, so "include" is surely in the statement; what follows it keeps its
        // brackets.
        result.added.emplace_back(trimmed(statement.substr(statement.find("include") + 7)));
    }
    if (needsBreak_ && !result.text.empty()) result.text.insert(0, "\n");
    return result;
}

IncludeInsertion includeInsertion(std::string_view text, std::string_view statements) {
    return IncludeBlock(text).insertion(statements);
}
