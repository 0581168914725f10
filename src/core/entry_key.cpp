#include "entry_key.h"

#include <algorithm>

namespace {

// A key's sort form seen as up to three pieces, so that comparing keys
// builds nothing.
class SortForm {
public:
    explicit SortForm(std::string_view key) {
        const std::size_t first = key.find(':');
        if (first == std::string_view::npos) {
            parts_[0] = key;
            count_ = 1;
            return;
        }
        const std::size_t last = key.rfind(':');
        parts_[0] = key.substr(last + 1);
        parts_[1] = "::";
        parts_[2] = key.substr(0, first);
        count_ = 3;
    }

    // The byte at the read position and a step past it; false at the end.
    bool next(char& c) {
        while (part_ < count_ && at_ == parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
        if (part_ == count_) return false;
        c = parts_[part_][at_++];
        return true;
    }

private:
    std::string_view parts_[3];
    std::size_t count_ = 0;
    std::size_t part_ = 0;
    std::size_t at_ = 0;
};

int fold(char c) {
    const auto s = static_cast<signed char>(c);
    return (s >= 'A' && s <= 'Z') ? s + ('a' - 'A') : s;
}

}  // namespace

EntryKey::Check EntryKey::check(std::string_view text) {
    if (text.size() > maxLength) return Check::TooLong;
    if (text.find('\0') != std::string_view::npos) return Check::HasNul;
    return Check::Ok;
}

std::optional<EntryKey> EntryKey::from(std::string_view text) {
    if (check(text) != Check::Ok) return std::nullopt;
    return EntryKey(text);
}

std::string EntryKey::sortForm(std::string_view text) {
    SortForm form(text);
    std::string out;
    out.reserve(text.size() + 1);
    char c = 0;
    while (form.next(c)) out.push_back(c);
    return out;
}

int compareKeys(std::string_view a, std::string_view b) {
    SortForm left(a);
    SortForm right(b);
    int rawDifference = 0;  // the first difference in letter case only
    for (;;) {
        char ca = 0;
        char cb = 0;
        const bool moreA = left.next(ca);
        const bool moreB = right.next(cb);
        if (!moreA || !moreB) {
            if (moreA) return 1;
            if (moreB) return -1;
            return rawDifference;
        }
        const int fa = fold(ca);
        const int fb = fold(cb);
        if (fa != fb) return fa - fb;
        if (rawDifference == 0 && ca != cb)
            rawDifference = static_cast<signed char>(ca) - static_cast<signed char>(cb);
    }
}
