// Any bytes as an installed header: the check of a record's include lines
// never crashes or loops, whatever the header's comments, strings and
// include lines hold (an include of itself among them) and whatever its
// #if lines, and its answer is one line without control characters or a tag.
#include "build_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-headers-XXXXXX").string();
        std::string made = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(made + "/sub");
        return made;
    }();
    if (root.empty()) return 0;
    for (const char* name : {"/top.h", "/sub/inner.h"}) {
        std::ofstream out(root + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    BuildCheck check({root, root + "/sub"});
    for (const char* name : {"frob", "SYS_frob", "sinf", "x"}) {
        std::string problem = check.problem("<top.h> <inner.h>", name);
        for (char c : problem)
            if (static_cast<unsigned char>(c) < 32) std::abort();
        if (problem.find("[@") != std::string::npos) std::abort();
    }
    if (check.problem("<missing.h>", "frob").empty()) std::abort();
    return 0;
}
