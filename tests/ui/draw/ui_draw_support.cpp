/*
 * Gives drawing tests a screen of a chosen size and a surface in memory to draw on, and compares
 * the pixels with pictures made of letters. start() makes the driver, measures its screen and sets
 * up a first small surface; makeSurface() then swaps surface and DC together whenever a test wants
 * another. TearDown() frees the DC before the driver, as start() does on a restart.
 */
#include "ui_draw_support.h"

#include "core/message_catalog.h"
#include "ui/screen_metrics.h"

#include <sstream>

namespace ui_draw_test {

void DrawTest::start(SIZE screen) {
    if (dc) platform::gdi::destroyDisplayDC(dc);
    dc = HDC();
    driver.reset();
    driver = std::make_unique<platform::TestDriver>(screen);
    MeasureScreen();
    makeSurface(16, 16);
}

void DrawTest::TearDown() {
    if (dc) platform::gdi::destroyDisplayDC(dc);
    dc = HDC();
    driver.reset();
}

void DrawTest::makeSurface(int w, int h, Pixel background) {
    if (dc) platform::gdi::destroyDisplayDC(dc);
    // The old DC has gone by now, since it drew on the surface replaced here; settings made on it
    // are lost.
    surface = platform::gdi::Surface(w, h, background);
    dc = platform::gdi::createDisplayDC(surface, POINT{0, 0}, RECT{0, 0, w, h});
}

std::string compareArt(const platform::gdi::Surface& s, const std::vector<std::string>& rows,
                       const std::map<char, Pixel>& key) {
    // Row count and row lengths are checked before any letter is looked up, so art of the wrong
    // size is a mismatch, not a read out of range. A letter the key lacks throws.
    bool same = static_cast<int>(rows.size()) == s.height();
    for (int y = 0; same && y < s.height(); ++y) {
        same = static_cast<int>(rows[static_cast<std::size_t>(y)].size()) == s.width();
        for (int x = 0; same && x < s.width(); ++x)
            same = key.at(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) == s.at(x, y);
    }
    if (same) return "";
    std::ostringstream out;
    out << "drawn:\n";
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            char letter = '?';
            // Where two letters share a colour, the later in character order wins: with a white
            // background, blank pixels print as W, not as a dot.
            for (const auto& [c, p] : key)
                if (p == s.at(x, y)) letter = c;
            out << letter;
        }
        out << '\n';
    }
    return out.str();
}

std::map<char, Pixel> grayKey(Pixel background) {
    return {{'.', background}, {'W', kWhite}, {'B', kBlack}, {'D', kDark}, {'L', kLight}};
}

void reportInternalErrorsPlainly() {
    // Lives until the child process ends, which the report makes it do.
    static auto* catalog =
        new MessageCatalog(std::string(QUILL_SOURCE_DIR) + "/tests/ui/draw/fixtures/internal_error.dat");
    catalog->setTitle("ui_draw test");
    catalog->becomeProgramCatalog();
}

}  // namespace ui_draw_test
