// One import run: the manual pages of the folders and files named, turned
// into the records of a text export, one per function, in key order.
#pragma once

#include "import_counts.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "build_check.h"
#include "page_import.h"
#include "roff_document.h"

class ManImport {
public:
    // The section 2 and 3 folders Debian installs the manual pages in.
    static std::vector<std::string> defaultFolders();

    // The package of the C library's own pages: the folders above also
    // hold the pages of every other library installed.
    static constexpr const char* kCLibraryPackage = "manpages-dev";

    // The section 2 and 3 pages a Debian package installs, from the file
    // list the package manager gives (`query` -L PACKAGE, dpkg-query or a
    // program that answers as it does); `problem` says why there are none.
    struct PackagePages {
        std::vector<std::string> files;
        std::string problem;
    };
    static constexpr const char* kPackageQuery = "/usr/bin/dpkg-query";
    static PackagePages packagePages(const std::string& package, const std::string& query = kPackageQuery);

    // A page or folder the user named: a folder adds every file in it (not
    // its subfolders), in name order. One that cannot be read is a failure
    // of the run (failures()); anything but a regular file or a folder is
    // refused unopened.
    void addPath(const std::string& path);
    // Pages listed elsewhere (a package's files): each is read if it can be,
    // pages before the links to them, in name order.
    void addFiles(const std::vector<std::string>& files);
    // Imports one page's source text, for tests and for addPath.
    void addPageText(std::string_view source, const std::string& pageName);

    // Checks each record from here on against the installed headers and
    // gives one that cannot build a line saying why ("[@Errors]").
    void checkBuilds();

    const ImportCounts& counts() const { return counts_; }
    std::size_t recordCount() const { return records_.size(); }
    // "path: reason" for each page or folder named that could not be read.
    const std::vector<std::string>& failures() const { return counts_.failures; }

    // The text export: every record in key order, then "[@EOF]".
    std::string exportText() const;

    // "open(2)" from "/usr/share/man/man2/open.2.gz".
    static std::string pageNameOf(const std::string& path);

private:
    struct KeyOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Kept {
        std::string text;
        int rank = 0;
        RecordFigures figures;
    };
    // One function of a page made into its record, not yet merged.
    struct MadeRecord {
        std::string key;
        bool keyOk = false;
        int rank = 0;
        RecordFigures figures;
        std::string text;  // the serialised record; empty when too long even without its values
        bool wrapperPreferred = false;
        bool notBuilding = false;
        bool alternativesDropped = false;
    };
    // One page read, parsed and made into records, which are not yet merged.
    struct ReadPage {
        std::string name;
        std::string problem;   // "path: reason" when it could not be read
        bool failure = false;  // ... and it was named, so the run fails
        ImportCounts counts;
        std::vector<MadeRecord> records;
    };
    // Reading, parsing and making the records of a page (the build check
    // included) run on several threads at once; only the build check is
    // shared, and it guards its own caches.
    ReadPage readPage(std::string_view source, const std::string& pageName);
    ReadPage readFile(const std::string& path, const std::string& pageName);
    MadeRecord makeRecord(PageFunction& f, const RoffDocument& document, std::optional<std::string>& forced,
                          std::optional<std::string> (&hints)[2]);
    std::string buildProblem(const std::string& includes, const std::string& name);
    // False when the file was read already (through another link to it).
    bool firstRead(const std::string& path);
    // The page name a file is read under; it touches nothing shared.
    static std::string nameToRead(const std::string& path);
    // Reads the files (several at once) and merges their records in order;
    // `named`: the user named them, so one that cannot be read fails the run.
    void readInOrder(const std::vector<std::string>& paths, bool named);
    void addRead(ReadPage page);
    // A system call made through syscall() whose wrapper the C library's headers declare becomes the wrapper's call.
    bool preferWrapper(FunctionDescription& d);
    void addListed(std::vector<std::string> files);
    void countFigures(const RecordFigures& figures, int sign);

    std::map<std::string, Kept, KeyOrder> records_;  // key -> record
    ImportCounts counts_;
    std::unique_ptr<BuildCheck> buildCheck_;  // none: records are not checked
    std::set<std::pair<unsigned long, unsigned long>> readFiles_;  // device and inode of the pages read
};
