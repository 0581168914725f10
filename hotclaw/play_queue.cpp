/*
 * Packs key events into 32-bit words and passes them through the shared ring, pushed at writeIndex
 * and popped at readIndex. Played events update a bitmap of keys still down, from which
 * releasePressed builds the closing key-ups. Nothing here locks, so the caller must hold the
 * shared state's mutex.
 */
#include "play_queue.h"

#include "platform/user/user_constants.h"

namespace hotclaw {

// Message 0x0100, key 0x41 and scan code 0x1E, extended, give 0x9E410100.
std::uint32_t makeKeyEvent(UINT message, BYTE virtualKey, BYTE scanCode, bool extended) {
    return (message & 0xFFFFu) | (static_cast<std::uint32_t>(virtualKey) << 16) |
           (static_cast<std::uint32_t>(scanCode & 0x7F) << 24) | (extended ? 0x80000000u : 0u);
}

bool queueEmpty(SharedLayout& s) {
    repairQueue(s);
    return s.readIndex == s.writeIndex;
}

bool pushEvent(SharedLayout& s, std::uint32_t event) {
    repairQueue(s);
    // With writeIndex 39 the next slot is 0; if readIndex is 0 too, the ring is full.
    const std::uint32_t next = (s.writeIndex + 1) % kQueueSlots;
    if (next == s.readIndex) return false;
    s.queue[s.writeIndex] = event;
    s.writeIndex = next;
    return true;
}

bool popEvent(SharedLayout& s, std::uint32_t& event) {
    repairQueue(s);
    if (s.readIndex == s.writeIndex) return false;
    event = s.queue[s.readIndex];
    s.readIndex = (s.readIndex + 1) % kQueueSlots;
    return true;
}

void notePlayed(SharedLayout& s, std::uint32_t event) {
    const BYTE key = eventKey(event);
    const std::uint32_t bit = 1u << (key % 32);
    const UINT message = eventMessage(event);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) s.pressed[key / 32] |= bit;
    else if (message == WM_KEYUP || message == WM_SYSKEYUP) s.pressed[key / 32] &= ~bit;
}

bool anyPressed(const SharedLayout& s) {
    for (const std::uint32_t word : s.pressed)
        if (word) return true;
    return false;
}

void releasePressed(SharedLayout& s) {
    // Emptied first, so the key-ups have all 39 places; the pressed bits stay set until notePlayed
    // sees each key-up.
    s.readIndex = s.writeIndex = 0;
    for (int key = 0; key < 256; ++key)
        if (s.pressed[key / 32] & (1u << (key % 32)))
            if (!pushEvent(s, makeKeyEvent(WM_KEYUP, static_cast<BYTE>(key), 0, false))) break;
}

}  // namespace hotclaw
