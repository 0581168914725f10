// Our other programs on the headless desktop: each a few top-level windows
// named by class and caption that keep what they are posted and sent, and
// can post to this program the way a second program of ours would.
#pragma once

#include "../backend.h"

#include <vector>

namespace platform {

class HeadlessPeers : public BackendPeers {
public:
    // A window of another of our programs (process `pid`).
    PeerAddress addWindow(const std::string& className, const std::string& caption, pid_t pid = 4242);
    void removeWindow(const PeerAddress& window);
    struct Received {
        DeliveredMessage message;
        unsigned long userTime = 0;  // the user's request behind a posted message
    };
    const std::vector<Received>& received(const PeerAddress& window) const;
    // What a sent message returns.
    void setAnswer(LRESULT result) { answer_ = result; }
    // The other program posts to our window of the class (null: any) as
    // PostMessage to a found window would; false when we have none.
    bool postFromPeer(const char* className, UINT message, WPARAM wParam, LPARAM lParam,
                      unsigned long userTime = 0);

    void attach(Finder finder, Receiver receiver, UserTimeTaker taker) override;
    bool find(const char* className, const char* caption, PeerAddress& out) override;
    bool post(const PeerAddress& to, UINT message, WPARAM wParam, LPARAM lParam, unsigned long userTime) override;
    bool send(const PeerAddress& to, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
              int timeoutMs) override;

private:
    struct Simulated {
        PeerAddress address;
        std::string className, caption;
        std::vector<Received> received;
    };
    Simulated* windowAt(const PeerAddress& address);
    std::vector<Simulated> windows_;
    Finder finder_;
    Receiver receiver_;
    UserTimeTaker taker_;
    LRESULT answer_ = 0;
    std::uint32_t next_ = 0;
};

}  // namespace platform
