// The parsed form of one description record (tagged text).
//
// A record is a few lines, each opening with a tag:
//   [@Key]     full key: optional qualifier ending in ':' and the name
//   [@Version] [@Function] [@Includes] [@Notes] [@See Also] [@Example]
//   [@Failtest]                 single values; a later line replaces an earlier one
//   [@Arg]type@name@description one argument entry; the first is the return value
//   [@Xor]value description     offered values for the argument right before
//   [@Or]value description      (consecutive lines starting at the first tag after it)
//   [@Errors]                   stored text that readers ignore
// The writer ends every line with LF; the reader also takes CR as a line end,
// except inside alternative lines, which end at LF only.
//
// The reader never gives up: a tag it does not know (a typing slip in a text
// export, say) is reported in parseStatus() with its name and line, and its
// line is kept, like "[@Errors]" lines, so serialise() writes it back
// unchanged. Single values and kept lines end at a line end or at the next
// "[@" (an "[@Arg]" line runs to its line end), so whatever is written reads
// back as itself.
#pragma once

#include "argument_entry.h"

#include "platform/win16_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MessageCatalog;

class FunctionDescription {
public:
    // The call line's slot table has room for one slot per entry.
    static constexpr int kMaxArguments = 79;

    struct UnknownTag {
        std::string name;  // the text between "[@" and "]" (to the end of the value when "]" is missing)
        int line = 0;      // 1-based line of the text where the tag stands
        bool operator==(const UnknownTag&) const = default;
    };

    struct ParseStatus {
        std::vector<UnknownTag> unknownTags;  // in the order met
        bool hasKey = false;                  // a "[@Key]" tag was present
        int ignoredArguments = 0;             // "[@Arg]" lines beyond the 79th
        bool ok() const { return unknownTags.empty(); }
    };

    // Parses a tagged text. Any input is accepted; the text ends at its end or
    // at its first NUL. Without "[@Arg]" lines the return entry is "void".
    explicit FunctionDescription(std::string_view text);

    const ParseStatus& parseStatus() const { return status_; }

    // The canonical text: key, the non-blank single fields, kept lines, then
    // every argument entry followed by its alternatives; each line ends in LF.
    std::string serialise() const;

    // What a call names: the name, or "syscall" for a system call the C
    // library has no wrapper for, whose first parameter is named "SYS_" and
    // the name (its number: syscall(SYS_pidfd_open, pid, flags)).
    std::string callName() const;

    // Prefix followed by name, or the name alone when the prefix begins with ':'.
    std::string qualifiedName() const;

    const std::string& key() const { return key_; }
    const std::string& version() const { return version_; }
    const std::string& includes() const { return includes_; }
    const std::string& notes() const { return notes_; }
    const std::string& example() const { return example_; }
    const std::string& seeAlso() const { return seeAlso_; }
    const std::string& function() const { return function_; }
    const std::string& prefix() const { return prefix_; }
    const std::string& failTest() const { return failTest_; }
    const std::string& name() const { return name_; }
    // The value of the last "[@Errors]" line, or "": why a call built from
    // the record may not compile ("not in glibc"), as an importer found.
    std::string errors() const;
    // Replaces every "[@Errors]" line by one of this text; "" removes them.
    void setErrors(const std::string& text);
    // "[@Errors]" lines and lines of unknown tags, verbatim, in the order read.
    const std::vector<std::string>& keptLines() const { return keptLines_; }

    int argumentCount() const { return static_cast<int>(arguments_.size()); }
    // The entry, or null when index is out of range.
    ArgumentEntry* argument(int index);
    const ArgumentEntry* argument(int index) const;

    // Adds a "void" entry at index. With the table full it shows DESC 2
    // ("Too many arguments.") over `owner` from the catalogue (the program's
    // when none is given; with none at all, a plain box of that text) and
    // changes nothing.
    bool insertArgument(int index, HWND owner = HWND{}, MessageCatalog* catalog = nullptr);
    // Removes one parameter entry; the return entry (index 0) always stays.
    void deleteArgument(int index);

    // Index 0 renames the function and recomputes the key; others rename a parameter.
    void setArgumentName(int index, std::string text);
    // Sets the qualifier; the key becomes prefix followed by name, "::" included.
    void setPrefix(std::string text);
    // Accepts letters, digits, '.' and ':' only. Otherwise the version stays,
    // the function returns false and, given a catalogue, DESC 1 is deferred.
    bool setVersion(std::string text, MessageCatalog* catalog = nullptr);
    void setFunction(std::string text) { function_ = std::move(text); }
    void setIncludes(std::string text) { includes_ = std::move(text); }
    void setFailTest(std::string text) { failTest_ = std::move(text); }
    void setNotes(std::string text) { notes_ = std::move(text); }
    void setExample(std::string text) { example_ = std::move(text); }
    void setSeeAlso(std::string text) { seeAlso_ = std::move(text); }
    void setReturnType(std::string text) { arguments_[0].setType(std::move(text)); }
    void setReturnDescription(std::string text) { arguments_[0].setDescription(std::move(text)); }

    // Without a new value: removes the first alternative valued `oldValue`
    // (an internal error when there is none). With one: updates the
    // alternative valued `newValue` (description and isXor) or appends it.
    void editAlternative(int index, std::optional<std::string_view> oldValue,
                         std::optional<std::string_view> newValue, std::string_view description, bool isXor);

    // Field by field, kept lines included, parse status excluded.
    bool operator==(const FunctionDescription& other) const;
    // Equal as stored: like ==, but blank single fields count as empty, since
    // the writer leaves them out.
    bool storesSameAs(const FunctionDescription& other) const;

private:
    void splitKey();
    void recomputeKeyFromName();
    static void deferInvalidVersion(MessageCatalog* catalog);

    std::string key_;
    std::string version_;
    std::string includes_;
    std::string notes_;
    std::string example_;
    std::string seeAlso_;
    std::string function_;
    std::string prefix_;
    std::string failTest_;
    std::string name_;
    std::vector<ArgumentEntry> arguments_;
    std::vector<std::string> keptLines_;
    ParseStatus status_;
};
