#include "text_document.h"

#include "utf_text.h"

#include <algorithm>
#include <utility>

namespace {

// The offset just past the line break that ends the line starting at `at`
// (CR LF, LF or CR), or the text's end.
std::size_t nextLineStart(std::string_view text, std::size_t at) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return text.size();
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
    return end + 1;
}

// The end of the line's own text, before its line break.
std::size_t lineEnd(std::string_view text, std::size_t at) {
    const std::size_t end = text.find_first_of("\r\n", at);
    return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

TextDocument::TextDocument(std::string text, std::int64_t version) : text_(std::move(text)), version_(version) {
    if (text_.size() > kMaxText) text_.resize(kMaxText);
}

std::size_t TextDocument::offsetOf(Position position) const {
    std::string_view text = text_;
    std::size_t at = 0;
    for (std::int64_t line = 0; line < position.line; ++line) {
        if (at >= text.size()) return text.size();
        at = nextLineStart(text, at);
    }
    if (position.character <= 0) return at;
    const std::size_t end = lineEnd(text, at);
    return at + byteOffsetOfUtf16(text.substr(at, end - at), static_cast<std::size_t>(position.character));
}

TextDocument::Position TextDocument::positionOf(std::size_t offset) const {
    std::string_view text = text_;
    offset = std::min(offset, text.size());
    Position position;
    std::size_t at = 0;
    for (;;) {
        if (lineEnd(text, at) >= text.size()) break;  // the last line, without a break
        const std::size_t next = nextLineStart(text, at);
        // A CR LF pair is one break: an offset between them is at the line's end.
        if (next > offset) break;
        ++position.line;
        at = next;
    }
    const std::size_t end = std::min(offset, lineEnd(text, at));
    position.character = static_cast<std::int64_t>(utf16Length(text.substr(at, end - at)));
    return position;
}

bool TextDocument::setText(std::string_view text) {
    if (text.size() > kMaxText) return false;
    text_.assign(text);
    return true;
}

bool TextDocument::replace(Position start, Position end, std::string_view text) {
    std::size_t from = offsetOf(start);
    std::size_t to = offsetOf(end);
    if (to < from) std::swap(from, to);
    if (text_.size() - (to - from) + text.size() > kMaxText) return false;
    text_.replace(from, to - from, text);
    return true;
}
