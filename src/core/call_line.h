// The call being built: one line of text in which every argument is a slot.
//
// Layout, in order:
//   "if(" and the fail test text      while the fail test is on
//   the prefix                        while the prefix is on (part of slot 0)
//   the name "("                      slot 0 ends at the "("
//   slot 1 [pad] "," slot 2 [pad] ... one slot per parameter
//   ")" ";"                           ";" becomes ")" while the fail test is on
//
// start(k) is the first character of slot k; start(slotCount()) is the end
// mark, just past the ")" that closes the arguments. A parameter slot with
// alternatives carries a pad of padWidth() spaces after its text, where the
// window draws its drop-down button; in edit mode the current parameter slot
// without alternatives carries a temporary pad (the button for adding some).
//
// Build and recolour mode change only the text; edit mode renames the
// function and its parameters and adds or removes parameters, changing the
// description as it goes.
#pragma once

#include "call_line_host.h"
#include "function_description.h"

#include <string>
#include <string_view>
#include <vector>

class MessageCatalog;

class CallLine {
public:
    enum class Mode { Build = 0, Edit = 1, Recolour = 2 };

    // The text never holds more than this many characters.
    static constexpr int kMaxLength = 973;
    // Pads wider than this are cut, so that a full argument table still fits.
    static constexpr int kMaxPadWidth = 8;

    CallLine(CallLineHost& host, MessageCatalog& catalog, int padWidth);

    // Builds the line for the description; in edit mode the description is
    // changed by the line's operations, so it must outlive the line.
    void build(FunctionDescription& description, Mode mode);

    void selectSlot(int k);
    bool insertChar(char c);
    void deleteBack();
    void deleteForward();
    void clearSlot();
    void moveLeft();
    void moveRight();
    void moveHome();
    void moveEnd();
    void wordLeft();
    void wordRight();
    bool appendArgument();
    bool castSlot();
    bool togglePrefix();
    void toggleFailTest();
    bool replaceSlot(std::string_view value);

    // The call to type: the text without the alternatives' pads.
    std::string finalText() const;
    // Edit mode: the slot texts become the function's and parameters' names.
    void writeNames(FunctionDescription& description) const;
    // Slot 0 begins with an identifier, after one optional '~'.
    bool nameIsValid() const;

    // Mouse placement within the current slot (clears whole slot), and the
    // whole-slot selection of a double click or of recolouring.
    void placeCaret(int index);
    void setWholeSlot(bool whole) { wholeSlot_ = whole; }

    const std::string& text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    int slotCount() const { return static_cast<int>(starts_.size()) - 1; }
    // Slot start k for 0 <= k <= slotCount() (the last is the end mark); -1 outside.
    int start(int k) const;
    // End of slot k's own text (before its pad and separator).
    int slotEnd(int k) const;
    std::string slotText(int k) const;
    bool hasPad(int k) const;
    bool hasTemporaryPad() const { return temporaryPad_; }
    int currentSlot() const { return current_; }
    int caret() const { return caret_; }
    bool wholeSlot() const { return wholeSlot_; }
    bool modified() const { return modified_; }
    Mode mode() const { return mode_; }
    int padWidth() const { return padWidth_; }
    bool failTestOn() const { return failTestLength_ > 0; }
    bool prefixOn() const { return prefixLength_ > 0; }

private:
    bool editing() const { return mode_ == Mode::Edit; }
    bool hasPermanentPad(int k) const;
    // Moves the starts of the slots after `slot`, and the end mark, by delta.
    void shiftAfter(int slot, int delta);
    void insertAt(int pos, std::string_view s, int slot);
    void eraseAt(int pos, int count, int slot);
    bool fitsLimit(int added) const;
    void showMessage(int number);
    bool ask(int number);
    // The fit test after the current slot grew; false when it is too wide.
    bool fitAfterGrowth(int internalErrorLine);
    bool scrollOneSlot();
    void clampCaret();
    void removeParameter(int i);

    CallLineHost& host_;
    MessageCatalog& catalog_;
    FunctionDescription* description_ = nullptr;
    int padWidth_ = 0;
    Mode mode_ = Mode::Build;
    std::string text_;
    std::vector<int> starts_;  // slotCount() + 1 entries, the last the end mark
    int current_ = -1;
    int caret_ = 0;
    bool wholeSlot_ = false;
    bool modified_ = false;
    bool temporaryPad_ = false;
    // What is in front of the name: its length, so that it comes out whole.
    int failTestLength_ = 0;
    int prefixLength_ = 0;
};
