/*
 * Prepares the posix_spawn attributes on construction and releases them on destruction, with ok_
 * making sure that only initialised attributes are changed or destroyed.
 */
#include "spawn_attributes.h"

#include <signal.h>

namespace platform {

SpawnAttributes::SpawnAttributes() {
    ok_ = posix_spawnattr_init(&attributes_) == 0;
    if (!ok_) return;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    // posix_spawn ignores the signal set and the mask unless these flags are set.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

SpawnAttributes::~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attributes_);
}

}  // namespace platform
