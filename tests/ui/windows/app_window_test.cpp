// The window framework: the object reaches its window through window long 0,
// the mouse hands the hover from window to window, painting goes through
// PaintAppWindow, moveTo keeps the size, and the object goes with its window.
#include "ui/app_window.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"

#include "core/message_catalog.h"
#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::TestDriver;

namespace {

// The fixture and the death test both register this class with AppWindow::procedure, which must
// happen before a window of it is created.
constexpr const char* kClass = "probewin";

// Records what the framework calls.
struct Journal {
    // Entries such as "a enter", in the order the calls came. The tests compare the whole list, so
    // an extra call fails them as surely as a missing one.
    std::vector<std::string> calls;
};

// Made with new and never deleted by the tests: the framework deletes the object when its window
// is destroyed. The journal is held by reference and has to outlive the window, since the
// destructor still writes to it.
class ProbeWindow : public AppWindow {
public:
    // With a parent the window is a visible child placed in the parent's coordinates, without one
    // a popup placed on the screen. The rectangle gives edges, so {10, 20, 110, 70} becomes a
    // window of 100 by 50.
    ProbeWindow(Journal& journal, const char* name, HWND parent, RECT where, COLORREF colour = RGB(0, 0, 255))
        : journal_(journal), name_(name), colour_(colour) {
        DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
        createWindow(kClass, "", style, where.left, where.top, where.right - where.left, where.bottom - where.top,
                     parent);
    }
    // Shows in the journal that the object itself was deleted, which a look at the window handle
    // could not tell.
    ~ProbeWindow() override { journal_.calls.push_back(name_ + " gone"); }
    // The entry is written before the base class runs, so anything the base calls in turn is
    // recorded after it.
    void enter() override {
        journal_.calls.push_back(name_ + " enter");
        AppWindow::enter();
    }
    void leave() override { journal_.calls.push_back(name_ + " leave"); }
    // Fills the client area with one colour that a screen pixel can be compared with, and counts
    // the calls. The brush is deleted at once because each paint makes a new one.
    void paint(HDC dc) override {
        ++paints;
        RECT r;
        GetClientRect(window(), &r);
        HBRUSH brush = CreateSolidBrush(colour_);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    int paints = 0;

private:
    Journal& journal_;
    std::string name_;
    COLORREF colour_;
};

// Held by its creator, as a program holds its main window's object.
class HeldWindow : public AppWindow {
public:
    explicit HeldWindow(Journal& journal) : AppWindow(Lifetime::OutlivesWindow), journal_(journal) {
        createWindow(kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, HWND());
    }
    ~HeldWindow() override { journal_.calls.push_back("held gone"); }
    void paint(HDC) override {}

private:
    Journal& journal_;
};

// Bare: keeps the base paint.
class BareWindow : public AppWindow {
public:
    BareWindow() { createWindow(kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, HWND()); }
};

// The driver is the first member, so the platform is there before the constructor body registers
// the class. Members are destroyed after the destructor body, so the journal is still alive when
// closing the parent deletes the objects.
struct AppWindowTest : ::testing::Test {
    AppWindowTest() {
        resetUiContext();
        RegisterAppClass(kClass, AppWindow::procedure);
        // A plain "static" window, not one of the framework's. It is a popup at 0, 0 without a
        // border, so a child's coordinates in it are also screen coordinates, which the mouse and
        // pixel checks rely on.
        parent = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND(), HMENU(), HINSTANCE(),
                              nullptr);
    }
    ~AppWindowTest() override {
        // The objects go with their windows, which the driver's end would drop unseen.
        if (IsWindow(parent)) DestroyWindow(parent);
        // Comes after the windows have gone, so that nothing they do while closing is left in the
        // context for the next test.
        resetUiContext();
    }
    TestDriver driver;
    Journal journal;
    HWND parent;
};

TEST_F(AppWindowTest, TheObjectIsAttachedAtCreationAndTheCreatingSlotIsFreedAgain) {
    auto* a = new ProbeWindow(journal, "a", parent, RECT{10, 20, 110, 70});
    ASSERT_TRUE(IsWindow(a->window()));
    EXPECT_EQ(AppWindow::fromWindow(a->window()), a);
    EXPECT_EQ(GetWindowLong(a->window(), 0), reinterpret_cast<LONG_PTR>(a));
    // Null again once the window stands, so a later creation cannot pick up this object by
    // mistake.
    EXPECT_EQ(uiContext().creatingWindow, nullptr);
    EXPECT_EQ(a->rect().left, 10);
    EXPECT_EQ(a->rect().bottom, 70);
    // A window of the class made without an object is refused, not run on a stale one.
    EXPECT_FALSE(CreateWindow(kClass, "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
}

TEST_F(AppWindowTest, TheMouseHandsTheHoverOnAndOnlyAChangeCallsEnter) {
    auto* a = new ProbeWindow(journal, "a", parent, RECT{0, 0, 100, 100});
    auto* b = new ProbeWindow(journal, "b", parent, RECT{200, 0, 300, 100});
    driver.runUntilIdle();
    // Both moves stay inside a, and the journal below holds a single "a enter" for them.
    driver.moveMouse(POINT{50, 50});
    driver.moveMouse(POINT{60, 50});
    driver.runUntilIdle();
    EXPECT_EQ(uiContext().hoverWindow, a);
    // x = 250 lies in b, which covers 200 to 300.
    driver.moveMouse(POINT{250, 50});
    driver.runUntilIdle();
    EXPECT_EQ(uiContext().hoverWindow, b);
    // The new window is entered before the old one is told to leave. Code in leave() therefore
    // runs when the hover has already moved on.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a enter", "b enter", "a leave"}));
    // The hover goes with its window, and no one is told to leave later.
    DestroyWindow(b->window());
    EXPECT_EQ(uiContext().hoverWindow, nullptr);
    journal.calls.clear();
    driver.moveMouse(POINT{50, 50});
    driver.runUntilIdle();
    // With no hover window left, a is entered as if for the first time, and no "b leave" comes for
    // the deleted object.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a enter"}));
}

TEST_F(AppWindowTest, DestroyingTheParentDeletesEveryObjectAndFreesItsListEntry) {
    auto* a = new ProbeWindow(journal, "a", parent, RECT{0, 0, 100, 100});
    auto* top = new ProbeWindow(journal, "top", HWND(), RECT{300, 300, 350, 350});
    // The handles are copied while the objects live. After DestroyWindow the objects are deleted,
    // and asking them for their window would read freed memory.
    HWND topWindow = top->window();
    windowList().push(parent);
    windowList().push(topWindow);
    HWND child = a->window();
    // Destroying a parent destroys its children too, so a goes without a call of its own, while
    // top has no parent and stays.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a gone"}));
    DestroyWindow(topWindow);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"a gone", "top gone"}));
    EXPECT_FALSE(windowList().contains(topWindow));
}

TEST_F(AppWindowTest, AHeldObjectOutlivesItsWindowAndLeavesTheListsAllTheSame) {
    auto held = std::make_unique<HeldWindow>(journal);
    HWND window = held->window();
    windowList().push(window);
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(uiContext().hoverWindow, held.get());
    DestroyWindow(window);
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_EQ(held->window(), HWND());
    EXPECT_EQ(uiContext().hoverWindow, nullptr);
    EXPECT_FALSE(windowList().contains(window));
    held.reset();
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"held gone"}));
}

TEST_F(AppWindowTest, PaintingOnWmPaintAndOutsideItDrawsTheObject) {
    auto* a = new ProbeWindow(journal, "a", parent, RECT{10, 10, 60, 60}, RGB(0, 0, 255));
    driver.runUntilIdle();
    EXPECT_GE(a->paints, 1);
    // The point 30, 30 lies inside the child, which covers 10 to 60 both ways.
    EXPECT_EQ(driver.screenPixel(30, 30), RGB(0, 0, 255));
    int before = a->paints;
    // A message other than WM_PAINT stands for painting outside the paint cycle. The count rises
    // within the call, with no message loop run in between.
    PaintAppWindow(a->window(), WM_MOUSEMOVE);
    EXPECT_EQ(a->paints, before + 1);
    // A window that is not the framework's is left alone.
    PaintAppWindow(parent, WM_PAINT);
}

TEST_F(AppWindowTest, MoveToKeepsTheSizeInTheParentsCoordinates) {
    auto* a = new ProbeWindow(journal, "a", parent, RECT{10, 20, 110, 70});
    // The size of 100 by 50 is kept, so the right edge becomes 150 + 100 = 250 and the bottom 5 +
    // 50 = 55.
    a->moveTo(150, 5);
    RECT r = a->rect();
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 250);
    EXPECT_EQ(r.bottom, 55);
    RECT onScreen;
    GetWindowRect(a->window(), &onScreen);
    EXPECT_EQ(onScreen.left, 150);
    EXPECT_EQ(onScreen.right - onScreen.left, 100);
    EXPECT_EQ(onScreen.bottom - onScreen.top, 50);
}

// Works without the fixture: driver, catalogue and class are made in the child process. The
// catalogue is in place before the window exists, and running until idle delivers the first
// WM_PAINT, which reaches the base paint because BareWindow does not override it.
TEST(AppWindowDeath, TheBasePaintIsAnInternalError) {
    EXPECT_DEATH(
        {
            TestDriver driver;
            static auto* catalog = new MessageCatalog(std::string(QUILL_SOURCE_DIR) +
                                                      "/tests/ui/draw/fixtures/internal_error.dat");
            catalog->setTitle("ui_windows test");
            catalog->becomeProgramCatalog();
            RegisterAppClass(kClass, AppWindow::procedure);
            new BareWindow();
            driver.runUntilIdle();
        },
        "Internal error: wins, line 103\\.");
}

}  // namespace
