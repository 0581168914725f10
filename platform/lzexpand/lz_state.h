// The LZEXPAND area of the platform context: the compressed files open now,
// by descriptor.
#pragma once

#include "../context.h"
#include "lz_file.h"

#include <map>
#include <memory>

namespace platform {

struct LzState : AreaState {
    std::map<int, std::unique_ptr<LzFile>> files;
};

LzState& lzState();

}  // namespace platform
