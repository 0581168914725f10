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

std::string oneLine(const std::string& s, std::size_t most = kMaxDescription) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (isBlank(c) || static_cast<unsigned char>(c) < 32) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    for (std::size_t pos; (pos = out.find("[@")) != std::string::npos;) out.replace(pos, 2, "[ @");
    if (out.size() > most) {
        std::size_t cut = out.rfind(' ', most - 3);
        out = out.substr(0, cut == std::string::npos || cut < most / 2 ? most - 3 : cut) + "...";
    }
    return out;
}

// Callers pass paragraph text, whose lines are already one line each.
std::string trimmed(const std::string& s) { return std::string(Trimmed(s)); }

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool hasWord(const std::string& text, const std::string& word) {
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        bool startOk = pos == 0 || !isWordChar(text[pos - 1]);
        bool endOk = pos + word.size() >= text.size() || !isWordChar(text[pos + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

std::string lower(const std::string& s) { return FoldedCase(s); }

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
        flush();
    }
    return out;
}

// The joining of values a lead-in paragraph describes.
bool leadInMeansOr(const std::string& text) {
    std::string t = lower(text);
    for (const char* hint : {"bitwise", "ored", "or of", "or more", "mask", "combination", "|", "or'ed", "or-ed"})
        if (t.find(hint) != std::string::npos) return true;
    return false;
}

std::string failTestFor(const std::string& returnType, const std::string& returnValue) {
    if (returnValue.empty() || returnType == "void") return "";
    std::string l = lower(returnValue);
    bool onError = l.find("error") != std::string::npos || l.find("fail") != std::string::npos;
    if (!onError) return "";
    if (returnType.find('*') != std::string::npos) {
        if (returnValue.find("MAP_FAILED") != std::string::npos) return "MAP_FAILED == ";
        if (hasWord(returnValue, "NULL")) return "NULL == ";
        return "";
    }
    if (returnValue.find("-1") != std::string::npos) return "-1 == ";
    if (hasWord(returnValue, "EOF")) return "EOF == ";
    if (l.find("negative value") != std::string::npos) return "0 > ";
    if (l.find("error number") != std::string::npos &&
        (l.find("return 0") != std::string::npos || l.find("returns 0") != std::string::npos ||
         l.find("zero") != std::string::npos))
        return "0 != ";
    return "";
}

}  // namespace

std::vector<std::string> sentencesOf(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        cur += text[i];
        char c = text[i];
        bool end = (c == '.' || c == '?' || c == '!' || c == ':') && (i + 1 == text.size() || text[i + 1] == ' ');
        // A label such as "wait():" does not end a sentence; a lead-in does.
        if (end && c == ':' && std::count(cur.begin(), cur.end(), ' ') < 2) end = false;
        // "e.g." and "i.e." do not end a sentence.
        if (end && c == '.' && cur.size() >= 4) {
            std::string tail = lower(cur.substr(cur.size() - 4));
            if (tail == "e.g." || tail == "i.e.") end = false;
        }
        if (end) {
            std::string s = trimmed(cur);
            if (!s.empty()) out.push_back(std::move(s));
            cur.clear();
        }
    }
    std::string s = trimmed(cur);
    if (!s.empty()) out.push_back(std::move(s));
    return out;
}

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
    if (dash != std::string::npos) {
        std::string head = w.substr(0, dash);
        if (head == "Linux" || head == "GNU" || head == "BSD") return head;
    }
    return "";
}

bool isNegation(const std::string& w) {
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
    for (const auto& sentence : sentencesOf(text)) {
        std::vector<std::string> words = wordsOf(sentence, true);
        bool denied = std::any_of(words.begin(), words.end(), isNegation);
        bool afterDenial = false;
        for (const auto& w : words) {
            if (isNegation(w)) afterDenial = true;
            if (afterDenial && (lower(w) == "but" || lower(w) == "however,")) denied = false;
            if (denied) continue;
            std::string found = standardOfWord(w);
            if (!found.empty()) return found;
        }
    }
    return "";
}

}  // namespace

std::string versionFromStandards(const std::string& text, const std::string& function) {
    std::string first = firstStandard(function.empty() ? text : FunctionTexts({text}).about(function));
    std::string out;
    for (char c : first) {
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':';
        if (static_cast<unsigned char>(c) >= 128) ok = false;
        char put = ok ? c : '.';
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

Join joinOfLeadIn(const std::string& text) {
    if (leadInMeansOr(text)) return Join::Or;
    std::string t = lower(text);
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
        bool match = star == std::string_view::npos
                         ? value == pattern
                         : value.size() >= pattern.size() - 1 && value.compare(0, star, pattern.substr(0, star)) == 0 &&
                               value.compare(value.size() - (pattern.size() - star - 1), std::string::npos,
                                             pattern.substr(star + 1)) == 0;
        if (match) return g.isXor;
    }
    return std::nullopt;
}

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
        if (p.code) continue;
        std::string piece;
        for (const auto& t : p.tags) piece += t + " ";
        piece += p.text();
        if (!trimmed(piece).empty()) pieces.push_back(trimmed(piece));
    }
    return pieces;
}

std::string baseName(const std::string& pageName) {
    std::size_t paren = pageName.find('(');
    return lower(paren == std::string::npos ? pageName : pageName.substr(0, paren));
}

}  // namespace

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
        if (!page.includedPage().empty()) ++counts.aliasPages;
        else ++counts.pagesWithoutPrototypes;
        return records;
    }
    Synopsis synopsis = readSynopsis(*synopsisSection);
    counts.declarations += static_cast<int>(synopsis.declarations.size());
    counts.functionLikeDefines += synopsis.functionLikeDefines;
    counts.functionsDeclared += synopsis.functionLikeDefines;

    // The prototypes, by name in SYNOPSIS order; a repeated name keeps its longest form.
    std::vector<Prototype> prototypes;
    std::map<std::string, std::size_t> prototypeIndex;
    for (const auto& declaration : synopsis.declarations) {
        Prototype p;
        PrototypeStatus status = parsePrototype(declaration, p);
        switch (status) {
            case PrototypeStatus::NotAFunction: ++counts.notFunctions; continue;
            case PrototypeStatus::UntypedArguments: ++counts.functionsDeclared; ++counts.untypedMacros; continue;
            case PrototypeStatus::FixedArgument: ++counts.functionsDeclared; ++counts.fixedArgumentForms; continue;
            case PrototypeStatus::ComplexDeclarator: ++counts.functionsDeclared; ++counts.complexDeclarators; continue;
            case PrototypeStatus::Unbalanced: ++counts.functionsDeclared; ++counts.unbalanced; continue;
            case PrototypeStatus::Ok: break;
        }
        auto [same, added] = prototypeIndex.try_emplace(p.name, prototypes.size());
        if (!added) {
            ++counts.repeatedInPage;
            Prototype& earlier = prototypes[same->second];
            if (p.parameters.size() > earlier.parameters.size()) earlier = std::move(p);
            continue;
        }
        ++counts.functionsDeclared;
        prototypes.push_back(std::move(p));
    }
    if (prototypes.empty()) {
        ++counts.pagesWithoutPrototypes;
        return records;
    }

    // Page-wide fields.
    std::string summary;
    int namesOnPage = 1;
    if (const RoffSection* name = page.section("NAME")) {
        std::string text = name->text();
        std::size_t dash = text.find(" - ");
        summary = oneLine(dash == std::string::npos ? text : text.substr(dash + 3));
        if (dash != std::string::npos)
            namesOnPage = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(dash), ','));
    }
    std::vector<std::string> standards;
    for (const char* heading : {"STANDARDS", "CONFORMING TO"}) {
        const RoffSection* s = page.section(heading);
        if (s && standards.empty()) standards = piecesOf(*s);
    }
    std::string seeAlso;
    if (const RoffSection* s = page.section("SEE ALSO")) {
        seeAlso = oneLine(s->text(), 1000);
        while (!seeAlso.empty() && (seeAlso.back() == '.' || seeAlso.back() == ' ')) seeAlso.pop_back();
    }
    std::string includes;
    for (const auto& inc : synopsis.includes) includes += (includes.empty() ? "" : " ") + inc;
    std::vector<std::string> returnPieces;
    if (const RoffSection* s = page.section("RETURN VALUE")) returnPieces = piecesOf(*s);
    std::string pageBase = baseName(pageName);
    std::string title = lower(page.title());

    // Every paragraph of prose after the SYNOPSIS, for the parameter descriptions.
    struct Para {
        const RoffParagraph* paragraph;
        bool description;  // in DESCRIPTION
    };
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
    std::set<std::string> parameterNames;
    for (const auto& p : prototypes)
        for (const auto& q : p.parameters)
            if (!q.name.empty() && q.name != "...") parameterNames.insert(q.name);

    // Each parameter's first sentence: the page sets parameter names in
    // italics; a plain mention counts only in DESCRIPTION, when no italic
    // one exists. One pass over the paragraphs for all names.
    std::map<std::string, std::string> described;  // parameter name -> sentence
    // Some pages list the parameters under the prototypes, each name on a
    // line of its own with its description indented below it.
    for (const auto& p : synopsisSection->paragraphs) {
        if (p.lines.size() < 2) continue;
        std::string name = trimmed(p.lines[0]);
        if (!parameterNames.count(name) || described.count(name)) continue;
        std::string rest;
        bool indented = true;
        for (std::size_t k = 1; k < p.lines.size(); ++k) {
            if (p.lines[k].empty()) continue;
            indented = indented && isBlank(p.lines[k][0]);
            rest += " " + p.lines[k];
        }
        std::vector<std::string> sentences = sentencesOf(trimmed(rest));
        if (indented && !sentences.empty() && !looksLikeCode(sentences[0])) described[name] = oneLine(sentences[0]);
    }
    // Each paragraph is cut into sentences once, when first needed.
    std::vector<std::optional<std::vector<std::string>>> sentenceCache(paragraphs.size());
    auto paragraphSentences = [&](std::size_t i) -> const std::vector<std::string>& {
        if (!sentenceCache[i]) {
            const RoffParagraph& p = *paragraphs[i].paragraph;
            std::string text = p.text();
            if (!p.tags.empty()) {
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
                if (!looksLikeCode(sentence) && hasWord(sentence, name)) {
                    described[name] = oneLine(sentence);
                    break;
                }
            }
        }
    }
    if (described.size() < parameterNames.size()) {
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            if (!paragraphs[i].description) continue;
            for (const auto& sentence : paragraphSentences(i)) {
                if (looksLikeCode(sentence)) continue;
                std::string word;
                auto take = [&] {
                    if (!word.empty() && parameterNames.count(word) && !described.count(word))
                        described[word] = oneLine(sentence);
                    word.clear();
                };
                for (char c : sentence) {
                    if (isWordChar(c)) word += c;
                    else take();
                }
                take();
            }
        }
    }

    // Constants the page lists as a parameter's values: tagged paragraphs of
    // DESCRIPTION under the paragraph that names the parameter, and inline
    // lists after "one of" in a sentence that names it.
    struct Offered {
        std::string value;
        std::string description;
        bool isXor;
    };
    std::map<std::string, std::vector<Offered>> offered;  // parameter name -> values
    std::map<std::string, std::set<std::string>> offeredNames;
    auto offer = [&](const std::string& parameter, const std::string& value, const std::string& description,
                     Join join) {
        if (offeredNames[parameter].insert(value).second)
            offered[parameter].push_back({value, description, decideXor(join, value)});
    };
    bool listsConstants = false;
    if (const RoffSection* s = page.section("DESCRIPTION")) {
        // Per .RS depth: the parameter the next list is for (named by the last
        // paragraph before it), and the one the list being read is for.
        struct Target {
            std::string name;
            Join join = Join::Unsaid;
            bool none = false;  // the list is for something that is no parameter
        };
        std::vector<Target> leadIn(1), current(1);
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
                if (boldConstants >= 2 && namesParameter) sentences = sentencesOf(p.text());
                for (std::size_t k = 0; k < sentences.size(); ++k) {
                    std::string l = lower(sentences[k]);
                    std::size_t oneOf = l.find("one of");
                    if (oneOf == std::string::npos) oneOf = l.find("either");
                    if (oneOf == std::string::npos) continue;
                    std::string parameter;
                    for (const auto& w : p.italicWords)
                        if (parameterNames.count(w) && hasWord(sentences[k].substr(0, oneOf), w)) parameter = w;
                    if (parameter.empty()) continue;
                    std::string listText = sentences[k].substr(oneOf);
                    if (!listText.empty() && listText.back() == ':' && k + 1 < sentences.size())
                        listText += " " + sentences[k + 1];
                    std::vector<std::string> inline_;
                    std::set<std::string> seen;
                    for (const auto& w : p.boldWords)
                        if (isConstantName(w) && !seen.count(w) && hasWord(listText, w)) {
                            seen.insert(w);
                            inline_.push_back(w);
                        }
                    if (inline_.size() < 2) continue;
                    Join join = joinOfLeadIn(sentences[k]);
                    std::string what = oneLine(sentences[k].substr(oneOf));
                    while (!what.empty() && (what.back() == ':' || what.back() == '.')) what.pop_back();
                    for (const auto& c : inline_) offer(parameter, c, what, join);
                    listed += static_cast<int>(inline_.size());
                }
                // More text of a list item introduces only a list nested in it.
                int depth = p.continuation ? p.depth + 1 : p.depth;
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
            listed += static_cast<int>(constants.size());
            Target& target = at(current, p.depth);
            // A list indented under its lead-in (.RS) takes the lead-in above it.
            for (int d = p.depth; target.name.empty() && !target.none && d >= 0; --d) target = at(leadIn, d);
            if (target.name.empty()) continue;
            std::vector<std::string> body = sentencesOf(p.text());
            std::string description = body.empty() ? "" : oneLine(body[0]);
            if (description.empty()) description = "listed on the page";
            for (const auto& c : constants) offer(target.name, c, description, target.join);
        }
        listsConstants = listed >= 2;
    }

    // Most functions of a page share these texts: each is read once.
    FunctionTexts standardsText(standards), returnText(returnPieces);
    std::map<std::string, std::string> versionOf, returnSentenceOf;
    for (const auto& p : prototypes) {
        PageFunction out{FunctionDescription("[@Key]" + p.name + "\n"), 0, {}};
        FunctionDescription& d = out.description;
        bool own = lower(p.name) == pageBase || lower(p.name) == title;
        out.rank = (own ? 0 : 1000) + std::min(namesOnPage, 999);
        d.setFunction(summary);
        std::string standardsAbout = standardsText.about(p.name);
        auto version = versionOf.find(standardsAbout);
        if (version == versionOf.end())
            version = versionOf.emplace(standardsAbout, versionFromStandards(standardsAbout)).first;
        if (!version->second.empty()) d.setVersion(version->second);
        std::string returnValue = returnText.about(p.name);
        d.setFailTest(failTestFor(p.returnType, returnValue));
        d.setSeeAlso(seeAlso);
        d.setNotes(pageName);
        d.setIncludes(includes);
        d.setReturnType(oneLine(p.returnType));
        if (p.returnType != "void") {
            auto sentence = returnSentenceOf.find(returnValue);
            if (sentence == returnSentenceOf.end()) {
                std::string first;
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
        for (std::size_t i = 0; i < p.parameters.size() && i + 1 < FunctionDescription::kMaxArguments; ++i) {
            const PrototypeParameter& q = p.parameters[i];
            int index = static_cast<int>(i) + 1;
            d.insertArgument(index);
            ArgumentSpec* a = d.argument(index);
            a->setType(oneLine(q.type));
            // A parameter the prototype leaves unnamed is named by its place.
            std::string name = q.name.empty() ? "arg" + std::to_string(index) : q.name;
            a->setName(name);
            std::string description;
            if (q.name == "...") {
                description = "further arguments, as the format or command needs";
            } else if (!q.name.empty()) {
                auto known = described.find(q.name);
                if (known != described.end()) description = known->second;
            }
            if (q.name != "...") {
                if (description.empty()) allDescribed = false;
                else anyDescribed = true;
            }
            a->setDescription(description);
            auto values = offered.find(q.name);
            if (values != offered.end()) {
                for (const auto& v : values->second) a->appendAlternative({v.value, v.description, v.isXor});
                anyOffered = anyOffered || !values->second.empty();
            }
        }
        if (p.variadic) ++counts.variadic;
        if (p.functionPointer) ++counts.functionPointerParameters;
        if (p.restrictDropped) ++counts.restrictDropped;
        if (p.arrayAdjusted) ++counts.arraysAdjusted;
        if (p.unnamedParameter) ++counts.unnamedParameters;
        bool withParameters = !p.parameters.empty();
        out.figures.withParameters = withParameters;
        out.figures.describedParameter = withParameters && anyDescribed;
        out.figures.allParametersDescribed = withParameters && allDescribed;
        out.figures.onPageListingConstants = listsConstants;
        out.figures.withAlternatives = listsConstants && anyOffered;
        records.push_back(std::move(out));
    }
    return records;
}
