/*
 * Keeps a table of simulated windows and stores each message delivered to one, so that a caller
 * can read back what arrived. Ids come from a counter raised before use, so the first is 1 and 0
 * can stand for no window. An unknown id makes no entry in the table.
 */
#include "headless_desktop.h"

#include "../../win16_keys.h"

namespace platform {

ForeignId HeadlessDesktop::addWindow(const std::string& className, const std::string& title, RECT where) {
    ForeignId id = ++next_;
    Simulated& w = windows_[id];
    w.info.className = className;
    w.info.title = title;
    w.info.where = where;
    w.info.visible = true;
    return id;
}

void HeadlessDesktop::removeWindow(ForeignId window) {
    windows_.erase(window);
    if (focused_ == window) focused_ = 0;
}

// The static empty list gives an unknown window something to refer to. A known window's reference
// lasts only until removeWindow erases its entry.
const std::vector<DeliveredMessage>& HeadlessDesktop::received(ForeignId window) const {
    static const std::vector<DeliveredMessage> none;
    auto it = windows_.find(window);
    return it == windows_.end() ? none : it->second.received;
}

void HeadlessDesktop::clear(ForeignId window) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.received.clear();
}

void HeadlessDesktop::deliver(ForeignId window, const DeliveredMessage& message) {
    const UINT m = message.message;
    const bool key = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
    if (key && typing_ == Typing::Refused) return;
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.received.push_back(message);
}

bool HeadlessDesktop::describe(ForeignId window, ForeignInfo& out) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    out = it->second.info;
    return true;
}

// The request is recorded even for an unknown window, but the focus moves only to one that exists.
void HeadlessDesktop::activate(ForeignId window, unsigned long userTime) {
    activations_.push_back(Activation{window, userTime});
    if (exists(window)) focused_ = window;
}

// -1 marks a key that was never set, which keeps it apart from a key set to state 0.
int HeadlessDesktop::keyState(WORD virtualKey) {
    auto it = keyStates_.find(virtualKey);
    return it == keyStates_.end() ? -1 : it->second;
}

}  // namespace platform
