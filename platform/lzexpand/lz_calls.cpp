/*
 * Lets callers read, seek and copy through a file handle without caring whether the file is
 * compressed. LZInit examines the header and, for a compressed file, stores an LzFile under the
 * handle in the map that lzState holds. LZRead, LZSeek and LZCopy look the handle up with
 * compressedFile and use the decoder if there is an entry, or else the plain file calls. A handle
 * that has not been through LZInit is therefore read as it is, and LZClose ends both the entry and
 * the handle.
 */
#include "lz_state.h"
#include "lzexpand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

LzState& lzState() { return context().area<LzState>(Area::Lz); }

}  // namespace platform

namespace {

constexpr std::size_t kCopyChunk = 32 * 1024;

// Device and inode together tell which file a descriptor refers to, which its number alone cannot,
// because numbers are used again after a close.
bool identify(int fd, dev_t& device, ino_t& inode) {
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

// The compressed file behind the handle, or nullptr for a plain one. An entry
// whose descriptor now names another file is dropped.
platform::LzFile* compressedFile(HFILE file) {
    auto& files = platform::lzState().files;
    auto it = files.find(file);
    if (it == files.end()) return nullptr;
    dev_t device{};
    ino_t inode{};
    if (identify(file, device, inode) && it->second->sameFile(device, inode)) return it->second.get();
    files.erase(it);
    return nullptr;
}

// The kernel's file calls move at most a 16-bit count at once.
constexpr std::size_t kFileCallPiece = 32 * 1024;

// Returns true with got below want when the input ends early; a piece that comes back short ends
// the loop. A request for 70000 bytes is made as 32768, 32768 and 4464.
bool readAll(int fd, std::uint8_t* out, std::size_t want, std::size_t& got) {
    got = 0;
    while (got < want) {
        std::size_t piece = std::min(kFileCallPiece, want - got);
        int n = _lread(fd, out + got, static_cast<UINT>(piece));
        if (n < 0) return false;
        got += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < piece) break;
    }
    return true;
}

// A piece written only in part counts as a failure, and what was written before it stays in the
// file.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        std::size_t piece = std::min(kFileCallPiece, size - done);
        if (_lwrite(fd, data + done, static_cast<UINT>(piece)) != static_cast<int>(piece)) return false;
        done += piece;
    }
    return true;
}

// The access mode is a field to be masked out, not a flag: O_RDONLY is 0 on Linux and could not be
// tested as a bit.
bool writable(int fd) {
    int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool readable(int fd) {
    int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace

HFILE LZInit(HFILE source) {
    dev_t device{};
    ino_t inode{};
    if (!identify(source, device, inode) || !readable(source)) return LZERROR_BADINHANDLE;
    // Dropped before the header is read, so that a failure below leaves no entry from an earlier
    // LZInit on this handle.
    platform::lzState().files.erase(source);
    // The header is judged from the start of the file, wherever the handle stood. A source that
    // cannot seek, such as a pipe, fails here.
    if (lseek(source, 0, SEEK_SET) < 0) return LZERROR_BADINHANDLE;
    std::uint8_t head[platform::szdd::kHeaderSize];
    std::size_t got = 0;
    if (!readAll(source, head, sizeof head, got)) return LZERROR_READ;
    platform::szdd::Header header;
    switch (platform::szdd::parseHeader(head, got, header)) {
        case platform::szdd::HeaderKind::NotCompressed:
            // The bytes read as a header are data in a plain file, so the handle goes back to the
            // start for the caller to read them.
            return lseek(source, 0, SEEK_SET) < 0 ? LZERROR_BADINHANDLE : source;
        case platform::szdd::HeaderKind::CutShort: return LZERROR_READ;
        case platform::szdd::HeaderKind::UnknownMethod: return LZERROR_UNKNOWNALG;
        case platform::szdd::HeaderKind::Compressed: break;
    }
    // The descriptor now stands just past the header, where the compressed bytes begin, and LzFile
    // reads on from there.
    platform::lzState().files[source] = std::make_unique<platform::LzFile>(source, header, device, inode);
    return source;
}

HFILE LZOpenFile(LPSTR fileName, LPOFSTRUCT record, UINT style) {
    OFSTRUCT scratch;
    if (!record) record = &scratch;
    HFILE file = OpenFile(fileName, record, style);
    if (file == HFILE_ERROR) return LZERROR_BADINHANDLE;
    constexpr UINT kNotOpened = OF_CREATE | OF_EXIST | OF_DELETE | OF_PARSE;
    // The low two bits of the style hold the access mode. Only a plain open for reading goes on to
    // the header check.
    if ((style & kNotOpened) || (style & 0x3) != OF_READ) return file;
    HFILE result = LZInit(file);
    // The caller receives just the error code, so the handle has to be closed here or it would
    // leak.
    if (result < 0) _lclose(file);
    return result;
}

// Copies from the source's current position to its end without rewinding, so bytes read earlier
// are missing from the copy. After an error the destination keeps the chunks already written.
LONG LZCopy(HFILE source, HFILE destination) {
    dev_t device{};
    ino_t inode{};
    if (!identify(source, device, inode) || !readable(source)) return LZERROR_BADINHANDLE;
    if (!writable(destination)) return LZERROR_BADOUTHANDLE;
    platform::LzFile* compressed = compressedFile(source);
    std::vector<std::uint8_t> chunk(kCopyChunk);
    std::int64_t total = 0;
    for (;;) {
        std::size_t got = 0;
        if (compressed) {
            if (compressed->read(chunk.data(), chunk.size(), got) != platform::szdd::DecodeStatus::Ok)
                return LZERROR_READ;
        } else if (!readAll(source, chunk.data(), chunk.size(), got)) {
            return LZERROR_READ;
        }
        // Success with nothing produced marks the end of the data, for both kinds of source.
        if (got == 0) break;
        if (!writeAll(destination, chunk.data(), got)) return LZERROR_WRITE;
        total += static_cast<std::int64_t>(got);
        // The count is a LONG; a copy it cannot express is not reported as done.
        if (total > INT32_MAX) return LZERROR_WRITE;
    }
    return static_cast<LONG>(total);
}

// A null buffer is accepted only with a count of 0. Fewer bytes than asked for is no error but the
// end of the data.
int LZRead(HFILE file, void* buffer, int count) {
    if (count < 0 || (!buffer && count > 0)) return LZERROR_BADVALUE;
    dev_t device{};
    ino_t inode{};
    if (!identify(file, device, inode) || !readable(file)) return LZERROR_BADINHANDLE;
    std::size_t got = 0;
    if (platform::LzFile* compressed = compressedFile(file)) {
        if (compressed->read(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(count), got) !=
            platform::szdd::DecodeStatus::Ok)
            return LZERROR_READ;
        return static_cast<int>(got);
    }
    if (!readAll(file, static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(count), got)) return LZERROR_READ;
    return static_cast<int>(got);
}

LONG LZSeek(HFILE file, LONG offset, int origin) {
    dev_t device{};
    ino_t inode{};
    if (!identify(file, device, inode)) return LZERROR_BADINHANDLE;
    if (origin < 0 || origin > 2) return LZERROR_BADVALUE;
    platform::LzFile* compressed = compressedFile(file);
    if (!compressed) {
        LONG at = _llseek(file, offset, origin);
        return at < 0 ? LZERROR_BADVALUE : at;
    }
    // Positions here count expanded bytes. The sum is made in 64 bits, so it cannot overflow
    // before the range check. With an expanded size of 1000, origin 2 and offset -100 give 900;
    // the end itself, 1000, is still allowed.
    std::int64_t base = origin == 0 ? 0 : origin == 1 ? compressed->position() : compressed->expandedSize();
    std::int64_t target = base + offset;
    if (target < 0 || target > compressed->expandedSize() || target > INT32_MAX) return LZERROR_BADVALUE;
    if (!compressed->seek(static_cast<std::uint32_t>(target))) return LZERROR_READ;
    return static_cast<LONG>(target);
}

void LZClose(HFILE file) {
    if (file < 0) return;
    // The entry goes before the descriptor is closed, as the number may be given out again
    // afterwards.
    platform::lzState().files.erase(file);
    _lclose(file);
}
