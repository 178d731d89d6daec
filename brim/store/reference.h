// Reference drawings: other drawings shown under the current one. Attaching reads every
// active reference into a temporary drawing, converts its objects into this drawing's
// units and placement and writes them as flat records into the reference stream, a work
// file that redraw, extents and snap walk with ref_walk_next.
//
// Stream layout: int16 200, int16 n, n times the 576-byte entry and its layer states;
// int32 position of the 3D part; the 2D records; the 3D records; a 32-byte layer mask.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// (the next call starts again). An aux instance is followed by its aux data record (the
// data length in its id field); skip_aux passes that record over. Only "CADAUX" data is
// taken from a stream: an instance with any other (or damaged) data record is left out.
// skip_aux kRefWalkSelection is a walk for selection: aux data records are passed over,
// and so are the objects of layers not selectable (object flag 4); with references shown
// but not selectable (reference mode 2) it gives nothing.
inline constexpr int kRefWalkSelection = 2;
int ref_walk_next(object_header** record, int skip_aux);

// The layers that the 2D objects of the stream came from, one bit a layer (bit n % 8 of
// byte n / 8) for `layers` layers: the caller's mask has (layers + 7) / 8 bytes. The
// stream's own 32-byte mask covers layers 0-255 only. 0, or -99 without a stream.
int ref_layer_mask(uint8_t* mask, int layers);
// The cached part of the stream dropped, its images released.
void ref_release_images();
// The stream file closed and deleted.
void ref_stream_delete();

// The path of the current drawing's reference stream in the work folder.
std::string ref_stream_path();
// The stream's header: version, count, and every entry in use with its layer states.
std::vector<uint8_t> ref_stream_header_bytes();
// The state of a layer of a reference entry (selectable when the entry keeps none).
int16_t ref_layer_state(const ref_entry* e, int layer);

// The current drawing's reference stream file name inside the work-file folder; "" when
// it has none.
const char* ref_stream_name();

// Reference settings files: the two old layouts converted from their bytes, and the
// current one read from and written to an open file. 0, or -99.
int32_t ref_rfs_convert_100(const uint8_t* bytes);
int32_t ref_rfs_convert_101(const uint8_t* bytes, const uint8_t* tail);
int32_t ref_stream_header_read(int32_t file);
int32_t ref_stream_header_write(int32_t file);
