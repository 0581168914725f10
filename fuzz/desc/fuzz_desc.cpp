// Any bytes as a description record: what the reader makes of them must
// write out and read back as the same description, and write the same bytes.
#include "core/function_description.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FunctionDescription first(text);
    if (first.argumentCount() < 1 || first.argumentCount() > FunctionDescription::kMaxArguments) std::abort();
    std::string written = first.serialise();
    FunctionDescription second(written);
    if (!second.storesSameAs(first)) {
        std::fprintf(stderr, "read back differs\n");
        std::abort();
    }
    if (second.serialise() != written) {
        std::fprintf(stderr, "written twice differs\n");
        std::abort();
    }
    if (second.parseStatus().unknownTags.size() != first.parseStatus().unknownTags.size()) std::abort();
    if (second.parseStatus().ignoredArguments != 0) std::abort();
    return 0;
}
