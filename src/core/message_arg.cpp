/*
 * Turns a message argument into the text that replaces its placeholder.
 */
#include "message_arg.h"

#include <cstdint>

std::string MessageArg::asText() const {
    switch (kind_) {
    case Kind::Text: return std::string(text_);
    case Kind::Number: return std::to_string(number_);
    case Kind::None: break;
    }
    return {};
}

std::string MessageArg::asNumber16() const {
    switch (kind_) {
    case Kind::Text: return std::string(text_);
    // Keeps the low 16 bits and reads them as signed: 40000 gives -25536, 65541 gives 5.
    case Kind::Number: return std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(number_ & 0xFFFF)));
    case Kind::None: break;
    }
    return {};
}
