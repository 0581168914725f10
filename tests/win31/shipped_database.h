// The shipped database's text export, read once for all tests of this folder.
#pragma once

#include <string>
#include <vector>

struct ShippedRecord {
    std::string key;
    std::string body;
};

// The records of data/win31.txt in file order; empty when the file cannot be
// read, with the reason in the second argument.
const std::vector<ShippedRecord>& shippedRecords(std::string* problem = nullptr);

// The include-list rule of the function window: items "<name>" or "\"name\""
// separated by blanks, each name ending in .h, .hpp or .hxx (any case).
// Gives an empty string when valid, else what is wrong.
std::string includeListProblem(const std::string& includes);
