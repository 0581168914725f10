// Choosing the display at start-up.
#include "platform/backends/backend.h"
#include "platform/context.h"
#include "platform/user/display_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A null in either string makes the loop unset that variable, which is a different case from
// setting it to an empty string. The noted flag says whether openBackend must leave an explanation
// in its out-parameter.
struct Choice {
    const char* quilleryDisplay;  // null: unset
    const char* display;
    bool noted;
};

TEST(Backend, ChosenFromTheEnvironmentWithANoteWhenTheDisplayCannotBeHad) {
    const Choice cases[] = {
        {"headless", nullptr, false},
        {"headless", ":4242", false},
        {nullptr, nullptr, false},
        {nullptr, ":4242", true},  // a display no server holds
        {"x11", nullptr, true},
        {"bogus", nullptr, true},
    };
    // Copied into strings before the loop, because the pointers getenv returns may be invalidated
    // or overwritten by a later setenv or unsetenv.
    std::string savedQ = std::getenv("QUILLERY_DISPLAY") ? std::getenv("QUILLERY_DISPLAY") : "";
    std::string savedD = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (const Choice& c : cases) {
        // The final 1 lets a row replace the value left by the row before; without it the bogus
        // row would still run with x11.
        if (c.quilleryDisplay) setenv("QUILLERY_DISPLAY", c.quilleryDisplay, 1);
        else unsetenv("QUILLERY_DISPLAY");
        if (c.display) setenv("DISPLAY", c.display, 1);
        else unsetenv("DISPLAY");
        std::string note;
        auto backend = platform::openBackend(note);
        ASSERT_TRUE(backend);
        EXPECT_STREQ(backend->name(), "headless");
        // A dash stands for the unset variable, since a null char pointer must not be streamed.
        EXPECT_EQ(!note.empty(), c.noted) << (c.quilleryDisplay ? c.quilleryDisplay : "-") << " " << note;
        EXPECT_EQ(backend->screenSize(), (SIZE{640, 480}));
    }
    setenv("QUILLERY_DISPLAY", savedQ.c_str(), 1);
    if (savedD.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", savedD.c_str(), 1);
}

}  // namespace

namespace {

TEST(Backend, ProgramsCanAskWhetherTheirWindowsAreSeen) {
    setenv("QUILLERY_DISPLAY", "headless", 1);
    platform::resetContext();
    EXPECT_FALSE(platform::displayIsSeen());
    EXPECT_STREQ(platform::displayNote(), "");
    platform::resetContext();
}

}  // namespace
