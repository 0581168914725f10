// One import run: the manual pages of the folders and files named, turned
// into the records of a text export, one per function, in key order.
#pragma once

#include "import_counts.h"

#include <map>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

class ManImport {
public:
    // The section 2 and 3 folders Debian installs the C library's pages in.
    static std::vector<std::string> defaultFolders();

    // A folder adds every file in it (not its subfolders), in name order.
    void addPath(const std::string& path);
    // Imports one page's source text, for tests and for addPath.
    void addPageText(std::string_view source, const std::string& pageName);

    const ImportCounts& counts() const { return counts_; }
    std::size_t recordCount() const { return records_.size(); }

    // The text export: every record in key order, then "[@EOF]".
    std::string exportText() const;

    // "open(2)" from "/usr/share/man/man2/open.2.gz".
    static std::string pageNameOf(const std::string& path);

private:
    struct KeyOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    void addFile(const std::string& path);

    std::map<std::string, std::string, KeyOrder> records_;  // key -> record text
    ImportCounts counts_;
    std::set<std::pair<unsigned long, unsigned long>> readFiles_;  // device and inode of the pages read
};
