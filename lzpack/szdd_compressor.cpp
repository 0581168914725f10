/*
 * Packs bytes as a header followed by LZSS tokens, grouped in up to eight behind a control byte.
 * compressSzdd puts the fill bytes and the data in one buffer, finds earlier three-byte sequences
 * through hash chains and takes the longest match it meets. TokenWriter appends to the string that
 * already holds the header, so the header has to be complete before the first token. A data
 * position enters the chains only once it is coded, so a match starts at an earlier position.
 */
#include "szdd_compressor.h"

#include "platform/lzexpand/szdd_format.h"

#include <vector>

namespace lzpack {

namespace sz = platform::szdd;

namespace {

// A few spaces before the data stand for the ring's initial fill, so that a
// file starting with blanks compresses from its first byte.
constexpr std::size_t kPrefill = sz::kMaxMatch;
// One short of the ring size, so a match source and the current position never share a ring slot.
constexpr std::size_t kMaxDistance = sz::kWindowSize - 1;
constexpr std::size_t kHashBits = 14;
// Bounds the work per position on repetitive data; a longer match further down the chain is then
// missed.
constexpr int kMaxChain = 128;

// Reads three bytes, so at + 2 must be inside the buffer. The shift keeps the top kHashBits bits,
// which makes each result a valid index into head.
std::size_t hashAt(const std::string& buf, std::size_t at) {
    std::uint32_t v = static_cast<std::uint8_t>(buf[at]) | static_cast<std::uint8_t>(buf[at + 1]) << 8 |
                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(buf[at + 2])) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

class TokenWriter {
public:
    // Holds a reference: the string must outlive the writer, and nothing else may append to it
    // between tokens.
    explicit TokenWriter(std::string& out) : out_(out) {}
    void literal(char byte) {
        open();
        // A set bit marks a literal, lowest bit first; match() leaves its bit at zero. Literal,
        // match, literal gives the control byte 0x05.
        out_[controlAt_] = static_cast<char>(static_cast<std::uint8_t>(out_[controlAt_]) | 1u << count_);
        out_.push_back(byte);
        ++count_;
    }
    void match(std::size_t ringPos, std::size_t length) {
        open();
        // Ring position 0xABC with the shortest match is stored as BC A0: the low eight bits, then
        // the high four bits above the length.
        out_.push_back(static_cast<char>(ringPos & 0xFF));
        out_.push_back(static_cast<char>(((ringPos >> 4) & 0xF0) | (length - sz::kMinMatch)));
        ++count_;
    }

private:
    void open() {
        // The control byte is opened by the token that needs it, so no empty group ends the
        // output.
        if (count_ < 8 && controlAt_ != std::string::npos) return;
        controlAt_ = out_.size();
        out_.push_back('\0');
        count_ = 0;
    }
    std::string& out_;
    // An index rather than a pointer, since push_back may move the string's storage.
    std::size_t controlAt_ = std::string::npos;
    unsigned count_ = 0;
};

}  // namespace

std::string compressSzdd(std::string_view data, char missingChar) {
    std::string out(reinterpret_cast<const char*>(sz::kSignature), sizeof sz::kSignature);
    out.push_back(static_cast<char>(sz::kMethodLzss));
    out.push_back(missingChar);
    auto size = static_cast<std::uint32_t>(data.size());
    // Lowest byte first: a size of 0x1234 is written as 34 12 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));

    std::string buf(kPrefill, static_cast<char>(sz::kWindowFill));
    buf.append(data);
    std::vector<std::int64_t> head(std::size_t{1} << kHashBits, -1);
    std::vector<std::int64_t> prev(sz::kWindowSize, -1);
    auto insert = [&](std::size_t at) {
        if (at + 2 >= buf.size()) return;
        std::size_t h = hashAt(buf, at);
        // The slot is shared by positions a whole window apart, so a newer position overwrites the
        // link of an older one.
        prev[at & (sz::kWindowSize - 1)] = head[h];
        head[h] = static_cast<std::int64_t>(at);
    };
    for (std::size_t at = 0; at < kPrefill; ++at) insert(at);

    TokenWriter tokens(out);
    std::size_t at = kPrefill;
    while (at < buf.size()) {
        std::size_t bestLength = 0;
        std::size_t bestFrom = 0;
        std::size_t limit = std::min(sz::kMaxMatch, buf.size() - at);
        if (limit >= sz::kMinMatch) {
            std::int64_t candidate = head[hashAt(buf, at)];
            for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                auto from = static_cast<std::size_t>(candidate);
                // Chains run from newest to oldest, so the remaining candidates are further away
                // still.
                if (at - from > kMaxDistance) break;
                std::size_t length = 0;
                while (length < limit && buf[from + length] == buf[at + length]) ++length;
                // Strictly longer, so the nearest of equally long matches is kept. A source may
                // overlap the bytes being coded, as in a run of one repeated byte.
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                    if (length == limit) break;
                }
                std::int64_t older = prev[from & (sz::kWindowSize - 1)];
                if (older >= candidate) break;  // the slot was reused by a newer position
                candidate = older;
            }
        }
        if (bestLength >= sz::kMinMatch) {
            // Buffer index kPrefill is ring position kWindowStart.
            std::size_t ringPos = (sz::kWindowStart + sz::kWindowSize + bestFrom - kPrefill) & (sz::kWindowSize - 1);
            tokens.match(ringPos, bestLength);
            // Positions inside the match are entered too, so later matches can start there.
            for (std::size_t k = 0; k < bestLength; ++k) insert(at + k);
            at += bestLength;
        } else {
            tokens.literal(buf[at]);
            insert(at);
            ++at;
        }
    }
    return out;
}

std::string compressedName(std::string_view name) {
    std::string out(name);
    // "setup.exe" becomes "setup.ex_"; an empty name or one ending in '/' stays as it is.
    if (!out.empty() && out.back() != '/') out.back() = '_';
    return out;
}

}  // namespace lzpack
