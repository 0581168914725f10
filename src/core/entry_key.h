// The key of a database entry and the order the index keeps keys in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A function name, or a class name, "::" and a member name (CWnd::Create):
// at most 299 characters, no NUL.
class EntryKey {
public:
    static constexpr std::size_t maxLength = 299;
    // Room for the longest key and its NUL; what IndexFile::next copies into.
    static constexpr std::size_t bufferSize = maxLength + 1;

    enum class Check { Ok, TooLong, HasNul };
    [[nodiscard]] static Check check(std::string_view text);

    // The key, or none when check() refuses the text.
    static std::optional<EntryKey> from(std::string_view text);

    const std::string& text() const { return text_; }

    // The text a key sorts by: itself without ':', else the text after the
    // last ':', "::", and the text before the first ':'. Two keys compare
    // equal exactly when their sort forms are the same bytes.
    static std::string sortForm(std::string_view text);
    // The same, written to out, which has room for text.size() + 1 bytes;
    // gives its length.
    static std::size_t writeSortForm(std::string_view text, char* out);

private:
    explicit EntryKey(std::string_view text) : text_(text) {}
    std::string text_;
};

// Negative, zero or positive as a orders before, with or after b.
// A key holding ':' sorts by its sort form: the text after the last ':',
// "::", the text before the first ':'; so members sort among plain functions
// by their member name. The forms are then compared byte by byte as signed
// bytes with only 'A'..'Z' folded to lower case; a prefix orders first; texts
// equal but for letter case order by the first raw difference (upper first).
int compareKeys(std::string_view a, std::string_view b);
