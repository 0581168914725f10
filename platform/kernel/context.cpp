/*
 * Holds the process's one Context, built on first use and cleared in place.
 */
#include "../context.h"

namespace platform {

Context& context() {
    static Context theContext;
    return theContext;
}

void resetContext() { context().clear(); }

}  // namespace platform
