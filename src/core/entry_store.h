// Changes of one entry of a database, as every program that edits one makes
// them: under the database's lock, each change whole or not at all, and
// never over a change another program made meanwhile.
//
// A program that asks the user before a change looks first (lookEntry), asks
// with no lock held, then saves or removes with what it saw: the change is
// made only if the entry is still as it was seen; the lock is held only
// while the file is read again and written, never while anybody waits.
#pragma once

#include "file_identity.h"
#include "index_file.h"

#include <string>
#include <string_view>

// An entry as a program saw it: the file it was in, and its record or its absence.
struct EntrySight {
    FileIdentity file;
    bool present = false;
    std::string record;
};

struct [[nodiscard]] SaveResult {
    enum class Status {
        Looked,        // lookEntry: seen; nothing changed
        Stored,        // a new key
        Replaced,      // an existing key points at the new record
        Removed,
        Absent,        // removeEntry: the key is not there; nothing changed
        Changed,       // the entry is no longer as seen; nothing changed
        FileReplaced,  // ... and the database is another file now
        Refused,       // the put was refused (put says why); nothing changed
        Unavailable,   // the database cannot be changed now (open says why)
        WriteFailed,   // the index could not be written (error); the old records stand
    };
    Status status = Status::Unavailable;
    IndexFile::OpenStatus open = IndexFile::OpenStatus::Ok;
    IndexFile::PutStatus put = IndexFile::PutStatus::Ok;
    int error = 0;  // the errno of a write that failed

    // Whether the change asked for was made.
    bool done() const { return status == Status::Stored || status == Status::Replaced || status == Status::Removed; }
};

// Why a change was not made, in a few words ("the database is locked by
// another program for too long"), for the message that tells it.
std::string describe(const SaveResult& result);

// The entry as it is on disk now, read under a lock that is let go at once.
SaveResult lookEntry(IndexFile& database, std::string_view key, EntrySight& seen);

// Stores the record under the key. With `expected`, only if the entry is
// still as seen there (Changed, or FileReplaced when the database is another
// file now and the entry differs from what was seen).
SaveResult saveEntry(IndexFile& database, std::string_view key, std::string_view record,
                     const EntrySight* expected = nullptr);

// Removes the key, with `expected` as saveEntry takes it.
SaveResult removeEntry(IndexFile& database, std::string_view key, const EntrySight* expected = nullptr);
