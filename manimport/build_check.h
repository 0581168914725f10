// Whether a call built from a record can compile here with the record's
// own include lines: each header must be installed, and the headers they
// pull in must name the function (or, for a system call made through
// syscall(), its SYS_ number). What is wrong becomes the record's one line
// saying why, with what the page itself says ("removed in Linux 2.6").
//
// Headers are read once each, as identifiers and the headers they include,
// never compiled: a name a header holds under a condition counts as there.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BuildCheck {
public:
    // `roots` are the folders searched for <header>, in order; empty gives
    // the system's: /usr/local/include, the multiarch folders under
    // /usr/include, /usr/include and the compiler's own.
    explicit BuildCheck(std::vector<std::string> roots = {});
    ~BuildCheck();
    BuildCheck(const BuildCheck&) = delete;
    BuildCheck& operator=(const BuildCheck&) = delete;

    static std::vector<std::string> systemRoots();

    // Empty when a call compiles as far as the headers tell, else why not,
    // in a few words: "<keyutils.h> is not installed". `includes` is the
    // record's include text ("<fcntl.h> <unistd.h>"), `name` what the call
    // must find declared.
    // Several threads may ask at once.
    std::string problem(const std::string& includes, const std::string& name);

private:
    struct Header;
    // The file of `header` ("sys/stat.h"), searched from root `from` on, or "".
    std::string locate(const std::string& header, std::size_t from, std::size_t* root = nullptr);
    // The header at `path`, read once; `hold` is let go while it is read.
    Header& read(const std::string& path, std::unique_lock<std::mutex>& hold);
    std::unique_ptr<Header> load(const std::string& path) const;
    // Whether folder/relative is a regular file, from the folder listings.
    bool isFileIn(const std::string& folder, const std::string& relative);
    // Every header `top` pulls in, itself first, each once.
    const std::vector<const Header*>& closure(const std::string& top, std::size_t topRoot,
                                              std::unique_lock<std::mutex>& hold);
    // A folder below a root that holds `header` (/usr/include/tirpc for rpc/rpc.h), or "".
    std::string ownFolderOf(const std::string& header);

    std::mutex lock_;  // over the caches below; not held while a header is read
    std::vector<std::string> roots_;
    std::string machineTable_;  // the kernel's table of system call numbers for this machine: "unistd_64.h"
    std::map<std::string, std::unique_ptr<Header>> headers_;  // path -> what it holds
    std::map<std::string, std::vector<const Header*>> closures_;  // top header -> all it pulls in
    std::map<std::string, std::string> ownFolders_;               // missing header -> ownFolderOf
    std::vector<std::string> subfolders_;  // the roots' own folders, in their order, once listed
    bool subfoldersListed_ = false;
    std::map<std::pair<std::string, std::size_t>, std::pair<std::string, std::size_t>> searched_;  // (header, first root) -> found
    std::map<std::string, std::pair<std::string, std::size_t>> located_;
    std::unordered_map<std::string, std::unordered_map<std::string, unsigned char>> listings_;  // folder -> entry -> type  // header -> path ("" when absent), root
};
