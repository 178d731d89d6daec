// Pictures on the clipboard: a Windows metafile picture's size in drawing units, and a
// pasted picture made into a CADAUX aux data object (subtype 3) with one aux instance.
#pragma once
#include <cstdint>

#include "win32.h"

struct osl;

// The largest side of a picture made here, in hundredths of a millimetre (12 inches).
inline constexpr int32_t kPictureMaxSide = 30480;

// The picture size (hundredths of a millimetre) of a world rectangle at the drawing's
// scale: cut toward zero, and the larger side brought down to 12 inches keeping the
// proportion. A rectangle with an empty side is widened by 1 on both sides of it.
void clip_picture_extent(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, int32_t* width,
                         int32_t* height);
// Renders the objects of a list (null: the selection) of the world rectangle into a
// metafile picture: a CF_METAFILEPICT block, or null when none could be made. The
// current view draws into the metafile meanwhile and is restored after.
HGLOBAL clip_render_picture(osl* list, const int32_t min[2], const int32_t max[2]);

// The picture's width and height in drawing units by its mapping mode, capped at the
// world's largest coordinates.
void clip_picture_size(const METAFILEPICT& picture, double size[2]);
// Makes the aux data object of a picture `size` large (drawing units) and places one
// instance at `position` with the two scales: the instance's id, or KRO_ERROR with
// nothing made.
int32_t aux_create_picture(const METAFILEPICT& picture, const int32_t position[3], const double size[2],
                           const double scales[2]);
