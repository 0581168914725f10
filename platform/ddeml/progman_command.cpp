/*
 * Turns a command string into a list in two passes. validText first checks the whole string as
 * UTF-8 without control characters; Parser then walks it byte by byte, which works because the
 * ASCII delimiters never occur inside a multi-byte character. Its methods share the position at_,
 * and each leaves it just after what it read. A failure at any depth ends the parse and empties
 * the list.
 */
#include "progman_command.h"

#include <cstdint>

namespace platform {

namespace {

bool validText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<std::uint8_t>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length; 0 marks a continuation byte (0x80 to 0xBF) where a
        // character should start.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || c > 0xF4 || c == 0xC0 || c == 0xC1 || i + length > text.size()) return false;
        // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        // For C3 A9 that gives 3, and the next byte makes it 3 << 6 | 0x29 = 0xE9.
        std::uint32_t code = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by length, this refuses characters written longer than needed: E0 80 AF decodes
        // to 0x2F, below the 0x800 that three bytes must reach. Surrogates and values past
        // 0x10FFFF are refused too.
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        // C1 control characters are control characters too.
        if (code >= 0x80 && code < 0xA0) return false;
        i += length;
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool parse(std::vector<ProgmanCommand>& commands) {
        skipBlanks();
        if (atEnd()) return false;
        while (!atEnd()) {
            ProgmanCommand command;
            if (!parseCommand(command)) return false;
            commands.push_back(std::move(command));
            skipBlanks();
        }
        return true;
    }

private:
    bool atEnd() const { return at_ >= text_.size(); }
    // validText has refused NUL bytes, so '\0' can only mean the end, and comparisons with a
    // delimiter fail there without a separate test.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    void skipBlanks() {
        while (!atEnd() && text_[at_] == ' ') ++at_;
    }

    bool parseCommand(ProgmanCommand& command) {
        if (peek() != '[') return false;
        ++at_;
        skipBlanks();
        while (!atEnd() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z')))
            command.name.push_back(text_[at_++]);
        if (command.name.empty()) return false;
        skipBlanks();
        // The parentheses are optional: "[Name]" has no arguments, while "[Name()]" has one empty
        // argument and "[Name(a,)]" has two.
        if (peek() == '(') {
            ++at_;
            for (;;) {
                std::string argument;
                if (!parseArgument(argument)) return false;
                command.arguments.push_back(std::move(argument));
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                if (peek() == ')') {
                    ++at_;
                    break;
                }
                return false;
            }
            skipBlanks();
        }
        if (peek() != ']') return false;
        ++at_;
        return true;
    }

    bool parseArgument(std::string& argument) {
        skipBlanks();
        if (peek() == '"') {
            ++at_;
            for (;;) {
                if (atEnd()) return false;
                char c = text_[at_++];
                if (c != '"') {
                    argument.push_back(c);
                    continue;
                }
                // A quote is the closing one only if no other quote follows directly.
                if (peek() != '"') break;
                argument.push_back('"');
                ++at_;
            }
            // Only blanks are skipped after the closing quote; other text before the comma or
            // parenthesis makes parseCommand refuse the string.
            skipBlanks();
            return true;
        }
        // Running off the end is no failure here; parseCommand then finds neither ',' nor ')' and
        // refuses.
        while (!atEnd() && peek() != ',' && peek() != ')') {
            char c = text_[at_];
            if (c == '[' || c == ']' || c == '(' || c == '"') return false;
            argument.push_back(c);
            ++at_;
        }
        while (!argument.empty() && argument.back() == ' ') argument.pop_back();
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

bool parseProgmanCommands(std::string_view text, std::vector<ProgmanCommand>& commands) {
    commands.clear();
    if (!validText(text)) return false;
    Parser parser(text);
    if (parser.parse(commands)) return true;
    // Commands read before the faulty one are already in the list and must not reach the caller.
    commands.clear();
    return false;
}

}  // namespace platform
