// Pictures on the clipboard: a Windows metafile picture's size in drawing units, and a
// pasted picture made into a CADAUX aux data object (subtype 3) with one aux instance.
#pragma once
#include <cstdint>

#include "win32.h"

// The picture's width and height in drawing units by its mapping mode, capped at the
// world's largest coordinates.
void clip_picture_size(const METAFILEPICT& picture, double size[2]);
// Makes the aux data object of a picture `size` large (drawing units) and places one
// instance at `position` with the two scales: the instance's id, or KRO_ERROR with
// nothing made.
int32_t aux_create_picture(const METAFILEPICT& picture, const int32_t position[3], const double size[2],
                           const double scales[2]);
