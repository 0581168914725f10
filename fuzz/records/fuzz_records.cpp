// Reads arbitrary bytes as a text export, every record to the end, and checks
// what the reader promises about each record it hands out. The same bytes
// are read twice, from memory and from a file (the way encanter reads them,
// through the buffer refills), and both readings must agree on every result,
// record and line number.
#include "core/record_stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

struct Step {
    RecordStream::Next result;
    std::string key;
    std::string body;
    std::size_t line;
    bool operator==(const Step&) const = default;
};

const std::string& scratchPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/fuzz_records-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return pattern;
    }();
    return path;
}

std::vector<Step> readAll(RecordStream& stream, std::size_t size) {
    std::vector<Step> steps;
    RecordStream::Record record;
    std::size_t consumed = 0;
    for (;;) {
        RecordStream::Next result = stream.next(record);
        steps.push_back({result, record.key, record.body, stream.lineNumber()});
        if (result == RecordStream::Next::Oversize) continue;
        if (result != RecordStream::Next::Record) break;
        const std::string& body = record.body;
        // Every body is its "[@Key]" line and whole lines, within the limit,
        // with no NUL and no CR, and it holds no marker line after its first.
        if (body.size() > RecordStream::kMaxRecordLength || body.compare(0, 6, "[@Key]") != 0 ||
            body.back() != '\n' || body.compare(6, record.key.size(), record.key) != 0 ||
            body[6 + record.key.size()] != '\n' || std::memchr(body.data(), '\0', body.size()) != nullptr ||
            std::memchr(body.data(), '\r', body.size()) != nullptr || body.find("\n[@Key]") != std::string::npos ||
            body.find("\n[@EOF]") != std::string::npos) {
            std::abort();
        }
        consumed += body.size();
        if (consumed > size) std::abort();
    }
    return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RecordStream memory;
    const RecordStream::OpenStatus fromMemory = memory.openBytes(bytes);

    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    RecordStream disk;
    const RecordStream::OpenStatus fromFile = disk.open(scratchPath());
    if (fromMemory != fromFile) std::abort();
    if (fromMemory != RecordStream::OpenStatus::Ok) return 0;

    const std::vector<Step> steps = readAll(memory, size);
    if (readAll(disk, size) != steps) std::abort();
    return 0;
}
