// The drawing calls that aux types use to draw their own objects: a point of the object
// through the placement of the instance being drawn, a bitmap, a metafile picture and a
// frame between two drawing points in the drawing's views, and one screen line into the
// device context of the aux draw in progress.
#pragma once
#include <cstdint>

#include "win32.h"

// The picture KroDrawPicture plays: the fields of a metafile picture record.
struct aux_picture {
    int32_t mapping_mode;
    int32_t x_extent;
    int32_t y_extent;
    HMETAFILE metafile;
};

extern "C" {
// The point (two coordinates in 2D, three in 3D mode) through the top of the instance
// transform stack, in place.
void KroTransformPoint(int32_t* point);
// Puts the two corners in order in place (corner 1 the smaller x and y) and stretches
// the bitmap from its source size over their screen rectangle in the current view, or
// in every view when the drawing draws in all views. Without a bitmap the rectangle is
// filled with the background (colour 0).
int32_t KroDrawBitmap(int32_t* corner1, int32_t* corner2, HBITMAP bitmap, int32_t source_width,
                      int32_t source_height, DWORD rop);
// Plays the picture's metafile into the screen rectangle of the two corners, in the
// picture's mapping mode.
int32_t KroDrawPicture(const int32_t* corner1, const int32_t* corner2, const aux_picture* picture);
// A 2-pixel frame inset by 2 pixels inside the screen rectangle of the corners, in the
// colour (-1 the background, -2 the highlight colour, -4 the colour below it).
int32_t KroDrawFrame(int32_t* corner1, int32_t* corner2, int16_t colour);
// A line between two screen points into the context of the aux draw in progress, its end
// pixel included, in the drawing's pen colour. Outside an aux draw nothing is drawn and 0
// comes back.
int32_t AuxDrawScreenLine(int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y);
}

// The colour index of a draw's colour argument: -1 the background, -2 the highlight
// colour, -4 the one below it (2 when the highlight is 0 or 1); others as they are.
int16_t aux_colour_index(int16_t colour);

// The device context AuxDrawScreenLine and the image draws currently draw into; null
// outside an aux draw.
extern HDC aux_draw_dc;

// Runs `draw` once per view an image draw goes to: every view of the drawing that is not
// minimised when it draws in all views and is not printing, else the current view alone.
// Each view is current while it is drawn and aux_draw_dc is its off-screen copy when it
// has one, else its window; a drawn copy is put on the window before the next view, unless
// a full redraw (which copies it when it ends) is in progress. The current view and
// aux_draw_dc are restored at the end.
void aux_each_image_view(void (*draw)(void* context), void* context);
