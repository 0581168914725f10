#include "index_builder.h"

#include "checked_file.h"
#include "entry_key.h"
#include "string_helpers.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t maxOffset = std::numeric_limits<std::int32_t>::max();
// Bodies are gathered and written in large runs; the bytes are the same.
constexpr std::size_t pendingLimit = 1 << 20;

using G = IndexGeometry;

void writeFileHeader(int fd, std::int32_t offset, std::int32_t length) {
    unsigned char header[G::headerSize];
    G::store32(header, offset);
    G::store32(header + 4, length);
    CheckedLseek(fd, 0, SEEK_SET);
    writeInPieces(fd, header, sizeof header);
}

// A sort form rewritten so that plain byte order (memcmp, then the shorter
// first) is the folded order of CompareNoCase: letters folded, each byte
// taken as signed and shifted to 0..255.
void appendOrderForm(std::string& out, std::string_view form) {
    for (char c : form) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(static_cast<char>(static_cast<unsigned char>(static_cast<int>(static_cast<signed char>(c)) + 128)));
    }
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
    sortForms_.clear();
    orderForms_.clear();
    entries_.clear();
    slots_.clear();
    hashes_.clear();
    pending_.clear();

    std::vector<unsigned char> block(G::newBlockSize, 0);
    geometry_.storeHeader(block.data());
    writeFileHeader(fd_, G::headerSize, G::newBlockSize);
    writeInPieces(fd_, block.data(), block.size());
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
    const std::size_t hash = std::hash<std::string_view>{}(sortForm);
    if (slots_.empty() || 2 * (entries_.size() + 1) > slots_.size()) widenTable();
    const std::size_t slot = slotFor(sortForm, hash);
    if (slots_[slot] != 0) {
        if (duplicates_ == Duplicates::KeepFirst) return AddStatus::Dropped;
        if (fileLength_ + length + geometry_.blockSize > maxOffset) return AddStatus::TooLarge;
        entries_[slots_[slot] - 1].span = {static_cast<std::int32_t>(fileLength_), length};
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

    const Entry entry{static_cast<std::int32_t>(keyTexts_.size()), static_cast<std::uint32_t>(sortForms_.size()),
                      static_cast<std::uint32_t>(sortForm.size()),
                      {static_cast<std::int32_t>(fileLength_), length}};
    appendBody(text, length);
    keyTexts_.append(key);
    keyTexts_.push_back('\0');
    sortForms_.append(sortForm);
    appendOrderForm(orderForms_, sortForm);
    geometry_ = *inserted;
    grown_ = grown_ || grows;
    dirty_ = true;
    entries_.push_back(entry);
    hashes_.push_back(hash);
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return AddStatus::Stored;
}

std::size_t IndexBuilder::slotFor(std::string_view form, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t held = slots_[at];
        if (held == 0) return at;
        if (hashes_[held - 1] == hash && formOf(entries_[held - 1]) == form) return at;
    }
}

void IndexBuilder::widenTable() {
    std::vector<std::uint32_t> wider(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
    const std::size_t mask = wider.size() - 1;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        std::size_t at = hashes_[i] & mask;
        while (wider[at] != 0) at = (at + 1) & mask;
        wider[at] = i + 1;
    }
    slots_.swap(wider);
}

std::string_view IndexBuilder::formOf(const Entry& entry) const {
    return std::string_view(sortForms_).substr(entry.formOffset, entry.formLength);
}

void IndexBuilder::appendBody(const char* text, std::int32_t length) {
    pending_.insert(pending_.end(), text, text + length);
    fileLength_ += length;
    if (pending_.size() >= pendingLimit) drainPending();
}

void IndexBuilder::drainPending() {
    if (pending_.empty()) return;
    CheckedLseek(fd_, 0, SEEK_END);
    writeInPieces(fd_, pending_.data(), pending_.size());
    pending_.clear();
}

void IndexBuilder::finish() {
    if (fd_ < 0) return;
    drainPending();
    if (dirty_) {
        std::vector<std::uint32_t> order(entries_.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
            const Entry& x = entries_[a];
            const Entry& y = entries_[b];
            const std::string_view folded = std::string_view(orderForms_).substr(x.formOffset, x.formLength);
            const int c = folded.compare(std::string_view(orderForms_).substr(y.formOffset, y.formLength));
            if (c != 0) return c < 0;
            return CompareNoCase(formOf(x), formOf(y)) < 0;  // equal but for letter case
        });

        std::vector<unsigned char> block(static_cast<std::size_t>(geometry_.blockSize), 0);
        geometry_.storeHeader(block.data());
        unsigned char* slot = block.data() + G::entriesStart + G::entrySize;  // entry 0 stays zero
        for (const std::uint32_t i : order) {
            const Entry& e = entries_[i];
            G::store32(slot, e.span.offset);
            G::store32(slot + 4, e.span.length);
            G::store32(slot + 8, e.keyOffset);
            slot += G::entrySize;
        }
        std::memcpy(block.data() + geometry_.stringsStart, keyTexts_.data(), keyTexts_.size());

        if (grown_) {
            CheckedLseek(fd_, 0, SEEK_END);
            writeInPieces(fd_, block.data(), block.size());
            writeFileHeader(fd_, static_cast<std::int32_t>(fileLength_), geometry_.blockSize);
            fileLength_ += geometry_.blockSize;
        } else {
            CheckedLseek(fd_, G::headerSize, SEEK_SET);
            writeInPieces(fd_, block.data(), block.size());
        }
        dirty_ = grown_ = false;
    }
    closeFile();
}

void IndexBuilder::closeFile() {
    if (fd_ < 0) return;
    drainPending();
    const int fd = fd_;
    fd_ = -1;
    CheckedClose(fd);
}
