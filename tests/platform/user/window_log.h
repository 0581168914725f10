// A window class whose procedure writes down every message it gets, so tests
// can compare message order with what window code expects.
#pragma once

#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct LoggedMessage {
    std::string window;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class WindowLog {
public:
    WindowLog();
    ~WindowLog();
    // Registers class "logwin" (and "logdbl" with double clicks) whose windows log.
    static constexpr const char* className = "logwin";
    static constexpr const char* doubleClickClass = "logdbl";

    HWND make(const std::string& name, DWORD style, RECT where, HWND parent = HWND(), WORD id = 0,
              const char* cls = className);
    void name(HWND hwnd, const std::string& name) { names_[hwnd.value] = name; }
    // Messages of interest only, as "window:message" in order.
    std::vector<std::string> only(std::initializer_list<UINT> messages) const;
    std::vector<LoggedMessage> of(const std::string& window, UINT message) const;
    void clear() { entries_.clear(); }
    // Called for each message before DefWindowProc; returning true skips it.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;

    static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::vector<LoggedMessage> entries_;
    std::map<WORD, std::string> names_;
    std::string pendingName_;
    static WindowLog* current_;
};

std::string messageName(UINT message);
