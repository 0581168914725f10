// MessageBox and MessageBeep.
//
// The first version works without a display: the caption and text go to
// standard error, a question is answered from the terminal (y/n) or, with no
// terminal, No. The window layer installs a handler when a display opens, so
// the same call then shows a real modal box.
#pragma once

#include "../win16_types.h"

#include <functional>

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Returns the button chosen (IDOK, IDYES …), 0 when the box could not be shown.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Beeps: the display's bell, or BEL on a terminal's standard error.
void MessageBeep(UINT type);

namespace platform {
using MessageBoxHandler = std::function<int(HWND, const char*, const char*, UINT)>;
using BeepHandler = std::function<void(UINT)>;
// The window layer installs these when a display opens; empty means terminal.
void setMessageBoxHandler(MessageBoxHandler handler);
void setBeepHandler(BeepHandler handler);

// The terminal forms, used while no handler is set: the caption and text go
// to errFd; a question is answered by a line read from inFd when both are
// terminals (an empty line takes the default button), and otherwise, or at
// the end of input, by its cautious button (No, Cancel, Abort).
int terminalMessageBox(const char* text, const char* caption, UINT type, int inFd, int errFd);
// BEL to errFd when it is a terminal.
void terminalBeep(int errFd);
}  // namespace platform
