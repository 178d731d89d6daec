// Reference drawings: other drawings shown under the current one. Attaching reads every
// active reference into a temporary drawing, converts its objects into this drawing's
// units and placement and writes them as flat records into the reference stream, a work
// file that redraw, extents and snap walk with ref_walk_next.
//
// Stream layout: int16 200, int16 n, n times the 576-byte entry and its layer states;
// int32 position of the 3D part; the 2D records; the 3D records; a 32-byte layer mask.
#pragma once
#include <cstdint>
#include <vector>

#include "store/least_reference_files.h"
#include "store/least_ref_stream.h"
#include "store/ref_records.h"

struct object_header;

inline constexpr int16_t kRefStreamVersion = 200;
inline constexpr int kRefLayerMaskBytes = 32;

// The length of one unit of `from` in units of `to` (unit types of the settings: 3 feet,
// 4 metres, 5 centimetres, 6 millimetres, any other inches).
double unit_conversion_factor(int16_t from, int16_t to);

// The unit ratio from a drawing of (ppu, unit type) to the current drawing: 1.0 when both
// agree.
double ref_unit_ratio(int32_t points_per_unit, int16_t unit_type);

// Walks the stream's part of the current mode: 0 with the next record, -990 at the end
// (the next call starts again). skip_aux: the aux data record after an aux instance is
// passed over.
int ref_walk_next(object_header** record, int skip_aux);

// The reference list file (REF): the stream copied to a file and associated with the
// drawing; a list file made the drawing's stream. 0 or -99.
int32_t ref_list_save_as(const char* file_name);
int32_t ref_list_update(const char* file_name);

// Attaches a drawing as a new reference through the reference manager. 0 or -99.
int32_t drawing_add_as_reference(const char* file_name);

// The converted records of one reference drawing, now current in a temporary context,
// appended to the 2D and 3D parts; the layer mask marks the layers used. 0, or -99 when
// the walk was stopped.
int ref_copy_objects(ref_entry* entry, std::vector<uint8_t>* part2d, std::vector<uint8_t>* part3d,
                     uint8_t mask[kRefLayerMaskBytes], double ratio);

// Fills layer states from a layer file of the current layout. 0 or -99.
int32_t ref_layer_file_read(const char* file_name, ref_entry* entry);
