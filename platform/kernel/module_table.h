// The modules this process knows: the running program, the shared libraries
// it loaded (or was linked with), and the programs it started. Each has a
// 16-bit handle of at least 32, so that values below 32 stay free for the
// platform's error codes; a started program has an instance handle of its
// own besides its module's handle. Handles are never given out twice.
#pragma once

#include "../win16_types.h"

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ModuleTable {
public:
    enum class Kind { Program, Library, Started };

    ModuleTable() = default;
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;
    // Closes the libraries still loaded; started programs run on.
    ~ModuleTable();

    WORD self();
    // The module with this name (base name, extension and a "lib" prefix of a
    // shared library ignored, case ignored) that is in use now, or 0.
    WORD findByName(const std::string& name);
    // The library loaded from this file, or 0.
    WORD findLibraryByPath(const std::string& realPath) const;
    // A library loaded now (dl is the dlopen handle that balances one use).
    WORD addLibrary(const std::string& realPath, void* dl);
    void useLibraryAgain(WORD module, void* dl);
    // One use fewer; closes one dlopen handle. False for an unknown handle.
    bool releaseLibrary(WORD module);
    // A started program: returns its instance handle.
    WORD addStarted(const std::string& realPath, pid_t pid);
    void ended(pid_t pid);

    // The module a module or instance handle belongs to, or 0.
    WORD moduleOf(WORD handle) const;
    std::optional<std::string> path(WORD handle) const;
    std::optional<Kind> kind(WORD handle) const;
    int usage(WORD handle) const;
    // The first dlopen handle of a library in use, for dlsym.
    void* libraryHandle(WORD handle) const;

    static std::string moduleName(const std::string& path);

private:
    struct Module {
        Kind kind = Kind::Program;
        std::string path;
        std::string name;
        std::vector<void*> opens;  // a library's dlopen handles, one per use
        int running = 0;           // a started program's running instances
    };
    struct Instance {
        WORD module = 0;
        pid_t pid = 0;
        bool running = true;
    };
    WORD nextHandle();
    WORD registerLinkedLibrary(const std::string& name);

    std::map<WORD, Module> modules_;
    std::map<WORD, Instance> instances_;
    WORD self_ = 0;
    WORD next_ = 0x40;
};

}  // namespace platform
