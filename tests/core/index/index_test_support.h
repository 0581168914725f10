// Scratch folders, whole-file reads and the internal-error catalogue for the
// database tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace index_test {

using Bytes = std::vector<unsigned char>;

// A fresh folder for one test, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
Bytes fixture(const std::string& name);
std::string fixturePath(const std::string& name);

std::int32_t field(const Bytes& bytes, std::size_t at);
// Bytes [from, to) of a file.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to);
// The index block the file's header names, its spare-slot bytes (28 to 40) as 0.
Bytes liveBlock(const Bytes& file);
void setField(Bytes& bytes, std::size_t at, std::int32_t value);

// Makes internal errors name their source and line on standard error, so a
// death test can match them; call in the child (inside EXPECT_DEATH).
void reportInternalErrorsPlainly();

}  // namespace index_test
