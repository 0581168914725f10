// The little of JSON that sway's answers need: objects, arrays, strings,
// numbers, true, false and null, read into a tree. A missing member or item
// reads as null, so a chain of look-ups needs no checks on the way.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::wayland {

class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    // False for text that is not one JSON value (nesting deeper than 256 included).
    static bool parse(std::string_view text, JsonValue& out);

    Kind kind() const { return kind_; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool boolean() const { return kind_ == Kind::Boolean && number_ != 0; }
    double number() const { return kind_ == Kind::Number ? number_ : 0; }
    const std::string& string() const { return text_; }  // empty unless a string
    const std::vector<JsonValue>& items() const { return items_; }  // an array's, or an object's values
    const JsonValue& operator[](std::string_view member) const;

private:
    class Reader;
    Kind kind_ = Kind::Null;
    double number_ = 0;
    std::string text_;
    std::vector<std::string> names_;  // an object's member names, beside items_
    std::vector<JsonValue> items_;
};

}  // namespace platform::wayland
