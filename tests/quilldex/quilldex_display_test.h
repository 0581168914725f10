// The main program's tests on a private X server under a window manager:
// what the program itself opens of the display (the selection, the key
// grabs) reaches that server too, and every test has a UI context of its own.
#pragma once

#include "managed_display_test.h"

#include "ui/ui_context.h"

#include <cstdlib>

namespace quilldex_test {

class QuilldexDisplayTest : public quilltest::ManagedDisplayTest {
protected:
    void SetUp() override {
        ManagedDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        ::setenv("DISPLAY", server_.display().c_str(), 1);
        ::setenv("QUILLERY_DISPLAY", "x11", 1);
        resetUiContext();
    }
    void TearDown() override {
        resetUiContext();
        ManagedDisplayTest::TearDown();
    }
};

}  // namespace quilldex_test
