// The JSON of the protocol without exceptions: parsing that reports bad
// input as a value, checked accessors, and writing that never fails.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::json;

// Deeper input is refused before it is parsed, so no hostile message makes
// the parser or the value's destruction go deep.
inline constexpr int kMaxJsonDepth = 64;

// The value, or none when the text is no JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text);
// Compact text; invalid UTF-8 in strings becomes U+FFFD.
std::string writeJson(const Json& value);

// The member of an object, or null when the value is no object or lacks it.
const Json* member(const Json& object, const char* name);
// A member followed along a path of names: member(member(...)).
const Json* memberPath(const Json& object, std::initializer_list<const char*> names);
const std::string* stringMember(const Json& object, const char* name);
std::optional<std::int64_t> integerMember(const Json& object, const char* name);
bool boolMember(const Json& object, std::initializer_list<const char*> path);
