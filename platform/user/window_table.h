// The table of windows: handles are small numbers handed out in turn, so a
// handle that has just gone is not met again soon. Internal to USER.
#pragma once

#include "window_record.h"

#include <map>
#include <memory>

namespace platform::user {

class WindowTable {
public:
    // A new record with a fresh handle; null when all 65535 are in use.
    std::shared_ptr<WindowRecord> add();
    // The live record, or null for a stale or unknown handle.
    WindowRecord* find(HWND hwnd) const;
    std::shared_ptr<WindowRecord> share(HWND hwnd) const;
    void remove(HWND hwnd);
    std::size_t size() const { return windows_.size(); }
    template <class F>
    void forEach(F f) const {
        for (const auto& [handle, record] : windows_) f(*record);
    }

private:
    static constexpr WORD firstHandle = 0x0010;
    static constexpr WORD lastHandle = 0xFFEF;
    std::map<WORD, std::shared_ptr<WindowRecord>> windows_;
    WORD next_ = firstHandle - 1;
};

}  // namespace platform::user
