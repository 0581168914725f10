// Finds and opens the font files behind logical fonts.
//
// The face names programs ask for are mapped to three families: a
// proportional sans, a serif and a fixed-pitch face. The files are pinned by
// path (Debian's DejaVu package) and matched through a fontconfig
// configuration holding only them, so text looks the same on every machine
// that has the package; without it the system's configuration is asked.
#pragma once

#include "realized_font.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace platform::gdi {

class FontEngine {
public:
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // The font for a logical font at a device height (cell height when
    // positive, em height when negative, 0 for the default size); null only
    // when no font file at all can be opened. `factor` is the desktop's scale
    // when that is a whole number above 1: a height it divides is that
    // factor times a height of scale 1, and its text follows that height's
    // grid (RealizedFont::followGrid).
    RealizedFont* realize(const LOGFONT& logical, int deviceHeight, int factor = 1);

    enum class Family { Sans, Serif, Mono };
    static Family familyFor(const LOGFONT& logical);

private:
    std::string findFile(Family family, bool bold, bool italic);

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    bool ownConfig_ = false;
    std::map<std::tuple<int, bool, bool>, std::string> files_;
    std::map<std::tuple<std::string, int, bool, bool, bool, int>, std::unique_ptr<RealizedFont>> fonts_;
};

}  // namespace platform::gdi
