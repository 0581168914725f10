// The progress clock in a window of its own: the pie as bytes are done,
// screenshots at 0, 25, 60 and 100 %, and the faults it must not have.
#include "ui/progress_clock.h"
#include "ui/screen_metrics.h"
#include "ui/window_helpers.h"

#include "platform/gdi/display_dc.h"
#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using platform::TestDriver;

namespace {

constexpr COLORREF yellow = RGB(255, 255, 0);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);

// The window's extra data at offset 0 holds the clock's address. It is null before SetUp stores it
// and after TearDown clears it, and a paint then draws no clock.
LRESULT clockWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (auto* clock = reinterpret_cast<ProgressClock*>(GetWindowLong(hwnd, 0))) clock->paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ClockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        MeasureScreen();
        ASSERT_NE(RegisterAppClass("clockwin", clockWindowProc), 0);
        window = CreateWindow("clockwin", "Copying", WS_OVERLAPPED | WS_VISIBLE, 20, 20, 240, 250, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
        ASSERT_TRUE(window);
        driver.runUntilIdle();
        HDC dc = GetDC(window);
        int shadow = PointsToPixels(dc, 20);
        ReleaseDC(window, dc);
        radius = static_cast<std::int16_t>(MilsToPixelsX(750));
        clock = std::make_unique<ProgressClock>(window, CharWidth(), CharWidth(), radius,
                                                static_cast<std::int16_t>(shadow), static_cast<std::int16_t>(shadow));
        SetWindowLong(window, 0, reinterpret_cast<LONG_PTR>(clock.get()));
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        // The clock's box starts one CharWidth() in from the client corner, and the centre lies a
        // radius further. The client origin is added because at() reads screen pixels.
        centre = POINT{origin.x + CharWidth() + radius, origin.y + CharWidth() + radius};
    }
    void TearDown() override {
        // Members are destroyed in reverse order, the clock before the driver, so a paint arriving
        // in between must not find the address of a deleted clock.
        if (IsWindow(window)) SetWindowLong(window, 0, 0);
    }

    // The screen pixel at a clock angle (degrees clockwise from twelve) and a
    // fraction of the radius.
    COLORREF at(double degrees, double fraction = 0.6) const {
        // Twelve o'clock is zero and screen y grows downward, hence the sine for x and minus the
        // cosine for y. With a radius of 100, 90 degrees at 0.6 is 60 pixels right of the centre
        // and level with it.
        double a = degrees * M_PI / 180.0;
        int x = centre.x + static_cast<int>(std::lround(std::sin(a) * radius * fraction));
        int y = centre.y - static_cast<int>(std::lround(std::cos(a) * radius * fraction));
        return driver.screenPixel(x, y);
    }

    void expectMatchesReference(const std::string& name) {
        platform::gdi::Surface shot = driver.windowShot(window);
        std::string path = std::string(QUILL_SOURCE_DIR) + "/tests/ui/clock/" + name + ".png";
        // With this variable set the shot is stored as the new reference and nothing is compared.
        if (std::getenv("QUILL_UPDATE_REFERENCES")) {
            ASSERT_TRUE(platform::gdi::writePng(shot, path));
            return;
        }
        platform::gdi::Surface reference;
        ASSERT_TRUE(platform::gdi::readPng(path, reference)) << "missing reference " << path;
        EXPECT_TRUE(shot == reference) << name << " differs from " << path;
    }

    TestDriver driver;
    HWND window;
    std::unique_ptr<ProgressClock> clock;
    std::int16_t radius = 0;
    POINT centre{};
};

TEST_F(ClockWindow, LooksAsDrawnAtZeroQuarterSixtyAndFullPercent) {
    clock->start(1000);
    InvalidateRect(window, nullptr, TRUE);
    driver.runUntilIdle();
    expectMatchesReference("clock_0");
    // The later shots follow advance() with no message loop run, so they show what it draws by
    // itself. The steps add up: 250, then 600, then 1000 of 1000.
    clock->advance(250);
    expectMatchesReference("clock_25");
    clock->advance(350);
    expectMatchesReference("clock_60");
    clock->advance(400);
    expectMatchesReference("clock_100");
}

TEST_F(ClockWindow, AQuarterFillsTheUpperRightQuarter) {
    clock->start(1000);
    clock->advance(250);
    // A quarter puts the hand at three o'clock, one radius right of the centre and level with it,
    // in client coordinates.
    EXPECT_EQ(clock->handPoint(), (POINT{CharWidth() + 2 * radius, CharWidth() + radius}));
    // The four samples are the middles of the quarters, well away from the edges of the pie.
    EXPECT_EQ(at(45), yellow);
    EXPECT_EQ(at(135), white);
    EXPECT_EQ(at(225), white);
    EXPECT_EQ(at(315), white);
    EXPECT_EQ(clock->percent(), 25);
}

TEST_F(ClockWindow, TenStepsOfATenthRedrawEachTimeAndEndFull) {
    clock->start(1000);
    for (int step = 1; step <= 10; ++step) {
        clock->advance(100);
        // Drawn through the window's DC: on screen with no message loop run.
        EXPECT_EQ(at(36.0 * step - 18.0), yellow) << step;
        // A tenth is 36 degrees, and the samples are the middles of the tenth just filled and of
        // the next: step 3 fills 72 to 108 and looks at 90 and 126. After step 10 the next middle
        // is 378, which is 18 again and already yellow.
        if (step < 10) { EXPECT_EQ(at(36.0 * step + 18.0), white) << step; }
        EXPECT_EQ(clock->percent(), step * 10);
    }
    for (double a : {10.0, 100.0, 200.0, 350.0}) EXPECT_EQ(at(a, 0.9), yellow);
    EXPECT_EQ(driver.screenPixel(centre.x, centre.y - radius - 1), white);  // nothing outside the face
}

TEST_F(ClockWindow, StepsBelowAThirtySecondLeaveThePieWhileThePercentageIsRewritten) {
    // A thirty-second of 3200 is 100, so a step of 50 is too small to redraw the pie. Ten of them
    // make 500, or 15.6 %, which is reported as 16.
    clock->start(3200);
    platform::gdi::Surface before = driver.screen();
    for (int i = 0; i < 10; ++i) clock->advance(50);
    EXPECT_EQ(clock->percent(), 16);
    EXPECT_EQ(at(20), white);  // 500 of 3200 is about 56 degrees, but no step was big enough
    EXPECT_FALSE(driver.screen() == before);  // the texts were written
}

TEST_F(ClockWindow, ATotalOfNothingIsComplete) {
    clock->start(0);
    clock->advance(10);
    EXPECT_EQ(clock->percent(), 100);
    // With a total of 0 there is no fraction to draw, so the whole face counts as done, and the
    // repaint below has to keep it so.
    for (double a : {45.0, 135.0, 225.0, 315.0}) EXPECT_EQ(at(a), yellow);
    InvalidateRect(window, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(at(225), yellow);
}

TEST_F(ClockWindow, NearTheEndTheFaceShowsAlmostAllDone) {
    clock->start(100000);
    clock->advance(99900);  // the hand rounds to twelve o'clock
    EXPECT_EQ(clock->handPoint(), (POINT{CharWidth() + radius, CharWidth()}));
    for (double a : {45.0, 180.0, 315.0, 355.0}) EXPECT_EQ(at(a), yellow) << a;
    // 99.9 % is reported as 100.
    EXPECT_EQ(clock->percent(), 100);
    // Just after the start the hand is at twelve too: nothing is done yet.
    clock->start(100000);
    // 20 of 100000 is 0.07 degrees, so the hand rounds to the same point as near the end. The
    // hand's place alone cannot tell an empty face from a full one.
    clock->advance(20);
    EXPECT_EQ(at(180), white);
}

TEST_F(ClockWindow, AnExposeRedrawsTheProgressNotThePlainFace) {
    clock->start(1000);
    // 600 of 1000 ends at 216 degrees, so 150 and 200 lie inside the pie and 240 outside.
    clock->advance(600);
    EXPECT_EQ(at(150), yellow);
    InvalidateRect(window, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(at(150), yellow);
    EXPECT_EQ(at(200), yellow);
    EXPECT_EQ(at(240), white);
    EXPECT_TRUE(at(0, 1.0) == black || at(0, 0.99) == black);  // the outline at twelve
}

TEST_F(ClockWindow, TheEstimateAndStop) {
    DWORD now = 1000;
    // The source reads `now` by reference, so adding to it moves the time the clock sees. It is
    // put back at the end, because `now` is gone once the test returns.
    platform::setTickCountSource([&] { return now; });
    clock->setShownTexts(ProgressClock::kShowPercent | ProgressClock::kShowSecondsLeft);
    clock->start(1000);
    now += 2000;
    clock->advance(250);
    // 250 took 2000 ms, so the remaining 750 take 6000 ms at the same pace.
    EXPECT_EQ(clock->estimate(), 6000);
    now += 1000;
    // The time since start(): 2000 ms and then 1000 more.
    EXPECT_EQ(clock->stop(), 3000u);
    EXPECT_EQ(clock->position(), 0u);
    platform::setTickCountSource(nullptr);
}

}  // namespace
