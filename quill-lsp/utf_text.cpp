/*
 * Decodes UTF-8 strictly and measures it in UTF-16 units. The three public functions walk the text
 * with sequenceLength and, where it gives 0, take a single byte as one character. They therefore
 * agree on malformed text, and every step moves forward.
 */
#include "utf_text.h"

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when none begins there.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) return 1;
    std::size_t length;
    unsigned min;
    unsigned code;
    if ((b & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = b & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and codes past the Unicode range are refused: C0 80 decodes to 0,
    // below the minimum 0x80 for two bytes.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string asUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = sequenceLength(text, at);
        if (n > 0) {
            out.append(text.substr(at, n));
            at += n;
            continue;
        }
        // Only bytes from 0x80 up get here, so two bytes are enough: E9 becomes C3 A9.
        const auto b = static_cast<unsigned char>(text[at++]);
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
    }
    return out;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = sequenceLength(text, at);
        units += n == 4 ? 2 : 1;
        at += n == 0 ? 1 : n;
    }
    return units;
}

std::size_t byteOffsetOfUtf16(std::string_view line, std::size_t units) {
    std::size_t at = 0;
    while (at < line.size() && units > 0) {
        const std::size_t n = sequenceLength(line, at);
        const std::size_t width = n == 4 ? 2 : 1;
        // A four-byte character needs two units; with one left, the offset stays at its start
        // instead of falling inside it.
        if (width > units) break;
        units -= width;
        at += n == 0 ? 1 : n;
    }
    return at;
}
