/*
 * Turns a function record into the texts an editor displays. signatureOf builds the label piece by
 * piece while counting UTF-16 units beside it, so each parameter's range is known without
 * searching the label afterwards. hoverText starts from that same label and appends the sections
 * that have content. Record texts pass through asUtf8 on the way, and the unit counts are taken
 * from the converted text.
 */
#include "record_text.h"

#include "core/include_statements.h"
#include "utf_text.h"

namespace {

// "int" and "flags" give "int flags", "char *" and "s" give "char *s"; when one part is empty the
// other stands alone, without a stray blank.
std::string joined(const std::string& type, const std::string& name) {
    // manimport writes a "..." parameter as type and name both.
    if (type == "..." || name == type) return type;
    if (type.empty()) return name;
    if (name.empty()) return type;
    // "char *" and "const char *" take the name without a blank.
    const char last = type.back();
    return last == '*' || last == '&' || last == ' ' ? type + name : type + " " + name;
}

void section(std::string& out, bool markdown, const char* title, const std::string& text) {
    if (text.empty()) return;
    out += markdown ? "\n\n**" : "\n\n";
    out += title;
    out += markdown ? "** " : ": ";
    out += text;
}

}  // namespace

std::string shownText(const std::string& text) {
    std::string out = asUtf8(text);
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string parameterText(const ArgumentEntry& argument) {
    return asUtf8(joined(argument.type(), argument.name()));
}

SignatureText signatureOf(const FunctionDescription& record) {
    SignatureText signature;
    // Argument 0 is the return value and may be absent, hence the null test; the parameters start
    // at 1.
    const ArgumentEntry* result = record.argument(0);
    std::string head = joined(result ? asUtf8(result->type()) : std::string(), asUtf8(record.qualifiedName()));
    // This is a byte offset, while the parameter ranges below are in UTF-16 units; the two differ
    // as soon as the name holds a non-ASCII character.
    signature.parametersAt = head.size();
    signature.label = head + "(";
    std::size_t at = utf16Length(signature.label);
    for (int i = 1; i < record.argumentCount(); ++i) {
        if (i > 1) {
            signature.label += ", ";
            at += 2;
        }
        // In "int open(const char *pathname, int flags)" the first parameter starts at 9 and is 20
        // units long, giving [9, 29); the separator moves on to 31, and the second is [31, 40).
        const std::string text = parameterText(*record.argument(i));
        const std::size_t units = utf16Length(text);
        signature.parameters.emplace_back(at, at + units);
        signature.label += text;
        at += units;
        // The type is tested as well, because a "..." with a different name is shown as both
        // together.
        signature.variadic = i == record.argumentCount() - 1 && (text == "..." || record.argument(i)->type() == "...");
    }
    signature.label += ")";
    return signature;
}

std::string hoverText(const FunctionDescription& record, bool markdown) {
    std::string out;
    const std::string label = signatureOf(record).label;
    out = markdown ? "```c\n" + label + "\n```" : label;
    if (!record.function().empty()) out += "\n\n" + shownText(record.function());
    const ArgumentEntry* result = record.argument(0);
    if (result) section(out, markdown, "Returns", shownText(result->description()));
    section(out, markdown, "Fails when", shownText(record.failTest()));
    if (std::optional<std::string> includes = includeStatements(record)) {
        std::string lines;
        // CRs go first, so that the trimming below meets only LFs and the closing fence follows
        // the last line directly.
        for (char c : *includes)
            if (c != '\r') lines += c;
        while (!lines.empty() && lines.back() == '\n') lines.pop_back();
        if (markdown) out += "\n\n```c\n" + asUtf8(lines) + "\n```";
        else out += "\n\n" + asUtf8(lines);
    }
    section(out, markdown, "Version", shownText(record.version()));
    section(out, markdown, "See also", shownText(record.seeAlso()));
    return out;
}
