// The basic types of the Win16-shaped interface.
//
// Handles are small table indices that fit in 16 bits, so the packings of the
// platform (a control's handle in LOWORD(lParam) of WM_COMMAND, MAKELONG) keep
// working; they are distinct types so that a brush cannot be passed for a
// window by mistake. WPARAM, LPARAM and LRESULT are pointer-sized, so that a
// pointer fits in them and a list's index addresses every item of a long list.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
// A procedure address as GetProcAddress gives it; callers cast it to the real type.
using FARPROC = void (*)();
// A file handle of the _lopen family: a file descriptor, HFILE_ERROR on failure.
using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A handle: 0 is "no handle". Converts to bool in conditions, compares with
// nullptr, and is built from its 16-bit value only explicitly.
template <class Tag>
struct Handle {
    WORD value = 0;
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    explicit constexpr Handle(WORD v) : value(v) {}
    explicit constexpr operator bool() const { return value != 0; }
    constexpr bool operator==(const Handle&) const = default;
};

struct HWNDTag;
struct HDCTag;
struct HMENUTag;
struct HINSTANCETag;
struct HACCELTag;
struct HICONTag;
struct HCURSORTag;
struct HGLOBALTag;
struct HHOOKTag;
struct HGDIOBJTag;

using HWND = Handle<HWNDTag>;
using HDC = Handle<HDCTag>;
using HMENU = Handle<HMENUTag>;
using HINSTANCE = Handle<HINSTANCETag>;
using HMODULE = HINSTANCE;
using HACCEL = Handle<HACCELTag>;
using HICON = Handle<HICONTag>;
using HCURSOR = Handle<HCURSORTag>;
using HGLOBAL = Handle<HGLOBALTag>;
using HANDLE = HGLOBAL;
using HHOOK = Handle<HHOOKTag>;
using HGDIOBJ = Handle<HGDIOBJTag>;

// GDI objects share one table; each kind converts to HGDIOBJ implicitly and
// back only explicitly, as a cast of the result of SelectObject does.
template <class Tag>
struct GdiHandle : HGDIOBJ {
    constexpr GdiHandle() = default;
    constexpr GdiHandle(std::nullptr_t) {}
    explicit constexpr GdiHandle(WORD v) : HGDIOBJ(v) {}
    explicit constexpr GdiHandle(HGDIOBJ h) : HGDIOBJ(h) {}
    constexpr bool operator==(const GdiHandle&) const = default;
};
struct HPENTag;
struct HBRUSHTag;
struct HFONTTag;
struct HBITMAPTag;
struct HRGNTag;
struct HPALETTETag;
using HPEN = GdiHandle<HPENTag>;
using HBRUSH = GdiHandle<HBRUSHTag>;
using HFONT = GdiHandle<HFONTTag>;
using HBITMAP = GdiHandle<HBITMAPTag>;
using HRGN = GdiHandle<HRGNTag>;
using HPALETTE = GdiHandle<HPALETTETag>;

constexpr WORD LOWORD(DWORD l) { return static_cast<WORD>(l & 0xFFFF); }
constexpr WORD HIWORD(DWORD l) { return static_cast<WORD>((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>((w >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD low, WORD high) {
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const POINT&) const = default;
};
struct SIZE {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const SIZE&) const = default;
};
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr bool operator==(const RECT&) const = default;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

// Calling conventions of the platform have no meaning here.
#define CALLBACK
#define WINAPI
#define FAR
#define NEAR
#define PASCAL
