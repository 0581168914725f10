#include "text_to_database.h"

#include "core/converter_paths.h"
#include "core/entry_key.h"
#include "core/index_builder.h"
#include "core/message_catalog.h"
#include "core/record_stream.h"
#include "core/replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

// Messages of the record reader, module RS.
constexpr const char* kStreamModule = "RS";
constexpr int kCannotOpenText = 1;
constexpr int kEmptyText = 2;
constexpr int kMissingEnd = 3;
constexpr int kRecordTooLong = 4;
constexpr int kBadFirstLine = 5;  // the file, the line
constexpr int kNulInLine = 6;     // the file, the line
constexpr int kTextNotAFile = 7;  // the file, what it is

// Messages of the converter, module MAKEADB.
constexpr const char* kModule = "MAKEADB";
constexpr int kFinished = 1;
constexpr int kFinishedWithSkips = 2;  // the number of records left out
constexpr int kCannotWriteDatabase = 3;
constexpr int kUsage = 4;
constexpr int kWriteFailed = 5;       // the file, the system's reason
constexpr int kDatabaseNotAFile = 6;  // the file, what it is
constexpr int kInUse = 7;             // the file

void listSkipped(std::string_view key) {
    std::fwrite(key.data(), 1, key.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

int convertTextToDatabase(const std::vector<std::string>& arguments, MessageCatalog& messages) {
    std::optional<ConverterPaths> paths;
    if (arguments.size() == 1) paths = converterPaths(arguments[0]);
    if (!paths) {
        messages.show(nullptr, kModule, kUsage);
        return kExitFailed;
    }

    // The new database is built beside the old one, which stays as it is
    // until the new one is complete. The old one's lock is held from here
    // until the new one has its name, so no other program writes to a file
    // about to be replaced (the database first, then the text: the order
    // every converter locks in).
    ReplacementFile file(paths->database);
    if (!file.create()) {
        if (file.targetRefused())
            messages.show(nullptr, kModule, kDatabaseNotAFile, paths->database, file.problem());
        else
            messages.show(nullptr, kModule, kWriteFailed, paths->database, file.problem());
        return kExitFailed;
    }
    if (!file.lockTarget()) {
        messages.show(nullptr, kModule, kInUse, paths->database);
        return kExitFailed;
    }

    RecordStream stream;
    switch (stream.open(paths->text)) {
        case RecordStream::OpenStatus::Ok:
            break;
        case RecordStream::OpenStatus::CannotOpen:
            messages.show(nullptr, kStreamModule, kCannotOpenText);
            return kExitFailed;
        case RecordStream::OpenStatus::Empty:
            messages.show(nullptr, kStreamModule, kEmptyText);
            return kExitFailed;
        case RecordStream::OpenStatus::NotRegular:
            messages.show(nullptr, kStreamModule, kTextNotAFile, paths->text, ReplacementFile::notAFile(paths->text));
            return kExitFailed;
        case RecordStream::OpenStatus::Busy:
            messages.show(nullptr, kModule, kInUse, paths->text);
            return kExitFailed;
    }

    IndexBuilder builder(IndexBuilder::Duplicates::KeepFirst);
    if (!builder.create(file.writePath())) {
        messages.show(nullptr, kModule, kCannotWriteDatabase);
        return kExitFailed;
    }
    struct stat text {};
    if (::stat(paths->text.c_str(), &text) == 0 && text.st_size > 0)
        builder.expect(static_cast<std::size_t>(text.st_size));

    long skipped = 0;
    bool warnedTooLong = false;
    // Bodies go from the reader's buffer straight to the builder's.
    RecordStream::RecordView record;
    for (bool reading = true; reading;) {
        switch (stream.next(record)) {
            case RecordStream::Next::Record:
                if (EntryKey::check(record.key) != EntryKey::Check::Ok) {
                    ++skipped;
                    listSkipped(record.key);
                    break;
                }
                if (builder.add(record.key, record.body) == IndexBuilder::AddStatus::TooLarge) {
                    messages.show(nullptr, kModule, kCannotWriteDatabase);
                    return kExitFailed;
                }
                break;
            case RecordStream::Next::Oversize:
                ++skipped;
                listSkipped(record.key);
                if (!warnedTooLong) {
                    // Once per run: the final message counts every record left out.
                    messages.show(nullptr, kStreamModule, kRecordTooLong);
                    warnedTooLong = true;
                }
                break;
            case RecordStream::Next::End:
                reading = false;
                break;
            case RecordStream::Next::MissingEnd:
                messages.show(nullptr, kStreamModule, kMissingEnd);
                return kExitFailed;
            case RecordStream::Next::BadFirstLine:
                messages.show(nullptr, kStreamModule, kBadFirstLine, paths->text,
                              std::to_string(stream.lineNumber()));
                return kExitFailed;
            case RecordStream::Next::NulInLine:
                messages.show(nullptr, kStreamModule, kNulInLine, paths->text, std::to_string(stream.lineNumber()));
                return kExitFailed;
        }
    }
    stream.close();
    // A short write is not an error to the file calls; the builder counts
    // what each write took, so a full disk is caught before the new database
    // may replace the old one.
    if (!builder.finish()) {
        messages.show(nullptr, kModule, kWriteFailed, paths->database,
                      std::string(std::strerror(builder.writeError() ? builder.writeError() : ENOSPC)));
        return kExitFailed;
    }
    if (!file.commit()) {
        messages.show(nullptr, kModule, kWriteFailed, paths->database, file.problem());
        return kExitFailed;
    }
    if (skipped == 0) {
        messages.show(nullptr, kModule, kFinished);
        return kExitDone;
    }
    messages.show(nullptr, kModule, kFinishedWithSkips, skipped);
    return kExitSkipped;
}
