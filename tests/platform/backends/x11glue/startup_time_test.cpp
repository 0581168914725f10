// The time a program takes from the startup id its starter gave it.
#include "platform/backends/x11/x11_backend.h"

#include <gtest/gtest.h>

namespace {

TEST(StartupId, GivesTheTimeAfterTheLastTimeMarkWhenItIsDigitsOnly) {
    struct Case {
        const char* id;
        unsigned long expected;
    };
    const Case cases[] = {
        {"quillery_TIME12345", 12345},
        {"_TIME1", 1},
        {"host-1234-seq_TIME_TIME99", 99},     // the last mark counts
        {"a_TIME5_b_TIME6", 6},
        {"quillery_TIME4294967295", 4294967295ul},
        {"quillery_TIME4294967296", 0},        // beyond an X time
        {"quillery_TIME00000000000000000042", 42},
        {"quillery_TIME", 0},
        {"quillery_TIME12x", 0},
        {"quillery_TIME 12", 0},
        {"quillery_TIME-12", 0},
        {"quillery_TIME+12", 0},
        {"quillery_time12", 0},
        {"quillery12345", 0},
        {"_TIME12_extra", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::x11::X11Backend::startupTime(c.id), c.expected) << c.id;
    EXPECT_EQ(platform::x11::X11Backend::startupTime(nullptr), 0ul);
}

}  // namespace
