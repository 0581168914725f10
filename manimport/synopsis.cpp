#include "synopsis.h"

#include "core/string_helpers.h"

#include <algorithm>
#include <cctype>

namespace {

std::string trim(const std::string& s) { return std::string(Trimmed(s)); }

// A name the include rule of the function window takes: no blanks or
// brackets inside, and an extension of .h, .hpp or .hxx.
bool isHeaderName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '/' && c != '-' && c != '+')
            return false;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = FoldedCase(name.substr(dot));
    return extension == ".h" || extension == ".hpp" || extension == ".hxx";
}

bool onlyComments(const std::string& text) {
    std::string rest = trim(text);
    while (rest.compare(0, 2, "/*") == 0) {
        std::size_t end = rest.find("*/");
        if (end == std::string::npos) return false;
        rest = trim(rest.substr(end + 2));
    }
    return rest.empty();
}

}  // namespace

Synopsis readSynopsis(const RoffSection& section) {
    Synopsis out;
    std::string statement;
    int parens = 0;
    int braces = 0;
    bool inComment = false;
    bool directiveComment = false;  // in a comment that an include line opened
    for (const auto& paragraph : section.paragraphs) {
        for (const auto& raw : paragraph.lines) {
            std::string line = trim(raw);
            // A comment an include line opens may close on a later line
            // ("/* Definition of CAP_* and" ... "constants */").
            if (directiveComment) {
                std::size_t end = line.find("*/");
                if (end == std::string::npos) continue;
                line = trim(line.substr(end + 2));
                directiveComment = false;
            }
            // The feature test macro notes after the declarations hold no prototypes.
            if (line.find("Feature Test Macro Requirements") != std::string::npos) return out;
            if (line.empty()) continue;
            // A comment alone on the lines before is no statement ("/* General
            // shadow password file API */" over an include).
            if (line[0] == '#' && !inComment && onlyComments(statement)) statement.clear();
            if (statement.empty() && line[0] == '#') {
                std::size_t inc = line.find("include");
                if (inc != std::string::npos) {
                    std::size_t open = line.find_first_of("<\"", inc);
                    if (open != std::string::npos) {
                        char closeChar = line[open] == '<' ? '>' : '"';
                        std::size_t close = line.find(closeChar, open + 1);
                        if (close != std::string::npos && isHeaderName(line.substr(open + 1, close - open - 1))) {
                            std::string item = line.substr(open, close - open + 1);
                            if (std::find(out.includes.begin(), out.includes.end(), item) == out.includes.end())
                                out.includes.push_back(item);
                        }
                    }
                } else if (line.find("define") != std::string::npos) {
                    std::size_t name = line.find("define") + 6;
                    while (name < line.size() && line[name] == ' ') ++name;
                    std::size_t end = name;
                    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
                        ++end;
                    if (end < line.size() && line[end] == '(') ++out.functionLikeDefines;
                }
                std::size_t opens = line.rfind("/*");
                directiveComment = opens != std::string::npos && line.find("*/", opens + 2) == std::string::npos;
                continue;
            }
            // Lines of a statement are joined; it ends at a ';' outside brackets.
            for (std::size_t i = 0; i < line.size(); ++i) {
                char c = line[i];
                if (inComment) {
                    statement += c;
                    if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                        statement += '/';
                        ++i;
                        inComment = false;
                    }
                    continue;
                }
                if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
                    inComment = true;
                    statement += "/*";
                    ++i;
                    continue;
                }
                if (c == '(') ++parens;
                if (c == ')') --parens;
                if (c == '{') ++braces;
                if (c == '}') --braces;
                statement += c;
                if (c == ';' && parens <= 0 && braces <= 0) {
                    std::string s = trim(statement);
                    // A lone comment before a declaration is not part of it.
                    while (s.compare(0, 2, "/*") == 0) {
                        std::size_t end = s.find("*/");
                        if (end == std::string::npos) break;
                        s = trim(s.substr(end + 2));
                    }
                    if (!s.empty() && s != ";") out.declarations.push_back(s);
                    statement.clear();
                    parens = braces = 0;
                }
            }
            if (!statement.empty()) statement += ' ';
        }
        // A paragraph break ends a statement that forgot its ';'.
        if (!trim(statement).empty() && parens == 0 && braces == 0 && !inComment) {
            std::string s = trim(statement);
            if (s.find('(') != std::string::npos && s.back() == ')') out.declarations.push_back(s);
            statement.clear();
        }
    }
    return out;
}
