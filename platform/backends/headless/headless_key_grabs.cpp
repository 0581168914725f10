/*
 * Keeps a list of taken keys and plays a key press through it. A press on a taken key is offered
 * to the hook, and one that is not kept goes to the focused simulated window as a key down and key
 * up.
 */
#include "headless_key_grabs.h"

#include "../../win16_keys.h"

#include <algorithm>

namespace platform {

bool HeadlessKeyGrabs::grabbed(WORD virtualKey, unsigned modifiers) const {
    return std::find(keys_.begin(), keys_.end(), Key{virtualKey, modifiers & 7}) != keys_.end();
}

bool HeadlessKeyGrabs::grab(WORD virtualKey, unsigned modifiers, std::string& why) {
    // Only the low three modifier bits count, so 0x0A and 2 name the same grab.
    Key k{virtualKey, modifiers & 7};
    if (std::find(elsewhere_.begin(), elsewhere_.end(), k) != elsewhere_.end()) {
        why = "another program has taken this key";
        return false;
    }
    // Grabbing twice stores one entry.
    if (!grabbed(k.virtualKey, k.modifiers)) keys_.push_back(k);
    return true;
}

void HeadlessKeyGrabs::ungrab(WORD virtualKey, unsigned modifiers) {
    keys_.erase(std::remove(keys_.begin(), keys_.end(), Key{virtualKey, modifiers & 7}), keys_.end());
}

bool HeadlessKeyGrabs::press(WORD virtualKey, unsigned modifiers, BYTE scanCode, bool extended,
                             unsigned long time) {
    // Repeat count 1 sits in the low word, the scan code from bit 16: 0x1E gives 0x001E0001, or
    // 0x011E0001 when extended.
    LPARAM data = 1 | (static_cast<LPARAM>(scanCode) << 16);
    if (extended) data |= static_cast<LPARAM>(1) << 24;
    const LPARAM released = data | (static_cast<LPARAM>(1) << 31);
    bool kept = false;
    if (grabbed(virtualKey, modifiers)) {
        // Set before the hook runs, so lastTime() already gives this press inside it.
        lastTime_ = time;
        kept = hook_ && hook_(virtualKey, data);
        // The release of a kept press comes to the grab too; a passed-on one does not.
        if (kept) hook_(virtualKey, released);
    }
    if (!kept) {
        // Replayed to the program with the keyboard, as if nobody had looked.
        if (ForeignId to = desktop_.focused()) {
            desktop_.deliver(to, DeliveredMessage{WM_KEYDOWN, virtualKey, data, false});
            desktop_.deliver(to, DeliveredMessage{WM_KEYUP, virtualKey, released, false});
        }
    }
    return kept;
}

}  // namespace platform
