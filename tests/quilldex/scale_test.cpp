// The program on a scaled desktop: the same screen at twice the pixels and
// twice the dpi shows every element twice as large, and clicks land where the
// elements are drawn.
#include "quilldex_fixture.h"
#include "function_window.h"
#include "call_line/text_line_window.h"

#include "platform/gdi/display_dc.h"
#include "platform/user/display_scale.h"
#include "ui/push_button_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace quilldex_test;

namespace {

const std::vector<Record> kRecords = {
    {"SetPixel",
     "[@Key]SetPixel\n[@Failtest]!\n[@Includes]<windows.h>\n[@Arg]BOOL@@nonzero when the pixel was set\n"
     "[@Arg]int@x@the column\n[@Arg]int@y@the row\n"},
    {"GetDC", "[@Key]GetDC\n[@Arg]HDC@@the context\n[@Arg]HWND@hwnd@the window\n"},
};

constexpr SIZE kScreen{1280, 800};
SIZE screenAt(int factor) { return SIZE{kScreen.cx * factor, kScreen.cy * factor}; }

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

// Every edge of `large` near twice `small`'s. Lengths rounded at each scale
// differ by a pixel or two; lengths measured from text a little more, since
// the glyphs are drawn anew at the larger size rather than enlarged (their
// advances are whole pixels at each size).
void expectTwice(const RECT& small, const RECT& large, const char* what) {
    const auto near = [](int got, int want) { return std::abs(got - want) <= 3 + std::abs(want) * 6 / 100; };
    EXPECT_TRUE(near(large.left, 2 * small.left)) << what << " left " << large.left << " vs " << small.left;
    EXPECT_TRUE(near(large.top, 2 * small.top)) << what << " top " << large.top << " vs " << small.top;
    EXPECT_TRUE(near(large.right - large.left, 2 * (small.right - small.left)))
        << what << " width " << large.right - large.left << " vs " << small.right - small.left;
    EXPECT_TRUE(near(large.bottom - large.top, 2 * (small.bottom - small.top)))
        << what << " height " << large.bottom - large.top << " vs " << small.bottom - small.top;
}

struct Look {
    int rowPitch = 0;
    RECT main{};
    RECT function{};
    RECT line{};
    std::vector<RECT> buttons;
};

Look lookAt(int factor) {
    Look look;
    QuilldexFixture f(kRecords, true, screenAt(factor), factor);
    f.startApp();
    // The lookup box fills the client; its list shows the rows.
    HWND combo = GetWindow(f.app->mainWindow(), GW_CHILD);
    for (HWND child = GetWindow(combo, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassName(child, cls, sizeof cls);
        if (std::string(cls) != "Edit" && std::string(cls) != "edit")
            look.rowPitch = static_cast<int>(SendMessage(child, LB_GETITEMHEIGHT, 0, 0));
    }
    look.main = rectOf(f.app->mainWindow());
    keepShot(f.driver, "list-" + std::to_string(factor) + "x");
    f.app.reset();

    QuilldexFixture g(kRecords, true, screenAt(factor), factor);
    openFromEditor(g, "SetPixel");
    FunctionWindow* w = FunctionWindow::fromHandle(g.entryWindow());
    EXPECT_TRUE(w);
    if (!w) return look;
    look.function = rectOf(w->window());
    look.line = rectOf(w->line()->window());
    for (int b = 0; b < FunctionWindow::kButtonCount; ++b)
        look.buttons.push_back(rectOf(w->button(static_cast<FunctionWindow::Button>(b))->window()));
    keepShot(g.driver, "function-" + std::to_string(factor) + "x");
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

TEST(DesktopScale, AtTwiceTheScaleEveryElementIsTwiceAsLarge) {
    const Look one = lookAt(1);
    const Look two = lookAt(2);
    EXPECT_GT(one.rowPitch, 0);
    EXPECT_NEAR(two.rowPitch, 2 * one.rowPitch, 1) << "the list's rows";
    expectTwice(one.main, two.main, "the list window (the right third at full height)");
    expectTwice(one.function, two.function, "the function window");
    expectTwice(one.line, two.line, "the call line");
    ASSERT_EQ(one.buttons.size(), two.buttons.size());
    for (std::size_t i = 0; i < one.buttons.size(); ++i) expectTwice(one.buttons[i], two.buttons[i], "a button");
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
