// The ring of key events to play, kept in the shared state: at most 39
// events wait (one slot stays free to tell full from empty), and the keys a
// run has pressed are remembered so that none is left down when it ends.
#pragma once

#include "shared_state.h"

#include "platform/win16_types.h"

#include <cstdint>

namespace hotclaw {

// Low word the message, bits 16-23 the virtual key, 24-30 the scan code, bit 31 extended.
std::uint32_t makeKeyEvent(UINT message, BYTE virtualKey, BYTE scanCode, bool extended);
inline UINT eventMessage(std::uint32_t event) { return event & 0xFFFF; }
inline BYTE eventKey(std::uint32_t event) { return static_cast<BYTE>((event >> 16) & 0xFF); }

// Each reads the indices afresh and empties a ring whose indices are out of range.
bool queueEmpty(SharedLayout& s);
// False when the ring is full.
bool pushEvent(SharedLayout& s, std::uint32_t event);
// False when the ring is empty.
bool popEvent(SharedLayout& s, std::uint32_t& event);

// Notes that the event has been played (a key is down or up now).
void notePlayed(SharedLayout& s, std::uint32_t event);
bool anyPressed(const SharedLayout& s);
// Drops what waits and queues a key-up for every key the run left down.
void releasePressed(SharedLayout& s);

}  // namespace hotclaw
