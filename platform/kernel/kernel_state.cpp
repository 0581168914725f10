/*
 * Fetches the kernel area's shared state from the platform context.
 */
#include "kernel_state.h"

namespace platform {

KernelState& kernelState() { return context().area<KernelState>(Area::Kernel); }

}  // namespace platform
