// How an object lives with its window: one that ends with its window is
// deleted when the window goes; one that outlives it forgets the handle, and
// takes a window still there with it. Either hears its window from
// WM_NCCREATE on, and a vanished window names no object.
#include "ui/ui_context.h"
#include "ui/window_helpers.h"
#include "ui/window_object.h"

#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::TestDriver;

namespace {

constexpr const char* kClass = "objectwin";

struct Record {
    std::vector<UINT> messages;
    int gone = 0;
};

class Probe : public WindowObject {
public:
    Probe(Record& record, Lifetime lifetime) : WindowObject(lifetime), record_(record) {
        makeWindow(kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, HWND());
    }
    ~Probe() override { ++record_.gone; }

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
        record_.messages.push_back(message);
        return WindowObject::handle(message, wParam, lParam);
    }
    Record& record_;
};

class Other : public WindowObject {
public:
    Other() : WindowObject(Lifetime::OutlivesWindow) {}
};

struct WindowObjectTest : ::testing::Test {
    WindowObjectTest() {
        resetUiContext();
        RegisterAppClass(kClass, WindowObject::procedure);
    }
    ~WindowObjectTest() override { resetUiContext(); }
    TestDriver driver;
    Record record;
};

TEST_F(WindowObjectTest, AnObjectEndingWithItsWindowIsDeletedWhenTheWindowGoes) {
    auto* probe = new Probe(record, WindowObject::Lifetime::EndsWithWindow);
    HWND window = probe->window();
    ASSERT_TRUE(IsWindow(window));
    ASSERT_FALSE(record.messages.empty());
    EXPECT_EQ(record.messages.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(WindowObject::attachedTo(window), probe);
    EXPECT_EQ(WindowObject::attached<Probe>(window), probe);
    EXPECT_EQ(WindowObject::attached<Other>(window), nullptr);
    DestroyWindow(window);
    EXPECT_EQ(record.gone, 1);
    EXPECT_EQ(record.messages.back(), static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(WindowObject::attachedTo(window), nullptr);
}

TEST_F(WindowObjectTest, AnObjectOutlivingItsWindowForgetsItAndTakesALiveOneWithIt) {
    {
        Probe probe(record, WindowObject::Lifetime::OutlivesWindow);
        HWND window = probe.window();
        DestroyWindow(window);
        EXPECT_EQ(record.gone, 0);
        EXPECT_EQ(probe.window(), HWND());
    }
    EXPECT_EQ(record.gone, 1);

    auto probe = std::make_unique<Probe>(record, WindowObject::Lifetime::OutlivesWindow);
    HWND window = probe->window();
    const std::size_t heard = record.messages.size();
    probe.reset();
    EXPECT_FALSE(IsWindow(window));
    // Gone first, it hears nothing of its window's end.
    EXPECT_EQ(record.messages.size(), heard);
}

TEST_F(WindowObjectTest, AWindowOfTheClassWithoutAnObjectIsRefused) {
    EXPECT_FALSE(CreateWindow(kClass, "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
    EXPECT_EQ(WindowObject::attachedTo(HWND()), nullptr);
}

}  // namespace
