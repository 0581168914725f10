/*
 * Maps a mask of style bits to CreateFont arguments. A null handle is reported, then still
 * returned if the report comes back; the caller owns the font and releases it with DeleteObject.
 */
#include "app_font.h"

#include "core/internal_error.h"

HFONT CreateAppFont(int height, LPCSTR face, int styleBits) {
    const HFONT font = CreateFont(height, 0, 0, 0, (styleBits & kFontBold) ? FW_BOLD : FW_NORMAL,
                                  (styleBits & kFontItalic) ? 1 : 0, (styleBits & kFontUnderline) ? 1 : 0, 0,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  (styleBits & kFontFixedPitch) ? FIXED_PITCH : DEFAULT_PITCH, face);
    if (!font) reportInternalError("..\\src\\font", 19);
    return font;
}
