#include "tutor.h"

#include "core/internal_error.h"
#include "core/message_catalog.h"
#include "core/string_helpers.h"
#include "ui/choice_box.h"
#include "ui/ui_context.h"

#include <string>
#include <vector>

namespace {
constexpr const char* kSection = "tutor";
constexpr const char* kSource = "tutor";
constexpr int kCallbackLine = 68;
constexpr int kTipWidthMils = 5000;
}  // namespace

Tutor::Tutor(std::string settingsFile, std::string picture)
    : settingsFile_(std::move(settingsFile)), picture_(std::move(picture)) {
    int count = GetPrivateProfileInt(kSection, "ntopics", kDefaultTopicCount, settingsFile_.c_str());
    // A count the file got wrong must not size the letters: take a safe one.
    if (count < 1 || count > kMaxTopicCount) count = kFallbackTopicCount;
    topicCount_ = count;
    std::vector<char> buffer(static_cast<std::size_t>(count) + 1, 0);
    std::string defaults(static_cast<std::size_t>(count), 'N');
    GetPrivateProfileString(kSection, "learned", defaults.c_str(), buffer.data(), static_cast<int>(buffer.size()),
                            settingsFile_.c_str());
    learned_ = buffer.data();
    for (char& c : learned_)
        if (c != 'Y') c = 'N';
    // A stored text shorter than the count leaves the rest new.
    if (learned_.size() < static_cast<std::size_t>(count)) learned_.resize(static_cast<std::size_t>(count), 'N');
}

Tutor::~Tutor() {
    if (tipBox_ && IsWindow(tipBox_)) {
        returnFocus_ = HWND();  // the window that asked may be gone already
        DestroyWindow(tipBox_);
    }
    tipBox_ = HWND();
}

void Tutor::showTip(HWND window, int topic) {
    if (topic < 0 || topic >= kMaxTopicCount) return;
    // A topic past the stored count gets its letter now, new.
    if (static_cast<std::size_t>(topic) >= learned_.size()) learned_.resize(static_cast<std::size_t>(topic) + 1, 'N');
    if (silenced_ || learned_[static_cast<std::size_t>(topic)] == 'Y') return;
    if (tipBox_ && IsWindow(tipBox_)) SendMessage(tipBox_, WM_CLOSE, 0, 0);
    currentTopic_ = topic;
    std::string text;
    if (MessageCatalog* catalog = MessageCatalog::programCatalog()) catalog->fetchText("TUTOR", topic, text, 4095);
    else text = "(no tip text: msgs.dat is not there)";
    ChoiceBoxTitle() = DupString("Quillery: Your instructor says ...");
    returnFocus_ = window;
    // Shown without taking the keyboard: a name typed as the window opens
    // goes on into the lookup field, and a leading "g" is no Go Away.
    tipBox_ = ShowChoiceBox(window, text.c_str(), picture_.c_str(), "OK|&Go Away", kTipWidthMils, this, answered,
                            false);
    ChoiceBoxTitle().reset();
    // Listed so the hot key raises it with the program's other windows.
    if (tipBox_) windowList().push(tipBox_);
}

void Tutor::reset() {
    for (char& c : learned_) c = 'N';
    silenced_ = false;
}

void Tutor::answered(void* self, int code) { static_cast<Tutor*>(self)->onAnswer(code); }

void Tutor::markLearned(int topic) {
    if (topic >= 0 && static_cast<std::size_t>(topic) < learned_.size()) learned_[static_cast<std::size_t>(topic)] = 'Y';
}

void Tutor::onAnswer(int code) {
    switch (code) {
    case 1:
    case -1:
        markLearned(currentTopic_);
        writeLearned();
        break;
    case 2:
        silenced_ = true;
        for (char& c : learned_) c = 'Y';
        writeLearned();
        break;
    case 0:
        if (returnFocus_ && IsWindow(returnFocus_)) SetFocus(returnFocus_);
        returnFocus_ = HWND();
        windowList().remove(tipBox_);
        tipBox_ = HWND();
        break;
    default:
        reportInternalError(kSource, kCallbackLine);
    }
}

void Tutor::writeLearned() {
    // A file that cannot be written keeps the letters for this run: no tip
    // comes twice before the program ends.
    WritePrivateProfileString(kSection, "learned", learned_.c_str(), settingsFile_.c_str());
}
