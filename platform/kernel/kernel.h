// KERNEL: the platform calls of this area; the platform's own numeric values.
#pragma once

#include "../win16_types.h"
#include "directories.h"
#include "exec.h"
#include "fatal.h"
#include "file_io.h"
#include "memory.h"
#include "module.h"
#include "profile.h"
#include "system_info.h"
