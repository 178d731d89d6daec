// The built-in aux type "CADAUX": its data layouts and its three entries. The first
// 16-bit word of the data is the subtype: 1 linked image, 2 device bitmap, 3 metafile
// picture, 4 and 7 OLE objects, 5 TrueType text frame, 6 scanned raster image, 8 the
// attribute definition list of a symbol master. The images (1 and 6) are served by
// raster_image.h.
#pragma once
#include <cstdint>

#include "store/aux_types.h"
#include "store/object_header.h"

// Subtypes.
inline constexpr int16_t kCadauxLinkedImage = 1;
inline constexpr int16_t kCadauxBitmap = 2;
inline constexpr int16_t kCadauxPicture = 3;
inline constexpr int16_t kCadauxOle1 = 4;
inline constexpr int16_t kCadauxTextFrame = 5;
inline constexpr int16_t kCadauxRasterImage = 6;
inline constexpr int16_t kCadauxOle = 7;
inline constexpr int16_t kCadauxAttrList = 8;

// Byte offsets of the layouts.
inline constexpr int kCadauxWidth = 4;        // subtypes 2, 3, 5, 7: int32 width, int32 height
inline constexpr int kCadauxHeight = 8;
inline constexpr int kBitmapHead = 26;        // subtype 2: the bits follow
inline constexpr int kPictureHead = 22;       // subtype 3: the metafile follows
inline constexpr int kFrameScale = 12;        // subtype 5: double units per unit x scale
inline constexpr int kFrameHJust = 20;
inline constexpr int kFrameVJust = 22;
inline constexpr int kFrameTextLength = 24;
inline constexpr int kFrameHead = 28;
inline constexpr int kAttrListRecords = 20;   // subtype 8: handle of the records' block
inline constexpr int kAttrListCount = 24;
inline constexpr int kAttrListBytes = 28;
inline constexpr int kAttrRecordBytes = 160;  // one KRO_ATTRIBUTE_DISPLAY

int32_t cadaux_notify(int16_t event, int32_t id, void* data, aux_stream* stream);
int32_t cadaux_draw(int32_t instance_id, void* data, int16_t colour);
int32_t cadaux_extent(int32_t instance_id, void* data, int32_t* minimum, int32_t* maximum);
// The context the draw and extent entries read: a flag (1 drawing, 0 measuring), the
// instance and its aux data object.
void cadaux_set_call_context(int16_t flag, const object_header* instance, const object_header* aux_data);
// The aux data object of the call in progress, or null.
const object_header* cadaux_call_aux();
const object_header* cadaux_call_instance();

// The attribute records of a subtype 8 list in memory (count x 160 bytes), or null when
// none are loaded. The list's 32-bit record field holds the handle of a global memory
// block, never a pointer.
uint8_t* cadaux_attr_records(const void* data, int16_t* count);
