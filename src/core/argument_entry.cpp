#include "argument_entry.h"

#include <algorithm>

ArgumentEntry::ArgumentEntry(std::string type, std::string name, std::string description)
    : type_(std::move(type)), name_(std::move(name)), description_(std::move(description)) {}

const Alternative* ArgumentEntry::alternative(int j) const {
    if (j < 0 || j >= alternativeCount()) return nullptr;
    return &alternatives_[static_cast<std::size_t>(j)];
}

Alternative* ArgumentEntry::findAlternative(std::string_view value) {
    auto it = std::find_if(alternatives_.begin(), alternatives_.end(),
                           [&](const Alternative& a) { return a.value == value; });
    return it == alternatives_.end() ? nullptr : &*it;
}

bool ArgumentEntry::removeAlternative(std::string_view value) {
    auto it = std::find_if(alternatives_.begin(), alternatives_.end(),
                           [&](const Alternative& a) { return a.value == value; });
    if (it == alternatives_.end()) return false;
    alternatives_.erase(it);
    return true;
}
