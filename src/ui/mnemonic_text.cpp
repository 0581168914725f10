/*
 * Measures and draws text whose "&" marks the next character for underlining. Both functions walk
 * the text with forEachRun, which cuts it at the marks, so the measured width is the sum of the
 * same steps by which drawing moves on.
 */
#include "mnemonic_text.h"

#include "screen_metrics.h"
#include "checked_calls.h"

#include <algorithm>
#include <cstring>

namespace {

struct Run {
    const char* text = nullptr;
    int length = 0;
    bool marked = false;
};

// Calls `each` for every run of the text, in order.
template <class Each>
bool forEachRun(LPCSTR text, int count, Each&& each) {
    if (count < 0) count = static_cast<int>(std::strlen(text));
    int i = 0;
    while (i < count) {
        Run run;
        if (text[i] == '&') {
            run.marked = true;
            ++i;
        }
        // "Save &As" gives an unmarked "Save " and a marked "As"; "&&" gives two empty marked
        // runs.
        const int start = i;
        while (i < count && text[i] != '&') ++i;
        run.text = text + start;
        run.length = i - start;
        // A callback that returns false ends the walk at once, and the caller gets false.
        if (!each(run)) return false;
    }
    return true;
}

}  // namespace

DWORD MnemonicTextExtent(HDC dc, LPCSTR text, int count) {
    int width = 0, height = 0;
    forEachRun(text, count, [&](const Run& run) {
        // An empty run counts for neither width nor height.
        if (run.length == 0) return true;
        const DWORD e = GetTextExtent(dc, run.text, run.length);
        width += LOWORD(e);
        height = std::max<int>(height, HIWORD(e));
        return true;
    });
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height)));
}

bool DrawMnemonicText(HDC dc, int x, int y, LPCSTR text, int count) {
    // The pen takes the text colour so that the underline matches the letters.
    const HPEN pen = CheckedCreatePen(PS_SOLID, 1, GetTextColor(dc));
    const HGDIOBJ previous = CheckedSelectObject(dc, pen);
    const bool drawn = forEachRun(text, count, [&](const Run& run) {
        if (run.length == 0) return true;
        if (!TextOut(dc, x, y, run.text, run.length)) return false;
        if (run.marked) {
            // The cell's last row; the pen widens downwards, so a wider one starts higher.
            const int underline = y + CharHeight() - ScalePixels(1);
            MoveTo(dc, x, underline);
            // LineTo leaves out its end point, so the line covers exactly the first character's
            // width.
            CheckedLineTo(dc, x + LOWORD(GetTextExtent(dc, run.text, 1)), underline);
        }
        x += LOWORD(GetTextExtent(dc, run.text, run.length));
        return true;
    });
    CheckedSelectObject(dc, previous);
    CheckedDeleteObject(pen);
    return drawn;
}
