// The window message box: answered from the keyboard, centred, sized to its
// text, with its icon.
#include "modal_script.h"
#include "screen_measures.h"

#include <gtest/gtest.h>

#include "platform/dialogs/window_message_box.h"
#include "platform/gdi/display_dc.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using platform::TestDriver;

namespace {

// Runs the window message box under a simulated desktop and checks its answers, layout and look.
// MessageBox returns only once the box is answered, so a test hands its key presses and
// measurements to a ModalScript beforehand, and the steps act on the open box. What they learn
// goes into locals captured by reference and is checked after the call. The driver member is built
// before the constructor body runs, so the handler is installed with a desktop already in place.
struct MessageBoxTest : ::testing::Test {
    MessageBoxTest() { platform::dialogs::installWindowMessageBox(); }
    int ask(UINT type, std::vector<ModalScript::Step> steps, const char* text = "Save the changes?") {
        ModalScript script(driver, std::move(steps));
        int r = MessageBox(HWND(), text, "Quillery", type);
        EXPECT_TRUE(script.finished());
        return r;
    }
    TestDriver driver;
};

TEST_F(MessageBoxTest, KeysGiveTheAnswers) {
    struct Case {
        UINT type;
        WORD key;
        unsigned modifiers;
        int answer;
    };
    // Escape gives IDOK when OK is the sole button and IDCANCEL when there is a Cancel button. A
    // letter answers with or without Alt, and MB_DEFBUTTON2 or MB_DEFBUTTON3 moves what Return
    // picks. Escape on plain MB_YESNO has no row because it gives no answer; the next test covers
    // it.
    const Case cases[] = {
        {MB_OK, VK_RETURN, 0, IDOK},
        {MB_OK, VK_ESCAPE, 0, IDOK},
        {MB_OKCANCEL, VK_RETURN, 0, IDOK},
        {MB_OKCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {MB_YESNO, VK_RETURN, 0, IDYES},
        {MB_YESNO, 'N', 0, IDNO},
        {MB_YESNO, 'N', TestDriver::Alt, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, 0, IDNO},
        {MB_YESNOCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {MB_YESNOCANCEL, 'Y', 0, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        int r = ask(c.type | MB_ICONQUESTION, {[&](HWND) { driver.pressKey(c.key, c.modifiers); }});
        EXPECT_EQ(r, c.answer) << c.type << " key " << c.key;
    }
}

TEST_F(MessageBoxTest, EscapeDoesNotAnswerAYesNoQuestion) {
    // The box must outlive Escape for the later steps to reach it. Tab then moves from Yes to No,
    // so Return gives IDNO; had Tab done nothing, the result would be IDYES.
    int r = ask(MB_YESNO, {[&](HWND) { driver.pressKey(VK_ESCAPE); },
                           [&](HWND d) {
                               EXPECT_TRUE(IsWindow(d));
                               driver.pressKey(VK_TAB);
                           },
                           [&](HWND) { driver.pressKey(VK_RETURN); }});
    EXPECT_EQ(r, IDNO);
}

TEST_F(MessageBoxTest, CentredSizedToItsTextWithTheIconAndAWindowOwnerDisabled) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "mbowner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("mbowner", "Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
    driver.runUntilIdle();
    RECT shortBox{}, longBox{};
    bool ownerOff = false;
    bool iconDrawn = false;
    ModalScript first(driver, {[&](HWND d) {
        // Rectangles and pixels are gathered inside the step, because the box is gone once Return
        // has been pressed.
        GetWindowRect(d, &shortBox);
        // The button row lies wholly inside the box.
        RECT client, ok;
        GetClientRect(d, &client);
        POINT origin{0, 0};
        ClientToScreen(d, &origin);
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        // The button's rectangle is in screen coordinates and the client rectangle starts at zero,
        // so the client height is added to the client origin on the screen before comparing.
        EXPECT_LE(ok.bottom, origin.y + client.bottom);
        EXPECT_GT(ok.bottom - ok.top, 10);
        ownerOff = !IsWindowEnabled(owner);
        HWND icon = GetDlgItem(d, 0xFFFE);
        RECT ir;
        GetWindowRect(icon, &ir);
        platform::gdi::Surface shot = driver.screen();
        // One pixel that is not white is enough, so a blank white rectangle leaves iconDrawn
        // false.
        for (int y = ir.top; y < ir.bottom; ++y)
            for (int x = ir.left; x < ir.right; ++x)
                iconDrawn = iconDrawn || platform::gdi::colorFromPixel(shot.at(x, y)) != RGB(255, 255, 255);
        driver.pressKey(VK_RETURN);
    }});
    EXPECT_EQ(MessageBox(owner, "Short.", "Quillery", MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_TRUE(ownerOff);
    EXPECT_TRUE(iconDrawn);
    EXPECT_TRUE(IsWindowEnabled(owner));
    std::string longText(300, 'x');
    // Spaces at 5, 14, 23 and so on cut the run into words of at most eight letters, giving the
    // text places to wrap.
    for (std::size_t i = 5; i < longText.size(); i += 9) longText[i] = ' ';
    ModalScript second(driver, {[&](HWND d) {
        GetWindowRect(d, &longBox);
        driver.pressKey(VK_RETURN);
    }});
    EXPECT_EQ(MessageBox(owner, longText.c_str(), "Quillery", MB_OK), IDOK);
    // The expected centre is that of a 640 x 480 screen, not of the owner, whose own centre is
    // (150, 100). The slack of 1 absorbs the halving of odd sums: edges 200 and 441 give 320.
    for (const RECT& r : {shortBox, longBox}) {
        EXPECT_NEAR((r.left + r.right) / 2, 320, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, 240, 1);
    }
    EXPECT_GT(longBox.right - longBox.left, shortBox.right - shortBox.left);
    EXPECT_GT(longBox.bottom - longBox.top, shortBox.bottom - shortBox.top);
    EXPECT_LE(longBox.right - longBox.left, 640);
}

// A short text under a long caption: the box is made wide enough for the
// caption to show whole in its bar, clear of the system menu and the frame.
TEST_F(MessageBoxTest, ALongCaptionShowsWholeOverAShortText) {
    for (const char* caption : {"Quillery: Remove Hook", "Quillery: a caption far longer than the box's words"}) {
        SCOPED_TRACE(caption);
        platform::gdi::Surface shot;
        int leftInset = 0, topInset = 0, extent = 0;
        ModalScript script(driver, {[&](HWND d) {
            shot = driver.windowShot(d);
            RECT window, client;
            GetWindowRect(d, &window);
            GetClientRect(d, &client);
            POINT origin{0, 0};
            ClientToScreen(d, &origin);
            // The client origin less the window corner gives the frame's width in x, and the frame
            // plus the caption bar in y. The scan below uses both as offsets into the window's
            // picture.
            leftInset = origin.x - window.left;
            topInset = origin.y - window.top;
            HDC dc = GetWindowDC(d);
            // The caption's full width is measured in the system font for comparison with the
            // drawn pixels. The old font goes back before the DC is released.
            const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            extent = LOWORD(GetTextExtent(dc, caption, static_cast<int>(std::string(caption).size())));
            SelectObject(dc, old);
            ReleaseDC(d, dc);
            driver.pressKey(VK_RETURN);
        }});
        EXPECT_EQ(MessageBox(HWND(), "Done.", caption, MB_OK | MB_ICONASTERISK), IDOK);
        ASSERT_TRUE(script.finished());
        const int width = shot.width();
        const int afterMenu = leftInset + GetSystemMetrics(SM_CXSIZE) + 1;
        const COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
        // Starting with first at width and last at -1 leaves last below first when no pixel
        // matches, which the ASSERT_GE below turns into a failure.
        int first = width, last = -1;
        // The side inset also serves as the thickness of the frame at the top, so the scan covers
        // just the caption bar's rows and skips the columns of the system menu.
        for (int y = leftInset; y < topInset - 1; ++y)
            for (int x = afterMenu; x < width - leftInset; ++x)
                if (platform::gdi::colorFromPixel(shot.at(x, y)) == text) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, first) << "no caption drawn";
        EXPECT_GT(first, afterMenu + 1) << "the caption runs into the system menu";
        EXPECT_LT(last, width - leftInset - 2) << "the caption runs into the frame";
        // Ink may fall a little short of the measured advance because letters have blank margins,
        // so nine tenths suffice: an extent of 200 needs 180 columns.
        EXPECT_GE(last - first + 1, extent * 9 / 10) << "the caption is cut";
    }
}

TEST_F(MessageBoxTest, LooksAsItsReferencePicture) {
    platform::gdi::Surface shot;
    ask(MB_YESNOCANCEL | MB_ICONEXCLAMATION, {[&](HWND d) {
            shot = driver.windowShot(d);
            driver.pressKey(VK_ESCAPE);
        }},
        "The database has changed.\nSave it before closing?");
    std::string path = std::string(QUILL_SOURCE_DIR) + "/tests/platform/dialogs/message_box.png";
    // The variable's presence counts, not its value. When it is set, the picture is written anew
    // and nothing is compared; otherwise a single differing pixel fails the test.
    if (std::getenv("QUILL_UPDATE_REFERENCES")) {
        ASSERT_TRUE(platform::gdi::writePng(shot, path));
        return;
    }
    platform::gdi::Surface reference;
    ASSERT_TRUE(platform::gdi::readPng(path, reference)) << path;
    EXPECT_TRUE(shot == reference) << "the message box differs from " << path;
}

// On the same desktop at twice the scale (twice the pixels, twice the dpi)
// the box is twice as large within a pixel, its icon whole and twice as large.
TEST(MessageBoxScale, AtTwiceTheScaleABoxIsTwiceAsLargeWithItsIconWhole) {
    struct Measured {
        RECT box{};
        RECT yes{};   // relative to the box
        RECT icon{};  // its ink, relative to the box
    };
    auto measure = [](int scale) {
        Measured m;
        // The scale is given to the driver's constructor, so this test builds its own driver on
        // each call instead of using the fixture's.
        TestDriver driver(SIZE{1920 * scale, 1080 * scale}, scale);
        platform::dialogs::installWindowMessageBox();
        ModalScript script(driver, {[&](HWND d) {
            GetWindowRect(d, &m.box);
            GetWindowRect(GetDlgItem(d, IDYES), &m.yes);
            // Positions are made relative to the box, so where it is centred on the larger desktop
            // does not enter the comparison.
            OffsetRect(&m.yes, -m.box.left, -m.box.top);
            HWND icon = GetWindow(d, GW_CHILD);
            while (icon && !(GetWindowLong(icon, GWL_STYLE) & SS_ICON)) icon = GetWindow(icon, GW_HWNDNEXT);
            EXPECT_TRUE(icon);
            RECT r{};
            // With no icon found, r stays empty and the step still goes on to press Return, so the
            // modal call gets its answer.
            if (icon) GetWindowRect(icon, &r);
            const platform::gdi::Surface screen = driver.screen();
            // The corner pixel of the icon's rectangle is taken as background, and whatever
            // differs from it counts as ink.
            const platform::gdi::Pixel ground = screen.at(r.left, r.top);
            m.icon = inkBox(screen, r, [ground](platform::gdi::Pixel p) { return p != ground; });
            OffsetRect(&m.icon, -m.box.left, -m.box.top);
            driver.pressKey(VK_RETURN);
        }});
        EXPECT_EQ(MessageBox(HWND(), "The database could not be opened.\nChoose another one?", "Quillery",
                             MB_YESNO | MB_ICONQUESTION),
                  IDYES);
        EXPECT_TRUE(script.finished());
        return m;
    };
    const Measured one = measure(1), two = measure(2);
    expectTwiceTheSize(one.box, two.box, "the box");
    expectTwiceAsLarge(one.yes, two.yes, "Yes");
    // The icon's ink ends where its outline, a 1-pixel pen, ends: a pixel's slack more.
    expectTwiceAsLarge(one.icon, two.icon, "the icon", 2);
}

// No script is running here, so nothing would ever press a key and the calls must return by
// themselves. The answer is not the default button: Return on MB_YESNO gives IDYES, but this gives
// IDNO.
TEST_F(MessageBoxTest, ABoxNobodyCanAnswerGetsItsCautiousButton) {
    EXPECT_EQ(MessageBox(HWND(), "Delete?", "Quillery", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(HWND(), "Done.", "Quillery", MB_OK), IDOK);
    EXPECT_EQ(MessageBox(HWND(), "Save?", "Quillery", MB_YESNOCANCEL), IDCANCEL);
}

TEST_F(MessageBoxTest, WithoutAWindowFormTheTerminalAnswers) {
    // This takes out the handler that the fixture's constructor installed; the next MessageBoxTest
    // installs it again.
    platform::setMessageBoxHandler(nullptr);
    // No terminal here: a question gets its cautious answer at once.
    EXPECT_EQ(MessageBox(HWND(), "Delete?", "Quillery", MB_YESNO), IDNO);
}

}  // namespace
