/*
 * Turns the source of a roff manual page into sections, paragraphs and lines of plain text.
 * RoffDocument::parse hands its own fields to a Builder, whose run() walks the source once and
 * sends each line to controlLine, textLine or tableLine. These share the builder's state: the open
 * paragraph, the fill line, the waiting tags and the fill and table modes. Text goes through
 * renderInline, which resolves escapes and can collect the italic and bold words. Text and
 * requests must arrive in source order, since strings, fonts of tags and paragraph breaks act on
 * what follows them.
 */
#include "roff_document.h"

#include <cctype>
#include <map>

namespace {

// A request's name against a literal, compared inline: most names are two letters.
inline bool is(std::string_view name, std::string_view literal) {
    if (name.size() != literal.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] != literal[i]) return false;
    return true;
}

// The C locale's blanks, without a library call per character.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Changes only ASCII letters; other bytes pass through. Section names are stored and looked up
// through this function, so both sides must keep using the same rule.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return out;
}

// Runs of blanks become one, none at either end, in place.
void collapseInPlace(std::string& s) {
    // The write position w cannot overtake the read position, because a blank is written only
    // after at least one was read. "  a  b " becomes "a b": leading blanks find w at 0 and set
    // nothing, and a trailing blank stays noted but is never written.
    std::size_t w = 0;
    bool blank = false;
    for (char c : s) {
        if (isBlank(c)) {
            blank = w != 0;
            continue;
        }
        if (blank) s[w++] = ' ';
        blank = false;
        s[w++] = c;
    }
    s.resize(w);
}

std::string collapse(std::string_view s) {
    std::string out(s);
    collapseInPlace(out);
    return out;
}

// The character a named glyph stands for; unknown glyphs vanish.
std::string glyph(std::string_view name) {
    // Built once, on the first call. Keys and values are views of string literals, so a lookup
    // copies nothing. A key listed twice keeps its first entry.
    static const std::map<std::string_view, std::string_view> glyphs = {
        {"em", "-"}, {"en", "-"}, {"hy", "-"}, {"mi", "-"}, {"aq", "'"}, {"oq", "'"}, {"cq", "'"},
        {"dq", "\""}, {"lq", "\""}, {"rq", "\""}, {"Fo", "\""}, {"Fc", "\""}, {"bu", "*"}, {"co", "(c)"},
        {"rg", "(R)"}, {"tm", "(TM)"}, {"ti", "~"}, {"ha", "^"}, {"rs", "\\"}, {"pl", "+"}, {"mu", "x"},
        {">=", ">="}, {"<=", "<="}, {"!=", "!="}, {"==", "=="}, {"ga", "`"}, {"sq", "'"}, {"->", "->"},
        {"<-", "<-"}, {"de", " degrees"}, {"R", "(R)"}, {"Tm", "(TM)"}, {"ul", "_"}, {"ba", "|"},
        {"or", "|"}, {"sl", "/"}, {"lB", "["}, {"rB", "]"}, {"lC", "{"}, {"rC", "}"}, {"la", "<"}, {"ra", ">"},
        // Strings pages define for themselves, when the definition was not read.
        {"Aq", "'"}, {"lq", "\""}, {"rq", "\""},
        // Typographic quotes and dashes named by their code point.
        {"u2018", "'"}, {"u2019", "'"}, {"u201C", "\""}, {"u201D", "\""}, {"u2013", "-"}, {"u2014", "-"},
    };
    // An empty result makes an unknown glyph disappear from the text without an error.
    auto it = glyphs.find(name);
    return it == glyphs.end() ? std::string() : std::string(it->second);
}

// Reads the name after an escape letter: "(xx", "[name]" or one character.
std::string_view escapeName(std::string_view text, std::size_t& i) {
    // Leaves i just past the name. For "(em" the name is "em" and i moves by 3; a name cut short
    // by the end of the text is returned as far as it goes, with i at the end.
    if (i >= text.size()) return {};
    if (text[i] == '(') {
        std::string_view name = text.substr(i + 1, 2);
        i += 1 + name.size();
        return name;
    }
    if (text[i] == '[') {
        std::size_t close = text.find(']', i);
        // Without a closing bracket the whole remainder counts as the name, so the caller's loop
        // still moves forward and ends.
        if (close == std::string_view::npos) close = text.size();
        std::string_view name = text.substr(i + 1, close - i - 1);
        i = close < text.size() ? close + 1 : close;
        return name;
    }
    return text.substr(i++, 1);
}

struct Line {
    std::string text;
    bool control = false;
};

// Splits a macro's arguments: blank-separated words or "double quoted" ones,
// a doubled quote inside quotes standing for one quote.
std::vector<std::string> macroArguments(std::string_view rest) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = rest.size();
    while (i < n) {
        while (i < n && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        if (i >= n) break;
        // The argument is added before its text is read, so "" yields an empty argument instead of
        // none. The reference holds until the next emplace_back, which comes only in the next
        // round.
        std::string& arg = args.emplace_back();
        if (rest[i] == '"') {
            ++i;
            // Runs without quotes or escapes are copied whole.
            while (i < n) {
                std::size_t run = i;
                while (run < n && rest[run] != '"' && rest[run] != '\\') ++run;
                arg.append(rest.data() + i, run - i);
                i = run;
                if (i >= n) break;
                if (rest[i] == '"') {
                    // The input "a ""b""" in quotes gives the single argument a "b": each doubled
                    // quote adds one quote and the scan goes on, while a lone quote ends the
                    // argument.
                    if (i + 1 < n && rest[i + 1] == '"') {
                        arg += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // An escape and the character after it, as written.
                std::size_t take = i + 1 < n ? 2 : 1;
                // The escape stays unresolved here, because renderInline interprets it later.
                // Taking two characters at once also keeps an escaped quote from ending the
                // argument.
                arg.append(rest.data() + i, take);
                i += take;
            }
        } else {
            // An escape counts as two characters, so a backslash followed by a blank does not
            // split the word. A backslash that ends the text counts as one, which keeps end within
            // range.
            std::size_t end = i;
            while (end < n && rest[end] != ' ' && rest[end] != '\t') end += rest[end] == '\\' && end + 1 < n ? 2 : 1;
            arg.assign(rest.data() + i, end - i);
            i = end;
        }
    }
    return args;
}

// Wraps text in a font change so that renderInline sees the italics.
void appendInFont(std::string& out, char font, std::string_view text) {
    // The closing change to R keeps the font from reaching text appended after it.
    out += "\\f";
    out += font;
    out += text;
    out += "\\fR";
}

class Builder {
public:
    // The builder keeps references and writes straight into the caller's objects, so they must
    // outlive it.
    explicit Builder(std::string& title, std::string& number, std::string& included, std::vector<RoffSection>& sections)
        : title_(title), number_(number), included_(included), sections_(sections) {}

    void run(std::string_view source);

private:
    void controlLine(std::string_view line);
    void textLine(const std::string& roffText);
    void breakParagraph();
    RoffParagraph& paragraph();
    void tableLine(std::string_view line);
    void endTable();
    std::string render(std::string_view text, std::vector<std::string>* italics = nullptr,
                       std::vector<std::string>* bold = nullptr) const {
        return RoffDocument::renderInline(text, italics, &strings_, bold);
    }
    bool condition(std::string_view text) const;

    std::string& title_;
    std::string& number_;
    std::string& included_;
    std::vector<RoffSection>& sections_;
    // Chooses where textLine puts its text: directly into the paragraph's lines when true, into
    // fillLine_ when false.
    bool noFill_ = false;
    bool example_ = false;       // inside .EX/.EE
    bool open_ = false;          // a paragraph is being filled
    int tagLinesWanted_ = 0;     // .TP/.TQ: the next text line is a tag
    std::string fillLine_;       // fill mode: the output line being built
    // Tags read but not yet attached to a paragraph. The list is empty while a paragraph is open,
    // because code that adds a tag closes the paragraph first.
    std::vector<std::string> pendingTags_;
    // tbl
    bool inTable_ = false;
    bool tableFormatDone_ = false;
    char tableTab_ = '\t';
    // Finished cells of the current row. They outlast one input line when a text block is open,
    // and flushRow empties them.
    std::vector<std::string> tableCells_;
    std::string tableCell_;
    bool inTextBlock_ = false;
    bool skippingDefinition_ = false;
    int depth_ = 0;               // .RS nesting
    // Set by an .IP without a real tag and used up by the next paragraph that opens.
    bool nextContinuation_ = false;
    RoffDocument::Strings strings_;  // .ds definitions
    bool lastIfElseTaken_ = true;    // the branch .ie took, for its .el
    int requestDepth_ = 0;           // .ie/.if bodies run as requests of their own
};

// The conditions pages test: the formatter (groff, so \n(.g holds), the
// output kind (a terminal: n), a number. Anything else counts as false.
bool Builder::condition(std::string_view text) const {
    // The negation is taken off first and applied to the result: "n" is true and "!n" false, while
    // the unknown "t" is false and so "!t" true. For a number only the first digit counts, so "0"
    // is false and "1" true.
    bool negate = !text.empty() && text[0] == '!';
    if (negate) text.remove_prefix(1);
    bool value = false;
    if (text == "n" || text == "\\n(.g" || text == "\\n[.g]") value = true;
    else if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) value = text[0] != '0';
    return negate ? !value : value;
}

// Returns the open paragraph, or opens one that takes over the waiting tags, depth and modes.
// Because of this, modes must be set before the first text arrives. The reference is good only
// until another paragraph or section is added.
RoffParagraph& Builder::paragraph() {
    // Text before the first heading needs a home, so it gets a section with an empty name.
    if (sections_.empty()) sections_.push_back({"", {}});
    auto& paragraphs = sections_.back().paragraphs;
    if (!open_) {
        paragraphs.push_back({});
        paragraphs.back().tags = std::move(pendingTags_);
        paragraphs.back().depth = depth_;
        // A waiting tag wins over the continuation mark: a paragraph with a tag of its own starts
        // a new item.
        paragraphs.back().continuation = nextContinuation_ && paragraphs.back().tags.empty();
        paragraphs.back().code = example_;
        paragraphs.back().noFill = noFill_;
        // A moved-from vector has no promised content, so it is emptied explicitly before new tags
        // are added.
        pendingTags_.clear();
        nextContinuation_ = false;
        open_ = true;
    }
    return paragraphs.back();
}

// Only closes the paragraph; the next one is created when text arrives. Several breaks in a row
// therefore leave no empty paragraphs, and calling this with nothing open does no harm.
void Builder::breakParagraph() {
    if (open_ && !fillLine_.empty()) {
        collapseInPlace(fillLine_);
        sections_.back().paragraphs.back().lines.push_back(std::move(fillLine_));
    }
    fillLine_.clear();
    open_ = false;
}

void Builder::textLine(const std::string& roffText) {
    if (tagLinesWanted_ > 0) {
        --tagLinesWanted_;
        // Closing the item before comes first, so that the tag is attached to the next paragraph.
        // Two tags with no text between them gather in pendingTags_ and share one body.
        breakParagraph();
        std::vector<std::string> italics;
        pendingTags_.push_back(collapse(render(roffText, &italics)));
        return;
    }
    RoffParagraph& p = paragraph();
    std::string text = render(roffText, &p.italicWords, &p.boldWords);
    if (noFill_) {
        p.lines.push_back(text);
        return;
    }
    // Input lines are joined by a blank and wait here until a break, when surplus blanks are
    // collapsed. In no-fill mode the line was already stored above with its spacing kept.
    if (!fillLine_.empty()) fillLine_ += ' ';
    fillLine_ += text;
}

void Builder::controlLine(std::string_view line) {
    // Position 0 holds the control character, which the callers have checked for, so the line is
    // never empty here. Blanks between it and the name are accepted.
    std::size_t i = 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t nameEnd = i;
    while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t') ++nameEnd;
    std::string_view name = line.substr(i, nameEnd - i);
    std::string_view rest = nameEnd < line.size() ? line.substr(nameEnd) : std::string_view();
    if (name.empty() || name.substr(0, 2) == "\\\"") return;  // a comment
    // Most requests (.PP, .TP, .RS, .br ...) take no arguments this reader
    // keeps: they are split only when asked for.
    std::vector<std::string> argsSplit;
    bool split = false;
    auto arguments = [&]() -> const std::vector<std::string>& {
        // Splits on the first call and hands out the same vector afterwards, so asking repeatedly
        // costs nothing.
        if (!split) argsSplit = macroArguments(rest);
        split = true;
        return argsSplit;
    };
    auto joinArgs = [&](std::string_view sep) {
        std::string out;
        for (std::size_t k = 0; k < arguments().size(); ++k) {
            if (k) out += sep;
            out += arguments()[k];
        }
        return out;
    };
    bool conditional = name.size() == 2 && (is(name, "ie") || is(name, "if") || is(name, "el"));
    if (conditional) {
        // Only one-line bodies that are requests themselves (".ds Aq \(aq")
        // matter here; blocks in \{ \} and text bodies are left out.
        std::size_t a = 0;
        while (a < rest.size() && (rest[a] == ' ' || rest[a] == '\t')) ++a;
        bool taken = true;
        if (name != "el") {
            std::size_t b = a;
            while (b < rest.size() && rest[b] != ' ' && rest[b] != '\t') ++b;
            taken = condition(rest.substr(a, b - a));
            a = b;
            while (a < rest.size() && (rest[a] == ' ' || rest[a] == '\t')) ++a;
            // Only .ie records its outcome; an .if in between leaves it alone. With ".ie \n(.g .ds
            // Aq \(aq" the condition is true, the string is defined, and the following .el is
            // passed over.
            if (is(name, "ie")) lastIfElseTaken_ = taken;
        } else {
            taken = !lastIfElseTaken_;
        }
        std::string_view body = rest.substr(a);
        // The body runs through controlLine again, which allows ".if n .if n .br". The counter
        // limits this to four nested bodies; deeper ones are dropped.
        if (taken && requestDepth_ < 4 && !body.empty() && (body[0] == '.' || body[0] == '\'') &&
            body.find("\\{") == std::string_view::npos) {
            ++requestDepth_;
            controlLine(body);
            --requestDepth_;
        }
        return;
    }
    if (name[0] == 'd' && (is(name, "ds") || is(name, "ds1"))) {
        std::size_t a = 0;
        while (a < rest.size() && (rest[a] == ' ' || rest[a] == '\t')) ++a;
        std::size_t b = a;
        while (b < rest.size() && rest[b] != ' ' && rest[b] != '\t') ++b;
        std::string key(rest.substr(a, b - a));
        while (b < rest.size() && (rest[b] == ' ' || rest[b] == '\t')) ++b;
        std::string_view value = rest.substr(b);
        // One leading quote is removed and serves to protect leading blanks of the value, which
        // the loop above would otherwise have skipped.
        if (!value.empty() && value[0] == '"') value.remove_prefix(1);
        // The value is rendered at definition time, so strings it refers to must already be
        // defined, and redefining them later does not change it. A repeated key replaces the
        // earlier value.
        if (!key.empty()) strings_[key] = render(value);
        return;
    }
    if (is(name, "TH")) {
        if (!arguments().empty()) title_ = render(arguments()[0]);
        if (arguments().size() > 1) number_ = render(arguments()[1]);
    } else if (is(name, "so")) {
        included_ = collapse(rest);
    } else if (is(name, "SH")) {
        // The break must come before the new section is added, because it stores the pending fill
        // line in the last section. The resets below keep an open .nf, an unused tag or an
        // unclosed .RS from reaching into the new section.
        breakParagraph();
        noFill_ = false;
        tagLinesWanted_ = 0;
        pendingTags_.clear();
        sections_.push_back({upper(collapse(render(joinArgs(" ")))), {}});
        depth_ = 0;
        nextContinuation_ = false;
    } else if (is(name, "SS")) {
        breakParagraph();
        tagLinesWanted_ = 0;
        pendingTags_.clear();
        // A subsection heading becomes a paragraph of its own with one line. Waiting tags were
        // cleared above so that it does not pick one up, and the break after it separates it from
        // the text below.
        paragraph().lines.push_back(collapse(render(joinArgs(" "), &paragraph().italicWords)));
        breakParagraph();
    } else if (is(name, "PP") || is(name, "P") || is(name, "LP") || is(name, "HP")) {
        breakParagraph();
        nextContinuation_ = false;
    } else if (is(name, "RS")) {
        breakParagraph();
        ++depth_;
    } else if (is(name, "RE")) {
        breakParagraph();
        // An .RE without a matching .RS leaves the depth at 0 instead of making it negative.
        if (depth_ > 0) --depth_;
    } else if (is(name, "sp")) {
        if (noFill_) paragraph().lines.push_back("");
        else breakParagraph();
    } else if (is(name, "br")) {
        // Ends the output line but keeps the paragraph open: "a", .br, "b" give one paragraph with
        // the lines "a" and "b", where .PP would give two paragraphs.
        if (open_ && !fillLine_.empty()) {
            collapseInPlace(fillLine_);
            sections_.back().paragraphs.back().lines.push_back(std::move(fillLine_));
            fillLine_.clear();
        }
    } else if (is(name, "TP")) {
        breakParagraph();
        nextContinuation_ = false;
        tagLinesWanted_ = 1;
    } else if (is(name, "TQ")) {
        // Another tag for the same body: the open tag paragraph has none yet.
        if (open_ && sections_.back().paragraphs.back().lines.empty() && fillLine_.empty()) {
            // Takes the tags back from a paragraph that was opened but has no text, and removes
            // it. In the usual case the earlier tag is still waiting, so the tags "a" and "b" end
            // up on the same paragraph either way.
            pendingTags_ = std::move(sections_.back().paragraphs.back().tags);
            sections_.back().paragraphs.pop_back();
            open_ = false;
        }
        tagLinesWanted_ = 1;
    } else if (is(name, "IP")) {
        breakParagraph();
        // The test works on rendered text, so \(bu arrives as "*" and \(em as "-". Both then count
        // as bullets.
        std::string tag = arguments().empty() ? "" : collapse(render(arguments()[0]));
        // A bullet or an empty tag indents more text of the item before.
        if (!tag.empty() && tag != "*" && tag != "-") pendingTags_.push_back(tag);
        else nextContinuation_ = true;
    } else if (is(name, "nf") || is(name, "EX")) {
        // The break must precede the mode change, so that text gathered in fill mode is stored
        // before lines start to be kept one by one.
        breakParagraph();
        noFill_ = true;
        example_ = is(name, "EX");
    } else if (is(name, "fi") || is(name, "EE")) {
        breakParagraph();
        noFill_ = false;
        example_ = false;
    } else if (is(name, "TS")) {
        breakParagraph();
        inTable_ = true;
        tableFormatDone_ = false;
        tableTab_ = '\t';
    } else if (is(name, "de") || is(name, "de1") || is(name, "am")) {
        // From here run() discards lines until one starts with "..", so requests inside a macro's
        // body do not act on the page.
        skippingDefinition_ = true;
    } else if (is(name, "B") || is(name, "I") || is(name, "SM") || is(name, "SB")) {
        char font = is(name, "I") ? 'I' : is(name, "B") || is(name, "SB") ? 'B' : 'R';
        std::string text = joinArgs(" ");
        if (arguments().empty()) return;  // the font applies to the next line; rare in these pages
        std::string line;
        appendInFont(line, font, text);
        // Going through textLine lets a macro line serve as a tag: after .TP, ".B name" becomes
        // the tag "name".
        textLine(line);
    } else if (name.size() == 2 && std::string_view("BIR").find(name[0]) != std::string_view::npos &&
               std::string_view("BIR").find(name[1]) != std::string_view::npos && name[0] != name[1]) {
        std::string text;
        // Fonts alternate by position and the pieces are joined without a blank: ".BR open (2)"
        // renders as "open(2)", with "open" collected as bold.
        for (std::size_t k = 0; k < arguments().size(); ++k) appendInFont(text, name[k % 2], arguments()[k]);
        textLine(text);
    }
    // Every other request (.RS, .RE, .in, .ad, .UR, .ft, .if ...) changes
    // nothing this reader keeps.
}

void Builder::tableLine(std::string_view line) {
    if (!tableFormatDone_) {
        // Options end with ';', the format lines with '.'.
        std::size_t tab = line.find("tab(");
        // In "tab(:)" the separator is the character after the bracket, four places on from where
        // "tab(" begins. Without this option the tab character set by .TS stays.
        if (tab != std::string_view::npos && tab + 4 < line.size()) tableTab_ = line[tab + 4];
        if (!line.empty() && line.back() == '.') tableFormatDone_ = true;
        return;
    }
    // Turns the collected cells into a tagged paragraph: "a", "b" and "c" give the tag "a" and the
    // line "b; c". A row whose first cell is empty is dropped, which also covers empty lines.
    auto flushRow = [&] {
        if (!tableCells_.empty() && !tableCells_[0].empty()) {
            std::string tag = collapse(render(tableCells_[0]));
            std::string body;
            std::vector<std::string> italics;
            for (std::size_t k = 1; k < tableCells_.size(); ++k) {
                std::string cell = collapse(render(tableCells_[k], &italics));
                if (!cell.empty()) body += (body.empty() ? "" : "; ") + cell;
            }
            RoffParagraph row;
            row.depth = depth_;
            row.tags.push_back(tag);
            if (!body.empty()) row.lines.push_back(body);
            row.italicWords = italics;
            if (sections_.empty()) sections_.push_back({"", {}});
            sections_.back().paragraphs.push_back(row);
        }
        tableCells_.clear();
    };
    std::string_view rest = line;
    if (inTextBlock_) {
        if (rest.substr(0, 2) != "T}") {
            // A text block's lines may be roff requests of their own.
            if (!rest.empty() && (rest[0] == '.' || rest[0] == '\'')) {
                // Only the arguments of the request are kept, joined by blanks: ".I buf" adds
                // "buf" to the cell. A request without arguments adds no words.
                auto args = macroArguments(rest.substr(rest.find_first_of(" \t") == std::string_view::npos
                                                           ? rest.size()
                                                           : rest.find_first_of(" \t")));
                std::string joined;
                for (auto& a : args) joined += (joined.empty() ? "" : " ") + a;
                // A comment line also looks like a request with arguments; returning here keeps
                // its words out of the cell.
                if (rest.substr(0, 3) == ".\\\"") return;
                tableCell_ += (tableCell_.empty() ? "" : " ") + joined;
            } else {
                tableCell_ += (tableCell_.empty() ? "" : " ") + std::string(rest);
            }
            return;
        }
        inTextBlock_ = false;
        tableCells_.push_back(tableCell_);
        tableCell_.clear();
        rest = rest.substr(2);
        // A separator after "T}" means more cells follow on this line, so the code falls through
        // to the splitting below. Anything else ends the row.
        if (!rest.empty() && rest[0] == tableTab_) rest = rest.substr(1);
        else {
            flushRow();
            return;
        }
    } else if (!rest.empty() && (rest[0] == '.' || rest[0] == '\'')) {
        return;  // .sp, .T& and the like between rows
    }
    // Cells of this line; one ending in "T{" opens a text block.
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = rest.find(tableTab_, start);
        std::string_view cell = rest.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        // Returns without flushing, so the cells read so far wait for the block's text. For
        // "name", a tab and "T{", the cell "name" is kept until "T}" completes the row.
        if (cell == "T{") {
            inTextBlock_ = true;
            tableCell_.clear();
            return;
        }
        tableCells_.push_back(std::string(cell));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    flushRow();
}

void Builder::run(std::string_view source) {
    std::size_t pos = 0;
    std::string pending;
    while (pos <= source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // After the last line pos lies beyond the source's size, so the loop also ends when a
        // branch below uses continue.
        pos = end + 1;
        // A backslash at the end of a line joins it with the next one.
        if (!raw.empty() && raw.back() == '\\' && (raw.size() < 2 || raw[raw.size() - 2] != '\\')) {
            // The backslash is removed and the text held back, so "foo \" followed by "bar" is
            // handled as the one line "foo bar". Two backslashes at the end are a printed
            // backslash and do not join.
            pending += raw.substr(0, raw.size() - 1);
            if (pos <= source.size()) continue;
            // The source ended on a joining backslash. The held text is still processed, with
            // nothing added to it.
            raw = {};
        }
        std::string line = pending + std::string(raw);
        pending.clear();
        if (skippingDefinition_) {
            if (line.substr(0, 2) == "..") skippingDefinition_ = false;
            continue;
        }
        bool control = !line.empty() && (line[0] == '.' || line[0] == '\'');
        // Tables are tested before requests, because a line starting with a dot inside a table
        // must go to tableLine and not act on the page.
        if (inTable_) {
            if (control && line.substr(0, 3) == ".TE") {
                inTable_ = false;
                inTextBlock_ = false;
                // Cells of a row still unfinished at .TE are dropped, and an open text block ends
                // with the table.
                tableCells_.clear();
                continue;
            }
            tableLine(line);
            continue;
        }
        if (control) controlLine(line);
        else if (line.empty()) {
            if (noFill_) paragraph().lines.push_back("");
            else breakParagraph();
        } else {
            textLine(line);
        }
        if (end == source.size()) break;
    }
    // Stores the last fill line, which no request or blank line has ended.
    breakParagraph();
}

}  // namespace

// Joins the lines with single blanks and skips empty ones, so blank lines of no-fill text leave no
// double blanks. Tags are not included.
std::string RoffParagraph::text() const {
    std::string out;
    for (const auto& l : lines) {
        if (l.empty()) continue;
        if (!out.empty()) out += ' ';
        out += l;
    }
    return out;
}

std::string RoffSection::text() const {
    std::string out;
    for (const auto& p : paragraphs) {
        std::string t = p.text();
        // A paragraph with tags but no lines has no text and adds no separator either.
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

const RoffSection* RoffDocument::section(std::string_view name) const {
    // The lookup ignores ASCII case by raising the wanted name to capitals, as .SH does with
    // headings. The first section of that name wins; the result is null when there is none, and
    // otherwise points into this document.
    std::string wanted = upper(name);
    for (const auto& s : sections_)
        if (s.name == wanted) return &s;
    return nullptr;
}

// Takes the sections as they are. Names must already be in capitals, or section() will not find
// them.
RoffDocument RoffDocument::ofSections(std::string title, std::string sectionNumber, std::vector<RoffSection> sections) {
    RoffDocument doc;
    doc.title_ = std::move(title);
    doc.sectionNumber_ = std::move(sectionNumber);
    doc.sections_ = std::move(sections);
    return doc;
}

RoffDocument RoffDocument::parse(std::string_view source) {
    RoffDocument doc;
    // The builder writes into doc through references, so run() has to finish before doc is
    // returned. A page named by .so is only recorded, not read.
    Builder builder(doc.title_, doc.sectionNumber_, doc.includedPage_, doc.sections_);
    builder.run(source);
    return doc;
}

// The word lists are appended to, not cleared, so a caller can gather words over several lines in
// the same vectors. Either may be null when the words are not wanted.
std::string RoffDocument::renderInline(std::string_view text, std::vector<std::string>* italics,
                                       const Strings* strings, std::vector<std::string>* bold) {
    std::string out;
    char font = 'R';
    char previous = 'R';
    std::string italicRun;
    std::string boldRun;
    auto words = [](std::string& run, std::vector<std::string>* into) {
        if (!into) {
            run.clear();
            return;
        }
        // Word by word, keeping the name itself: punctuation around it is not part of it.
        auto keep = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        };
        // Splits the run at blanks and commas, then trims other punctuation from both ends: "*buf,
        // len" gives "buf" and "len". Punctuation inside a word stays, and a piece without any
        // name character adds nothing.
        for (std::size_t i = 0, n = run.size(); i <= n;) {
            std::size_t end = i;
            while (end < n && run[end] != ' ' && run[end] != '\t' && run[end] != ',') ++end;
            std::size_t a = i, b = end;
            while (a < b && !keep(run[a])) ++a;
            while (b > a && !keep(run[b - 1])) --b;
            if (b > a) into->emplace_back(run, a, b - a);
            i = end + 1;
        }
        run.clear();
    };
    auto endItalic = [&] { words(italicRun, italics); };
    auto endBold = [&] { words(boldRun, bold); };
    // Text is added to the run of the current font after its escapes are resolved, so the
    // collected words match the output.
    auto emit = [&](std::string_view s) {
        out += s;
        if (font == 'I') italicRun += s;
        if (font == 'B') boldRun += s;
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c != '\\') {
            // Plain text runs up to the next escape.
            std::size_t next = text.find('\\', i);
            if (next == std::string_view::npos) next = text.size();
            emit(text.substr(i, next - i));
            i = next;
            continue;
        }
        ++i;
        // A single backslash at the end of the text has nothing to escape and is dropped.
        if (i >= text.size()) break;
        char e = text[i++];
        switch (e) {
            case '"':
                i = text.size();  // a comment to the end of the line
                break;
            case 'f': {
                std::string_view name = escapeName(text, i);
                char next = name == "P" ? previous
                            : name.find('I') != std::string_view::npos ? 'I'
                            : name.find('B') != std::string_view::npos ? 'B'
                                                                       : 'R';
                // The run has to be closed before font changes, so that words on either side of
                // the change are not joined. Staying in the same font keeps the run going.
                if (font == 'I' && next != 'I') endItalic();
                if (font == 'B' && next != 'B') endBold();
                previous = font;
                font = next;
                break;
            }
            case '(':
            case '[': {
                // Steps back to the bracket, because escapeName needs to see it to tell a
                // two-letter name from a bracketed one.
                --i;
                emit(glyph(escapeName(text, i)));
                break;
            }
            case '*': {
                std::string_view name = escapeName(text, i);
                // A page's own .ds definition comes before the built-in table; a name in neither
                // prints nothing. The empty iterator is never compared, since strings is tested
                // first.
                auto own = strings ? strings->find(name) : Strings::const_iterator();
                if (strings && own != strings->end()) emit(own->second);
                else emit(glyph(name));
                break;
            }
            case 's': {
                // \s+2, \s-1, \s0, \s(12, \s[12]
                if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
                if (i < text.size() && (text[i] == '(' || text[i] == '[')) escapeName(text, i);
                else
                    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                break;
            }
            case 'n':
            case 'm':
            case 'F':
            case 'g':
            case 'k':
                // The name must be consumed though nothing is printed, or it would show up as
                // text: "\m[red]word" gives "word".
                escapeName(text, i);
                break;
            case '-': emit("-"); break;
            case 'e':
            case '\\': emit("\\"); break;
            case '~':
            case ' ':
            case '0': emit(" "); break;
            case '.': emit("."); break;
            case '\'': emit("'"); break;
            case '`': emit("`"); break;
            case '&':
            case ':':
            case '%':
            case 'c':
            case '^':
            case '|':
            case ',':
            case '/':
            case ')':
                // These print nothing, so "\&.profile" gives ".profile". As the line starts with a
                // backslash, run() does not take it for a request.
                break;
            default:
                // An escape not listed above prints the character after the backslash; i has
                // already moved past it.
                emit(std::string_view(&text[i - 1], 1));
        }
    }
    // Text that ends without changing the font back still has an open run, whose words would
    // otherwise be lost.
    if (font == 'I') endItalic();
    if (font == 'B') endBold();
    return out;
}
