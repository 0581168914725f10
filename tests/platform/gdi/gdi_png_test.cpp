// Screenshots: PNG out and back.
#include "gdi_fixture.h"

#include <cstdio>
#include <filesystem>

using namespace platform::gdi;

TEST_F(GdiTest, PngKeepsEveryPixelAndCanBeCut) {
    Surface s(7, 5);
    // Red follows x, green follows y and blue follows x ^ y. The largest values, 0xD2, 0x5C and
    // 0x77, do not carry into the next channel, so swapped channels or axes would show.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) s.set(x, y, static_cast<Pixel>(x * 0x230000 + y * 0x001700 + (x ^ y) * 0x11));
    const std::string path = (std::filesystem::temp_directory_path() / "quill_gdi_png_test.png").string();
    ASSERT_TRUE(writePng(s, path));
    Surface back;
    ASSERT_TRUE(readPng(path, back));
    EXPECT_EQ(back, s);
    // Right and bottom are exclusive, so {2, 1, 5, 3} gives 3 x 2 pixels, and (2, 1) in the cut
    // comes from (4, 2) in the source.
    ASSERT_TRUE(writePng(s, RECT{2, 1, 5, 3}, path));
    ASSERT_TRUE(readPng(path, back));
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    EXPECT_EQ(back.at(0, 0), s.at(2, 1));
    EXPECT_EQ(back.at(2, 1), s.at(4, 2));
    std::remove(path.c_str());
}

TEST_F(GdiTest, PngReadsFromMemoryAsFromAFile) {
    Surface s(4, 3, 0x336699);
    // The last pixel differs from the fill, so losing the end of the data would be noticed.
    s.set(3, 2, 0xFEDCBA);
    const std::string path = (std::filesystem::temp_directory_path() / "quill_gdi_png_mem.png").string();
    ASSERT_TRUE(writePng(s, path));
    std::vector<std::uint8_t> bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(f);
        // Must be an int, or a 0xFF byte could be taken for EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    std::remove(path.c_str());
    Surface back;
    ASSERT_TRUE(readPng(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back, s);
    // Cut short anywhere, it is refused.
    for (std::size_t n : {std::size_t{0}, std::size_t{8}, bytes.size() / 2, bytes.size() - 13})
        EXPECT_FALSE(readPng(bytes.data(), n, back)) << n;
}

TEST_F(GdiTest, PngFailuresAreReportedNotFatal) {
    Surface out;
    EXPECT_FALSE(readPng("/nonexistent/quill.png", out));
    const std::string path = (std::filesystem::temp_directory_path() / "quill_gdi_bad.png").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        // The PNG signature is intact, so the reader has to fail on what follows it.
        std::fputs("\x89PNG\r\n\x1a\n truncated", f);
        std::fclose(f);
    }
    EXPECT_FALSE(readPng(path, out));
    std::remove(path.c_str());
    EXPECT_FALSE(writePng(Surface(3, 3), "/nonexistent/dir/x.png"));
    // The rectangle lies wholly outside the 3 x 3 surface, which leaves nothing to write.
    EXPECT_FALSE(writePng(Surface(3, 3), RECT{5, 5, 9, 9}, "/tmp/never.png"));
}
