/*
 * Turns library names, handles and code addresses into entries of the kernel state's module table,
 * and back. LoadLibrary tries several file names, resolves links, opens the file and hands the
 * dlopen handle to the table, which owns it from then on. FreeLibrary gives back one such use, and
 * GetProcAddress borrows a stored handle for dlsym. A library that is already in memory can also
 * enter the table through moduleFromAddress.
 */
#include "module.h"

#include "directories.h"
#include "kernel_state.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returned in place of a handle. The table's handles start above these values, so a caller can
// tell an error from a module by comparing with 32.
constexpr WORD kFileNotFound = 2;
constexpr WORD kInvalidLibrary = 20;

bool isFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string realPathOf(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    // When realpath fails the path is kept as it came, and free accepts the null pointer.
    std::string out = real ? real : path;
    std::free(real);
    return out;
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return s.size() >= n && strncasecmp(s.c_str() + s.size() - n, suffix, n) == 0;
}

// The files a library name may stand for, in one folder.
std::vector<std::string> libraryCandidates(const std::string& folder, const std::string& name) {
    std::string prefix = folder.empty() ? std::string() : folder + "/";
    std::vector<std::string> out{prefix + name};
    // In folder /opt/app the name "claw.dll" gives claw.dll, claw.so and libclaw.so, in that
    // order; findLibrary takes the first that is a regular file.
    std::string stem = name;
    if (endsWithNoCase(stem, ".dll")) stem.resize(stem.size() - 4);
    if (!endsWithNoCase(stem, ".so")) {
        out.push_back(prefix + stem + ".so");
        out.push_back(prefix + "lib" + stem + ".so");
    }
    return out;
}

std::string findLibrary(const std::string& requested) {
    std::vector<std::string> candidates;
    std::size_t slash = requested.rfind('/');
    if (slash != std::string::npos) {
        candidates = libraryCandidates(requested.substr(0, slash), requested.substr(slash + 1));
    } else {
        // Only beside the running program: a library in whatever folder is current could be anyone's.
        candidates = libraryCandidates(platform::programDirectory(), requested);
    }
    for (const std::string& c : candidates)
        if (isFile(c)) return c;
    return {};
}

int copyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // One byte is held back for the NUL: "hotclaw" with size 5 copies "hotc" and returns 4.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

HMODULE GetModuleHandle(LPCSTR moduleName) {
    platform::ModuleTable& modules = platform::kernelState().modules;
    if (!moduleName) return HMODULE(modules.self());
    return HMODULE(modules.findByName(moduleName));
}

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
    platform::ModuleTable& modules = platform::kernelState().modules;
    // An instance handle of a started program works too, since path() maps it to its module.
    WORD handle = module ? module.value : modules.self();
    std::optional<std::string> path = modules.path(handle);
    if (!path || path->empty()) return 0;
    return copyOut(*path, buffer, size);
}

HINSTANCE LoadLibrary(LPCSTR libraryName) {
    if (!libraryName || !*libraryName) return HINSTANCE(kFileNotFound);
    std::string file = findLibrary(platform::nativePath(libraryName));
    if (file.empty()) return HINSTANCE(kFileNotFound);
    // The table compares libraries by path, so links are resolved first; two links to one file
    // then share one entry.
    std::string real = realPathOf(file);
    // RTLD_NOW makes unresolved symbols fail here, not at a later call. Each successful open adds
    // a reference that the table must close once.
    void* dl = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) return HINSTANCE(kInvalidLibrary);
    return HINSTANCE(platform::kernelState().modules.addLibrary(real, dl));
}

void FreeLibrary(HINSTANCE library) { platform::kernelState().modules.releaseLibrary(library.value); }

FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName) {
    // A name below 0x10000 is an ordinal; exports are looked up by name only.
    if (!procName || reinterpret_cast<std::uintptr_t>(procName) < 0x10000) return nullptr;
    platform::ModuleTable& modules = platform::kernelState().modules;
    void* symbol = nullptr;
    if (!module || module.value == modules.self()) {
        // The program has no dlopen handle in the table, so its symbols are sought in the default
        // global scope.
        symbol = dlsym(RTLD_DEFAULT, procName);
    } else if (void* dl = modules.libraryHandle(module.value)) {
        symbol = dlsym(dl, procName);
    }
    return reinterpret_cast<FARPROC>(symbol);
}

namespace platform {

HINSTANCE moduleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname) return nullptr;
    ModuleTable& modules = kernelState().modules;
    std::string real = realPathOf(info.dli_fname);
    // The program is checked before the libraries because it is not to be opened or counted as
    // one.
    if (modules.path(modules.self()) == real) return HINSTANCE(modules.self());
    if (WORD known = modules.findLibraryByPath(real)) return HINSTANCE(known);
    // RTLD_NOLOAD yields a handle only for an object already loaded, but still adds a reference,
    // which the table takes over.
    void* dl = dlopen(real.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!dl) return nullptr;
    return HINSTANCE(modules.addLibrary(real, dl));
}

}  // namespace platform
