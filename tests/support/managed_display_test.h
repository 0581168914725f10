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
        openDisplay();
    }
    void TearDown() override { platform::resetContext(); }

    // Our display on the server, opened afresh (again after a change of the
    // server's resources, say).
    void openDisplay();
    // A click of the real pointer's left button at a screen point.
    void click(POINT at);

    XServer server_;
    std::vector<std::string> serverArguments_;  // set before SetUp for a server of another make
    std::string screen_ = "640x480x24";          // set before SetUp for another screen
    platform::x11::X11Backend* backend_ = nullptr;
};

}  // namespace quilltest
