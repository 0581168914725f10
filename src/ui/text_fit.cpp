#include "text_fit.h"

#include <algorithm>
#include <cstring>

namespace {

int extent(HDC dc, LPCSTR text, int n) { return n > 0 ? LOWORD(GetTextExtent(dc, text, n)) : 0; }

}  // namespace

int CharsThatFit(HDC dc, LPCSTR text, int length, int width) {
    if (width < 0) return -1;
    if (length == 0) length = static_cast<int>(std::strlen(text));
    const int whole = extent(dc, text, length);
    if (whole <= width) return length;
    // Start from an estimate, walk up while the text stays narrower, then
    // down to the first count that is.
    const int h = std::max(1, extent(dc, "h", 1));
    int n = std::clamp(whole / h, 0, length - 1);
    while (n < length - 1 && extent(dc, text, n + 1) < width) ++n;
    while (n > 0 && extent(dc, text, n) >= width) --n;
    return n;
}
