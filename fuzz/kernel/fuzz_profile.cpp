// Profile text from outside: parsing, lookups and edits must hold together on
// any bytes. The first line of the input names a section and a key to use.
#include "platform/kernel/profile_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t eol = input.find('\n');
    std::string_view head = input.substr(0, eol == std::string_view::npos ? input.size() : eol);
    std::string_view body = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
    std::size_t slash = head.find('/');
    std::string section(head.substr(0, slash));
    std::string key(slash == std::string_view::npos ? std::string_view("k") : head.substr(slash + 1));
    // Names as the write calls let through: no line breaks, no '=' or ']'.
    for (char& c : section)
        if (c == '\r' || c == '\n' || c == ']') c = '_';
    for (char& c : key)
        if (c == '\r' || c == '\n' || c == '=') c = '_';
    if (key.find_first_not_of(" \t") == std::string::npos || key.find_first_not_of(" \t[;") != key.find_first_not_of(" \t"))
        key = "k";

    platform::ProfileFile file = platform::ProfileFile::parse(body);
    std::string text = file.text();
    // Writing out what was read and reading it again changes nothing more.
    if (platform::ProfileFile::parse(text).text() != text) std::abort();
    for (const std::string& s : file.sections()) (void)file.keys(s);
    (void)file.value(section, key);

    // A value set is read back (quotes around it aside), and a key removed is gone.
    file.set(section, key, "v a l");
    auto got = platform::ProfileFile::parse(file.text()).value(section, key);
    if (!got || *got != "v a l") std::abort();
    file.removeKey(section, key);
    if (platform::ProfileFile::parse(file.text()).value(section, key)) std::abort();
    file.removeSection(section);
    if (!platform::ProfileFile::parse(file.text()).keys(section).empty()) std::abort();
    return 0;
}
