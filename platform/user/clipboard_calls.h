// USER: the clipboard. Data are global memory blocks that the clipboard owns
// once set; CF_TEXT is shared with other programs through the display.
#pragma once

#include "../win16_types.h"

#include <cstddef>
#include <string>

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

// Beyond the Win16 set: how many times other programs have been given the
// clipboard's text since it was last set, so a program that has another
// paste it can tell when the text was taken. FALSE where the display cannot
// tell (the count is then left alone).
BOOL GetClipboardTextRequests(DWORD* count);

// Beyond the Win16 set: the text another program has selected (the desktop's
// primary selection, beside the clipboard), at most maxBytes of it, CR LF line
// ends. FALSE when nothing is selected, the owner does not answer within
// timeoutMs, or the display keeps no such selection.
BOOL GetSelectionText(std::string& out, int timeoutMs = 300, std::size_t maxBytes = 4096);
