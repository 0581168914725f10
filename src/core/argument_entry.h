// One argument entry of a description: entry 0 is the return value, the
// others the parameters in order.
#pragma once

#include "alternative.h"

#include <string>
#include <string_view>
#include <vector>

class ArgumentEntry {
public:
    ArgumentEntry() = default;
    ArgumentEntry(std::string type, std::string name, std::string description);

    const std::string& type() const { return type_; }
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }

    void setType(std::string text) { type_ = std::move(text); }
    void setName(std::string text) { name_ = std::move(text); }
    void setDescription(std::string text) { description_ = std::move(text); }

    int alternativeCount() const { return static_cast<int>(alternatives_.size()); }
    // The alternative j, or null when j is out of range.
    const Alternative* alternative(int j) const;
    const std::vector<Alternative>& alternatives() const { return alternatives_; }
    void clearAlternatives() { alternatives_.clear(); }

    // Appended in order; used by the reader and by FunctionDescription::editAlternative.
    void appendAlternative(Alternative alternative) { alternatives_.push_back(std::move(alternative)); }
    // The first alternative whose value is exactly `value`, or null.
    Alternative* findAlternative(std::string_view value);
    // Removes the first alternative with that value; false when there is none.
    bool removeAlternative(std::string_view value);

    bool operator==(const ArgumentEntry&) const = default;

private:
    std::string type_;
    std::string name_;
    std::string description_;
    std::vector<Alternative> alternatives_;
};
