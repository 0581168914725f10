/*
 * Connects the platform to the fixture's X server and feeds it pointer input through the XTest
 * extension.
 */
#include "managed_display_test.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quilltest {

void ManagedDisplayTest::openDisplay() {
    platform::resetContext();
    std::string why;
    auto b = platform::x11::X11Backend::open(why, server_.display().c_str());
    ASSERT_TRUE(b) << why;
    // Taken before the move, which leaves b without the backend.
    backend_ = b.get();
    platform::user::installDisplay(std::move(b));
}

void ManagedDisplayTest::click(POINT at) {
    Display* d = backend_->connection().display();
    XTestFakeMotionEvent(d, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    // Xlib buffers requests; without the flush the click could stay unsent.
    XFlush(d);
}

}  // namespace quilltest
