#include "build_check.h"

#include "preprocessor_condition.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string_view>
#include <set>
#include <sstream>
#include <unordered_set>

namespace {

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The rest of a directive's logical line from `from`, comments and
// escaped newlines removed; `end` is set past it.
std::string directiveRest(const std::string& text, std::size_t from, std::size_t& end) {
    std::string out;
    std::size_t i = from;
    while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i + 1;
            continue;
        }
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 2;
            out += ' ';
            continue;
        }
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) i = text.size();
            break;
        }
        out += text[i++];
    }
    end = i < text.size() ? i + 1 : text.size();
    std::size_t a = out.find_first_not_of(" \t\r");
    std::size_t b = out.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

// A condition as a record's one line may show it: no control characters,
// no tag opening, not too long.
std::string shownCondition(const std::string& condition) {
    constexpr std::size_t kMost = 160;
    std::string out;
    for (char c : condition) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        if (c == '@' && !out.empty() && out.back() == '[') out += ' ';
        out += c;
    }
    if (out.size() > kMost) out = out.substr(0, kMost - 3) + "...";
    return out;
}

// The conditional groups open at a point of a header, each with the value
// of its branch being read.
class ConditionStack {
public:
    using Value = PreprocessorCondition::Value;

    void step(const std::string& directive, const std::string& rest) {
        if (directive == "endif") {
            if (!groups_.empty()) groups_.pop_back();
            return;
        }
        if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
            Value v = directive == "if" ? PreprocessorCondition::ofIf(rest) : PreprocessorCondition::ofDefined(firstWord(rest));
            if (directive == "ifndef") v = v == Value::True ? Value::False : v == Value::False ? Value::True : v;
            groups_.push_back({v, v == Value::True, v == Value::Unknown, "#" + directive + " " + rest, "", -1});
            groups_.back().branch = groups_.back().first;
            return;
        }
        if (groups_.empty()) return;
        Group& g = groups_.back();
        if (directive == "else") {
            g.value = g.taken ? Value::False : g.unknownBefore ? Value::Unknown : Value::True;
            g.branch = "#else of " + g.first;
        } else {  // elif
            Value v = g.taken ? Value::False : PreprocessorCondition::ofIf(rest);
            if (v == Value::True && g.unknownBefore) v = Value::Unknown;
            g.value = v;
            g.branch = g.taken ? "#elif after " + g.first : "#elif " + rest;
        }
        g.index = -1;
        g.taken = g.taken || g.value == Value::True;
        g.unknownBefore = g.unknownBefore || g.value == Value::Unknown;
    }

    // The index in `conditions` of the innermost branch that does not hold
    // (added when new), or -1 when every branch open may hold.
    long hiddenBy(std::vector<std::string>& conditions) {
        for (auto g = groups_.rbegin(); g != groups_.rend(); ++g) {
            if (g->value != Value::False) continue;
            if (g->index < 0) {
                g->index = static_cast<long>(conditions.size());
                conditions.push_back(g->branch);
            }
            return g->index;
        }
        return -1;
    }

private:
    static std::string_view firstWord(const std::string& rest) {
        std::size_t end = 0;
        while (end < rest.size() && isIdentChar(rest[end])) ++end;
        return std::string_view(rest).substr(0, end);
    }
    struct Group {
        Value value;
        bool taken;          // a branch so far holds
        bool unknownBefore;  // a branch so far may hold
        std::string first;   // "#ifdef __x86_64__"
        std::string branch;  // the branch being read, as a message names it
        long index = -1;     // where `branch` is in the header's conditions, once there
    };
    std::vector<Group> groups_;
};

}  // namespace

struct BuildCheck::Header {
    struct Include {
        std::string name;
        bool quoted = false;
        bool next = false;  // #include_next: searched from the root after this file's
        std::string path;   // where it was found ("" when nowhere), once resolved
        std::size_t root = 0;
        bool hidden = false;  // under a condition that does not hold here
    };
    std::string text;                                   // the file, which the identifiers point into
    std::unordered_set<std::string_view> identifiers;
    // Names only under a condition that does not hold here, and which one.
    std::unordered_map<std::string_view, std::size_t> hiddenIdentifiers;
    std::vector<std::string> conditions;
    std::vector<Include> includes;
    std::string folder;
    bool resolved = false;      // the includes' paths are known
    bool numberTable = false;   // asm/unistd_*.h: a machine's system call numbers
    bool machineTable = false;  // ... this machine's
};

BuildCheck::BuildCheck(std::vector<std::string> roots) : roots_(std::move(roots)) {
    if (roots_.empty()) roots_ = systemRoots();
    struct utsname machine {};
    std::string name = ::uname(&machine) == 0 ? machine.machine : "";
    if (name == "x86_64") machineTable_ = "unistd_64.h";
    else if (name.size() == 4 && name[0] == 'i' && name.compare(2, 2, "86") == 0) machineTable_ = "unistd_32.h";
    else machineTable_ = "unistd_" + name + ".h";
}

BuildCheck::~BuildCheck() = default;

std::vector<std::string> BuildCheck::systemRoots() {
    std::vector<std::string> roots = {"/usr/local/include"};
    std::error_code error;
    std::vector<std::string> multiarch;
    for (std::filesystem::directory_iterator it("/usr/include", error), end; !error && it != end; it.increment(error)) {
        std::string leaf = it->path().filename().string();
        if (leaf.find("-linux-") != std::string::npos && it->is_directory(error)) multiarch.push_back(it->path().string());
    }
    std::sort(multiarch.begin(), multiarch.end());
    roots.insert(roots.end(), multiarch.begin(), multiarch.end());
    roots.push_back("/usr/include");
    // The compiler's own headers (stddef.h, stdarg.h): the newest version's.
    std::vector<std::string> compiler;
    for (std::filesystem::directory_iterator target("/usr/lib/gcc", error), end; !error && target != end;
         target.increment(error))
        for (std::filesystem::directory_iterator version(target->path(), error); !error && version != end;
             version.increment(error))
            if (std::filesystem::is_directory(version->path() / "include", error))
                compiler.push_back((version->path() / "include").string());
    // By version number: 9 before 12.
    auto version = [](const std::string& path) {
        std::string leaf = std::filesystem::path(path).parent_path().filename().string();
        return std::atoi(leaf.c_str());
    };
    std::sort(compiler.begin(), compiler.end(),
              [&](const std::string& a, const std::string& b) { return version(a) < version(b); });
    if (!compiler.empty()) roots.push_back(compiler.back());
    return roots;
}

bool BuildCheck::isFileIn(const std::string& folder, const std::string& relative) {
    // Folders are listed once each: most lookups are of headers that one
    // root or another lacks, and a listing answers them without a stat.
    std::size_t slash = relative.rfind('/');
    std::string dir = slash == std::string::npos ? folder : folder + "/" + relative.substr(0, slash);
    std::string leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
    auto listing = listings_.find(dir);
    if (listing == listings_.end()) {
        std::unordered_map<std::string, unsigned char> entries;
        if (std::unique_ptr<DIR, DirCloser> d{::opendir(dir.c_str())}) {
            while (const dirent* e = ::readdir(d.get())) entries.emplace(e->d_name, e->d_type);
        }
        listing = listings_.emplace(dir, std::move(entries)).first;
    }
    auto entry = listing->second.find(leaf);
    if (entry == listing->second.end()) return false;
    if (entry->second == DT_REG) return true;
    if (entry->second == DT_DIR) return false;
    return isFile(dir + "/" + leaf);  // a link, or a file system that gives no types
}

std::string BuildCheck::locate(const std::string& header, std::size_t from, std::size_t* root) {
    auto known = searched_.find({header, from});
    if (known == searched_.end()) {
        std::pair<std::string, std::size_t> found{"", 0};
        for (std::size_t i = from; i < roots_.size() && found.first.empty(); ++i) {
            if (isFileIn(roots_[i], header)) found = {roots_[i] + "/" + header, i};
        }
        known = searched_.emplace(std::make_pair(header, from), std::move(found)).first;
    }
    if (root) *root = known->second.second;
    return known->second.first;
}

BuildCheck::Header& BuildCheck::read(const std::string& path, std::unique_lock<std::mutex>& hold) {
    auto found = headers_.find(path);
    if (found != headers_.end()) return *found->second;
    // Read and searched without the lock, so that other threads' checks go
    // on meanwhile; the first one read is kept.
    hold.unlock();
    std::unique_ptr<Header> header = load(path);
    hold.lock();
    return *headers_.emplace(path, std::move(header)).first->second;
}

std::unique_ptr<BuildCheck::Header> BuildCheck::load(const std::string& path) const {
    auto header = std::make_unique<Header>();
    std::filesystem::path file(path);
    header->folder = file.parent_path().string();
    std::string leaf = file.filename().string();
    header->numberTable = file.parent_path().filename() == "asm" && leaf.compare(0, 7, "unistd_") == 0;
    header->machineTable = header->numberTable && leaf == machineTable_;
    std::string& text = header->text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
        std::fclose(file);
    }
    ConditionStack conditions;
    long hidden = -1;  // the condition hiding what is read, in header->conditions, or -1
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) i = text.size();
            continue;
        }
        if (c == '#' && lineStart) {
            std::size_t j = i + 1;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
            std::size_t word = j;
            while (j < text.size() && isIdentChar(text[j])) ++j;
            std::string directive = text.substr(word, j - word);
            if (directive == "if" || directive == "ifdef" || directive == "ifndef" || directive == "elif" ||
                directive == "else" || directive == "endif") {
                std::string condition = directiveRest(text, j, i);
                conditions.step(directive, condition);
                hidden = conditions.hiddenBy(header->conditions);
                lineStart = true;
                continue;
            }
            if (directive == "include" || directive == "include_next") {
                while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
                if (j < text.size() && (text[j] == '<' || text[j] == '"')) {
                    char close = text[j] == '<' ? '>' : '"';
                    std::size_t end = text.find(close, j + 1);
                    std::size_t eol = text.find('\n', j);
                    if (end != std::string::npos && end < eol)
                        header->includes.push_back({text.substr(j + 1, end - j - 1), close == '"',
                                                    directive == "include_next", "", 0, hidden >= 0});
                }
                i = text.find('\n', j);
                if (i == std::string::npos) i = text.size();
                continue;
            }
            i = j;
            lineStart = false;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            i = j + 1;
            lineStart = false;
            continue;
        }
        if (isIdentStart(c)) {
            std::size_t j = i;
            while (j < text.size() && isIdentChar(text[j])) ++j;
            std::string_view identifier = std::string_view(text).substr(i, j - i);
            if (hidden < 0) header->identifiers.emplace(identifier);
            else header->hiddenIdentifiers.emplace(identifier, static_cast<std::size_t>(hidden));
            i = j;
            lineStart = false;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r') lineStart = false;
        ++i;
    }
    return header;
}

const std::vector<const BuildCheck::Header*>& BuildCheck::closure(const std::string& top, std::size_t topRoot,
                                                                  std::unique_lock<std::mutex>& hold) {
    auto known = closures_.find(top);
    if (known != closures_.end()) return known->second;
    std::vector<const Header*> out;
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::size_t>> stack = {{top, topRoot}};
    while (!stack.empty()) {
        auto [path, root] = stack.back();
        stack.pop_back();
        if (!seen.insert(path).second) continue;
        Header& h = read(path, hold);
        // Of the kernel's tables of system call numbers only this machine's counts.
        if (h.numberTable && !h.machineTable) continue;
        out.push_back(&h);
        if (!h.resolved) {
            for (auto& inc : h.includes) {
                if (inc.quoted && isFileIn(h.folder, inc.name)) {
                    inc.path = h.folder + "/" + inc.name;
                    inc.root = root;
                } else {
                    inc.path = locate(inc.name, inc.next ? root + 1 : 0, &inc.root);
                }
            }
            h.resolved = true;
        }
        for (const auto& inc : h.includes)
            if (!inc.hidden && !inc.path.empty() && !seen.count(inc.path)) stack.push_back({inc.path, inc.root});
    }
    return closures_.emplace(top, std::move(out)).first->second;
}

std::string BuildCheck::ownFolderOf(const std::string& header) {
    if (!subfoldersListed_) {
        // The roots' folders are listed once: a run asks about many missing headers.
        subfoldersListed_ = true;
        for (const auto& root : roots_) {
            std::error_code error;
            for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
                std::string leaf = it->path().filename().string();
                // Not the kernel's or the system's own folders, which include lines name.
                bool system = leaf == "linux" || leaf.compare(0, 3, "asm") == 0 || leaf == "sys" || leaf == "bits" ||
                              leaf.find("-linux-") != std::string::npos;
                if (!system && it->is_directory(error)) subfolders_.push_back(it->path().string());
            }
        }
    }
    for (const auto& folder : subfolders_)
        if (isFileIn(folder, header)) return folder;
    return "";
}

std::string BuildCheck::problem(const std::string& includes, const std::string& name) {
    std::unique_lock<std::mutex> hold(lock_);
    std::vector<std::pair<std::string, std::size_t>> files;
    for (const auto& word : wordsOf(includes)) {
        if (word.size() < 3 || (word.front() != '<' && word.front() != '"')) continue;
        std::string header = word.substr(1, word.size() - 2);
        auto cached = located_.find(header);
        if (cached == located_.end()) {
            std::size_t root = 0;
            std::string path = locate(header, 0, &root);
            cached = located_.emplace(header, std::make_pair(path, root)).first;
        }
        const auto& [path, root] = cached->second;
        if (path.empty()) {
            // Installed under a folder of its own, as a library keeps it apart.
            auto own = ownFolders_.find(header);
            if (own == ownFolders_.end()) own = ownFolders_.emplace(header, ownFolderOf(header)).first;
            const std::string& folder = own->second;
            if (!folder.empty()) return word + " is in " + folder + ": compile with -I" + folder;
            return word + " is not installed";
        }
        files.emplace_back(path, root);
    }
    if (name.empty()) return "";
    // A system call's number is the kernel's __NR_ name, which the C
    // library's SYS_ names stand for on every machine alike.
    std::string wanted = name.compare(0, 4, "SYS_") == 0 ? "__NR_" + name.substr(4) : name;
    // The float and long double forms of the math functions are made from
    // the double one's name in the headers (sinf, sinl, lgammaf_r).
    std::vector<std::string> names = {wanted};
    std::string stem = wanted;
    if (stem.size() > 3 && stem.compare(stem.size() - 2, 2, "_r") == 0) names.push_back(stem = stem.substr(0, stem.size() - 2));
    if (stem.size() > 2 && (stem.back() == 'f' || stem.back() == 'l')) names.push_back(stem.substr(0, stem.size() - 1));
    // A system call's number counts only in the machine's own table
    // (bits/syscall.h names every machine's, each under a condition).
    bool number = wanted.compare(0, 5, "__NR_") == 0;
    for (const auto& [path, root] : files)
        for (const Header* h : closure(path, root, hold))
            if (!number || h->machineTable)
                for (const auto& n : names)
                    if (h->identifiers.count(std::string_view(n))) return "";
    if (files.empty()) return "the page names no header that declares " + name;
    // Declared, but only under a condition "#define _GNU_SOURCE" does not meet here.
    for (const auto& [path, root] : files)
        for (const Header* h : closure(path, root, hold))
            if (!number || h->machineTable)
                for (const auto& n : names) {
                    auto hidden = h->hiddenIdentifiers.find(std::string_view(n));
                    if (hidden != h->hiddenIdentifiers.end())
                        return "the headers declare " + name + " only under " + shownCondition(h->conditions[hidden->second]) +
                               ", which does not hold with _GNU_SOURCE here";
                }
    return name + " is not declared by " + includes + " here";
}
