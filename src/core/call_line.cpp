#include "call_line.h"

#include "internal_error.h"
#include "message_catalog.h"
#include "string_helpers.h"

#include <algorithm>

namespace {

constexpr const char* kModule = "TXWIN";
constexpr int kMsgBlankFailTest = 1;
constexpr int kMsgTooLong = 2;
constexpr int kMsgRemoveParameter = 8;
constexpr int kMsgAddParameter = 9;

// Internal-error reports: a scroll asked for with no slot start beyond the view.
constexpr const char* kSource = "txwin";
constexpr int kLineScrollAfterTyping = 481;
constexpr int kLineScrollAfterCast = 724;
constexpr int kLineScrollAfterChoice = 1229;

// Has no closing part here: toggleFailTest turns the final ";" into the ")" that closes it.
constexpr std::string_view kFailTestOpen = "if(";
constexpr char kFieldSeparator = '@';

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

CallLine::CallLine(CallLineHost& host, MessageCatalog& catalog, int padWidth)
    : host_(host), catalog_(catalog), padWidth_(std::clamp(padWidth, 0, kMaxPadWidth)) {}

void CallLine::build(FunctionDescription& description, Mode mode) {
    description_ = &description;
    mode_ = mode;
    text_.clear();
    starts_.clear();
    current_ = -1;
    caret_ = 0;
    wholeSlot_ = false;
    modified_ = false;
    temporaryPad_ = false;
    failTestLength_ = 0;
    prefixLength_ = 0;

    const int parameters = description.argumentCount() - 1;
    // The fixed characters (parentheses, separators, pads, ";") always fit, so
    // names that would take the line past its limit are cut to the room left.
    int fixed = 2 + (parameters == 0 ? 1 : 0);
    for (int k = 1; k <= parameters; ++k) fixed += 1 + (hasPermanentPad(k) ? padWidth_ : 0);
    std::size_t room = static_cast<std::size_t>(kMaxLength - fixed);
    auto append = [&](const std::string& name) {
        std::size_t n = std::min(name.size(), room);
        text_.append(name, 0, n);
        room -= n;
    };

    starts_.push_back(0);
    // Editing renames the function itself; a built call names what is called.
    append(editing() ? description.name() : description.callName());
    text_ += '(';
    for (int k = 1; k <= parameters; ++k) {
        starts_.push_back(length());
        append(description.argument(k)->name());
        if (hasPermanentPad(k)) text_.append(static_cast<std::size_t>(padWidth_), ' ');
        text_ += ',';
    }
    if (parameters == 0) text_ += ')';
    starts_.push_back(length());
    text_.back() = ')';
    text_ += ';';

    selectSlot(parameters > 0 ? 1 : 0);
}

// Here k may equal slotCount(), which gives the end mark.
int CallLine::start(int k) const {
    if (k < 0 || k > slotCount()) return -1;
    return starts_[static_cast<std::size_t>(k)];
}

bool CallLine::hasPermanentPad(int k) const {
    if (k < 1 || !description_) return false;
    const ArgumentEntry* arg = description_->argument(k);
    return arg && arg->alternativeCount() > 0;
}

// Blanks follow a parameter that has alternatives, or for a while the current one in edit mode.
// They are part of text_ but not of the slot's text.
bool CallLine::hasPad(int k) const {
    if (k < 1 || k >= slotCount()) return false;
    return hasPermanentPad(k) || (k == current_ && temporaryPad_);
}

int CallLine::slotEnd(int k) const {
    if (k < 0 || k >= slotCount()) return -1;
    // Without parameters both "(" and ")" lie before the end mark: "f();" has starts_ {0, 3} and
    // its name ends at 1.
    if (k == 0) return slotCount() == 1 ? starts_[1] - 2 : starts_[1] - 1;
    return starts_[static_cast<std::size_t>(k) + 1] - 1 - (hasPad(k) ? padWidth_ : 0);
}

std::string CallLine::slotText(int k) const {
    if (k < 0 || k >= slotCount()) return {};
    int from = starts_[static_cast<std::size_t>(k)];
    return text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(slotEnd(k) - from));
}

// The slot's own start stays, so text inserted right at it belongs to the slot. The end mark moves
// with the later slots.
void CallLine::shiftAfter(int slot, int delta) {
    for (std::size_t j = static_cast<std::size_t>(slot) + 1; j < starts_.size(); ++j) starts_[j] += delta;
}

void CallLine::insertAt(int pos, std::string_view s, int slot) {
    text_.insert(static_cast<std::size_t>(pos), s);
    shiftAfter(slot, static_cast<int>(s.size()));
}

void CallLine::eraseAt(int pos, int count, int slot) {
    text_.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(count));
    shiftAfter(slot, -count);
}

bool CallLine::fitsLimit(int added) const { return length() + added <= kMaxLength; }

void CallLine::showMessage(int number) { catalog_.show(host_.messageOwner(), kModule, number); }

bool CallLine::ask(int number) { return catalog_.show(host_.messageOwner(), kModule, number) == 1; }

void CallLine::clampCaret() {
    if (current_ < 0) return;
    caret_ = std::clamp(caret_, start(current_), slotEnd(current_));
}

// Moves the view to the first slot start beyond the present one, the end mark included; false when
// there is none.
bool CallLine::scrollOneSlot() {
    int from = host_.scrollStart();
    for (int k = 0; k <= slotCount(); ++k) {
        if (start(k) > from) {
            host_.setScrollStart(start(k));
            return true;
        }
    }
    return false;
}

// The text has already grown when the host is asked. A single scroll is taken as enough, without a
// second test; on false the caller must take its insertion back.
bool CallLine::fitAfterGrowth(int internalErrorLine) {
    switch (host_.fitTest(*this)) {
    case CallLineHost::Fit::Fits:
        return true;
    case CallLineHost::Fit::Scroll:
        if (!scrollOneSlot()) reportInternalError(kSource, internalErrorLine);
        return true;
    case CallLineHost::Fit::TooWide:
        break;
    }
    return false;
}

void CallLine::selectSlot(int k) {
    if (k < 0 || k >= slotCount()) return;
    if (k == current_) {
        wholeSlot_ = true;
        return;
    }
    if (temporaryPad_ && current_ >= 1) {
        // Measured while temporaryPad_ is still set: slotEnd leaves the pad out only then, and the
        // erase must begin where the pad does.
        int padAt = slotEnd(current_);
        temporaryPad_ = false;
        eraseAt(padAt, padWidth_, current_);
    }
    temporaryPad_ = false;
    current_ = k;
    caret_ = slotEnd(k);
    if (editing() && k >= 1 && !hasPermanentPad(k) && padWidth_ > 0) {
        if (fitsLimit(padWidth_)) {
            // The blanks go in behind the caret, and the flag set next makes slotEnd leave them
            // out again, so the caret still stands at the end of the name.
            insertAt(caret_, std::string(static_cast<std::size_t>(padWidth_), ' '), k);
            temporaryPad_ = true;
        } else {
            showMessage(kMsgTooLong);
        }
    }
    wholeSlot_ = true;
}

bool CallLine::insertChar(char c) {
    if (current_ < 0 || c < 32 || c > 126) return false;
    if (current_ == 0 && !editing()) return false;
    // In edit mode the slots become names in the record, where '@' separates fields.
    if (editing() && c == kFieldSeparator) return false;
    // Typing replaces a slot selected as a whole, so its characters count as freed: over a slot of
    // 5 the line changes by -4, which fits even when the line is full.
    int removed = wholeSlot_ ? slotEnd(current_) - start(current_) : 0;
    if (!fitsLimit(1 - removed)) {
        showMessage(kMsgTooLong);
        return false;
    }
    modified_ = true;
    if (wholeSlot_) clearSlot();
    insertAt(caret_, std::string_view(&c, 1), current_);
    ++caret_;
    if (fitAfterGrowth(kLineScrollAfterTyping)) return true;
    --caret_;
    eraseAt(caret_, 1, current_);
    host_.focusLine();
    return false;
}

void CallLine::clearSlot() {
    // Outside edit mode slot 0 holds the name and the prefix, which stay.
    if (current_ < 0 || (current_ == 0 && !editing())) return;
    modified_ = true;
    int from = start(current_);
    // slotEnd excludes the pad, so the pad stays behind the emptied slot.
    eraseAt(from, slotEnd(current_) - from, current_);
    caret_ = from;
    wholeSlot_ = false;
}

void CallLine::deleteBack() {
    if (current_ < 0 || (current_ == 0 && !editing())) return;
    modified_ = true;
    if (wholeSlot_) {
        clearSlot();
        return;
    }
    if (caret_ > start(current_)) {
        --caret_;
        eraseAt(caret_, 1, current_);
    }
}

void CallLine::deleteForward() {
    if (current_ < 0) return;
    // An empty parameter has nothing left to delete, so the parameter itself is offered for
    // removal.
    if (editing() && current_ >= 1 && slotEnd(current_) == start(current_)) {
        if (ask(kMsgRemoveParameter)) removeParameter(current_);
        return;
    }
    if (current_ == 0 && !editing()) return;
    modified_ = true;
    if (wholeSlot_) {
        clearSlot();
        return;
    }
    if (caret_ < slotEnd(current_)) eraseAt(caret_, 1, current_);
}

void CallLine::removeParameter(int i) {
    modified_ = true;
    const bool last = i == slotCount() - 1;
    const bool only = slotCount() == 2;
    // Moving away first drops a temporary pad of slot i while slots and description entries still
    // have the same numbers. The caret lands in the slot that stays current.
    selectSlot(last ? 0 : i + 1);

    // The slot's characters (with a pad of its alternatives) and one separator.
    int from = start(i);
    int to = start(i + 1) - 1;  // its separator or the closing ")"
    if (only) {
        // keeps "()"
    } else if (last) {
        --from;  // the "," in front of it
    } else {
        ++to;  // the "," after it
    }
    // From here until starts_ loses its entry, slots and description entries are numbered
    // differently, so hasPad and slotEnd would mix them up. The range is therefore measured above.
    description_->deleteArgument(i);
    int removed = to - from;
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(removed));
    // "f(,b);" with starts_ {0, 2, 3, 5} loses one character at 2 and becomes "f(b);" with {0, 2,
    // 4}.
    starts_.erase(starts_.begin() + i);
    for (std::size_t j = static_cast<std::size_t>(i); j < starts_.size(); ++j) starts_[j] -= removed;
    if (caret_ >= to) caret_ -= removed;
    // The parameter that followed now has the number i. After the last one, the name becomes
    // current.
    current_ = last ? 0 : i;
    wholeSlot_ = true;
}

void CallLine::moveLeft() {
    if (current_ < 0) return;
    if (caret_ > start(current_)) --caret_;
    wholeSlot_ = false;
}

void CallLine::moveRight() {
    if (current_ < 0) return;
    if (caret_ < slotEnd(current_)) ++caret_;
    wholeSlot_ = false;
}

void CallLine::moveHome() {
    if (current_ < 0 || (current_ == 0 && !editing())) return;
    caret_ = start(current_);
    wholeSlot_ = false;
}

void CallLine::moveEnd() {
    if (current_ < 0 || (current_ == 0 && !editing())) return;
    caret_ = slotEnd(current_);
    wholeSlot_ = false;
}

// Goes past the rest of the word and what separates it from the next, but not beyond the slot: in
// "long count" from 0 to 5.
void CallLine::wordRight() {
    if (current_ < 0) return;
    int end = slotEnd(current_);
    int p = caret_;
    while (p < end && isWordChar(text_[static_cast<std::size_t>(p)])) ++p;
    while (p < end && !isWordChar(text_[static_cast<std::size_t>(p)])) ++p;
    caret_ = p;
}

void CallLine::wordLeft() {
    if (current_ < 0) return;
    int from = start(current_);
    int p = caret_;
    if (p <= from) return;
    auto at = [&](int i) { return text_[static_cast<std::size_t>(i)]; };
    // At the first letter of a word this step leaves it, so the caret goes on to the word before:
    // in "long count" from 5 to 0, but from 7 only to 5. Reading at the slot's end is valid, as a
    // separator or pad follows it.
    if (isWordChar(at(p))) --p;
    while (p > from && !isWordChar(at(p))) --p;
    while (p > from && isWordChar(at(p - 1))) --p;
    caret_ = p;
}

bool CallLine::appendArgument() {
    // Works only from the last slot, which is slot 0 when there are no parameters.
    if (!editing() || current_ != slotCount() - 1) return false;
    if (!ask(kMsgAddParameter)) return false;
    const bool first = slotCount() == 1;
    // The separator of a further parameter counts against the limit like any block.
    if (!first && !fitsLimit(1)) {
        showMessage(kMsgTooLong);
        return false;
    }
    // The description goes first because it can refuse; until then the line is unchanged.
    if (!description_->insertArgument(description_->argumentCount(), host_.messageOwner(), &catalog_)) return false;
    modified_ = true;
    int endMark = starts_.back();
    if (first) {
        // The new, empty slot lies between "(" and ")".
        starts_.back() = endMark - 1;
        starts_.push_back(endMark);
    } else {
        // The "," goes in before the ")": "f(a);" with {0, 2, 4} becomes "f(a,);" with {0, 2, 4,
        // 5}, where slot 2 is empty.
        text_.insert(static_cast<std::size_t>(endMark - 1), 1, ',');
        starts_.back() = endMark;
        starts_.push_back(endMark + 1);
    }
    selectSlot(slotCount() - 1);
    return true;
}

bool CallLine::castSlot() {
    if (editing() || current_ < 1) return false;
    const std::string cast = "(" + description_->argument(current_)->type() + ")";
    const int n = static_cast<int>(cast.size());
    if (!fitsLimit(n)) {
        showMessage(kMsgTooLong);
        return false;
    }
    modified_ = true;
    // A slot selected as a whole is replaced by the cast; otherwise the cast goes in front of its
    // text.
    if (wholeSlot_) clearSlot();
    const int at = start(current_);
    insertAt(at, cast, current_);
    caret_ += n;
    if (fitAfterGrowth(kLineScrollAfterCast)) return true;
    eraseAt(at, n, current_);
    caret_ -= n;
    return false;
}

bool CallLine::togglePrefix() {
    if (editing() || current_ < 0) return false;
    // The prefix stands behind an open fail test and directly before the name, at the start of
    // slot 0. That start stays, and only the later ones shift.
    const int place = failTestLength_;
    if (prefixLength_ > 0) {
        modified_ = true;
        // The inserted length is used, not the description's prefix, so exactly what was put in
        // comes out.
        const int n = prefixLength_;
        text_.erase(static_cast<std::size_t>(place), static_cast<std::size_t>(n));
        shiftAfter(0, -n);
        caret_ -= n;
        prefixLength_ = 0;
    } else {
        const std::string& prefix = description_->prefix();
        const int n = static_cast<int>(prefix.size());
        if (!fitsLimit(n)) {
            showMessage(kMsgTooLong);
            return false;
        }
        modified_ = true;
        text_.insert(static_cast<std::size_t>(place), prefix);
        shiftAfter(0, n);
        caret_ += n;
        prefixLength_ = n;
    }
    // A caret inside the removed prefix would now lie before slot 0.
    clampCaret();
    return true;
}

void CallLine::toggleFailTest() {
    if (current_ < 0) return;
    // In edit mode the fail test is a text of the description to be changed; the line itself does
    // not show it.
    if (editing()) {
        modified_ = true;
        std::string text = description_->failTest();
        if (host_.editFailTest(text)) {
            host_.focusLine();
            description_->setFailTest(std::move(text));
        }
        return;
    }
    // Only putting the test in needs a text; taking it out goes by the stored length.
    if (failTestLength_ == 0 && IsBlank(description_->failTest())) {
        showMessage(kMsgBlankFailTest);
        return;
    }
    if (failTestLength_ == 0) {
        const std::string front = std::string(kFailTestOpen) + description_->failTest();
        const int n = static_cast<int>(front.size());
        if (!fitsLimit(n)) {
            showMessage(kMsgTooLong);
            return;
        }
        modified_ = true;
        selectSlot(0);
        text_.insert(0, front);
        // The ";" makes way for the closing ")", so the line grows by the front alone: with the
        // test "!", "f(a);" becomes "if(!f(a))". Every start shifts, that of slot 0 too, so the
        // name stays in its slot.
        text_.back() = ')';
        for (int& s : starts_) s += n;
        caret_ += n;
        failTestLength_ = n;
    } else {
        modified_ = true;
        selectSlot(0);
        const int n = failTestLength_;
        text_.erase(0, static_cast<std::size_t>(n));
        text_.back() = ';';
        for (int& s : starts_) s -= n;
        caret_ -= n;
        failTestLength_ = 0;
    }
}

// Puts a whole value into the current slot, leaving the caret in front of it. If the host finds it
// too wide, the former text and scroll position return.
bool CallLine::replaceSlot(std::string_view value) {
    if (current_ < 0 || (current_ == 0 && !editing())) return false;
    if (editing() && value.find(kFieldSeparator) != std::string_view::npos) return false;
    const std::string old = slotText(current_);
    const int oldScroll = host_.scrollStart();
    if (!fitsLimit(static_cast<int>(value.size()) - static_cast<int>(old.size()))) {
        showMessage(kMsgTooLong);
        return false;
    }
    modified_ = true;
    clearSlot();
    insertAt(caret_, value, current_);
    // Unlike fitAfterGrowth, this asks again after each scroll, since a long value may need
    // several.
    for (;;) {
        switch (host_.fitTest(*this)) {
        case CallLineHost::Fit::Fits:
            return true;
        case CallLineHost::Fit::Scroll:
            if (!scrollOneSlot()) reportInternalError(kSource, kLineScrollAfterChoice);
            continue;
        case CallLineHost::Fit::TooWide:
            break;
        }
        break;
    }
    clearSlot();
    insertAt(caret_, old, current_);
    // The rounds above may have scrolled several slots on before the value was refused.
    host_.setScrollStart(oldScroll);
    host_.closeChoiceList();
    return false;
}

std::string CallLine::finalText() const {
    std::string out = text_;
    // Works from the last slot back: starts_ describes text_, and each erase in out shifts only
    // what lies behind it, which is already done.
    for (int k = slotCount() - 1; k >= 1; --k) {
        if (hasPad(k)) out.erase(static_cast<std::size_t>(slotEnd(k)), static_cast<std::size_t>(padWidth_));
    }
    return out;
}

void CallLine::writeNames(FunctionDescription& description) const {
    if (!editing()) return;
    // slotText leaves pads out, so they never reach the names; slot 0 goes to entry 0.
    for (int k = 0; k < slotCount(); ++k) description.setArgumentName(k, slotText(k));
}

bool CallLine::nameIsValid() const {
    std::string name = slotText(0);
    // Only the first character after an optional "~" is checked: "~Foo" and "_x" pass, while "~",
    // "9x" and an empty name do not.
    std::size_t i = (!name.empty() && name[0] == '~') ? 1 : 0;
    return i < name.size() && (isLetter(name[i]) || name[i] == '_');
}

void CallLine::placeCaret(int index) {
    if (current_ < 0) return;
    // Any index will do, as it is brought to the nearest end of the current slot; a click outside
    // cannot change the slot.
    caret_ = index;
    clampCaret();
    wholeSlot_ = false;
}
