// Attributes of posix_spawn for a program this one starts: it begins with
// every signal at its default and none blocked, whatever this program has
// done with its own.
#pragma once

#include <spawn.h>

namespace platform {

class SpawnAttributes {
public:
    SpawnAttributes();
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes();
    // nullptr when the attributes could not be made; posix_spawn then uses its defaults.
    const posix_spawnattr_t* get() const { return ok_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    bool ok_ = false;
};

}  // namespace platform
