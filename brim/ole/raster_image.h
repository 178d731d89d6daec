// Linked images (CADAUX subtype 1) and scanned raster images (subtype 6): their 124-byte
// data, finding their files, loading them (TIFF through libtiff, BMP), the list of loaded
// raster images that drawings share, their extents, their drawing into the views, and
// the rotation of raster images.
#pragma once
#include <cstdint>

inline constexpr int kImageBytes = 124;
inline constexpr int kImageScaleX = 4;
inline constexpr int kImageScaleY = 12;
inline constexpr int kImageRotation = 20;
inline constexpr int kImageResX = 28;
inline constexpr int kImageResY = 36;
inline constexpr int kImageWidth = 44;
inline constexpr int kImageHeight = 46;
inline constexpr int kImageRaster = 50;  // int16 slot of the loaded raster image, -1 none
inline constexpr int kImageHandle = 52;  // int32 handle of the open linked image, 0 none
inline constexpr int kImageName = 56;    // 64 characters
inline constexpr int kImageNameSize = 64;
inline constexpr int kImageUnits = 120;

// Loads the image of a subtype 1 or 6 object. With ask 0 no question is asked and a
// missing image stays unloaded silently. KRO_OK or KRO_ERROR.
int32_t cadaux_image_load(uint8_t* data, int16_t ask);
int32_t cadaux_raster_load(uint8_t* data, int16_t ask);
// Turns a raster image (subtype 6) by `angle` degrees: the stored rotation becomes the
// total, kept in 0..360.
void cadaux_raster_rotate(int32_t aux_id, double angle);

// Turns a scanned raster image object by `angle` degrees as an edit that undo and redo
// replay (KroEditRotate of the object's id). False when the object is no CADAUX raster
// image.
bool raster_image_turn(int32_t aux_id, double angle);

// The rotate engine's turn of an aux instance (kind 12): when it shows a scanned raster
// image the image's data is turned (raster_image_turn) and true comes back, so that the
// instance's own angle is left alone; false for every other instance.
bool raster_instance_rotate(const struct object_header* instance, double angle);

// The entries of the CADAUX type for subtypes 1 and 6.
int32_t image_notify(int16_t event, int32_t id, uint8_t* data);
int32_t image_draw(int32_t instance_id, uint8_t* data, int16_t colour);
int32_t image_extent(int32_t instance_id, const uint8_t* data, int32_t* minimum, int32_t* maximum);

// Releases every loaded image (program end, tests).
void raster_images_free();
// Number of raster images in the shared list (tests).
int raster_images_loaded();

// Inches per unit of the current drawing's unit type (1 for units that are not metric).
double unit_inch_factor();
