// The help-file mapping editor: the list as the file holds it, and Add,
// Modify and Delete each writing what they should and nothing else.
#include "config_fixture.h"

#include "config_resources.h"
#include "help_map_editor.h"

#include <gtest/gtest.h>

using namespace config_test;
using namespace config_ids;

namespace {

// LB_GETTEXT is not told the buffer's size, so entries in these tests must stay below 400
// characters.
std::vector<std::string> listed(HWND editor) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(editor, kMappingList);
    const long count = static_cast<long>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (long i = 0; i < count; ++i) {
        char text[400] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// Gives -1 when nothing is selected. The tests start their variables at -2, so a step that never
// ran cannot pass for an empty selection.
long selection(HWND editor) {
    return static_cast<long>(SendDlgItemMessage(editor, kMappingList, LB_GETCURSEL, 0, 0));
}

// Each test calls start() to write the [details] section and restart the program, then inEditor()
// to act in the dialogs. Both may be called again within one test, as start() writes the whole
// file anew.
class MappingTest : public ::testing::Test {
protected:
    // The settings file with the section given, and the program started on it.
    void start(const std::string& details) {
        // All twelve topics are marked learned, so no tip opens over the dialogs while the steps
        // run.
        quilldex_test::writeFile(f.app.ini, "[main]\nadb=" + f.app.database +
                                                "\n[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n[details]\n" + details);
        f.app.restart();
    }
    // Setup, then Edit API list, then the steps, then OK out of both.
    bool inEditor(std::vector<ModalScript::Step> steps) {
        // The step put in front runs in the setup dialog and opens the editor, so the caller's
        // steps begin there and must end there too. The two appended steps close the editor with
        // OK and the setup dialog with Cancel; a change found in the file afterwards is therefore
        // the editor's own.
        steps.insert(steps.begin(), [this](HWND d) { f.clickItem(d, kHelpMappings); });
        steps.push_back([this](HWND d) { f.clickItem(d, IDOK); });
        steps.push_back([this](HWND d) { f.clickItem(d, IDCANCEL); });
        return f.setup(steps);
    }
    // The step holds a reference and fills it only when it runs, so the vector must outlive the
    // call of inEditor().
    ModalScript::Step see(std::vector<std::string>& out) {
        return [&out](HWND d) { out = listed(d); };
    }
    ConfigFixture f;
};

}  // namespace

TEST_F(MappingTest, KeysAndValuesAreListedTrimmedAndAnUnchangedModifyWritesNothing) {
    start(" Win3.1 = w.hlp\nWin3.0=\"old.hlp\"\n");
    const std::string before = quilldex_test::readFile(f.app.ini);
    std::vector<std::string> shown;
    std::string key, value;
    EXPECT_TRUE(inEditor({
        see(shown),
        [&](HWND d) {
            // The list is sorted, not in file order: Win3.1 stands first in the file but at index
            // 1 here.
            SendDlgItemMessage(d, kMappingList, LB_SETCURSEL, 1, 0);
            f.clickItem(d, kMappingModify);
        },
        [&](HWND entry) {
            key = fieldText(entry, kMappingKey);
            value = fieldText(entry, kMappingFile);
            f.clickItem(entry, IDOK);
        },
        [&](HWND d) {
            // The second round takes the quoted entry, whose quotes the list does not show.
            SendDlgItemMessage(d, kMappingList, LB_SETCURSEL, 0, 0);
            f.clickItem(d, kMappingModify);
        },
        [&](HWND entry) { f.clickItem(entry, IDOK); },
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"Win3.0=old.hlp", "Win3.1=w.hlp"}));
    EXPECT_EQ(key, "Win3.1");
    EXPECT_EQ(value, "w.hlp");
    // Writing the trimmed values back would lose the blanks around Win3.1 and the quotes around
    // old.hlp, so equal bytes prove that neither OK wrote.
    EXPECT_EQ(quilldex_test::readFile(f.app.ini), before) << "byte for byte";
}

TEST_F(MappingTest, AKeyThatWouldNameAnotherKeyOrASectionIsRefused) {
    start("Win3.1=w.hlp\n");
    const std::string before = quilldex_test::readFile(f.app.ini);
    // Written as a line of the file, "a=b" would read back as key a, "[main" would look like a
    // section header, " ;comment" becomes a comment once trimmed, and the blanks leave no key at
    // all.
    for (const char* bad : {"a=b", "[main", " ;comment", "   "}) {
        bool stayedOpen = false;
        EXPECT_TRUE(inEditor({
            [&](HWND d) { f.clickItem(d, kMappingAdd); },
            [&](HWND entry) {
                f.type(entry, kMappingKey, bad);
                f.type(entry, kMappingFile, "x.hlp");
                f.clickItem(entry, IDOK);
            },
            [&](HWND entry) {
                char caption[64] = {};
                GetWindowText(entry, caption, sizeof caption);
                // The caption shows that this step still meets the entry dialog and not the editor
                // behind it.
                stayedOpen = std::string(caption) == "Quillery: Add or Modify Mapping";
                f.clickItem(entry, IDCANCEL);
            },
        })) << bad;
        EXPECT_TRUE(stayedOpen) << bad;
        EXPECT_TRUE(f.app.boxes.saw("CONFIG", 12)) << bad;
        // Emptied so that the next round cannot pass on this round's message.
        f.app.boxes.shown.clear();
        EXPECT_EQ(quilldex_test::readFile(f.app.ini), before) << bad;
    }
}

TEST_F(MappingTest, ModifySplitsAtTheFirstEqualsAndARenamedKeyLeavesTheFile) {
    start("Win3.1=a=b.hlp\nWin3.0=old.hlp\n");
    std::string value;
    std::vector<std::string> shown;
    long selected = -2;
    EXPECT_TRUE(inEditor({
        [&](HWND d) {
            // A double click on an entry modifies it.
            HWND list = GetDlgItem(d, kMappingList);
            // Row 1 is Win3.1, second after sorting. The item's rectangle is in the list's client
            // coordinates, so its middle is converted to the screen before the double click.
            RECT item{};
            SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
            POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            ClientToScreen(list, &at);
            f.app.driver.doubleClick(at);
            f.app.driver.runUntilIdle();
        },
        [&](HWND entry) {
            value = fieldText(entry, kMappingFile);
            // The blanks around the new key are typed on purpose: the list and the file must hold
            // "Win3.11" without them.
            f.type(entry, kMappingKey, " Win3.11 ");
            f.clickItem(entry, IDOK);
        },
        [&](HWND d) {
            shown = listed(d);
            selected = selection(d);
        },
    }));
    EXPECT_EQ(value, "a=b.hlp");
    EXPECT_EQ(shown, (std::vector<std::string>{"Win3.0=old.hlp", "Win3.11=a=b.hlp"}));
    // The renamed entry is still the selected one after the list has been filled in sorted order.
    EXPECT_EQ(selected, 1);
    // A rename is a new key plus the removal of the old one; without the removal both mappings
    // would be in the file.
    EXPECT_EQ(f.setting("details", "Win3.1"), "(none)");
    EXPECT_EQ(f.setting("details", "Win3.11"), "a=b.hlp");
}

TEST_F(MappingTest, AddAndDeleteWriteAtOnceAndAnEmptyFileNameIsKept) {
    start("Win3.1=w.hlp\n");
    std::vector<std::string> afterAdd, afterDelete, afterLast;
    long selectedAfterAdd = -2, selectedAfterLast = -2;
    EXPECT_TRUE(inEditor({
        [&](HWND d) { f.clickItem(d, kMappingAdd); },
        [&](HWND entry) {
            // The file name is left untouched, so the entry is stored as "Win3.0=" with nothing
            // after the sign.
            f.type(entry, kMappingKey, "Win3.0");
            f.clickItem(entry, IDOK);
        },
        [&](HWND d) {
            afterAdd = listed(d);
            selectedAfterAdd = selection(d);
            // An empty string and not "(none)" means the key exists. It is read inside the step,
            // while the editor is still open, so the write cannot have waited for OK.
            EXPECT_EQ(f.setting("details", "Win3.0"), "");
            // Delete acts on the selection, which Add left on the new entry at index 0.
            f.clickItem(d, kMappingDelete);
        },
        [&](HWND d) {
            afterDelete = listed(d);
            // No selection is made first: the previous Delete must have moved it to the entry that
            // remains.
            f.clickItem(d, kMappingDelete);
        },
        [&](HWND d) {
            afterLast = listed(d);
            selectedAfterLast = selection(d);
            f.clickItem(d, kMappingDelete);  // nothing left: nothing happens
        },
    }));
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"Win3.0=", "Win3.1=w.hlp"}));
    EXPECT_EQ(selectedAfterAdd, 0);
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"Win3.1=w.hlp"}));
    EXPECT_TRUE(afterLast.empty());
    EXPECT_EQ(selectedAfterLast, -1);
    EXPECT_EQ(f.setting("details", "Win3.0"), "(none)");
    EXPECT_EQ(f.setting("details", "Win3.1"), "(none)");
}

TEST_F(MappingTest, EveryKeyIsListedHoweverLongTheListOfKeys) {
    std::string details;
    // Numbers from 1000 to 1149 all have four digits, so sorting as text keeps their order and the
    // last entry is 1149. Each name has 21 characters; with a terminator each, 150 of them take
    // 3300, which a short buffer for the key names would cut off.
    for (int i = 0; i < 150; ++i) details += "Platform.version." + std::to_string(1000 + i) + "=h" + std::to_string(i) + ".hlp\n";
    start(details);
    std::vector<std::string> shown;
    EXPECT_TRUE(inEditor({see(shown)}));
    ASSERT_EQ(shown.size(), 150u);
    EXPECT_EQ(shown.back(), "Platform.version.1149=h149.hlp");
    EXPECT_EQ(HelpMapEditor::readMappings(f.app.ini).size(), 150u);
}

TEST_F(MappingTest, AnotherVersionsMappingIsReplacedOnlyOnYes) {
    for (const bool yes : {false, true}) {
        // Written afresh in each round, so the round answered Yes does not depend on the one
        // answered No.
        start("Win3.1=w.hlp\nWin3.0=old.hlp\n");
        const std::string before = quilldex_test::readFile(f.app.ini);
        f.app.boxes.shown.clear();
        f.app.boxes.answers = {yes ? IDYES : IDNO};
        EXPECT_TRUE(inEditor({
            [&](HWND d) { f.clickItem(d, kMappingAdd); },
            [&](HWND entry) {
                f.type(entry, kMappingKey, "WIN3.1");  // keys match ignoring case
                f.type(entry, kMappingFile, "new.hlp");
                f.clickItem(entry, IDOK);
            },
        }));
        EXPECT_TRUE(f.app.boxes.saw("CONFIG", 14)) << yes;
        if (yes) {
            // The lookup ignores letter case, so Win3.1 finds the value saved under the typed
            // WIN3.1. The other mapping must be untouched.
            EXPECT_EQ(f.setting("details", "Win3.1"), "new.hlp");
            EXPECT_EQ(f.setting("details", "Win3.0"), "old.hlp");
        } else {
            EXPECT_EQ(quilldex_test::readFile(f.app.ini), before);
        }
    }
}

TEST_F(MappingTest, AKeyRespeltInOtherLetterCaseKeepsItsMapping) {
    start("win3.1=w.hlp\n");
    std::vector<std::string> shown;
    EXPECT_TRUE(inEditor({
        [&](HWND d) { f.clickItem(d, kMappingModify); },
        [&](HWND entry) {
            f.type(entry, kMappingKey, "WIN3.1");
            f.clickItem(entry, IDOK);
        },
        see(shown),
    }));
    EXPECT_TRUE(f.app.boxes.shown.empty()) << "the same key: nothing to ask";
    EXPECT_EQ(shown, (std::vector<std::string>{"WIN3.1=w.hlp"}));
    EXPECT_EQ(f.setting("details", "win3.1"), "w.hlp");
    // The lookup above succeeds with either spelling, so the raw text is searched to see that the
    // new one was stored. The line breaks on both sides make it match a whole line.
    EXPECT_NE(quilldex_test::readFile(f.app.ini).find("\nWIN3.1=w.hlp\n"), std::string::npos);
}
