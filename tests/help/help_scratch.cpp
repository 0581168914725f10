/*
 * Points XDG_RUNTIME_DIR at the scratch run folder for the object's lifetime, then puts the old
 * value back or unsets it.
 */
#include "help_scratch.h"

#include <sys/stat.h>

#include <cstdlib>

HelpScratch::HelpScratch() {
    mkdir(runtimeFolder().c_str(), 0700);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
        // Copied, as setenv may invalidate the pointer.
        savedRuntime_ = old;
        hadRuntime_ = true;
    }
    setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
}

HelpScratch::~HelpScratch() {
    if (hadRuntime_)
        setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
