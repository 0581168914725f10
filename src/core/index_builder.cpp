#include "index_builder.h"

#include "checked_file.h"
#include "entry_key.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t maxOffset = std::numeric_limits<std::int32_t>::max();
// Bodies are gathered and written in large runs; the bytes are the same.
constexpr std::size_t pendingLimit = 1 << 18;

using G = IndexGeometry;

static_assert(EntryKey::maxLength + 1 <= 0xFFFF, "key and form lengths are kept in 16 bits");

// True when the header was written whole; the file position is left alone.
bool writeFileHeader(int fd, std::int32_t offset, std::int32_t length, int& error) {
    unsigned char header[G::headerSize];
    G::store32(header, offset);
    G::store32(header + 4, length);
    return writeAllAt(fd, header, sizeof header, 0, error);
}

// A sort form rewritten so that plain byte order (memcmp, then the shorter
// first) is the folded order of CompareNoCase: 'A'..'Z' folded, each byte
// taken as signed. Gives its length; out is zero-filled to at least 16 bytes.
std::size_t writeOrderForm(std::string_view form, unsigned char* out) {
    std::memset(out, 0, 16);
    for (std::size_t i = 0; i < form.size(); ++i) {
        const auto c = static_cast<unsigned char>(form[i]);
        const unsigned upper = static_cast<unsigned>(c - 'A') < 26u ? 0x20u : 0u;
        out[i] = static_cast<unsigned char>((c | upper) ^ 0x80u);  // ^ 0x80: signed order as unsigned
    }
    return form.size();
}

// Eight bytes as a number whose order is theirs. Bytes past the form are 0,
// which orders no later than any byte, so a tie is only ever a tie.
std::uint64_t orderNumber(const unsigned char* bytes) {
    std::uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n = (n << 8) | bytes[i];
    return n;
}

std::uint32_t hashOf(std::string_view form) {
    const std::size_t h = std::hash<std::string_view>{}(form);
    return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

}  // namespace

IndexBuilder::~IndexBuilder() { closeFile(); }

bool IndexBuilder::create(const std::string& path) {
    closeFile();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    geometry_ = IndexGeometry{};
    grown_ = dirty_ = false;
    keyTexts_.clear();
    orderForms_.clear();
    entries_.clear();
    slots_.clear();
    pending_.resize(pendingLimit);
    pendingUsed_ = 0;
    writesWhole_ = true;

    std::vector<unsigned char> block(G::newBlockSize, 0);
    geometry_.storeHeader(block.data());
    writeError_ = 0;
    writesWhole_ = writeFileHeader(fd_, G::headerSize, G::newBlockSize, writeError_);
    CheckedLseek(fd_, G::headerSize, SEEK_SET);
    writeWhole(block.data(), block.size());
    fileLength_ = G::headerSize + G::newBlockSize;
    return true;
}

IndexBuilder::AddStatus IndexBuilder::add(std::string_view key, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(maxOffset)) return AddStatus::TooLarge;
    return add(key, text.data(), static_cast<std::int32_t>(text.size()));
}

IndexBuilder::AddStatus IndexBuilder::add(std::string_view key, const char* text, std::int32_t length) {
    if (fd_ < 0) return AddStatus::NotOpen;
    switch (EntryKey::check(key)) {
    case EntryKey::Check::TooLong: return AddStatus::KeyTooLong;
    case EntryKey::Check::HasNul: return AddStatus::KeyHasNul;
    case EntryKey::Check::Ok: break;
    }
    if (length < 0) return AddStatus::BadLength;

    char form[EntryKey::maxLength + 2];
    const std::string_view sortForm(form, EntryKey::writeSortForm(key, form));
    const std::uint32_t hash = hashOf(sortForm);
    if (slots_.empty() || 2 * (entries_.size() + 1) > slots_.size()) widenTable();
    const std::size_t slot = slotFor(sortForm, hash);
    if (slots_[slot].entry != 0) {
        if (duplicates_ == Duplicates::KeepFirst) return AddStatus::Dropped;
        Entry& stored = entries_[slots_[slot].entry - 1];
        // As IndexFile::put: a key equal only by its sort form takes the
        // entry over under its own text, sized as a new key's text is.
        const bool retext = keyOf(stored) != key;
        IndexGeometry sized = geometry_;
        bool grows = false;
        if (retext) {
            grows = geometry_.needsGrowth(key.size());
            if (grows) {
                const std::optional<IndexGeometry> grown = geometry_.grownFor(key.size());
                if (!grown) return AddStatus::TooLarge;
                sized = *grown;
            }
            if (!sized.afterInsert(key.size())) return AddStatus::TooLarge;
        }
        if (fileLength_ + length + sized.blockSize > maxOffset) return AddStatus::TooLarge;
        if (retext) {
            stored.keyOffset = static_cast<std::int32_t>(keyTexts_.size());
            stored.keyLength = static_cast<std::uint16_t>(key.size());
            keyTexts_.append(key);
            keyTexts_.push_back('\0');
            orderForms_.resize(stored.keyOffset);
            unsigned char folded[EntryKey::maxLength + 16];
            orderForms_.append(reinterpret_cast<const char*>(folded), writeOrderForm(sortForm, folded));
            orderForms_.resize(keyTexts_.size(), '\0');
            sized.stringsEnd += static_cast<std::int32_t>(key.size()) + 1;
            geometry_ = sized;
            grown_ = grown_ || grows;
        }
        stored.span = {static_cast<std::int32_t>(fileLength_), length};
        appendBody(text, length);
        dirty_ = true;
        return AddStatus::Replaced;
    }

    // The same sizing as IndexFile::put makes for this key.
    IndexGeometry sized = geometry_;
    const bool grows = geometry_.needsGrowth(key.size());
    if (grows) {
        const std::optional<IndexGeometry> grown = geometry_.grownFor(key.size());
        if (!grown) return AddStatus::TooLarge;
        sized = *grown;
    }
    const std::optional<IndexGeometry> inserted = sized.afterInsert(key.size());
    if (!inserted || fileLength_ + length + sized.blockSize > maxOffset) return AddStatus::TooLarge;

    unsigned char folded[EntryKey::maxLength + 16];
    const std::size_t foldedLength = writeOrderForm(sortForm, folded);
    const Entry entry{orderNumber(folded), orderNumber(folded + 8), static_cast<std::int32_t>(keyTexts_.size()),
                      static_cast<std::uint16_t>(key.size()), static_cast<std::uint16_t>(foldedLength),
                      {static_cast<std::int32_t>(fileLength_), length}};
    appendBody(text, length);
    keyTexts_.append(key);
    keyTexts_.push_back('\0');
    orderForms_.append(reinterpret_cast<const char*>(folded), foldedLength);
    orderForms_.resize(keyTexts_.size(), '\0');
    geometry_ = *inserted;
    grown_ = grown_ || grows;
    dirty_ = true;
    entries_.push_back(entry);
    slots_[slot] = {static_cast<std::uint32_t>(entries_.size()), hash};
    return AddStatus::Stored;
}

std::size_t IndexBuilder::slotFor(std::string_view form, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& held = slots_[at];
        if (held.entry == 0) return at;
        if (held.hash != hash) continue;
        char stored[EntryKey::maxLength + 2];
        const std::string_view key = keyOf(entries_[held.entry - 1]);
        if (std::string_view(stored, EntryKey::writeSortForm(key, stored)) == form) return at;
    }
}

void IndexBuilder::widenTable() {
    std::vector<Slot> wider(slots_.empty() ? 1024 : 2 * slots_.size(), Slot{0, 0});
    const std::size_t mask = wider.size() - 1;
    for (const Slot& held : slots_) {
        if (held.entry == 0) continue;
        std::size_t at = held.hash & mask;
        while (wider[at].entry != 0) at = (at + 1) & mask;
        wider[at] = held;
    }
    slots_.swap(wider);
}

std::string_view IndexBuilder::keyOf(const Entry& entry) const {
    return std::string_view(keyTexts_).substr(static_cast<std::size_t>(entry.keyOffset), entry.keyLength);
}

std::string_view IndexBuilder::orderFormOf(const Entry& entry) const {
    return std::string_view(orderForms_).substr(static_cast<std::size_t>(entry.keyOffset), entry.formLength);
}

void IndexBuilder::appendBody(const char* text, std::int32_t length) {
    const auto size = static_cast<std::size_t>(length);
    fileLength_ += length;
    if (size == 0) return;
    if (pendingUsed_ + size > pending_.size()) drainPending();
    if (size >= pending_.size()) {
        CheckedLseek(fd_, 0, SEEK_END);
        writeWhole(text, size);
        return;
    }
    std::memcpy(pending_.data() + pendingUsed_, text, size);
    pendingUsed_ += size;
}

void IndexBuilder::drainPending() {
    if (pendingUsed_ == 0) return;
    CheckedLseek(fd_, 0, SEEK_END);
    writeWhole(pending_.data(), pendingUsed_);
    pendingUsed_ = 0;
}

void IndexBuilder::writeWhole(const void* bytes, std::size_t count) {
    // Not a checked call: a full disk is the user's to hear about, by finish().
    const auto* from = static_cast<const char*>(bytes);
    while (count > 0 && writesWhole_) {
        const ssize_t put = ::write(fd_, from, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            writeError_ = put < 0 ? errno : ENOSPC;
            writesWhole_ = false;
            return;
        }
        from += put;
        count -= static_cast<std::size_t>(put);
    }
}

void IndexBuilder::expect(std::size_t textBytes) {
    // Room only: pages never touched cost nothing, so a generous guess is cheap
    // and a short one merely leaves the rest to grow as before. Descriptions
    // run to some hundreds of bytes each, keys to a few dozen. Capped so a
    // huge text cannot ask for more address space than a large database uses.
    const std::size_t records = std::min<std::size_t>(textBytes / 128, std::size_t{1} << 19);
    entries_.reserve(records);
    keyTexts_.reserve(records * 24);
    orderForms_.reserve(records * 24 + 1);
}

bool IndexBuilder::finish() {
    if (fd_ < 0) return false;
    drainPending();
    if (dirty_) {
        // The table is done with, so the entries can take key order: first
        // by the numbers, then each run that ties there by the whole texts.
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        for (auto from = entries_.begin(); from != entries_.end();) {
            auto to = from + 1;
            while (to != entries_.end() && to->high == from->high && to->low == from->low) ++to;
            if (to - from > 1) {
                std::sort(from, to, [this](const Entry& x, const Entry& y) {
                    const int c = orderFormOf(x).compare(orderFormOf(y));
                    if (c != 0) return c < 0;
                    return compareKeys(keyOf(x), keyOf(y)) < 0;  // equal but for letter case
                });
            }
            from = to;
        }
        slots_.clear();
        slots_.shrink_to_fit();

        // As IndexFile::flush writes it: at the end, never over the block
        // the header names, which becomes the spare slot.
        CheckedLseek(fd_, 0, SEEK_END);
        writeBlock();
        if (writesWhole_ &&
            !writeFileHeader(fd_, static_cast<std::int32_t>(fileLength_), geometry_.blockSize, writeError_))
            writesWhole_ = false;
        fileLength_ += geometry_.blockSize;
        dirty_ = grown_ = false;
    }
    // Every write took its bytes, and the file holds just what was written.
    struct stat info {};
    const bool sound = writesWhole_ && ::fstat(fd_, &info) == 0 && info.st_size == fileLength_;
    closeFile();
    return sound;
}

// The index block at the file position, made piece by piece in the body
// buffer: its header, entry 0 as zeros, the entries in key order, free entry
// slots, the key texts, free text space.
void IndexBuilder::writeBlock() {
    std::size_t used = 0;
    const auto room = [&](std::size_t bytes) -> unsigned char* {
        if (used + bytes > pending_.size()) {
            writeWhole(pending_.data(), used);
            used = 0;
        }
        unsigned char* at = reinterpret_cast<unsigned char*>(pending_.data()) + used;
        used += bytes;
        return at;
    };
    const auto zeros = [&](std::size_t bytes) {
        while (bytes > 0) {
            const std::size_t piece = std::min(bytes, pending_.size());
            std::memset(room(piece), 0, piece);
            bytes -= piece;
        }
    };
    unsigned char* header = room(G::entriesStart);
    geometry_.storeHeader(header);
    G::storeSpare(header, G::headerSize, G::newBlockSize);
    zeros(G::entrySize);
    for (const Entry& e : entries_) {
        unsigned char* slot = room(G::entrySize);
        G::store32(slot, e.span.offset);
        G::store32(slot + 4, e.span.length);
        G::store32(slot + 8, e.keyOffset);
    }
    zeros(static_cast<std::size_t>(geometry_.stringsStart - geometry_.entriesEnd()));
    for (std::size_t at = 0; at < keyTexts_.size();) {
        const std::size_t piece = std::min(keyTexts_.size() - at, pending_.size());
        std::memcpy(room(piece), keyTexts_.data() + at, piece);
        at += piece;
    }
    zeros(static_cast<std::size_t>(geometry_.blockSize - geometry_.stringsStart) - keyTexts_.size());
    writeWhole(pending_.data(), used);
}

void IndexBuilder::closeFile() {
    if (fd_ < 0) return;
    drainPending();
    const int fd = fd_;
    fd_ = -1;
    CheckedClose(fd);
    pending_.clear();
    pending_.shrink_to_fit();
}
