// Sway's answers as the desktop part reads them.
#include "platform/backends/wayland/json_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::wayland::JsonValue;

TEST(JsonValue, ReadsWhatSwayAnswers) {
    JsonValue v;
    ASSERT_TRUE(JsonValue::parse(R"({ "change": "run", "binding": { "command": "nop quillery-key 123 0 down",
        "event_state_mask": [ ], "symbol": "F12" }, "n": -12.5e1, "ok": true, "none": null })", v));
    EXPECT_EQ(v["change"].string(), "run");
    EXPECT_EQ(v["binding"]["command"].string(), "nop quillery-key 123 0 down");
    EXPECT_TRUE(v["binding"]["event_state_mask"].isArray());
    // -12.5 times 10 is -125, which a double holds exactly, so comparing for equality is sound.
    EXPECT_EQ(v["n"].number(), -125);
    EXPECT_TRUE(v["ok"].boolean());
    EXPECT_EQ(v["none"].kind(), JsonValue::Kind::Null);
    // A chain through what is missing reads as null, not as a fault.
    EXPECT_EQ(v["missing"]["deeper"]["still"].string(), "");
    // Indexing a string by name gives null, just as a missing member does.
    EXPECT_EQ(v["binding"]["command"]["not an object"].kind(), JsonValue::Kind::Null);
}

TEST(JsonValue, StringsKeepEveryCharacter) {
    struct Case {
        const char* json;
        std::string text;
    };
    // Escapes come out as UTF-8. U+00E9 takes two bytes, and the pair d83d de00 joins into one
    // character: 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, four bytes.
    const Case cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\n\t\r\b\f")", "\n\t\r\b\f"},
        {R"("\u00e9")", "\xc3\xa9"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {"\"caf\xc3\xa9\"", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        JsonValue v;
        ASSERT_TRUE(JsonValue::parse(c.json, v)) << c.json;
        EXPECT_EQ(v.string(), c.text) << c.json;
    }
}

TEST(JsonValue, RefusesWhatIsNotOneValue) {
    const char* bad[] = {"", "{", "[1,]", "{\"a\" 1}", "\"open", "tru", "[1] [2]", R"("\x")", R"("\ud83d\u0041")",
                         "{\"a\":}", "1 2"};
    for (const char* text : bad) {
        JsonValue v;
        EXPECT_FALSE(JsonValue::parse(text, v)) << text;
        // A failed parse must leave no half-read value behind.
        EXPECT_EQ(v.kind(), JsonValue::Kind::Null) << text;
    }
    // Nesting without end is refused, not followed down the stack.
    JsonValue v;
    // The depth limit lies somewhere between these two: 200 levels must still parse, 100000 must
    // not.
    EXPECT_FALSE(JsonValue::parse(std::string(100000, '['), v));
    EXPECT_TRUE(JsonValue::parse(std::string(200, '[') + std::string(200, ']'), v));
}

}  // namespace
