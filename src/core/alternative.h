// One value offered for an argument, with its description.
#pragma once

#include <string>

struct Alternative {
    std::string value;        // never holds a blank when read from a record
    std::string description;  // may keep a trailing CR from a CR LF record
    bool isXor = false;       // only picks the tag written back: "[@Xor]" or "[@Or]"

    bool operator==(const Alternative&) const = default;
};
