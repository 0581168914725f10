// Sway's answers: the window tree and binding events come over a socket
// from another program, and are walked as the desktop part walks them.
#include "platform/backends/wayland/json_value.h"
#include "platform/backends/wayland/sway_key_grabs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using platform::wayland::JsonValue;

std::size_t walk(const JsonValue& node, int depth) {
    if (depth > 300) std::abort();  // the reader refuses deeper nesting
    std::size_t n = 1;
    (void)node["focused"].boolean();
    (void)node["id"].number();
    for (const JsonValue& child : node.items()) n += walk(child, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JsonValue v;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!JsonValue::parse(text, v)) {
        if (v.kind() != JsonValue::Kind::Null) std::abort();
        return 0;
    }
    walk(v, 0);
    WORD vk = 0;
    unsigned modifiers = 0;
    bool release = false;
    if (platform::wayland::SwayKeyGrabs::readMark(v["binding"]["command"].string(), vk, modifiers, release) &&
        modifiers > 7)
        std::abort();
    return 0;
}
