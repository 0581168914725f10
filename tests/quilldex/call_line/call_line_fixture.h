// A headless screen with the program's window classes, a catalogue whose
// messages read "TXWIN-<n>", recorded message boxes and beeps, and helpers
// that find the places on the line where a person would click.
#pragma once

#include "line_host.h"
#include "alternatives_list.h"

#include "platform/user/test_driver.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// A function with three parameters, the middle one offering two values.
inline constexpr const char* kThreeParameters =
    "[@Key]SetMode\n[@Arg]int@@the old mode\n[@Arg]HWND@hwnd@the window\n[@Arg]int@mode@the mode\n"
    "[@Or]MODE_B the second\n[@Or]MODE_A the first\n[@Arg]UINT@flags@the flags\n";

class TxwinTest : public ::testing::Test {
protected:
    // A 640 x 480 screen unless another is given.
    explicit TxwinTest(SIZE screen = SIZE{640, 480});
    ~TxwinTest() override;

    // The host pop-up at `where` on the screen, with its line.
    LineHost& open(const std::string& record, CallLine::Mode mode = CallLine::Mode::Build,
                   RECT where = RECT{0, 0, 600, 300});
    TextLineWindow& line() { return *host_->line; }
    const CallLine& call() { return host_->line->line(); }

    // Screen point of the middle of character `index` on the line (at its
    // scroll start), and of a slot's button.
    POINT charPoint(int index);
    POINT buttonPoint(int slot);
    POINT lineToScreen(POINT p);
    // Presses and releases the left button at screen points.
    void press(POINT at);
    void release(POINT at);
    void click(POINT at);
    void key(WORD vk, unsigned modifiers = platform::TestDriver::None);
    void type(const std::string& text);

    // The 16 x 16 pixels of a slot's button on the screen, and of a bitmap.
    std::vector<platform::gdi::Pixel> buttonPixels(int slot);
    static std::vector<platform::gdi::Pixel> bitmapPixels(const char* name);

    AlternativesList* list() { return host_->line->listHolder(); }
    std::vector<std::string> listTexts();
    // Clicks the list entry whose text begins with `value` + ",".
    void clickEntry(const std::string& value);

    // Boxes shown so far ("TXWIN-3" ...), answered Yes while yes is set.
    std::vector<std::string> boxes;
    std::deque<bool> answers;
    platform::TestDriver driver;
    MessageCatalog catalog;
    TempFolder folder;
    // quilldex.ini in the scratch folder, the line's colours 9 and 10 set.
    std::unique_ptr<Config> config;

private:
    LineHost* host_ = nullptr;
    HWND hostWindow_;
};
