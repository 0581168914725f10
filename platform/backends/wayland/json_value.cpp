/*
 * Reads JSON text into a tree of JsonValue nodes by recursive descent. parse starts a Reader at
 * the first character; value looks at one character to choose a reader for that kind, and arrays
 * and objects call value again for their parts. All of them share one position, at_, which moves
 * forward only. A false from any level passes straight up to parse, which then empties the result.
 */
#include "json_value.h"

#include <cstdlib>

namespace platform::wayland {

namespace {

// One shared null outlives every tree, so operator[] can return a reference even when nothing
// matches, and a further look-up on it gives null again.
const JsonValue& nullValue() {
    static const JsonValue none;
    return none;
}

// Writes one code point as one to four bytes, the first carrying the high bits and each later one
// six more. For example 0x20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

class JsonValue::Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool value(JsonValue& out, int depth) {
        // The outermost value has depth 0 and each array or object adds one. The limit bounds the
        // recursion, so deeply nested text fails instead of exhausting the stack.
        if (depth > 256) return false;
        blanks();
        if (at_ >= text_.size()) return false;
        char c = text_[at_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind_ = Kind::String;
            return string(out.text_);
        }
        // The truth value is kept in number_ as 1 or 0, which is where boolean() looks for it.
        if (word("true")) return out.kind_ = Kind::Boolean, out.number_ = 1, true;
        if (word("false")) return out.kind_ = Kind::Boolean, out.number_ = 0, true;
        if (word("null")) return out.kind_ = Kind::Null, true;
        return number(out);
    }

    // Only blanks may follow the value; "1 2" reads a number and then fails here.
    bool finished() {
        blanks();
        return at_ == text_.size();
    }

private:
    void blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // The position moves only on a full match, so a failed try leaves the text for the next one.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    bool take(char c) {
        blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Gathers the run of characters a number may use, then lets strtod judge it: "1-2" is gathered
    // whole, but strtod stops at the '-' and the value is refused. The copy is needed because
    // strtod wants a terminating null, which a string_view does not promise.
    bool number(JsonValue& out) {
        std::size_t start = at_;
        while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        if (at_ == start) return false;
        std::string digits(text_.substr(start, at_ - start));
        char* end = nullptr;
        out.number_ = std::strtod(digits.c_str(), &end);
        out.kind_ = Kind::Number;
        return end && *end == '\0';
    }
    // Reads exactly four hex digits, each shifting the earlier ones up by 16: "00e9" gives 14 * 16
    // + 9 = 233.
    bool hex4(unsigned long& code) {
        if (at_ + 4 > text_.size()) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char h = text_[at_++];
            int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (v < 0) return false;
            code = code * 16 + static_cast<unsigned long>(v);
        }
        return true;
    }
    // Must be called with the position on the opening quote. Text is appended to out, so out has
    // to be empty beforehand; running out of text before the closing quote is a failure.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned long code = 0;
                if (!hex4(code)) return false;
                if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                    at_ += 2;
                    unsigned long low = 0;
                    if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // An empty array is settled before the loop, because value would fail on the ']'. For the same
    // reason "[1,]" is refused.
    bool array(JsonValue& out, int depth) {
        ++at_;
        out.kind_ = Kind::Array;
        if (take(']')) return true;
        do {
            // The item is read in place. Nested values grow the item's own vectors and not this
            // one, so the reference from back() stays valid during the call.
            out.items_.emplace_back();
            if (!value(out.items_.back(), depth + 1)) return false;
        } while (take(','));
        return take(']');
    }
    bool object(JsonValue& out, int depth) {
        ++at_;
        out.kind_ = Kind::Object;
        if (take('}')) return true;
        do {
            blanks();
            if (at_ >= text_.size() || text_[at_] != '"') return false;
            // A name and its value are added in step, so index i in names_ and in items_ means the
            // same member.
            out.names_.emplace_back();
            if (!string(out.names_.back()) || !take(':')) return false;
            out.items_.emplace_back();
            if (!value(out.items_.back(), depth + 1)) return false;
        } while (take(','));
        return take('}');
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// out is emptied at the start so that nothing of an earlier tree remains, and again on failure so
// that the caller does not see a half-read one.
bool JsonValue::parse(std::string_view text, JsonValue& out) {
    out = JsonValue();
    Reader reader(text);
    if (reader.value(out, 0) && reader.finished()) return true;
    out = JsonValue();
    return false;
}

// With duplicate names the first one wins. Anything but an object has no names, so the look-up
// falls through to null.
const JsonValue& JsonValue::operator[](std::string_view member) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == member) return items_[i];
    return nullValue();
}

}  // namespace platform::wayland
