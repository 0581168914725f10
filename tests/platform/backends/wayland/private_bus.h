// A session bus of the test's own (dbus-daemon --session), named to the
// program in DBUS_SESSION_BUS_ADDRESS, ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    std::string why_;
};
