// One database the server answers from, followed on disk: the function
// window or adbtool may change it while the server runs.
//
// Between requests the server holds no lock, so writers are never kept
// waiting; at the start of each request the lock is taken again and, when
// the file was written or replaced meanwhile, the database is opened anew
// and what was read of it forgotten.
#pragma once

#include "core/function_description.h"
#include "core/index_file.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class LiveDatabase {
public:
    explicit LiveDatabase(std::string path);
    LiveDatabase(const LiveDatabase&) = delete;
    LiveDatabase& operator=(const LiveDatabase&) = delete;

    const std::string& path() const { return path_; }

    // Before a request: true when the database can be read now (opened
    // again when it changed). After it: end() lets writers in.
    bool begin();
    void end();
    // How often the file was opened: a reopen after a change counts.
    int opens() const { return opens_; }
    IndexFile::OpenStatus openStatus() const { return index_.openStatus(); }

    // The parsed record of a key, kept until the file changes; null when
    // the key is absent.
    std::shared_ptr<const FunctionDescription> describe(std::string_view key);

    // Keys whose name begins with the prefix, in any letter case, in key
    // order, at most `limit`; found by halving, never by reading every key.
    void keysWithPrefix(std::string_view prefix, std::size_t limit, std::vector<std::string>& out);
    // Every key, in key order, until `visit` gives false.
    void forEachKey(const std::function<bool(const std::string&)>& visit);

private:
    bool reopen();

    std::string path_;
    IndexFile index_;
    bool ready_ = false;
    int opens_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const FunctionDescription>> records_;
};
