/*
 * Turns file names into absolute paths with '/' separators and builds the name checks on them.
 * resolvedPath does the work by text alone; fullPath adds the length limit, and NormalisePath
 * writes that result back into its argument. An empty string is how a failure travels up through
 * them. Nothing is kept between calls, but a relative name depends on the process's current folder
 * at that moment.
 */
#include "path_helpers.h"

#include "string_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace {

std::string withSlashes(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string currentFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (!getcwd(buffer.data(), buffer.size())) return {};
    return buffer.data();
}

// The full path without the length limit: "the same file" must not fail
// for a long name (the open database would then seem to be another file).
std::string resolvedPath(std::string_view name) {
    std::string text = withSlashes(name);
    if (text.empty()) return {};
    if (text.front() != '/') {
        const std::string here = currentFolder();
        if (here.empty()) return {};
        text = here + "/" + text;
    }
    // The parts are views into text, so text must stay unchanged until out is built.
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped: "/../a" gives "/a", and "/a/b/../c" gives "/a/c".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    // When every part cancels out, as in "/a/..", the root is returned, since an empty result
    // would mean failure.
    return out.empty() ? "/" : out;
}

}  // namespace

std::string programFile() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    // readlink writes no NUL, so the length must come from n.
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string programPathFor(std::string_view program, std::string_view name) {
    std::string file = withSlashes(name);
    if (!file.empty() && file.front() == '/') return file;
    const std::string exe = withSlashes(program);
    const std::size_t slash = exe.rfind('/');
    // Also taken when the program file is unknown (empty): the name then stays relative.
    if (slash == std::string::npos) return file;
    return exe.substr(0, slash + 1) + file;
}

std::string programPath(std::string_view name) { return programPathFor(programFile(), name); }

std::string fullPath(std::string_view name) {
    std::string out = resolvedPath(name);
    if (out.size() > kMaxPathLength) return {};
    return out;
}

bool samePath(std::string_view a, std::string_view b) {
    const std::string fa = resolvedPath(a);
    const std::string fb = resolvedPath(b);
    // Two names that cannot be resolved would otherwise compare equal as empty strings.
    if (fa.empty() || fb.empty()) return false;
    struct stat sa {}, sb {};
    // The system resolves the names as given, links and ".." included.
    if (stat(withSlashes(a).c_str(), &sa) == 0 && stat(withSlashes(b).c_str(), &sb) == 0)
        if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    return EqualNoCase(fa, fb);
}

bool NormalisePath(std::string& s) {
    TrimSpaces(s);
    const std::string full = fullPath(s);
    if (full.empty()) return false;
    s = full;
    return true;
}

bool hasDatabaseExtension(std::string& name) {
    TrimSpaces(name);
    if (name.empty()) return false;
    const char last = name.back();
    if (last == '/' || last == '\\') return false;
    const std::size_t folder = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder: "my.dir/data" has its dot at 2 and
    // separator at 6, so it becomes "my.dir/data.adb".
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) {
        name += ".adb";
        return true;
    }
    return EqualNoCase(std::string_view(name).substr(dot), ".adb");
}
