#include "page_import.h"

#include "prototype.h"
#include "synopsis.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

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
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool hasWord(const std::string& text, const std::string& word) {
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        bool startOk = pos == 0 || !isWordChar(text[pos - 1]);
        bool endOk = pos + word.size() >= text.size() || !isWordChar(text[pos + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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

std::string versionFromStandards(const std::string& text) {
    // Pages about several functions name them first: "open(), creat() SVr4, ...".
    std::string first;
    std::string word;
    auto looksLikeStandard = [](const std::string& w) {
        for (char c : w)
            if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) return true;
        return false;
    };
    for (std::size_t i = 0; i <= text.size() && first.empty(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == ',' || c == ';' || c == '\t') {
            bool function = word.find('(') != std::string::npos || (!word.empty() && word.back() == ':');
            if (!word.empty() && !function && looksLikeStandard(word)) first = word;
            word.clear();
            continue;
        }
        word += c;
    }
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

std::vector<FunctionDescription> importPage(const RoffDocument& page, const std::string& pageName,
                                            ImportCounts& counts) {
    std::vector<FunctionDescription> records;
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
        auto same = std::find_if(prototypes.begin(), prototypes.end(), [&](const Prototype& q) { return q.name == p.name; });
        if (same != prototypes.end()) {
            ++counts.repeatedInPage;
            if (p.parameters.size() > same->parameters.size()) *same = p;
            continue;
        }
        ++counts.functionsDeclared;
        prototypes.push_back(p);
    }
    if (prototypes.empty()) {
        ++counts.pagesWithoutPrototypes;
        return records;
    }

    // Page-wide fields.
    std::string summary;
    if (const RoffSection* name = page.section("NAME")) {
        std::string text = name->text();
        std::size_t dash = text.find(" - ");
        summary = oneLine(dash == std::string::npos ? text : text.substr(dash + 3));
    }
    std::string version;
    for (const char* heading : {"STANDARDS", "CONFORMING TO"}) {
        const RoffSection* s = page.section(heading);
        if (s && version.empty()) version = versionFromStandards(s->text());
    }
    std::string seeAlso;
    if (const RoffSection* s = page.section("SEE ALSO")) {
        seeAlso = oneLine(s->text(), 1000);
        while (!seeAlso.empty() && (seeAlso.back() == '.' || seeAlso.back() == ' ')) seeAlso.pop_back();
    }
    std::string includes;
    for (const auto& inc : synopsis.includes) includes += (includes.empty() ? "" : " ") + inc;
    std::string returnValue;
    if (const RoffSection* s = page.section("RETURN VALUE")) returnValue = s->text();
    std::vector<std::string> returnSentences = sentencesOf(returnValue);

    // Every paragraph after the SYNOPSIS, for the parameter descriptions.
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
        for (const auto& p : s.paragraphs) paragraphs.push_back({&p, s.name == "DESCRIPTION"});
    }
    std::map<std::string, std::string> described;  // parameter name -> sentence
    auto describe = [&](const std::string& name) -> std::string {
        auto known = described.find(name);
        if (known != described.end()) return known->second;
        std::string found;
        // The page sets parameter names in italics; a plain mention counts
        // only in DESCRIPTION, when no italic one exists.
        for (int pass = 0; pass < 2 && found.empty(); ++pass) {
            for (const auto& para : paragraphs) {
                const RoffParagraph& p = *para.paragraph;
                bool italic = std::find(p.italicWords.begin(), p.italicWords.end(), name) != p.italicWords.end();
                if (pass == 0 ? !italic : !para.description) continue;
                std::string text = p.text();
                if (!p.tags.empty()) {
                    std::string tagText;
                    for (const auto& t : p.tags) tagText += t + " ";
                    text = tagText + text;
                }
                for (const auto& sentence : sentencesOf(text)) {
                    if (hasWord(sentence, name)) {
                        found = oneLine(sentence);
                        break;
                    }
                }
                if (!found.empty()) break;
            }
        }
        described[name] = found;
        return found;
    };

    // Constants listed in tagged paragraphs of DESCRIPTION, for the parameter
    // the paragraph before the list names.
    std::set<std::string> parameterNames;
    for (const auto& p : prototypes)
        for (const auto& q : p.parameters)
            if (!q.name.empty() && q.name != "...") parameterNames.insert(q.name);
    struct Offered {
        std::string value;
        std::string description;
        bool isXor;
    };
    std::map<std::string, std::vector<Offered>> offered;  // parameter name -> values
    bool listsConstants = false;
    if (const RoffSection* s = page.section("DESCRIPTION")) {
        // Per .RS depth: the parameter the next list is for (named by the last
        // paragraph before it), and the one the list being read is for.
        struct Target {
            std::string name;
            bool joinedWithOr = false;
        };
        std::vector<Target> leadIn(1), current(1);
        auto at = [](std::vector<Target>& v, int depth) -> Target& {
            if (static_cast<int>(v.size()) <= depth) v.resize(depth + 1);
            return v[depth];
        };
        int listed = 0;
        for (const auto& p : s->paragraphs) {
            std::vector<std::string> constants = constantsOfTags(p.tags);
            if (constants.empty()) {
                if (!p.tags.empty()) continue;  // a tagged paragraph of other things
                // The parameter named last is the one closest to the list.
                for (auto w = p.italicWords.rbegin(); w != p.italicWords.rend(); ++w) {
                    if (!parameterNames.count(*w)) continue;
                    // More text of a list item introduces only a list nested in it.
                    int depth = p.continuation ? p.depth + 1 : p.depth;
                    at(leadIn, depth) = {*w, leadInMeansOr(p.text())};
                    leadIn.resize(depth + 1);
                    if (static_cast<int>(current.size()) > depth) current.resize(depth);
                    break;
                }
                continue;
            }
            listed += static_cast<int>(constants.size());
            Target& target = at(current, p.depth);
            // A list indented under its lead-in (.RS) takes the lead-in above it.
            for (int d = p.depth; target.name.empty() && d >= 0; --d) target = at(leadIn, d);
            if (target.name.empty()) continue;
            std::vector<std::string> body = sentencesOf(p.text());
            std::string description = body.empty() ? "" : oneLine(body[0]);
            if (description.empty()) description = "listed on the page";
            auto& values = offered[target.name];
            for (const auto& c : constants) {
                bool seen = std::any_of(values.begin(), values.end(), [&](const Offered& o) { return o.value == c; });
                if (!seen) values.push_back({c, description, !target.joinedWithOr});
            }
        }
        listsConstants = listed >= 2;
    }

    for (const auto& p : prototypes) {
        FunctionDescription d("[@Key]" + p.name + "\n");
        d.setFunction(summary);
        if (!version.empty()) d.setVersion(version);
        d.setFailTest(failTestFor(p.returnType, returnValue));
        d.setSeeAlso(seeAlso);
        d.setNotes(pageName);
        d.setIncludes(includes);
        d.setReturnType(oneLine(p.returnType));
        if (p.returnType != "void" && !returnSentences.empty()) d.setReturnDescription(oneLine(returnSentences[0]));
        bool anyDescribed = false;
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
            std::string description = q.name == "..." ? "further arguments, as the format or command needs"
                                      : q.name.empty() ? ""
                                                       : describe(q.name);
            if (!description.empty() && q.name != "...") anyDescribed = true;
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
        if (!p.parameters.empty()) ++counts.withParameters;
        if (anyDescribed) ++counts.withDescribedParameter;
        if (listsConstants) {
            ++counts.onPagesListingConstants;
            if (anyOffered) ++counts.withAlternatives;
        }
        records.push_back(std::move(d));
    }
    return records;
}
