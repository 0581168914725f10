#include "progman_store.h"

#include "../kernel/profile.h"
#include "../kernel/program_files.h"
#include "atomic_file.h"
#include "desktop_entry.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "quillery-";
constexpr std::size_t kMaxFileName = 255;

// A relative HOME is ignored, and the user database is asked instead. An empty result means that
// no home is known; baseFolder passes that on, and the callers must test for it before they build
// a path.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default below the home folder.
std::string baseFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + fallback;
}

std::string dataHome() { return baseFolder("XDG_DATA_HOME", ".local/share"); }
std::string configHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

// '_' is itself encoded, as "_5f", so an escape can't be confused with a plain character: "My App"
// gives "my_20app". '-' becomes "_2d", which leaves a bare '-' free to separate group from item in
// file names.
std::string encodeName(const std::string& name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char raw : name) {
        auto c = static_cast<unsigned char>(raw);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('_');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes only when the content differs, so making a group again changes nothing.
bool writeIfChanged(const std::string& path, const std::string& bytes) {
    std::error_code error;
    // An unreadable file reads as empty here, so it counts as changed unless the new content is
    // empty too.
    if (fs::is_regular_file(path, error) && readFile(path) == bytes) return true;
    return writeFileAtomically(path, bytes);
}

// Encoding can triple a name's length, so a name of moderate size may not fit. For a group,
// "quillery-" and ".directory" take 19 bytes and leave 236: 78 blanks (234 bytes) fit, 79 (237)
// don't.
bool fitsFileName(const std::string& path) { return fs::path(path).filename().string().size() <= kMaxFileName; }

// The program and its arguments; a '"' around a word keeps its blanks.
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size()) break;
        std::string word;
        if (line[at] == '"') {
            std::size_t end = line.find('"', at + 1);
            // An unclosed quote takes the rest of the line.
            if (end == std::string::npos) end = line.size();
            word = line.substr(at + 1, end - at - 1);
            // The closing quote ends the word even without a blank after it, so "a"b gives the
            // words a and b. After an unclosed quote this steps past the end, which the loop
            // conditions allow for.
            at = end + 1;
        } else {
            // Inside an unquoted word a '"' is an ordinary character. Only a blank ends the word;
            // a tab does not.
            std::size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            word = line.substr(at, end - at);
            at = end;
        }
        // A pair of quotes with nothing between them adds an empty word, which is why addItem
        // tests argv[0] as well as argv.
        words.push_back(word);
    }
    return words;
}

}  // namespace

// The setting is asked for on each call, so changing it in progman.ini changes which group maps to
// the autostart folder.
bool ProgmanStore::isStartupGroup(const std::string& group) const {
    char configured[256] = {};
    GetPrivateProfileString("Settings", "Startup", "StartUp", configured, sizeof configured, "progman.ini");
    return sameNoCase(group, configured) || sameNoCase(group, "Start Up");
}

// Whatever the start-up group is called, its items share the fixed id "startup", so both accepted
// names reach the same files.
std::string ProgmanStore::groupId(const std::string& group) const {
    return isStartupGroup(group) ? std::string("startup") : encodeName(group);
}

std::string ProgmanStore::itemFolder(const std::string& group) const {
    if (isStartupGroup(group)) {
        std::string config = configHome();
        return config.empty() ? std::string() : config + "/autostart";
    }
    std::string data = dataHome();
    return data.empty() ? std::string() : data + "/applications";
}

// Doesn't test for an empty folder, so callers that touch the file check itemFolder first.
std::string ProgmanStore::itemPath(const std::string& group, const std::string& name) const {
    return itemFolder(group) + "/" + kPrefix + groupId(group) + "-" + encodeName(name) + ".desktop";
}

// Uses encodeName rather than groupId; for ordinary groups, the only ones with a directory entry,
// the two agree, so the id writeMenu reads back from the file name matches the items' category.
std::string ProgmanStore::directoryEntryPath(const std::string& group) const {
    return dataHome() + "/desktop-directories/" + kPrefix + encodeName(group) + ".directory";
}

std::string ProgmanStore::menuPath() const { return configHome() + "/menus/applications-merged/quillery.menu"; }

bool ProgmanStore::groupExists(const std::string& group) const {
    if (group.empty()) return false;
    std::error_code error;
    // The start-up group exists as soon as the autostart folder does, even if this class didn't
    // make it.
    if (isStartupGroup(group)) return !configHome().empty() && fs::is_directory(itemFolder(group), error);
    return !dataHome().empty() && fs::is_regular_file(directoryEntryPath(group), error);
}

bool ProgmanStore::createGroup(const std::string& group) {
    if (group.empty()) return false;
    std::error_code error;
    if (isStartupGroup(group)) {
        std::string folder = itemFolder(group);
        if (folder.empty()) return false;
        fs::create_directories(folder, error);
        // Success is judged by the folder being there, so one that already existed is fine.
        return fs::is_directory(folder, error);
    }
    if (dataHome().empty() || configHome().empty()) return false;
    std::string path = directoryEntryPath(group);
    if (!fitsFileName(path)) return false;
    std::string entry = "[Desktop Entry]\nType=Directory\nName=" + desktop::escapeValue(group) + "\n";
    // The entry has to be on disk before writeMenu runs, because the menu is built from the
    // entries it finds there.
    return writeIfChanged(path, entry) && writeMenu();
}

bool ProgmanStore::deleteGroup(const std::string& group) {
    if (!groupExists(group)) return false;
    std::string folder = itemFolder(group);
    // The trailing '-' keeps group "a" from matching the items of group "ab", and since encoded
    // names hold no '-', no other group's items can match either.
    std::string itemPrefix = std::string(kPrefix) + groupId(group) + "-";
    bool ok = true;
    std::error_code error;
    std::vector<fs::path> items;
    if (fs::is_directory(folder, error)) {
        for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            std::string name = it->path().filename().string();
            // ".desktop" has 8 characters; the size test keeps size() - 8 from wrapping below
            // zero.
            if (name.compare(0, itemPrefix.size(), itemPrefix) == 0 && name.size() > 8 &&
                name.compare(name.size() - 8, 8, ".desktop") == 0)
                items.push_back(it->path());
        }
        if (error) ok = false;
    }
    // Removal waits until the listing is done, so the folder doesn't change under the iterator. A
    // file that has already gone gives false without an error and doesn't count as a failure.
    for (const fs::path& item : items) {
        std::error_code removeError;
        if (!fs::remove(item, removeError) && removeError) ok = false;
    }
    if (isStartupGroup(group)) return ok;
    std::error_code removeError;
    if (!fs::remove(directoryEntryPath(group), removeError) && removeError) ok = false;
    // writeMenu comes first in the expression so that the menu is rebuilt even when an earlier
    // removal failed.
    return writeMenu() && ok;
}

bool ProgmanStore::addItem(const std::string& group, const ProgmanItem& item) {
    std::vector<std::string> argv = splitCommandLine(item.commandLine);
    if (argv.empty() || argv[0].empty() || itemFolder(group).empty()) return false;

    std::string folder = item.workingDirectory;
    if (!folder.empty() && folder[0] != '/') {
        std::error_code error;
        fs::path current = fs::current_path(error);
        if (error) return false;
        folder = (current / folder).string();
    }
    std::string program = localFileName(argv[0]);
    if (program.find('/') == std::string::npos) {
        if (!folder.empty()) program = folder + "/" + program;
    } else if (program[0] != '/' && !folder.empty()) {
        program = folder + "/" + program;
    }
    argv[0] = program;

    std::string name = item.name;
    if (name.empty()) {
        name = fs::path(localFileName(fs::path(argv[0]).filename().string())).filename().string();
        std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.resize(dot);
    }
    if (name.empty()) return false;
    std::string path = itemPath(group, name);
    if (!fitsFileName(path)) return false;

    std::string entry = "[Desktop Entry]\nType=Application\nName=" + desktop::escapeValue(name) + "\n";
    entry += "Exec=" + desktop::execValue(argv) + "\n";
    // A program's own icon is the picture of its name beside it (X.svg or
    // X.png, as an icon resource is in the program file); without one the
    // desktop's icon for a program stands in.
    std::string icon = item.iconPath.empty() ? std::string() : localFileName(item.iconPath);
    if (!icon.empty() && icon[0] != '/' && !folder.empty()) icon = folder + "/" + icon;
    if (icon.empty()) {
        const fs::path stem = fs::path(argv[0]).replace_extension();
        for (const char* kind : {".svg", ".png"}) {
            std::error_code ignored;
            if (icon.empty() && fs::is_regular_file(stem.string() + kind, ignored)) icon = stem.string() + kind;
        }
    }
    entry += "Icon=" + desktop::escapeValue(icon.empty() ? "application-x-executable" : icon) + "\n";
    entry += "Comment=" + desktop::escapeValue("Starts " + fs::path(argv[0]).filename().string() +
                                               (folder.empty() ? std::string() : " in " + folder)) +
             "\n";
    if (!folder.empty()) entry += "Path=" + desktop::escapeValue(folder) + "\n";
    entry += "Terminal=false\n";
    if (!isStartupGroup(group)) entry += "Categories=X-Quillery-" + groupId(group) + ";\n";
    entry += "X-Quillery-Group=" + desktop::escapeValue(group) + "\n";
    return writeFileAtomically(path, entry);
}

bool ProgmanStore::removeItem(const std::string& group, const std::string& name) {
    if (name.empty() || itemFolder(group).empty()) return false;
    std::error_code error;
    // Removing a missing file gives false without an error, so an unknown item reports false just
    // as a failed removal does.
    return fs::remove(itemPath(group, name), error) && !error;
}

bool ProgmanStore::writeMenu() const {
    std::string folder = dataHome() + "/desktop-directories";
    // The sorted set makes the menu text independent of the order in which the folder is listed,
    // so writeIfChanged can recognise an unchanged menu.
    std::set<std::string> ids;
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            std::string name = it->path().filename().string();
            const std::string suffix = ".directory";
            // The size test demands at least one character between prefix and suffix;
            // "quillery-my_20apps.directory" yields the id "my_20apps".
            if (name.size() > std::string(kPrefix).size() + suffix.size() && name.rfind(kPrefix, 0) == 0 &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                ids.insert(name.substr(std::string(kPrefix).size(),
                                       name.size() - std::string(kPrefix).size() - suffix.size()));
        }
        // A listing that broke off would drop groups from the menu, so the old menu is kept
        // instead.
        if (error) return false;
    }
    std::string path = menuPath();
    // With no group left the menu file goes too; a file that was never there is no error.
    if (ids.empty()) {
        fs::remove(path, error);
        return !error;
    }
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n";
    for (const std::string& id : ids) {
        // The three uses of the id must agree with directoryEntryPath and with the Categories line
        // of addItem, or the submenu loses its title or its items.
        menu += "  <Menu>\n    <Name>quillery-" + id + "</Name>\n    <Directory>quillery-" + id +
                ".directory</Directory>\n    <Include>\n      <Category>X-Quillery-" + id +
                "</Category>\n    </Include>\n  </Menu>\n";
    }
    menu += "</Menu>\n";
    return writeIfChanged(path, menu);
}

}  // namespace platform
