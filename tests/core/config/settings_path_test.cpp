/*
 * Checks text settings stored in an INI file through path-style names, and the parsing and
 * formatting of hot-key text. The fixture writes a small INI file and registers it with
 * SetSettingsFile, after which the free functions read and write through that shared setting until
 * ClearSettingsFile ends it. Integer and colour reads are tested by storing text with WriteSetting
 * and reading it back converted. The hot-key tests need no file and call their functions directly.
 */
#include "core/hot_key_setting.h"
#include "core/settings_path.h"
#include "platform/kernel/profile.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line ends as stored, so a check for '\r' sees the real bytes. A file that
// cannot be opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

class SettingsPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini = folder.write("quilldex.ini", "[main]\nint=\nfkey=f12\n");
        SetSettingsFile(ini);
    }
    // Runs before the members are destroyed, so the setting is cleared while the folder object
    // still exists.
    void TearDown() override { ClearSettingsFile(); }

    TempFolder folder;
    std::string ini;
};

TEST_F(SettingsPathTest, PathsNameSectionAndKeyByTheirFirstCharacter) {
    ASSERT_TRUE(WriteSetting("/main/adb", "/data/win31.adb"));
    // Written with '|' but read back below with '/': the separator is not part of the stored
    // section or key name.
    ASSERT_TRUE(WriteSetting("|colors|color3", "RGB(0,128,255)"));
    EXPECT_EQ(ReadSetting("/main/adb", "none"), "/data/win31.adb");
    EXPECT_EQ(ReadSetting("/colors/color3", ""), "RGB(0,128,255)");
    EXPECT_EQ(ReadSetting("/main/absent", "dflt"), "dflt");
    // Both results stay valid: each call gives its own string.
    const std::string first = ReadSetting("/main/adb", "");
    const std::string second = ReadSetting("/main/fkey", "");
    EXPECT_EQ(first, "/data/win31.adb");
    EXPECT_EQ(second, "f12");
    // An INI file with LF line ends that keeps what it held.
    const std::string text = contents(ini);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("fkey=f12\n"), std::string::npos);
    EXPECT_NE(text.find("adb=/data/win31.adb\n"), std::string::npos);
    EXPECT_NE(text.find("[colors]\ncolor3=RGB(0,128,255)\n"), std::string::npos);
}

TEST_F(SettingsPathTest, PathsWithoutKeyReadTheDefaultAndAreNotWritten) {
    // The last path has a key but an empty section, which counts as incomplete too.
    for (const char* path : {"", "/", "/main", "/main/", "//key"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadSetting(path, "dflt"), "dflt");
        EXPECT_FALSE(WriteSetting(path, "x"));
    }
    // The path is complete here; the line break in the value is what makes the write fail.
    EXPECT_FALSE(WriteSetting("/main/adb", "two\nlines"));
}

TEST_F(SettingsPathTest, WithoutSettingsFileTheFirstComponentNamesTheFile) {
    // SetUp has already registered a file, so it must be cleared before the first component can
    // name one.
    ClearSettingsFile();
    const std::string other = folder.write("other.ini", "[main]\ntitle=Notepad|Write\n");
    // '|' separates here, so the file component can be an absolute path.
    EXPECT_EQ(ReadSetting("|" + other + "|main|title", ""), "Notepad|Write");
    ASSERT_TRUE(WriteSetting("|" + other + "|main|adb", "a.adb"));
    EXPECT_EQ(ReadSetting("|" + other + "|main|adb", ""), "a.adb");
}

TEST_F(SettingsPathTest, LongValuesAreReadWhole) {
    const std::string longPath = "/" + std::string(1200, 'd') + "/win31.adb";
    ASSERT_TRUE(WriteSetting("/main/adb", longPath));
    EXPECT_EQ(ReadSetting("/main/adb", ""), longPath);
    const std::string exact(299, 'x');
    ASSERT_TRUE(WriteSetting("/main/title", exact));
    EXPECT_EQ(ReadSetting("/main/title", ""), exact);
}

TEST_F(SettingsPathTest, IntegerSettingsSaturateAndFallBackWhenEmpty) {
    // Reading skips leading blanks, takes a sign and digits, and stops at the first other
    // character, so "1e3" gives 1. Text without a leading number gives 0, not the default, and "-
    // 5" does too because a blank follows the sign. Results are held within -32768 to 32767.
    struct Case {
        const char* value;  // null: the key is absent
        int expected;
    } cases[] = {
        {nullptr, 77}, {"", 77},         {"250", 250},      {"-5", -5},        {"  +12ms", 12},
        {"abc", 0},    {"1e3", 1},       {"32767", 32767},  {"32768", 32767},  {"99999999999999", 32767},
        {"-32768", -32768}, {"-99999", -32768}, {"- 5", 0}, {"\t42", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        if (c.value) {
            ASSERT_TRUE(WriteSetting("/main/int", c.value));
        } else {
            // A null value deletes the key. The fixture's file starts with an empty "int=", which
            // would test the empty case instead.
            ASSERT_TRUE(WritePrivateProfileString("main", "int", nullptr, ini.c_str()));
        }
        EXPECT_EQ(ReadIntSetting("/main/int", 77), c.expected);
    }
}

TEST_F(SettingsPathTest, ColourSettingsTakeThreeNumbersOrTheDefault) {
    const COLORREF fallback = RGB(1, 2, 3);
    // The numbers count, not the text around them, so "7 8 9" works. With fewer than three, the
    // whole fallback is used, not a mix.
    struct Case {
        const char* value;
        COLORREF expected;
    } cases[] = {
        {"RGB(0,128,255)", RGB(0, 128, 255)},
        {"RGB(255,0,128)", RGB(255, 0, 128)},
        {"7 8 9", RGB(7, 8, 9)},
        {"RGB(300,0,256)", RGB(44, 0, 0)},  // each number cut to 8 bits
        {"RGB(99999999999999999999,1,1)", RGB(255, 1, 1)},  // 10^20 - 1 is 255 modulo 256,
        {"", fallback},
        {"RGB(10,20)", fallback},
        {"RGB(", fallback},
        {"none", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(WriteSetting("/colors/color1", c.value));
        EXPECT_EQ(ReadColourSetting("/colors/color1", fallback), c.expected);
    }
    EXPECT_EQ(FormatColour(RGB(0, 128, 255)), "RGB(0,128,255)");
}

TEST(HotKeySettingTest, ItemsGiveKeyAndModifiers) {
    // Function keys are numbered from 112 for F1, so F12 is 123. A bad number such as F13 gives
    // key 0 without setting unknownItem, while an empty item, as after the comma in "F12,", sets
    // it. Modifiers survive a bad key. Two keys give 0. F268 would pass for F12 if cut to 8 bits,
    // as 268 - 256 = 12.
    struct Case {
        const char* text;
        int key;
        int modifiers;
        bool unknownItem;
    } cases[] = {
        {"f12", 123, 0, false},
        {"F10,CTRL", 121, kHotKeyCtrl, false},
        {"F1", 112, 0, false},
        {"F1,ALT", 112, kHotKeyAlt, false},
        {"alt,f9,shift", 120, kHotKeyAlt | kHotKeyShift, false},
        {"SHIFT,CTRL,F12", 123, kHotKeyShift | kHotKeyCtrl, false},
        {"Q,F5", 116, 0, true},
        {"F12,", 123, 0, true},
        // The function key's number is digits only, 1 to 12.
        {"F0", 0, 0, false},
        {"F13", 0, 0, false},
        {"F268", 0, 0, false},
        {"F1X", 0, 0, false},
        {"F1 ,ALT", 0, kHotKeyAlt, false},
        {"F", 0, 0, false},
        {"F-1", 0, 0, false},
        {"ALT", 0, kHotKeyAlt, false},
        {"", 0, 0, true},
        {"F1,F2", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HotKeySetting parsed = parseHotKeySetting(c.text);
        EXPECT_EQ(parsed.key, c.key);
        EXPECT_EQ(parsed.modifiers, c.modifiers);
        EXPECT_EQ(parsed.unknownItem, c.unknownItem);
    }
}

TEST(HotKeySettingTest, NormalFormPutsTheKeyFirstThenShiftAltCtrl) {
    EXPECT_EQ(formatHotKeySetting(120, kHotKeyAlt | kHotKeyShift), "F9,SHIFT,ALT");
    EXPECT_EQ(formatHotKeySetting(121, kHotKeyCtrl), "F10,CTRL");
    // 7 has the bits of all three modifiers set.
    EXPECT_EQ(formatHotKeySetting(123, 7), "F12,SHIFT,ALT,CTRL");
    EXPECT_EQ(formatHotKeySetting(112, 0), "F1");
}

}  // namespace
