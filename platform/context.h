// The platform's process-wide state, kept in one object. Internal to the platform.
//
// What the platform itself makes global (the window table, the queue, focus,
// GDI objects, open modules, DDE conversations) lives here, one area per part
// of the layer. Each area defines its own state type deriving from AreaState
// and reaches it with context().area<T>(Area::X). Tests call resetContext() to
// start from nothing.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

namespace platform {

struct AreaState {
    virtual ~AreaState() = default;
};

// Destroyed in reverse order: windows go before the GDI objects they hold.
// Alerts: the message box, beep and fatal-exit handlers (set by the window layer and by tests).
// Controls: the objects behind control and dialog windows.
enum class Area { Kernel, Gdi, User, Backend, Controls, Dialogs, Lz, Dde, Alerts, Menus, Hooks, Count };

class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { clear(); }

    template <class T>
    T& area(Area which) {
        auto& slot = areas_[static_cast<std::size_t>(which)];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }
    bool has(Area which) const { return areas_[static_cast<std::size_t>(which)] != nullptr; }

    // What a library above the platform keeps for the whole program (the
    // screen's metrics, the program's message catalogue), by a name of its
    // own, so that a fresh context starts those afresh too. Gone first.
    template <class T>
    T& programPart(const std::string& name) {
        auto& slot = parts_[name];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }
    // Null when the part was never made (or the context was cleared since).
    template <class T>
    T* findProgramPart(const std::string& name) {
        auto it = parts_.find(name);
        return it == parts_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    void clear() {
        parts_.clear();
        for (std::size_t i = areas_.size(); i-- > 0;) areas_[i].reset();
    }

private:
    std::array<std::unique_ptr<AreaState>, static_cast<std::size_t>(Area::Count)> areas_;
    std::map<std::string, std::unique_ptr<AreaState>> parts_;
};

Context& context();
void resetContext();

}  // namespace platform
