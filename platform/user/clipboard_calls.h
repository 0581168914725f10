// USER: the clipboard. Data are global memory blocks that the clipboard owns
// once set; CF_TEXT is shared with other programs through the display.
#pragma once

#include "../win16_types.h"

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
