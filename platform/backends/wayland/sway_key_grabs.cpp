/*
 * Turns keys into sway bindings, and sway's binding events back into key messages for a hook. A
 * grab registers two bindings whose command carries the key, modifiers and direction as text;
 * dispatch() reads that text from an event, checks it against the grabbed keys and calls the hook.
 * Commands and events share one connection, so events that come during a command wait for the next
 * dispatch(). The list of grabbed keys must match what sway holds, for the destructor takes back
 * just what is in it.
 */
#include "sway_key_grabs.h"

#include "json_value.h"

#include "../../win16_keys.h"

#include <algorithm>
#include <cstdio>

namespace platform::wayland {

namespace {

constexpr char kMark[] = "quillery-key";
constexpr WORD kF24 = VK_F1 + 23;

// F1 to F10 lie in a row in the PC scan codes, F11 and F12 apart from them: F5 gives 0x3B + 4 =
// 0x3F. Other keys get 0.
BYTE scanCodeOf(WORD vk) {
    if (vk >= VK_F1 && vk <= VK_F10) return static_cast<BYTE>(0x3B + (vk - VK_F1));
    if (vk == VK_F11) return 0x57;
    if (vk == VK_F12) return 0x58;
    return 0;
}

}  // namespace

SwayKeyGrabs::SwayKeyGrabs(std::unique_ptr<SwayIpc> events, Replayer replayer)
    : ipc_(std::move(events)), replayer_(std::move(replayer)) {
    std::string reply;
    ipc_->request(SwayIpc::Subscribe, "[\"binding\"]", reply);
}

SwayKeyGrabs::~SwayKeyGrabs() {
    // Bindings outlive us in sway: each is taken back, or the key stays dead.
    for (const Grabbed& g : keys_) unbind(g.virtualKey, g.modifiers);
}

std::string SwayKeyGrabs::comboOf(WORD vk, unsigned modifiers) {
    std::string key;
    if (vk >= VK_F1 && vk <= kF24) key = "F" + std::to_string(vk - VK_F1 + 1);
    else if (vk >= 'A' && vk <= 'Z') key = std::string(1, static_cast<char>(vk - 'A' + 'a'));
    else if (vk >= '0' && vk <= '9') key = std::string(1, static_cast<char>(vk));
    else return {};
    std::string combo;
    if (modifiers & Shift) combo += "Shift+";
    if (modifiers & Control) combo += "Ctrl+";
    if (modifiers & Alt) combo += "Mod1+";
    return combo + key;
}

std::string SwayKeyGrabs::markOf(WORD vk, unsigned modifiers, bool release) {
    return std::string(kMark) + " " + std::to_string(vk) + " " + std::to_string(modifiers) + (release ? " up" : " down");
}

bool SwayKeyGrabs::readMark(const std::string& command, WORD& vk, unsigned& modifiers, bool& release) {
    unsigned key = 0, mods = 0;
    char state[8] = {};
    char mark[sizeof kMark + 1] = {};
    int end = 0;
    // %n is not counted in the result, so four fields make a match, and end shows whether text is
    // left over. The mark is read up to one character longer than kMark, so a longer word is not
    // taken for it.
    if (std::sscanf(command.c_str(), "nop %13s %u %u %5s%n", mark, &key, &mods, state, &end) != 4) return false;
    if (std::string(mark) != kMark || key > 0xFF || mods > 7 || static_cast<std::size_t>(end) != command.size())
        return false;
    std::string s = state;
    if (s != "up" && s != "down") return false;
    vk = static_cast<WORD>(key);
    modifiers = mods;
    release = s == "up";
    return true;
}

bool SwayKeyGrabs::bind(WORD vk, unsigned modifiers, std::string& why) {
    const std::string combo = comboOf(vk, modifiers);
    if (combo.empty()) {
        why = "sway has no name for key " + std::to_string(vk);
        return false;
    }
    if (!ipc_->run("bindsym --no-repeat --no-warn " + combo + " nop " + markOf(vk, modifiers, false), why))
        return false;
    // Sway keeps the release binding apart from the press. If it is refused the press binding goes
    // again, or the key would be taken with no entry in keys_ to free it.
    if (!ipc_->run("bindsym --release --no-warn " + combo + " nop " + markOf(vk, modifiers, true), why)) {
        std::string ignored;
        ipc_->run("unbindsym " + combo, ignored);
        return false;
    }
    return true;
}

void SwayKeyGrabs::unbind(WORD vk, unsigned modifiers) {
    const std::string combo = comboOf(vk, modifiers);
    std::string ignored;
    ipc_->run("unbindsym " + combo, ignored);
    ipc_->run("unbindsym --release " + combo, ignored);
}

bool SwayKeyGrabs::grab(WORD vk, unsigned modifiers, std::string& why) {
    modifiers &= Shift | Control | Alt;
    for (const Grabbed& g : keys_)
        if (g.virtualKey == vk && g.modifiers == modifiers) return true;
    if (!bind(vk, modifiers, why)) return false;
    keys_.push_back(Grabbed{vk, modifiers});
    return true;
}

void SwayKeyGrabs::ungrab(WORD vk, unsigned modifiers) {
    modifiers &= Shift | Control | Alt;
    auto it = std::find_if(keys_.begin(), keys_.end(),
                           [&](const Grabbed& g) { return g.virtualKey == vk && g.modifiers == modifiers; });
    if (it == keys_.end()) return;
    keys_.erase(it);
    unbind(vk, modifiers);
}

void SwayKeyGrabs::dispatch() {
    std::uint32_t type = 0;
    std::string payload;
    while (ipc_->nextEvent(type, payload)) {
        if (type != SwayIpc::kBindingEvent) continue;
        JsonValue event;
        if (!JsonValue::parse(payload, event) || event["change"].string() != "run") continue;
        WORD vk = 0;
        unsigned modifiers = 0;
        bool release = false;
        if (!readMark(event["binding"]["command"].string(), vk, modifiers, release)) continue;
        // An event kept from before an ungrab() can still name a key that is no longer ours.
        if (std::none_of(keys_.begin(), keys_.end(),
                         [&](const Grabbed& g) { return g.virtualKey == vk && g.modifiers == modifiers; }))
            continue;
        // Laid out as in Windows key messages: repeat count 1 in the low word, scan code from bit
        // 16, bit 31 on release. F5 gives 0x003F0001 down and 0x803F0001 up.
        LPARAM data = 1 | (static_cast<LPARAM>(scanCodeOf(vk)) << 16);
        if (release) data |= static_cast<LPARAM>(1) << 31;
        bool keep = hook_ ? hook_(vk, data) : false;
        // With no hook set, keys are passed on. Only the press is replayed, since the replayer
        // types the whole stroke and the release event would type it twice.
        if (!keep && !release && replayer_) {
            // Sway took the key; the window that should have had it gets it now.
            unbind(vk, modifiers);
            replayer_(vk, modifiers);
            std::string why;
            bind(vk, modifiers, why);
        }
    }
}

}  // namespace platform::wayland
