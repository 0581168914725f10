// Reads arbitrary bytes as a text export, every record to the end, and checks
// what the reader promises about each record it hands out.
#include "core/record_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RecordStream stream;
    if (stream.openBytes(bytes) != RecordStream::OpenStatus::Ok) return 0;
    RecordStream::Record record;
    std::size_t consumed = 0;
    for (;;) {
        RecordStream::Next result = stream.next(record);
        if (result == RecordStream::Next::Oversize) continue;
        if (result != RecordStream::Next::Record) break;
        const std::string& body = record.body;
        // Every body is its "[@Key]" line and whole lines, within the limit,
        // with no NUL, and it holds no marker line after its first.
        if (body.size() > RecordStream::kMaxRecordLength || body.compare(0, 6, "[@Key]") != 0 ||
            body.back() != '\n' || body.compare(6, record.key.size(), record.key) != 0 ||
            body[6 + record.key.size()] != '\n' || std::memchr(body.data(), '\0', body.size()) != nullptr ||
            body.find("\n[@Key]") != std::string::npos || body.find("\n[@EOF]") != std::string::npos) {
            std::abort();
        }
        consumed += body.size();
        if (consumed > size) std::abort();
    }
    return 0;
}
