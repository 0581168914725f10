// Opens arbitrary bytes as a database, read-only (read page by page as it is
// touched) and for writing, and reads all of it: every key in order and
// every record. Damage may be found by open or by the read that touches it,
// and is then named. A file read whole without damage must also take a new
// key and, once closed, be accepted again with the key in it and sound.
#include "core/entry_key.h"
#include "core/index_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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

// Every key of the file in order, each read back; false when the reading
// came upon damage. A look-up checks only the entries on its way, so it may
// miss a key of a damaged file; once a whole enumeration has passed without
// damage, every key it listed must be found.
bool readsWhole(IndexFile& index, std::int32_t& keys) {
    char buffer[EntryKey::bufferSize];
    std::vector<std::string> listed;
    index.rewind();
    while (index.next(buffer)) {
        if (!listed.empty() && compareKeys(listed.back(), buffer) >= 0) std::abort();  // enumeration out of order
        listed.emplace_back(buffer);
    }
    if (index.damage() != IndexFile::OpenStatus::Ok) return false;
    keys = static_cast<std::int32_t>(listed.size());
    if (keys != index.keyCount()) std::abort();
    for (const std::string& key : listed) {
        const std::optional<std::string> body = index.read(key);
        if (!body) {
            // Only a record outside the file may still be found now.
            if (index.damage() != IndexFile::OpenStatus::RecordOutOfFile) std::abort();
            return false;
        }
        if (body->size() != static_cast<std::size_t>(index.find(key).length)) std::abort();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = scratchPath();
    writeBytes(path, data, size);

    // A key made from the input.
    std::string key(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    for (char& c : key)
        if (c == '\0') c = '0';

    // Read-only, as a single look-up does: the page-by-page reading.
    {
        IndexFile index;
        if (index.open(path, IndexFile::Mode::ReadOnly)) {
            const std::optional<std::string> found = index.read(key);
            if (!found && index.find(key).found()) std::abort();
            std::int32_t keys = 0;
            readsWhole(index, keys);
        }
    }

    IndexFile index;
    if (!index.open(path)) return 0;
    std::int32_t keys = 0;
    // A file found damaged is left alone: only a sound one is written to.
    if (!readsWhole(index, keys)) return 0;

    // The key put and kept across a close.
    if (index.put(key, "[@Key]fuzz\n") != IndexFile::PutStatus::Ok) std::abort();
    if (keys > 0 && (size & 1)) {
        char buffer[EntryKey::bufferSize];
        index.rewind();
        if (index.next(buffer) && compareKeys(buffer, key) != 0) index.remove(std::string(buffer));
    }
    index.close();
    if (!index.open(path)) std::abort();
    if (index.read(key) != std::optional<std::string>("[@Key]fuzz\n")) std::abort();
    if (!readsWhole(index, keys)) std::abort();
    return 0;
}
