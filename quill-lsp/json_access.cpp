/*
 * Wraps the JSON library so that bad input comes back as an empty optional or a null pointer
 * instead of an exception. parseJson() checks nesting before it parses, and the accessors build on
 * member(), which accepts a value of any type. The pointers they return lead into the object
 * passed in, so they hold only while it lives unchanged.
 */
#include "json_access.h"

namespace {

// Brackets inside strings do not count, and an escaped quote does not end a string. Depth 64
// passes and the 65th open bracket is refused. Mismatched brackets are left for the parser to
// reject.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
    if (nestsTooDeep(text)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string writeJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

const Json* member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

const Json* memberPath(const Json& object, std::initializer_list<const char*> names) {
    const Json* at = &object;
    for (const char* name : names) {
        at = member(*at, name);
        if (!at) return nullptr;
    }
    return at;
}

const std::string* stringMember(const Json& object, const char* name) {
    const Json* value = member(object, name);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<std::int64_t> integerMember(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (!value) return std::nullopt;
    // Must come before the integer test, which is also true for unsigned numbers; a value above
    // INT64_MAX would otherwise be read as the wrong type.
    if (value->is_number_unsigned()) {
        const auto n = *value->get_ptr<const Json::number_unsigned_t*>();
        if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value->is_number_integer()) return *value->get_ptr<const Json::number_integer_t*>();
    return std::nullopt;
}

bool boolMember(const Json& object, std::initializer_list<const char*> path) {
    const Json* value = memberPath(object, path);
    return value && value->is_boolean() && value->get<bool>();
}
