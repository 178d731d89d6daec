// Pictures and bitmaps on the clipboard: a Windows metafile picture's size in drawing
// units, and a pasted picture made into a CADAUX aux data object (subtype 3) with one aux
// instance; a bitmap of the selection at the screen's resolution, its size, and a pasted
// bitmap made into a CADAUX device bitmap (subtype 2) with one aux instance.
#pragma once
#include <cstdint>
#include <vector>

#include "win32.h"

struct osl;

// The largest side of a picture made here, in hundredths of a millimetre (12 inches).
inline constexpr int32_t kPictureMaxSide = 30480;

// The world rectangle that a picture or bitmap of extents (minimum x, y, z, maximum x, y,
// z) shows: their x and y in 2D, their box projected by the current 3D view in 3D, cut to
// the current view's world window. False when the view shows none of it.
bool clip_render_rect(const int32_t extents[6], int32_t min[2], int32_t max[2]);

// The picture size (hundredths of a millimetre) of a world rectangle at the drawing's
// scale: cut toward zero, and the larger side brought down to 12 inches keeping the
// proportion. A rectangle with an empty side is widened by 1 on both sides of it.
void clip_picture_extent(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, int32_t* width,
                         int32_t* height);
// Starts a metafile picture of the world rectangle min - max, sized by
// clip_picture_extent (hundredths of a millimetre). With `redirect` the current view
// draws into the metafile until clip_metafile_end, as output: pens by weight at a
// quarter of a millimetre a weight step, dash lengths at their printed size. The
// metafile's device context, or null when none could be made (no view to redirect, a
// picture already being rendered).
HDC clip_metafile_begin(bool redirect, const int32_t min[2], const int32_t max[2]);
// Ends the picture: the view is put back as it was, and the metafile handed over in a
// CF_METAFILEPICT block (MM_ANISOTROPIC, the picture's size); null when none was made.
HGLOBAL clip_metafile_end(bool redirect, HDC dc);
// Renders the objects of a list (null: the selection) of the world rectangle into a
// metafile picture: a CF_METAFILEPICT block, or null when none could be made.
HGLOBAL clip_render_picture(osl* list, const int32_t min[2], const int32_t max[2]);

// The picture's width and height in drawing units by its mapping mode, capped at the
// world's largest coordinates.
void clip_picture_size(const METAFILEPICT& picture, double size[2]);
// Makes the aux data object of a picture `size` large (drawing units) and places one
// instance at `position` with the two scales: the instance's id, or KRO_ERROR with
// nothing made.
int32_t aux_create_picture(const METAFILEPICT& picture, const int32_t position[3], const double size[2],
                           const double scales[2]);

// ---- Bitmaps ----------------------------------------------------------------------------
// The largest bitmap side in pixels: the aux data keeps widths and row lengths in 16 bits,
// and a row of 32-bit pixels must fit.
inline constexpr int32_t kBitmapMaxSide = 8191;

// Starts rendering the world rectangle min - max, clipped to the current view's window,
// into a bitmap at the view's own resolution, filled with the drawing's background colour.
// With `redirect` the view draws into the bitmap until clip_bitmap_end (line weights one
// pixel a step). The bitmap's memory device context, or null when none could be made (an
// empty or too large rectangle, no view, a bitmap already being rendered).
HDC clip_bitmap_begin(bool redirect, const int32_t min[2], const int32_t max[2]);
// Ends the rendering: the view is put back as it was, and the bitmap handed over.
HBITMAP clip_bitmap_end(bool redirect, HDC dc);
// Renders the objects of a list (null: the selection) inside the world rectangle into a
// bitmap; null when none could be made.
HBITMAP clip_render_bitmap(osl* list, const int32_t min[2], const int32_t max[2]);

// A bitmap's description and its bits in the form CreateBitmap takes, read whole; false
// for a handle that is no live bitmap or one whose sizes do not fit the aux data.
bool clip_bitmap_read(HBITMAP bitmap, BITMAP* description, std::vector<uint8_t>* bits);
// A bitmap's size in drawing units: its pixels times the world size of one pixel of the
// current view. 0, or -99 for a bitmap that cannot be pasted.
int32_t clip_bitmap_size(HBITMAP bitmap, double size[2]);
// Makes the aux data object of a bitmap `size` large (drawing units) and places one
// instance at `position` with the two scales: the instance's id, or KRO_ERROR with
// nothing made.
int32_t aux_create_bitmap(HBITMAP bitmap, const int32_t position[3], const double size[2], const double scales[2]);

// ---- Text ---------------------------------------------------------------------------------
// The Rich Text Format and plain text of a list (null: the selection) that holds exactly
// one text frame: two global memory blocks, or both null.
void clip_frame_text(osl* list, HGLOBAL* rtf, HGLOBAL* text);
