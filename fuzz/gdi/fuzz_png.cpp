// PNG reading: images and screenshots come from files we did not write.
#include "platform/gdi/display_dc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::gdi::Surface image;
    if (platform::gdi::readPng(data, size, image)) {
        if (image.empty() || image.width() > 4096 || image.height() > 4096) std::abort();
        // Every pixel is a plain 24-bit colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.at(x, y) >> 24) std::abort();
    }
    return 0;
}
