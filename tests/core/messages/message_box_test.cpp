/*
 * Checks the message box and beep that work on file descriptors, and the handlers that can replace
 * them. Pipe stands for input and output that are not a terminal, Terminal for a user at a
 * keyboard. A test puts the input in place first, then makes the call, then reads back what was
 * written, all in one thread. That works because the pipe or pseudo-terminal holds the waiting
 * bytes.
 */
#include "platform/context.h"
#include "platform/user/message_box.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// Both ends of a pipe, closed at the end of the test.
class Pipe {
public:
    // When pipe fails, both ends become -1, the value that closeWrite and the destructor take to
    // mean there is nothing to close.
    Pipe() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        closeWrite();
        if (fds_[0] >= 0) close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    // Marks the end as closed, so the destructor running after drain does not close the same
    // number twice; by then it could belong to another file.
    void closeWrite() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }
    // The write end must be closed first, because read reports the end of a pipe only when no
    // writer is left; otherwise the loop would block. Nothing more can be written to the pipe
    // after this.
    std::string drain() {
        closeWrite();
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

private:
    int fds_[2] = {-1, -1};
};

// A pseudo-terminal: the program side is a real terminal, the test types on the other.
class Terminal {
public:
    // The program side can be opened only after grantpt and unlockpt. If a step fails, slave_
    // stays -1 and ok() is false, which the tests answer by skipping. O_NOCTTY keeps the terminal
    // from becoming the controlling terminal of the test process.
    Terminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~Terminal() {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    bool ok() const { return slave_ >= 0; }
    int programSide() const { return slave_; }
    void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    // Takes what the terminal has put out so far, including the echo of typed keys. The program
    // side is still open, so a blocking read would wait once the output ran out; hence O_NONBLOCK
    // for the loop, with the old flags put back after it. Reading consumes the output, so a second
    // call returns only what came later.
    std::string screen() {
        std::string out;
        char buffer[256];
        const int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        fcntl(master_, F_SETFL, flags);
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

struct CautiousCase {
    UINT type;
    int answer;
};

TEST(TerminalMessageBox, WithoutATerminalEveryQuestionGetsItsCautiousAnswer) {
    const CautiousCase cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1, IDNO},
        {MB_RETRYCANCEL, IDCANCEL},
    };
    for (const CautiousCase& c : cases) {
        Pipe input, errors;
        // An answer of yes lies ready in the pipe, yet MB_YESNO must still give IDNO. This shows
        // that input from something other than a terminal is not taken as an answer.
        const char answers[] = "y\n";
        ASSERT_EQ(write(input.writeEnd(), answers, 2), 2);
        EXPECT_EQ(platform::terminalMessageBox("Delete it?", "Quillery", c.type, input.readEnd(), errors.writeEnd()),
                  c.answer)
            << c.type;
        EXPECT_EQ(errors.drain(), "Quillery\nDelete it?\n");
    }
}

TEST(TerminalMessageBox, LinesOfTheTextAreShownWithLineFeeds) {
    Pipe input, errors;
    // The CR LF becomes a single line feed, and the empty caption gets no line of its own.
    platform::terminalMessageBox("first\r\nsecond", "", MB_OK, input.readEnd(), errors.writeEnd());
    EXPECT_EQ(errors.drain(), "first\nsecond\n");
}

// The prompts field is how often the question has to be put before the answer is settled.
struct TypedCase {
    UINT type;
    const char* typed;
    int answer;
    int prompts;
};

TEST(TerminalMessageBox, AQuestionIsAnsweredFromTheTerminal) {
    // Blanks before the answer, its case and words after it do not matter, and an empty line picks
    // the default button, so MB_DEFBUTTON2 turns Enter into No. An answer that fits no button
    // brings a new prompt: "maybe" then "Y" takes two. After five unusable lines the cautious
    // answer is given.
    const TypedCase cases[] = {
        {MB_YESNO, "y\n", IDYES, 1},
        {MB_YESNO, "  No thanks\n", IDNO, 1},
        {MB_YESNO, "\n", IDYES, 1},
        {MB_YESNO | MB_DEFBUTTON2, "\n", IDNO, 1},
        {MB_YESNO, "maybe\nY\n", IDYES, 2},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, "\n", IDCANCEL, 1},
        {MB_OKCANCEL, "c\n", IDCANCEL, 1},
        {MB_ABORTRETRYIGNORE, "i\n", IDIGNORE, 1},
        {MB_RETRYCANCEL, "r\n", IDRETRY, 1},
        {MB_YESNO, "x\nx\nx\nx\nx\n", IDNO, 5},
    };
    for (const TypedCase& c : cases) {
        Terminal terminal;
        if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
        terminal.type(c.typed);
        EXPECT_EQ(platform::terminalMessageBox("Replace it?", "Quillery", c.type, terminal.programSide(),
                                               terminal.programSide()),
                  c.answer)
            << c.typed;
        // Kept in a variable because reading empties the screen, and both the count and the
        // failure text need it.
        const std::string screen = terminal.screen();
        int prompts = 0;
        // Counts prompts by the "] " that ends each of them, as in "[yes/No] "; none of the typed
        // lines echoed on the screen contains it.
        for (std::size_t at = screen.find("] "); at != std::string::npos; at = screen.find("] ", at + 1)) ++prompts;
        EXPECT_EQ(prompts, c.prompts) << c.typed << screen;
    }
}

TEST(TerminalMessageBox, ThePromptNamesTheButtonsWithTheDefaultInCapitals) {
    Terminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    terminal.type("n\n");
    platform::terminalMessageBox("Go on?", "Quillery", MB_YESNO | MB_DEFBUTTON2, terminal.programSide(),
                                 terminal.programSide());
    EXPECT_NE(terminal.screen().find("[yes/No] "), std::string::npos);
}

TEST(TerminalMessageBox, TheEndOfInputGivesTheCautiousAnswer) {
    Terminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    // At the start of a line this key makes the program's read return nothing. The result is IDNO
    // although the prompt offers Yes as the default, so the end of input is not treated like
    // Enter.
    terminal.type("\x04");  // end of input typed at the terminal
    EXPECT_EQ(platform::terminalMessageBox("Go on?", "", MB_YESNO, terminal.programSide(), terminal.programSide()),
              IDNO);
    EXPECT_NE(terminal.screen().find("[Yes/no] "), std::string::npos);
}

// Input is a terminal with "y" waiting, but the output is a pipe. The box must then give the
// cautious answer and write no prompt.
TEST(TerminalMessageBox, AQuestionShownWhereNobodySeesItIsNotWaitedFor) {
    Pipe errors;
    Terminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    terminal.type("y\n");
    EXPECT_EQ(platform::terminalMessageBox("Go on?", "", MB_YESNO, terminal.programSide(), errors.writeEnd()), IDNO);
    EXPECT_EQ(errors.drain(), "Go on?\n");
}

TEST(TerminalBeep, RingsOnlyOnATerminal) {
    Pipe errors;
    platform::terminalBeep(errors.writeEnd());
    EXPECT_EQ(errors.drain(), "");
    Terminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    platform::terminalBeep(terminal.programSide());
    EXPECT_EQ(terminal.screen(), "\a");
}

TEST(MessageBoxHandler, AnInstalledHandlerShowsTheBoxUntilTheContextIsReset) {
    platform::resetContext();
    std::string seen;
    UINT beeped = 0;
    // The lambda refers to local variables, so the context is reset before the test returns.
    platform::setMessageBoxHandler([&](HWND owner, const char* text, const char* caption, UINT type) {
        seen = std::string(caption) + "|" + text + "|" + std::to_string(type) + "|" + std::to_string(owner.value);
        return IDYES;
    });
    platform::setBeepHandler([&](UINT type) { beeped = type; });
    EXPECT_EQ(MessageBox(HWND(3), "text", "caption", MB_YESNO), IDYES);
    EXPECT_EQ(seen, "caption|text|4|3");
    // Null text and caption have to reach the handler as empty strings, since it builds a
    // std::string from them.
    EXPECT_EQ(MessageBox(HWND(3), nullptr, nullptr, MB_OK), IDYES);
    EXPECT_EQ(seen, "||0|3");
    MessageBeep(0xFFFF);
    EXPECT_EQ(beeped, 0xFFFF);
    platform::resetContext();
    // Cleared so that any later call of the handler would show; after the reset, seen must stay
    // empty.
    seen.clear();
    MessageBox(nullptr, "to the terminal", "", MB_OK);
    EXPECT_EQ(seen, "");
}

}  // namespace
