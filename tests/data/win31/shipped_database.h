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
