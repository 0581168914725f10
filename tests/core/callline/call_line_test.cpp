// The call line, driven as the text line window drives it: scripts of
// operations with the text, slot starts, caret and selection after each.
#include "core/call_line.h"
#include "core/include_statements.h"
#include "core/message_catalog.h"

#include "platform/user/message_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Mode = CallLine::Mode;

// A line of a chosen width in characters, scrolled by whole slots.
class CharHost : public CallLineHost {
public:
    explicit CharHost(MessageCatalog& catalog) : catalog_(catalog) {}

    // The slot being edited must be visible up to and including the position where the next slot,
    // or the end mark, begins. With width 10 and the view at 5, "Move(abcdefg,y,w);" gives 13 + 1
    // - 5 = 9 for slot 1 and fits; one more letter gives 10, and since slot 1 already starts at
    // the view's edge, the answer is TooWide. Scroll is returned only while moving the view could
    // still help, and the move itself is left to the caller.
    Fit fitTest(const CallLine& line) override {
        int cur = line.currentSlot();
        // As the window's paint does: the view never starts after the current slot.
        if (scroll > line.start(cur)) scroll = line.start(cur);
        // For the last slot, start(cur + 1) is the end mark, so the closing character of the line
        // is counted as well.
        int shown = line.start(cur + 1) + 1 - scroll;
        if (shown < width) return Fit::Fits;
        // A view that starts before the current slot can still move right, so nothing is shown to
        // the user yet; the box appears only once the slot begins at the left edge and is still
        // too wide.
        if (line.start(cur) != scroll) return Fit::Scroll;
        catalog_.show(messageOwner(), "TXWIN", 3);
        return Fit::TooWide;
    }
    int scrollStart() const override { return scroll; }
    void setScrollStart(int start) override { scroll = start; }
    void focusLine() override { ++focusReturns; }
    void closeChoiceList() override { ++listsClosed; }
    HWND messageOwner() const override { return HWND{}; }
    // Stands in for the dialog that edits the fail test: an empty failTestAnswer acts as a
    // cancelled dialog and leaves the text untouched, any other value replaces it.
    bool editFailTest(std::string& text) override {
        if (!failTestAnswer) return false;
        text = *failTestAnswer;
        return true;
    }

    // Wider than the 973 characters a line may hold, so by default fitTest answers Fits and only
    // scripts that set a width meet scrolling.
    int width = 1000;
    int scroll = 0;
    // These counters only record that the line called back; tests compare them to see when the
    // focus was returned or the list closed.
    int focusReturns = 0;
    int listsClosed = 0;
    std::optional<std::string> failTestAnswer;

private:
    // Held by reference, so the catalog must outlive the host.
    MessageCatalog& catalog_;
};

// Records the boxes shown and answers questions as told.
class Boxes {
public:
    // The handler captures this, so the object must stay at one address for as long as it is
    // installed.
    Boxes() {
        platform::setMessageBoxHandler([this](HWND, const char* text, const char*, UINT type) {
            shown.push_back(text ? text : "");
            // The mask strips the icon and default-button bits, so a question is recognised
            // whatever decorations it carries. A box of another type is answered with OK.
            return (type & MB_TYPEMASK) == MB_YESNO ? (answerYes ? IDYES : IDNO) : IDOK;
        });
    }
    // Without this, a box shown after the test would call into a destroyed object.
    ~Boxes() { platform::setMessageBoxHandler(nullptr); }
    std::vector<std::string> shown;
    bool answerYes = true;
};

// One operation and the complete state expected after it. All fields are compared after each step,
// so a step that should change nothing repeats the values of the one before it.
struct Step {
    std::string op;   // see apply()
    // The word "no" makes questions asked during this step get No; other values, the empty one
    // included, mean Yes.
    std::string arg;  // typed text, slot number, chosen value, answer
    std::string text;
    // One entry more than there are slots. For "justcoloring(dummy);" the values 0, 13, 19 are the
    // name, the first parameter and the end mark, which lies on the ";".
    std::vector<int> starts;  // slot starts and the end mark
    int current;
    int caret;
    // True while the slot is selected as a whole, when the next typed character replaces its
    // content instead of being inserted.
    bool whole;
    // Compared exactly, so a step that lists no boxes also checks that none appeared.
    std::vector<std::string> boxes = {};
};

// The pad is the number of blanks the line may add behind a slot. The width comes last with a
// default, so that most scripts can leave it out.
struct Script {
    const char* what;
    std::string record;
    Mode mode;
    int pad;
    std::vector<Step> steps;
    int width = 1000;
};

// Owns everything a line needs. The members are built in the order of their declaration and
// destroyed in reverse, which the references between them depend on: the host refers to the
// catalog, and the line is given both.
class Harness {
public:
    // Nothing is built here: the line has no text to test until a "build" step runs or a test
    // calls build() itself. The script's mode is not taken over either; run() does that.
    Harness(const Script& s)
        : catalog_(std::string(QUILL_SOURCE_DIR) + "/tests/core/callline/msgs.dat"),
          host_(catalog_),
          description_(s.record),
          line_(host_, catalog_, s.pad) {
        host_.width = s.width;
    }

    // Translates a step's name into a call on the line. Return values are dropped on purpose,
    // because check() sees a refusal as unchanged text.
    void apply(const Step& step) {
        const std::string& op = step.op;
        // Set anew for each step, so a "no" does not carry over to the next one.
        boxes_.answerYes = step.arg != "no";
        // Typing goes in one character at a time, as from a keyboard, so a refused character does
        // not stop those behind it: "c@x" leaves "cx".
        if (op == "build") line_.build(description_, mode_);
        else if (op == "type") for (char c : step.arg) line_.insertChar(c);
        else if (op == "select") line_.selectSlot(std::stoi(step.arg));
        else if (op == "back") line_.deleteBack();
        else if (op == "del") line_.deleteForward();
        else if (op == "clear") line_.clearSlot();
        else if (op == "left") line_.moveLeft();
        else if (op == "right") line_.moveRight();
        else if (op == "home") line_.moveHome();
        else if (op == "end") line_.moveEnd();
        else if (op == "wordleft") line_.wordLeft();
        else if (op == "wordright") line_.wordRight();
        else if (op == "append") line_.appendArgument();
        else if (op == "cast") line_.castSlot();
        else if (op == "prefix") line_.togglePrefix();
        else if (op == "test") line_.toggleFailTest();
        else if (op == "choose") line_.replaceSlot(step.arg);
        else if (op == "place") line_.placeCaret(std::stoi(step.arg));
        else FAIL() << "unknown step " << op;
    }

    // Compares the whole visible state, then empties the list of boxes so that the next step sees
    // only its own.
    void check(const Step& step, std::size_t n) {
        SCOPED_TRACE("step " + std::to_string(n) + " " + step.op + " " + step.arg);
        EXPECT_EQ(line_.text(), step.text);
        std::vector<int> starts;
        // The bound is inclusive because start(slotCount()) is the end mark.
        for (int k = 0; k <= line_.slotCount(); ++k) starts.push_back(line_.start(k));
        EXPECT_EQ(starts, step.starts);
        EXPECT_EQ(line_.currentSlot(), step.current);
        EXPECT_EQ(line_.caret(), step.caret);
        EXPECT_EQ(line_.wholeSlot(), step.whole);
        EXPECT_EQ(boxes_.shown, step.boxes);
        EXPECT_LE(line_.length(), CallLine::kMaxLength);
        boxes_.shown.clear();
    }

    void run(const Script& s) {
        // Must come before the first step, since "build" reads the mode.
        mode_ = s.mode;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            apply(s.steps[i]);
            check(s.steps[i], i);
        }
    }

    CallLine& line() { return line_; }
    CharHost& host() { return host_; }
    FunctionDescription& description() { return description_; }
    Boxes& boxes() { return boxes_; }

private:
    // Declared first, so the handler is in place before the other members exist and is removed
    // after they are gone.
    Boxes boxes_;
    MessageCatalog catalog_;
    CharHost host_;
    FunctionDescription description_;
    CallLine line_;
    // Used only by the "build" step; tests that call build() directly pass their own mode.
    Mode mode_ = Mode::Build;
};

// The first [@Arg] describes the result and gets no slot; the parameters start with the second.
// There is no newline at the end, so the variants below begin with one.
const std::string kSample =
    "[@Key]justcoloring\n[@Function]does nothing\n[@Version]Ver0.0\n[@Includes]<example.h>\n"
    "[@Arg]int@@the result\n[@Arg]int@dummy@dummy argument";
// The [@Or] line gives the last parameter a list of values, and such a parameter keeps its pad in
// build mode.
const std::string kSampleWithChoice = kSample + "\n[@Or]7 seven\n";
const std::string kSampleWithTest = kSample + "\n[@Failtest]NULL==";
// Only a result, so the line has slot 0 and nothing else.
const std::string kNoParameters = "[@Key]GetVersion\n[@Arg]DWORD@@version\n";
// The class part of the key stays out of the line, which starts with "Move(".
const std::string kThree = "[@Key]CWnd::Move\n[@Arg]BOOL@@\n[@Arg]int@x@\n[@Arg]int@y@\n[@Arg]HWND@w@\n";

// Each step reads: operation, argument, text, starts, current slot, caret, whole, boxes. A
// selected slot has its caret behind its last character and before any pad: in "justcoloring(dummy
// );" slot 1 starts at 13, the caret is at 18, the five blanks fill 18 to 22 and the end mark is
// 24. With the fail test on, slot 0 starts at 9, behind "if(NULL==". The table copies the strings
// above, so it must stay below them: objects in one file are initialised in order.
const Script kScripts[] = {
    {"the worked example",
     kSample,
     Mode::Build,
     5,
     {
         {"build", "", "justcoloring(dummy);", {0, 13, 19}, 1, 18, true},
         {"type", "x", "justcoloring(x);", {0, 13, 15}, 1, 14, false},
         {"cast", "", "justcoloring((int)x);", {0, 13, 20}, 1, 19, false},
         {"prefix", "", "::justcoloring((int)x);", {0, 15, 22}, 1, 21, false},
     }},
    {"cast on a whole slot empties it first; a second cast goes in front",
     kSample,
     Mode::Build,
     5,
     {
         {"build", "", "justcoloring(dummy);", {0, 13, 19}, 1, 18, true},
         {"cast", "", "justcoloring((int));", {0, 13, 19}, 1, 18, false},
         {"type", "p", "justcoloring((int)p);", {0, 13, 20}, 1, 19, false},
         {"cast", "", "justcoloring((int)(int)p);", {0, 13, 25}, 1, 24, false},
     }},
    {"a parameter with alternatives keeps its pad, which the final text drops",
     kSampleWithChoice,
     Mode::Build,
     5,
     {
         {"build", "", "justcoloring(dummy     );", {0, 13, 24}, 1, 18, true},
         {"type", "a b", "justcoloring(a b     );", {0, 13, 22}, 1, 16, false},
         {"choose", "7", "justcoloring(7     );", {0, 13, 20}, 1, 13, false},
         {"end", "", "justcoloring(7     );", {0, 13, 20}, 1, 14, false},
     }},
    {"fail test and prefix in either order",
     kSampleWithTest,
     Mode::Build,
     5,
     {
         {"build", "", "justcoloring(dummy);", {0, 13, 19}, 1, 18, true},
         {"type", "x", "justcoloring(x);", {0, 13, 15}, 1, 14, false},
         {"test", "", "if(NULL==justcoloring(x))", {9, 22, 24}, 0, 21, true},
         {"prefix", "", "if(NULL==::justcoloring(x))", {9, 24, 26}, 0, 23, true},
         {"test", "", "::justcoloring(x);", {0, 15, 17}, 0, 14, true},
         {"prefix", "", "justcoloring(x);", {0, 13, 15}, 0, 12, true},
         {"prefix", "", "::justcoloring(x);", {0, 15, 17}, 0, 14, true},
         {"prefix", "", "justcoloring(x);", {0, 13, 15}, 0, 12, true},
     }},
    {"the fail test asked for without a text",
     kSample,
     Mode::Build,
     5,
     {
         {"build", "", "justcoloring(dummy);", {0, 13, 19}, 1, 18, true},
         {"test", "", "justcoloring(dummy);", {0, 13, 19}, 1, 18, true, {"TXWIN-1"}},
     }},
    {"a function without parameters: slot 0 on the \"(\", closed to typing",
     kNoParameters,
     Mode::Build,
     5,
     {
         {"build", "", "GetVersion();", {0, 12}, 0, 10, true},
         {"type", "abc", "GetVersion();", {0, 12}, 0, 10, true},
         {"back", "", "GetVersion();", {0, 12}, 0, 10, true},
         {"del", "", "GetVersion();", {0, 12}, 0, 10, true},
         {"home", "", "GetVersion();", {0, 12}, 0, 10, true},
         {"cast", "", "GetVersion();", {0, 12}, 0, 10, true},
         {"left", "", "GetVersion();", {0, 12}, 0, 9, false},
         {"prefix", "", "::GetVersion();", {0, 14}, 0, 11, false},
         {"clear", "", "::GetVersion();", {0, 14}, 0, 11, false},
         {"prefix", "", "GetVersion();", {0, 12}, 0, 9, false},
         {"select", "1", "GetVersion();", {0, 12}, 0, 9, false},
     }},
    {"caret moves stay in their slot",
     kThree,
     Mode::Build,
     5,
     {
         {"build", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 1, 6, true},
         {"select", "2", "Move(x,y,w);", {0, 5, 7, 9, 11}, 2, 8, true},
         {"right", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 2, 8, false},
         {"del", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 2, 8, false},
         {"left", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 2, 7, false},
         {"left", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 2, 7, false},
         {"back", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 2, 7, false},
         {"type", "a.b_c+1", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 14, false},
         {"end", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 15, false},
         {"wordleft", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 13, false},
         {"wordleft", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 9, false},
         {"wordleft", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 7, false},
         {"wordleft", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 7, false},
         {"wordright", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 9, false},
         {"wordright", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 13, false},
         {"wordright", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 15, false},
         {"home", "", "Move(x,a.b_c+1y,w);", {0, 5, 7, 16, 18}, 2, 7, false},
         {"del", "", "Move(x,.b_c+1y,w);", {0, 5, 7, 15, 17}, 2, 7, false},
         {"select", "2", "Move(x,.b_c+1y,w);", {0, 5, 7, 15, 17}, 2, 7, true},
         {"back", "", "Move(x,,w);", {0, 5, 7, 8, 10}, 2, 7, false},
         {"del", "", "Move(x,,w);", {0, 5, 7, 8, 10}, 2, 7, false},
         {"place", "6", "Move(x,,w);", {0, 5, 7, 8, 10}, 2, 7, false},
     }},
    {"edit mode: temporary pads follow the current slot; removing parameters",
     kThree,
     Mode::Edit,
     5,
     {
         {"build", "", "Move(x     ,y,w);", {0, 5, 12, 14, 16}, 1, 6, true},
         {"select", "2", "Move(x,y     ,w);", {0, 5, 7, 14, 16}, 2, 8, true},
         {"back", "", "Move(x,     ,w);", {0, 5, 7, 13, 15}, 2, 7, false},
         {"del", "no", "Move(x,     ,w);", {0, 5, 7, 13, 15}, 2, 7, false, {"TXWIN-8"}},
         {"del", "yes", "Move(x,w     );", {0, 5, 7, 14}, 2, 8, true, {"TXWIN-8"}},
         {"clear", "", "Move(x,     );", {0, 5, 7, 13}, 2, 7, false},
         {"del", "yes", "Move(x);", {0, 5, 7}, 0, 4, true, {"TXWIN-8"}},
         {"select", "1", "Move(x     );", {0, 5, 12}, 1, 6, true},
         {"back", "", "Move(     );", {0, 5, 11}, 1, 5, false},
         {"del", "yes", "Move();", {0, 6}, 0, 4, true, {"TXWIN-8"}},
         {"end", "", "Move();", {0, 6}, 0, 4, false},
         {"type", "Re", "MoveRe();", {0, 8}, 0, 6, false},
         {"append", "no", "MoveRe();", {0, 8}, 0, 6, false, {"TXWIN-9"}},
         {"append", "yes", "MoveRe(     );", {0, 7, 13}, 1, 7, true, {"TXWIN-9"}},
         {"type", "c@x", "MoveRe(cx     );", {0, 7, 15}, 1, 9, false},
         {"choose", "a@b", "MoveRe(cx     );", {0, 7, 15}, 1, 9, false},
         {"append", "yes", "MoveRe(cx,     );", {0, 7, 10, 16}, 2, 10, true, {"TXWIN-9"}},
         {"select", "0", "MoveRe(cx,);", {0, 7, 10, 11}, 0, 6, true},
         {"append", "yes", "MoveRe(cx,);", {0, 7, 10, 11}, 0, 6, true},
         {"del", "yes", "(cx,);", {0, 1, 4, 5}, 0, 0, false},
         {"del", "yes", "(cx,);", {0, 1, 4, 5}, 0, 0, false},
     }},
    {"edit mode: a middle parameter takes the \",\" after it",
     kThree,
     Mode::Edit,
     2,
     {
         {"build", "", "Move(x  ,y,w);", {0, 5, 9, 11, 13}, 1, 6, true},
         {"clear", "", "Move(  ,y,w);", {0, 5, 8, 10, 12}, 1, 5, false},
         {"del", "yes", "Move(y  ,w);", {0, 5, 9, 11}, 1, 6, true, {"TXWIN-8"}},
         {"cast", "", "Move(y  ,w);", {0, 5, 9, 11}, 1, 6, true},
         {"prefix", "", "Move(y  ,w);", {0, 5, 9, 11}, 1, 6, true},
     }},
    {"recolour mode builds and edits as build mode does",
     kSample,
     Mode::Recolour,
     5,
     {
         {"build", "", "justcoloring(dummy);", {0, 13, 19}, 1, 18, true},
         {"type", "q", "justcoloring(q);", {0, 13, 15}, 1, 14, false},
         {"append", "yes", "justcoloring(q);", {0, 13, 15}, 1, 14, false},
     }},
    {"a narrow window scrolls by slots, and refuses what the slot cannot show",
     kThree,
     Mode::Build,
     0,
     {
         {"build", "", "Move(x,y,w);", {0, 5, 7, 9, 11}, 1, 6, true},
         {"type", "abcde", "Move(abcde,y,w);", {0, 5, 11, 13, 15}, 1, 10, false},
         {"type", "fgh", "Move(abcdefg,y,w);", {0, 5, 13, 15, 17}, 1, 12, false, {"TXWIN-3"}},
         {"select", "3", "Move(abcdefg,y,w);", {0, 5, 13, 15, 17}, 3, 16, true},
         {"cast", "", "Move(abcdefg,y,(HWND));", {0, 5, 13, 15, 22}, 3, 21, false},
         {"cast", "", "Move(abcdefg,y,(HWND)(HWND));", {0, 5, 13, 15, 28}, 3, 27, false},
         {"cast", "", "Move(abcdefg,y,(HWND)(HWND));", {0, 5, 13, 15, 28}, 3, 27, false, {"TXWIN-3"}},
     },
     10},
};

class ScriptTest : public ::testing::TestWithParam<Script> {};

// Each script runs on a fresh harness, so no text, scroll position or box passes from one to
// another.
TEST_P(ScriptTest, Steps) {
    Harness h(GetParam());
    h.run(GetParam());
}

// The instances are numbered by their place in the table, so a script inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(CallLine, ScriptTest, ::testing::ValuesIn(kScripts));

TEST(CallLine, FinalTextDropsPadsButKeepsTypedSpaces) {
    // The [@Or] line belongs to the parameter before it, here w in slot 3, so that slot gets the
    // pad of 4.
    Harness h({"", kThree + "[@Or]nullptr none\n", Mode::Build, 4, {}});
    h.line().build(h.description(), Mode::Build);
    // This selects the slot whole, so the first blank typed replaces "w" rather than joining it.
    h.line().selectSlot(3);
    h.line().insertChar(' ');
    h.line().insertChar('p');
    h.line().insertChar(' ');
    // Five blanks follow the "p": one typed and four of the pad. The final text keeps the typed
    // one, so trimming all trailing blanks would be wrong.
    EXPECT_EQ(h.line().text(), "Move(x,y, p     );");
    EXPECT_EQ(h.line().finalText(), "Move(x,y, p );");
    EXPECT_TRUE(h.line().modified());
}

// A system call without a wrapper is looked up under its own name and
// called through syscall(), its number in the first slot; editing it
// renames the record, never turns it into "syscall".
TEST(CallLine, ASystemCallWithoutAWrapperIsCalledThroughSyscall) {
    // The call goes through syscall() when the first parameter is named "SYS_" followed by the
    // key, as it is here.
    const std::string record =
        "[@Key]pidfd_open\n[@Arg]int@@\n[@Arg]long@SYS_pidfd_open@number\n[@Arg]pid_t@pid@\n[@Arg]unsigned int@flags@\n";
    struct Case {
        std::string text;
        Mode mode;
        const char* line;
    };
    // The same record in both modes shows that the substitution belongs to build mode: edit mode
    // must show the real key, because the name in slot 0 is written back to the record. The last
    // case has a bare "SYS_" as parameter and key, and it keeps its own name.
    const Case cases[] = {
        {record, Mode::Build, "syscall(SYS_pidfd_open,pid,flags);"},
        {record, Mode::Edit, "pidfd_open(SYS_pidfd_open,pid,flags);"},
        // Another first parameter is no system call number.
        {"[@Key]pidfd_open\n[@Arg]int@@\n[@Arg]long@SYS_other@\n", Mode::Build, "pidfd_open(SYS_other);"},
        {"[@Key]SYS_\n[@Arg]int@@\n[@Arg]long@SYS_@\n", Mode::Build, "SYS_(SYS_);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Harness h({"", c.text, c.mode, 0, {}});
        h.line().build(h.description(), c.mode);
        std::string text = h.line().text();
        std::string shown;
        // The expected lines hold no blanks, so removing them keeps pads out of the comparison.
        for (char ch : text)
            if (ch != ' ') shown += ch;
        EXPECT_EQ(shown, c.line);
    }
}

TEST(CallLine, FinalTextWithTheFailTestEndsInTwoParentheses) {
    Harness h({"", kSampleWithTest, Mode::Build, 5, {}});
    h.line().build(h.description(), Mode::Build);
    // Building alone does not count as a change; switching the fail test on does.
    EXPECT_FALSE(h.line().modified());
    h.line().toggleFailTest();
    // The closing parenthesis of the if takes the place of the ";".
    EXPECT_EQ(h.line().finalText(), "if(NULL==justcoloring(dummy))");
    EXPECT_TRUE(h.line().modified());
}

// With width 12 and the view at 5, "abc" gives 11 + 1 - 5 = 7 and fits. Twelve letters give 21 - 5
// = 16, then 21 - 7 = 14 from the slot's own start, so they are refused. Eight letters give 17 - 5
// = 12, which is not below 12, but 17 - 7 = 10 from the slot's start fits.
TEST(CallLine, ChosenValueTooWideForTheWindowPutsTheOldTextBack) {
    Harness h({"", kThree, Mode::Build, 0, {}, 12});
    h.line().build(h.description(), Mode::Build);
    h.line().selectSlot(2);
    // Neither 0 nor the start of slot 2, so a restored scroll start can be told from a reset one
    // and from one left at the slot.
    h.host().scroll = 5;
    EXPECT_TRUE(h.line().replaceSlot("abc"));
    EXPECT_EQ(h.line().text(), "Move(x,abc,w);");
    EXPECT_EQ(h.host().scroll, 5);
    // Too wide even from its own start: back to the old text and scroll start.
    EXPECT_FALSE(h.line().replaceSlot("abcdefghijkl"));
    EXPECT_EQ(h.line().text(), "Move(x,abc,w);");
    EXPECT_EQ(h.host().scroll, 5);
    EXPECT_EQ(h.host().listsClosed, 1);
    EXPECT_EQ(h.boxes().shown, std::vector<std::string>{"TXWIN-3"});
    // Fits after the view moves on, slot by slot.
    EXPECT_TRUE(h.line().replaceSlot("abcdefgh"));
    // The accepted value keeps the new view, which now starts with slot 2.
    EXPECT_EQ(h.host().scroll, 7);
}

// The "a" replaces the selected "dummy" and the host asks for a scroll, which moves the view to
// 13. There the slot needs 15 + 1 - 13 = 3 columns, which is not below the width of 3, so a second
// fit test would refuse it. That it is accepted shows that typing scrolls once without testing
// again, unlike replaceSlot(). The "b" is then tested with the slot already at the left edge and
// is refused.
TEST(CallLine, TypingTooWideGivesTheFocusBack) {
    Harness h({"", kSample, Mode::Build, 0, {}, 3});
    h.line().build(h.description(), Mode::Build);
    EXPECT_TRUE(h.line().insertChar('a'));
    EXPECT_EQ(h.host().scroll, 13);
    EXPECT_EQ(h.host().focusReturns, 0);
    EXPECT_FALSE(h.line().insertChar('b'));
    EXPECT_EQ(h.line().text(), "justcoloring(a);");
    EXPECT_EQ(h.line().caret(), 14);
    EXPECT_EQ(h.host().focusReturns, 1);
    EXPECT_EQ(h.boxes().shown, std::vector<std::string>{"TXWIN-3"});
}

// Builds a one-parameter line whose text is `length` characters long.
std::string recordOfLength(int length) {
    // "F(" + name + ");" is name + 4 characters.
    return "[@Key]F\n[@Arg]int@@\n[@Arg]char*@" + std::string(static_cast<std::size_t>(length - 4), 'n') +
           "@\n[@Failtest]0==\n";
}

// Each operation is tried once so that it ends exactly at 973 characters and once so that it would
// reach 974. A refused one must leave the text as it was and show a single box.
TEST(CallLine, TheLineNeverPassesItsLimit) {
    struct Case {
        const char* what;
        int length;
        std::string op;
        bool grows;
    };
    // The start length is 973 less what the operation adds: 1 for a character, 7 for "(char*)", 2
    // for "::", and 6 for the fail test, which adds "if(" and "0==" while a ")" replaces the ";".
    const Case cases[] = {
        {"a character at 972", 972, "char", true},   {"a character at 973", 973, "char", false},
        {"a cast to 973", 966, "cast", true},        {"a cast to 974", 967, "cast", false},
        {"the prefix to 973", 971, "prefix", true},  {"the prefix to 974", 972, "prefix", false},
        {"the fail test to 973", 967, "test", true}, {"the fail test to 974", 968, "test", false},
        {"a value to 973", 973, "choose", true},     {"a value to 974", 973, "choose2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h({"", recordOfLength(c.length), Mode::Build, 0, {}});
        h.line().build(h.description(), Mode::Build);
        // Guards the arithmetic of the table: if the built line had another length, the cases
        // would no longer sit on the limit.
        ASSERT_EQ(h.line().length(), c.length);
        // Ends the whole-slot selection left by build(). Otherwise the character would replace the
        // name and the cast would empty the slot first, and the line would shrink instead of grow.
        h.line().moveEnd();
        const std::string before = h.line().text();
        if (c.op == "char") h.line().insertChar('z');
        if (c.op == "cast") h.line().castSlot();
        if (c.op == "prefix") h.line().togglePrefix();
        if (c.op == "test") h.line().toggleFailTest();
        // "F(" and ");" take 4 characters, so 969 letters make 973 and 970 make 974.
        if (c.op == "choose") h.line().replaceSlot(std::string(969, 'v'));
        if (c.op == "choose2") h.line().replaceSlot(std::string(970, 'v'));
        EXPECT_LE(h.line().length(), CallLine::kMaxLength);
        if (c.grows) {
            EXPECT_NE(h.line().text(), before);
            EXPECT_TRUE(h.boxes().shown.empty());
        } else {
            EXPECT_EQ(h.line().text(), before);
            EXPECT_EQ(h.boxes().shown, std::vector<std::string>{"TXWIN-2"});
        }
    }
}

// Each full slot takes 300 letters, 5 blanks of pad and a separator. Three of them after "F(" make
// 2 + 3 * 306 = 920 characters, which leaves 53 for the last two, so the names there are cut while
// their slots remain.
TEST(CallLine, NamesTooLongForTheLineAreCut) {
    std::string record = "[@Key]F\n[@Arg]int@@\n";
    // A different letter for each parameter shows which name ended up in which slot.
    for (int i = 0; i < 5; ++i) record += "[@Arg]int@" + std::string(300, 'a' + i) + "@\n[@Or]1 one\n";
    Harness h({"", record, Mode::Build, 5, {}});
    h.line().build(h.description(), Mode::Build);
    EXPECT_EQ(h.line().length(), CallLine::kMaxLength);
    // The name and all five parameters keep a slot, even where no letter of the name fitted.
    EXPECT_EQ(h.line().slotCount(), 6);
    EXPECT_EQ(h.line().slotText(1), std::string(300, 'a'));
    EXPECT_EQ(h.line().slotText(5), "");
    // The pad and the closing characters have their room reserved, so the last slot can still be
    // seen and selected although it is empty.
    EXPECT_TRUE(h.line().text().ends_with(",     );"));
}

// A pad of 5 would bring the 970 characters to 975, over the limit of 973. It is left out as a
// whole rather than shortened, and the line stays usable without it.
TEST(CallLine, EditModeTemporaryPadRefusedAtTheLimit) {
    Harness h({"", recordOfLength(970), Mode::Edit, 5, {}});
    h.line().build(h.description(), Mode::Edit);
    EXPECT_EQ(h.line().length(), 970);
    EXPECT_FALSE(h.line().hasTemporaryPad());
    // The slot ends directly at the ")", with no blanks between.
    EXPECT_EQ(h.line().slotEnd(1), h.line().start(2) - 1);
    EXPECT_EQ(h.boxes().shown, std::vector<std::string>{"TXWIN-2"});
}

TEST(CallLine, EditModeAddsNoParameterToAFullTable) {
    std::string record = "[@Key]F\n[@Arg]int@@\n";
    // The count starts at 1 because the result already takes one of the kMaxArguments entries.
    // Slot 0 makes up for it, so the slot count equals the limit too.
    for (int i = 1; i < FunctionDescription::kMaxArguments; ++i) record += "[@Arg]int@p@\n";
    Harness h({"", record, Mode::Edit, 0, {}});
    h.line().build(h.description(), Mode::Edit);
    // Appending works from the last slot; from slot 0 of a line with parameters it does nothing,
    // as the edit mode script shows, and the full table would not be reached.
    h.line().selectSlot(h.line().slotCount() - 1);
    const std::string before = h.line().text();
    EXPECT_FALSE(h.line().appendArgument());
    EXPECT_EQ(h.line().text(), before);
    EXPECT_EQ(h.line().slotCount(), FunctionDescription::kMaxArguments);
    EXPECT_EQ(h.description().argumentCount(), FunctionDescription::kMaxArguments);
    // The order matters: the user is asked first, and only the Yes leads to the refusal by the
    // full table.
    EXPECT_EQ(h.boxes().shown, (std::vector<std::string>{"TXWIN-9", "DESC-2"}));
}

// Follows edits from the line back into the record: a changed parameter, a longer function name,
// an appended parameter and a new fail test.
TEST(CallLine, EditModeWritesNamesBackAndEditsTheFailTest) {
    Harness h({"", kThree, Mode::Edit, 3, {}});
    h.line().build(h.description(), Mode::Edit);
    // Slot 1 is selected whole after build(), so this replaces "x".
    h.line().insertChar('l');
    h.line().selectSlot(0);
    // Without this the slot would still be selected whole, and the "T" would not be added to the
    // end of the name.
    h.line().moveEnd();
    h.line().insertChar('T');
    h.line().selectSlot(3);
    h.boxes().answerYes = true;
    h.line().appendArgument();
    for (char c : std::string("flags")) h.line().insertChar(c);
    h.host().failTestAnswer = "!";
    // In edit mode this asks the host for a new fail test instead of wrapping the call, so the
    // line shows no "if(" and the answer "!" appears in the record.
    h.line().toggleFailTest();
    EXPECT_EQ(h.host().focusReturns, 1);
    EXPECT_EQ(h.line().text(), "MoveT(l,y,w,flags   );");
    h.line().writeNames(h.description());
    // Only the part behind "CWnd::" was in the line; the class part must survive the writing back.
    EXPECT_EQ(h.description().key(), "CWnd::MoveT");
    // The appended parameter has a name but was never given a type, and it is stored with "void".
    EXPECT_EQ(h.description().serialise(),
              "[@Key]CWnd::MoveT\n[@Failtest]!\n[@Arg]BOOL@@\n[@Arg]int@l@\n[@Arg]int@y@\n[@Arg]HWND@w@\n"
              "[@Arg]void@flags@\n");
}

// A window that keeps asking to scroll once the view has nowhere left to go.
class EndlessScrollHost : public CharHost {
public:
    using CharHost::CharHost;
    Fit fitTest(const CallLine&) override { return Fit::Scroll; }
};

TEST(CallLineDeathTest, AScrollWithNoSlotLeftIsAnInternalError) {
    struct Case {
        const char* op;
        const char* report;
    };
    // Each operation has its own report, so the text also proves which of them stopped the
    // program.
    const Case cases[] = {{"type", "txwin, line 481"}, {"cast", "txwin, line 724"}, {"choose", "txwin, line 1229"}};
    for (const Case& c : cases) {
        // The parts are put together by hand because Harness holds a plain CharHost.
        MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/tests/core/callline/msgs.dat");
        EndlessScrollHost host(catalog);
        FunctionDescription description(kSample);
        CallLine line(host, catalog, 5);
        line.build(description, Mode::Build);
        // Places the view behind the start of every slot, so there is no later slot to scroll to.
        host.scroll = line.length();
        // A std::string makes the comparisons below look at the characters; comparing the const
        // char* directly would compare addresses.
        const std::string op = c.op;
        // The statement runs in a child process, which must die with the report on its error
        // output; the line in this process is not changed.
        EXPECT_DEATH(
            {
                if (op == "type") line.insertChar('x');
                if (op == "cast") line.castSlot();
                if (op == "choose") line.replaceSlot("7");
            },
            c.report);
    }
}

TEST(CallLine, NameIsValid) {
    struct Case {
        std::string name;
        bool valid;
    };
    // One "~" may stand in front, and what follows must begin with a letter or an underscore; a
    // "~" with nothing behind it is not a name.
    const Case cases[] = {{"Foo", true}, {"_x", true}, {"~CWnd", true}, {"~", false},
                          {"~~a", false}, {"1st", false}, {"", false}, {"~9", false}};
    for (const Case& c : cases) {
        Harness h({"", "[@Key]" + c.name + "\n", Mode::Edit, 5, {}});
        h.line().build(h.description(), Mode::Edit);
        EXPECT_EQ(h.line().nameIsValid(), c.valid) << c.name;
    }
}

TEST(IncludeStatements, OneStatementPerWord) {
    struct Case {
        std::string includes;
        std::optional<std::string> statements;
    };
    // Words are separated by any run of blanks or tabs and copied as they stand, quotes or
    // brackets included. "no includes needed" gives no statements, yet "nothing.h" does, so a test
    // for a leading "no" would be too coarse.
    const Case cases[] = {
        {"<windows.h>", "#include <windows.h>\r\n"},
        {"<a.h>    \"b.h\"", "#include <a.h>\r\n#include \"b.h\"\r\n"},
        {"\t<a.h> \t", "#include <a.h>\r\n"},
        {"no includes needed", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"nothing.h", "#include nothing.h\r\n"},
    };
    for (const Case& c : cases) {
        FunctionDescription d("[@Key]F\n[@Includes]" + c.includes + "\n");
        EXPECT_EQ(includeStatements(d), c.statements) << c.includes;
    }
}

TEST(IncludeStatements, CutAtAWholeStatementWithinTheBound) {
    // Each "#include <hNNNN.h>\r\n" is 20 characters: 499 fit in 9999, the 500th does not.
    std::string field;
    for (int i = 0; i < 600; ++i) {
        // A word takes 10 characters and the terminating zero, so 16 bytes are enough for the
        // four-digit numbers used here.
        char word[16];
        std::snprintf(word, sizeof word, "<h%04d.h> ", i);
        field += word;
    }
    FunctionDescription d("[@Key]F\n");
    d.setIncludes(field);
    std::optional<std::string> text = includeStatements(d);
    ASSERT_TRUE(text);
    // 499 * 20 = 9980; another statement would make 10000. Numbering starts at 0, so the last one
    // kept is h0498.
    EXPECT_EQ(text->size(), 499u * 20u);
    EXPECT_TRUE(text->ends_with("#include <h0498.h>\r\n"));
}

}  // namespace
