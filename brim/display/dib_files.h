// Device-independent bitmaps (DIBs): reading them from BMP and ICO files and from bare
// headers, writing BMP files, device bitmaps to DIBs and back, their palettes, and the one
// display image the program keeps at a time (shown in a view, or the view saved as a BMP).
//
// A DIB is one global memory block: a 40-byte BITMAPINFOHEADER, the colour table (four
// bytes a colour; three 32-bit masks for BI_BITFIELDS images) and the bits. Files are read
// with explicit little-endian field reads; every count and size is checked against the
// file before anything is read by it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "win32.h"

// The display image (one per program).
struct DisplayImage {
    DWORD bits_at;           // file position of the image bits after the header was read
    HPALETTE palette;
    HBITMAP bitmap;
    HGLOBAL dib;             // header, colour table and bits
    HGLOBAL header;          // header and colour table as read (may be the same block as dib)
    int16_t palette_indices; // the colour table holds palette indices 0..n-1 (16-bit each)
    int16_t no_bitmap;       // make no device bitmap after reading
    int16_t loaded;
    int16_t width, height;   // low halves of the header's width and of its height's size
    char file_name[260];
    RECT rect;
};
DisplayImage& display_image();

// The colour count of a 12- or 40-byte header, and the colour table's size in bytes.
int32_t dib_num_colors(const void* header);
int32_t dib_palette_size(const void* header);

// Reads a header and colour table into a new global block from `data` (a BMP file, an
// ICO file read through its first directory entry, or a bare header at the start). On
// success `*bits_at` is where the bits start in `data`. NULL, with `*error` saying why,
// when the header is not one this program reads.
HGLOBAL dib_header_from_bytes(const uint8_t* data, size_t size, size_t* bits_at, std::string* error = nullptr);
// The same, reading from an open file at its current position; the file is left at the
// start of the bits.
HGLOBAL dib_read_header(HANDLE file);
// A whole DIB from bytes or from a file; NULL when it cannot be read or the bits are short.
HGLOBAL dib_from_bytes(const uint8_t* data, size_t size, std::string* error = nullptr);
HGLOBAL read_dib_file(const char* file_name);
// Writes a BMP file (through a temporary file, never half-written). 1 done, 0 on failure
// or without a DIB.
// `mode_of`, when given, names the file whose mode the written one takes (a drawing's
// preview is as private as the drawing).
int16_t dib_write_file(const char* file_name, HGLOBAL dib, const char* mode_of = nullptr);
// The DIB's header with the image size and the colour count completed.
void dib_info(HGLOBAL dib, BITMAPINFOHEADER* out);

// A logical palette for a 40-byte header (its colours, or the 8 x 8 x 4 palette for a
// true-colour image without colours), or NULL.
HPALETTE create_dib_palette(const void* header);
HPALETTE dib_palette(HGLOBAL dib);

// A new DIB of a device bitmap's contents (bit count 0: the bitmap's own), with the
// palette (the stock default palette when NULL) realised in the screen's device context.
HGLOBAL bitmap_to_dib(HBITMAP bitmap, DWORD compression, WORD bit_count, HPALETTE palette);
// A device bitmap of the DIB; the DIB is painted into `dc`: stretched over the current
// view's client area with `stretch` 1, else at its own size at (0, 0).
HBITMAP dib_to_bitmap(HGLOBAL dib, HPALETTE palette, HDC dc, int16_t stretch);

// The current drawing's 256 colours as a palette (NULL without a drawing); the caller
// deletes it.
HPALETTE view_palette();
// Loads a BMP or ICO file as the display image and paints it. 1 done, 0 failed (after a
// message box saying why).
int16_t read_dib_or_icon(const char* file_name, HDC dc, int16_t stretch);
void raster_image_release();
// With `read` non-zero shows a bitmap or icon file in the current view; otherwise saves
// the current view as an 8-bit BMP file. 0 done, -99 failed.
int16_t view_image_file(const char* file_name, int16_t read);
