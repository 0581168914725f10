// The kernel area's part of the platform context: global memory, modules and
// the programs this one started, and the test seam of the clock.
#pragma once

#include "../context.h"
#include "../win16_types.h"
#include "child_processes.h"
#include "global_heap.h"
#include "module_table.h"

#include <functional>

namespace platform {

struct KernelState : AreaState {
    GlobalHeap heap;
    ModuleTable modules;
    ChildProcesses children;
    std::function<DWORD()> tickSource;  // empty: the system's monotonic clock
    unsigned long startupTime = 0;      // the X time programs we start are given; 0: none
};

KernelState& kernelState();

}  // namespace platform
