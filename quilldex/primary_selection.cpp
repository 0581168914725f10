#include "primary_selection.h"

#include "platform/win16.h"

std::string PrimarySelection::read(int timeoutMs, std::size_t maxBytes) {
    std::string text;
    if (!GetSelectionText(text, timeoutMs, maxBytes)) return {};
    return text;
}

// Refuses rather than cuts: " foo\n" gives foo, but "A::f" and "foo(" give an empty string, as
// does a word of 300 characters or more.
std::string PrimarySelection::asIdentifier(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
    std::string word = text.substr(begin, end - begin);
    if (word.empty() || word.size() > 299) return {};
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(word[0])) return {};
    for (char c : word)
        if (!letter(c) && !(c >= '0' && c <= '9')) return {};
    return word;
}
