// The function window on the headless display: building a call and sending
// it into a simulated editor, the buttons' states, editing and storing a
// description, Include, and the explain window under the current slot.
#include "quilldex_fixture.h"

#include "call_transmission.h"
#include "explain_window.h"
#include "function_window.h"
#include "modal_script.h"

#include "core/config.h"
#include "core/entry_store.h"
#include "core/index_file.h"
#include "core/path_helpers.h"
#include "call_line/alternatives_list.h"
#include "call_line/text_line_window.h"
#include "ui/edit_text_dialog.h"
#include "ui/push_button_bar.h"
#include "ui/screen_metrics.h"
#include "ui/window_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilldex_test;

namespace {

// An [@Arg] line holds type, name and description parted by '@'. The first one is the return
// value, with its name left empty, so x is argument 1 and y is argument 2. The text after
// [@Failtest] ends up in front of the call when Test is pressed.
const char* const kSetPixel =
    "[@Key]SetPixel\n[@Failtest]!\n[@Includes]<windows.h>\n[@Arg]BOOL@@nonzero when the pixel was set\n"
    "[@Arg]int@x@the column\n[@Arg]int@y@the row\n";

const std::vector<Record> kRecords = {
    {"SetPixel", kSetPixel},
    {"GetDC", "[@Key]GetDC\n[@Includes]<a.h>  <b.h>\n[@Arg]HDC@@the context\n[@Arg]HWND@hwnd@the window\n"},
    {"CWnd::Show", "[@Key]CWnd::Show\n[@Arg]void@@\n"},
    {"pidfd_open", "[@Key]pidfd_open\n[@Version]Linux\n[@Includes]<sys/syscall.h> <unistd.h>\n"
                   "[@Errors]does not build here: not in glibc\n[@Arg]int@@\n[@Arg]long@SYS_pidfd_open@number\n"
                   "[@Arg]pid_t@pid@\n[@Arg]unsigned int@flags@\n"},
};

// Puts the xmit line directly below the section's heading; 7 is the length of "[main]\n". The
// heading must be in the file, since replace throws when find gives npos. The tests call this
// before they start the program.
void setMethod(QuilldexFixture& f, const char* method) {
    std::string settings = readFile(f.ini);
    settings.replace(settings.find("[main]\n"), 7, std::string("[main]\nxmit=") + method + "\n");
    writeFile(f.ini, settings);
}

// Looks the window up afresh on each call, so the tests can read a null result as "the window has
// closed" instead of holding on to a pointer that may have gone stale.
FunctionWindow* functionWindow(QuilldexFixture& f) { return FunctionWindow::fromHandle(f.entryWindow()); }

// Goes through a real mouse click at the button's centre, so a grey or hidden button reacts as it
// would to a user. A failed ASSERT here leaves this helper and not the calling test, which is why
// callers check the window again where they depend on it.
void clickButton(QuilldexFixture& f, FunctionWindow::Button b) {
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    RECT r;
    GetWindowRect(w->button(b)->window(), &r);
    f.driver.click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    f.driver.runUntilIdle();
}

void key(QuilldexFixture& f, WORD vk, unsigned modifiers = platform::TestDriver::None) {
    f.driver.pressKey(vk, modifiers);
    f.driver.runUntilIdle();
}

void typeInLine(QuilldexFixture& f, const std::string& text) {
    f.driver.typeText(text);
    f.driver.runUntilIdle();
}

// The keys a window got, Ctrl held as "^", for the paste keys played into it.
std::string pasteKeys(platform::TestDriver& driver, HWND window) {
    // Collects key presses in the order they arrived, so Ctrl+Shift+V reads "^+V". Releases are
    // left out, and letters can be compared with 'A' to 'Z' because their virtual key codes equal
    // the capital letters. Insert has no sign here: Shift+Insert would read "+".
    std::string keys;
    for (const platform::DeliveredMessage& m : driver.received(window)) {
        if (m.message == WM_KEYDOWN && m.wParam == VK_CONTROL) keys += '^';
        if (m.message == WM_KEYDOWN && m.wParam == VK_SHIFT) keys += '+';
        if (m.message == WM_KEYDOWN && m.wParam >= 'A' && m.wParam <= 'Z') keys += static_cast<char>(m.wParam);
    }
    return keys;
}

// Started by the hot key from an editor, with `name` opened.
HWND openFromEditor(QuilldexFixture& f, const std::string& name) {
    // The editor has to be active before the program starts, because that is how it becomes the
    // target; the check after startApp confirms it.
    HWND editor = f.driver.createForeignWindow("Notepad", "notes.c - Editor", RECT{0, 0, 300, 200});
    f.driver.activate(editor);
    f.driver.runUntilIdle();
    f.startApp("/b");
    EXPECT_EQ(f.app->targetWindow(), editor);
    f.enter(name);
    // EXPECT is used because this function returns a value, and a gtest ASSERT works in void
    // functions alone. Callers that need the window test for it themselves.
    EXPECT_TRUE(functionWindow(f)) << name;
    return editor;
}

// Runs the program's clock on until the main window has gone (at most `ms`).
bool runUntilEnded(QuilldexFixture& f, DWORD ms) {
    // Simulated time moves in steps of 10 ms and the queue is emptied after each, so paced sending
    // runs timer by timer without real waiting. The loop ends early once the main window is gone,
    // and the return value tells that end from running out of time.
    for (DWORD t = 0; t <= ms && IsWindow(f.app->mainWindow()); t += 10) {
        f.driver.advanceTime(10);
        f.driver.runUntilIdle();
    }
    return !IsWindow(f.app->mainWindow());
}

// Reads the entry through a separate process, so the answer comes from the database file and not
// from what the program under test holds in memory. Any failure gives a text that cannot equal an
// expected record.
std::string storedWithAdbtool(const std::string& database, const std::string& key) {
    std::string out = database + ".show";
    std::string adbtool = programPath("adbtool");
    pid_t child = fork();
    if (child == 0) {
        // The child's standard output is turned to the file before execl, and the new program
        // inherits it.
        FILE* sink = freopen(out.c_str(), "w", stdout);
        (void)sink;
        execl(adbtool.c_str(), "adbtool", "show", database.c_str(), key.c_str(), static_cast<char*>(nullptr));
        // Reached when execl fails. _exit leaves without running the exit handlers or flushing the
        // output buffers that the fork copied from the test, and the code 127 makes the parent
        // report a failure.
        _exit(127);
    }
    int status = 0;
    // The wait must come before the file is read, or the output could still be incomplete.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? readFile(out) : std::string("(adbtool failed)");
}

}  // namespace

TEST(FunctionWindow, OpensAtTheScreensWidthWithNoTitleAndTheKeyboardOnTheLine) {
    QuilldexFixture f(kRecords);
    openFromEditor(f, "SetPixel");
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    RECT r;
    GetWindowRect(w->window(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, ScreenWidth());
    // The buffer starts with "x" so that an empty title is proven to have been written by the
    // call.
    char title[32] = "x";
    GetWindowText(w->window(), title, sizeof title);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(GetFocus(), w->line()->window());
    EXPECT_FALSE(IsWindowVisible(f.app->mainWindow()));
    EXPECT_FALSE(IsWindowVisible(w->button(FunctionWindow::Delete)->window())) << "build mode hides Delete";
}

// x, Tab, y, Cast, Prefix, Test, OK: by each method, the editor gets exactly the call and the program ends.
TEST(FunctionWindow, TheBuiltCallReachesTheEditorExactlyAndTheProgramEnds) {
    for (const char* method : {"SEND", "POST", "CLIP"}) {
        QuilldexFixture f(kRecords);
        setMethod(f, method);
        HWND editor = openFromEditor(f, "SetPixel");
        typeInLine(f, "x");
        key(f, VK_TAB);
        typeInLine(f, "y");
        clickButton(f, FunctionWindow::Cast);
        clickButton(f, FunctionWindow::Prefix);
        clickButton(f, FunctionWindow::Test);
        ASSERT_TRUE(functionWindow(f));
        // Tab made y the current parameter, so Cast puts "(int)" before y and leaves x alone.
        // Prefix adds "::", and Test wraps the call in "if(!" and ")", taking the '!' from the
        // record and dropping the closing semicolon.
        const std::string expected = "if(!::SetPixel(x,(int)y))";
        EXPECT_EQ(functionWindow(f)->line()->finalText().value_or("?"), expected) << method;
        clickButton(f, FunctionWindow::Ok);
        EXPECT_TRUE(runUntilEnded(f, 3000)) << method;
        if (std::string(method) == "CLIP") {
            // Pasted: the call on the clipboard, Ctrl+V played into the editor
            // (whose own character is all the editor gets typed), nothing typed.
            EXPECT_EQ(f.driver.typedInto(editor), "\x16");
            EXPECT_EQ(pasteKeys(f.driver, editor), "^V");
            EXPECT_EQ(clipboardText(), expected);
        } else {
            EXPECT_EQ(f.driver.typedInto(editor), expected) << method;
        }
        EXPECT_TRUE(f.boxes.shown.empty()) << method;
    }
}

// A record that says why its call does not build shows it beside the
// includes, like the version; a system call without a wrapper is built
// and sent through syscall().
TEST(FunctionWindow, TheLineSayingWhyACallDoesNotBuildIsShownAndTheSystemCallIsBuilt) {
    {
        QuilldexFixture plain(kRecords);
        openFromEditor(plain, "SetPixel");
        ASSERT_TRUE(functionWindow(plain));
        EXPECT_EQ(functionWindow(plain)->buildNoteBox().left, 32767) << "nothing to say, nothing drawn";
    }
    QuilldexFixture f(kRecords);
    openFromEditor(f, "pidfd_open");
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    RECT note = w->buildNoteBox();
    RECT includes = w->includesBox();
    EXPECT_GT(note.left, includes.right) << "drawn right of the includes";
    EXPECT_EQ(note.top, w->versionBox().top) << "on the version's line";
    EXPECT_LT(note.right, w->button(FunctionWindow::Help)->rect().left) << "left of the buttons";
    EXPECT_EQ(w->line()->line().finalText(), "syscall(SYS_pidfd_open,pid,flags);");
}

TEST(FunctionWindow, WithoutTheHotKeyOkIsGreyAndEnterSendsNothing) {
    QuilldexFixture f(kRecords);
    HWND editor = f.driver.createForeignWindow("Notepad", "notes.c - Editor", RECT{0, 0, 300, 200});
    // No "/b" here, so the program has no target window even though an editor exists.
    f.startApp();
    f.enter("SetPixel");
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    PushButtonBar* ok = w->button(FunctionWindow::Ok);
    EXPECT_FALSE(ok->enabled());
    RECT r;
    GetWindowRect(ok->window(), &r);
    // Resting the mouse on the grey button is enough to have its explanation shown, which says
    // that it is disabled.
    f.driver.moveMouse(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    f.driver.runUntilIdle();
    EXPECT_EQ(w->explanation().value_or(""), "Disabled.");
    // Enter and the click are two ways to the same OK, and both have to be tried: neither may
    // close the window or start a transmission.
    key(f, VK_RETURN);
    clickButton(f, FunctionWindow::Ok);
    EXPECT_TRUE(functionWindow(f)) << "the window stays";
    EXPECT_EQ(f.driver.typedInto(editor), "");
    EXPECT_EQ(CallTransmission::current(), nullptr);
}

// Mnemonics act only for buttons that are enabled and shown.
TEST(FunctionWindow, MnemonicsOfDisabledOrHiddenButtonsDoNothing) {
    // The record has neither a fail test nor includes, which is what greys Test and Include.
    QuilldexFixture f(std::vector<Record>{{"Beep", "[@Key]Beep\n[@Arg]void@@\n[@Arg]int@n@count\n"}});
    openFromEditor(f, "Beep");
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->button(FunctionWindow::Test)->enabled()) << "no fail test";
    EXPECT_FALSE(w->button(FunctionWindow::Include)->enabled()) << "no includes";
    key(f, 'T', platform::TestDriver::Alt);
    key(f, 'L', platform::TestDriver::Alt);  // Delete is hidden in build mode
    ASSERT_TRUE(functionWindow(f));
    EXPECT_EQ(w->line()->finalText().value_or("?"), "Beep(n);");
    EXPECT_TRUE(f.boxes.shown.empty());
    key(f, 'C', platform::TestDriver::Alt);  // Cast is on
    // Proves that mnemonics work in this window at all; without it the unchanged text above could
    // just mean that no Alt key arrived.
    EXPECT_NE(w->line()->finalText().value_or("?"), "Beep(n);");
}

TEST(FunctionWindow, AnUnknownNameIsEditedAndStoredExactly) {
    QuilldexFixture f(kRecords);
    f.startApp();
    // Answers are queued before the step that opens the box, as the box is answered while that
    // step is still running.
    f.boxes.answers = {IDYES};  // to TXWIN 9
    f.enter("Zqzqz");
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    // A name without an entry opens straight in edit mode, with Delete shown, and no click on Edit
    // is needed.
    EXPECT_EQ(w->mode(), CallLine::Mode::Edit);
    EXPECT_TRUE(IsWindowVisible(w->button(FunctionWindow::Delete)->window()));
    // The new description has no parameters, so Tab goes past the end and asks whether to add one.
    // The answer Yes gives a parameter of type void, and the text typed next becomes its name.
    key(f, VK_TAB);
    EXPECT_TRUE(f.boxes.saw("TXWIN", 9));
    typeInLine(f, "count");

    clickButton(f, FunctionWindow::Ok);
    EXPECT_FALSE(functionWindow(f));
    EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
    // The first [@Arg] is the return value and the second the added parameter. Both '@' signs are
    // written even where name or description is empty, so a reader can still count the fields.
    EXPECT_EQ(storedWithAdbtool(f.database, "Zqzqz"), "[@Key]Zqzqz\n[@Arg]void@@\n[@Arg]void@count@\n");
    // The list holds the new key.
    EXPECT_GE(f.app->keys().exactMatch("Zqzqz"), 0);
}

// Saved before the program has ended: the index reached the file at once.
TEST(FunctionWindow, AnEditOfAnExistingEntryIsOnDiskRightAfterOk) {
    QuilldexFixture f(kRecords);
    f.startApp();
    f.enter("GetDC");
    clickButton(f, FunctionWindow::Edit);
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->mode(), CallLine::Mode::Edit);
    key(f, VK_TAB);
    f.driver.pressKey(VK_BACK);
    // "hwnd" has four letters and five Backspaces are sent in all; the record expected below shows
    // that its type and description survive them.
    for (int i = 0; i < 4; ++i) f.driver.pressKey(VK_BACK);
    typeInLine(f, "wnd");
    clickButton(f, FunctionWindow::Ok);
    ASSERT_FALSE(functionWindow(f));
    // A reader of the file now, as after a crash: no close, no further flush.
    IndexFile reader;
    ASSERT_TRUE(reader.open(f.database, IndexFile::Mode::ReadOnly));
    // The whole record is compared, so untouched fields count too: the includes keep their two
    // blanks, because they are tidied when that box is edited and not on saving.
    EXPECT_EQ(reader.read("GetDC").value_or("?"),
              "[@Key]GetDC\n[@Includes]<a.h>  <b.h>\n[@Arg]HDC@@the context\n[@Arg]HWND@wnd@the window\n");
    EXPECT_EQ(storedWithAdbtool(f.database, "GetDC"),
              "[@Key]GetDC\n[@Includes]<a.h>  <b.h>\n[@Arg]HDC@@the context\n[@Arg]HWND@wnd@the window\n");
}

TEST(FunctionWindow, RenamingOntoAnotherEntryAsksFirst) {
    // Both answers start from a fresh database, as Yes replaces the SetPixel entry.
    for (int answer : {IDNO, IDYES}) {
        QuilldexFixture f(kRecords);
        f.startApp();
        f.enter("GetDC");
        clickButton(f, FunctionWindow::Edit);
        ASSERT_TRUE(functionWindow(f));
        key(f, VK_TAB, platform::TestDriver::Shift);  // to the name
        key(f, VK_END);
        // Five Backspaces for the five letters of "GetDC".
        for (int i = 0; i < 5; ++i) f.driver.pressKey(VK_BACK);
        typeInLine(f, "SetPixel");
    
        f.boxes.answers = {answer};
        clickButton(f, FunctionWindow::Ok);
        EXPECT_TRUE(f.boxes.saw("DADWIN", 11));
        // One comparison covers both runs: after No the window is still open, after Yes it has
        // closed.
        EXPECT_EQ(functionWindow(f) != nullptr, answer == IDNO);
        IndexFile reader;
        ASSERT_TRUE(reader.open(f.database, IndexFile::Mode::ReadOnly));
        // After No the old SetPixel record must be there byte for byte; after Yes it must have
        // given way to the edited one.
        EXPECT_EQ(reader.read("SetPixel").value_or("?") == kSetPixel, answer == IDNO);
    }
}

// The question is asked with the database unlocked: another program
// changes it meanwhile at once, and the save then says so instead of
// writing over that change; the edit stays open.
TEST(FunctionWindow, TheQuestionIsAskedWithNoLockHeldAndAChangeMeanwhileIsSaid) {
    QuilldexFixture f(kRecords);
    f.startApp();
    f.enter("GetDC");
    clickButton(f, FunctionWindow::Edit);
    ASSERT_TRUE(functionWindow(f));
    key(f, VK_TAB, platform::TestDriver::Shift);  // to the name
    key(f, VK_END);
    for (int i = 0; i < 5; ++i) f.driver.pressKey(VK_BACK);
    typeInLine(f, "SetPixel");

    const std::string theirs = "[@Key]SetPixel\n[@Function]theirs\n";
    SaveResult meanwhile;
    platform::setMessageBoxHandler([&](HWND, const char* text, const char*, UINT type) {
        f.boxes.shown.push_back(Box{text ? text : "", type});
        if ((type & 0x0F) != MB_YESNO) return IDOK;
        IndexFile other;
        if (other.open(f.database)) meanwhile = saveEntry(other, "SetPixel", theirs);
        return IDYES;
    });
    clickButton(f, FunctionWindow::Ok);
    EXPECT_TRUE(f.boxes.saw("DADWIN", 11));
    EXPECT_EQ(meanwhile.status, SaveResult::Status::Replaced) << describe(meanwhile);
    EXPECT_TRUE(f.boxes.saw("DADWIN", 16));
    EXPECT_TRUE(functionWindow(f));
    IndexFile reader;
    ASSERT_TRUE(reader.open(f.database, IndexFile::Mode::ReadOnly));
    EXPECT_EQ(reader.read("SetPixel").value_or("?"), theirs);
    EXPECT_TRUE(reader.find("GetDC").found());
}

TEST(FunctionWindow, IncludePutsOneLinePerFileOnTheClipboard) {
    QuilldexFixture f(kRecords);
    openFromEditor(f, "GetDC");
    clickButton(f, FunctionWindow::Include);
    // Each line ends with CR LF, the last one too, so the text can be pasted above existing code.
    EXPECT_EQ(clipboardText(), "#include <a.h>\r\n#include <b.h>\r\n");
    // The program keeps its own copy, because pasting the call by CLIP overwrites the clipboard
    // and the includes have to be put back afterwards.
    EXPECT_EQ(f.app->copiedIncludes.value_or("?"), "#include <a.h>\r\n#include <b.h>\r\n");
}

TEST(FunctionWindow, DeleteRemovesTheOpenedKeyAndAGoneOneIsACancel) {
    QuilldexFixture f(kRecords);
    f.startApp();
    f.enter("GetDC");
    clickButton(f, FunctionWindow::Edit);
    ASSERT_TRUE(functionWindow(f));
    // Renaming in the line does not change what Delete removes.
    key(f, VK_END);
    typeInLine(f, "Ex");
    f.boxes.answers = {IDYES};
    clickButton(f, FunctionWindow::Delete);
    EXPECT_FALSE(functionWindow(f));
    IndexFile reader;
    ASSERT_TRUE(reader.open(f.database, IndexFile::Mode::ReadOnly));
    EXPECT_FALSE(reader.find("GetDC").found());
    EXPECT_TRUE(reader.find("SetPixel").found());
    reader.close();

    // Removed by another program meanwhile: said, and the window closes as Cancel.
    f.enter("SetPixel");
    clickButton(f, FunctionWindow::Edit);
    ASSERT_TRUE(functionWindow(f));
    {
        IndexFile other;
        ASSERT_TRUE(other.open(f.database));
        IndexFile::Update change = other.update();
        ASSERT_EQ(change.status(), IndexFile::OpenStatus::Ok);
        other.remove("SetPixel");
        ASSERT_TRUE(change.commit());
    }
    f.boxes.answers = {IDYES};
    clickButton(f, FunctionWindow::Delete);
    EXPECT_TRUE(f.boxes.saw("DADWIN", 15));
    EXPECT_FALSE(functionWindow(f));
    EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
}

// Every edited box refuses "[@" and line breaks, a type also '@'; the include rule trims beside the brackets.
TEST(FunctionWindow, EditedBoxesRefuseTextThatWouldBreakTheRecord) {
    struct Case {
        const char* text;
        const char* module;
        int number;       // 0: taken
        const char* includes;
    };
    // A refused row keeps "<windows.h>", the text from the record. "<a.h>[@Arg]" breaks both the
    // include rule and the rule about tags, and gets 13 rather than 2, so the tag check has to
    // come first.
    const Case cases[] = {
        {"< x.h >   \"y.hpp\"", nullptr, 0, "<x.h> \"y.hpp\""},
        {"<a b.h>", "DADWIN", 2, "<windows.h>"},
        {"<a.h>[@Arg]", "DADWIN", 13, "<windows.h>"},
        // The one-line field takes the pasted lines as one; nothing with a break is kept.
        {"<a.h>\r\n<b.h>", nullptr, 0, "<a.h> <b.h>"},
        {"readme.txt", "DADWIN", 2, "<windows.h>"},
    };
    for (const Case& c : cases) {
        QuilldexFixture f(kRecords);
        f.startApp();
        f.enter("SetPixel");
        clickButton(f, FunctionWindow::Edit);
        FunctionWindow* w = functionWindow(f);
        ASSERT_TRUE(w);
        RECT box = w->includesBox();
        POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        // The box is given in the window's client coordinates, while the driver clicks in screen
        // coordinates.
        ClientToScreen(w->window(), &at);
        std::string text = c.text;
        // The script is set up before the click because a modal dialog runs its own message loop:
        // the click does not come back to the test until something has answered the dialog.
        ModalScript script(f.driver, {[text](HWND dialog) {
                               SetDlgItemText(dialog, kEditTextField, text.c_str());
                               SendMessage(dialog, WM_COMMAND, IDOK, 0);
                           }});
        f.driver.click(at);
        f.driver.runUntilIdle();
        // Needed for the refused rows, where an unchanged list would also be the result if the
        // dialog had not opened.
        EXPECT_TRUE(script.finished()) << c.text;
        if (c.module) {
            EXPECT_TRUE(f.boxes.saw(c.module, c.number)) << c.text;
        } else {
            EXPECT_TRUE(f.boxes.shown.empty()) << c.text;
        }
        EXPECT_EQ(w->lineDescription().includes(), c.includes) << c.text;
    }
}

TEST(FunctionWindow, TheExplainWindowFollowsTheCurrentArgumentWithItsArrowUnderTheSlot) {
    QuilldexFixture f(kRecords);
    f.startApp();
    f.enter("SetPixel");
    clickButton(f, FunctionWindow::Edit);
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    // Works out the arrow's place independently of the window: the line's left edge, one character
    // width and 4 pixels, then the width of the visible text before the slot. With no scrolling
    // and a slot starting at character 9, the first nine characters are measured; scrolled by 4,
    // just characters 4 to 8.
    auto check = [&](const char* type, const char* description, const char* step) {
        ExplainWindow* e = w->explainWindow();
        EXPECT_EQ(e->type(), type) << step;
        EXPECT_EQ(e->description(), description) << step;
        EXPECT_TRUE(IsWindowVisible(e->window())) << step;
        const CallLine& line = w->line()->line();
        HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        SIZE size{};
        const int from = w->line()->scrollStart(), to = line.start(line.currentSlot());
        // With no visible text before the slot there is nothing to measure, and the width stays 0.
        if (to > from) GetTextExtentPoint(ic, line.text().c_str() + from, to - from, &size);
        DeleteDC(ic);
        EXPECT_EQ(w->arrowX(), w->line()->rect().left + CharWidth() + 4 + size.cx) << step;
        RECT er = e->rect();
        // The explain window may be shifted sideways, but the arrow has to stay within its edges,
        // and its top has to lie below the line.
        EXPECT_LE(er.left, w->arrowX()) << step;
        EXPECT_GE(er.right, w->arrowX()) << step;
        EXPECT_GT(er.top, w->line()->rect().bottom) << step;
    };
    check("int", "the column", "the first parameter");
    key(f, VK_TAB);
    check("int", "the row", "after Tab");
    f.boxes.answers = {IDYES};
    key(f, VK_TAB);  // the last parameter: TXWIN 9 adds one
    EXPECT_TRUE(f.boxes.saw("TXWIN", 9));
    // An added parameter starts as void with no description, and the explain window must show that
    // in place of the previous parameter's text.
    check("void", "", "a parameter added");
    key(f, VK_DELETE);
    check("void", "", "after Delete");
}

// The editor gone, or another window holding the keyboard, before OK: nothing
// is typed anywhere, the call is left on the clipboard, and the user is told.
TEST(FunctionWindow, AGoneOrUnfocusedEditorGetsNothingAndTheCallStaysOnTheClipboard) {
    // Two ways to lose the target, each with the three methods. Destroying the editor happens
    // before OK, while moving the keyboard happens after OK, when sending may already have begun.
    for (const char* method : {"SEND", "POST", "CLIP"})
        for (bool destroy : {true, false}) {
            QuilldexFixture f(kRecords);
            setMethod(f, method);
            HWND editor = openFromEditor(f, "GetDC");
            HWND other = f.driver.createForeignWindow("Terminal", "shell", RECT{0, 300, 300, 400});
            if (destroy) DestroyWindow(editor);
            clickButton(f, FunctionWindow::Ok);
            if (!destroy) {
                // The keyboard moves on before the first paced character.
                f.driver.activate(other);
            }
            EXPECT_TRUE(runUntilEnded(f, 3000)) << method;
            if (destroy) {
                EXPECT_TRUE(f.boxes.saw("QUILLDEX", 21)) << method;
                EXPECT_EQ(clipboardText(), "GetDC(hwnd);") << method;
            } else if (std::string(method) != "SEND") {
                EXPECT_TRUE(f.boxes.saw("QUILLDEX", 21)) << method;
                EXPECT_EQ(f.driver.typedInto(editor), "") << method;
                EXPECT_EQ(clipboardText(), "GetDC(hwnd);") << method;
            }
            EXPECT_EQ(f.driver.typedInto(other), "") << method;
        }
}

// A desktop that lets no program type into others (no keyboard of ours, no
// permission): the editor gets nothing, the user is told, and the call is on
// the clipboard to paste by hand, by every method.
TEST(FunctionWindow, ADesktopRefusingAllTypingLeavesTheCallOnTheClipboardAndSaysSo) {
    for (const char* method : {"SEND", "POST", "CLIP"}) {
        QuilldexFixture f(kRecords);
        setMethod(f, method);
        HWND editor = openFromEditor(f, "GetDC");
        f.driver.display().headlessDesktop().refuseTyping();
        clickButton(f, FunctionWindow::Ok);
        EXPECT_TRUE(runUntilEnded(f, 3000)) << method;
        EXPECT_TRUE(f.boxes.saw("QUILLDEX", 19)) << method;
        EXPECT_FALSE(f.boxes.saw("QUILLDEX", 21)) << method;
        EXPECT_EQ(f.driver.typedInto(editor), "") << method;
        EXPECT_EQ(pasteKeys(f.driver, editor), "") << method;
        EXPECT_EQ(clipboardText(), "GetDC(hwnd);") << method;
    }
}

// After the paste: the include statements Include copied, else (when asked
// for) the user's own clipboard text, else the call stays.
TEST(FunctionWindow, AfterAPasteTheClipboardHoldsTheIncludesOrTheUsersTextWhenAsked) {
    struct Case {
        bool include;
        bool restore;
        const char* expected;
    };
    // The first two rows show that copied includes win over restoring the user's text. With
    // neither, the pasted call remains on the clipboard.
    const Case cases[] = {
        {true, false, "#include <a.h>\r\n#include <b.h>\r\n"},
        {true, true, "#include <a.h>\r\n#include <b.h>\r\n"},
        {false, true, "mine"},
        {false, false, "GetDC(hwnd);"},
    };
    for (const Case& c : cases) {
        QuilldexFixture f(kRecords);
        setMethod(f, "CLIP");
        if (c.restore) {
            std::string settings = readFile(f.ini);
            // Goes in directly below the heading, above the xmit line that setMethod has already
            // put there; both stay in the same section.
            settings.replace(settings.find("[main]\n"), 7, "[main]\nrestoreclip=1\n");
            writeFile(f.ini, settings);
        }
        // Set before the program starts, so that it counts as text the user had there already.
        CopyTextToClipboard(HWND(), "mine");
        HWND editor = openFromEditor(f, "GetDC");
        if (c.include) clickButton(f, FunctionWindow::Include);
        clickButton(f, FunctionWindow::Ok);
        EXPECT_TRUE(runUntilEnded(f, 3000));
        // Confirms that a paste took place, so the clipboard is judged after a completed
        // transmission and not after one that gave up.
        EXPECT_EQ(pasteKeys(f.driver, editor), "^V");
        EXPECT_EQ(clipboardText(), c.expected) << c.include << c.restore;
    }
}

// A terminal pastes with Ctrl+Shift+V, and its line breaks become blanks.
TEST(FunctionWindow, TheTargetsClassChoosesThePasteKeys) {
    struct Case {
        const char* windowClass;
        const char* keys;
    };
    // CLIP is set for each row, yet the class has the last word: an empty key string stands for a
    // window that is typed into.
    const Case cases[] = {{"Gnome-terminal", "^+V"}, {"Mousepad", "^V"}, {"XTerm", ""}};
    for (const Case& c : cases) {
        QuilldexFixture f(kRecords);
        setMethod(f, "CLIP");
        HWND editor = f.driver.createForeignWindow(c.windowClass, "editor", RECT{0, 0, 300, 200});
        f.driver.activate(editor);
        f.driver.runUntilIdle();
        f.startApp("/b");
        f.enter("GetDC");
        clickButton(f, FunctionWindow::Ok);
        EXPECT_TRUE(runUntilEnded(f, 3000)) << c.windowClass;
        EXPECT_EQ(pasteKeys(f.driver, editor), c.keys) << c.windowClass;
        // xterm is typed into instead.
        EXPECT_EQ(f.driver.typedInto(editor), std::string(c.keys).empty() ? "GetDC(hwnd);" : "\x16") << c.windowClass;
    }
}

// CLIP into a terminal that is typed into still leaves the clipboard as a
// paste would: the call, or the include statements after Include.
TEST(FunctionWindow, AClipRunThatTypesLeavesTheCallOrTheIncludesOnTheClipboard) {
    struct Case {
        bool include;
        const char* expected;
    };
    const Case cases[] = {{false, "GetDC(hwnd);"}, {true, "#include <a.h>\r\n#include <b.h>\r\n"}};
    for (const Case& c : cases) {
        QuilldexFixture f(kRecords);
        setMethod(f, "CLIP");
        CopyTextToClipboard(HWND(), "mine");
        HWND editor = f.driver.createForeignWindow("XTerm", "editor", RECT{0, 0, 300, 200});
        f.driver.activate(editor);
        f.driver.runUntilIdle();
        f.startApp("/b");
        f.enter("GetDC");
        if (c.include) clickButton(f, FunctionWindow::Include);
        clickButton(f, FunctionWindow::Ok);
        EXPECT_TRUE(runUntilEnded(f, 3000)) << c.include;
        EXPECT_EQ(f.driver.typedInto(editor), "GetDC(hwnd);") << c.include;
        EXPECT_EQ(clipboardText(), c.expected) << c.include;
    }
}

namespace {

// Clicks a point of the function window's client area, with the text
// dialog that opens answered by `answer` (Cancel when null).
void clickWithAnswer(QuilldexFixture& f, POINT client, const char* answer) {
    FunctionWindow* w = functionWindow(f);
    ClientToScreen(w->window(), &client);
    std::string text = answer ? answer : "";
    const bool ok = answer != nullptr;
    ModalScript script(f.driver, {[text, ok](HWND dialog) {
                           SetDlgItemText(dialog, kEditTextField, text.c_str());
                           SendMessage(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
                       }});
    f.driver.click(client);
    f.driver.runUntilIdle();
    EXPECT_TRUE(script.finished()) << text;
}

POINT middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Opens without a target window. The window is looked up after the click on Edit, as Edit opens
// another one and an earlier pointer would be stale.
FunctionWindow* openForEditing(QuilldexFixture& f, const char* name) {
    f.startApp();
    f.enter(name);
    clickButton(f, FunctionWindow::Edit);
    FunctionWindow* w = functionWindow(f);
    EXPECT_TRUE(w && w->mode() == CallLine::Mode::Edit);
    return w;
}

}  // namespace

// The return type, version and explain window's parts, each edit taken or refused with its message.
TEST(FunctionWindow, EditsOfTheReturnTypeVersionAndArgumentAreCheckedAsTheyAreTaken) {
    struct Case {
        const char* part;  // "type", "version", "argtype", "argdesc"
        const char* text;
        const char* module;  // null: taken
        int number;
        const char* stored;
    };
    const Case cases[] = {
        {"type", "  LONG  ", nullptr, 0, "LONG"},
        {"type", "2BOOL", "DADWIN", 3, "BOOL"},
        {"type", "BOOL@x", "DADWIN", 13, "BOOL"},
        {"version", "Win3.1", nullptr, 0, "Win3.1"},
        {"version", "Win 3.1", "DESC", 1, ""},
        {"version", "a[@Key]b", "DADWIN", 13, ""},
        {"argtype", "  int ", nullptr, 0, "int"},
        {"argtype", "*int", "EXPWIN", 1, "int"},
        {"argtype", "int@", "EXPWIN", 2, "int"},
        {"argdesc", "the x @ column", nullptr, 0, "the x @ column"},
        {"argdesc", "the [@Arg] column", "EXPWIN", 2, "the column"},
    };
    for (const Case& c : cases) {
        QuilldexFixture f(kRecords);
        FunctionWindow* w = openForEditing(f, "SetPixel");
        ASSERT_TRUE(w);
        const std::string part = c.part;
        std::string stored;
        if (part == "type" || part == "version") {
            clickWithAnswer(f, middle(part == "type" ? w->returnTypeBox() : w->versionBox()), c.text);
            stored = part == "type" ? w->lineDescription().argument(0)->type() : w->lineDescription().version();
        } else {
            ExplainWindow* e = w->explainWindow();
            RECT r = e->rect();
            POINT at{part == "argtype" ? r.left + 2 : r.left + e->divider() + 4, (r.top + r.bottom) / 2};
            clickWithAnswer(f, at, c.text);
            const ArgumentEntry* a = w->lineDescription().argument(w->currentSlot());
            stored = part == "argtype" ? a->type() : a->description();
            EXPECT_EQ(e->type(), a->type()) << "the explain window shows the new text";
        }
        if (c.module) {
            EXPECT_TRUE(f.boxes.saw(c.module, c.number)) << c.part << " " << c.text;
        } else {
            EXPECT_TRUE(f.boxes.shown.empty()) << c.part << " " << c.text;
        }
        EXPECT_EQ(stored, c.stored) << c.part << " " << c.text;
    }
}

TEST(FunctionWindow, AClickBesideTheBoxesInEditModeSaysWhereToClick) {
    QuilldexFixture f(kRecords);
    FunctionWindow* w = openForEditing(f, "CWnd::Show");
    ASSERT_TRUE(w);
    // A void return shows no return description box: where it would be is outside.
    RECT type = w->returnTypeBox();
    POINT beside{type.right + 20, (type.top + type.bottom) / 2};
    ClientToScreen(w->window(), &beside);
    f.driver.click(beside);
    f.driver.runUntilIdle();
    EXPECT_TRUE(f.boxes.saw("DADWIN", 1));
}

// The prefix is asked until valid; the same prefix again changes nothing.
TEST(FunctionWindow, EditModePrefixIsAskedUntilValidAndAnUnchangedOneIsNotSetAgain) {
    QuilldexFixture f(kRecords);
    FunctionWindow* w = openForEditing(f, "SetPixel");
    ASSERT_TRUE(w);
    // "CWnd:" lacks its second colon, so it is refused with message 4 and the dialog opens again
    // for the second answer. The script therefore has two steps, which share the counter.
    std::vector<std::string> answers = {"CWnd:", "::"};
    std::size_t next = 0;
    ModalScript script(f.driver, {[&](HWND dialog) {
                                      SetDlgItemText(dialog, kEditTextField, answers[next++].c_str());
                                      SendMessage(dialog, WM_COMMAND, IDOK, 0);
                                  },
                                  [&](HWND dialog) {
                                      SetDlgItemText(dialog, kEditTextField, answers[next++].c_str());
                                      SendMessage(dialog, WM_COMMAND, IDOK, 0);
                                  }});
    // Calls the command directly instead of clicking, which leaves the dialog's answers as the one
    // thing that varies.
    w->run(FunctionWindow::Prefix);
    f.driver.runUntilIdle();
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(f.boxes.saw("DADWIN", 4));
    // A key with no prefix counts as having "::", so answering "::" is no change and must not be
    // written into the key.
    EXPECT_EQ(w->lineDescription().key(), "SetPixel") << "not \"::SetPixel\"";
    ModalScript second(f.driver, {[](HWND dialog) {
        // The blanks around the prefix are trimmed before it is checked; untrimmed, it would fail
        // the prefix rule.
        SetDlgItemText(dialog, kEditTextField, "  CDC::  ");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }});
    w->run(FunctionWindow::Prefix);
    f.driver.runUntilIdle();
    EXPECT_EQ(w->lineDescription().key(), "CDC::SetPixel");
}

TEST(FunctionWindow, MoveMeTwiceComesBackAndEditReopensWhereTheWindowWas) {
    QuilldexFixture f(kRecords);
    f.startApp();
    f.enter("SetPixel");
    // Asks for the window each time, since Edit puts a different one in place of the first.
    auto top = [&] {
        RECT r;
        GetWindowRect(functionWindow(f)->window(), &r);
        return r.top;
    };
    EXPECT_EQ(top(), 0);
    clickButton(f, FunctionWindow::MoveMe);
    EXPECT_EQ(top(), ScaleY(280));
    clickButton(f, FunctionWindow::Edit);
    ASSERT_TRUE(functionWindow(f));
    EXPECT_EQ(functionWindow(f)->mode(), CallLine::Mode::Edit);
    EXPECT_EQ(top(), ScaleY(280)) << "the edit window opens where the last one was";
    // Starting from the lower place, one more move returns to the top. The new window has thus
    // taken over which of the two places it is in, not just the coordinates.
    clickButton(f, FunctionWindow::MoveMe);
    EXPECT_EQ(top(), 0);
}

// A database file another program put in the place of the one the entry
// came from is not written over: said, and the window stays with the edit.
TEST(FunctionWindow, AReplacedDatabaseIsSaidAndTheEditStaysOpen) {
    QuilldexFixture f(kRecords);
    FunctionWindow* w = openForEditing(f, "GetDC");
    ASSERT_TRUE(w);
    std::string copy = f.database + ".new";
    ASSERT_TRUE(makeDatabase(copy, {{"Other", ""}}));
    // rename puts a different file under the same name in one step. A handle opened earlier still
    // refers to the old file, so the name alone cannot show the change.
    ASSERT_EQ(::rename(copy.c_str(), f.database.c_str()), 0);
    // Read after the exchange, so the comparison at the end shows that the newcomer was left
    // untouched, not that the old contents survived.
    const std::string before = readFile(f.database);
    clickButton(f, FunctionWindow::Ok);
    EXPECT_TRUE(functionWindow(f));
    EXPECT_TRUE(f.boxes.saw("DADWIN", 14));
    EXPECT_EQ(readFile(f.database), before);
}

// The transmission's window going before its end still ends the program.
TEST(FunctionWindow, ATransmissionWhoseWindowGoesEndsTheProgram) {
    QuilldexFixture f(kRecords);
    setMethod(f, "POST");
    openFromEditor(f, "GetDC");
    clickButton(f, FunctionWindow::Ok);
    // The clock has not been advanced since OK, so the paced sending is unfinished and its window
    // can still be found by class.
    HWND sending = f.driver.findWindow(CallTransmission::kClassName, nullptr);
    ASSERT_TRUE(sending);
    DestroyWindow(sending);
    f.driver.runUntilIdle();
    // The main window is hidden at this point, so if it did not end here the program would go on
    // running with nothing on the screen.
    EXPECT_FALSE(IsWindow(f.app->mainWindow()));
}

// A put the database refuses (here a key over 299 characters) is said, and
// the window stays with the edit instead of closing as saved.
TEST(FunctionWindow, ARefusedPutIsSaidAndTheEditStaysOpen) {
    QuilldexFixture f(kRecords);
    FunctionWindow* w = openForEditing(f, "GetDC");
    ASSERT_TRUE(w);
    // 295 letters and "::" make 297 characters, and with the 5 of "GetDC" the key is 302 long,
    // over the limit of 299. The prefix is well formed, so the prefix check lets it pass.
    const std::string prefix = std::string(295, 'a') + "::";
    ModalScript script(f.driver, {[prefix](HWND dialog) {
        SetDlgItemText(dialog, kEditTextField, prefix.c_str());
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }});
    w->run(FunctionWindow::Prefix);
    f.driver.runUntilIdle();
    // Makes sure the long prefix was taken into the description, so that the refusal below comes
    // from the database and not from the dialog.
    ASSERT_EQ(w->lineDescription().prefix(), prefix);
    const std::string before = readFile(f.database);
    clickButton(f, FunctionWindow::Ok);
    EXPECT_TRUE(f.boxes.saw("DADWIN", 12));
    EXPECT_TRUE(functionWindow(f));
    // A refused put must leave the file byte for byte as it was, with no half-written entry.
    EXPECT_EQ(readFile(f.database), before);
}

// Detail without a help file for the version says so; the window stays, with the keyboard on the line.
TEST(FunctionWindow, DetailWithoutAMappedHelpFileSaysSo) {
    // The version is what Detail goes by to find a help file, and no file is set up for this one.
    QuilldexFixture f(std::vector<Record>{{"Beep", "[@Key]Beep\n[@Version]Win31\n[@Arg]void@@\n"}});
    openFromEditor(f, "Beep");
    key(f, 'D', platform::TestDriver::Alt);
    EXPECT_TRUE(f.boxes.saw("DADWIN", 5));
    ASSERT_TRUE(functionWindow(f));
    // The message box took the keyboard; without its return to the line, the user's next keys
    // would not reach the call.
    EXPECT_EQ(GetFocus(), functionWindow(f)->line()->window());
}

// A one-line text dialog closed with Alt+F4 or Escape gives the keyboard back
// to the call line, as OK and Cancel do.
TEST(FunctionWindow, ATextDialogClosedFromItsFrameGivesTheKeyboardBackToTheLine) {
    struct Case {
        const char* what;
        WORD key;
        unsigned modifiers;
    };
    const Case cases[] = {{"Alt+F4", VK_F4, platform::TestDriver::Alt}, {"Escape", VK_ESCAPE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuilldexFixture f(kRecords);
        FunctionWindow* w = openForEditing(f, "SetPixel");
        ASSERT_TRUE(w);
        POINT at = middle(w->versionBox());
        ClientToScreen(w->window(), &at);
        ModalScript script(f.driver, {[&](HWND) { f.driver.pressKey(c.key, c.modifiers); }});
        f.driver.click(at);
        f.driver.runUntilIdle();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(GetFocus(), w->line()->window());
        typeInLine(f, "x");
        EXPECT_NE(w->line()->line().text().find('x'), std::string::npos) << "the line took the key";
    }
}

// Move Me clicked while the list of offered values is open is refused and
// leaves the list open with the keyboard in it: Enter then closes the list
// and sends nothing.
TEST(FunctionWindow, MoveMeRefusedWhileTheListIsOpenLeavesTheKeysInTheList) {
    const std::vector<Record> records = {
        {"ShowWindow", "[@Key]ShowWindow\n[@Arg]BOOL@@shown before\n[@Arg]HWND@hwnd@the window\n"
                       "[@Arg]int@nCmdShow@how\n[@Xor]SW_HIDE hidden\n[@Xor]SW_SHOW shown\n"}};
    QuilldexFixture f(records);
    HWND editor = openFromEditor(f, "ShowWindow");
    FunctionWindow* w = functionWindow(f);
    ASSERT_TRUE(w);
    key(f, VK_TAB);
    key(f, VK_DOWN, platform::TestDriver::Alt);
    ASSERT_TRUE(w->line()->listHolder());
    RECT before;
    GetWindowRect(w->window(), &before);
    clickButton(f, FunctionWindow::MoveMe);
    EXPECT_TRUE(f.boxes.saw("DADWIN", 9));
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    RECT after;
    GetWindowRect(w->window(), &after);
    EXPECT_EQ(after.top, before.top) << "the window moved";
    ASSERT_TRUE(w->line()->listHolder()) << "the list closed";
    EXPECT_EQ(GetFocus(), w->line()->listHolder()->listBox());
    key(f, VK_RETURN);
    ASSERT_TRUE(functionWindow(f)) << "Enter ended the window";
    EXPECT_FALSE(w->line()->listHolder()) << "Enter did not close the list";
    EXPECT_EQ(f.driver.typedInto(editor), "");
    EXPECT_EQ(GetFocus(), w->line()->window());
}

// An edit of the current argument's type or description in the explain
// window leaves the call line on the screen as it was, on slot 0 (the
// return value, whose band is drawn again) as on a parameter.
TEST(FunctionWindow, AnEditInTheExplainWindowLeavesTheCallLineShown) {
    struct Case {
        const char* part;
        int slot;
    };
    const Case cases[] = {{"argtype", 0}, {"argdesc", 0}, {"argtype", 1}, {"argdesc", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " of slot " + std::to_string(c.slot));
        QuilldexFixture f(kRecords);
        FunctionWindow* w = openForEditing(f, "SetPixel");
        ASSERT_TRUE(w);
        key(f, VK_HOME, platform::TestDriver::Control);
        for (int k = w->currentSlot(); k > c.slot; --k) key(f, VK_TAB, platform::TestDriver::Shift);
        for (int k = w->currentSlot(); k < c.slot; ++k) key(f, VK_TAB);
        ASSERT_EQ(w->currentSlot(), c.slot);
        const platform::gdi::Surface before = f.driver.windowShot(w->line()->window());
        ExplainWindow* e = w->explainWindow();
        RECT r = e->rect();
        const std::string part = c.part;
        POINT at{part == "argtype" ? r.left + 2 : r.left + e->divider() + 4, (r.top + r.bottom) / 2};
        clickWithAnswer(f, at, part == "argtype" ? "LONG" : "what it gives");
        const ArgumentEntry* a = w->lineDescription().argument(c.slot);
        EXPECT_EQ(part == "argtype" ? a->type() : a->description(), part == "argtype" ? "LONG" : "what it gives");
        const platform::gdi::Surface after = f.driver.windowShot(w->line()->window());
        ASSERT_EQ(after.width(), before.width());
        ASSERT_EQ(after.height(), before.height());
        int differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.row(y)[x] != before.row(y)[x]) ++differing;
        EXPECT_EQ(differing, 0) << "the line on the screen changed";
    }
}
