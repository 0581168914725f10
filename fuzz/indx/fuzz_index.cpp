// Opens arbitrary bytes as a database and reads all of it: every key in
// order and every record. A file accepted by open must also take a new key
// and, once closed, be accepted again with the key in it.
#include "core/entry_key.h"
#include "core/index_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/fuzz_index-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return pattern;
    }();
    return path;
}

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = scratchPath();
    writeBytes(path, data, size);

    IndexFile index;
    if (!index.open(path)) return 0;
    char buffer[EntryKey::bufferSize];
    std::string previous;
    std::int32_t keys = 0;
    index.rewind();
    while (index.next(buffer)) {
        const std::string key(buffer);
        if (keys > 0 && compareKeys(previous, key) >= 0) std::abort();  // enumeration out of order
        const std::optional<std::string> body = index.read(key);
        if (!body || body->size() != static_cast<std::size_t>(index.find(key).length)) std::abort();
        previous = key;
        ++keys;
    }
    if (keys != index.keyCount()) std::abort();

    // A key made from the input, put and kept across a close.
    std::string key(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    for (char& c : key)
        if (c == '\0') c = '0';
    if (index.put(key, "[@Key]fuzz\n") != IndexFile::PutStatus::Ok) std::abort();
    if (keys > 0 && (size & 1)) {
        index.rewind();
        if (index.next(buffer) && compareKeys(buffer, key) != 0) index.remove(std::string(buffer));
    }
    index.close();
    if (!index.open(path)) std::abort();
    if (index.read(key) != std::optional<std::string>("[@Key]fuzz\n")) std::abort();
    return 0;
}
