#include "database_to_text.h"

#include "mapped_file.h"

#include "core/converter_paths.h"
#include "core/index_file.h"
#include "core/message_catalog.h"
#include "core/replacement_file.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <string>

namespace {

// Messages of module UNDOADB.
constexpr const char* kModule = "UNDOADB";
constexpr int kFinished = 1;
constexpr int kCannotReadDatabase = 2;  // missing or damaged; the path
constexpr int kUsage = 4;
constexpr int kWriteFailed = 5;   // the file, the system's reason
constexpr int kTextNotAFile = 6;  // the file, what it is
constexpr int kInUse = 7;         // the file
constexpr int kDamaged = 8;       // the file, what is wrong with it

constexpr std::string_view kEndLine = "[@EOF]\n";
// Output is gathered and written in pieces of about this size.
constexpr std::size_t kWriteChunk = 1 << 20;

}  // namespace

int convertDatabaseToText(const std::vector<std::string>& arguments, MessageCatalog& messages) {
    std::optional<ConverterPaths> paths;
    if (arguments.size() == 1) paths = converterPaths(arguments[0]);
    if (!paths) {
        messages.show(nullptr, kModule, kUsage);
        return kExitFailed;
    }

    // Read-only: a missing file is not created, and nothing is ever written
    // to it; its shared lock is held until the export is done. An empty
    // file is no database either (a new database is 532 bytes), and
    // exporting it would overwrite the text with a bare end line.
    struct stat info {};
    IndexFile database;
    if (::stat(paths->database.c_str(), &info) != 0 || info.st_size == 0 ||
        !database.open(paths->database, IndexFile::Mode::ReadOnly)) {
        if (database.openStatus() == IndexFile::OpenStatus::Busy)
            messages.show(nullptr, kModule, kInUse, paths->database);
        else
            messages.show(nullptr, kModule, kCannotReadDatabase, paths->database);
        return kExitFailed;
    }

    // The export is replaced only when complete, and only if it is a
    // regular file; it is locked meanwhile, so a converter reading it waits.
    ReplacementFile text(paths->text);
    if (!text.create()) {
        if (text.targetRefused())
            messages.show(nullptr, kModule, kTextNotAFile, paths->text, text.problem());
        else
            messages.show(nullptr, kModule, kWriteFailed, paths->text, text.problem());
        return kExitFailed;
    }
    if (!text.lockTarget()) {
        messages.show(nullptr, kModule, kInUse, paths->text);
        return kExitFailed;
    }

    std::string pending;
    pending.reserve(kWriteChunk + 64 * 1024);
    bool written = true;
    std::string key;
    database.rewind();
    // Records are copied straight out of a mapping of the file; where it
    // cannot be mapped, each is read on its own.
    MappedFile mapping;
    bool mapped = mapping.open(paths->database);
    while (written && database.next(key)) {
        const RecordSpan span = database.currentSpan();
        if (!span.found()) break;  // damage, told below
        std::string_view body;
        std::optional<std::string> readBody;
        if (!mapped || !mapping.slice(static_cast<std::size_t>(span.offset), static_cast<std::size_t>(span.length),
                                      body)) {
            readBody = database.readSpan(span);
            if (!readBody) {
                // The entry points outside the file, which currentSpan has
                // already ruled out: the file changed under us.
                messages.show(nullptr, kModule, kCannotReadDatabase, paths->database);
                return kExitFailed;
            }
            body = *readBody;
        }
        pending += body;
        if (pending.size() >= kWriteChunk) {
            written = text.writeAll(pending.data(), pending.size());
            pending.clear();
        }
    }
    if (database.damage() != IndexFile::OpenStatus::Ok) {
        messages.show(nullptr, kModule, kDamaged, paths->database, std::string(describe(database.damage())));
        return kExitFailed;
    }
    pending += kEndLine;
    written = written && text.writeAll(pending.data(), pending.size()) && text.commit();
    database.close();
    if (!written) {
        messages.show(nullptr, kModule, kWriteFailed, paths->text, text.problem());
        return kExitFailed;
    }
    messages.show(nullptr, kModule, kFinished);
    return kExitDone;
}
