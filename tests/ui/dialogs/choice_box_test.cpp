// The multiple-choice box: its answers in order, its keys, and the layout
// of its text beside the picture.
#include "ui/app_font.h"
#include "ui/choice_box.h"
#include "ui/mnemonic_text.h"
#include "ui/screen_metrics.h"

#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::TestDriver;
using namespace platform::resources;

namespace {

// Opens the choice box over a host window, answers it by mouse and keyboard through the driver,
// and checks the codes it reports and the pixels it draws. show() hands the box a pointer to the
// fixture's answers and Answers::record as callback, so codes collect in the order of the calls.
// Layout is judged from outside: the height of the window tells how many lines were given room,
// and counts of dark pixels tell where text landed. A tiny picture of known size and colours is
// added as a resource so that these sums can be done exactly.
constexpr BitmapPaletteEntry kPalette[] = {{'k', RGB(0, 0, 0)}, {'g', RGB(128, 128, 128)}, {'.', RGB(255, 255, 255)}};
// A small picture, 40 x 10: a gray slab with a black rim.
constexpr const char* kSlabRows[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", "kggggggggggggggggggggggggggggggggggggggk",
    "kggggggggggggggggggggggggggggggggggggggk", "kggggggggggggggggggggggggggggggggggggggk",
    "kggggggggggggggggggggggggggggggggggggggk", "kggggggggggggggggggggggggggggggggggggggk",
    "kggggggggggggggggggggggggggggggggggggggk", "kggggggggggggggggggggggggggggggggggggggk",
    "kggggggggggggggggggggggggggggggggggggggk", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};
// The size must agree with the rows above, ten strings of 40 letters, each letter a key in the
// palette.
constexpr BitmapResource kSlab{"SLAB", 40, 10, kSlabRows, kPalette};
constexpr const BitmapResource* kBitmaps[] = {&kSlab};
constexpr ResourceSet kResources{{}, kBitmaps};

struct Answers {
    std::vector<int> codes;
    // Static, so that it can be passed as a plain function pointer; the object it belongs to
    // travels along as self.
    static void record(void* self, int code) { static_cast<Answers*>(self)->codes.push_back(code); }
};

struct ChoiceBoxTest : ::testing::Test {
    ChoiceBoxTest() {
        MeasureScreen();
        addResourceSet(kResources);
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "tutorhost";
        RegisterClass(&wc);
        main = CreateWindow("tutorhost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, HWND(), HMENU(),
                            HINSTANCE(), nullptr);
        driver.runUntilIdle();
    }
    // The loop runs until idle before returning, so the box is drawn and ready for keys and
    // clicks. The answers object belongs to the fixture and therefore outlives any box opened
    // here.
    HWND show(const char* text = "Type a name and press Enter.", const char* buttons = "OK|&Go Away",
              int mils = 5000) {
        // The resource is named "SLAB" and asked for as "slab", so the lookup has to ignore case.
        HWND box = ShowChoiceBox(main, text, "slab", buttons, mils, &answers, Answers::record);
        driver.runUntilIdle();
        return box;
    }
    static POINT centreOf(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    TestDriver driver;
    HWND main;
    Answers answers;
};

TEST_F(ChoiceBoxTest, EachWayOfAnsweringReportsInOrder) {
    struct Case {
        const char* name;
        std::vector<int> codes;
    };
    // A button reports its place from the left, starting at 1. Closing the box adds -1 and its
    // destruction adds 0, which comes last. Go Away thus gives 2, -1, 0. Escape reports -1 as its
    // answer and then closes, so -1 appears twice, while Alt+F4 goes straight to closing and gives
    // it once.
    const Case cases[] = {{"click OK", {1, -1, 0}},   {"click Go Away", {2, -1, 0}}, {"G", {2, -1, 0}},
                          {"Alt+G", {2, -1, 0}},      {"Enter", {1, -1, 0}},         {"Escape", {-1, -1, 0}},
                          {"Alt+F4", {-1, 0}}};
    for (const Case& c : cases) {
        answers.codes.clear();
        HWND box = show();
        // Control ids run against the reported codes: OK has id 2 but answers 1, Go Away has id 1
        // but answers 2.
        HWND ok = GetDlgItem(box, 2), goAway = GetDlgItem(box, 1);
        std::string name = c.name;
        if (name == "click OK") driver.click(centreOf(ok));
        if (name == "click Go Away") driver.click(centreOf(goAway));
        // The underlined letter works alone as well as with Alt.
        if (name == "G") driver.pressKey('G');
        if (name == "Alt+G") driver.pressKey('G', TestDriver::Alt);
        if (name == "Enter") driver.pressKey(VK_RETURN);
        if (name == "Escape") driver.pressKey(VK_ESCAPE);
        if (name == "Alt+F4") driver.pressKey(VK_F4, TestDriver::Alt);
        driver.runUntilIdle();
        EXPECT_EQ(answers.codes, c.codes) << c.name;
        EXPECT_FALSE(IsWindow(box)) << c.name;
        // The box's own default handling: the program's window stays.
        EXPECT_TRUE(IsWindow(main)) << c.name;
    }
}

TEST_F(ChoiceBoxTest, OkIsTheLeftAndDefaultButtonAndATrailingBarAddsNone) {
    HWND box = show("Hello.", "OK|&Go Away|");
    HWND ok = GetDlgItem(box, 2), goAway = GetDlgItem(box, 1);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(goAway);
    // With the bar at the end read as one more, empty label, there would be a third button.
    EXPECT_FALSE(GetDlgItem(box, 3));
    char label[32];
    GetWindowText(ok, label, sizeof label);
    EXPECT_STREQ(label, "OK");
    EXPECT_LT(centreOf(ok).x, centreOf(goAway).x);
    // WM_GETDLGCODE may return further bits, so the default-button bit is masked out before
    // comparing.
    EXPECT_EQ(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
    char caption[64];
    GetWindowText(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Quillery: Please respond.");
    DestroyWindow(box);
    // Destroying the window directly skips both answering and closing, so 0 is the only code
    // reported.
    EXPECT_EQ(answers.codes, (std::vector<int>{0}));
}

TEST_F(ChoiceBoxTest, KeypadAndFunctionKeysPickNoLetter) {
    // F1 is pressed too: its key code, 0x70, is the character code of a lower-case p and would
    // choose the third button if key codes were read as letters.
    HWND box = show("Hello.", "&A|&G|&P");
    // The keypad's 1 and 7 and F7 have codes 0x61, 0x67 and 0x76, which once read as A, G and V.
    for (int key : {VK_NUMPAD0 + 1, VK_NUMPAD0 + 7, VK_F1 + 6, VK_F1 + 0}) driver.pressKey(static_cast<WORD>(key));
    driver.runUntilIdle();
    EXPECT_TRUE(answers.codes.empty());
    EXPECT_TRUE(IsWindow(box));
    // A real P still answers, so the earlier keys were ignored and the box was not simply deaf.
    driver.pressKey('P');
    driver.runUntilIdle();
    EXPECT_EQ(answers.codes, (std::vector<int>{3, -1, 0}));
}

TEST_F(ChoiceBoxTest, TheTitleSetJustBeforeIsTheCaption) {
    ChoiceBoxTitle() = DupString("Quillery: Your instructor says ...");
    HWND box = show();
    // The title is cleared before the caption is read, so the box must have taken its text while
    // it was being created. This also keeps the title from reaching the next test.
    ChoiceBoxTitle().reset();
    char caption[64];
    GetWindowText(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Quillery: Your instructor says ...");
    DestroyWindow(box);
}

// The number of text lines the box made room for.
int linesOf(HWND box) {
    RECT client;
    GetClientRect(box, &client);
    int buttons = ScaleY(8) + CharHeight();
    int frame = 2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION);
    RECT window;
    GetWindowRect(box, &window);
    // Works back from the window's height: take off the button row, the frame with its caption,
    // and a small gap, and what remains is text. These amounts mirror the box's own layout, so a
    // change of spacing there has to be made here too.
    int textArea = (window.bottom - window.top) - buttons - frame - ScaleY(2);
    // Whole-number division drops a remainder smaller than one line.
    return textArea / CharHeight();
}

TEST_F(ChoiceBoxTest, LineBreaksWrapsAndTheEndMark) {
    // The picture is 10 pixels high. If two lines of text were no taller, the picture and not the
    // text could set the height, and the counts below would mean nothing.
    ASSERT_LT(10, CharHeight() * 2);
    struct Case {
        const char* text;
        int lines;
    };
    const Case cases[] = {
        {"short", 1},
        {"one\ntwo", 1},             // a single line break is a space
        {"one\n\ntwo", 3},           // two make an empty line between
        {"\none", 2},                // a line break at the start breaks the line
        {"one\n@hidden\nmore\n", 1}, // nothing after a line break and '@'
        {"one \ntwo", 2},            // after spaces a line break breaks the line
    };
    for (const Case& c : cases) {
        answers.codes.clear();
        HWND box = show(c.text);
        EXPECT_EQ(linesOf(box), c.lines) << c.text;
        DestroyWindow(box);
    }
}

TEST_F(ChoiceBoxTest, AWordPushedRightOfThePictureThatNoLongerFitsGoesToTheNextLine) {
    // A first box with short text shows how wide a box becomes; the long word is then cut to that
    // width.
    HWND probe = show("x");
    RECT window;
    GetWindowRect(probe, &window);
    int width = window.right - window.left;
    DestroyWindow(probe);
    // A word that fits from the left margin but not from beside the picture.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HFONT font = CreateAppFont(-PointsToPixels(ic, 10), "MS Sans Serif", 0);
    HGDIOBJ old = SelectObject(ic, font);
    std::string word;
    // Grows the word one letter at a time while the next letter would still fit within the margins
    // less 20 pixels. The low word of the extent is the width.
    while (static_cast<int>(LOWORD(MnemonicTextExtent(ic, (word + "m").c_str(), -1))) <
           width - 2 * CharWidth() - 20)
        word += "m";
    int wordWidth = LOWORD(MnemonicTextExtent(ic, word.c_str(), -1));
    // The old font goes back in first, because GDI does not free a font that is still selected
    // into a device context.
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
    // Guards the premise: beside the 40-pixel picture there must be too little room for the word.
    // If the word fitted there, the test would show nothing about wrapping.
    ASSERT_GT(CharWidth() + wordWidth, width - CharWidth() - 40 - CharWidth());
    HWND box = show(word.c_str());
    // The first line stays empty beside the picture and the word takes the second.
    EXPECT_EQ(linesOf(box), 2);
    // Nothing is drawn past the right margin.
    RECT client;
    GetClientRect(box, &client);
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    platform::gdi::Surface shot = driver.screen();
    // Counts pixels that are not white in the right margin, over the height of the first two
    // lines. A single one means the word ran over.
    int inked = 0;
    for (int y = origin.y; y < origin.y + 2 * CharHeight(); ++y)
        for (int x = origin.x + client.right - CharWidth() + 1; x < origin.x + client.right; ++x)
            inked += platform::gdi::colorFromPixel(shot.at(x, y)) != RGB(255, 255, 255);
    EXPECT_EQ(inked, 0);
    DestroyWindow(box);
}

TEST_F(ChoiceBoxTest, ABackslashBMarksABoldWordAndIsNotShown) {
    // Shows a text and returns its number of black pixels, as a measure of how much was drawn.
    auto ink = [&](const char* text) {
        HWND box = show(text);
        RECT client;
        GetClientRect(box, &client);
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        platform::gdi::Surface shot = driver.screen();
        int n = 0;
        // Starts at row 11, below the picture, whose black rim would otherwise be counted. The
        // texts begin with a line break so that the word stands on the second line, inside the
        // counted rows.
        for (int y = origin.y + 11; y < origin.y + 2 * CharHeight(); ++y)
            for (int x = origin.x; x < origin.x + client.right; ++x)
                n += platform::gdi::colorFromPixel(shot.at(x, y)) == RGB(0, 0, 0);
        DestroyWindow(box);
        return n;
    };
    // Bold strokes are thicker, so the same word leaves more black. "\x" is no mark, so its two
    // characters are drawn as well and add their own ink.
    int plain = ink("\nWord"), bold = ink("\n\\bWord"), shownMark = ink("\n\\xWord");
    EXPECT_GT(bold, plain);
    // Any other backslash is shown as it is.
    EXPECT_GT(shownMark, plain);
}

TEST_F(ChoiceBoxTest, TextShorterThanThePictureSitsRightOfItAndTheBoxHoldsThePicture) {
    HWND box = show("Hi");
    RECT client;
    GetClientRect(box, &client);
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    // The picture at the top left, the page white around it.
    EXPECT_EQ(driver.screenPixel(origin.x, origin.y), RGB(0, 0, 0));
    // Five pixels in from the corner lies inside the rim, where the picture is gray.
    EXPECT_EQ(driver.screenPixel(origin.x + 5, origin.y + 5), RGB(128, 128, 128));
    // The client area must hold the picture's 10 rows and at least one more line of text height,
    // although the text itself is a single short line.
    EXPECT_GE(client.bottom, 10 + CharHeight());
    // No ink of the text left of the picture's right edge below the picture's rim.
    int textInk = 0;
    platform::gdi::Surface shot = driver.screen();
    // Looks at the rest of the first line below the picture, from the left edge to one character
    // width past the picture's 40 pixels. Black here would mean the text began too far left.
    for (int y = origin.y + 10; y < origin.y + CharHeight(); ++y)
        for (int x = origin.x; x < origin.x + 40 + CharWidth(); ++x)
            textInk += platform::gdi::colorFromPixel(shot.at(x, y)) == RGB(0, 0, 0);
    EXPECT_EQ(textInk, 0);
    DestroyWindow(box);
}

}  // namespace
