#include "wayland_desktop.h"

#include "../../win16_keys.h"
#include "../x11/x11_keymap.h"

#include <chrono>
#include <thread>

namespace platform::wayland {

static_assert(unsigned(KeyStroke::Shift) == unsigned(x11::TypedKeys::Shift) &&
              unsigned(KeyStroke::Control) == unsigned(x11::TypedKeys::Control) &&
              unsigned(KeyStroke::Alt) == unsigned(x11::TypedKeys::Alt));

namespace {

// As on X: the window must hold the keyboard within a second.
constexpr int kFocusWaitMs = 1000;
constexpr int kFocusPollMs = 20;

std::uint32_t keysymOfVirtualKey(WORD vk) {
    if (vk == VK_SHIFT) return 0xffe1;    // Shift_L
    if (vk == VK_CONTROL) return 0xffe3;  // Control_L
    if (vk == VK_MENU) return 0xffe9;     // Alt_L
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return vk;
    return static_cast<std::uint32_t>(x11::X11Keymap::keysymOfVirtualKey(vk));
}

}  // namespace

WaylandDesktop::WaylandDesktop(BackendDesktop& xwayland, std::unique_ptr<SwayIpc> queries,
                               std::function<KeyTyper*()> keyboard)
    : xwayland_(xwayland), ipc_(std::move(queries)), keyboard_(std::move(keyboard)) {}

bool WaylandDesktop::tree(JsonValue& out) {
    std::string reply;
    return ipc_ && ipc_->request(SwayIpc::GetTree, "", reply) && JsonValue::parse(reply, out);
}

const JsonValue* WaylandDesktop::findNode(const JsonValue& node, double id) {
    if (node["id"].number() == id && node["type"].string() != "root") return &node;
    for (const char* list : {"nodes", "floating_nodes"})
        for (const JsonValue& child : node[list].items())
            if (const JsonValue* found = findNode(child, id)) return found;
    return nullptr;
}

const JsonValue* WaylandDesktop::findFocused(const JsonValue& node) {
    if (node["focused"].boolean()) return &node;
    for (const char* list : {"nodes", "floating_nodes"})
        for (const JsonValue& child : node[list].items())
            if (const JsonValue* found = findFocused(child)) return found;
    return nullptr;
}

ForeignId WaylandDesktop::focused() {
    if (!ipc_) {
        // No X window holds the keyboard: a native one does.
        const ForeignId x = xwayland_.focused();
        return x ? x : kUnnamed;
    }
    JsonValue root;
    if (!tree(root)) return 0;
    const JsonValue* node = findFocused(root);
    if (!node || ((*node)["type"].string() != "con" && (*node)["type"].string() != "floating_con")) return 0;
    if ((*node)["shell"].string() == "xwayland") return xwayland_.focused();
    const auto id = static_cast<ForeignId>((*node)["id"].number());
    return id && !(id & kNative) ? (id | kNative) : 0;
}

bool WaylandDesktop::exists(ForeignId window) {
    if (!isNative(window)) return xwayland_.exists(window);
    if (!ipc_) return window == kUnnamed;
    JsonValue root;
    return tree(root) && findNode(root, window & ~kNative) != nullptr;
}

bool WaylandDesktop::describe(ForeignId window, ForeignInfo& out) {
    if (!isNative(window)) return xwayland_.describe(window, out);
    if (!ipc_) {
        out = ForeignInfo{};
        out.visible = true;
        return window == kUnnamed;
    }
    JsonValue root;
    if (!tree(root)) return false;
    const JsonValue* node = findNode(root, window & ~kNative);
    if (!node) return false;
    // Titles are UTF-8; the platform's are Latin-1, as the X side gives them.
    std::string latin1;
    const std::string& title = (*node)["name"].string();
    for (std::size_t i = 0; i < title.size(); ++i) {
        auto c = static_cast<unsigned char>(title[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < title.size()) {
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(title[++i]) & 0x3Fu);
            latin1 += code < 0x100 ? static_cast<char>(code) : '?';
        } else {
            latin1 += '?';
            while (i + 1 < title.size() && (static_cast<unsigned char>(title[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    out.title = latin1;
    out.className = (*node)["app_id"].string();
    const JsonValue& r = (*node)["rect"];
    out.where = RECT{static_cast<LONG>(r["x"].number()), static_cast<LONG>(r["y"].number()),
                     static_cast<LONG>(r["x"].number() + r["width"].number()),
                     static_cast<LONG>(r["y"].number() + r["height"].number())};
    out.visible = (*node)["visible"].boolean();
    return true;
}

void WaylandDesktop::activate(ForeignId window, unsigned long userTime) {
    if (!isNative(window)) {
        xwayland_.activate(window, userTime);
        focusXWindow(window);
        return;
    }
    std::string why;
    // Through a portal nothing can ask for it: the desktop gives the keyboard
    // back to the window that had it once ours are hidden.
    if (ipc_) ipc_->run("[con_id=" + std::to_string(window & ~kNative) + "] focus", why);
}

void WaylandDesktop::focusXWindow(unsigned long xWindow) {
    std::string why;
    if (ipc_) ipc_->run("[id=" + std::to_string(xWindow) + "] focus", why);
}

const JsonValue* WaylandDesktop::findXWindow(const JsonValue& node, double xWindow) {
    if (node["window"].number() == xWindow && node["shell"].string() == "xwayland") return &node;
    for (const char* list : {"nodes", "floating_nodes"})
        for (const JsonValue& child : node[list].items())
            if (const JsonValue* found = findXWindow(child, xWindow)) return found;
    return nullptr;
}

bool WaylandDesktop::placeXWindow(unsigned long xWindow, const RECT& where) {
    JsonValue root;
    if (!ipc_ || !tree(root)) return false;
    const JsonValue* node = findXWindow(root, static_cast<double>(xWindow));
    if (!node) return false;
    const JsonValue& r = (*node)["rect"];
    if ((*node)["type"].string() == "floating_con" && (*node)["border"].string() == "none" &&
        r["x"].number() == where.left && r["y"].number() == where.top &&
        r["width"].number() == where.right - where.left && r["height"].number() == where.bottom - where.top)
        return true;
    std::string why;
    ipc_->run("[id=" + std::to_string(xWindow) + "] floating enable, border none, resize set " +
                  std::to_string(where.right - where.left) + " " + std::to_string(where.bottom - where.top) +
                  ", move absolute position " + std::to_string(where.left) + " " + std::to_string(where.top),
              why);
    return false;
}

bool WaylandDesktop::focusedIs(ForeignId window) {
    if (!ipc_) return focused() == window;
    JsonValue root;
    if (!tree(root)) return false;
    const JsonValue* node = findFocused(root);
    return node && static_cast<ForeignId>((*node)["id"].number()) == (window & ~kNative);
}

void WaylandDesktop::deliver(ForeignId window, const DeliveredMessage& m) {
    const bool key = m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR;
    if (!isNative(window)) {
        if (key) lastNative_ = false;
        xwayland_.deliver(window, m);
        return;
    }
    if (key) lastNative_ = true;
    if (window != pendingWindow_) {
        flush();
        pendingWindow_ = window;
        keys_.reset();
    }
    std::vector<x11::TypedKeys::Key> typed;
    keys_.take(m, typed);
    // The bits are the same: Shift 1, Ctrl 2, Alt 4.
    for (const x11::TypedKeys::Key& k : typed) pending_.push_back(KeyStroke{static_cast<std::uint32_t>(k.keysym), k.modifiers});
}

bool WaylandDesktop::flush() {
    if (pending_.empty() || !pendingWindow_) return true;
    std::vector<KeyStroke> strokes;
    strokes.swap(pending_);
    if (!focusedIs(pendingWindow_)) {
        activate(pendingWindow_, 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFocusWaitMs);
        while (!focusedIs(pendingWindow_)) {
            if (std::chrono::steady_clock::now() >= until) {
                why_ = "the window did not take the keyboard";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kFocusPollMs));
        }
    }
    KeyTyper* keyboard = keyboard_ ? keyboard_() : nullptr;
    if (!keyboard || !keyboard->type(strokes)) {
        why_ = "the desktop took no typing from us";
        native_ = Typing::Refused;
        return false;
    }
    native_ = Typing::Allowed;
    why_.clear();
    return true;
}

int WaylandDesktop::keyState(WORD vk) {
    if (shortcutModifiers_ >= 0 && (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)) {
        const unsigned bit = vk == VK_SHIFT ? BackendKeyGrabs::Shift : vk == VK_CONTROL ? BackendKeyGrabs::Control
                                                                                        : BackendKeyGrabs::Alt;
        return (static_cast<unsigned>(shortcutModifiers_) & bit) ? 0x80 : 0;
    }
    return xwayland_.keyState(vk);
}

bool WaylandDesktop::playKey(bool down, WORD virtualKey, bool extended) {
    if (!isNative(focused())) {
        lastNative_ = false;
        return xwayland_.playKey(down, virtualKey, extended);
    }
    lastNative_ = true;
    KeyTyper* keyboard = keyboard_ ? keyboard_() : nullptr;
    if (!keyboard) {
        // Not ours to play: the key would only reach our own windows.
        native_ = Typing::Refused;
        return true;
    }
    std::uint32_t sym = keysymOfVirtualKey(virtualKey);
    return sym && keyboard->key(sym, down);
}

}  // namespace platform::wayland
