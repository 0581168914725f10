#include "profile.h"

#include "directories.h"
#include "profile_file.h"
#include "unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ProfileFile;
using platform::UniqueFd;

// A profile is a small text file; anything far larger is not one.
constexpr off_t kMaxProfileBytes = 16 * 1024 * 1024;

std::string profilePath(const char* fileName) {
    std::string path = platform::nativePath(fileName);
    if (path.find('/') == std::string::npos) return platform::windowsDirectory() + "/" + path;
    return path;
}

std::string winIniPath() { return platform::windowsDirectory() + "/win.ini"; }

std::optional<std::string> readAll(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes) return std::nullopt;
    std::string text;
    char chunk[8192];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > static_cast<std::size_t>(kMaxProfileBytes)) return std::nullopt;
    }
    return text;
}

// A missing or unreadable file reads as an empty one. Opened without
// waiting: a FIFO or a device put in a profile's place must not hang the
// program before readAll refuses what is not a regular file.
ProfileFile load(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return ProfileFile{};
    std::optional<std::string> text = readAll(fd.get());
    return text ? ProfileFile::parse(*text) : ProfileFile{};
}

// The file a chain of symbolic links ends at, also when the last link points
// at a file not made yet, so that a write replaces the target, not the link.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        ssize_t n = readlink(path.c_str(), target.data(), PATH_MAX);
        if (n <= 0) return path;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.front() != '/') {
            std::size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return path;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces the file's text through a temporary file in the same folder, so a
// reader sees either the old text or the new one, never half of it.
bool replaceFile(const std::string& path, const std::string& text, const struct stat& old) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "/." + name + ".XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    UniqueFd fd(mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) return false;
    // Keep the owner too where that is allowed (as root, say, editing a
    // user's file); the mode is kept in any case.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd.get(), old.st_uid, old.st_gid);
    bool ok = writeAll(fd.get(), text) && fchmod(fd.get(), old.st_mode & 07777) == 0 && fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (ok && rename(pattern.data(), path.c_str()) == 0) return true;
    unlink(pattern.data());
    return false;
}

enum class Change { Write, Delete };

// Re-reads the file under an exclusive lock, applies the edit and writes the
// result, so that two programs editing the same file lose neither edit. The
// lock is on the file itself; a writer that waited on a file since replaced
// notices the new inode and locks again.
bool editProfile(const std::string& requested, Change change, const std::function<bool(ProfileFile&)>& edit) {
    std::string path = followLinks(requested);
    for (int attempt = 0; attempt < 100; ++attempt) {
        UniqueFd fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fd && errno == ENOENT) {
            if (change == Change::Delete) return true;  // nothing there to delete
            fd = UniqueFd(open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
        }
        if (!fd) return false;
        struct stat kind{};
        if (fstat(fd.get(), &kind) != 0 || !S_ISREG(kind.st_mode)) return false;  // nothing to lock or replace
        while (flock(fd.get(), LOCK_EX) != 0)
            if (errno != EINTR) return false;
        struct stat held{}, now{};
        if (fstat(fd.get(), &held) != 0) return false;
        if (stat(path.c_str(), &now) != 0 || now.st_ino != held.st_ino || now.st_dev != held.st_dev) continue;
        std::optional<std::string> text = readAll(fd.get());
        if (!text) return false;
        ProfileFile file = ProfileFile::parse(*text);
        if (!edit(file)) return true;
        return replaceFile(path, file.text(), held);
    }
    return false;
}

bool holdsLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

bool isSafeSection(const char* section) {
    return !holdsLineBreak(section) && std::strchr(section, ']') == nullptr;
}

bool isSafeKey(const char* key) {
    if (holdsLineBreak(key) || std::strchr(key, '=') != nullptr) return false;
    const char* p = key;
    while (*p == ' ' || *p == '\t') ++p;
    // An empty key, or one read back as a header or a comment, cannot be stored.
    return *p != '\0' && *p != '[' && *p != ';';
}

BOOL writeProfile(const char* section, const char* key, const char* value, const std::string& path) {
    // All three null asks to flush a cache; nothing is cached here.
    if (!section && !key && !value) return TRUE;
    if (!section || !isSafeSection(section)) return FALSE;
    if (!key) return editProfile(path, Change::Delete, [&](ProfileFile& f) { return f.removeSection(section); }) ? TRUE : FALSE;
    if (!isSafeKey(key)) return FALSE;
    if (!value)
        return editProfile(path, Change::Delete, [&](ProfileFile& f) { return f.removeKey(section, key); }) ? TRUE : FALSE;
    if (holdsLineBreak(value)) return FALSE;
    return editProfile(path, Change::Write, [&](ProfileFile& f) { return f.set(section, key, value); }) ? TRUE : FALSE;
}

int copyValue(const std::string& value, char* buffer, int size) {
    std::size_t n = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Names each followed by a NUL, then one more NUL.
int copyList(const std::vector<std::string>& names, char* buffer, int size) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    list += '\0';
    if (list.size() <= static_cast<std::size_t>(size)) {
        std::memcpy(buffer, list.data(), list.size());
        if (names.empty() && size >= 2) buffer[1] = '\0';
        return static_cast<int>(list.size() - 1);
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), static_cast<std::size_t>(size - 2));
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

int readProfile(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                const std::string& path) {
    if (!buffer || size <= 0) return 0;
    ProfileFile file = load(path);
    if (!section) return copyList(file.sections(), buffer, size);
    if (!key) return copyList(file.keys(section), buffer, size);
    std::optional<std::string> found = file.value(section, key);
    return copyValue(found ? *found : std::string(defaultValue ? defaultValue : ""), buffer, size);
}

int readProfileInt(const char* section, const char* key, int defaultValue, const std::string& path) {
    if (!section || !key) return defaultValue;
    std::optional<std::string> found = load(path).value(section, key);
    if (!found || found->empty()) return defaultValue;
    const char* p = found->c_str();
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), 100000L);
    if (negative) value = -value;
    return static_cast<int>(std::clamp(value, -32768L, 32767L));
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
    if (!buffer || size <= 0) return 0;
    if (!fileName) return copyValue(defaultValue ? defaultValue : "", buffer, size);
    return readProfile(section, key, defaultValue, buffer, size, profilePath(fileName));
}

int GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    if (!fileName) return defaultValue;
    return readProfileInt(section, key, defaultValue, profilePath(fileName));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!fileName) return FALSE;
    if (platform::nativePath(fileName).find('/') == std::string::npos && !platform::ensureWindowsDirectory())
        return FALSE;
    return writeProfile(section, key, value, profilePath(fileName));
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    return readProfile(section, key, defaultValue, buffer, size, winIniPath());
}

int GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return readProfileInt(section, key, defaultValue, winIniPath());
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!platform::ensureWindowsDirectory()) return FALSE;
    return writeProfile(section, key, value, winIniPath());
}
