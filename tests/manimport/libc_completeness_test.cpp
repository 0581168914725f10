// The C library's database against the C library's own manual pages: the
// callables the pages name are found here without the importer (every name
// of a NAME section written as a call somewhere on its page, and every
// function an overview page such as rpc(3) declares in its body, less
// types, variables and structures), and nearly all of them must become
// records. What is missing is printed.
#include "man_import.h"

#include "core/function_description.h"
#include "core/record_stream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the manual pages with a small roff reader of its own and holds the importer's records
// against the callables it finds. Each page is unpacked and split into lines, which rendered()
// turns into plain text. callablesOf() then takes the names of the NAME section and keeps those
// written as a call and not declared as something else; an overview page also gives the functions
// declared in its body. The test gathers these names, imports the same files and looks each name
// up among the record keys.
std::string gunzip(const std::string& path) {
    std::string out;
    // zlib passes a file that is not compressed through unchanged. One that cannot be opened gives
    // empty text, and so no callables.
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return out;
    char buffer[65536];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    gzclose(file);
    return out;
}

// The cast matters because isalnum is undefined for negative values, which bytes above 127 are
// where char is signed.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The words of a macro line's arguments, quotes taken off.
std::vector<std::string> arguments(const std::string& rest) {
    // For example, the input "int foo(int " x ); gives three arguments, the first keeping its
    // inner and trailing blanks.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        if (i >= rest.size()) break;
        std::string arg;
        if (rest[i] == '"') {
            std::size_t close = rest.find('"', i + 1);
            // An unclosed quote runs to the end of the line.
            if (close == std::string::npos) close = rest.size();
            arg = rest.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < rest.size() && rest[i] != ' ') arg += rest[i++];
        }
        out.push_back(arg);
    }
    return out;
}

// One roff line as text: font macros joined, escapes that change the font
// or only space the text dropped.
std::string rendered(const std::string& line) {
    std::string text = line;
    static const std::set<std::string> alternating = {".BR", ".BI", ".IR", ".RB", ".IB", ".RI"};
    std::size_t blank = line.find(' ');
    std::string macro = line.substr(0, blank);
    if (macro == ".B" || macro == ".I" || alternating.count(macro)) {
        text.clear();
        // Alternating macros join their arguments without blanks, so .BI "int foo(int " x );
        // becomes int foo(int x); while .B and .I put one blank between words. Lines of other
        // macros keep their text, macro name included.
        for (const auto& a : arguments(blank == std::string::npos ? "" : line.substr(blank + 1)))
            text += (text.empty() || alternating.count(macro) ? "" : " ") + a;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        char e = text[++i];
        // Font escapes come in three lengths: \fB has one letter, \f(CW a parenthesis and two
        // letters, \f[BI] a name up to the bracket. An unclosed bracket drops the rest of the
        // line.
        if (e == 'f') {
            if (i + 1 < text.size() && text[i + 1] == '[') i = text.find(']', i);
            else if (i + 1 < text.size() && text[i + 1] == '(') i += 3;
            else ++i;
            if (i == std::string::npos) break;
        } else if (e == '-') {
            // The NAME section writes its separator as \- and the search for " - " in
            // callablesOf() depends on this plain dash.
            out += '-';
        } else if (e == ' ' || e == '~') {
            out += ' ';
        } else if (e != '&' && e != '%') {
            out += '\\';
            out += e;
        }
    }
    return out;
}

// Each whole-word place of `name` in `text`.
std::vector<std::size_t> placesOf(const std::string& text, const std::string& name) {
    std::vector<std::size_t> out;
    for (std::size_t pos = text.find(name); pos != std::string::npos; pos = text.find(name, pos + 1)) {
        // Both neighbours must be non-word characters, so "read" is not found inside "pread" or
        // "read_all".
        bool start = pos == 0 || !isWordChar(text[pos - 1]);
        bool end = pos + name.size() >= text.size() || !isWordChar(text[pos + name.size()]);
        if (start && end) out.push_back(pos);
    }
    return out;
}

std::string lineAround(const std::string& text, std::size_t pos) {
    std::size_t a = text.rfind('\n', pos);
    std::size_t b = text.find('\n', pos);
    a = a == std::string::npos ? 0 : a + 1;
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Written as a call: "name(" with something other than a section number after it.
bool calledIn(const std::string& text, const std::string& name) {
    for (std::size_t pos : placesOf(text, name)) {
        std::size_t i = pos + name.size();
        while (i < text.size() && text[i] == ' ') ++i;
        // "read(2)" is a reference to a page and does not count, while "read(int fd" and "read()"
        // do. Blanks before the parenthesis are allowed.
        if (i + 1 < text.size() && text[i] == '(' && !std::isdigit(static_cast<unsigned char>(text[i + 1]))) return true;
    }
    return false;
}

// A type, a structure or a variable the page declares under that name.
bool namesNoCallable(const std::string& text, const std::string& name) {
    // The suffix alone decides here, without a look at the page.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_t") == 0) return true;
    // One declaring place is enough to rule the name out, even if the page also writes it as a
    // call.
    for (std::size_t pos : placesOf(text, name)) {
        std::string line = lineAround(text, pos);
        if (!placesOf(line, "typedef").empty()) return true;
        for (const char* tag : {"struct ", "union ", "enum "}) {
            std::size_t t = std::string(tag).size();
            if (pos >= t && text.compare(pos - t, t, tag) == 0) return true;
        }
        std::size_t after = pos + name.size();
        while (after < text.size() && text[after] == ' ') ++after;
        // In "extern char **environ;" a semicolon follows the name, which marks a variable; in
        // "extern int f(void);" a parenthesis follows, so the name stays.
        if (!placesOf(line, "extern").empty() && after < text.size() && text[after] == ';') return true;
    }
    return false;
}

// "bool_t xdr_bool(XDR *xdrs, bool_t *bp);": the function a line declares, or "".
std::string declaredOn(const std::string& line) {
    std::size_t open = line.find('(');
    if (open == std::string::npos) return "";
    std::string head = line.substr(0, open);
    std::size_t last = line.find_last_not_of(' ');
    // A comma at the end is accepted because a long parameter list goes on in the next line.
    if (last == std::string::npos || (line[last] != ';' && line[last] != ',')) return "";
    std::vector<std::string> words;
    std::string word;
    for (char c : head) {
        if (isWordChar(c)) {
            word += c;
        } else if (c == ' ' || c == '*') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            // Any other character before the parenthesis, such as the equals sign in "x = f(y);",
            // means this is no plain declaration.
            return "";
        }
    }
    if (!word.empty()) words.push_back(word);
    // A declaration needs a type and a name: "f(x);" has one word and is a call, and "return
    // f(x);" has two but is a statement. The last word is the function's name.
    if (words.size() < 2 || words.front() == "typedef" || words.front() == "return") return "";
    return words.back();
}

struct Callable {
    std::string name;
    std::string page;
};

// The callables of one page's source.
std::vector<Callable> callablesOf(const std::string& source, const std::string& page) {
    std::vector<Callable> out;
    std::vector<std::string> lines, texts;
    std::size_t from = 0;
    // The test is <= so that a last line without a newline is still taken; from ends one past the
    // size, which stops the loop.
    while (from <= source.size()) {
        std::size_t end = source.find('\n', from);
        if (end == std::string::npos) end = source.size();
        lines.push_back(source.substr(from, end - from));
        from = end + 1;
    }
    std::string text;
    std::string nameText;
    bool inName = false;
    for (const auto& l : lines) {
        bool comment = l.compare(0, 3, ".\\\"") == 0;
        // A comment line adds an empty text, which keeps texts[i] in step with lines[i] for the
        // loop over declarations below.
        texts.push_back(comment ? "" : rendered(l));
        if (!comment) text += texts.back() + "\n";
        // ".SH NAME" has 8 characters; the length limit keeps out longer headings that merely
        // contain NAME. Any other .SH line ends the section.
        if (l.compare(0, 3, ".SH") == 0) inName = l.find("NAME") != std::string::npos && l.size() < 10;
        else if (inName && !l.empty() && l[0] != '.') nameText += texts.back() + " ";
    }
    // The names stand before the dash. Without one, find gives npos and the whole section text is
    // split into names.
    std::size_t dash = nameText.find(" - ");
    std::vector<std::string> names;
    std::string word;
    for (char c : nameText.substr(0, dash)) {
        if (c == ',' || c == ' ') {
            if (!word.empty()) names.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) names.push_back(word);
    std::string base = page.substr(0, page.find('('));
    // A page counts as an overview when its only name is its own, as with "rpc" from "rpc(3)", and
    // that name is never written as a call.
    bool overview = names.size() == 1 && names[0] == base && !calledIn(text, base);
    for (const auto& n : names) {
        // Drops words that cannot be C identifiers, such as a header name with a dot in it.
        if (n.empty() || !std::all_of(n.begin(), n.end(), isWordChar) || std::isdigit(static_cast<unsigned char>(n[0])))
            continue;
        if (!namesNoCallable(text, n) && calledIn(text, n)) out.push_back({n, page});
    }
    if (!overview) return out;
    bool noFill = false, example = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.compare(0, 3, ".nf") == 0) noFill = true;
        if (l.compare(0, 3, ".fi") == 0) noFill = false;
        if (l.compare(0, 3, ".EX") == 0) example = true;
        if (l.compare(0, 3, ".EE") == 0) example = false;
        // Declarations are looked for only in unfilled text outside examples, since example code
        // has functions of its own.
        if (!noFill || example) continue;
        std::string name = declaredOn(texts[i]);
        if (!name.empty()) out.push_back({name, page});
    }
    return out;
}

TEST(LibcCompleteness, NearlyEveryCallableOfTheCLibraryPagesIsARecord) {
    ManImport::PackagePages pages = ManImport::packagePages(ManImport::kCLibraryPackage);
    if (!pages.problem.empty()) GTEST_SKIP() << pages.problem;
    std::map<std::string, std::string> callables;  // name -> its page
    for (const auto& f : pages.files) {
        std::error_code e;
        // A symbolic link is another name for a page, and a page starting with .so only points to
        // one, so both are passed over.
        if (fs::is_symlink(f, e) || !fs::is_regular_file(f, e)) continue;
        std::string source = gunzip(f);
        if (source.compare(0, 3, ".so") == 0) continue;
        // emplace keeps the first page seen for a name, so a callable described on several pages
        // counts once.
        for (const auto& c : callablesOf(source, ManImport::pageNameOf(f))) callables.emplace(c.name, c.page);
    }
    // Without this floor an empty set would pass the final check, as 0 >= 0, and the percentage
    // would divide by zero.
    ASSERT_GT(callables.size(), 1000u);

    ManImport run;
    run.addFiles(pages.files);
    std::string text = run.exportText();  // the stream reads it in place
    RecordStream stream;
    ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
    std::set<std::string> keys;
    RecordStream::Record r;
    while (stream.next(r) == RecordStream::Next::Record) keys.insert(r.key);

    std::string missing;
    int found = 0;
    for (const auto& [name, page] : callables) {
        if (keys.count(name)) ++found;
        else missing += " " + name + " (" + page + ")";
    }
    int total = static_cast<int>(callables.size());
    std::printf("%d of %d callables of the C library's pages are records (%.1f%%); missing:%s\n", found, total,
                100.0 * found / total, missing.c_str());
    // Whole-number arithmetic avoids rounding: with 2000 callables, 1940 pass and 1939 do not.
    EXPECT_GE(found * 100, total * 97) << "missing:" << missing;
}

}  // namespace
