/*
 * Looks at, saves or removes one entry, each within a single IndexFile::Update. The three calls
 * share a path: begin the update, turn a failed start or a damaged index into Unavailable, then
 * read the entry with sightOf. saveEntry and removeEntry compare that sight with the caller's, if
 * one was given, and touch the index only on a match. A change counts as made only once commit
 * succeeds.
 */
#include "entry_store.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

using Status = SaveResult::Status;

SaveResult withStatus(Status status) {
    SaveResult result;
    result.status = status;
    return result;
}

// The entry as the database holds it now (its index just read again).
EntrySight sightOf(const IndexFile& database, std::string_view key) {
    EntrySight now;
    now.file = database.fileIdentity();
    std::optional<std::string> record = database.read(key);
    // present tells a missing entry from one whose record is empty; record is empty in both cases.
    now.present = record.has_value();
    if (record) now.record = std::move(*record);
    return now;
}

// Changed, FileReplaced, or Looked when the entry is as it was seen. Only
// the entry matters: a file rewritten to reclaim its space, or rebuilt from
// its export, holds the same record, and saving over it loses nothing.
Status compare(const EntrySight& now, const EntrySight& expected) {
    // Two absent sights match whatever their record fields hold. A sight whose file was unknown
    // can give Changed but not FileReplaced, as there is no identity to compare.
    if (now.present == expected.present && (!now.present || now.record == expected.record)) return Status::Looked;
    return expected.file.known && !(now.file == expected.file) ? Status::FileReplaced : Status::Changed;
}

// The update begun, or why it could not be.
std::optional<SaveResult> unavailable(const IndexFile::Update& update, const IndexFile& database) {
    if (!update.ok()) {
        SaveResult result = withStatus(Status::Unavailable);
        result.open = update.status();
        return result;
    }
    if (database.damage() != IndexFile::OpenStatus::Ok) {
        SaveResult result = withStatus(Status::Unavailable);
        result.open = database.damage();
        return result;
    }
    return std::nullopt;
}

SaveResult committed(IndexFile::Update& update, const IndexFile& database, Status done) {
    // put stays Ok in a failed result, which is how describe tells a failed commit from a failed
    // put.
    if (update.commit()) return withStatus(done);
    SaveResult result = withStatus(Status::WriteFailed);
    result.error = database.writeError();
    return result;
}

}  // namespace

std::string describe(const SaveResult& result) {
    switch (result.status) {
    case Status::Looked: return "the entry was read";
    case Status::Stored: return "the entry was stored";
    case Status::Replaced: return "the entry was replaced";
    case Status::Removed: return "the entry was removed";
    case Status::Absent: return "the entry is not in the database";
    case Status::Changed: return "another program changed the entry meanwhile";
    case Status::FileReplaced: return "another program replaced the database meanwhile";
    case Status::Refused: return describe(result.put);
    case Status::Unavailable: return std::string("the database ") + describe(result.open);
    case Status::WriteFailed:
        // An errno of 0 is shown as EIO, since strerror(0) would name no error.
        return std::string(result.put == IndexFile::PutStatus::WriteFailed ? describe(result.put)
                                                                            : "the index cannot be written") +
               ": " + std::strerror(result.error ? result.error : EIO);
    }
    return "the database cannot be changed";
}

// seen is filled before the second damage check, so a caller may use it only when the status is
// Looked.
SaveResult lookEntry(IndexFile& database, std::string_view key, EntrySight& seen) {
    IndexFile::Update update = database.update();
    if (std::optional<SaveResult> refused = unavailable(update, database)) return *refused;
    seen = sightOf(database, key);
    // Asked again because the read itself may come upon damage, and a missing record would then
    // pass for an absent entry. With damage() not Ok, unavailable has a result to give, so it can
    // be dereferenced.
    if (database.damage() != IndexFile::OpenStatus::Ok) return *unavailable(update, database);
    return withStatus(Status::Looked);
}

// The update lives until the return, so the comparison, the put and the commit all happen under
// it. A null expected overwrites whatever record is there.
SaveResult saveEntry(IndexFile& database, std::string_view key, std::string_view record, const EntrySight* expected) {
    IndexFile::Update update = database.update();
    if (std::optional<SaveResult> refused = unavailable(update, database)) return *refused;
    const EntrySight now = sightOf(database, key);
    if (database.damage() != IndexFile::OpenStatus::Ok) return *unavailable(update, database);
    if (expected) {
        const Status same = compare(now, *expected);
        if (same != Status::Looked) return withStatus(same);
    }
    const IndexFile::PutStatus put = database.put(key, record);
    if (put != IndexFile::PutStatus::Ok) {
        const bool failed = put == IndexFile::PutStatus::WriteFailed;
        SaveResult result = withStatus(failed ? Status::WriteFailed : Status::Refused);
        result.put = put;
        result.error = put == IndexFile::PutStatus::WriteFailed ? database.writeError() : 0;
        return result;
    }
    // Presence was noted before the put, because afterwards the key exists either way.
    return committed(update, database, now.present ? Status::Replaced : Status::Stored);
}

SaveResult removeEntry(IndexFile& database, std::string_view key, const EntrySight* expected) {
    IndexFile::Update update = database.update();
    if (std::optional<SaveResult> refused = unavailable(update, database)) return *refused;
    const EntrySight now = sightOf(database, key);
    if (database.damage() != IndexFile::OpenStatus::Ok) return *unavailable(update, database);
    // Tested before the comparison, so an entry that was seen but has since been removed gives
    // Absent, not Changed.
    if (!now.present) return withStatus(Status::Absent);
    if (expected) {
        const Status same = compare(now, *expected);
        if (same != Status::Looked) return withStatus(same);
    }
    if (!database.remove(key).found()) {
        SaveResult result = withStatus(Status::Unavailable);
        result.open = database.damage();
        return result;
    }
    return committed(update, database, Status::Removed);
}
