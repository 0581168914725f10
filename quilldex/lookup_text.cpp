#include "lookup_text.h"

#include "core/string_helpers.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentifierChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// Reads an identifier at `at`; false when none starts there.
bool identifier(std::string_view text, std::size_t& at) {
    if (at >= text.size() || !isIdentifierStart(text[at])) return false;
    while (at < text.size() && isIdentifierChar(text[at])) ++at;
    return true;
}

void skipBlanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && isBlank(text[at])) ++at;
}

bool onlyBlanksFrom(std::string_view text, std::size_t at) {
    skipBlanks(text, at);
    return at == text.size();
}

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) { return EqualNoCase(a, b); }

std::string trimBlanks(std::string_view text) { return std::string(Trimmed(text)); }

std::size_t writeDisplay(std::string_view key, char* out) {
    std::size_t colon = key.rfind(':');
    if (colon == std::string_view::npos) {
        key.copy(out, key.size());
        return key.size();
    }
    std::string_view name = key.substr(colon + 1);
    // The qualifier ends before the colon that pairs with the last one.
    std::string_view qualifier = colon >= 1 ? key.substr(0, colon - 1) : std::string_view();
    name.copy(out, name.size());
    out[name.size()] = ' ';
    qualifier.copy(out + name.size() + 1, qualifier.size());
    return name.size() + 1 + qualifier.size();
}

std::string keyToDisplay(std::string_view key) {
    std::string shown(key.size() + 1, '\0');
    shown.resize(writeDisplay(key, shown.data()));
    return shown;
}

std::string displayToKey(std::string_view text) {
    std::size_t lead = 0;
    while (lead < text.size() && isBlank(text[lead])) ++lead;
    if (lead == text.size()) return std::string();
    std::size_t blank = lead + 1;
    while (blank < text.size() && !isBlank(text[blank])) ++blank;
    if (blank == text.size()) return std::string(text.substr(lead));
    std::string name(text.substr(lead, blank - lead));
    // blank + 1 is at most the text's length, where substr still gives an empty tail.
    std::string qualifier = trimBlanks(text.substr(blank + 1));
    // A qualified key with blanks after it is that key.
    if (qualifier.empty() && name.find(':') != std::string::npos) return name;
    return qualifier + "::" + name;
}

bool isValidLookupText(std::string_view text) {
    std::size_t at = 0;
    skipBlanks(text, at);
    bool tilde = false;
    if (at < text.size() && text[at] == '~') {
        tilde = true;
        ++at;
    }
    // True while the identifier just read had a '~' before it. No "::" may follow such a name, so
    // "A::~A" passes while "~A::B" and "A::~A::B" fail.
    bool lastWasDestructor = tilde;
    if (!identifier(text, at)) return false;
    if (at == text.size()) return true;
    if (isBlank(text[at])) {
        // The shown form: the name, blanks, then perhaps a qualifier.
        skipBlanks(text, at);
        if (at == text.size()) return true;
        if (!identifier(text, at)) return false;
        if (at == text.size()) return true;
        if (isBlank(text[at])) return onlyBlanksFrom(text, at);
        // What was just read is the qualifier, not the destructor's name, so "~A B::A" may go on
        // through "::". tilde stays set and still bars a second '~'.
        lastWasDestructor = false;
    }
    while (at < text.size() && text[at] == ':') {
        if (lastWasDestructor) return false;
        if (at + 1 >= text.size() || text[at + 1] != ':') return false;
        at += 2;
        if (at < text.size() && text[at] == '~') {
            if (tilde) return false;
            tilde = true;
            lastWasDestructor = true;
            ++at;
        }
        if (!identifier(text, at)) return false;
    }
    return onlyBlanksFrom(text, at);
}
