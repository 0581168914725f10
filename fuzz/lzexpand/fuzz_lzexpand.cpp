// Feeds any bytes to the expander as a file: initialising, reading in uneven
// pieces, seeking back and copying must never crash or give more bytes than
// the header states.
#include "platform/context.h"
#include "platform/lzexpand/lzexpand.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int input = memfd_create("fuzz-lz-in", MFD_CLOEXEC);
    int output = memfd_create("fuzz-lz-out", MFD_CLOEXEC);
    if (input < 0 || output < 0) std::abort();
    if (size && write(input, data, size) != static_cast<ssize_t>(size)) std::abort();

    HFILE file = LZInit(input);
    if (file >= 0) {
        std::uint8_t piece[777];
        long total = 0;
        for (int n; (n = LZRead(file, piece, static_cast<int>(sizeof piece))) > 0;) total += n;
        LONG end = LZSeek(file, 0, 2);
        if (end >= 0 && total > end) std::abort();
        LZSeek(file, end / 2, 0);
        LZRead(file, piece, 100);
        LZSeek(file, 0, 0);
        LONG copied = LZCopy(file, output);
        if (copied >= 0 && end >= 0 && copied > end) std::abort();
    }
    platform::resetContext();
    close(input);
    close(output);
    return 0;
}
