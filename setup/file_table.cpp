#include "file_table.h"

namespace {

constexpr InstallFile kFiles[] = {
#include "file_table_entries.inc"
};

}  // namespace

std::span<const InstallFile> installFiles() { return kFiles; }

unsigned installMode(FileKind kind) { return kind == FileKind::Data ? 0644u : 0755u; }
