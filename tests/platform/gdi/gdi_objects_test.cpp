// Objects and DCs: stock objects, selection, deletion, stale handles, saved
// states.
#include "gdi_fixture.h"

using namespace platform::gdi;

// Reads each stock object back through GetObject and compares the record with the table, then
// tries indexes that name no object.
TEST_F(GdiTest, StockObjectsAreFixedAndHaveTheirRecords) {
    struct Case {
        int index;
        UINT brushStyle;
        COLORREF color;
    };
    const Case brushes[] = {{WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255)}, {LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192)},
                            {GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128)},  {DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64)},
                            {BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0)},       {NULL_BRUSH, BS_NULL, 0}};
    for (const Case& c : brushes) {
        const HGDIOBJ h = GetStockObject(c.index);
        ASSERT_TRUE(h) << c.index;
        // Asking twice must give the same handle, since other tests compare SelectObject results
        // with a fresh GetStockObject call.
        EXPECT_EQ(h, GetStockObject(c.index));
        LOGBRUSH lb;
        ASSERT_EQ(GetObject(h, sizeof lb, &lb), static_cast<int>(sizeof lb));
        EXPECT_EQ(lb.lbStyle, c.brushStyle) << c.index;
        // A null brush has no meaningful colour, so the 0 in its table row is not compared.
        if (c.brushStyle == BS_SOLID) { EXPECT_EQ(lb.lbColor, c.color) << c.index; }
    }
    LOGPEN lp;
    ASSERT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));
    ASSERT_EQ(GetObject(GetStockObject(NULL_PEN), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_NULL));
    EXPECT_TRUE(GetStockObject(SYSTEM_FONT));
    // Index 9 is a gap in the stock numbering, between the pens and the fonts. The next two lie
    // outside the range.
    EXPECT_FALSE(GetStockObject(9));
    EXPECT_FALSE(GetStockObject(-1));
    EXPECT_FALSE(GetStockObject(40));
    // Deleting a stock object is harmless and leaves it usable.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    // Selecting the pen after the delete shows that its handle still works.
    EXPECT_TRUE(SelectObject(dc, GetStockObject(BLACK_PEN)));
}

// SelectObject finds the slot from the kind of object, so the three selections do not disturb each
// other. The first round also pins the defaults of a new DC: black pen, white brush, system font.
TEST_F(GdiTest, SelectReturnsThePreviousObjectOfThatKind) {
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    const HFONT font = CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    ASSERT_TRUE(pen && brush && font);
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    // Putting the stock objects back returns the test's own handles and releases them, without
    // which the deletes below would be refused.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), HGDIOBJ(pen));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), HGDIOBJ(brush));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), HGDIOBJ(font));
    for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font)}) EXPECT_TRUE(DeleteObject(h));
}

// Uses handles after their object or DC is gone. Each call must report failure through its own
// return value, which differs by function: 0, an invalid colour or all bits set.
TEST_F(GdiTest, StaleAndForeignHandlesFailWithTheDocumentedValues) {
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(SelectObject(dc, pen));
    // For a live object a null buffer asks for the size, so 0 shows that the handle is checked
    // even then.
    EXPECT_EQ(GetObject(pen, sizeof(LOGPEN), nullptr), 0);
    EXPECT_FALSE(SelectObject(HDC(0x7777), GetStockObject(BLACK_PEN)));

    const HDC mem = CreateCompatibleDC(dc);
    ASSERT_TRUE(mem);
    ASSERT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteDC(mem));
    // The colour setters need a failure value other than 0, because 0 is black and a valid
    // previous colour.
    EXPECT_EQ(SetBkColor(mem, RGB(1, 1, 1)), CLR_INVALID_WIN16);
    EXPECT_EQ(SetTextColor(mem, RGB(1, 1, 1)), CLR_INVALID_WIN16);
    EXPECT_FALSE(LineTo(mem, 1, 1));
    EXPECT_FALSE(TextOut(mem, 0, 0, "a", 1));
    EXPECT_EQ(GetTextExtent(mem, "a", 1), 0u);
    EXPECT_EQ(SaveDC(mem), 0);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, 0, 0), 0xFFFFFFFFu);
    // A display DC goes back through the window layer, not DeleteDC.
    EXPECT_FALSE(DeleteDC(dc));
    // The refused DeleteDC must leave the DC alive, as TearDown still has to destroy it.
    EXPECT_TRUE(isDisplayDC(dc));
    // Unknown drivers give no DC.
    EXPECT_FALSE(CreateIC("PRINTER", nullptr, nullptr, nullptr));
    // The driver name is matched without regard to case; other tests pass it in capitals.
    EXPECT_TRUE(CreateIC("display", nullptr, nullptr, nullptr));
}

// An object counts as in use while a DC has it selected or a saved state refers to it.
// DeleteObject then fails and leaves the object intact, so the same call succeeds once the last
// use ends.
TEST_F(GdiTest, ObjectsStillSelectedAreNotDeleted) {
    const HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));

    // Held by a saved state only, it is still in use.
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    SelectObject(dc, pen);
    // The saved state now refers to the pen, so selecting the black pen on the next line does not
    // release it.
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_TRUE(RestoreDC(dc, saved));
    // RestoreDC dropped the saved state but made the pen current again, so it must be selected out
    // once more before it can be deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));

    // A bitmap lives in one memory DC at a time.
    const HDC a = CreateCompatibleDC(dc), b = CreateCompatibleDC(dc);
    const HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
    // The default bitmap is kept because selecting it back is how the test frees bm while this DC
    // stays alive.
    const HGDIOBJ defaultBitmap = SelectObject(a, bm);
    EXPECT_TRUE(defaultBitmap);
    EXPECT_FALSE(SelectObject(b, bm));
    // A display DC refuses bitmaps altogether, even one that was made to be compatible with it.
    EXPECT_FALSE(SelectObject(dc, bm));
    EXPECT_FALSE(DeleteObject(bm));
    SelectObject(a, defaultBitmap);
    EXPECT_TRUE(SelectObject(b, bm));
    // Deleting the DC releases the bitmap selected into it, so bm can be deleted without being
    // selected out.
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteDC(a);
}

// Saves two nested states. The first holds the defaults, the second the changed attributes, and
// restoring them in turn must undo the changes layer by layer.
TEST_F(GdiTest, SaveAndRestoreTakeBackAttributesAndSelections) {
    const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const int first = SaveDC(dc);
    EXPECT_EQ(first, 1);
    SelectObject(dc, red);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    SetROP2(dc, R2_XORPEN);
    SetMapMode(dc, MM_TWIPS);
    MoveTo(dc, 5, 6);
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(7, 7, 7));
    // -1 means the most recent state, here the second, so the text colour goes from (7, 7, 7) back
    // to (1, 2, 3).
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetCurrentPosition(dc), 0u);
    // SelectObject returns what was selected before, so getting the black pen back proves that the
    // restore took the red one out. That is also why red can be deleted at the end.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    // Nothing left to restore.
    EXPECT_FALSE(RestoreDC(dc, -1));
    // Restoring a state uses it up, so its number fails just as -1 does.
    EXPECT_FALSE(RestoreDC(dc, 1));
    EXPECT_TRUE(DeleteObject(red));
}

// Starting from a new DC, each first call also pins a default. Bad arguments to SetBkMode and
// SetROP2 give 0, which is no valid mode for either.
TEST_F(GdiTest, AttributeSettersReturnThePreviousValue) {
    EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(255, 255, 255));
    // Black as the previous colour is 0, a success.
    EXPECT_EQ(SetBkColor(dc, RGB(10, 20, 30)), 0u);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 1, 1)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 99), 0);
    EXPECT_EQ(SetROP2(dc, R2_NOT), R2_COPYPEN);
    EXPECT_EQ(SetROP2(dc, 0), 0);
    // TA_LEFT and TA_TOP are both 0, so here 0 is the old alignment and not a failure.
    EXPECT_EQ(SetTextAlign(dc, TA_UPDATECP), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetTextAlign(dc), TA_UPDATECP);
    EXPECT_EQ(MoveTo(dc, 3, 4), 0u);
    // The old position is packed with x in the low word and y in the high word: (3, 4) comes back
    // as 0x00040003.
    EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(3, 4)));
}

TEST_F(GdiTest, GetObjectReportsBitmapsAndFonts) {
    const HBITMAP colour = CreateCompatibleBitmap(dc, 7, 3);
    BITMAP bm;
    ASSERT_EQ(GetObject(colour, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // A bitmap compatible with a fresh memory DC is monochrome, as that DC
    // holds a monochrome bitmap.
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP mono = CreateCompatibleBitmap(mem, 9, 2);
    ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Rows are padded to 16-bit words: 9 pixels at 1 bit each take 2 bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);

    const HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, "Tms Rmn");
    LOGFONT lf;
    ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    // The record keeps the height as requested, sign included, and not the size of the font that
    // was realised.
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Tms Rmn");
    // A short buffer takes what fits; a null one asks for the size.
    EXPECT_EQ(GetObject(font, 4, &lf), 4);
    EXPECT_EQ(GetObject(font, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
    DeleteDC(mem);
    for (HGDIOBJ h : {HGDIOBJ(colour), HGDIOBJ(mono), HGDIOBJ(font)}) EXPECT_TRUE(DeleteObject(h));
}

TEST_F(GdiTest, DisplayCapabilitiesFollowTheScreenSize) {
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    // Both contexts existed before this call, so the new values below show that capabilities are
    // read when asked for and not stored at creation.
    setScreenSize(1024, 768);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(screenSize(), (SIZE{1024, 768}));
    // Above 800 x 600 the display uses its large sizes: 120 pixels to the
    // logical inch and a 20-pixel system font.
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 120);
    EXPECT_EQ(HIWORD(GetTextExtent(ic, "h", 1)), 20);
    // An information context measures but does not draw.
    EXPECT_FALSE(LineTo(ic, 5, 5));
    EXPECT_FALSE(TextOut(ic, 0, 0, "x", 1));
    EXPECT_NE(GetTextExtent(ic, "x", 1), 0u);
    EXPECT_TRUE(DeleteDC(ic));
}

TEST_F(GdiTest, AFullObjectTableFailsTheCallAndDeletingMakesRoom) {
    // A program that leaks brushes gets 0 at last, not a hang.
    std::vector<HBRUSH> made;
    for (;;) {
        const HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        made.push_back(b);
        // Bounds the loop, so a table that never fills ends in a failed test and not in endless
        // allocation.
        ASSERT_LT(made.size(), 70000u);
    }
    EXPECT_GT(made.size(), 60000u);
    // Pens share the table with brushes, so the brushes alone make this fail. One deleted brush is
    // then room enough for a pen.
    EXPECT_FALSE(CreatePen(PS_SOLID, 1, 0));
    ASSERT_TRUE(DeleteObject(made.back()));
    made.pop_back();
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_TRUE(pen);
    DeleteObject(pen);
    for (HBRUSH b : made) DeleteObject(b);
}
