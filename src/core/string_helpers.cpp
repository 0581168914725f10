#include "string_helpers.h"

#include <cstring>

namespace {

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
int signedByte(char c) { return static_cast<signed char>(c); }

}  // namespace

std::string_view Trimmed(std::string_view s, std::string_view blanks) {
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldCase(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

void RemoveChar(char* s, char c) {
    if (!s) return;
    // The write position never passes the read position, so no unread character is overwritten.
    char* out = s;
    for (const char* in = s; *in; ++in)
        if (*in != c) *out++ = *in;
    *out = '\0';
}

void RemoveChar(std::string& s, char c) { std::erase(s, c); }

bool IsBlank(const char* s) { return !s || IsBlank(std::string_view(s)); }

bool IsBlank(std::string_view s) {
    for (char c : s)
        if (!isBlankChar(c)) return false;
    return true;
}

bool StartsWith(const char* prefix, const char* text) {
    return StartsWith(std::string_view(prefix ? prefix : ""), std::string_view(text ? text : ""));
}

bool StartsWith(std::string_view prefix, std::string_view text) { return text.starts_with(prefix); }

bool StartsWithNoCase(std::string_view prefix, std::string_view text) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(prefix[i]) != upper(text[i])) return false;
    return true;
}

void UpperCase(char* s) {
    if (!s) return;
    for (; *s; ++s) *s = upper(*s);
}

void UpperCase(std::string& s) {
    for (char& c : s) c = upper(c);
}

char* CopyEnd(char* dst, const char* src) {
    const std::size_t n = std::strlen(src);
    std::memmove(dst, src, n + 1);
    return dst + n;
}

char* CopyUntil(char* dst, const char* src, char c) {
    while (*src && *src != c) *dst++ = *src++;
    *dst = '\0';
    return dst;
}

char* Prepend(const char* prefix, char* s) {
    const std::size_t p = std::strlen(prefix);
    const std::size_t n = std::strlen(s);
    // The text moves first, NUL included, because writing the prefix first would destroy its
    // start. The ranges can overlap, hence memmove.
    std::memmove(s + p, s, n + 1);
    std::memcpy(s, prefix, p);
    return s;
}

HeapString DupString(const char* s) {
    if (!s) return nullptr;
    return DupChars(s, std::strlen(s));
}

HeapString DupChars(const char* p, std::size_t n) {
    // The parentheses zero the array, which supplies the final NUL and the all-NUL result for a
    // null p.
    HeapString out(new char[n + 1]());
    if (p && n) std::memcpy(out.get(), p, n);
    return out;
}

HeapString ConcatNew(const char* a, const char* b) {
    const std::size_t na = a ? std::strlen(a) : 0;
    const std::size_t nb = b ? std::strlen(b) : 0;
    HeapString out(new char[na + nb + 1]());
    if (na) std::memcpy(out.get(), a, na);
    if (nb) std::memcpy(out.get() + na, b, nb);
    return out;
}

int CompareNoCase(const char* a, const char* b) {
    return CompareNoCase(std::string_view(a ? a : ""), std::string_view(b ? b : ""));
}

int CompareNoCase(std::string_view a, std::string_view b) {
    int rawDifference = 0;
    for (std::size_t i = 0;; ++i) {
        if (i == a.size()) return i < b.size() ? -1 : rawDifference;
        if (i == b.size()) return 1;
        if (a[i] == b[i]) continue;
        if (rawDifference == 0) rawDifference = signedByte(a[i]) - signedByte(b[i]);
        const char fa = FoldCase(a[i]);
        const char fb = FoldCase(b[i]);
        if (fa != fb) return signedByte(fa) - signedByte(fb);
    }
}

char* SplitAtChar(char* s, char c) {
    if (!s) return s;
    // The step past a replaced character comes before the next end test, so the new NUL does not
    // stop the loop and later separators are replaced too.
    for (char* p = s; *p; ++p)
        if (*p == c) *p = '\0';
    return s;
}

void TrimSpaces(char* s) {
    if (!s) return;
    const char* start = s;
    while (*start == ' ') ++start;
    std::size_t n = std::strlen(start);
    while (n > 0 && start[n - 1] == ' ') --n;
    // The move leaves the terminator out, so it is written afterwards. For a string of spaces n is
    // 0 and the result is empty.
    std::memmove(s, start, n);
    s[n] = '\0';
}

void TrimSpaces(std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    // Without a non-space character, first is npos, which substr would reject with an exception.
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    const std::size_t last = s.find_last_not_of(' ');
    s = s.substr(first, last - first + 1);
}
