// Where one record body lies in a database file.
#pragma once

#include <cstdint>

// (file offset, length) of a record body; a key that is not in the database
// is reported as offset -1 with length 0.
struct RecordSpan {
    std::int32_t offset = -1;
    std::int32_t length = 0;

    constexpr bool found() const { return offset >= 0; }
    constexpr bool operator==(const RecordSpan&) const = default;
};
