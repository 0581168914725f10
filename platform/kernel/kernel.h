// KERNEL: the platform calls of this area; the platform's own numeric values.
#pragma once

#include "../win16_types.h"
#include "directories.h"
#include "fatal.h"
#include "profile.h"
