/*
 * Turns a tagged text record into a description that can be edited and written back. The
 * constructor scans for "[@" marks, fills the single-value fields, collects arguments with their
 * alternatives and keeps other tags as raw lines, then splits the key into prefix and name. Entry
 * 0 of the arguments is the return entry, and setting its name renames the function and rebuilds
 * the key. serialise writes the parts in a fixed order, so a record read and written again may
 * come out arranged differently.
 */
#include "function_description.h"

#include "internal_error.h"
#include "message_catalog.h"
#include "string_helpers.h"

#include "platform/kernel/message_box.h"

#include <algorithm>

namespace {

constexpr std::string_view kKeyTag = "[@Key]";
constexpr std::string_view kArgTag = "[@Arg]";
constexpr std::string_view kXorTag = "[@Xor]";
constexpr std::string_view kOrTag = "[@Or]";
constexpr std::string_view kErrorsTag = "[@Errors]";
constexpr std::string_view kTagOpen = "[@";

// Source name and lines of the internal-error reports of this module.
constexpr const char* kSource = "desc";
constexpr int kLineMissingAlternative = 343;
constexpr int kLineLengthMismatch = 140;

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isBlankText(std::string_view s) { return IsBlank(s); }

// pos must not lie beyond the end of text, or substr throws. Near the end the piece is shorter
// than the tag and simply does not match.
bool startsAt(std::string_view text, std::size_t pos, std::string_view what) {
    return text.substr(pos, what.size()) == what;
}

// Scans one text, keeping a running line number for the positions it reports.
class RecordReader {
public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    std::size_t size() const { return text_.size(); }

    // End of a single value starting at `from`: the line end, the next "[@"
    // or the end of the text, whichever comes first.
    std::size_t valueEnd(std::size_t from) const {
        // Only the pair "[@" ends a value, so a lone '[' or '@' stays in it: "a[1]@b" is read
        // whole, while "abc[@Notes]x" ends after "abc".
        std::size_t i = from;
        while (i < text_.size() && !isLineEnd(text_[i]) && !startsAt(text_, i, kTagOpen)) ++i;
        return i;
    }

    // End of the line holding `from`: the first CR or LF, or the end.
    std::size_t lineEnd(std::size_t from) const {
        // Unlike valueEnd this runs past a "[@", so the line of an argument may contain one.
        std::size_t i = from;
        while (i < text_.size() && !isLineEnd(text_[i])) ++i;
        return i;
    }

    // 1-based line number of `pos`; positions are asked in ascending order.
    int lineOf(std::size_t pos) {
        // The count goes on from the last position asked for and does not go back, so an earlier
        // position would get the later line number. CR LF counts once, at the LF: in "a", CR, LF,
        // "b" the position of "b" is 3 and its line is 2.
        for (; counted_ < pos && counted_ < text_.size(); ++counted_) {
            char c = text_[counted_];
            if (c == '\n') ++line_;
            else if (c == '\r' && (counted_ + 1 >= text_.size() || text_[counted_ + 1] != '\n')) ++line_;
        }
        return line_;
    }

private:
    std::string_view text_;
    std::size_t counted_ = 0;
    int line_ = 1;
};

struct SingleTag {
    std::string_view tag;
    std::string FunctionDescription::*field;
};

// The canonical writing order of the single-value fields.
struct WrittenTag {
    std::string_view tag;
    const std::string& (FunctionDescription::*get)() const;
};

// The key is not listed because serialise writes it first, even when blank. A tag added here also
// needs a row in the constructor's table, or it would be read back as an unknown tag.
constexpr WrittenTag kWrittenOrder[] = {
    {"[@Version]", &FunctionDescription::version},   {"[@Function]", &FunctionDescription::function},
    {"[@Failtest]", &FunctionDescription::failTest}, {"[@See Also]", &FunctionDescription::seeAlso},
    {"[@Notes]", &FunctionDescription::notes},       {"[@Includes]", &FunctionDescription::includes},
    {"[@Example]", &FunctionDescription::example},
};

// Reads one alternative line (without its tag) into value and description:
// the value runs to the first blank, the blanks after it are skipped.
Alternative readAlternative(std::string_view line, bool isXor) {
    Alternative alt;
    alt.isXor = isXor;
    std::size_t blank = line.find_first_of(" \t");
    // "0x10  Read only" gives the value "0x10" and the description "Read only". A line that begins
    // with a blank gives an empty value, and the text after the blanks becomes the description.
    if (blank == std::string_view::npos) {
        alt.value = std::string(line);
        return alt;
    }
    alt.value = std::string(line.substr(0, blank));
    std::size_t rest = line.find_first_not_of(" \t", blank);
    if (rest != std::string_view::npos) alt.description = std::string(line.substr(rest));
    return alt;
}

// The result is the length of the tag, which the caller skips to reach the content: 6 for
// "[@Xor]", 5 for "[@Or]", and 0 when neither stands at pos.
int alternativeTagAt(std::string_view text, std::size_t pos) {
    if (startsAt(text, pos, kXorTag)) return static_cast<int>(kXorTag.size());
    if (startsAt(text, pos, kOrTag)) return static_cast<int>(kOrTag.size());
    return 0;
}

// Reads the "[@Arg]" line at `pos` and the run of alternatives that belongs
// to it; gives the position where the main scan goes on.
std::size_t readArgument(const RecordReader& reader, std::size_t pos, ArgumentEntry& arg) {
    std::string_view text = reader.text();
    std::size_t start = pos + kArgTag.size();
    std::size_t end = reader.lineEnd(start);
    std::string_view line = text.substr(start, end - start);

    // type@name@description; a missing separator leaves the later parts empty.
    std::size_t at1 = line.find('@');
    if (at1 == std::string_view::npos) {
        arg.setType(std::string(line));
    } else {
        arg.setType(std::string(line.substr(0, at1)));
        // Only the first two '@' separate parts, so a description may hold more of them:
        // "int@fd@a@b" gives type "int", name "fd" and description "a@b".
        std::size_t at2 = line.find('@', at1 + 1);
        if (at2 == std::string_view::npos) {
            arg.setName(std::string(line.substr(at1 + 1)));
        } else {
            arg.setName(std::string(line.substr(at1 + 1, at2 - at1 - 1)));
            arg.setDescription(std::string(line.substr(at2 + 1)));
        }
    }

    // Lines up to the next tag carry nothing; the alternatives start there.
    std::size_t next = text.find(kTagOpen, end);
    if (next == std::string_view::npos) return text.size();
    // A tag of another kind is left unread, and the constructor's scan takes it up from here.
    if (alternativeTagAt(text, next) == 0) return next;

    std::size_t lineStart = next;
    for (;;) {
        int tagLen = alternativeTagAt(text, lineStart);
        bool isXor = tagLen == static_cast<int>(kXorTag.size());
        std::size_t contentStart = lineStart + static_cast<std::size_t>(tagLen);
        // Only LF ends an alternative line: a CR before it stays in the description.
        std::size_t lf = text.find('\n', contentStart);
        std::size_t contentEnd = lf == std::string_view::npos ? text.size() : lf;
        // The whole line belongs to the alternative, so a "[@" in the middle of it is plain text
        // and opens no tag.
        arg.appendAlternative(readAlternative(text.substr(contentStart, contentEnd - contentStart), isXor));
        std::size_t after = lf == std::string_view::npos ? text.size() : lf + 1;
        // The next alternative must begin right after the LF. An empty line ends the run, and an
        // "[@Or]" after it reaches the main scan, which keeps it as an unknown tag.
        if (after >= text.size() || alternativeTagAt(text, after) == 0) return after;
        lineStart = after;
    }
}

}  // namespace

FunctionDescription::FunctionDescription(std::string_view text) {
    static const SingleTag kSingleTags[] = {
        {"[@Key]", &FunctionDescription::key_},           {"[@Version]", &FunctionDescription::version_},
        {"[@Function]", &FunctionDescription::function_}, {"[@Includes]", &FunctionDescription::includes_},
        {"[@Notes]", &FunctionDescription::notes_},       {"[@See Also]", &FunctionDescription::seeAlso_},
        {"[@Example]", &FunctionDescription::example_},   {"[@Failtest]", &FunctionDescription::failTest_},
    };

    // The record is a C string in the database; nothing after a NUL belongs to it.
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);

    RecordReader reader(text);
    std::size_t i = 0;
    while (i < text.size()) {
        // Text outside tags is passed over and not kept, so it is gone when the record is written
        // again.
        if (!startsAt(text, i, kTagOpen)) {
            ++i;
            continue;
        }
        bool handled = false;
        for (const SingleTag& single : kSingleTags) {
            if (!startsAt(text, i, single.tag)) continue;
            std::size_t from = i + single.tag.size();
            std::size_t end = reader.valueEnd(from);
            // A tag that occurs twice leaves its last value.
            this->*single.field = std::string(text.substr(from, end - from));
            if (single.tag == kKeyTag) status_.hasKey = true;
            // end may be the start of another tag on the same line, so the scan goes on exactly
            // there.
            i = end;
            handled = true;
            break;
        }
        if (handled) continue;

        if (startsAt(text, i, kArgTag)) {
            ArgumentEntry arg;
            i = readArgument(reader, i, arg);
            // An argument over the limit is still read to its end. Otherwise its alternatives
            // would be met by the main scan and kept as unknown tags.
            if (argumentCount() < kMaxArguments) {
                arguments_.push_back(std::move(arg));
            } else {
                ++status_.ignoredArguments;
            }
            continue;
        }

        // "[@Errors]" and tags we do not know: kept as written, the unknown
        // ones reported with their line.
        std::size_t end = reader.valueEnd(i + kTagOpen.size());
        if (!startsAt(text, i, kErrorsTag)) {
            std::string_view inner = text.substr(i + kTagOpen.size(), end - i - kTagOpen.size());
            // "[@Foo]bar" is reported as "Foo". Without a ']' close is npos, and substr then takes
            // everything up to the end of the value.
            std::size_t close = inner.find(']');
            status_.unknownTags.push_back({std::string(inner.substr(0, close)), reader.lineOf(i)});
        }
        // The tag itself is kept with its text, since errors() and setErrors() find their line by
        // it and serialise writes it back unchanged.
        keptLines_.emplace_back(text.substr(i, end - i));
        // The search for end began behind this tag's own "[@". Had it begun at i, it would have
        // stopped there at once and the loop would not move on.
        i = end;
    }

    // Done after the scan because the key tag may stand anywhere in the record.
    splitKey();
    if (arguments_.empty()) arguments_.emplace_back("void", "", "");
}

// "CWnd::Create" splits at its last ':' into "CWnd::" and "Create". A key without ':' gets the
// prefix "::", which marks a plain function and is not part of the key.
void FunctionDescription::splitKey() {
    std::size_t colon = key_.rfind(':');
    if (colon == std::string::npos) {
        prefix_ = "::";
        name_ = key_;
    } else {
        prefix_ = key_.substr(0, colon + 1);
        name_ = key_.substr(colon + 1);
    }
}

std::string FunctionDescription::serialise() const {
    // The length is worked out first from the parts, as a check on the writer.
    std::size_t expected = key_.size() + 7;
    for (const WrittenTag& w : kWrittenOrder) {
        const std::string& value = (this->*w.get)();
        // Blank fields are left out here and in the writing loop below by the same test; the two
        // must stay alike or the lengths differ.
        if (!isBlankText(value)) expected += value.size() + w.tag.size() + 1;
    }
    for (const std::string& kept : keptLines_) expected += kept.size() + 1;
    for (const ArgumentEntry& arg : arguments_) {
        // The 9 stands for the six characters of "[@Arg]", two '@' and the line end: "int", "fd"
        // and no description make 3 + 2 + 0 + 9 = 14.
        expected += arg.type().size() + arg.name().size() + arg.description().size() + 9;
        // Tag, one blank and line end: 6 + 2 for "[@Xor]", 5 + 2 for "[@Or]". The blank is written
        // even when the description is empty, and readAlternative drops it again.
        for (const Alternative& alt : arg.alternatives())
            expected += alt.value.size() + alt.description.size() + (alt.isXor ? 8 : 7);
    }

    std::string out;
    out.reserve(expected);
    out.append(kKeyTag).append(key_).push_back('\n');
    for (const WrittenTag& w : kWrittenOrder) {
        const std::string& value = (this->*w.get)();
        if (!isBlankText(value)) out.append(w.tag).append(value).push_back('\n');
    }
    // Kept lines go before the arguments, where they cannot join an argument's alternatives.
    for (const std::string& kept : keptLines_) out.append(kept).push_back('\n');
    for (const ArgumentEntry& arg : arguments_) {
        out.append(kArgTag).append(arg.type()).append("@").append(arg.name()).append("@");
        out.append(arg.description()).push_back('\n');
        for (const Alternative& alt : arg.alternatives()) {
            out.append(alt.isXor ? kXorTag : kOrTag).append(alt.value).append(" ");
            out.append(alt.description).push_back('\n');
        }
    }
    // A mismatch is only reported; the text is returned all the same.
    if (out.size() != expected) reportInternalError(kSource, kLineLengthMismatch);
    return out;
}

std::string FunctionDescription::errors() const {
    // Searched from the back so that the last of several lines counts, as with the single-value
    // tags.
    for (auto line = keptLines_.rbegin(); line != keptLines_.rend(); ++line)
        if (startsAt(*line, 0, kErrorsTag)) return line->substr(kErrorsTag.size());
    return "";
}

// All earlier error lines go and at most one new line is added, so an empty text just clears them.
void FunctionDescription::setErrors(const std::string& text) {
    std::erase_if(keptLines_, [](const std::string& line) { return startsAt(line, 0, kErrorsTag); });
    // One line, which never opens another tag.
    std::string value;
    // A line end left in the value would cut it short when the record is read again.
    for (char c : text) value += c == '\n' || c == '\r' ? ' ' : c;
    // The replacement holds no "[@" itself, so each pass leaves one fewer and the loop ends.
    for (std::size_t pos; (pos = value.find(kTagOpen)) != std::string::npos;) value.replace(pos, 2, "[ @");
    if (!value.empty()) keptLines_.push_back(std::string(kErrorsTag) + value);
}

// Entry 1 is the first real argument. For the name "gettid" a first argument named "SYS_gettid" (6
// + 4 characters) gives "syscall". The length is compared first, so both compare calls start
// inside the string.
std::string FunctionDescription::callName() const {
    const ArgumentEntry* first = argument(1);
    if (first && first->name().size() == name_.size() + 4 && first->name().compare(0, 4, "SYS_") == 0 &&
        first->name().compare(4, std::string::npos, name_) == 0)
        return "syscall";
    return name_;
}

// With the prefix "CWnd::" this gives "CWnd::Create"; a prefix that begins with ':' names no class
// and is left off.
std::string FunctionDescription::qualifiedName() const {
    if (!prefix_.empty() && prefix_[0] == ':') return name_;
    return prefix_ + name_;
}

// The pointer leads into the vector, so inserting or deleting an argument can make it invalid.
ArgumentEntry* FunctionDescription::argument(int index) {
    if (index < 0 || index >= argumentCount()) return nullptr;
    return &arguments_[static_cast<std::size_t>(index)];
}

const ArgumentEntry* FunctionDescription::argument(int index) const {
    if (index < 0 || index >= argumentCount()) return nullptr;
    return &arguments_[static_cast<std::size_t>(index)];
}

bool FunctionDescription::insertArgument(int index, HWND owner, MessageCatalog* catalog) {
    if (argumentCount() >= kMaxArguments) {
        if (!catalog) catalog = MessageCatalog::programCatalog();
        if (catalog) catalog->show(owner, "DESC", 2);
        else MessageBox(owner, "Too many arguments.", "ERROR", MB_OK | MB_ICONHAND);  // no catalogue to ask
        return false;
    }
    // An index out of range is moved to the nearest end: with 3 entries, 7 becomes 3 and appends,
    // and -2 becomes 0.
    index = std::clamp(index, 0, argumentCount());
    arguments_.insert(arguments_.begin() + index, ArgumentEntry("void", "", ""));
    return true;
}

void FunctionDescription::deleteArgument(int index) {
    // The return entry stays, so a description always has one entry.
    if (index < 1 || index >= argumentCount()) return;
    arguments_.erase(arguments_.begin() + index);
}

// The "::" of a plain function stays out of the key, matching what splitKey made of a key without
// ':'.
void FunctionDescription::recomputeKeyFromName() { key_ = prefix_ == "::" ? name_ : prefix_ + name_; }

// Index 0 changes name_ and the key, not the name held in the return entry; an index with no
// argument changes nothing.
void FunctionDescription::setArgumentName(int index, std::string text) {
    if (index == 0) {
        name_ = std::move(text);
        recomputeKeyFromName();
        return;
    }
    if (ArgumentEntry* arg = argument(index)) arg->setName(std::move(text));
}

void FunctionDescription::setPrefix(std::string text) {
    prefix_ = std::move(text);
    key_ = prefix_ + name_;
}

void FunctionDescription::deferInvalidVersion(MessageCatalog* catalog) {
    if (catalog) catalog->defer("DESC", 1);
}

// Only ASCII letters, digits, '.' and ':' pass, so "5.1-2" is refused for its '-' and the old
// version stays. An empty text passes and clears the version. The constructor does not apply this
// test to a version it reads.
bool FunctionDescription::setVersion(std::string text, MessageCatalog* catalog) {
    auto valid = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == ':';
    };
    if (!std::all_of(text.begin(), text.end(), [&](char c) { return valid(static_cast<unsigned char>(c)); })) {
        deferInvalidVersion(catalog);
        return false;
    }
    version_ = std::move(text);
    return true;
}

// Without newValue this removes the alternative oldValue names, and a missing one is reported as
// an internal error. With newValue, oldValue is not looked at: an alternative that already has the
// new value is changed in place, which avoids a duplicate, and otherwise one is appended.
void FunctionDescription::editAlternative(int index, std::optional<std::string_view> oldValue,
                                          std::optional<std::string_view> newValue, std::string_view description,
                                          bool isXor) {
    ArgumentEntry* arg = argument(index);
    if (!arg) return;
    if (!newValue) {
        if (!oldValue || !arg->removeAlternative(*oldValue)) reportInternalError(kSource, kLineMissingAlternative);
        return;
    }
    if (Alternative* existing = arg->findAlternative(*newValue)) {
        existing->description = std::string(description);
        existing->isXor = isXor;
        return;
    }
    arg->appendAlternative(Alternative{std::string(*newValue), std::string(description), isXor});
}

// status_ is left out, so what the scan reported about unknown tags or ignored arguments does not
// make two descriptions differ.
bool FunctionDescription::operator==(const FunctionDescription& o) const {
    return key_ == o.key_ && version_ == o.version_ && includes_ == o.includes_ && notes_ == o.notes_ &&
           example_ == o.example_ && seeAlso_ == o.seeAlso_ && function_ == o.function_ && prefix_ == o.prefix_ &&
           failTest_ == o.failTest_ && name_ == o.name_ && arguments_ == o.arguments_ && keptLines_ == o.keptLines_;
}

// Follows serialise: it omits blank fields, so two blank values count as the same even where ==
// tells them apart. Key, arguments and kept lines are written as they are and must match exactly.
bool FunctionDescription::storesSameAs(const FunctionDescription& o) const {
    auto same = [](const std::string& a, const std::string& b) {
        return a == b || (isBlankText(a) && isBlankText(b));
    };
    return key_ == o.key_ && same(version_, o.version_) && same(includes_, o.includes_) && same(notes_, o.notes_) &&
           same(example_, o.example_) && same(seeAlso_, o.seeAlso_) && same(function_, o.function_) &&
           prefix_ == o.prefix_ && same(failTest_, o.failTest_) && name_ == o.name_ && arguments_ == o.arguments_ &&
           keptLines_ == o.keptLines_;
}
