/*
 * Gives the index tests their scratch folders, binary file reads and writes, and little-endian
 * 32-bit fields inside a byte vector. liveBlock builds on field and slice: two header fields
 * locate a block, which is cut out of the loaded file.
 */
#include "index_test_support.h"

#include "core/message_catalog.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace index_test {

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X's in place, so pattern must be writable and holds the real folder
    // name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "index-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string fixturePath(const std::string& name) { return std::string(QUILL_SOURCE_DIR) + "/tests/core/index/fixtures/" + name; }

Bytes fixture(const std::string& name) { return readFile(fixturePath(name)); }

std::int32_t field(const Bytes& bytes, std::size_t at) {
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot
    // overflow an int. Bytes 01 02 00 00 give 513; at() throws past the end.
    const std::uint32_t v = static_cast<std::uint32_t>(bytes.at(at)) | (static_cast<std::uint32_t>(bytes.at(at + 1)) << 8) |
                            (static_cast<std::uint32_t>(bytes.at(at + 2)) << 16) |
                            (static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
    return static_cast<std::int32_t>(v);
}

void setField(Bytes& bytes, std::size_t at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

void reportInternalErrorsPlainly() {
    // Lives until the child process ends, which the report makes it do.
    static auto* catalog = new MessageCatalog(fixturePath("internal_error.dat"));
    catalog->setTitle("indx test");
    catalog->becomeProgramCatalog();
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    // Clamping to before from keeps from <= to <= size: [12, 20) of ten bytes becomes [10, 10),
    // which is empty.
    if (to > bytes.size()) to = bytes.size();
    if (from > to) from = to;
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes liveBlock(const Bytes& file) {
    if (file.size() < 8) return {};
    const auto at = static_cast<std::size_t>(field(file, 0));
    Bytes block = slice(file, at, at + static_cast<std::size_t>(field(file, 4)));
    for (std::size_t i = 28; i < 40 && i < block.size(); ++i) block[i] = 0;
    return block;
}

}  // namespace index_test
