#include "text_to_database.h"

#include "core/converter_paths.h"
#include "core/entry_key.h"
#include "core/index_builder.h"
#include "core/internal_error.h"
#include "core/message_catalog.h"
#include "core/record_stream.h"
#include "core/replacement_file.h"

#include <cstdio>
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

// Messages of the converter, module MAKEADB.
constexpr const char* kModule = "MAKEADB";
constexpr int kFinished = 1;
constexpr int kFinishedWithSkips = 2;  // the number of records left out
constexpr int kCannotWriteDatabase = 3;
constexpr int kUsage = 4;

// Internal errors of the record reader.
constexpr const char* kStreamSource = "rs";
constexpr int kLineBadFirstLine = 32;
constexpr int kLineEmptyLine = 60;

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
    }

    // The new database is built beside the old one, which stays as it is
    // until the new one is complete.
    ReplacementFile file(paths->database);
    IndexBuilder builder(IndexBuilder::Duplicates::KeepFirst);
    if (!file.create() || !builder.create(file.writePath())) {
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
                reportInternalError(kStreamSource, kLineBadFirstLine);
            case RecordStream::Next::NulInLine:
                reportInternalError(kStreamSource, kLineEmptyLine);
        }
    }
    stream.close();
    // A short write is not an error to the file calls; the builder counts
    // what each write took, so a full disk is caught before the new database
    // may replace the old one.
    const bool sound = builder.finish();
    if (!sound || !file.commit()) {
        messages.show(nullptr, kModule, kCannotWriteDatabase);
        return kExitFailed;
    }
    if (skipped == 0) {
        messages.show(nullptr, kModule, kFinished);
        return kExitDone;
    }
    messages.show(nullptr, kModule, kFinishedWithSkips, skipped);
    return kExitSkipped;
}
