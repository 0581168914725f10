/*
 * Reads the text export through a RecordStream on the first call and keeps the records for the
 * life of the program, so later calls return the same vector.
 */
#include "shipped_database.h"

#include "core/record_stream.h"


const std::vector<ShippedRecord>& shippedRecords(std::string* problem) {
    static std::string reason;
    // Initialised once by calling the lambda. The reason is declared first because the lambda
    // writes to it.
    static const std::vector<ShippedRecord> records = [] {
        std::vector<ShippedRecord> out;
        RecordStream stream;
        if (stream.open(std::string(QUILL_SOURCE_DIR) + "/data/win31.txt") != RecordStream::OpenStatus::Ok) {
            reason = "data/win31.txt cannot be opened or is empty";
            return out;
        }
        RecordStream::Record record;
        for (;;) {
            RecordStream::Next next = stream.next(record);
            if (next == RecordStream::Next::Record) {
                out.push_back({record.key, record.body});
                continue;
            }
            if (next != RecordStream::Next::End) {
                reason = "the record stream stops after key '" + record.key + "' with status " +
                         std::to_string(static_cast<int>(next));
                // Drops what was read so far, so a broken file is not taken for a short one.
                out.clear();
            }
            break;
        }
        return out;
    }();
    if (problem) *problem = reason;
    return records;
}
