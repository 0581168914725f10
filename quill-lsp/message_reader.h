// The protocol's framing: each message is a header of "Name: value" lines
// ended by an empty line, then exactly Content-Length bytes of body.
//
// Bytes are fed as they arrive and messages taken out one at a time. Sizes
// are bounded: a header longer than kMaxHeader or without a usable length
// is dropped, a body longer than kMaxBody is skipped unread; either is told
// to the caller, and reading goes on with the next header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class MessageReader {
public:
    static constexpr std::size_t kMaxHeader = 8192;
    static constexpr std::size_t kMaxBody = 32u << 20;

    enum class Event {
        None,      // nothing complete yet
        Message,   // a body, in the string given to next()
        BadHeader, // a header without a usable Content-Length, dropped
        TooLarge,  // a body over kMaxBody, skipped
    };

    void feed(std::string_view bytes);
    Event next(std::string& body);

    // Bytes held, waiting for the rest of their message.
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    enum class State { Header, Body, Skip };
    // The length the header block names, or -1 when it names none usable.
    static std::int64_t contentLength(std::string_view header);
    void compact();

    std::string buffer_;
    std::size_t start_ = 0;  // where unread bytes begin
    State state_ = State::Header;
    std::uint64_t remaining_ = 0;  // body bytes still to come (Body and Skip)
};
