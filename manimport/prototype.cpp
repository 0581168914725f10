#include "prototype.h"

#include "core/string_helpers.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can be.
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trim(std::string_view s) { return std::string(Trimmed(s)); }

// Collapses blanks; no blank after '(' or '[' or before ')', ']' and ','.
std::string tidy(std::string_view s) {
    // A blank is only remembered here and written before the next character that wants one, so
    // leading and trailing blanks vanish too. "int  f( char * s , int n )" becomes "int f(char *
    // s, int n)".
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && out.back() != '(' && out.back() != '[' && c != ')' && c != ']' && c != ',')
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string stripComments(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            // Stops on the closing '/', which the loop's own increment then steps over.
            i = end + 1;
            out += ' ';
            continue;
        }
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
        out += s[i];
    }
    return out;
}

// Removes each whole word `word`; true when one was there.
bool dropWord(std::string& s, std::string_view word) {
    bool dropped = false;
    std::size_t pos = 0;
    while ((pos = s.find(word, pos)) != std::string::npos) {
        // A match counts only when no identifier character touches it, so dropping "restrict"
        // leaves "__restrict" and a name like "restricted" alone.
        bool startOk = pos == 0 || !isIdentChar(s[pos - 1]);
        bool endOk = pos + word.size() >= s.size() || !isIdentChar(s[pos + word.size()]);
        if (startOk && endOk) {
            // A blank takes the word's place to keep its neighbours apart; the search goes on from
            // that blank. Callers tidy the doubled blanks afterwards.
            s.replace(pos, word.size(), " ");
            dropped = true;
        } else {
            pos += word.size();
        }
    }
    return dropped;
}

// Words that make up types, so that a lone one is a type without a name.
bool isTypeWord(const std::string& w) {
    static const std::set<std::string> words = {
        "void", "char", "short", "int", "long", "float", "double", "signed", "unsigned", "const", "volatile",
        "struct", "union", "enum", "_Bool", "bool", "FILE", "DIR", "va_list", "wchar_t", "wint_t", "size_t",
        "ssize_t", "off_t", "pid_t", "uid_t", "gid_t", "mode_t", "time_t", "socklen_t", "__int128", "_Complex",
    };
    // Names outside the table count as types when they end in "_t" and have something before it,
    // so "regex_t" passes and a bare "_t" does not.
    if (words.count(w)) return true;
    return w.size() > 2 && w.compare(w.size() - 2, 2, "_t") == 0;
}

// The index of the ')' that closes the '(' at `open`, or npos.
std::size_t closing(std::string_view s, std::size_t open) {
    // Round and square brackets share one depth count, so a ')' inside "[(.n + 7) / 8]" does not
    // end the search early. The kinds are not matched against each other. `open` has to be the
    // index of an opening bracket, for the depth to start at one.
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(' || s[i] == '[') ++depth;
        else if (s[i] == ')' || s[i] == ']') {
            if (--depth == 0) return i;
        }
    }
    return std::string_view::npos;
}

// Commas inside brackets don't split: "void (*f)(int, int), int n" gives two parts. An empty list
// still gives one empty part, and so does a stray comma, which lets parsePrototype turn such a
// list down.
std::vector<std::string> splitTopLevel(std::string_view list) {
    std::vector<std::string> parts;
    int depth = 0;
    std::string cur;
    for (char c : list) {
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    parts.push_back(trim(cur));
    return parts;
}

// One parameter of a function pointer's list in C: the pages' length
// notation "const void [.size]" (or "int a[.n]") becomes the pointer it
// decays to, as the compiler sees it.
std::string withoutArrayNotation(const std::string& part, bool& adjusted) {
    // Traced by example: "int a[.n]" splits into "int" and "a" and gives "int *a". "int m[2][3]"
    // keeps its second dimension and gives "int (*m)[3]", since only the outermost array decays.
    std::size_t bracket = part.find('[');
    if (bracket == std::string::npos) return part;
    std::string head = trim(std::string_view(part).substr(0, bracket));
    std::string dims = part.substr(bracket);
    std::size_t firstClose = dims.find(']');
    std::string restDims = firstClose == std::string::npos ? "" : dims.substr(firstClose + 1);
    std::size_t start = head.size();
    while (start > 0 && isIdentChar(head[start - 1])) --start;
    std::string name = head.substr(start);
    std::string typePart = trim(std::string_view(head).substr(0, start));
    // The last word is part of the type when it is a known type word or stands alone. In "const
    // void [.size]" the word "void" is no name, so the whole head becomes the type and the result
    // is "const void *".
    if (name.empty() || typePart.empty() || isTypeWord(name)) {
        typePart = head;
        name.clear();
    }
    adjusted = true;
    if (restDims.empty()) return tidy(typePart + " *" + name);
    return tidy(typePart + " (*" + name + ")" + restDims);
}

// "(const void [.size], const void [.size])" as C writes it.
std::string parameterListInC(const std::string& list, bool& adjusted) {
    if (list.size() < 2 || list.front() != '(') return list;
    std::size_t close = closing(list, 0);
    if (close == std::string::npos) return list;
    // Each part is rewritten on its own and the text from the closing bracket on is put back
    // unchanged. A list that does not start with '(' or does not close has already been returned
    // as it came.
    std::string out = "(";
    bool first = true;
    for (const auto& part : splitTopLevel(std::string_view(list).substr(1, close - 1))) {
        out += (first ? "" : ", ") + withoutArrayNotation(part, adjusted);
        first = false;
    }
    return out + list.substr(close);
}

PrototypeStatus parseParameter(std::string text, Prototype& proto, PrototypeParameter& out) {
    if (text == "...") {
        proto.variadic = true;
        out = {"...", "..."};
        return PrototypeStatus::Ok;
    }
    // A pointer to a function: type (*name)(parameters). A '(' inside an
    // array's length ("[(.n + 7) / 8]") is no such thing.
    std::size_t star = text.find("(*");
    if (star == std::string::npos) star = text.find("( *");
    std::size_t firstBracket = text.find('[');
    if (firstBracket != std::string::npos && (star == std::string::npos || firstBracket < star))
        star = std::string::npos;
    if (star != std::string::npos) {
        std::size_t close = closing(text, star);
        if (close == std::string::npos) return PrototypeStatus::Unbalanced;
        std::string inner = trim(std::string_view(text).substr(star + 1, close - star - 1));
        std::size_t nameStart = inner.size();
        while (nameStart > 0 && isIdentChar(inner[nameStart - 1])) --nameStart;
        std::string name = inner.substr(nameStart);
        std::string after = trim(std::string_view(text).substr(close + 1));
        if (after.empty() || after[0] != '(') return PrototypeStatus::ComplexDeclarator;
        proto.functionPointer = true;
        out.name = name;
        out.type = tidy(text.substr(0, star) + " (*)" + parameterListInC(after, proto.arrayAdjusted));
        return PrototypeStatus::Ok;
    }
    std::size_t paren = text.find('(');
    if (paren != std::string::npos && (firstBracket == std::string::npos || paren < firstBracket))
        return PrototypeStatus::ComplexDeclarator;
    // An array: type name[...], passed as a pointer to its first element.
    std::string dims;
    std::size_t bracket = text.find('[');
    if (bracket != std::string::npos) {
        dims = text.substr(bracket);
        text = trim(std::string_view(text).substr(0, bracket));
        proto.arrayAdjusted = true;
    }
    std::size_t start = text.size();
    while (start > 0 && isIdentChar(text[start - 1])) --start;
    std::string last = text.substr(start);
    std::string before = trim(std::string_view(text).substr(0, start));
    std::size_t lastWordOfBefore = before.size();
    while (lastWordOfBefore > 0 && isIdentChar(before[lastWordOfBefore - 1])) --lastWordOfBefore;
    std::string tagWord = before.substr(lastWordOfBefore);
    if (before.empty() && !last.empty() && !isTypeWord(last)) {
        // A lone constant stands for a fixed argument (syscall(SYS_x, ...));
        // any other lone word that is no type is the argument of a macro.
        bool constant = true;
        for (char c : last)
            if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
                constant = false;
        // System call numbers keep the call's own spelling: SYS_io_destroy.
        if (last.compare(0, 4, "SYS_") == 0) constant = true;
        if (constant && last.find('_') != std::string::npos) return PrototypeStatus::FixedArgument;
        // A macro's argument without a type (isgreater(x, y), va_arg(ap, type)):
        // the call is written like a function's all the same.
        proto.untypedArgument = true;
        out.type.clear();
        out.name = last;
        return PrototypeStatus::Ok;
    }
    if (last.empty() || isTypeWord(last) || tagWord == "struct" || tagWord == "union" || tagWord == "enum") {
        // "const char *", "unsigned int", "struct stat": a type without a name.
        out.type = tidy(text);
        out.name.clear();
        proto.unnamedParameter = true;
    } else {
        out.type = tidy(before);
        out.name = last;
    }
    if (!dims.empty()) {
        // Only the first dimension decays; "[restrict .n]" and "[.n]" say how long it is.
        std::size_t firstClose = dims.find(']');
        std::string restDims = firstClose == std::string::npos ? "" : dims.substr(firstClose + 1);
        if (dims.find("restrict") != std::string::npos) proto.restrictDropped = true;
        out.type = restDims.empty() ? tidy(out.type + " *") : tidy(out.type + " (*)" + restDims);
    }
    return PrototypeStatus::Ok;
}

}  // namespace

// The texts are literals, so the pointer stays valid for the whole run. A value outside the enum
// gives an empty text, not null.
const char* prototypeStatusName(PrototypeStatus status) {
    switch (status) {
        case PrototypeStatus::Ok: return "read";
        case PrototypeStatus::NotAFunction: return "not a function";
        case PrototypeStatus::UntypedArguments: return "function-like macro with untyped arguments";
        case PrototypeStatus::FixedArgument: return "form with a constant argument";
        case PrototypeStatus::ComplexDeclarator: return "complex declarator";
        case PrototypeStatus::Unbalanced: return "unbalanced brackets";
    }
    return "";
}

PrototypeStatus parsePrototype(std::string_view input, Prototype& out) {
    out = Prototype{};
    std::string text = tidy(stripComments(input));
    while (!text.empty() && (text.back() == ';' || text.back() == ' ')) text.pop_back();
    for (const char* word : {"typedef", "#define", "#", "struct", "union", "enum", "return"}) {
        std::string w = word;
        if (text.compare(0, w.size(), w) == 0 && (w == "#" || text.size() == w.size() || !isIdentChar(text[w.size()]))) {
            // "struct tm *gmtime(...)" is a function; "struct tm {" or "struct tm;" is not.
            if ((w == "struct" || w == "union" || w == "enum") && text.find('(') != std::string::npos &&
                text.find('{') == std::string::npos)
                break;
            return PrototypeStatus::NotAFunction;
        }
    }
    if (text.find('{') != std::string::npos || text.find('=') != std::string::npos) return PrototypeStatus::NotAFunction;
    // No C declaration holds these; a record's type could not hold '@'.
    for (char c : text)
        if (c == '@' || c == '`' || c == '$' || static_cast<unsigned char>(c) < 32) return PrototypeStatus::NotAFunction;
    // Qualifiers that mean nothing to a caller.
    for (const char* word : {"extern", "_Noreturn", "static", "inline"}) dropWord(text, word);
    while (text.compare(0, 2, "[[") == 0) {
        std::size_t close = text.find("]]");
        if (close == std::string::npos) return PrototypeStatus::Unbalanced;
        text = trim(std::string_view(text).substr(close + 2));
    }
    text = tidy(text);
    std::size_t open = text.find('(');
    if (open == std::string::npos) return PrototypeStatus::NotAFunction;
    std::size_t close = closing(text, open);
    if (close == std::string::npos) return PrototypeStatus::Unbalanced;
    std::size_t listOpen = open, listClose = close;
    std::string name, returnType;
    if (text.compare(open, 2, "(*") == 0 || text.compare(open, 3, "( *") == 0) {
        // "void (*signal(int sig, void (*func)(int)))(int)": the function
        // returns a pointer to a function, whose type C writes "void (*)(int)".
        std::size_t i = text.find('*', open) + 1;
        for (;;) {
            while (i < close && text[i] == ' ') ++i;
            std::size_t nameStart = i;
            while (i < close && isIdentChar(text[i])) ++i;
            name = text.substr(nameStart, i - nameStart);
            if (name != "volatile" && name != "const") break;
        }
        while (i < close && text[i] == ' ') ++i;
        // "void (*volatile __free_hook)(void *ptr)" is a variable that holds a pointer.
        if (!name.empty() && i == close) return PrototypeStatus::NotAFunction;
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || i >= close || text[i] != '(')
            return PrototypeStatus::ComplexDeclarator;
        listOpen = i;
        listClose = closing(text, listOpen);
        if (listClose == std::string::npos || trim(std::string_view(text).substr(listClose + 1, close - listClose - 1)) != "")
            return PrototypeStatus::ComplexDeclarator;
        std::string returned = trim(std::string_view(text).substr(close + 1));
        if (returned.empty() || returned[0] != '(' || closing(returned, 0) + 1 != returned.size())
            return PrototypeStatus::ComplexDeclarator;
        std::string prefix = tidy(std::string_view(text).substr(0, open));
        if (prefix.empty() || prefix.find_first_of("()") != std::string::npos) return PrototypeStatus::ComplexDeclarator;
        bool adjusted = false;
        returnType = tidy(prefix + " (*)" + parameterListInC(returned, adjusted));
    } else {
        std::size_t nameEnd = open;
        while (nameEnd > 0 && text[nameEnd - 1] == ' ') --nameEnd;
        std::size_t nameStart = nameEnd;
        while (nameStart > 0 && isIdentChar(text[nameStart - 1])) --nameStart;
        name = text.substr(nameStart, nameEnd - nameStart);
        returnType = tidy(std::string_view(text).substr(0, nameStart));
        std::string after = trim(std::string_view(text).substr(close + 1));
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return PrototypeStatus::NotAFunction;
        if (returnType.empty()) return PrototypeStatus::NotAFunction;
        if (!after.empty()) {
            // Attributes such as __attribute__((...)) are the only thing that may follow.
            if (after.compare(0, 13, "__attribute__") != 0) return PrototypeStatus::ComplexDeclarator;
        }
        if (returnType.find('(') != std::string::npos || returnType.find(')') != std::string::npos)
            return PrototypeStatus::ComplexDeclarator;
    }
    out.name = name;
    out.returnType = returnType;
    std::string list = trim(std::string_view(text).substr(listOpen + 1, listClose - listOpen - 1));
    if (list.empty() || list == "void") return PrototypeStatus::Ok;
    for (std::string part : splitTopLevel(list)) {
        if (part.empty()) return PrototypeStatus::NotAFunction;
        // "long syscall(SYS_pidfd_open, pid_t pid, unsigned int flags)" is
        // how a page gives a system call glibc has no wrapper for: it is
        // that call's record, its number the first argument.
        if (out.name == "syscall" && out.parameters.empty() && part.compare(0, 4, "SYS_") == 0 &&
            std::all_of(part.begin(), part.end(), isIdentChar) && part.size() > 4) {
            out.name = part.substr(4);
            out.systemCall = true;
            out.parameters.push_back({"long", part});
            continue;
        }
        // Each qualifier is dropped, whichever others were there.
        bool dropped = false;
        for (const char* word : {"restrict", "__restrict", "_Nullable", "_Nonnull"})
            dropped = dropWord(part, word) || dropped;
        if (dropped) out.restrictDropped = true;
        PrototypeParameter p;
        PrototypeStatus s = parseParameter(tidy(part), out, p);
        if (s != PrototypeStatus::Ok) return s;
        out.parameters.push_back(p);
    }
    return PrototypeStatus::Ok;
}
