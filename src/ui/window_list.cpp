/*
 * Keeps the handles packed at the front of a fixed array in push order, so that searches need only
 * look at the first count_ entries.
 */
#include "window_list.h"

bool WindowList::push(HWND window) {
    if (!window || count_ >= kCapacity || contains(window)) return false;
    handles_[count_++] = window;
    return true;
}

bool WindowList::remove(HWND window) {
    for (std::size_t i = 0; i < count_; ++i) {
        if (handles_[i] != window) continue;
        // Moves later entries down to keep the order: taking B out of A, B, C leaves A, C.
        for (std::size_t j = i + 1; j < count_; ++j) handles_[j - 1] = handles_[j];
        handles_[--count_] = HWND();
        return true;
    }
    return false;
}

bool WindowList::contains(HWND window) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (handles_[i] == window) return true;
    return false;
}

void WindowList::clear() {
    handles_.fill(HWND());
    count_ = 0;
}
