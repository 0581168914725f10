// The program's open top-level windows, as a stack: entry 0 is the main
// window. It serves UM_RAISE, which the main window hands on to every other
// entry. Each window takes its own handle out when it goes, since windows
// (tips above all) close out of stack order; a push past the last entry is
// not stored.
#pragma once

#include "platform/win16.h"

#include <array>
#include <cstddef>
#include <cstdint>

class WindowList {
public:
    static constexpr std::size_t kCapacity = 10;

    // False when the list is full (the handle is then not kept) or the
    // handle is already listed.
    bool push(HWND window);
    // Takes the handle out wherever it stands; false when it was not listed.
    bool remove(HWND window);
    bool contains(HWND window) const;
    std::uint16_t count() const { return count_; }
    HWND at(std::size_t index) const { return index < count_ ? handles_[index] : HWND(); }
    void clear();

private:
    std::array<HWND, kCapacity> handles_{};
    std::uint16_t count_ = 0;
};
