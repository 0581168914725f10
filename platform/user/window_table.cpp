#include "window_table.h"

namespace platform::user {

std::shared_ptr<WindowRecord> WindowTable::add() {
    if (windows_.size() >= static_cast<std::size_t>(lastHandle - firstHandle + 1)) return nullptr;
    // Below 0x10 and near 0xFFFF lie the special values of SetWindowPos
    // (HWND_BOTTOM is 1, HWND_TOPMOST is -1); no window takes them.
    do {
        next_ = static_cast<WORD>(next_ + 1);
        if (next_ < firstHandle || next_ > lastHandle) next_ = firstHandle;
    } while (windows_.count(next_) != 0);
    auto record = std::make_shared<WindowRecord>();
    record->handle = HWND(next_);
    windows_[next_] = record;
    return record;
}

WindowRecord* WindowTable::find(HWND hwnd) const {
    auto it = windows_.find(hwnd.value);
    return it == windows_.end() || it->second->destroyed ? nullptr : it->second.get();
}

std::shared_ptr<WindowRecord> WindowTable::share(HWND hwnd) const {
    auto it = windows_.find(hwnd.value);
    return it == windows_.end() ? nullptr : it->second;
}

void WindowTable::remove(HWND hwnd) { windows_.erase(hwnd.value); }

}  // namespace platform::user
