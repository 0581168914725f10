/*
 * Copies a whole bitmap to a device context through a temporary memory context, which gets its
 * earlier object back before it is deleted.
 */
#include "copy_bitmap.h"

#include "core/internal_error.h"
#include "checked_calls.h"

void CopyBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    const HDC memory = CheckedCreateCompatibleDC(dc);
    const HGDIOBJ previous = CheckedSelectObject(memory, bitmap);
    BITMAP size;
    CheckedGetObject(bitmap, sizeof size, &size);
    if (!BitBlt(dc, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY))
        reportInternalError("..\\src\\copybmp", 13);
    CheckedSelectObject(memory, previous);
    CheckedDeleteDC(memory);
}
