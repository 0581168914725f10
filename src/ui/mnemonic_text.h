// Text with "&" mnemonics: each "&" is left out and the character after it
// is underlined. "&&" gives no literal "&": the second one opens a new marked
// run. A negative count means the whole string.
#pragma once

#include "platform/win16.h"

// MAKELONG(width, height) of the text without its marks: the widths of the
// runs between the marks added up, the height the largest run's; 0 when
// nothing remains.
DWORD MnemonicTextExtent(HDC dc, LPCSTR text, int count);
// Draws the text at (x, y) in the current text colour; the underline of a
// marked character lies at y + CharHeight() - 1. False if a run could not
// be drawn.
bool DrawMnemonicText(HDC dc, int x, int y, LPCSTR text, int count);
