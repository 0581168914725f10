// USER: the caret, one for the whole system, blinking by timer.
#pragma once

#include "../win16_types.h"

// A bitmap of 0 is a solid caret, 1 a gray one (drawn solid here).
void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
void DestroyCaret();
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* point);
void ShowCaret(HWND hwnd);
void HideCaret(HWND hwnd);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();
