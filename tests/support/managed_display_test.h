// A test fixture that runs on its own private X server under a window
// manager, with our platform drawing there.
#pragma once

#include "x_server.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/context.h"
#include "platform/user/user_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilltest {

class ManagedDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start(screen_, serverArguments_))
            << "the X11 tests need a private X server: " << server_.why();
        ASSERT_TRUE(server_.startWindowManager()) << server_.why();
        platform::resetContext();
        std::string why;
        auto b = platform::x11::X11Backend::open(why, server_.display().c_str());
        ASSERT_TRUE(b) << why;
        backend_ = b.get();
        platform::user::installDisplay(std::move(b));
    }
    void TearDown() override { platform::resetContext(); }

    XServer server_;
    std::vector<std::string> serverArguments_;  // set before SetUp for a server of another make
    std::string screen_ = "640x480x24";          // set before SetUp for another screen
    platform::x11::X11Backend* backend_ = nullptr;
};

}  // namespace quilltest
