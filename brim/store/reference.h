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

// The file of an entry's stored name: as it is when it names an existing file with its
// folder, else its last part looked for in the current drawing's folder, the drawing
// folder, the reference-drawing folder and the reference-file folder.
std::string ref_locate(const char* stored);

// Row actions of the reference manager on entry `index` of the current drawing's table.
// Move: two points shift the reference (its window drawn as a box on the cursor). Window:
// the reference drawing is opened in a window of its own, two corners picked in it are
// stored as the entry's window, and the window is closed again. 0, or -99 when nothing
// was picked ("Nothing selected") or the drawing could not be opened.
int32_t ref_move(int16_t index);
int32_t ref_window(int16_t index);

// DWG and DXF references: every active entry naming such a file gets a drawing-file copy
// made through the translator (ref_convert_file), which the attach reads in its place
// (the attach makes what is missing itself). The copy lives in the program's temporary
// folder, never beside the source. 0, or -99 when a conversion failed (shown and logged).
int32_t ref_check_files();
// The copy of one stored name made ready: 0 with its path (made now when missing, left by
// an earlier run or older than its source), 1 for a name of another type, -99 when the
// conversion failed.
int ref_converted_ready(const char* stored, char* copy, size_t size);
int32_t ref_convert_file(const char* file_name, const char* new_name);
// The copy of a DWG or DXF reference (`source` as stored in an entry) in the temporary
// folder: false for a name of another type.
bool ref_converted_copy_of(const char* source, char* out, size_t size);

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
