// The message catalogue: every message a user sees is named by a module and
// a number, and its wording and severity letter come from msgs.dat beside
// the program. Only the module index is kept in memory; each message is read
// from the file when it is needed.
//
// msgs.dat (LF or CR LF line ends):
//
//   @DADWIN  any comment          <- a module: letters and digits after '@'
//   0001E What went wrong.        <- columns 1-4 number, 5 letter, 7- text
//   What the user can do.         <- continuation: any line not read as a
//                                    message line (blanks, a sign, a digit) or '@'
//   0002Q Delete it?
//
// Severity letters: C and E (beep, warning box), N (information box),
// Q (yes/no question; show gives 1 for Yes), F (beep, stop box, the program
// ends). A message missing from its module is shown as X (the program ends).
#pragma once

#include "message_arg.h"
#include "platform/win16_types.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MessageCatalog {
public:
    static constexpr std::size_t kMaxModules = 100;
    static constexpr std::size_t kMaxModuleName = 13;
    // The index reads lines in pieces of this many characters at most.
    static constexpr std::size_t kMaxLinePiece = 299;
    // The raw text of one message as show reads it, and its expansion.
    static constexpr std::size_t kMaxText = 1021;
    static constexpr std::size_t kMaxExpanded = 1123;

    // The catalogue beside the running program.
    MessageCatalog();
    // A catalogue at a given path (tests, tools).
    explicit MessageCatalog(std::string catalogPath);
    ~MessageCatalog();
    MessageCatalog(const MessageCatalog&) = delete;
    MessageCatalog& operator=(const MessageCatalog&) = delete;

    // The caption of every box; also makes the index be read again.
    void setTitle(std::string_view title);
    const std::string& title() const { return title_; }
    const std::string& path() const { return path_; }

    // Shows the message with its arguments in order (%s, %d, %%). Gives 1
    // for Yes to a question, 0 otherwise, also when only a built-in text
    // could be shown (so a missing catalogue never answers a question Yes).
    // F, X and unknown letters end the program.
    template <class... Args>
    int show(HWND owner, std::string_view module, int number, const Args&... args) {
        const MessageArg list[] = {MessageArg(args)..., MessageArg()};
        return showWith(owner, module, number, std::span<const MessageArg>(list, sizeof...(Args)));
    }
    // The same for a question that replaces or removes the user's own data:
    // its default button, the one Enter presses, is No.
    template <class... Args>
    int askDefaultNo(HWND owner, std::string_view module, int number, const Args&... args) {
        const MessageArg list[] = {MessageArg(args)..., MessageArg()};
        return showWith(owner, module, number, std::span<const MessageArg>(list, sizeof...(Args)), true);
    }
    int showWith(HWND owner, std::string_view module, int number, std::span<const MessageArg> args,
                 bool defaultNo = false);

    // Copies the raw text (no expansion) into the buffer, cut to fit with a
    // NUL, and gives its letter. When the message is missing gives 'X' with
    // the text saying which message is missing, so a caller that shows the
    // text itself still shows something true.
    char fetchText(std::string_view module, int number, char* buffer, std::size_t size);
    char fetchText(std::string_view module, int number, std::string& text, std::size_t maxLength = kMaxText);

    // One message recorded for later, replacing any before; number 0 is none.
    void defer(std::string_view module, int number);
    int deferredNumber() const { return deferredNumber_; }
    const std::string& deferredModule() const { return deferredModule_; }
    // Shows the recorded message as show does, once; 0 when none is recorded.
    int showDeferred(HWND owner);

    // Frees the index, the deferred message and the title.
    void release();

    // The program's own catalogue, through which internal errors are
    // reported, owned by the program's main window (none in the converters).
    // It stays the program's until another takes over or it is destroyed.
    void becomeProgramCatalog();
    static MessageCatalog* programCatalog();
    void setMainWindow(HWND window) { mainWindow_ = window; }
    HWND mainWindow() const { return mainWindow_; }

    // The modules found, in file order (for tests and tools).
    struct Module {
        std::string name;
        long offset = 0;
    };
    const std::vector<Module>& modules();

private:
    enum class Fetch { Found, NoMessage, NoModule };

    void loadIndex(HWND owner);
    const Module* findModule(std::string_view module) const;
    Fetch fetch(HWND owner, std::string_view module, int number, std::string& text, char& letter,
                std::size_t maxLength);
    Fetch fetchAt(const Module& where, int number, std::string& text, char& letter, std::size_t maxLength,
                  bool& stale);
    int showBuiltIn(HWND owner, const std::string& text);

    std::string path_;
    std::string title_;
    std::vector<Module> modules_;
    bool loaded_ = false;
    std::string deferredModule_;
    int deferredNumber_ = 0;
    HWND mainWindow_ = nullptr;
};
