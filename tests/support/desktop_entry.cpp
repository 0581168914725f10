/*
 * Finds one key's value by plain text search, then splits an Exec value into words with a
 * character scan. execArguments handles only quoting and "%%", so string escapes have to be undone
 * by desktopValue first.
 */
#include "desktop_entry.h"

#include <fstream>
#include <iterator>

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string desktopValue(const std::string& file, const std::string& key) {
    std::string text = readWhole(file);
    // The newline in front keeps "Exec" from matching inside "TryExec"; an unreadable file reads
    // as empty and so also ends as "<missing>".
    std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "<missing>";
    at += key.size() + 2;
    std::string raw = text.substr(at, text.find('\n', at) - at);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it stands.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out.push_back(raw[i]);
            continue;
        }
        char next = raw[++i];
        out.push_back(next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next);
    }
    return out;
}

std::vector<std::string> execArguments(const std::string& exec) {
    std::vector<std::string> argv;
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && exec[i] == ' ') ++i;
        if (i >= exec.size()) break;
        std::string word;
        bool quoted = false;
        // Quotes toggle in mid-word: a"b c"d becomes the one word ab cd, and a bare "" still
        // yields an empty argument.
        for (; i < exec.size() && (quoted || exec[i] != ' '); ++i) {
            char c = exec[i];
            if (c == '"')
                quoted = !quoted;
            else if (quoted && c == '\\' && i + 1 < exec.size())
                word.push_back(exec[++i]);
            else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
                word.push_back(exec[++i]);
            else
                word.push_back(c);
        }
        argv.push_back(word);
    }
    return argv;
}
