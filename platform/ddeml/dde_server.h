// A service reachable through DDE inside this platform: the built-in
// "PROGMAN", or one a test registers (platform/ddeml/dde_state.h).
#pragma once

#include <string>

namespace platform {

enum class DdeExecuteResult { Processed, NotProcessed, Busy, TimedOut };

class DdeServer {
public:
    virtual ~DdeServer() = default;
    // Whether a conversation on this topic is accepted now; an empty topic
    // asks for the server's default one.
    virtual bool acceptsConnection(const std::string& topic) = 0;
    virtual DdeExecuteResult execute(const std::string& topic, const std::string& command) = 0;
};

}  // namespace platform
