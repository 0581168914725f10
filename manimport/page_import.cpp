/*
 * Turns a parsed manual page into function records and, separately, into short hints on why a
 * function may not build. importPage drives the work: it reads the SYNOPSIS into prototypes, adds
 * declarations found further on, gathers the fields shared by the page's functions, then builds
 * one record per kept prototype. Parameter descriptions and offered constants are collected once
 * per page under the parameter's name, so functions that share a name share the text. A page that
 * mixes its synopsis and description is cut into small pages that go through importPage again. The
 * ImportCounts object passed along is updated at each stage, so the order of the stages decides
 * what is counted where.
 */
#include "page_import.h"

#include "function_texts.h"
#include "prototype.h"
#include "synopsis.h"

#include "core/string_helpers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace {

// The C locale's blanks, without a library call per character.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A description value is one line and never holds a tag opening.
constexpr std::size_t kMaxDescription = 240;

// Runs of blanks and control characters become one space, written only when another character
// follows, so neither end of the result has one. A cut leaves room for the three dots: with the
// default 240 it looks for the last space at or before 237, and cuts at 237 itself when that space
// lies before 120 or does not exist. `most` must be at least 3, or the subtraction wraps.
std::string oneLine(const std::string& s, std::size_t most = kMaxDescription) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        // The cast matters where char is signed: bytes of 128 and above would otherwise be
        // negative and be taken for control characters.
        if (isBlank(c) || static_cast<unsigned char>(c) < 32) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    // Done before the length test because each replacement adds a character. The inserted space
    // breaks the pair, so the loop cannot find the same place again and ends.
    for (std::size_t pos; (pos = out.find("[@")) != std::string::npos;) out.replace(pos, 2, "[ @");
    if (out.size() > most) {
        std::size_t cut = out.rfind(' ', most - 3);
        out = out.substr(0, cut == std::string::npos || cut < most / 2 ? most - 3 : cut) + "...";
    }
    return out;
}

// Callers pass paragraph text, whose lines are already one line each.
std::string trimmed(const std::string& s) { return std::string(Trimmed(s)); }

// The C locale's letters and digits, without a library call per character.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Finds `word` where no letter, digit or underscore touches it. The search moves on by one after a
// failed place: for "fd" in "fds, fd" the match at 0 fails on the 's' and the one at 5 succeeds.
bool hasWord(const std::string& text, const std::string& word) {
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        bool startOk = pos == 0 || !isWordChar(text[pos - 1]);
        bool endOk = pos + word.size() >= text.size() || !isWordChar(text[pos + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

std::string lower(const std::string& s) { return FoldedCase(s); }

// A capital first, then capitals, digits and underscores. Two characters are enough only with an
// underscore: "EOF" and "P_" pass, "ID" does not. This keeps short capitalised words of prose out
// of the lists of values.
bool isConstantName(const std::string& w) {
    if (w.size() < 2 || !std::isupper(static_cast<unsigned char>(w[0]))) return false;
    bool underscore = false;
    for (char c : w) {
        if (c == '_') underscore = true;
        else if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return underscore || w.size() >= 3;
}

// The constants a tag names: "MAP_HUGE_2MB, MAP_HUGE_1GB (since Linux 3.8)".
std::vector<std::string> constantsOfTags(const std::vector<std::string>& tags) {
    // Names keep the order in which the tags give them, and a repeated name is taken once. A tag
    // holding no such name adds nothing, so an empty result tells offeredValues that the paragraph
    // is not a list item of constants.
    std::vector<std::string> out;
    for (const auto& tag : tags) {
        std::string word;
        auto flush = [&] {
            if (isConstantName(word) && std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
            word.clear();
        };
        for (std::size_t i = 0; i < tag.size(); ++i) {
            char c = tag[i];
            if (c == '(') {
                // "WIFEXITED(wstatus)" is a macro, not a value; "(since Linux 3.8)" ends the tag.
                if (!word.empty()) word.clear();
                break;
            }
            if (isWordChar(c)) word += c;
            else flush();
        }
        // The last word of a tag has no separator behind it and would be lost without this. After
        // a '(' the word is already empty, which isConstantName refuses.
        flush();
    }
    return out;
}

// The joining of values a lead-in paragraph describes; `t` in lower case.
bool leadInMeansOr(const std::string& t) {
    for (const char* hint : {"bitwise", "ored", "or of", "or more", "mask", "combination", "|", "or'ed", "or-ed"})
        if (t.find(hint) != std::string::npos) return true;
    return false;
}

// Gives the text to place before a call to test for failure, or "" when the page's wording does
// not settle it. "On error, -1 is returned" with type int gives "-1 == ". Text that mentions
// neither an error nor a failure gives no test, even if it names -1 or NULL.
std::string failTestFor(const std::string& returnType, const std::string& returnValue) {
    if (returnValue.empty() || returnType == "void") return "";
    std::string l = lower(returnValue);
    bool onError = l.find("error") != std::string::npos || l.find("fail") != std::string::npos;
    if (!onError) return "";
    // Pointer results are settled here and do not reach the integer tests below, so a text that
    // describes MAP_FAILED as (void *) -1 does not yield a comparison with -1.
    if (returnType.find('*') != std::string::npos) {
        if (returnValue.find("MAP_FAILED") != std::string::npos) return "MAP_FAILED == ";
        if (hasWord(returnValue, "NULL")) return "NULL == ";
        return "";
    }
    // The order decides when a text fits several tests: -1 comes first, then EOF, then a negative
    // value.
    if (returnValue.find("-1") != std::string::npos) return "-1 == ";
    if (hasWord(returnValue, "EOF")) return "EOF == ";
    if (l.find("negative value") != std::string::npos) return "0 > ";
    // A returned error number is a failure test only when the text also speaks of zero; "0 != "
    // then holds for a nonzero result.
    if (l.find("error number") != std::string::npos &&
        (l.find("return 0") != std::string::npos || l.find("returns 0") != std::string::npos ||
         l.find("zero") != std::string::npos))
        return "0 != ";
    return "";
}

}  // namespace

// Cuts at '.', '?', '!' or ':' when a space or the end of the text follows, so "fcntl.h" stays
// whole. A newline after the mark does not count, so text should come with its lines joined by
// spaces. The mark stays with its sentence, which callers use to recognise a lead-in by its final
// ':'.
std::vector<std::string> sentencesOf(const std::string& text) {
    std::vector<std::string> out;
    // Each sentence trimmed, straight from the text.
    auto push = [&](std::size_t from, std::size_t to) {
        while (from < to && isBlank(text[from])) ++from;
        while (to > from && isBlank(text[to - 1])) --to;
        if (to > from) out.emplace_back(text, from, to - from);
    };
    std::size_t start = 0;
    // The blank that follows the previous sentence is counted too, so later in a text "The value:"
    // has two and ends a sentence, while the same words at the very start have one and do not.
    std::size_t spaces = 0;  // blanks in the sentence so far
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ') ++spaces;
        if (c != '.' && c != '?' && c != '!' && c != ':') continue;
        if (i + 1 != text.size() && text[i + 1] != ' ') continue;
        // A label such as "wait():" does not end a sentence; a lead-in does.
        if (c == ':' && spaces < 2) continue;
        // "e.g." and "i.e." do not end a sentence.
        if (c == '.' && i + 1 - start >= 4) {
            std::string tail = lower(text.substr(i - 3, 4));
            if (tail == "e.g." || tail == "i.e.") continue;
        }
        push(start, i + 1);
        start = i + 1;
        spaces = 0;
    }
    // Text left after the last mark still forms a sentence; when nothing but blanks is left, push
    // adds nothing.
    push(start, text.size());
    return out;
}

// Words are compared with whole entries, so the short "POSIX" does not hide "POSIX.1-2001" and the
// order of the list has no effect. The list is built on the first call and the returned reference
// stays valid for the rest of the run.
const std::vector<std::string>& knownStandards() {
    static const std::vector<std::string> names = {
        "POSIX.1-1988", "POSIX.1-1990", "POSIX.1-1996", "POSIX.1-2001", "POSIX.1-2008", "POSIX.1-2017",
        "POSIX.1-2024", "POSIX.1b", "POSIX.1c", "POSIX.1d", "POSIX.1j", "POSIX.1", "POSIX.2", "POSIX",
        "C89", "C90", "C95", "C99", "C11", "C17", "C18", "C23",
        "SUSv1", "SUSv2", "SUSv3", "SUSv4", "XPG2", "XPG3", "XPG4", "XPG4.2",
        "4.1BSD", "4.2BSD", "4.3BSD", "4.3BSD-Reno", "4.4BSD", "BSD",
        "SVr1", "SVr2", "SVr3", "SVr4", "SVID", "SVID3", "V6", "V7",
        "GNU", "Linux",
    };
    return names;
}

namespace {

// The standard one word names: "POSIX.1-2001." and "Linux-specific" do.
std::string standardOfWord(std::string w) {
    while (!w.empty() && std::string_view(".,;:()").find(w.back()) != std::string_view::npos) w.pop_back();
    while (!w.empty() && (w.front() == '(' || w.front() == '"')) w.erase(w.begin());
    if (w.empty()) return "";
    const auto& names = knownStandards();
    if (std::find(names.begin(), names.end(), w) != names.end()) return w;
    // "Linux-specific", "GNU-only": a name with a qualifier of its own.
    std::size_t dash = w.find('-');
    // Reached only when the whole word is no known name, so "4.3BSD-Reno" is kept complete while
    // "Linux-specific" gives "Linux". Other heads are refused, since a dash is also part of names
    // such as "POSIX.1-2001".
    if (dash != std::string::npos) {
        std::string head = w.substr(0, dash);
        if (head == "Linux" || head == "GNU" || head == "BSD") return head;
    }
    return "";
}

bool isNegation(const std::string& w) {
    // A cheap way out before the word is copied: the longest negation in the list has seven
    // letters, which leaves room for one punctuation mark, as in "neither,".
    if (w.size() > 8) return false;
    std::string l = lower(w);
    while (!l.empty() && !std::isalpha(static_cast<unsigned char>(l.back()))) l.pop_back();
    return l == "not" || l == "no" || l == "none" || l == "never" || l == "neither" || l == "nor" ||
           l == "unlike";
}

// The first standard a text names, leaving out those a sentence denies
// ("Not in POSIX.1", "POSIX.1-1996 did not accept it"): in such a sentence
// only what follows a "but" after the denial counts.
std::string firstStandard(const std::string& text) {
    // The denial is looked for in the whole sentence first, so a standard named ahead of the "not"
    // is skipped as well. In "POSIX.1-1996 did not accept it, but POSIX.1-2001 does." the first
    // name is passed over, "but" lifts the denial, and "POSIX.1-2001" is the result.
    for (const auto& sentence : sentencesOf(text)) {
        std::vector<std::string> words = wordsOf(sentence, true);
        bool denied = std::any_of(words.begin(), words.end(), isNegation);
        bool afterDenial = false;
        for (const auto& w : words) {
            if (isNegation(w)) afterDenial = true;
            // A "but" counts only once a negation has been met; one that comes earlier in the
            // sentence lifts nothing. "however," is compared together with its comma.
            if (afterDenial && (lower(w) == "but" || lower(w) == "however,")) denied = false;
            if (denied) continue;
            std::string found = standardOfWord(w);
            if (!found.empty()) return found;
        }
    }
    return "";
}

}  // namespace

// Takes the first standard not denied, from the whole text or, with a function named, from what
// FunctionTexts finds about it. The name is then reduced to letters, digits, '.' and ':', with
// anything else turned into a dot: "POSIX.1-2001" becomes "POSIX.1.2001". Without a standard the
// result is empty.
std::string versionFromStandards(const std::string& text, const std::string& function) {
    std::string first = firstStandard(function.empty() ? text : FunctionTexts({text}).about(function));
    std::string out;
    for (char c : first) {
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':';
        // isalnum depends on the locale and may accept bytes above 127; this keeps the result
        // plain ASCII.
        if (static_cast<unsigned char>(c) >= 128) ok = false;
        char put = ok ? c : '.';
        // A dot is not repeated, so several replaced characters in a row leave one dot.
        if (put == '.' && !out.empty() && out.back() == '.') continue;
        out += put;
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ':')) out.pop_back();
    while (!out.empty() && (out.front() == '.' || out.front() == ':')) out.erase(out.begin());
    return out;
}

namespace {

// How the values of a list are joined, where the page says.
enum class Join { Unsaid, Or, Xor };

// The flag wording is tested first because the two overlap: "one or more of the following" has to
// give Or, and a test for pick-one words ahead of it could claim a sentence that also says
// "either".
Join joinOfLeadIn(const std::string& text) {
    std::string t = lower(text);
    if (leadInMeansOr(t)) return Join::Or;
    for (const char* hint : {"one of the", "one of these", "either", "exactly one", "must be one", "is one of",
                             "only one", "one of:"})
        if (t.find(hint) != std::string::npos) return Join::Xor;
    return Join::Unsaid;
}

// The usual groups of the C library's constants, for lists whose lead-in
// does not say how they are joined: a name or a prefix ending in '*', the
// first match deciding. True for pick-one values, false for flags joined
// with '|'.
std::optional<bool> groupIsXor(const std::string& value) {
    struct Group {
        const char* pattern;
        bool isXor;
    };
    // Order carries meaning, as the scan stops at the first match: exceptions must stand before
    // the wildcard that covers them. "O_RDONLY" is found before "O_*" and is pick-one, and
    // "LC_ALL_MASK" meets "LC_*_MASK" before "LC_*" and is a flag. A new exact name placed after
    // its wildcard would have no effect.
    static const Group groups[] = {
        // open's access modes, then its flags.
        {"O_RDONLY", true}, {"O_WRONLY", true}, {"O_RDWR", true}, {"O_EXEC", true}, {"O_SEARCH", true},
        {"O_*", false}, {"S_I*", false}, {"FAN_MARK_ADD", true}, {"FAN_MARK_REMOVE", true},
        {"FAN_MARK_FLUSH", true}, {"FAN_CLASS_*", true},
        {"MAP_SHARED", true}, {"MAP_PRIVATE", true}, {"MAP_SHARED_VALIDATE", true}, {"MAP_*", false},
        {"PROT_*", false}, {"MS_*", false}, {"MSG_*", false}, {"CLONE_*", false}, {"AT_FDCWD", true},
        {"AT_*", false}, {"F_OK", true}, {"R_OK", false}, {"W_OK", false}, {"X_OK", false},
        {"WNOHANG", false}, {"WUNTRACED", false}, {"WCONTINUED", false}, {"WEXITED", false},
        {"WSTOPPED", false}, {"WNOWAIT", false}, {"EPOLL_CTL_*", true}, {"EPOLL*", false}, {"POLL*", false},
        {"IN_*", false}, {"SA_*", false}, {"SOCK_NONBLOCK", false}, {"SOCK_CLOEXEC", false}, {"SOCK_*", true},
        {"EFD_*", false}, {"TFD_*", false}, {"SFD_*", false}, {"MFD_*", false}, {"GRND_*", false},
        {"RWF_*", false}, {"SPLICE_F_*", false}, {"FAN_*", false}, {"STATX_*", false}, {"MREMAP_*", false},
        {"MLOCK_*", false}, {"MCL_*", false}, {"RENAME_*", false}, {"FD_CLOEXEC", false}, {"LOCK_NB", false},
        {"LOCK_*", true}, {"IPC_CREAT", false}, {"IPC_EXCL", false}, {"IPC_NOWAIT", false}, {"IPC_*", true},
        {"SHM_*", false},
        {"GLOB_*", false}, {"FNM_*", false}, {"WRDE_*", false}, {"RTLD_LAZY", true}, {"RTLD_NOW", true},
        {"RTLD_*", false}, {"LC_*_MASK", false}, {"LC_*", true}, {"SEEK_*", true}, {"AF_*", true},
        {"PF_*", true}, {"SIG_*", true}, {"FUTEX_PRIVATE_FLAG", false}, {"FUTEX_CLOCK_REALTIME", false},
        {"FUTEX_*", true}, {"F_*", true}, {"CLOCK_*", true}, {"PR_*", true}, {"RLIMIT_*", true},
        {"RUSAGE_*", true}, {"POSIX_FADV_*", true}, {"MADV_*", true}, {"P_*", true}, {"SHUT_*", true},
        {"SCHED_RESET_ON_FORK", false}, {"SCHED_*", true}, {"PTRACE_*", true}, {"TCSA*", true},
        {"ITIMER_*", true}, {"PRIO_*", true}, {"_SC_*", true}, {"_PC_*", true}, {"_CS_*", true},
    };
    for (const auto& g : groups) {
        std::string_view pattern = g.pattern;
        std::size_t star = pattern.find('*');
        // A pattern holds at most one '*', with fixed text on either side. The value must be at
        // least as long as both fixed parts together, which stops them from overlapping and the
        // subtraction from wrapping: "LC_*_MASK" needs 8 characters, so "LC_MASK" with 7 fails
        // there and falls to "LC_*".
        bool match = star == std::string_view::npos
                         ? value == pattern
                         : value.size() >= pattern.size() - 1 && value.compare(0, star, pattern.substr(0, star)) == 0 &&
                               value.compare(value.size() - (pattern.size() - star - 1), std::string::npos,
                                             pattern.substr(star + 1)) == 0;
        if (match) return g.isXor;
    }
    return std::nullopt;
}

// The page's own wording wins over the table. When both are silent the value is taken as pick-one:
// with Unsaid, "PROT_READ" gives false through the table, and a name the table lacks gives true.
bool decideXor(Join join, const std::string& value) {
    if (join == Join::Or) return false;
    if (join == Join::Xor) return true;
    return groupIsXor(value).value_or(true);
}

// Sentences of prose only: a line of an example copied into a sentence is
// no description.
bool looksLikeCode(const std::string& sentence) {
    for (const char* mark : {"{", "}", "/*", "*/", "#include", "#define"})
        if (sentence.find(mark) != std::string::npos) return true;
    // "kill(getpid(), sig);" is a statement; prose ends otherwise.
    return !sentence.empty() && sentence.back() == ';';
}

// The pieces of a section for textAboutFunction: each paragraph with its tags in front.
std::vector<std::string> piecesOf(const RoffSection& section) {
    std::vector<std::string> pieces;
    for (const auto& p : section.paragraphs) {
        // Example code is left out, so that a standard or a return value mentioned in it is not
        // taken for a statement of the page.
        if (p.code) continue;
        std::string piece;
        for (const auto& t : p.tags) piece += t + " ";
        piece += p.text();
        if (!trimmed(piece).empty()) pieces.push_back(trimmed(piece));
    }
    return pieces;
}

// Lower case, to be compared with a function's name in lower case; a name without a parenthesis is
// used whole.
std::string baseName(const std::string& pageName) {
    std::size_t paren = pageName.find('(');
    return lower(paren == std::string::npos ? pageName : pageName.substr(0, paren));
}

}  // namespace

namespace {

// One constant a page offers for a parameter.
struct Offered {
    std::string value;
    std::string description;
    // True when exactly one of the values is to be picked, false when it is a flag to be joined
    // with '|'.
    bool isXor;
};

// What every function of a page shares.
struct PageFields {
    std::string summary;        // the NAME line after its dash
    // Enters the rank: a page that covers fewer names is the closer match for one of them.
    int namesOnPage = 1;
    std::vector<std::string> standards;
    // May be much longer than the other one-line fields; see its own limit in readPageFields.
    std::string seeAlso;
    std::string includes;
    std::vector<std::string> returnPieces;
    std::string pageBase;       // "open" of "open(2)"
    // The page's title in lower case, a second way beside pageBase to recognise the function the
    // page is named after.
    std::string title;
    std::map<std::string, std::string> described;            // parameter name -> sentence
    std::map<std::string, std::vector<Offered>> offered;     // parameter name -> values
    // Set for the page as a whole, even when the constants found could not be tied to a parameter.
    bool listsConstants = false;
};

// A paragraph of prose after the SYNOPSIS, for the parameter descriptions.
struct Para {
    // Points into the RoffDocument, which must outlive the list and stay unchanged meanwhile.
    const RoffParagraph* paragraph;
    bool description;  // in DESCRIPTION
};

// The prototypes, by name in SYNOPSIS order; a repeated name keeps its longest form.
// The names a page's NAME section gives, before its dash.
std::set<std::string> namesOfPage(const RoffDocument& page) {
    std::set<std::string> names;
    const RoffSection* s = page.section("NAME");
    if (!s) return names;
    std::string text = s->text();
    // Without a dash find gives npos and substr takes the whole text, so its words all become
    // names. Case is kept because the set is compared with the names of prototypes.
    std::size_t dash = text.find(" - ");
    std::string word;
    for (char c : text.substr(0, dash)) {
        if (isWordChar(c)) {
            word += c;
            continue;
        }
        if (!word.empty()) names.insert(word);
        word.clear();
    }
    if (!word.empty()) names.insert(word);
    return names;
}

// "roundup(x, step);", "MAX(a, b);": a macro the page names, written
// without a result type; it is read as a call all the same.
bool macroWithoutType(const std::string& declaration, const std::set<std::string>& pageNames, Prototype& p) {
    std::size_t end = 0;
    while (end < declaration.size() && isWordChar(declaration[end])) ++end;
    std::size_t open = end;
    while (open < declaration.size() && declaration[open] == ' ') ++open;
    // The name must be one the NAME section gives; otherwise any sentence or call that begins with
    // a word and a parenthesis could pass for a macro.
    if (end == 0 || open >= declaration.size() || declaration[open] != '(' || !pageNames.count(declaration.substr(0, end)))
        return false;
    // "int " is put in front to give the parser a result type, and the type is cleared again
    // afterwards: "MAX(a, b);" is parsed as "int MAX(a, b);". When this fails, `p` may be partly
    // filled and is not to be used.
    if (parsePrototype("int " + declaration, p) != PrototypeStatus::Ok) return false;
    p.returnType.clear();
    p.untypedArgument = true;
    return true;
}

// Keeps one prototype per name and sorts the rest into counters. Forms that declare a function but
// cannot be turned into a record still count in functionsDeclared, beside the counter for their
// reason; a repeated name counts in repeatedInPage instead.
std::vector<Prototype> readPrototypes(const Synopsis& synopsis, ImportCounts& counts,
                                      const std::set<std::string>& pageNames) {
    std::vector<Prototype> prototypes;
    std::map<std::string, std::size_t> prototypeIndex;
    for (const auto& declaration : synopsis.declarations) {
        Prototype p;
        PrototypeStatus status = parsePrototype(declaration, p);
        switch (status) {
            case PrototypeStatus::NotAFunction:
                // This break leaves the switch, not the loop, so an accepted macro goes on to the
                // handling of repeated names below like an ordinary prototype. The cases with
                // `continue` drop the declaration.
                if (macroWithoutType(declaration, pageNames, p)) break;
                ++counts.notFunctions;
                continue;
            case PrototypeStatus::UntypedArguments: ++counts.functionsDeclared; ++counts.untypedMacros; continue;
            case PrototypeStatus::FixedArgument: ++counts.functionsDeclared; ++counts.fixedArgumentForms; continue;
            case PrototypeStatus::ComplexDeclarator: ++counts.functionsDeclared; ++counts.complexDeclarators; continue;
            case PrototypeStatus::Unbalanced: ++counts.functionsDeclared; ++counts.unbalanced; continue;
            case PrototypeStatus::Ok: break;
        }
        // The index is taken before the push, so it is the place the prototype is about to get. It
        // stays right because later forms replace an entry where it stands and nothing is removed.
        auto [same, added] = prototypeIndex.try_emplace(p.name, prototypes.size());
        if (!added) {
            ++counts.repeatedInPage;
            // The C library's wrapper wins over the raw system call.
            Prototype& earlier = prototypes[same->second];
            // If just one of the two is a raw system call, the other is kept, whatever its
            // parameter count. Otherwise the longer form wins and a tie leaves the earlier one:
            // open with three parameters replaces open with two.
            bool better = earlier.systemCall != p.systemCall ? earlier.systemCall
                                                              : p.parameters.size() > earlier.parameters.size();
            if (better) earlier = std::move(p);
            continue;
        }
        ++counts.functionsDeclared;
        prototypes.push_back(std::move(p));
    }
    return prototypes;
}

// Page-wide fields: the summary, the standards, the related pages, the includes.
void readPageFields(const RoffDocument& page, const std::string& pageName, const Synopsis& synopsis, PageFields& f) {
    if (const RoffSection* name = page.section("NAME")) {
        std::string text = name->text();
        std::size_t dash = text.find(" - ");
        f.summary = oneLine(dash == std::string::npos ? text : text.substr(dash + 3));
        // Names before the dash are separated by commas: "open, openat, creat - ..." has two and
        // gives 3. Without a dash the count stays 1, since commas in a summary say nothing about
        // names.
        if (dash != std::string::npos)
            f.namesOnPage = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(dash), ','));
    }
    // The second heading is read only if the first is absent or has no usable text.
    for (const char* heading : {"STANDARDS", "CONFORMING TO"}) {
        const RoffSection* s = page.section(heading);
        if (s && f.standards.empty()) f.standards = piecesOf(*s);
    }
    if (const RoffSection* s = page.section("SEE ALSO")) {
        // A list of related pages needs more room than the default limit. The loop after it
        // removes final dots and spaces, including the dots that a cut adds.
        f.seeAlso = oneLine(s->text(), 1000);
        while (!f.seeAlso.empty() && (f.seeAlso.back() == '.' || f.seeAlso.back() == ' ')) f.seeAlso.pop_back();
    }
    for (const auto& inc : synopsis.includes) f.includes += (f.includes.empty() ? "" : " ") + inc;
    if (const RoffSection* s = page.section("RETURN VALUE")) f.returnPieces = piecesOf(*s);
    f.pageBase = baseName(pageName);
    f.title = lower(page.title());
}

// Every paragraph of prose after the SYNOPSIS.
std::vector<Para> proseParagraphs(const RoffDocument& page, const RoffSection* synopsisSection) {
    // The SYNOPSIS is recognised by address, so `synopsisSection` must point at an element of
    // page.sections(). A copy would not match and the result would be empty.
    std::vector<Para> paragraphs;
    bool afterSynopsis = false;
    for (const auto& s : page.sections()) {
        if (&s == synopsisSection) {
            afterSynopsis = true;
            continue;
        }
        if (!afterSynopsis) continue;
        for (const auto& p : s.paragraphs)
            if (!p.code) paragraphs.push_back({&p, s.name == "DESCRIPTION"});
    }
    return paragraphs;
}

// Each parameter's first sentence: the page sets parameter names in
// italics; a plain mention counts only in DESCRIPTION, when no italic
// one exists. One pass over the paragraphs for all names.
std::map<std::string, std::string> describeParameters(const RoffSection& synopsisSection,
                                                      const std::vector<Para>& paragraphs,
                                                      const std::set<std::string>& parameterNames) {
    // Three passes, from the surest source to the weakest, and a name once described is left alone
    // by those after it: lists under the prototypes, then sentences that name an italic word, then
    // plain mentions in DESCRIPTION. A name found by none has no entry.
    std::map<std::string, std::string> described;
    // Some pages list the parameters under the prototypes, each name on a
    // line of its own with its description indented below it.
    for (const auto& p : synopsisSection.paragraphs) {
        // A list entry needs a line for the name and at least one for the text.
        if (p.lines.size() < 2) continue;
        std::string name = trimmed(p.lines[0]);
        if (!parameterNames.count(name) || described.count(name)) continue;
        std::string rest;
        bool indented = true;
        for (std::size_t k = 1; k < p.lines.size(); ++k) {
            if (p.lines[k].empty()) continue;
            // One line that starts at the margin rejects the paragraph, since it is then more
            // likely running text or a declaration; empty lines do not matter.
            indented = indented && isBlank(p.lines[k][0]);
            rest += " " + p.lines[k];
        }
        std::vector<std::string> sentences = sentencesOf(trimmed(rest));
        if (indented && !sentences.empty() && !looksLikeCode(sentences[0])) described[name] = oneLine(sentences[0]);
    }
    // Each paragraph is cut into sentences once, when first needed.
    std::vector<std::optional<std::vector<std::string>>> sentenceCache(paragraphs.size());
    // The cache has its final size from the start, so the returned references stay valid while
    // other paragraphs are filled in. The last pass uses the same sentences again without cutting
    // them twice.
    auto paragraphSentences = [&](std::size_t i) -> const std::vector<std::string>& {
        if (!sentenceCache[i]) {
            const RoffParagraph& p = *paragraphs[i].paragraph;
            std::string text = p.text();
            if (!p.tags.empty()) {
                // The tag goes in front so that the first sentence of an item tagged with a
                // parameter also contains that parameter's name, which hasWord needs to find it.
                std::string tagText;
                for (const auto& t : p.tags) tagText += t + " ";
                text = tagText + text;
            }
            sentenceCache[i] = sentencesOf(text);
        }
        return *sentenceCache[i];
    };
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const RoffParagraph& p = *paragraphs[i].paragraph;
        std::vector<std::string> wanted;
        std::set<std::string> seen;
        for (const auto& w : p.italicWords)
            if (parameterNames.count(w) && !described.count(w) && seen.insert(w).second) wanted.push_back(w);
        if (wanted.empty()) continue;
        const std::vector<std::string>& sentences = paragraphSentences(i);
        for (const auto& name : wanted) {
            for (const auto& sentence : sentences) {
                // An italic word only makes the paragraph a candidate; the sentence must hold the
                // name as a whole word and be prose. If none does, the name stays open for a later
                // paragraph.
                if (!looksLikeCode(sentence) && hasWord(sentence, name)) {
                    described[name] = oneLine(sentence);
                    break;
                }
            }
        }
    }
    // `described` receives only keys taken from parameterNames, so equal sizes mean that nothing
    // is left to look for and the costliest pass can be skipped.
    if (described.size() < parameterNames.size()) {
        // Only words as long as some parameter's name can be one.
        std::size_t shortest = std::string::npos, longest = 0;
        for (const auto& n : parameterNames) {
            shortest = std::min(shortest, n.size());
            longest = std::max(longest, n.size());
        }
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            if (!paragraphs[i].description) continue;
            for (const auto& sentence : paragraphSentences(i)) {
                if (looksLikeCode(sentence)) continue;
                for (std::size_t at = 0, n = sentence.size(); at < n;) {
                    while (at < n && !isWordChar(sentence[at])) ++at;
                    std::size_t end = at;
                    while (end < n && isWordChar(sentence[end])) ++end;
                    std::size_t length = end - at;
                    // The length test spares a copy and a lookup for words that cannot match: with
                    // parameters fd and flags only lengths 2 to 5 are tried, and "descriptor" is
                    // passed over.
                    if (length > 0 && length >= shortest && length <= longest) {
                        std::string word = sentence.substr(at, length);
                        if (parameterNames.count(word) && !described.count(word)) described[word] = oneLine(sentence);
                    }
                    at = end;
                }
            }
        }
    }

    return described;
}

// Constants the page lists as a parameter's values: tagged paragraphs of
// DESCRIPTION under the paragraph that names the parameter, and inline
// lists after "one of" in a sentence that names it. True when the page
// lists two or more.
bool offeredValues(const RoffDocument& page, const std::set<std::string>& parameterNames,
                   std::map<std::string, std::vector<Offered>>& offered) {
    // Values already offered, by parameter. The first mention fixes both the description and the
    // joining; a later one for the same parameter is dropped.
    std::map<std::string, std::set<std::string>> offeredNames;
    auto offer = [&](const std::string& parameter, const std::string& value, const std::string& description,
                     Join join) {
        if (offeredNames[parameter].insert(value).second)
            offered[parameter].push_back({value, description, decideXor(join, value)});
    };
    if (const RoffSection* s = page.section("DESCRIPTION")) {
        // Per .RS depth: the parameter the next list is for (named by the last
        // paragraph before it), and the one the list being read is for.
        struct Target {
            std::string name;
            Join join = Join::Unsaid;
            // Differs from an empty name, which means that nothing is known yet and an outer
            // lead-in may still apply. With this set, the search outwards stops.
            bool none = false;  // the list is for something that is no parameter
        };
        std::vector<Target> leadIn(1), current(1);
        // Grows the list as deeper levels turn up. The reference holds only until that same list
        // is resized again.
        auto at = [](std::vector<Target>& v, int depth) -> Target& {
            if (static_cast<int>(v.size()) <= depth) v.resize(depth + 1);
            return v[depth];
        };
        int listed = 0;
        for (const auto& p : s->paragraphs) {
            if (p.code) continue;
            std::vector<std::string> constants = constantsOfTags(p.tags);
            if (constants.empty()) {
                if (!p.tags.empty()) continue;  // a tagged paragraph of other things
                // "flags must include one of the following access modes:
                // O_RDONLY, O_WRONLY, or O_RDWR."
                int boldConstants = 0;
                for (const auto& w : p.boldWords) boldConstants += isConstantName(w);
                bool namesParameter = std::any_of(p.italicWords.begin(), p.italicWords.end(),
                                                  [&](const std::string& w) { return parameterNames.count(w) > 0; });
                std::vector<std::string> sentences;
                // Left empty unless the paragraph has two bold constants and an italic parameter,
                // so ordinary paragraphs skip the loop and go on to serve as lead-ins.
                if (boldConstants >= 2 && namesParameter) sentences = sentencesOf(p.text());
                for (std::size_t k = 0; k < sentences.size(); ++k) {
                    std::string l = lower(sentences[k]);
                    std::size_t oneOf = l.find("one of");
                    if (oneOf == std::string::npos) oneOf = l.find("either");
                    if (oneOf == std::string::npos) continue;
                    std::string parameter;
                    // The parameter has to stand before the phrase, and the last fitting one in
                    // the order of the italic words is kept. One named only behind the list is not
                    // taken as its owner.
                    for (const auto& w : p.italicWords)
                        if (parameterNames.count(w) && hasWord(sentences[k].substr(0, oneOf), w)) parameter = w;
                    if (parameter.empty()) continue;
                    std::string listText = sentences[k].substr(oneOf);
                    // sentencesOf cuts at the ':' of a lead-in, so the constants themselves sit in
                    // the next sentence.
                    if (!listText.empty() && listText.back() == ':' && k + 1 < sentences.size())
                        listText += " " + sentences[k + 1];
                    std::vector<std::string> inline_;
                    std::set<std::string> seen;
                    for (const auto& w : p.boldWords)
                        if (isConstantName(w) && !seen.count(w) && hasWord(listText, w)) {
                            seen.insert(w);
                            inline_.push_back(w);
                        }
                    // A single constant after "one of" or "either" is no choice, so the sentence
                    // is passed over.
                    if (inline_.size() < 2) continue;
                    Join join = joinOfLeadIn(sentences[k]);
                    // Inline constants have no text of their own, so they share the phrase. For
                    // "flags must include one of the following access modes: O_RDONLY, O_WRONLY,
                    // or O_RDWR." the three get "one of the following access modes" and, through
                    // "one of the", count as pick-one.
                    std::string what = oneLine(sentences[k].substr(oneOf));
                    while (!what.empty() && (what.back() == ':' || what.back() == '.')) what.pop_back();
                    for (const auto& c : inline_) offer(parameter, c, what, join);
                    listed += static_cast<int>(inline_.size());
                }
                // More text of a list item introduces only a list nested in it.
                int depth = p.continuation ? p.depth + 1 : p.depth;
                // Records what the next list at this depth is for. Deeper lead-ins are dropped, as
                // are the lists in progress at this depth and below, so the next list has to look
                // up its target afresh instead of keeping the previous one.
                auto lead = [&](Target t) {
                    at(leadIn, depth) = std::move(t);
                    leadIn.resize(depth + 1);
                    if (static_cast<int>(current.size()) > depth) current.resize(depth);
                };
                std::string text = trimmed(p.text());
                // A lead-in ending in ':' whose word closest to the list is
                // no parameter ("the value returned in d_type:", "The
                // typeflag argument passed to fn() is one of:") introduces
                // values of something else.
                if (!text.empty() && text.back() == ':') {
                    std::string closest;
                    // Header names and function mentions are no such word.
                    for (auto w = p.italicWords.rbegin(); w != p.italicWords.rend() && closest.empty(); ++w)
                        if (std::all_of(w->begin(), w->end(), isWordChar) && text.find(*w + "()") == std::string::npos)
                            closest = *w;
                    if (!closest.empty() && !parameterNames.count(closest)) {
                        // The empty name with `none` set keeps the list that follows from being
                        // given to a parameter of an enclosing level.
                        lead({"", Join::Unsaid, true});
                        continue;
                    }
                }
                // The parameter named last is the one closest to the list.
                for (auto w = p.italicWords.rbegin(); w != p.italicWords.rend(); ++w) {
                    if (!parameterNames.count(*w)) continue;
                    lead({*w, joinOfLeadIn(text)});
                    break;
                }
                continue;
            }
            // Counted before the target is known, so constants that belong to no parameter still
            // show that the page lists values.
            listed += static_cast<int>(constants.size());
            // The target found is copied into `current`, so later items of the same list reuse it.
            // For a list at depth 1 whose lead-in is at depth 0, the search finds nothing at 1,
            // then takes the one at 0. Growing leadIn on the way does not disturb this reference,
            // which lies in the other list.
            Target& target = at(current, p.depth);
            // A list indented under its lead-in (.RS) takes the lead-in above it.
            for (int d = p.depth; target.name.empty() && !target.none && d >= 0; --d) target = at(leadIn, d);
            if (target.name.empty()) continue;
            std::vector<std::string> body = sentencesOf(p.text());
            std::string description = body.empty() ? "" : oneLine(body[0]);
            // An item without text still gets a description, so its value is not shown bare.
            if (description.empty()) description = "listed on the page";
            for (const auto& c : constants) offer(target.name, c, description, target.join);
        }
        return listed >= 2;
    }

    return false;
}

// The record of one prototype, with the page's fields.
PageFunction makeRecord(const Prototype& p, const PageFields& f, const std::string& pageName,
                        FunctionTexts& standardsText, FunctionTexts& returnText,
                        std::map<std::string, std::string>& versionOf,
                        std::map<std::string, std::string>& returnSentenceOf, ImportCounts& counts) {
    // The description starts from the text of an entry that has just its key; the setters below
    // fill in the rest.
    PageFunction out{FunctionDescription("[@Key]" + p.name + "\n"), 0, {}};
    FunctionDescription& d = out.description;
    bool own = lower(p.name) == f.pageBase || lower(p.name) == f.title;
    // The cap of 999 keeps the two groups apart: a function on its own page ranks from 1 to 999,
    // on another page from 1001 to 1999. open on its own page with three names gets 3, and a
    // function beside it 1003.
    out.rank = (own ? 0 : 1000) + std::min(f.namesOnPage, 999);
    d.setFunction(f.summary);
    std::string standardsAbout = standardsText.about(p.name);
    // Cached by the text and not by the function, so functions for which FunctionTexts gives the
    // same passage have it searched once. An empty result is stored as well.
    auto version = versionOf.find(standardsAbout);
    if (version == versionOf.end())
        version = versionOf.emplace(standardsAbout, versionFromStandards(standardsAbout)).first;
    if (!version->second.empty()) d.setVersion(version->second);
    std::string returnValue = returnText.about(p.name);
    d.setFailTest(failTestFor(p.returnType, returnValue));
    d.setSeeAlso(f.seeAlso);
    d.setNotes(pageName);
    d.setIncludes(f.includes);
    d.setReturnType(oneLine(p.returnType));
    // A void function gets no return description, even where the page's text for it is not empty.
    if (p.returnType != "void") {
        auto sentence = returnSentenceOf.find(returnValue);
        if (sentence == returnSentenceOf.end()) {
            std::string first;
            // The first sentence that is prose. When there is none the empty string is cached too,
            // so the text is not cut again for the next function.
            for (const auto& s : sentencesOf(returnValue)) {
                if (looksLikeCode(s)) continue;
                first = oneLine(s);
                break;
            }
            sentence = returnSentenceOf.emplace(returnValue, first).first;
        }
        d.setReturnDescription(sentence->second);
    }
    bool anyDescribed = false;
    bool allDescribed = true;
    bool anyOffered = false;
    // Arguments are numbered from 1 and the number stays below kMaxArguments; parameters beyond
    // that are left out of the record and of the figures worked out in this loop.
    for (std::size_t i = 0; i < p.parameters.size() && i + 1 < FunctionDescription::kMaxArguments; ++i) {
        const PrototypeParameter& q = p.parameters[i];
        int index = static_cast<int>(i) + 1;
        d.insertArgument(index);
        ArgumentEntry* a = d.argument(index);
        a->setType(oneLine(q.type));
        // A parameter the prototype leaves unnamed is named by its place.
        std::string name = q.name.empty() ? "arg" + std::to_string(index) : q.name;
        a->setName(name);
        std::string description;
        // For a raw system call the first parameter is the call's number, which gets a fixed text
        // instead of one looked up by name.
        bool number = p.systemCall && i == 0;
        if (q.name == "...") {
            description = "further arguments, as the format or command needs";
        } else if (number) {
            description = "the system call's number: syscall() makes the call";
        } else if (!q.name.empty()) {
            auto known = f.described.find(q.name);
            if (known != f.described.end()) description = known->second;
        }
        // The two fixed texts above are not the page's merit, so they do not enter the figures on
        // described parameters.
        if (q.name != "..." && !number) {
            if (description.empty()) allDescribed = false;
            else anyDescribed = true;
        }
        a->setDescription(description);
        // Looked up by the name in the prototype, not by the "arg1" style name made above, because
        // the page can only speak of names it prints.
        auto values = f.offered.find(q.name);
        if (values != f.offered.end()) {
            for (const auto& v : values->second) a->appendAlternative({v.value, v.description, v.isXor});
            anyOffered = anyOffered || !values->second.empty();
        }
    }
    // Counted here, once per record built, so forms dropped as repeats do not enter these
    // counters.
    if (p.variadic) ++counts.variadic;
    if (p.functionPointer) ++counts.functionPointerParameters;
    if (p.restrictDropped) ++counts.restrictDropped;
    if (p.arrayAdjusted) ++counts.arraysAdjusted;
    if (p.unnamedParameter) ++counts.unnamedParameters;
    if (p.untypedArgument) ++counts.untypedArguments;
    if (p.systemCall) ++counts.systemCalls;
    bool withParameters = !p.parameters.empty();
    // A function without parameters leaves the loop with allDescribed still true, so the figures
    // below also ask for withParameters.
    out.figures.withParameters = withParameters;
    out.figures.describedParameter = withParameters && anyDescribed;
    out.figures.allParametersDescribed = withParameters && allDescribed;
    out.figures.onPageListingConstants = f.listsConstants;
    out.figures.withAlternatives = f.listsConstants && anyOffered;
    return out;
}

// The declarations of one paragraph laid out as written.
Synopsis declarationsOf(const RoffParagraph& paragraph) {
    // The paragraph is wrapped in a section of its own so that readSynopsis, which takes whole
    // sections, can split it.
    RoffSection one{"", {paragraph}};
    return readSynopsis(one);
}

// Functions the NAME section gives that the SYNOPSIS does not declare,
// declared further on ("Since glibc 2.2, glibc supports ... int
// feenableexcept(int excepts);", or in an example).
void addLaterDeclarations(const RoffDocument& page, const RoffSection* synopsisSection,
                          const std::set<std::string>& pageNames, std::vector<Prototype>& prototypes,
                          ImportCounts& counts) {
    // Works only on names still without a prototype, so it must run after readPrototypes; run
    // earlier, it could add a function that the SYNOPSIS declares as well.
    std::set<std::string> missing = pageNames;
    for (const auto& p : prototypes) missing.erase(p.name);
    if (missing.empty()) return;
    bool after = false;
    for (const auto& section : page.sections()) {
        if (&section == synopsisSection) {
            after = true;
            continue;
        }
        if (!after) continue;
        for (const auto& paragraph : section.paragraphs) {
            // Running text is skipped: declarations are looked for where the page sets lines as
            // written, example code included.
            if (!paragraph.noFill) continue;
            for (const auto& declaration : declarationsOf(paragraph).declarations) {
                Prototype p;
                if (parsePrototype(declaration, p) != PrototypeStatus::Ok || !missing.count(p.name)) continue;
                // Erasing the name makes the first usable declaration win. It also prevents a
                // second record of the same name.
                missing.erase(p.name);
                ++counts.functionsDeclared;
                // importPage has counted the declarations of the SYNOPSIS only, so one found later
                // is added here.
                ++counts.declarations;
                prototypes.push_back(std::move(p));
            }
            if (missing.empty()) return;
        }
    }
}

// A page that lists its functions in its body (rpc(3), xdr(3)): each
// prototype block with the text below it, up to the next block, is read as
// a page of its own, with the page's include and its other sections.
std::vector<PageFunction> importListPage(const RoffDocument& page, const RoffSection& list, const std::string& pageName,
                                         ImportCounts& counts) {
    std::string include;
    std::string all = list.text();
    // Takes the first name in angle brackets that ends in ".h" and holds no blank, which sorts out
    // comparisons in the text. The closing bracket must be more than three places on, so "<x.h>"
    // is the shortest accepted. A missing blank gives npos, which is greater than any position.
    for (std::size_t open = all.find('<'); open != std::string::npos && include.empty(); open = all.find('<', open + 1)) {
        std::size_t close = all.find('>', open);
        if (close != std::string::npos && close > open + 3 && all.compare(close - 2, 2, ".h") == 0 &&
            all.find(' ', open) > close)
            include = all.substr(open, close - open + 1);
    }
    struct Group {
        const RoffParagraph* declarations;
        std::vector<RoffParagraph> text;
    };
    std::vector<Group> groups;
    for (const auto& paragraph : list.paragraphs) {
        // A block laid out as written starts a group only if it holds at least one declaration
        // that parses; otherwise it is kept as text of the current group.
        if (paragraph.noFill && !paragraph.code) {
            bool declares = false;
            for (const auto& declaration : declarationsOf(paragraph).declarations) {
                Prototype p;
                declares = declares || parsePrototype(declaration, p) == PrototypeStatus::Ok;
            }
            if (declares) {
                groups.push_back({&paragraph, {}});
                continue;
            }
        }
        // Text before the first prototype block belongs to no function and is dropped here.
        if (!groups.empty()) groups.back().text.push_back(paragraph);
    }
    std::vector<PageFunction> records;
    for (auto& group : groups) {
        // Taken before group.text is moved into the new sections below, after which it must not be
        // read.
        std::string summary;
        for (const auto& p : group.text) {
            std::vector<std::string> sentences = sentencesOf(p.text());
            if (!sentences.empty()) {
                summary = sentences.front();
                break;
            }
        }
        RoffParagraph name;
        // The " - " lets readPageFields split this line as it does a real NAME section, so each
        // group gets its own summary.
        name.lines.push_back(pageName + " - " + summary);
        RoffParagraph includes;
        if (!include.empty()) includes.lines.push_back("#include " + include);
        std::vector<RoffSection> sections = {{"NAME", {name}}, {"SYNOPSIS", {includes, *group.declarations}},
                                             {"DESCRIPTION", std::move(group.text)}};
        // The list itself is left out, as the group's own part replaces it, and so is the page's
        // NAME. Sections such as RETURN VALUE are repeated for each group, so they serve the
        // functions of all groups.
        for (const auto& s : page.sections())
            if (&s != &list && s.name != "NAME") sections.push_back(s);
        RoffDocument one = RoffDocument::ofSections(page.title(), page.sectionNumber(), std::move(sections));
        // The page built here has a SYNOPSIS, so importPage takes its ordinary path and does not
        // come back to this function.
        std::vector<PageFunction> found = importPage(one, pageName, counts);
        for (auto& f : found) records.push_back(std::move(f));
    }
    if (records.empty()) ++counts.pagesWithoutPrototypes;
    return records;
}

}  // namespace

// The first matching paragraph decides, and an empty result means that no such statement was
// found. The NAME and SYNOPSIS sections and example code are not searched.
std::string forcedBuildHint(const RoffDocument& page) {
    for (const auto& section : page.sections()) {
        if (section.name == "NAME" || section.name == "SYNOPSIS") continue;
        for (const auto& paragraph : section.paragraphs) {
            if (paragraph.code) continue;
            // Read for every page, so matched as the pages write it, not lowered first.
            std::string text = paragraph.text();
            auto has = [&](const char* phrase) { return text.find(phrase) != std::string::npos; };
            // "... don't expose" and "... do not expose" alike.
            if (has("t expose the function declaration")) return "the C library's headers no longer declare it";
            // Both conditions must hold in the same paragraph. The phrase starts at "here" so that
            // "There" and "there" both match without changing case.
            if (has("glibc") && (has("here is no glibc wrapper") || has("no libc or glibc support")))
                return "no glibc wrapper";
        }
    }
    return "";
}

std::string buildHint(const RoffDocument& page, bool libraryToo) {
    std::vector<std::string> hints;
    // Hints keep the order in which they are found, and an equal one is added once, so a page that
    // repeats itself does not repeat the hint.
    auto add = [&](std::string hint) {
        if (!hint.empty() && std::find(hints.begin(), hints.end(), hint) == hints.end()) hints.push_back(std::move(hint));
    };
    // A library of its own: "Linux Key Management Utilities (libkeyutils, -lkeyutils)".
    if (const RoffSection* library = libraryToo ? page.section("LIBRARY") : nullptr) {
        std::string text = library->text();
        std::size_t flag = text.find("-l");
        std::string word;
        if (flag != std::string::npos)
            for (std::size_t i = flag; i < text.size() && (isWordChar(text[i]) || text[i] == '-'); ++i) word += text[i];
        // A bare "-l" is no library, and -lc and -lm are not worth a hint. The example above gives
        // "link with -lkeyutils".
        if (word.size() > 2 && word != "-lc" && word != "-lm") add("link with " + word);
    }
    static const char* const kArchitectures[] = {"s390", "PowerPC", "powerpc", "ia64", "IA-64", "i386", "x86-32",
                                                 "Alpha", "SPARC", "MIPS", "m68k", "ARM", "Blackfin", "Cell"};
    for (const auto& section : page.sections()) {
        if (section.name == "NAME" || section.name == "SYNOPSIS" || section.name == "SEE ALSO") continue;
        for (const auto& paragraph : section.paragraphs) {
            if (paragraph.code) continue;
            for (const auto& sentence : sentencesOf(paragraph.text())) {
                std::string l = lower(sentence);
                // Both glibc and a phrase of absence must occur in one sentence. A sentence that
                // mentions a wrapper is left out, as it may speak of the wrapper alone and not of
                // the function.
                if (l.find("glibc") != std::string::npos &&
                    (l.find("not in glibc") != std::string::npos || l.find("not provided") != std::string::npos ||
                     l.find("does not provide") != std::string::npos || l.find("not implemented") != std::string::npos ||
                     l.find("not supported") != std::string::npos || l.find("removed") != std::string::npos ||
                     l.find("no longer") != std::string::npos || l.find("not exported") != std::string::npos) &&
                    l.find("wrapper") == std::string::npos)
                    add(l.find("removed") != std::string::npos || l.find("no longer") != std::string::npos
                            ? "removed from glibc"
                            : "not in glibc");
                // "present only in kernels before Linux 2.6", "removed in Linux 2.6".
                for (const char* lead : {"removed in linux ", "before linux "}) {
                    std::size_t at = l.find(lead);
                    if (at == std::string::npos) continue;
                    // "Before Linux 2.0, the permitted range was ..." tells of an
                    // old behaviour, not of a call that is gone.
                    if (lead[0] == 'b' && l.rfind("only", at) == std::string::npos) continue;
                    // Reads the digits and dots after the phrase and drops final dots, which
                    // belong to the sentence: "present only in kernels before Linux 2.6." gives
                    // "removed in Linux 2.6". If no number follows, no hint is added.
                    std::size_t from = at + std::string(lead).size();
                    std::size_t end = from;
                    while (end < l.size() && (std::isdigit(static_cast<unsigned char>(l[end])) || l[end] == '.')) ++end;
                    while (end > from && l[end - 1] == '.') --end;
                    if (end > from) add("removed in Linux " + l.substr(from, end - from));
                }
                if (l.find("only on") != std::string::npos || l.find("specific to") != std::string::npos ||
                    l.find("available only") != std::string::npos || l.find("only available") != std::string::npos) {
                    // Matched in the original sentence, since these names are listed with their
                    // case. The first match in list order ends the search, so a sentence gives at
                    // most one such hint. The lower case in the hint makes "PowerPC" and "powerpc"
                    // the same, and `add` then keeps one.
                    for (const char* arch : kArchitectures)
                        if (hasWord(sentence, arch)) {
                            add(lower(arch) + " only");
                            break;
                        }
                }
            }
        }
    }
    std::string out;
    for (const auto& h : hints) out += (out.empty() ? "" : ", ") + h;
    return out;
}

// May return an empty list, in which case a counter tells why: not a C page, an alias, or a page
// without usable prototypes. Records come in SYNOPSIS order, followed by functions declared
// further on.
std::vector<PageFunction> importPage(const RoffDocument& page, const std::string& pageName, ImportCounts& counts) {
    std::vector<PageFunction> records;
    // Section 3 also holds the pages of Perl modules ("3pm", "3perl").
    const std::string& number = page.sectionNumber();
    if (number.find("pm") != std::string::npos || number.find("perl") != std::string::npos) {
        ++counts.notCPages;
        return records;
    }
    const RoffSection* synopsisSection = page.section("SYNOPSIS");
    if (!synopsisSection) {
        // Tried only when there is no plain SYNOPSIS, which is also what keeps the pages built by
        // importListPage from leading back here.
        if (const RoffSection* list = page.section("SYNOPSIS AND DESCRIPTION"))
            return importListPage(page, *list, pageName, counts);
        // A page that merely includes another has no functions of its own to miss, so it is
        // counted apart from the failures.
        if (!page.includedPage().empty()) ++counts.aliasPages;
        else ++counts.pagesWithoutPrototypes;
        return records;
    }
    Synopsis synopsis = readSynopsis(*synopsisSection);
    counts.declarations += static_cast<int>(synopsis.declarations.size());
    counts.functionLikeDefines += synopsis.functionLikeDefines;
    // Function-like defines count as declared functions although they give no record of their own
    // here.
    counts.functionsDeclared += synopsis.functionLikeDefines;
    std::set<std::string> pageNames = namesOfPage(page);
    std::vector<Prototype> prototypes = readPrototypes(synopsis, counts, pageNames);
    // After this step `prototypes` is final. The parameter names below are gathered from it, so a
    // function added later would have no descriptions.
    addLaterDeclarations(page, synopsisSection, pageNames, prototypes, counts);
    if (prototypes.empty()) {
        ++counts.pagesWithoutPrototypes;
        return records;
    }

    PageFields fields;
    readPageFields(page, pageName, synopsis, fields);
    std::vector<Para> paragraphs = proseParagraphs(page, synopsisSection);
    std::set<std::string> parameterNames;
    // The names of all prototypes go into one set so that the page's text is searched once and not
    // once per function. Unnamed parameters and "..." have no name to search for.
    for (const auto& p : prototypes)
        for (const auto& q : p.parameters)
            if (!q.name.empty() && q.name != "...") parameterNames.insert(q.name);
    fields.described = describeParameters(*synopsisSection, paragraphs, parameterNames);
    fields.listsConstants = offeredValues(page, parameterNames, fields.offered);

    // Most functions of a page share these texts: each is read once.
    FunctionTexts standardsText(fields.standards), returnText(fields.returnPieces);
    // Shared by the calls below and filled as they go. They are valid for this page only, as they
    // hold results worked out from its texts.
    std::map<std::string, std::string> versionOf, returnSentenceOf;
    for (const auto& p : prototypes)
        records.push_back(makeRecord(p, fields, pageName, standardsText, returnText, versionOf, returnSentenceOf, counts));
    return records;
}
