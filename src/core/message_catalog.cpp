/*
 * Finds numbered messages in a catalogue text file, fills in their arguments and shows them, with
 * a one-letter code in the message choosing the box and whether the program goes on. The file is
 * not held in memory: the first use scans it for '@' lines and notes each module's name and byte
 * offset, and each fetch reopens the file, seeks to the module and reads on to the wanted number.
 * An offset that no longer fits the file causes one fresh scan. When the catalogue cannot supply a
 * message, texts compiled in here take its place. One message may be put off and shown later.
 */
#include "message_catalog.h"

#include "checked_exit.h"
#include "message_expansion.h"
#include "path_helpers.h"
#include "platform/context.h"
#include "platform/kernel/fatal.h"
#include "platform/kernel/message_box.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The texts shown when the catalogue itself cannot say anything.
constexpr const char* kMissingCatalogText = "Missing, damaged, or incomplete error message file.";
constexpr const char* kMissingModuleText = "Incomplete message file (msgs.dat).  Message %d of %s not found.";
constexpr const char* kMissingMessageText = "No message.  Module %s.  Code %d.";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openCatalog(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

// Spelled out as ASCII ranges, so the locale has no say in it and a negative char is simply
// refused.
bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The module name of an '@' line: the letters and digits after the '@'.
std::string moduleNameOf(std::string_view line) {
    // The scan starts at 1 to skip the '@'. The name is cut at kMaxModuleName characters while
    // lookups compare whole names, so asking for a longer name finds nothing.
    std::string name;
    for (std::size_t i = 1; i < line.size() && isNameChar(line[i]) && name.size() < MessageCatalog::kMaxModuleName;
         ++i)
        name += line[i];
    return name;
}

// Reads one line, its LF included; false at the end of the file.
bool readLine(std::FILE* f, std::string& line) {
    // The LF is kept because loadIndex adds up line sizes to get file offsets. A last line without
    // an LF still counts as a line, so whenever this gives true the line is not empty and
    // line.front() is valid.
    line.clear();
    int c;
    while ((c = getc_unlocked(f)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n') return true;
    }
    return !line.empty();
}

// The number at the start of a message line: blanks, a sign, then at least
// one digit. A line without digits there is not a message line.
bool messageNumberOf(std::string_view line, long long& number) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    if (i == line.size() || !isDigit(line[i])) return false;
    long long value = 0;
    // Digits past the ninth significant one are passed over without being added, so a long run
    // cannot overflow: 1234567890 gives 123456789.
    for (; i < line.size() && isDigit(line[i]); ++i)
        if (value < 100000000) value = value * 10 + (line[i] - '0');
    number = negative ? -value : value;
    return true;
}

// A line that ends the text of a message: the next module, or any line the
// search takes for a message line (so "  12N" after a text is message 12,
// not a piece of the text before it).
bool endsText(std::string_view line) {
    long long ignored = 0;
    return !line.empty() && (line[0] == '@' || messageNumberOf(line, ignored));
}

// Takes off one line end, LF or CR LF; blank lines before it stay part of the message.
void dropLastLineEnd(std::string& text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
    }
}

// The result of expandMessage is not looked at, which holds only while the built-in texts keep to
// %s and %d.
std::string format(const char* text, std::span<const MessageArg> args) {
    std::string out;
    expandMessage(text, args, out, MessageCatalog::kMaxExpanded);
    return out;
}

std::string missingModuleText(std::string_view module, int number) {
    // The arguments follow the order of the placeholders: number first here, module first in
    // missingMessageText.
    const MessageArg args[] = {number, module};
    return format(kMissingModuleText, args);
}

std::string missingMessageText(std::string_view module, int number) {
    const MessageArg args[] = {module, number};
    return format(kMissingMessageText, args);
}

// The slot itself outlives everything, so a catalogue going at exit may still
// clear it; the context holds a part that clears it when the context goes,
// so a fresh context (a test's) starts with no program catalogue.
MessageCatalog*& programCatalogSlot() {
    static MessageCatalog* catalog = nullptr;
    return catalog;
}

struct ProgramCatalogPart : platform::AreaState {
    ~ProgramCatalogPart() override { programCatalogSlot() = nullptr; }
};

}  // namespace

MessageCatalog::MessageCatalog() : MessageCatalog(programPath("msgs.dat")) {}

MessageCatalog::MessageCatalog(std::string catalogPath) : path_(std::move(catalogPath)) {}

MessageCatalog::~MessageCatalog() {
    // Only the registered catalogue clears the slot, so a temporary one can go without
    // unregistering another.
    if (programCatalogSlot() == this) programCatalogSlot() = nullptr;
}

void MessageCatalog::setTitle(std::string_view title) {
    title_ = title;
    // The next use scans the file again, and so reports a missing file again, now under the new
    // title.
    loaded_ = false;
}

void MessageCatalog::becomeProgramCatalog() {
    platform::context().programPart<ProgramCatalogPart>("core.program_catalog");
    programCatalogSlot() = this;
}

MessageCatalog* MessageCatalog::programCatalog() { return programCatalogSlot(); }

const std::vector<MessageCatalog::Module>& MessageCatalog::modules() {
    if (!loaded_) loadIndex(nullptr);
    return modules_;
}

// The path is kept, so the catalogue still works afterwards: the next lookup scans the file again,
// but boxes have an empty title until setTitle is called.
void MessageCatalog::release() {
    modules_ = {};
    loaded_ = false;
    deferredModule_ = {};
    deferredNumber_ = 0;
    title_ = {};
}

void MessageCatalog::loadIndex(HWND owner) {
    modules_.clear();
    // Set before the file is opened, so a missing file is reported once and not at every lookup;
    // the index then stays empty and each module counts as not found.
    loaded_ = true;
    File file = openCatalog(path_);
    if (!file) {
        showBuiltIn(owner, kMissingCatalogText);
        return;
    }
    std::string line;
    long offset = 0;
    while (readLine(file.get(), line)) {
        if (line.front() == '@') {
            // Modules past the limit are left out, but those already noted stay usable.
            if (modules_.size() == kMaxModules) {
                showBuiltIn(owner, kMissingCatalogText);
                break;
            }
            modules_.push_back({moduleNameOf(line), offset});
        }
        // Counts bytes, line ends included, so the offset is that of the next line's first
        // character, as fseek in fetchAt needs it.
        offset += static_cast<long>(line.size());
    }
}

const MessageCatalog::Module* MessageCatalog::findModule(std::string_view module) const {
    for (const Module& m : modules_)
        if (m.name == module) return &m;
    return nullptr;
}

MessageCatalog::Fetch MessageCatalog::fetchAt(const Module& where, int number, std::string& text, char& letter,
                                              std::size_t maxLength, bool& stale) {
    stale = false;
    File file = openCatalog(path_);
    if (!file) return Fetch::NoModule;
    std::string line;
    // The index may be older than the file: the offset must still hold this module's line.
    if (std::fseek(file.get(), where.offset, SEEK_SET) != 0 || !readLine(file.get(), line) || line.front() != '@' ||
        moduleNameOf(line) != where.name) {
        stale = true;
        return Fetch::NoModule;
    }
    while (readLine(file.get(), line)) {
        if (line.front() == '@') return Fetch::NoMessage;
        long long found = 0;
        if (!messageNumberOf(line, found) || found != number) continue;
        // The columns are fixed: letter at index 4, text from index 6. In "  12N Saved" the number
        // is 12, the letter 'N' and the text "Saved". A line too short for a letter gives NUL.
        letter = line.size() > 4 && line[4] != '\n' && line[4] != '\r' ? line[4] : '\0';
        text = line.size() > 6 ? line.substr(6) : std::string();
        // Following lines belong to the text until endsText says otherwise. The 2 extra characters
        // leave room for a final CR LF, which is dropped before the text is cut to maxLength.
        while (text.size() <= maxLength + 2 && readLine(file.get(), line)) {
            if (endsText(line)) break;
            text += line;
        }
        dropLastLineEnd(text);
        if (text.size() > maxLength) text.resize(maxLength);
        return Fetch::Found;
    }
    // The end of the file ends the last module.
    return Fetch::NoMessage;
}

MessageCatalog::Fetch MessageCatalog::fetch(HWND owner, std::string_view module, int number, std::string& text,
                                            char& letter, std::size_t maxLength) {
    // The second round runs only after a stale offset, with the index read anew. If that one is
    // stale too, the module counts as not found, so a file that keeps changing cannot hold the
    // loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!loaded_) loadIndex(owner);
        const Module* where = findModule(module);
        if (!where) return Fetch::NoModule;
        bool stale = false;
        const Fetch result = fetchAt(*where, number, text, letter, maxLength, stale);
        if (!stale) return result;
        loaded_ = false;
    }
    return Fetch::NoModule;
}

int MessageCatalog::showBuiltIn(HWND owner, const std::string& text) {
    MessageBox(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONINFORMATION);
    return 0;
}

int MessageCatalog::showWith(HWND owner, std::string_view module, int number, std::span<const MessageArg> args,
                             bool defaultNo) {
    // Messages up to 3 of MSG are answered without touching the file, so they can be shown even
    // when it is missing.
    if (module == "MSG" && number <= 3) return showBuiltIn(owner, kMissingCatalogText);
    if (!loaded_) loadIndex(owner);
    if (!findModule(module)) return showBuiltIn(owner, missingModuleText(module, number));

    // Showing a message of a known module drops the one put off by defer; the early returns above
    // leave it waiting.
    deferredNumber_ = 0;
    std::string raw;
    char letter = 'X';
    const Fetch fetched = fetch(owner, module, number, raw, letter, kMaxText);
    deferredModule_.clear();
    if (fetched == Fetch::NoModule) return showBuiltIn(owner, missingModuleText(module, number));
    if (fetched == Fetch::NoMessage) letter = 'X';

    std::string text;
    // 'X' stands for no usable message, so there is nothing to expand; the switch below builds its
    // own text for it.
    if (letter != 'X' && !expandMessage(raw, args, text, kMaxExpanded)) {
        // The catalogue itself is broken, so it cannot be asked for the words.
        const std::string why = "msgs.dat: message " + std::string(module) + " " + std::to_string(number) +
                                " has a placeholder other than %s, %d or %%";
        FatalAppExit(0, why.c_str());
    }

    // Only 'Q' answered with Yes gives 1; the other cases that return give 0. defaultNo matters to
    // 'Q' alone, where it makes No the preselected button.
    switch (letter) {
    case 'C':
    case 'E':
        CheckedBeep();
        MessageBox(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    case 'N': MessageBox(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONINFORMATION); return 0;
    case 'Q':
        return MessageBox(owner, text.c_str(), title_.c_str(),
                          MB_YESNO | MB_ICONQUESTION | (defaultNo ? MB_DEFBUTTON2 : 0)) == IDYES
                   ? 1
                   : 0;
    case 'F':
        CheckedBeep();
        MessageBox(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
        CheckedFatalExit();
    case 'X':
        CheckedBeep();
        MessageBox(owner, missingMessageText(module, number).c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
        CheckedFatalExit();
    // Any other letter, the NUL of a short line included, ends the program without a box.
    default: CheckedFatalExit();
    }
}

// Gives the text without showing it; the letter 'X' tells the caller that a built-in notice stands
// in for a missing message. The first use may still show a box, without an owner, if the catalogue
// cannot be opened.
char MessageCatalog::fetchText(std::string_view module, int number, std::string& text, std::size_t maxLength) {
    char letter = 'X';
    switch (fetch(nullptr, module, number, text, letter, maxLength)) {
    case Fetch::Found: return letter;
    case Fetch::NoMessage: text = missingMessageText(module, number); break;
    case Fetch::NoModule: text = missingModuleText(module, number); break;
    }
    if (text.size() > maxLength) text.resize(maxLength);
    return 'X';
}

char MessageCatalog::fetchText(std::string_view module, int number, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 'X';
    std::string text;
    const char letter = fetchText(module, number, text, size - 1);
    // copy adds no NUL, so the next line does. A buffer of 10 bytes gets at most 9 characters.
    text.copy(buffer, size - 1);
    buffer[std::min(text.size(), size - 1)] = '\0';
    return letter;
}

// Holds one message: a second call replaces the first, and number 0 means that none is waiting.
void MessageCatalog::defer(std::string_view module, int number) {
    deferredModule_ = module;
    deferredNumber_ = number;
}

int MessageCatalog::showDeferred(HWND owner) {
    if (deferredNumber_ == 0) return 0;
    // Copied and cleared before the box opens, so a call made while it is up finds nothing to show
    // again, and the name passed on does not refer to the cleared member.
    const std::string module = deferredModule_;
    const int number = deferredNumber_;
    deferredModule_.clear();
    deferredNumber_ = 0;
    return show(owner, module, number);
}
