// adbtool: a function database from the command line.
//
//   adbtool keys DB              every key in key order, one a line
//   adbtool show DB KEY          the stored record, exactly
//   adbtool canon DB KEY         the record as the program writes it back
//   adbtool includes DB KEY      the include statements, as for the clipboard
//   adbtool call DB KEY [steps]  the call text after building and the steps
//   adbtool put DB < RECORD      stores a record under its "[@Key]"
//   adbtool rm DB KEY            removes an entry
//
// Exit status: 0 done, 1 no such key, 2 usage error, damaged database or a
// record that does not parse; every failure says why in one line on stderr.
#include "wide_host.h"

#include "core/call_line.h"
#include "core/entry_store.h"
#include "core/function_description.h"
#include "core/include_statements.h"
#include "core/index_file.h"
#include "core/message_catalog.h"
#include "core/program_options.h"

#include "core/record_stream.h"
#include "core/replacement_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kDone = 0;
constexpr int kNoKey = 1;
constexpr int kFailed = 2;

// The call line's pad width for the tool's calls; pads never reach the output.
constexpr int kPadWidth = 5;

constexpr const char* kUsage =
    "usage: adbtool keys DB\n"
    "       adbtool show DB KEY\n"
    "       adbtool canon DB KEY\n"
    "       adbtool includes DB KEY\n"
    "       adbtool call DB KEY [STEP]...\n"
    "       adbtool put DB < RECORD\n"
    "       adbtool rm DB KEY\n"
    "steps, applied in order to a call built as the function window builds it:\n"
    "  --type TEXT  --slot K  --choose VALUE  --cast  --prefix  --test\n"
    "  --backspace  --delete  --left  --right  --home  --end\n";

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "adbtool: %s\n", message.c_str());
    return status;
}

int usage(const std::string& problem) { return fail(kFailed, problem + " (adbtool --help for usage)"); }

bool writeOut(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// The reason a database found damaged while it was read, for its one line.
int damaged(const IndexFile& db, const std::string& path) {
    return fail(kFailed, path + ": " + describe(db.damage()));
}

std::string systemError(int error) { return std::strerror(error); }

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Why open gave false, for the one line: what stands at the path when it is
// no regular file, the system's reason, or the damage found.
std::string whyNotOpened(const IndexFile& db, const std::string& path) {
    if (!exists(path)) return "no such database";
    if (db.openStatus() == IndexFile::OpenStatus::CannotOpen) {
        const std::string kind = ReplacementFile::notAFile(path);
        if (!kind.empty()) return kind + ", not a database";
        if (db.openError() != 0) return "cannot be opened: " + systemError(db.openError());
    }
    if (db.openStatus() == IndexFile::OpenStatus::WriteFailed)
        return "cannot be written: " + systemError(db.writeError());
    return describe(db.openStatus());
}

// Opens the database; a command that only reads never creates one.
bool openDatabase(IndexFile& db, const std::string& path, IndexFile::Mode mode, int& status) {
    if (mode == IndexFile::Mode::ReadWrite && !exists(path)) {
        status = fail(kFailed, path + ": no such database");
        return false;
    }
    if (!db.open(path, mode)) {
        status = fail(kFailed, path + ": " + whyNotOpened(db, path));
        return false;
    }
    return true;
}

bool readRecord(const IndexFile& db, const std::string& path, const std::string& key, std::string& record,
                int& status) {
    std::optional<std::string> text = db.read(key);
    if (!text) {
        status = db.damage() != IndexFile::OpenStatus::Ok ? damaged(db, path) : fail(kNoKey, "no entry " + key);
        return false;
    }
    record = std::move(*text);
    return true;
}

int keys(const std::string& path) {
    IndexFile db;
    int status = kDone;
    if (!openDatabase(db, path, IndexFile::Mode::ReadOnly, status)) return status;
    std::string out;
    std::string key;
    db.rewind();
    while (db.next(key)) out.append(key).push_back('\n');
    if (db.damage() != IndexFile::OpenStatus::Ok) return damaged(db, path);
    return writeOut(out) ? kDone : fail(kFailed, "cannot write the output");
}

enum class Show { Stored, Canonical, Includes };

int show(const std::string& path, const std::string& key, Show what) {
    IndexFile db;
    int status = kDone;
    if (!openDatabase(db, path, IndexFile::Mode::ReadOnly, status)) return status;
    std::string record;
    if (!readRecord(db, path, key, record, status)) return status;
    std::string out;
    if (what == Show::Stored) {
        out = record;
    } else {
        FunctionDescription description(record);
        for (const auto& tag : description.parseStatus().unknownTags)
            std::fprintf(stderr, "adbtool: %s: unknown tag [@%s] on line %d, kept as written\n", key.c_str(),
                         tag.name.c_str(), tag.line);
        if (what == Show::Canonical) out = description.serialise();
        else out = includeStatements(description).value_or("");
    }
    return writeOut(out) ? kDone : fail(kFailed, "cannot write the output");
}

bool parseSlot(std::string_view text, int& slot) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, slot);
    return ec == std::errc() && ptr == end && slot >= 0;
}

int call(const std::string& path, const std::string& key, const std::vector<std::string>& steps) {
    // The steps are checked before anything is opened, so a typing slip costs nothing.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& s = steps[i];
        if (s == "--type" || s == "--slot" || s == "--choose") {
            if (i + 1 >= steps.size()) return usage(s + " needs a value");
            int slot = 0;
            if (s == "--slot" && !parseSlot(steps[i + 1], slot)) return usage("--slot needs a slot number");
            ++i;
        } else if (s != "--cast" && s != "--prefix" && s != "--test" && s != "--backspace" && s != "--delete" &&
                   s != "--left" && s != "--right" && s != "--home" && s != "--end") {
            return usage("unknown step " + s);
        }
    }

    IndexFile db;
    int status = kDone;
    if (!openDatabase(db, path, IndexFile::Mode::ReadOnly, status)) return status;
    std::string record;
    if (!readRecord(db, path, key, record, status)) return status;
    db.close();

    MessageCatalog catalog;
    catalog.setTitle("Quillery");
    catalog.becomeProgramCatalog();
    FunctionDescription description(record);
    WideHost host;
    CallLine line(host, catalog, kPadWidth);
    line.build(description, CallLine::Mode::Build);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& s = steps[i];
        if (s == "--type") {
            for (char c : steps[++i]) line.insertChar(c);
        } else if (s == "--slot") {
            int slot = 0;
            parseSlot(steps[++i], slot);
            if (slot >= line.slotCount())
                return fail(kFailed, "no slot " + steps[i] + ": " + key + " has slots 0 to " +
                                         std::to_string(line.slotCount() - 1));
            line.selectSlot(slot);
        } else if (s == "--choose") {
            line.replaceSlot(steps[++i]);
        } else if (s == "--cast") {
            line.castSlot();
        } else if (s == "--prefix") {
            line.togglePrefix();
        } else if (s == "--test") {
            line.toggleFailTest();
        } else if (s == "--backspace") {
            line.deleteBack();
        } else if (s == "--delete") {
            line.deleteForward();
        } else if (s == "--left") {
            line.moveLeft();
        } else if (s == "--right") {
            line.moveRight();
        } else if (s == "--home") {
            line.moveHome();
        } else if (s == "--end") {
            line.moveEnd();
        }
    }
    return writeOut(line.finalText() + "\n") ? kDone : fail(kFailed, "cannot write the output");
}

// What put stores: the record with every line end made a line feed (CR LF
// and a CR alone, as the text export is read back) and a line feed after
// its last line, so the text shown and exported is the text stored and a
// record never runs into the next one in an export. Empty when it is fine,
// else why it is refused.
std::string checkRecord(std::string& record) {
    if (record.find('\0') != std::string::npos) return "the record holds a NUL";
    std::string lines;
    lines.reserve(record.size() + 1);
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i] != '\r') {
            lines.push_back(record[i]);
            continue;
        }
        lines.push_back('\n');
        if (i + 1 < record.size() && record[i + 1] == '\n') ++i;
    }
    if (!lines.empty() && lines.back() != '\n') lines.push_back('\n');
    record.swap(lines);
    if (record.compare(0, 6, "[@Key]") != 0) return "the record does not begin with its [@Key] line";
    // Read back from an export, a record ends at the next line opening with
    // a marker; such a line inside it would split it or end the export.
    int line = 1;
    for (std::size_t at = record.find('\n'); at != std::string::npos && at + 1 < record.size();
         at = record.find('\n', at + 1)) {
        ++line;
        const std::string_view start = std::string_view(record).substr(at + 1, 6);
        if (start == "[@Key]") return "the record has a second [@Key] line (line " + std::to_string(line) + ")";
        if (start == "[@EOF]")
            return "the record has an [@EOF] line (line " + std::to_string(line) + "), which would end the text export";
    }
    if (record.size() > RecordStream::kMaxRecordLength)
        return "the record is " + std::to_string(record.size()) + " characters long; the limit is " +
               std::to_string(RecordStream::kMaxRecordLength);
    return {};
}

// A change's result as its one line and exit status.
int changed(const SaveResult& result, const std::string& path, const std::string& key) {
    switch (result.status) {
    case SaveResult::Status::Stored:
    case SaveResult::Status::Replaced:
    case SaveResult::Status::Removed: return kDone;
    case SaveResult::Status::Absent: return fail(kNoKey, "no entry " + key);
    case SaveResult::Status::Refused: return fail(kFailed, key + ": " + describe(result));
    default: return fail(kFailed, path + ": " + describe(result));
    }
}

// Opens the database for a change; the change itself takes the lock and
// reads the index again under it, so another program's change is never
// overwritten.
bool openForChange(IndexFile& db, const std::string& path, int& status) {
    if (!exists(path)) {
        status = fail(kFailed, path + ": no such database");
        return false;
    }
    if (!db.open(path, IndexFile::Mode::ReadWrite)) {
        status = fail(kFailed, path + ": " + whyNotOpened(db, path));
        return false;
    }
    return true;
}

int put(const std::string& path) {
    std::string record;
    char buffer[8192];
    std::size_t n = 0;
    // Read with a limit: a record over it is refused whatever follows (CR LF
    // line ends, which become one character each, may double its length).
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        record.append(buffer, n);
        if (record.size() > 2 * RecordStream::kMaxRecordLength + 2)
            return fail(kFailed, "the record is longer than the limit of " +
                                     std::to_string(RecordStream::kMaxRecordLength) + " characters");
    }
    if (std::ferror(stdin)) return fail(kFailed, "cannot read the record from standard input");

    if (record.empty() || record.find("[@Key]") == std::string::npos)
        return fail(kFailed, "the record has no [@Key] line");
    const std::string problem = checkRecord(record);
    if (!problem.empty()) return fail(kFailed, problem);

    FunctionDescription description(record);
    const auto& parsed = description.parseStatus();
    if (!parsed.hasKey) return fail(kFailed, "the record has no [@Key] line");
    if (!parsed.ok()) {
        const auto& tag = parsed.unknownTags.front();
        return fail(kFailed, "the record does not parse: unknown tag [@" + tag.name + "] on line " +
                                 std::to_string(tag.line));
    }
    if (parsed.ignoredArguments > 0)
        return fail(kFailed, "the record has more than " + std::to_string(FunctionDescription::kMaxArguments) +
                                 " [@Arg] lines");
    if (description.key().empty()) return fail(kFailed, "the record's [@Key] line is empty");
    // The key is its line's text, as the text export is read back.
    const std::string key = record.substr(6, record.find('\n') - 6);
    if (key != description.key()) return fail(kFailed, "the record's key runs on past its [@Key] line");

    IndexFile db;
    int status = kDone;
    if (!openForChange(db, path, status)) return status;
    return changed(saveEntry(db, key, record), path, key);
}

int remove(const std::string& path, const std::string& key) {
    IndexFile db;
    int status = kDone;
    if (!openForChange(db, path, status)) return status;
    return changed(removeEntry(db, key), path, key);
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit makes a write fail, which is reported, rather than
    // ending the program between two writes.
    std::signal(SIGXFSZ, SIG_IGN);
    int answered = kDone;
    if (answerStandardOption(argc, argv, {"adbtool", "Reads and edits a function database from the command line.", kUsage},
                             answered))
        return answered;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return kDone;
    }
    if (args.empty()) return usage("no command");
    const std::string& command = args[0];
    auto want = [&](std::size_t count) { return args.size() == count; };
    if (command == "keys") return want(2) ? keys(args[1]) : usage("keys takes DB");
    if (command == "show") return want(3) ? show(args[1], args[2], Show::Stored) : usage("show takes DB KEY");
    if (command == "canon") return want(3) ? show(args[1], args[2], Show::Canonical) : usage("canon takes DB KEY");
    if (command == "includes")
        return want(3) ? show(args[1], args[2], Show::Includes) : usage("includes takes DB KEY");
    if (command == "call") {
        if (args.size() < 3) return usage("call takes DB KEY and steps");
        return call(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    }
    if (command == "put") return want(2) ? put(args[1]) : usage("put takes DB and the record on standard input");
    if (command == "rm") return want(3) ? remove(args[1], args[2]) : usage("rm takes DB KEY");
    return usage("unknown command " + command);
}
