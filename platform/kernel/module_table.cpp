/*
 * Keeps modules and started instances in two maps that draw their handles from one counter, so a
 * single number identifies either kind. A library's use count is the number of dlopen handles it
 * holds; a started program's is its number of running instances. Entries stay in the maps after
 * their last use, which keeps their handles from being reused and lets a later load or start of
 * the same file find its old entry. Name lookups go through moduleName, so stored and wanted names
 * are cut down the same way.
 */
#include "module_table.h"

#include "directories.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string runningProgramPath() {
    std::vector<char> path(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", path.data(), PATH_MAX);
    // readlink writes no terminating NUL, so the string is built from the returned length.
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

ModuleTable::~ModuleTable() {
    for (auto& [handle, module] : modules_)
        for (void* dl : module.opens) dlclose(dl);
}

std::string ModuleTable::moduleName(const std::string& path) {
    // Lowering the case first lets the ".so" and "lib" tests below match in any case.
    std::string name = lower(baseName(path));
    // libhotclaw.so.1, hotclaw.so and hotclaw.dll all name the module "hotclaw".
    std::size_t so = name.find(".so");
    // The ".so" must end the name or be followed by a dot. "my.sound" fails this and loses its
    // ending by the plain extension rule below, giving "my".
    if (so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.')) {
        name.erase(so);
        // The length test keeps a file called "lib.so" from ending up with an empty name.
        if (name.rfind("lib", 0) == 0 && name.size() > 3) name.erase(0, 3);
    }
    std::size_t dot = name.rfind('.');
    // A leading dot is not an extension, so ".claw" stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

WORD ModuleTable::nextHandle() {
    for (;;) {
        // After 0xFFFF the counter wraps to 0 and jumps to 0x40, staying clear of 0, which means
        // no module, and of the error codes below 32.
        if (++next_ == 0) next_ = 0x40;
        if (!modules_.count(next_) && !instances_.count(next_)) return next_;
    }
}

WORD ModuleTable::self() {
    if (!self_) {
        // The program is entered on first request, so its handle depends on what was registered
        // before it.
        self_ = nextHandle();
        Module& m = modules_[self_];
        m.kind = Kind::Program;
        m.path = runningProgramPath();
        m.name = moduleName(m.path);
    }
    return self_;
}

WORD ModuleTable::findByName(const std::string& wanted) {
    std::string name = moduleName(nativePath(wanted.c_str()));
    if (name.empty()) return 0;
    WORD me = self();
    if (modules_[me].name == name) return me;
    for (const auto& [handle, module] : modules_) {
        if (module.name != name) continue;
        // Entries outlive their use, so a matching name alone is not enough: a library needs an
        // open handle, a started program a running instance.
        if ((module.kind == Kind::Library && !module.opens.empty()) || (module.kind == Kind::Started && module.running > 0))
            return handle;
    }
    return registerLinkedLibrary(name);
}

// A library linked into the program (not loaded with LoadLibrary) is found
// among the objects the dynamic loader holds.
WORD ModuleTable::registerLinkedLibrary(const std::string& name) {
    // dl_iterate_phdr takes a plain function pointer, so the lambda cannot capture; the wanted
    // name and the result travel through this struct.
    struct Search {
        const std::string* name;
        std::string found;
    } search{&name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program is reported with an empty name and is passed over. Returning 1 ends
            // the walk at the first match.
            if (info->dlpi_name && *info->dlpi_name && moduleName(info->dlpi_name) == *s->name) {
                s->found = info->dlpi_name;
                return 1;
            }
            return 0;
        },
        &search);
    if (search.found.empty()) return 0;
    void* dl = dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!dl) return 0;
    char* real = realpath(search.found.c_str(), nullptr);
    std::string path = real ? real : search.found;
    std::free(real);
    // The path may belong to an entry whose uses had all ended; the new handle puts it back in use
    // under its old number.
    if (WORD known = findLibraryByPath(path)) {
        useLibraryAgain(known, dl);
        return known;
    }
    return addLibrary(path, dl);
}

WORD ModuleTable::findLibraryByPath(const std::string& realPath) const {
    for (const auto& [handle, module] : modules_)
        if (module.kind == Kind::Library && module.path == realPath) return handle;
    return 0;
}

WORD ModuleTable::addLibrary(const std::string& realPath, void* dl) {
    if (WORD known = findLibraryByPath(realPath)) {
        // The new dl is stored even for a known library, because each dlopen needs its own
        // dlclose.
        useLibraryAgain(known, dl);
        return known;
    }
    WORD handle = nextHandle();
    Module& m = modules_[handle];
    m.kind = Kind::Library;
    m.path = realPath;
    m.name = moduleName(realPath);
    m.opens.push_back(dl);
    return handle;
}

// The handle must already name a library, since operator[] would create an entry for an unknown
// one.
void ModuleTable::useLibraryAgain(WORD module, void* dl) { modules_[module].opens.push_back(dl); }

bool ModuleTable::releaseLibrary(WORD handle) {
    auto it = modules_.find(handle);
    if (it == modules_.end() || it->second.kind != Kind::Library || it->second.opens.empty()) return false;
    dlclose(it->second.opens.back());
    // With the last handle gone the entry remains, but findByName no longer counts it as in use.
    it->second.opens.pop_back();
    return true;
}

WORD ModuleTable::addStarted(const std::string& realPath, pid_t pid) {
    // One module serves every start of the same file. On an empty table the first start gives
    // module 0x41 and instance 0x42; the second gives instance 0x43 and raises running to 2.
    WORD module = 0;
    for (const auto& [handle, m] : modules_)
        if (m.kind == Kind::Started && m.path == realPath) module = handle;
    if (!module) {
        module = nextHandle();
        Module& m = modules_[module];
        m.kind = Kind::Started;
        m.path = realPath;
        m.name = moduleName(realPath);
    }
    ++modules_[module].running;
    WORD instance = nextHandle();
    instances_[instance] = Instance{module, pid, true};
    return instance;
}

void ModuleTable::ended(pid_t pid) {
    for (auto& [handle, instance] : instances_) {
        // The system may reuse a pid, so instances already marked as ended are skipped and their
        // module is not counted down twice.
        if (instance.pid != pid || !instance.running) continue;
        instance.running = false;
        auto it = modules_.find(instance.module);
        if (it != modules_.end() && it->second.running > 0) --it->second.running;
    }
}

WORD ModuleTable::moduleOf(WORD handle) const {
    if (modules_.count(handle)) return handle;
    auto it = instances_.find(handle);
    return it == instances_.end() ? 0 : it->second.module;
}

std::optional<std::string> ModuleTable::path(WORD handle) const {
    // moduleOf gives 0 for an unknown handle, and 0 is never handed out as a key, so the lookup
    // then fails.
    auto it = modules_.find(moduleOf(handle));
    if (it == modules_.end()) return std::nullopt;
    return it->second.path;
}

std::optional<ModuleTable::Kind> ModuleTable::kind(WORD handle) const {
    auto it = modules_.find(moduleOf(handle));
    if (it == modules_.end()) return std::nullopt;
    return it->second.kind;
}

int ModuleTable::usage(WORD handle) const {
    auto it = modules_.find(moduleOf(handle));
    if (it == modules_.end()) return 0;
    switch (it->second.kind) {
        case Kind::Program: return 1;
        case Kind::Library: return static_cast<int>(it->second.opens.size());
        case Kind::Started: return it->second.running;
    }
    return 0;
}

void* ModuleTable::libraryHandle(WORD handle) const {
    auto it = modules_.find(moduleOf(handle));
    if (it == modules_.end() || it->second.opens.empty()) return nullptr;
    // releaseLibrary closes from the back, so the front handle is the last to go.
    return it->second.opens.front();
}

}  // namespace platform
