#include "file_table.h"

namespace {

constexpr InstallFile kFiles[] = {
#include "file_table_entries.inc"
};

}  // namespace

std::span<const InstallFile> installFiles() { return kFiles; }

// A shared library is only read by the dynamic linker (and by dlopen), so it
// is not executable, as Debian's policy and lintian also want.
unsigned installMode(FileKind kind) { return kind == FileKind::Program ? 0755u : 0644u; }
