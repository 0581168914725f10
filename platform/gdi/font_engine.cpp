/*
 * Turns a logical font into an opened font file at a pixel height. realize picks a family from the
 * face name and pitch, findFile asks Fontconfig for the matching file, and RealizedFont::open
 * loads it through FreeType. File names are cached in files_ and opened fonts in fonts_, which
 * owns them until the engine is destroyed.
 */
#include "font_engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace platform::gdi {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Only these files enter the engine's own configuration, so when they are present, matching does
// not depend on what other fonts the machine has.
constexpr std::array<const char*, 12> kPinnedFiles = {
    "DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",      "DejaVuSans-Oblique.ttf",      "DejaVuSans-BoldOblique.ttf",
    "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf",     "DejaVuSerif-Italic.ttf",      "DejaVuSerif-BoldItalic.ttf",
    "DejaVuSansMono.ttf",  "DejaVuSansMono-Bold.ttf",  "DejaVuSansMono-Oblique.ttf",  "DejaVuSansMono-BoldOblique.ttf"};

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool nameIn(const std::string& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Unreadable files are skipped, so a partial set of the pinned fonts still works.
FontEngine::FontEngine() {
    FT_Init_FreeType(&library_);
    config_ = FcConfigCreate();
    if (config_) {
        ownConfig_ = true;
        int added = 0;
        for (const char* file : kPinnedFiles) {
            const std::string path = std::string(kFontDir) + file;
            if (::access(path.c_str(), R_OK) == 0 &&
                FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())))
                ++added;
        }
        // Without any pinned font the private configuration could match nothing. A null
        // configuration makes the Fontconfig calls use the system's current one, which the engine
        // does not own and must not destroy.
        if (added == 0) {
            FcConfigDestroy(config_);
            config_ = nullptr;
            ownConfig_ = false;
        }
    }
}

FontEngine::~FontEngine() {
    // The fonts were opened from library_, so they must go before FreeType is shut down.
    fonts_.clear();
    if (config_ && ownConfig_) FcConfigDestroy(config_);
    if (library_) FT_Done_FreeType(library_);
}

// Fixed pitch wins over the name, so "Georgia" with FIXED_PITCH becomes Mono. The family bits
// count only when the face name is empty, and an unknown name gives Sans. strnlen bounds the read
// because a name can fill the whole array without a NUL.
FontEngine::Family FontEngine::familyFor(const LOGFONT& logical) {
    const std::string face = lower(std::string_view(logical.lfFaceName, strnlen(logical.lfFaceName, LF_FACESIZE)));
    if ((logical.lfPitchAndFamily & 0x03) == FIXED_PITCH) return Family::Mono;
    if (nameIn(face, {"courier", "courier new", "fixedsys", "terminal", "system fixed", "lucida console",
                      "dejavu sans mono", "monospace", "fixed"}))
        return Family::Mono;
    if (nameIn(face, {"tms rmn", "times new roman", "times", "ms serif", "roman", "serif", "dejavu serif",
                      "century schoolbook", "georgia"}))
        return Family::Serif;
    if (face.empty()) {
        switch (logical.lfPitchAndFamily & 0xF0) {
            case FF_ROMAN: return Family::Serif;
            case FF_MODERN: return Family::Mono;
            default: break;
        }
    }
    return Family::Sans;
}

// Gives an empty string when nothing matches. That result is cached too, so a failed search is not
// repeated.
std::string FontEngine::findFile(Family family, bool bold, bool italic) {
    const auto key = std::make_tuple(static_cast<int>(family), bold, italic);
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    // Both arrays are indexed by the value of Family, so their order must follow the enum.
    const char* names[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    const char* generic[] = {"sans-serif", "serif", "monospace"};
    std::string file;
    // The second pass asks for the generic family, and only runs when the first found no file.
    for (int attempt = 0; attempt < 2 && file.empty(); ++attempt) {
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) break;
        const char* name = attempt == 0 ? names[static_cast<int>(family)] : generic[static_cast<int>(family)];
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        if (family == Family::Mono) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
        // Fontconfig needs both substitutions done on the pattern before FcFontMatch.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        if (match) {
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied into file before the match is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    files_[key] = file;
    return file;
}

// Returns a font owned by fonts_, which callers must not delete, or null when FreeType, the file
// or the opening fails. Weights from FW_SEMIBOLD up count as bold.
RealizedFont* FontEngine::realize(const LOGFONT& logical, int deviceHeight, int factor) {
    if (!library_) return nullptr;
    const Family family = familyFor(logical);
    const bool bold = logical.lfWeight >= FW_SEMIBOLD;
    const bool italic = logical.lfItalic != 0;
    const std::string file = findFile(family, bold, italic);
    if (file.empty()) return nullptr;
    if (deviceHeight == 0) deviceHeight = 16;
    // A font is on the grid when the factor divides its height: at factor 2 a height of 32 is, and
    // 33 is not. The factor then drops to 1, so the font shares its cache entry with a plain
    // request of that height.
    const bool onGrid = factor > 1 && deviceHeight % factor == 0;
    if (!onGrid) factor = 1;
    // Weight and slant are in the key through the file name. The factor is part of it because a
    // font that follows a grid measures differently from a plain one of the same height.
    const auto key = std::make_tuple(file, deviceHeight, logical.lfUnderline != 0, logical.lfStrikeOut != 0,
                                     family == Family::Mono, factor);
    // Creates an empty slot for a new key. If opening fails the slot stays null and the next call
    // tries again.
    auto& slot = fonts_[key];
    if (slot) return slot.get();
    std::unique_ptr<RealizedFont> font =
        RealizedFont::open(library_, file, deviceHeight, logical, family == Family::Mono);
    if (font && onGrid) {
        // The small font is cached under its own key: height 32 at factor 2 follows the font of
        // height 16. If it cannot be realized, the large font keeps its own measures.
        RealizedFont* grid = realize(logical, deviceHeight / factor);
        if (grid) font->followGrid(*grid, factor);
    }
    // A map's entries stay where they are as others are added.
    slot = std::move(font);
    return slot.get();
}

}  // namespace platform::gdi
