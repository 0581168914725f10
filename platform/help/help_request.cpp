/*
 * Turns a request into an argument vector or a small text and back, with both readers ending in
 * the same valid() check. Each reader fills a local request and moves it to the caller's only once
 * everything has passed, so a refused request leaves the caller's untouched and puts the reason in
 * why. The text form is a header line and four named lines in fixed order, each ended by LF.
 */
#include "help_request.h"

#include "topic_number.h"

namespace platform {

namespace {

constexpr std::string_view kTextHeader = "quillhelp request 1";

const char* kindName(HelpRequest::Kind kind) {
    switch (kind) {
    case HelpRequest::Kind::Contents: return "contents";
    case HelpRequest::Kind::Context: return "context";
    case HelpRequest::Kind::Key: return "key";
    case HelpRequest::Kind::PartialKey: return "partialkey";
    case HelpRequest::Kind::HelpOnHelp: return "helponhelp";
    case HelpRequest::Kind::Text: return "text";
    }
    return "contents";
}

// Compares against kindName, so both directions share one spelling; a new kind must be added to
// this list as well as to that switch, or its text is written but refused on reading.
bool kindFromName(std::string_view name, HelpRequest::Kind& kind) {
    for (HelpRequest::Kind k : {HelpRequest::Kind::Contents, HelpRequest::Kind::Context, HelpRequest::Kind::Key,
                                HelpRequest::Kind::PartialKey, HelpRequest::Kind::HelpOnHelp, HelpRequest::Kind::Text})
        if (name == kindName(k)) {
            kind = k;
            return true;
        }
    return false;
}

// The bytes are taken as unsigned, since a signed char of 0x80 or more would be negative and count
// as a control character; UTF-8 names pass.
bool hasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

bool HelpRequest::valid(std::string& why) const {
    if (kind == Kind::Text && file.empty()) return why = "no document is named", false;
    if (kind != Kind::HelpOnHelp && file.empty()) return why = "no help file is named", false;
    if (file.size() > kMaxFile) return why = "the help file's name is too long", false;
    // A line feed in the file name or key would break the line-based text form, so this check also
    // keeps text() readable by fromText().
    if (hasControl(file)) return why = "the help file's name holds a control character", false;
    if (key.size() > kMaxKey) return why = "the keyword is too long", false;
    if (hasControl(key)) return why = "the keyword holds a control character", false;
    // An empty partial key is allowed; only the whole match needs a keyword.
    if ((kind == Kind::Key) && key.empty()) return why = "the keyword is empty", false;
    return true;
}

std::vector<std::string> HelpRequest::arguments() const {
    std::vector<std::string> out;
    if (kind == Kind::HelpOnHelp) return out;
    if (kind == Kind::Text) return {"--text", file};
    out = {"--file", file};
    switch (kind) {
    case Kind::Context: out.insert(out.end(), {"--context", std::to_string(context)}); break;
    case Kind::Key: out.insert(out.end(), {"--key", key}); break;
    case Kind::PartialKey: out.insert(out.end(), {"--partial-key", key}); break;
    default: break;
    }
    return out;
}

bool HelpRequest::fromArguments(const std::vector<std::string>& arguments, HelpRequest& out, std::string& why) {
    HelpRequest r;
    // Stands when the list is empty; any accepted option replaces it.
    r.kind = Kind::HelpOnHelp;
    bool haveFile = false, haveWhat = false, haveText = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Options come in pairs, so the element after an option is its value even when it begins
        // with dashes.
        if (i + 1 >= arguments.size()) return why = "the option " + option + " has no value", false;
        const std::string& value = arguments[++i];
        if (option == "--text" && !haveFile && !haveWhat && !haveText) {
            // A document is shown whole: no topic or keyword goes with it.
            r.file = value;
            r.kind = Kind::Text;
            haveText = true;
        } else if (option == "--file" && !haveFile && !haveText) {
            r.file = value;
            haveFile = true;
            // The options may come in either order: after --key and its value, --file must not
            // turn the kind back to Contents.
            if (!haveWhat) r.kind = Kind::Contents;
        } else if (option == "--context" && !haveWhat && !haveText) {
            if (!parseTopicNumber(value, r.context)) return why = "the topic number " + value + " is not a number", false;
            r.kind = Kind::Context;
            haveWhat = true;
        } else if ((option == "--key" || option == "--partial-key") && !haveWhat && !haveText) {
            r.key = value;
            r.kind = option == "--key" ? Kind::Key : Kind::PartialKey;
            haveWhat = true;
        } else if (haveText || (option == "--text" && (haveFile || haveWhat))) {
            return why = "a document (--text) is shown alone, with no other option", false;
        } else {
            return why = "the option " + option + " is not known here or given twice", false;
        }
    }
    if (haveWhat && !haveFile) return why = "no help file is named", false;
    if (!r.valid(why)) return false;
    out = std::move(r);
    return true;
}

// Writes all four values whatever the kind. With a file of 1024 bytes and a key of 255 the text
// stays under 1400 bytes, well within kMaxText.
std::string HelpRequest::text() const {
    std::string t(kTextHeader);
    t += "\nkind ";
    t += kindName(kind);
    t += "\nfile " + file;
    t += "\ncontext " + std::to_string(context);
    t += "\nkey " + key + "\n";
    return t;
}

bool HelpRequest::fromText(std::string_view text, HelpRequest& out, std::string& why) {
    if (text.size() > kMaxText) return why = "the request is too long", false;
    HelpRequest r;
    const char* names[] = {"kind", "file", "context", "key"};
    std::size_t at = 0;
    auto nextLine = [&](std::string_view& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return false;  // a request always ends with LF: a cut one is refused
        line = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kTextHeader) return why = "the request does not begin as one", false;
    for (const char* name : names) {
        std::string_view n(name);
        // The size test comes before the index, so a bare name is refused, while a name and a
        // space give an empty value: "key " has 4 characters against 3 and passes.
        if (!nextLine(line) || line.substr(0, n.size()) != n || line.size() <= n.size() || line[n.size()] != ' ')
            return why = std::string("the request's line ") + name + " is missing", false;
        std::string_view value = line.substr(n.size() + 1);
        if (n == "kind") {
            if (!kindFromName(value, r.kind)) return why = "the request's kind is not known", false;
        } else if (n == "file") {
            r.file = value;
        } else if (n == "context") {
            if (!parseTopicNumber(value, r.context)) return why = "the request's topic number is not a number", false;
        } else {
            r.key = value;
        }
    }
    // A fifth line, or one stray byte after the last LF, is refused.
    if (at != text.size()) return why = "the request goes on after its end", false;
    // What the kind does not use is not kept, as the argument form keeps it not.
    if (r.kind == Kind::HelpOnHelp) r.file.clear();
    // The topic number must parse above even for kinds that then drop it.
    if (r.kind != Kind::Context) r.context = 0;
    if (r.kind != Kind::Key && r.kind != Kind::PartialKey) r.key.clear();
    if (!r.valid(why)) return false;
    out = std::move(r);
    return true;
}

}  // namespace platform
