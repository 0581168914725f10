// The program on a scaled desktop: the same screen at twice the pixels and
// twice the dpi shows every element twice as large, and clicks land where the
// elements are drawn.
#include "quilldex_fixture.h"
#include "explain_window.h"
#include "function_window.h"
#include "call_line/alternatives_list.h"
#include "call_line/text_line_window.h"

#include "platform/gdi/display_dc.h"
#include "platform/user/display_scale.h"
#include "ui/push_button_bar.h"

#include "screen_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace quilldex_test;

namespace {

const std::vector<Record> kRecords = {
    {"SetPixel",
     "[@Key]SetPixel\n[@Failtest]!\n[@Includes]<windows.h>\n[@Arg]BOOL@@nonzero when the pixel was set\n"
     "[@Arg]int@x@the column\n[@Arg]int@y@the row\n"},
    {"GetDC", "[@Key]GetDC\n[@Arg]HDC@@the context\n[@Arg]HWND@hwnd@the window\n"},
    {"ShowWindow",
     "[@Key]ShowWindow\n[@Includes]<windows.h>\n[@Version]3.1\n[@Arg]BOOL@@nonzero when it was visible\n"
     "[@Arg]HWND@hwnd@the window to show\n[@Or]HWND_DESKTOP the desktop\n"
     "[@Arg]int@nCmdShow@how it is shown\n[@Or]SW_HIDE hidden\n[@Or]SW_SHOW shown\n[@Or]SW_NORMAL as it was\n"},
};

constexpr SIZE kScreen{1280, 800};
SIZE screenAt(int factor) { return SIZE{kScreen.cx * factor, kScreen.cy * factor}; }
constexpr platform::gdi::Pixel kTeal = 0x008080;       // the current slot's highlight
constexpr platform::gdi::Pixel kLightGray = 0xC0C0C0;  // the face of a slot's button
constexpr platform::gdi::Pixel kBlack = 0x000000;      // the explain arrow

// Where a test run asks for pictures (QUILL_SHOT_DIR), the screen as drawn.
void keepShot(platform::TestDriver& driver, const std::string& name) {
    if (const char* dir = std::getenv("QUILL_SHOT_DIR"))
        platform::gdi::writePng(driver.screen(), std::string(dir) + "/" + name + ".png");
    if (const char* dir = std::getenv("QUILL_SHOT_CROP"))
        platform::gdi::writePng(driver.screen(), RECT{0, 0, 1100, 700}, std::string(dir) + "/" + name + "-crop.png");
}

HWND openFromEditor(QuilldexFixture& f, const std::string& name) {
    HWND editor = f.driver.createForeignWindow("Notepad", "notes.c - Editor", RECT{0, 0, 300, 200});
    f.driver.activate(editor);
    f.driver.runUntilIdle();
    f.startApp("/b");
    f.enter(name);
    return editor;
}

RECT rectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// What the function window shows with one slot current.
struct SlotLook {
    RECT highlight{};  // the slot's teal
    RECT arrow{};      // the explain arrow's black
    RECT explain{};    // the explain window
    RECT buttons{};    // the faces of the slots' drop-down buttons
};

struct Look {
    int rowPitch = 0;
    RECT field{};  // the lookup box's field and its rows
    RECT rows{};
    RECT main{};
    RECT function{};
    RECT line{};
    std::vector<RECT> buttons;
    std::vector<SlotLook> slots;
    RECT offered{};  // the drop-down list of offered values
    int offeredPitch = 0;
};

SlotLook slotLook(QuilldexFixture& g, FunctionWindow& w) {
    SlotLook look;
    const platform::gdi::Surface screen = g.driver.screen();
    const RECT line = rectOf(w.line()->window());
    look.highlight = colourBox(screen, line, kTeal);
    look.buttons = colourBox(screen, line, kLightGray);
    look.explain = rectOf(w.explainWindow()->window());
    const RECT function = rectOf(w.window());
    // Between the call line's frame and the explain window only the arrow is black.
    look.arrow = colourBox(screen,
                           RECT{function.left, line.bottom + 2 * platform::gdi::lineWidth(), function.right,
                                look.explain.top},
                           kBlack);
    return look;
}

Look lookAt(int factor) {
    Look look;
    QuilldexFixture f(kRecords, true, screenAt(factor), factor);
    f.startApp();
    // The lookup box fills the client; its list shows the rows.
    HWND combo = GetWindow(f.app->mainWindow(), GW_CHILD);
    for (HWND child = GetWindow(combo, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassName(child, cls, sizeof cls);
        if (std::string(cls) != "Edit" && std::string(cls) != "edit") {
            look.rowPitch = static_cast<int>(SendMessage(child, LB_GETITEMHEIGHT, 0, 0));
            look.rows = rectOf(child);
        } else {
            look.field = rectOf(child);
        }
    }
    look.main = rectOf(f.app->mainWindow());
    keepShot(f.driver, "list-" + std::to_string(factor) + "x");
    f.app.reset();

    QuilldexFixture g(kRecords, true, screenAt(factor), factor);
    openFromEditor(g, "ShowWindow");
    FunctionWindow* w = FunctionWindow::fromHandle(g.entryWindow());
    EXPECT_TRUE(w);
    if (!w) return look;
    look.function = rectOf(w->window());
    look.line = rectOf(w->line()->window());
    for (int b = 0; b < FunctionWindow::kButtonCount; ++b)
        look.buttons.push_back(rectOf(w->button(static_cast<FunctionWindow::Button>(b))->window()));
    keepShot(g.driver, "function-" + std::to_string(factor) + "x");
    // Each slot in turn, then the name's slot again (Tab, then Shift+Tab back).
    for (int slot = 1; slot <= 2; ++slot) {
        look.slots.push_back(slotLook(g, *w));
        g.driver.pressKey(VK_TAB);
        g.driver.runUntilIdle();
    }
    for (int back = 0; back < 3; ++back) {
        g.driver.pressKey(VK_TAB, platform::TestDriver::Shift);
        g.driver.runUntilIdle();
    }
    EXPECT_EQ(w->currentSlot(), 0);
    look.slots.push_back(slotLook(g, *w));
    // The last slot's offered values.
    g.driver.pressKey(VK_TAB);
    g.driver.pressKey(VK_TAB);
    g.driver.pressKey(VK_DOWN, platform::TestDriver::Alt);
    g.driver.runUntilIdle();
    if (HWND list = FindWindow(AlternativesList::kClassName, nullptr)) {
        look.offered = rectOf(list);
        look.offeredPitch = static_cast<int>(SendMessage(GetWindow(list, GW_CHILD), LB_GETITEMHEIGHT, 0, 0));
    }
    keepShot(g.driver, "offered-" + std::to_string(factor) + "x");
    return look;
}

}  // namespace

TEST(DesktopScale, ComesFromTheOverrideOrTheDesktopsDpiInQuarterSteps) {
    struct Case {
        double dpi;
        const char* override;
        double scale;
    } cases[] = {
        {0, nullptr, 1.0},    {96, nullptr, 1.0},  {100, nullptr, 1.0}, {120, nullptr, 1.25}, {144, nullptr, 1.5},
        {192, nullptr, 2.0},  {288, nullptr, 3.0}, {192, "1.25", 1.25}, {96, "2", 2.0},      {192, "x", 2.0},
        {192, "0", 2.0},      {192, "9", 2.0},     {192, "1.5e", 2.0},  {0, "", 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(platform::user::chooseDisplayScale(c.dpi, c.override), c.scale)
            << c.dpi << " " << (c.override ? c.override : "(none)");
}

// Every edge within a pixel of twice its place at scale 1, and the width and
// height too: at a whole scale the layout is the 96-dpi desktop's enlarged,
// text included, and only lengths the screen's size rounds differ.
TEST(DesktopScale, AtTwiceTheScaleEveryElementIsTwiceAsLarge) {
    const Look one = lookAt(1);
    const Look two = lookAt(2);
    EXPECT_GT(one.rowPitch, 0);
    EXPECT_EQ(two.rowPitch, 2 * one.rowPitch) << "the list's rows";
    expectTwiceAsLarge(one.main, two.main, "the list window (the right third at full height)");
    expectTwiceAsLarge(one.field, two.field, "the lookup field");
    expectTwiceAsLarge(one.rows, two.rows, "the lookup list");
    expectTwiceAsLarge(one.function, two.function, "the function window");
    expectTwiceAsLarge(one.line, two.line, "the call line");
    ASSERT_EQ(one.buttons.size(), two.buttons.size());
    for (std::size_t i = 0; i < one.buttons.size(); ++i)
        if (one.buttons[i].right > one.buttons[i].left)  // Delete is not shown in build mode
            expectTwiceAsLarge(one.buttons[i], two.buttons[i], "button " + std::to_string(i));
    ASSERT_EQ(one.slots.size(), two.slots.size());
    const char* slotNames[] = {"hwnd", "nCmdShow", "the name"};
    for (std::size_t i = 0; i < one.slots.size(); ++i) {
        const std::string slot = std::string(" with ") + slotNames[i] + " current";
        expectTwiceAsLarge(one.slots[i].highlight, two.slots[i].highlight, "the highlight" + slot);
        expectTwiceAsLarge(one.slots[i].arrow, two.slots[i].arrow, "the explain arrow" + slot);
        expectTwiceAsLarge(one.slots[i].explain, two.slots[i].explain, "the explain window" + slot);
        expectTwiceAsLarge(one.slots[i].buttons, two.slots[i].buttons, "the slots' buttons" + slot);
    }
    expectTwiceAsLarge(one.offered, two.offered, "the offered values");
    EXPECT_GT(one.offeredPitch, 0);
    EXPECT_EQ(two.offeredPitch, 2 * one.offeredPitch) << "the offered values' rows";
}

TEST(DesktopScale, AClickOnAButtonWhereItIsDrawnPressesIt) {
    QuilldexFixture f(kRecords, true, screenAt(2), 2);
    std::string settings = readFile(f.ini);
    settings.replace(settings.find("[main]\n"), 7, "[main]\nxmit=SEND\n");
    writeFile(f.ini, settings);
    HWND editor = openFromEditor(f, "SetPixel");
    FunctionWindow* w = FunctionWindow::fromHandle(f.entryWindow());
    ASSERT_TRUE(w);
    f.driver.typeText("1\t2");
    f.driver.runUntilIdle();
    // The lower right quarter of OK, as drawn: inside only at the larger size.
    const RECT ok = rectOf(w->button(FunctionWindow::Ok)->window());
    f.driver.click(POINT{ok.right - (ok.right - ok.left) / 4, ok.bottom - (ok.bottom - ok.top) / 4});
    for (int i = 0; i < 200 && IsWindow(f.app->mainWindow()); ++i) {
        f.driver.advanceTime(10);
        f.driver.runUntilIdle();
    }
    std::string typed;
    for (const platform::DeliveredMessage& m : f.driver.received(editor))
        if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, "SetPixel(1,2);");
}

// A call whose last slots lie at the right end of the line, over the bottom buttons.
const Record kLongCall{
    "CreateWindowEx",
    "[@Key]CreateWindowEx\n[@Includes]<windows.h>\n[@Version]3.1\n[@Arg]HWND@@the new window\n"
    "[@Arg]DWORD@dwExStyle@the extended style\n[@Arg]LPCSTR@lpszClassName@the class\n"
    "[@Arg]LPCSTR@lpszWindowName@the title\n[@Arg]DWORD@dwStyle@the style\n[@Arg]int@x@the left edge\n"
    "[@Arg]int@y@the top edge\n[@Arg]int@nWidth@the width\n[@Arg]int@nHeight@the height\n"
    "[@Arg]HWND@hwndParent@the parent or owner\n[@Arg]HMENU@hmenu@the menu or child identifier\n"
    "[@Arg]HINSTANCE@hinst@the instance\n[@Arg]void FAR*@lpvCreateParams@what WM_CREATE is given\n"};

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// On any screen at any scale the function window's rows keep clear of each
// other: the call line's frame stays below the return type, and the explain
// window, under every slot, clear of the call line, the version, the
// includes and the bottom buttons; the window stays on the screen at both
// places Move Me takes it to.
TEST(DesktopScale, TheExplainWindowNeverCoversTheRowsAroundIt) {
    struct Case {
        SIZE screen;
        double scale;
    } cases[] = {{{640, 480}, 1.0},   {{1280, 960}, 2.0}, {{1920, 1080}, 2.0}, {{3840, 2160}, 2.0},
                 {{1366, 768}, 1.25}, {{1280, 800}, 1.5}, {{1024, 768}, 2.0},  {{2560, 1440}, 3.0}};
    std::vector<Record> records = kRecords;
    records.push_back(kLongCall);
    for (const Case& c : cases) {
        for (const char* name : {"ShowWindow", "CreateWindowEx"}) {
            const std::string where = std::string(name) + " on " + std::to_string(c.screen.cx) + "x" +
                                      std::to_string(c.screen.cy) + " at " + std::to_string(c.scale);
            QuilldexFixture f(records, true, c.screen, c.scale);
            openFromEditor(f, name);
            FunctionWindow* w = FunctionWindow::fromHandle(f.entryWindow());
            ASSERT_TRUE(w) << where;
            const int slots = w->line()->line().slotCount();
            const int frame = 2 * platform::gdi::lineWidth();
            for (int place = 0; place < 2; ++place) {
                const RECT window = rectOf(w->window());
                EXPECT_GE(window.top, 0) << where;
                EXPECT_LE(window.bottom, c.screen.cy) << where << " with the window at " << window.top;
                POINT origin{0, 0};
                ClientToScreen(w->window(), &origin);
                auto client = [&](RECT r) {
                    OffsetRect(&r, -origin.x, -origin.y);
                    return r;
                };
                RECT line = client(rectOf(w->line()->window()));
                InflateRect(&line, frame, frame);
                EXPECT_GE(line.top, w->returnTypeBox().bottom) << where << ": the call line over the return type";
                const std::pair<const char*, RECT> bottomRow[] = {
                    {"the version", w->versionBox()},
                    {"the includes", w->includesBox()},
                    {"Help", client(rectOf(w->button(FunctionWindow::Help)->window()))},
                    {"OK", client(rectOf(w->button(FunctionWindow::Ok)->window()))},
                    {"Cancel", client(rectOf(w->button(FunctionWindow::Cancel)->window()))},
                    {"the call line", line}};
                for (int slot = 0; slot < slots; ++slot) {
                    const RECT explain = client(rectOf(w->explainWindow()->window()));
                    for (const auto& [what, r] : bottomRow)
                        EXPECT_FALSE(overlap(explain, r)) << where << ", slot " << w->currentSlot()
                                                          << ": the explain window over " << what;
                    if (slot == slots - 2 && place == 0) keepShot(f.driver, "rows-" + where);
                    f.driver.pressKey(VK_TAB);
                    f.driver.runUntilIdle();
                }
                f.driver.pressKey(VK_HOME, platform::TestDriver::Control);
                f.driver.pressKey('M', platform::TestDriver::Alt);
                f.driver.runUntilIdle();
            }
        }
    }
}
