/*
 * Answers message boxes and beeps through an installed handler, or on the terminal when there is
 * none. terminalMessageBox() writes caption and text, looks up the buttons for the type, and then
 * either answers by itself or prompts and matches the first letter typed against the button keys.
 * Every path ends in the id of one of the type's buttons.
 */
#include "alert_handlers.h"

#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

namespace {

struct Button {
    char key;
    const char* label;
    int id;
};

// Only the first count entries are real choices; buttonsOf() fills the rest of the list with
// repeats.
struct Buttons {
    std::array<Button, 3> list;
    int count;
    int cautious;  // the answer when nobody can be asked
};

Buttons buttonsOf(UINT type) {
    const Button ok{'o', "ok", IDOK}, cancel{'c', "cancel", IDCANCEL}, abort{'a', "abort", IDABORT},
        retry{'r', "retry", IDRETRY}, ignore{'i', "ignore", IDIGNORE}, yes{'y', "yes", IDYES}, no{'n', "no", IDNO};
    // The mask leaves icon and default-button bits out of the choice; a type without a case gets
    // the single ok button.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{ok, cancel, cancel}, 2, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {{abort, retry, ignore}, 3, IDABORT};
    case MB_YESNOCANCEL: return {{yes, no, cancel}, 3, IDCANCEL};
    case MB_YESNO: return {{yes, no, no}, 2, IDNO};
    case MB_RETRYCANCEL: return {{retry, cancel, cancel}, 2, IDCANCEL};
    default: return {{ok, ok, ok}, 1, IDOK};
    }
}

void writeAll(int fd, std::string_view text) {
    // write may take only part of the text, so the loop goes on with what is left.
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One line from the terminal, without its line end; false at its end.
bool readAnswer(int fd, std::string& answer) {
    answer.clear();
    char c;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        // Text cut off by the end of input still counts as an answer; only an empty remainder
        // gives false.
        if (n <= 0) return !answer.empty();
        if (c == '\n') return true;
        // Characters past 80 are read but dropped, so a long line does not spill into the next
        // answer.
        if (c != '\r' && answer.size() < 80) answer += c;
    }
}

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The texts keep CR LF between their lines, as a box shows them; a terminal wants LF.
std::string forTerminal(const char* text) {
    std::string out;
    // "a\r\nb" becomes "a\nb", while a CR alone is kept. Looking at p[1] stays in bounds, as it is
    // at worst the closing NUL.
    for (const char* p = text; *p; ++p)
        if (!(p[0] == '\r' && p[1] == '\n')) out += *p;
    return out;
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // The call goes through a local handler object, so a handler that installs another one while
    // running does not replace itself under its own feet.
    if (platform::MessageBoxHandler handler = platform::alertHandlers().messageBox)
        return handler(owner, text ? text : "", caption ? caption : "", type);
    return platform::terminalMessageBox(text, caption, type, STDIN_FILENO, STDERR_FILENO);
}

void MessageBeep(UINT type) {
    if (platform::BeepHandler handler = platform::alertHandlers().beep) {
        handler(type);
        return;
    }
    platform::terminalBeep(STDERR_FILENO);
}

namespace platform {

void setMessageBoxHandler(MessageBoxHandler handler) { alertHandlers().messageBox = std::move(handler); }

void setBeepHandler(BeepHandler handler) { alertHandlers().beep = std::move(handler); }

int terminalMessageBox(const char* text, const char* caption, UINT type, int inFd, int errFd) {
    std::string shown;
    if (caption && *caption) shown += forTerminal(caption) + "\n";
    shown += forTerminal(text ? text : "") + "\n";
    writeAll(errFd, shown);

    const Buttons buttons = buttonsOf(type);
    // With one button there is nothing to ask, so neither the terminal check nor any reading takes
    // place.
    if (buttons.count == 1) return buttons.list[0].id;
    // A question nobody can see, or nobody can answer, gets the cautious button.
    if (!isatty(inFd) || !isatty(errFd)) return buttons.cautious;

    int defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // A default beyond the last button falls back to the first: MB_YESNO with MB_DEFBUTTON3 gives
    // index 2 of 2 buttons, so yes.
    if (defaultIndex >= buttons.count) defaultIndex = 0;
    std::string prompt = "[";
    for (int i = 0; i < buttons.count; ++i) {
        if (i) prompt += '/';
        std::string label = buttons.list[static_cast<std::size_t>(i)].label;
        // The capital marks the default: MB_YESNO with MB_DEFBUTTON2 prompts "[yes/No] ".
        if (i == defaultIndex) label[0] = static_cast<char>(label[0] - 'a' + 'A');
        prompt += label;
    }
    prompt += "] ";

    // A few wrong answers are asked again; then nobody is taken to be answering.
    for (int tries = 0; tries < 5; ++tries) {
        writeAll(errFd, prompt);
        std::string answer;
        if (!readAnswer(inFd, answer)) return buttons.cautious;
        const std::size_t start = answer.find_first_not_of(" \t");
        // A blank line takes the default button, unlike the end of input, which takes the cautious
        // one.
        if (start == std::string::npos) return buttons.list[static_cast<std::size_t>(defaultIndex)].id;
        // Only the first character that is not a blank counts, so " Yes" and "y" both choose yes.
        const char key = lowerCase(answer[start]);
        for (int i = 0; i < buttons.count; ++i)
            if (buttons.list[static_cast<std::size_t>(i)].key == key) return buttons.list[static_cast<std::size_t>(i)].id;
    }
    return buttons.cautious;
}

void terminalBeep(int errFd) {
    // Output redirected to a file or pipe gets no control character.
    if (isatty(errFd)) writeAll(errFd, "\a");
}

}  // namespace platform
