/*
 * Checks how a Config loads, normalises and writes back its settings, by giving it an INI file in
 * a scratch folder and reading that file again through the profile functions. The fixture points
 * XDG_CONFIG_HOME and the INI path into that folder, and recorded alerts are matched against the
 * text of the message catalogue. Setters write straight away, while the colour table is written
 * when the Config is destroyed, so several tests put the Config in an inner block and look at the
 * file or the alerts after it closes.
 */
#include "core/config.h"
#include "core/message_catalog.h"
#include "core/settings_path.h"
#include "platform/kernel/profile.h"

#include "alert_recorder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Identifies an expected alert by its catalogue module and message number, so the tests don't
// repeat the wording.
struct Shown {
    const char* module;
    int number;
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("XDG_CONFIG_HOME");
        if (old) savedXdg_ = old;
        // Kept apart from the saved text because a variable that is set but empty must be restored
        // as empty, not unset.
        hadXdg_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        ini = folder.file("quilldex.ini");
    }
    // Runs after the test body's Config objects are gone, so their closing colour write happens
    // before the settings file is cleared.
    void TearDown() override {
        ClearSettingsFile();
        if (hadXdg_) setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

    // The first line of a catalogue message, up to its first argument.
    std::string opening(const char* module, int number) {
        std::string text;
        catalog.fetchText(module, number, text);
        // Arguments are filled in at the first '%', so only the text before it can be compared.
        // With neither '%' nor a newline, find_first_of gives npos and substr keeps the whole
        // text.
        return text.substr(0, text.find_first_of("%\n"));
    }
    // The messages shown, as module and number, in order.
    void expectShown(const std::vector<Shown>& expected) {
        // A failed ASSERT leaves this helper but not the calling test. It also keeps the loop from
        // indexing past the recorded boxes.
        ASSERT_EQ(alerts.boxes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string start = opening(expected[i].module, expected[i].number);
            // An empty opening would match any box, so a message that yields no text has to fail
            // here.
            ASSERT_FALSE(start.empty());
            EXPECT_EQ(alerts.boxes[i].text.compare(0, start.size(), start), 0)
                << "box " << i << ": " << alerts.boxes[i].text << " expected " << expected[i].module << " "
                << expected[i].number;
        }
    }
    std::string setting(const char* section, const char* key) {
        char buffer[400];
        // Reads the file itself, not the Config's copy. The "(absent)" default tells a missing key
        // from one with an empty value.
        GetPrivateProfileString(section, key, "(absent)", buffer, sizeof buffer, ini.c_str());
        return buffer;
    }

    TempFolder folder;
    AlertRecorder alerts;
    MessageCatalog catalog{QUILL_SOURCE_DIR "/data/msgs.dat"};
    std::string ini;

private:
    std::string savedXdg_;
    bool hadXdg_ = false;
};

TEST_F(ConfigTest, MissingFileGivesEveryDefault) {
    {
        // The inner block ends the Config's life before the colour checks below, since its
        // destruction writes the table.
        Config config(ini, catalog);
        expectShown({{"CONFIG", 5}});
        EXPECT_EQ(config.iniPath, ini);
        EXPECT_EQ(SettingsFile(), ini);
        EXPECT_EQ(config.databasePath, "");
        EXPECT_EQ(config.editorTitles, "");
        EXPECT_EQ(config.helpOnHelpFile, folder.file("config") + "/quillery/winhelp.hlp");
        // Function key n has code 111 + n, so F12 is 111 + 12 = 123 = 0x7B.
        EXPECT_EQ(config.hotKey, 0x7B);
        EXPECT_EQ(config.hotKeyModifiers, 0);
        EXPECT_EQ(config.transmissionMethod, kTransmitClip);
        EXPECT_EQ(config.paceInterval, 10);
        EXPECT_EQ(config.pasteWait, 10);
        // Colours are numbered from 1 here: odd entries default to black and even ones to white.
        for (int number = 1; number <= kColourCount; ++number)
            EXPECT_EQ(config.colour(number), number % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255)) << number;
        EXPECT_EQ(config.savedColours, config.colours);
        EXPECT_EQ(config.recolourMode, 0);
        EXPECT_EQ(setting("main", "fkey"), "F12");
    }
    EXPECT_EQ(setting("colors", "color1"), "RGB(0,0,0)");
    EXPECT_EQ(setting("colors", "color22"), "RGB(255,255,255)");
}

TEST_F(ConfigTest, SettingsAreCheckedAndNormalised) {
    struct Case {
        const char* main;  // lines of [main] besides adb
        int key;
        int modifiers;
        // The normalised form is upper case with the key first, then SHIFT, CTRL, ALT, whatever
        // order the file had: "alt,f9,shift" becomes "F9,SHIFT,ALT".
        const char* fkeyAfter;
        int method;
        // An empty value gives the default 10. Out-of-range values are brought into range: -5 for
        // pwait gives 30000, and 99999 for vwait gives 32767.
        int pace;
        int paste;
        std::vector<Shown> shown;
    } cases[] = {
        {"fkey=f10,ctrl\n", 0x79, 2, "F10,CTRL", 2, 10, 10, {}},
        {"fkey=alt,f9,shift\n", 0x78, 5, "F9,SHIFT,ALT", 2, 10, 10, {}},
        {"fkey=F13\n", 0x7B, 0, "F12", 2, 10, 10, {{"COMMON", 5}}},
        {"fkey=F0\n", 0x7B, 0, "F12", 2, 10, 10, {{"COMMON", 5}}},
        // 268 + 111 wraps to F12 in 8 bits; it is refused, not taken as F12.
        {"fkey=F268,ALT\n", 0x7B, 0, "F12", 2, 10, 10, {{"COMMON", 5}}},
        // Without an F item the key is F12 alone, and the file says so.
        {"fkey=ALT,CTRL\n", 0x7B, 0, "F12", 2, 10, 10, {{"COMMON", 5}}},
        {"fkey=Q,F5\n", 0x74, 0, "F5", 2, 10, 10, {{"COMMON", 5}}},
        {"xmit=post\n", 0x7B, 0, "F12", 1, 10, 10, {}},
        {"xmit=Send\n", 0x7B, 0, "F12", 0, 10, 10, {}},
        {"xmit=fax\n", 0x7B, 0, "F12", 2, 10, 10, {{"CONFIG", 6}}},
        {"pwait=-5\nvwait=250\n", 0x7B, 0, "F12", 2, 30000, 250, {}},
        {"pwait=\nvwait=99999\n", 0x7B, 0, "F12", 2, 10, 32767, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        // The recorder lives as long as the fixture, so boxes from the previous case would
        // otherwise be counted in this one.
        alerts.boxes.clear();
        // A database path is always supplied, because an empty one would add CONFIG 5 to the
        // expected alerts.
        folder.write("quilldex.ini", std::string("[main]\nadb=/data/win31.adb\n") + c.main);
        Config config(ini, catalog);
        expectShown(c.shown);
        EXPECT_EQ(config.databasePath, "/data/win31.adb");
        EXPECT_EQ(config.hotKey, c.key);
        EXPECT_EQ(config.hotKeyModifiers, c.modifiers);
        EXPECT_EQ(setting("main", "fkey"), c.fkeyAfter);
        EXPECT_EQ(config.transmissionMethod, c.method);
        EXPECT_EQ(config.paceInterval, c.pace);
        EXPECT_EQ(config.pasteWait, c.paste);
    }
}

TEST_F(ConfigTest, ColoursAreReadAndWrittenBackInTheSameForm) {
    folder.write("quilldex.ini",
                 "[main]\nadb=a.adb\n[colors]\ncolor3=RGB(0,128,255)\ncolor4=RGB(1,2)\ncolor5=junk\n"
                 "color6=10 20 30\n");
    {
        Config config(ini, catalog);
        EXPECT_EQ(config.colour(3), RGB(0, 128, 255));
        EXPECT_EQ(config.colour(4), RGB(255, 255, 255));  // too few numbers: the entry's default
        // Unreadable text also falls back to the entry's own default, which is black for an odd
        // number.
        EXPECT_EQ(config.colour(5), RGB(0, 0, 0));
        // Bare numbers without RGB() are accepted, and come back in the RGB form when the table is
        // written.
        EXPECT_EQ(config.colour(6), RGB(10, 20, 30));
        // The array counts from 0, so colours[0] is colour(1). Saving takes a copy in memory, and
        // restoring brings it back over the later RGB(1,1,1).
        config.colours[0] = RGB(9, 8, 7);
        config.saveColours();
        config.colours[0] = RGB(1, 1, 1);
        config.restoreColours();
        EXPECT_EQ(config.colour(1), RGB(9, 8, 7));
        EXPECT_EQ(setting("colors", "color1"), "(absent)");  // colours wait for the end
    }
    EXPECT_EQ(setting("colors", "color1"), "RGB(9,8,7)");
    EXPECT_EQ(setting("colors", "color3"), "RGB(0,128,255)");
    EXPECT_EQ(setting("colors", "color4"), "RGB(255,255,255)");
    EXPECT_EQ(setting("colors", "color6"), "RGB(10,20,30)");
}

TEST_F(ConfigTest, OverLongDatabasePathIsRefusedNotCut) {
    // Makes 1 + 300 + 4 = 305 characters, which still fits the 400-byte buffer in setting().
    const std::string tooLong = "/" + std::string(300, 'd') + ".adb";
    folder.write("quilldex.ini", "[main]\nadb=" + tooLong + "\n");
    Config config(ini, catalog);
    expectShown({{"CONFIG", 8}});
    EXPECT_EQ(config.databasePath, "");
    EXPECT_EQ(ReadSetting("/main/adb", ""), tooLong);  // left as it was, not cut

    alerts.boxes.clear();
    EXPECT_FALSE(config.setDatabase(tooLong));
    expectShown({{"CONFIG", 8}});
    // A refused path doesn't block a later one of acceptable length.
    EXPECT_TRUE(config.setDatabase("/data/b.adb"));
    EXPECT_EQ(setting("main", "adb"), "/data/b.adb");
}

TEST_F(ConfigTest, SettersWriteAtOnce) {
    folder.write("quilldex.ini", "[main]\nadb=a.adb\n");
    Config config(ini, catalog);
    EXPECT_TRUE(config.setEditorTitles("Notepad|Write"));
    EXPECT_TRUE(config.setTransmissionMethod(kTransmitPost));
    // The methods run from 0 to 2, so 3 is refused without an alert and POST stays in force.
    EXPECT_FALSE(config.setTransmissionMethod(3));
    EXPECT_EQ(setting("main", "title"), "Notepad|Write");
    EXPECT_EQ(setting("main", "xmit"), "POST");
    EXPECT_EQ(config.transmissionMethod, kTransmitPost);
    EXPECT_TRUE(alerts.boxes.empty());
}

TEST_F(ConfigTest, HotKeyIsWrittenBeforeTheHookIsTold) {
    folder.write("quilldex.ini", "[main]\nadb=a.adb\nfkey=F5\n");
    std::vector<std::string> seenByHook;
    bool accept = true;
    // The callback reads the file at the moment it is called, which shows whether the key was
    // already written. Its captured variables are declared before config and so outlive it.
    Config config(ini, catalog, [&] {
        seenByHook.push_back(setting("main", "fkey"));
        return accept;
    });
    // Construction itself calls the hook once, with the key from the file.
    ASSERT_EQ(seenByHook, std::vector<std::string>{"F5"});

    EXPECT_TRUE(config.setHotKey("F10", kHotKeyCtrl | kHotKeyShift));
    // The modifiers are written in the fixed order, not the order of the flags in the call.
    EXPECT_EQ(seenByHook.back(), "F10,SHIFT,CTRL");
    EXPECT_EQ(config.hotKey, 0x79);

    // A token naming no key changes nothing and tells nobody.
    for (const char* bad : {"F13", "F0", "F268", "F1X", "X", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(config.setHotKey(bad, kHotKeyAlt));
        // The two calls are the one from construction and the one for F10.
        EXPECT_EQ(seenByHook.size(), 2u);
        EXPECT_EQ(config.hotKey, 0x79);
        EXPECT_EQ(config.hotKeyModifiers, kHotKeyCtrl | kHotKeyShift);
    }
    EXPECT_TRUE(alerts.boxes.empty());

    // The hook cannot take the key: file and Config keep the old one.
    accept = false;
    // The new key is written before the hook is asked, so a refusal means the old line has to be
    // put back in the file.
    EXPECT_FALSE(config.setHotKey("F2", kHotKeyAlt));
    expectShown({{"CONFIG", 9}});
    EXPECT_NE(alerts.boxes[0].text.find("F2,ALT"), std::string::npos);
    EXPECT_EQ(config.hotKey, 0x79);
    EXPECT_EQ(config.hotKeyModifiers, kHotKeyCtrl | kHotKeyShift);
    EXPECT_EQ(setting("main", "fkey"), "F10,SHIFT,CTRL");
}

TEST_F(ConfigTest, FailedWritesReturnFalseAndAreReported) {
    // A folder where the file should be: nothing can be written there.
    ASSERT_EQ(mkdir(ini.c_str(), 0700), 0);
    {
        // Construction still completes with the defaults in memory, although the default key can't
        // be stored.
        Config config(ini, catalog);
        // CONFIG 5 for the empty database path, CONFIG 7 for the key not rewritten.
        expectShown({{"CONFIG", 5}, {"CONFIG", 7}});
        EXPECT_NE(alerts.boxes[1].text.find(ini), std::string::npos);
        EXPECT_EQ(config.hotKey, 0x7B);
        alerts.boxes.clear();
        EXPECT_FALSE(config.setDatabase("/data/a.adb"));
        EXPECT_FALSE(config.setEditorTitles("Write"));
        EXPECT_FALSE(config.setHotKey("F3", 0));
        // A hot key that can't be written isn't adopted in memory either.
        EXPECT_EQ(config.hotKey, 0x7B);
        expectShown({{"CONFIG", 7}, {"CONFIG", 7}, {"CONFIG", 7}});
        // Emptied just before the Config is destroyed, so the check after the block sees the
        // closing colour write alone.
        alerts.boxes.clear();
    }
    // The colour table at the end: one report, not 22.
    expectShown({{"CONFIG", 7}});
}

}  // namespace
