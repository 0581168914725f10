#include "live_database.h"

#include "core/string_helpers.h"

#include <utility>

namespace {

// A writer holds its lock for one save; a request does not wait longer.
constexpr int kWriterWaitMs = 1000;

// Records are parsed once each; a server that runs for days is bounded.
constexpr std::size_t kMaxCachedRecords = 20000;

// Whether the key's name (the part after its last ':') begins with the prefix, ignoring case.
bool nameBegins(std::string_view key, std::string_view prefix) {
    const std::size_t colon = key.rfind(':');
    return StartsWithNoCase(prefix, colon == std::string_view::npos ? key : key.substr(colon + 1));
}

}  // namespace

LiveDatabase::LiveDatabase(std::string path) : path_(std::move(path)) {}

bool LiveDatabase::reopen() {
    records_.clear();
    ++opens_;
    ready_ = index_.open(path_, IndexFile::Mode::ReadOnly);
    return ready_;
}

bool LiveDatabase::begin() {
    if (!index_.isOpen()) return reopen();
    switch (index_.retakeLock(kWriterWaitMs)) {
    case IndexFile::Retake::Changed: return reopen();
    case IndexFile::Retake::Busy: ready_ = false; return false;  // this request goes without it
    case IndexFile::Retake::Same: break;
    }
    ready_ = index_.damage() == IndexFile::OpenStatus::Ok;
    return ready_;
}

void LiveDatabase::end() { index_.releaseLock(); }

std::shared_ptr<const FunctionDescription> LiveDatabase::describe(std::string_view key) {
    if (!ready_) return nullptr;
    std::string wanted(key);
    if (auto it = records_.find(wanted); it != records_.end()) return it->second;
    std::optional<std::string> text = index_.read(key);
    if (!text) return nullptr;
    auto record = std::make_shared<const FunctionDescription>(*text);
    if (records_.size() >= kMaxCachedRecords) records_.clear();
    records_.emplace(std::move(wanted), record);
    return record;
}

void LiveDatabase::keysWithPrefix(std::string_view prefix, std::size_t limit, std::vector<std::string>& out) {
    if (!ready_ || limit == 0 || prefix.find(':') != std::string_view::npos) return;
    // Capitals order first among texts equal but for case, so the seek lands
    // before every spelling of the prefix.
    std::string capitals(prefix);
    UpperCase(capitals);
    index_.seek(capitals);
    std::string key;
    std::size_t taken = 0;
    while (taken < limit && index_.next(key)) {
        if (!nameBegins(key, prefix)) break;
        out.push_back(key);
        ++taken;
    }
}

void LiveDatabase::forEachKey(const std::function<bool(const std::string&)>& visit) {
    if (!ready_) return;
    index_.rewind();
    std::string key;
    while (index_.next(key))
        if (!visit(key)) return;
}
