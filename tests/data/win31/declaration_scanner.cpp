/*
 * Finds function declarations by light text scanning, not by a real C++ parser. The header is
 * first copied with comments, literals and directives blanked out, then read one character at a
 * time into a statement that ends at a semicolon or brace outside parentheses. A stack with one
 * entry per open brace tells whether the statement stands where declarations count. If it does,
 * parseFunctionHeader looks for a name in front of the first parenthesis and countParameters
 * counts the list behind it.
 */
#include "declaration_scanner.h"

#include <cctype>

namespace {

// The cast is needed because isalnum is undefined for negative values, which a plain char may
// hold.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Blanks out comments, literals and preprocessor lines, keeping line structure.
std::string stripNoise(std::string_view text) {
    // Characters are overwritten, not removed, so the copy keeps the header's length and words on
    // either side of a comment stay apart.
    std::string out(text);
    std::size_t i = 0;
    // Stays true across leading blanks, so an indented # still starts a directive.
    bool lineStart = true;
    while (i < out.size()) {
        char c = out[i];
        if (lineStart && c == '#') {
            // A directive runs to the end of the line, continued by backslashes.
            while (i < out.size() && out[i] != '\n') {
                // Blanks the backslash and then, on the next line, the line break too, so the loop
                // runs on into the continued line.
                if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == '\n') out[i++] = ' ';
                out[i++] = ' ';
            }
            continue;
        }
        if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
            continue;
        }
        if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n') out[i] = ' ';
                ++i;
            }
            // Blanks the two closing characters, each with its own check because the text may end
            // inside the comment.
            if (i < out.size()) out[i++] = ' ';
            if (i < out.size()) out[i++] = ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            // Keep the quotes so that extern "C" stays recognisable.
            bool keepC = c == '"' && out.compare(i, 3, "\"C\"") == 0;
            ++i;
            // A line break also ends the literal, so a stray quote cannot swallow the rest of the
            // header.
            while (i < out.size() && out[i] != c && out[i] != '\n') {
                // An escape takes two characters, so an escaped quote does not end the literal.
                if (out[i] == '\\' && i + 1 < out.size()) out[i++] = ' ';
                if (!keepC) out[i] = ' ';
                ++i;
            }
            if (i < out.size()) ++i;
            lineStart = false;
            continue;
        }
        if (c == '\n') lineStart = true;
        else if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
        ++i;
    }
    return out;
}

// The function a statement declares, if it declares one.
bool parseFunctionHeader(std::string_view statement, DeclaredFunction& out) {
    statement = trim(statement);
    if (statement.empty()) return false;
    // These statements can contain a name and parentheses without declaring a free function.
    // substr shortens to what is there, so short statements are compared without an error.
    for (std::string_view skip : {"using ", "typedef ", "friend ", "template", "return "}) {
        if (statement.substr(0, skip.size()) == skip) return false;
    }
    // Attributes such as [[noreturn]] may stand in front.
    while (statement.substr(0, 2) == "[[") {
        std::size_t close = statement.find("]]");
        if (close == std::string_view::npos) return false;
        statement = trim(statement.substr(close + 2));
    }
    std::size_t open = statement.find('(');
    // A parenthesis at the very start leaves no room for a name.
    if (open == std::string_view::npos || open == 0) return false;
    std::size_t nameEnd = open;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(statement[nameEnd - 1]))) --nameEnd;
    std::size_t nameStart = nameEnd;
    while (nameStart > 0 && isIdentifierChar(statement[nameStart - 1])) --nameStart;
    if (nameStart == nameEnd || std::isdigit(static_cast<unsigned char>(statement[nameStart]))) return false;
    // A return type must stand before the name; "operator" and qualified names are not free functions.
    std::string_view before = trim(statement.substr(0, nameStart));
    if (before.empty() || before.back() == ':' || before.back() == '=' || before.back() == ',') return false;
    if (before.size() >= 8 && before.substr(before.size() - 8) == "operator") return false;
    int depth = 0;
    std::size_t close = std::string_view::npos;
    // Finds the parenthesis that closes the list, not the first one met: a default such as f(1, 2)
    // raises the depth to 2 and brings it back to 1.
    for (std::size_t i = open; i < statement.size(); ++i) {
        if (statement[i] == '(') ++depth;
        else if (statement[i] == ')' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos) return false;
    // After the list only qualifiers may follow (noexcept, = delete); an
    // initializer or a second list means it was not a function declaration.
    std::string_view rest = trim(statement.substr(close + 1));
    if (!rest.empty() && rest.substr(0, 8) != "noexcept" && rest[0] != '=' && rest.substr(0, 2) != "->") return false;
    out.name = std::string(statement.substr(nameStart, nameEnd - nameStart));
    out.parameterCount = countParameters(statement.substr(open + 1, close - open - 1));
    return true;
}

}  // namespace

// Starts at one and adds one per top-level comma: "int id, std::function<int(int, int)> f" has one
// comma at depth 0 and gives 2. The bracket kinds share one counter and are not matched against
// each other.
int countParameters(std::string_view list) {
    list = trim(list);
    if (list.empty() || list == "void") return 0;
    int count = 1;
    int depth = 0;
    for (char c : list) {
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
        else if (c == ',' && depth == 0) ++count;
    }
    return count;
}

std::vector<DeclaredFunction> scanDeclarations(std::string_view header) {
    std::string text = stripNoise(header);
    std::vector<DeclaredFunction> found;
    // One entry per open brace: whether declarations directly inside it count.
    std::vector<bool> open;
    std::string statement;
    // True at file scope, where the stack is empty, and inside extern "C" blocks alone. One other
    // brace at any level hides everything within it.
    auto counting = [&] {
        for (bool b : open)
            if (!b) return false;
        return true;
    };
    // Braces and semicolons inside parentheses, such as a default of {}, belong to the statement
    // and must not end it.
    int parens = 0;
    for (char c : text) {
        if (c == '(') ++parens;
        if (c == ')') --parens;
        if (c == '{' && parens == 0) {
            // Asked before this brace is pushed; otherwise the body of an inline function would
            // hide the function itself.
            bool here = counting();
            std::string_view head = trim(statement);
            bool externC = head == "extern \"C\"";
            if (here && !externC) {
                DeclaredFunction f;
                if (parseFunctionHeader(head, f)) found.push_back(f);
            }
            open.push_back(externC);
            statement.clear();
            continue;
        }
        if (c == '}' && parens == 0) {
            // A closing brace without an opening one is ignored.
            if (!open.empty()) open.pop_back();
            statement.clear();
            continue;
        }
        if (c == ';' && parens == 0) {
            if (counting()) {
                DeclaredFunction f;
                if (parseFunctionHeader(statement, f)) found.push_back(f);
            }
            statement.clear();
            continue;
        }
        // A line break becomes a blank, so a declaration spread over lines reads as one and
        // prefixes such as "typedef " still match.
        statement += c == '\n' ? ' ' : c;
    }
    return found;
}
