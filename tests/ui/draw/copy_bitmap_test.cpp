// CopyBitmap.
#include "ui/copy_bitmap.h"

#include "platform/gdi/display_dc.h"
#include "ui_draw_support.h"

namespace ui_draw_test {
namespace {

TEST_F(DrawTest, CopiesTheWholeBitmapUnscaled) {
    makeSurface(12, 10, kWhite);
    platform::gdi::Surface picture(3, 2);
    // Six different colours, so a swapped, mirrored or shifted pixel shows. For i = 4 the pixel at
    // (1, 1) becomes 0x50A0F0.
    for (int i = 0; i < 6; ++i) picture.set(i % 3, i / 3, static_cast<Pixel>(0x102030 * (i + 1)));
    const HBITMAP bitmap = platform::gdi::createBitmapFromSurface(picture);
    // Counted after the bitmap is made, so a difference can come only from objects CopyBitmap
    // leaves behind.
    const std::size_t objects = platform::gdi::gdiObjectCount();
    CopyBitmap(dc, bitmap, 4, 5);
    EXPECT_EQ(platform::gdi::gdiObjectCount(), objects);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // Three by two pixels placed at (4, 5) cover x 4 to 6 and y 5 to 6; everything around
            // them must stay white.
            const bool in = x >= 4 && x < 7 && y >= 5 && y < 7;
            EXPECT_EQ(surface.at(x, y), in ? picture.at(x - 4, y - 5) : kWhite) << x << ',' << y;
        }
    // The bitmap is free again: it can be selected elsewhere and deleted.
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(DrawTest, AFailedCopyIsAnInternalError) {
    platform::gdi::Surface picture(2, 2);
    const HBITMAP bitmap = platform::gdi::createBitmapFromSurface(picture);
    // An information context can be queried but not drawn on, which makes the copy fail.
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_DEATH(
        {
            reportInternalErrorsPlainly();
            CopyBitmap(ic, bitmap, 0, 0);
        },
        "Internal error: ...src.copybmp, line 13\\.");
    // The death happened in a child process, so this one still owns both handles.
    DeleteDC(ic);
    DeleteObject(bitmap);
}

}  // namespace
}  // namespace ui_draw_test
