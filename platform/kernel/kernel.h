// KERNEL: the platform calls of this area; the platform's own numeric values.
#pragma once

#include "../win16_types.h"
#include "fatal.h"
