// What the window layer needs of GDI: device contexts on surfaces it owns, the
// screen size the display reports, and screenshots.
//
// USER builds GetDC, BeginPaint and the window frames on these. A display DC
// draws into a Surface the caller keeps alive for the life of the DC; device
// (0, 0) is `origin` on the surface (a client or window origin) and drawing is
// clipped to `clip` (rectangles in device coordinates, i.e. relative to the
// origin) and to the surface.
#pragma once

#include "../win16_types.h"
#include "surface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi {

// A fresh DC with the default state: the system font, black pen, white brush,
// black text on a white opaque background, R2_COPYPEN, MM_TEXT.
HDC createDisplayDC(Surface& surface, POINT origin, const std::vector<RECT>& clip);
HDC createDisplayDC(Surface& surface, POINT origin, const RECT& clip);
// Frees the DC; false for a handle that is not a live display DC.
bool destroyDisplayDC(HDC dc);
// Replaces the DC's base clip (what SaveDC/RestoreDC and IntersectClipRect
// narrow from) and its origin, e.g. when the window moved under a held DC.
bool setDisplayDCClip(HDC dc, POINT origin, const std::vector<RECT>& clip);
// True for a live display DC; the surface it draws into (null otherwise).
bool isDisplayDC(HDC dc);
Surface* displayDCSurface(HDC dc);

// The screen size that CreateIC("DISPLAY") and GetDeviceCaps report, and
// from which the system font's size follows. 640 x 480 until set.
void setScreenSize(int width, int height);
SIZE screenSize();

// The desktop's scale (1 at 96 dpi, 2 on a 200 % desktop), set once when the
// display is installed. The logical inch, the system font and the system
// metrics follow it, and through them every font asked for in points, every
// dialog unit and every layout measured from the text.
void setDisplayScale(double scale);
double displayScale();
// A length of the 96-dpi desktop at the current scale, rounded; never below 1
// for a positive length.
int scaledLength(int length);
// The width of a line that is one pixel at scale 1: the whole factor nearest
// below the scale (so 1.25 keeps hairlines, 2 doubles them). Bitmaps are
// enlarged by the same factor, pixel for pixel.
int lineWidth();
// The scale when it is a whole number, else 1. Fonts whose heights it divides
// lay their text out on the 96-dpi desktop's grid times this factor, so what
// is measured from text grows exactly with the desktop.
int wholeScale();

// A bitmap object holding a copy of the pixels (resources, tests).
HBITMAP createBitmapFromSurface(const Surface& pixels);
// The pixels of a bitmap object; null for a stale handle.
const Surface* bitmapSurface(HBITMAP bitmap);

// How many GDI objects are alive, stock objects included: lets tests see
// that drawing code deletes what it makes.
std::size_t gdiObjectCount();

// Writes the surface, or the part of it inside `part`, as an 8-bit RGB PNG.
bool writePng(const Surface& surface, const std::string& path);
bool writePng(const Surface& surface, const RECT& part, const std::string& path);
// Reads an RGB or RGBA PNG (alpha dropped); false when the file is unreadable.
bool readPng(const std::string& path, Surface& out);
// The same from bytes in memory (a resource built into the program).
bool readPng(const std::uint8_t* data, std::size_t size, Surface& out);

}  // namespace platform::gdi
