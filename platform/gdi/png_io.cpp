// PNG reading and writing for screenshots and reference images.
#include "display_dc.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace platform::gdi {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Far beyond any screen; keeps a hostile header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 4096;

// libpng reports errors by longjmp; our handlers do the same so that no C++
// frame with a destructor lies between setjmp and the failing call.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and the work goes on. With a null handler libpng would print them to
// stderr.
void pngWarning(png_structp, png_const_charp) {}

// The caller owns the row buffer and the file, so a jump out of libpng passes over no destructor
// here. rowBuffer must hold at least three bytes for each pixel of r's width, and r must lie
// within the surface.
bool writeRows(std::FILE* f, const Surface& s, const RECT& r, std::vector<png_byte>& rowBuffer) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Must come before the first libpng call that can fail, since pngError jumps back to here. png
    // and info do not change after this point, so their values are still defined when the cleanup
    // runs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = r.top; y < r.bottom; ++y) {
        const Pixel* src = s.row(y) + r.left;
        for (int x = 0; x < w; ++x) {
            // A pixel holds red in bits 16 to 23, then green, then blue; 0x123456 is written as
            // the bytes 12, 34, 56.
            rowBuffer[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
            rowBuffer[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            rowBuffer[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, rowBuffer.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Leaves h tightly packed rows of w RGB triples in `rows`. The vector belongs to the caller for
// the same reason as in writeRows. On failure w, h and rows may already have been changed.
bool readRows(std::FILE* f, std::vector<png_byte>& rows, png_uint_32& w, png_uint_32& h) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    // Checked before anything is allocated from the header's sizes. The jump reuses the cleanup
    // above, so refused images and libpng errors leave by the same path.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) png_longjmp(png, 1);
    // These five requests bring every colour type down to 8-bit RGB: 16-bit samples are cut to 8,
    // palette and grey become RGB, and alpha is dropped without blending. They must be made before
    // png_read_update_info, which works out the new row layout.
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    // Each row gets exactly w * 3 bytes below, so a different row size would make png_read_row
    // write past its slice.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 3) png_longjmp(png, 1);
    rows.assign(static_cast<std::size_t>(w) * 3 * h, 0);
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rows.data() + static_cast<std::size_t>(y) * w * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool writePng(const Surface& surface, const RECT& part, const std::string& path) {
    RECT r{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, surface.width()),
           std::min(part.bottom, surface.height())};
    // Tested before fopen, because opening with "wb" would already empty an existing file.
    if (r.left >= r.right || r.top >= r.bottom) return false;
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::vector<png_byte> rowBuffer(static_cast<std::size_t>(r.right - r.left) * 3);
    if (!writeRows(f.get(), surface, r, rowBuffer)) return false;
    // fclose writes out what is still buffered, so a full disk may show up only here. release()
    // keeps the deleter from closing the file a second time.
    return std::fclose(f.release()) == 0;
}

bool writePng(const Surface& surface, const std::string& path) { return writePng(surface, surface.bounds(), path); }

namespace {

// Reads an open PNG stream into `out`; the caller keeps the stream.
bool readPngStream(std::FILE* stream, Surface& out) {
    std::vector<png_byte> rows;
    png_uint_32 w = 0, h = 0;
    if (!readRows(stream, rows, w, h)) return false;
    Surface s(static_cast<int>(w), static_cast<int>(h));
    for (png_uint_32 y = 0; y < h; ++y) {
        const png_byte* src = rows.data() + static_cast<std::size_t>(y) * w * 3;
        Pixel* dst = s.row(static_cast<int>(y));
        for (png_uint_32 x = 0; x < w; ++x)
            dst[x] = (static_cast<Pixel>(src[x * 3]) << 16) | (static_cast<Pixel>(src[x * 3 + 1]) << 8) | src[x * 3 + 2];
    }
    // The image is built in a local surface and moved at the end, so a failed read leaves `out` as
    // it was.
    out = std::move(s);
    return true;
}

}  // namespace

bool readPng(const std::string& path, Surface& out) {
    File f(std::fopen(path.c_str(), "rb"));
    return f && readPngStream(f.get(), out);
}

bool readPng(const std::uint8_t* data, std::size_t size, Surface& out) {
    // Given a null buffer, fmemopen would allocate one of its own instead of failing.
    if (!data || size == 0) return false;
    // The cast is needed because fmemopen takes a non-const pointer; in mode "rb" the bytes are
    // only read. The stream reads straight from the caller's buffer and is closed before
    // returning.
    File f(::fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
    return f && readPngStream(f.get(), out);
}

}  // namespace platform::gdi
