/*
 * Cuts a byte stream that arrives in arbitrary pieces into message bodies. feed() appends to
 * buffer_, and next() moves start_ through it as a state machine: Header finds the length, then
 * Body waits for that many bytes, or Skip discards them. Since one feed may complete several
 * messages, next() has to be called until it gives None. BadHeader and TooLarge do not end the
 * reading, as the state is already set for going on.
 */
#include "message_reader.h"

#include "core/string_helpers.h"

#include <algorithm>

namespace {

constexpr std::string_view kLengthField = "content-length";

// The end of the header block (the offset past its empty line) and where
// that empty line starts, or npos. Lines end in CR LF; a lone LF is taken too.
std::size_t headerEnd(std::string_view text, std::size_t& blockEnd) {
    // For "Content-Length: 2" CR LF CR LF the first LF is at 18 and the empty line's LF at 20, so
    // blockEnd is 18 and the result 21. The block then still ends in a CR, which contentLength
    // strips.
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        std::size_t after = at + 1;
        if (after < text.size() && text[after] == '\n') {
            blockEnd = at;
            return after + 1;
        }
        if (after + 1 < text.size() && text[after] == '\r' && text[after + 1] == '\n') {
            blockEnd = at;
            return after + 2;
        }
        // The bytes stop where an empty line may be starting, so the answer is npos and the search
        // is repeated when more has come.
        if (after >= text.size() || (after + 1 >= text.size() && text[after] == '\r')) break;
    }
    return std::string_view::npos;
}

}  // namespace

// With several length fields the last one that has a colon decides, and if its value is malformed
// it takes back an earlier good one.
std::int64_t MessageReader::contentLength(std::string_view header) {
    std::int64_t found = -1;
    std::size_t at = 0;
    while (at <= header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a damaged message the next header may follow the junk on
        // its line: the field is taken where it stands in the line.
        std::size_t field = std::string_view::npos;
        // No break on a match: the last occurrence in the line wins, the one nearest the value
        // when junk stands before it.
        for (std::size_t i = 0; i + kLengthField.size() <= line.size(); ++i)
            if (StartsWithNoCase(kLengthField, line.substr(i))) field = i;
        if (field != std::string_view::npos) {
            std::string_view rest = line.substr(field + kLengthField.size());
            std::size_t i = 0;
            while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
            if (i < rest.size() && rest[i] == ':') {
                ++i;
                while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
                std::int64_t value = 0;
                std::size_t digits = 0;
                // 18 digits at most: no overflow, and far past any bound.
                while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
                    if (digits < 18) value = value * 10 + (rest[i] - '0');
                    ++i, ++digits;
                }
                while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
                // Digits are counted past 18 although the value stops growing, so a longer number
                // is refused here rather than cut short. Anything but blanks after the number
                // refuses it too.
                found = (digits > 0 && digits <= 18 && i == rest.size()) ? value : -1;
            }
        }
        at = end + 1;
    }
    return found;
}

// While skipping, with 100 bytes remaining and 150 fed, 100 are dropped and the other 50 are
// buffered as the start of the next header.
void MessageReader::feed(std::string_view bytes) {
    // A body being skipped is never kept.
    if (state_ == State::Skip) {
        const std::uint64_t dropped = std::min<std::uint64_t>(remaining_, bytes.size());
        remaining_ -= dropped;
        bytes.remove_prefix(static_cast<std::size_t>(dropped));
        if (remaining_ == 0) state_ = State::Header;
    }
    buffer_.append(bytes);
}

// Moving the unread bytes down after every message would be slow with many small ones, so the
// front is erased only when it is over 4096 bytes and more than half the buffer. Views into
// buffer_ do not survive this, so next() calls it only after their last use.
void MessageReader::compact() {
    if (start_ == 0) return;
    if (start_ >= buffer_.size()) {
        buffer_.clear();
    } else if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
    } else {
        return;
    }
    start_ = 0;
}

MessageReader::Event MessageReader::next(std::string& body) {
    for (;;) {
        std::string_view unread(buffer_.data() + start_, buffer_.size() - start_);
        if (state_ == State::Skip) {
            const std::uint64_t dropped = std::min<std::uint64_t>(remaining_, unread.size());
            remaining_ -= dropped;
            start_ += static_cast<std::size_t>(dropped);
            compact();
            if (remaining_ > 0) return Event::None;
            state_ = State::Header;
            continue;
        }
        if (state_ == State::Body) {
            // Nothing is consumed until the whole body is here; state_ and remaining_ keep the
            // place between calls.
            if (unread.size() < remaining_) return Event::None;
            body.assign(unread.substr(0, static_cast<std::size_t>(remaining_)));
            start_ += static_cast<std::size_t>(remaining_);
            remaining_ = 0;
            state_ = State::Header;
            compact();
            return Event::Message;
        }
        // Blank lines between messages are read over.
        std::size_t skip = 0;
        while (skip < unread.size() && (unread[skip] == '\r' || unread[skip] == '\n')) ++skip;
        start_ += skip;
        unread.remove_prefix(skip);
        std::size_t blockEnd = 0;
        const std::size_t end = headerEnd(unread, blockEnd);
        if (end == std::string_view::npos || end > kMaxHeader) {
            // An unfinished header within the limit may still be completed, so it is kept. Past
            // the limit it is given up, which bounds the buffer when no empty line ever comes.
            if (unread.size() <= kMaxHeader && end == std::string_view::npos) {
                compact();
                return Event::None;
            }
            // Too long to be a header: dropped whole, reading starts afresh.
            start_ += std::min(unread.size(), end == std::string_view::npos ? unread.size() : end);
            compact();
            return Event::BadHeader;
        }
        const std::int64_t length = contentLength(unread.substr(0, blockEnd));
        start_ += end;
        if (length < 0) {
            compact();
            return Event::BadHeader;
        }
        remaining_ = static_cast<std::uint64_t>(length);
        // Reported once, before the body is dropped; the next call to next() or feed() starts
        // discarding it.
        if (remaining_ > kMaxBody) {
            state_ = State::Skip;
            return Event::TooLarge;
        }
        // The loop goes round again, as the body may be buffered already. A length of 0 passes the
        // size test at once and gives an empty message.
        state_ = State::Body;
    }
}
