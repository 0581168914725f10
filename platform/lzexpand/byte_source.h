// Where the decoder takes its compressed bytes from, one at a time.
#pragma once

namespace platform::szdd {

inline constexpr int kEndOfInput = -1;
inline constexpr int kInputError = -2;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next byte (0..255), kEndOfInput, or kInputError.
    virtual int next() = 0;
};

}  // namespace platform::szdd
