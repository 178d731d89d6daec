// Reference drawings attached: located, read, converted into the reference stream; the
// reference manager's actions, DWG and DXF references, reference list files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/reference.h"

// Loads the reference stream from the drawing's reference list file, or attaches afresh.
void ref_list_load();
// The reference manager dialog.
int32_t ref_manager_dialog();
// Row actions of the reference manager on entry `index` of the current drawing's table.
// Move: two points shift the reference (its window drawn as a box on the cursor). Window:
// the reference drawing is opened in a window of its own, two corners picked in it are
// stored as the entry's window, and the window is closed again. 0, or -99 when nothing
// was picked ("Nothing selected") or the drawing could not be opened.
int32_t ref_move(int16_t index);
// Row actions of the reference manager on entry `entry`: placing it by two points, picking
// its window. 0, or -99.
int32_t ref_move(int16_t entry);
int32_t ref_window(int16_t index);
int32_t ref_window(int16_t entry);
// Regenerates the reference stream from the table (redraw: redraw the views after).
int32_t ref_attach(int16_t redraw);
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
// The file of an entry's stored name: as it is when it names an existing file with its
// folder, else its last part looked for in the current drawing's folder, the drawing
// folder, the reference-drawing folder and the reference-file folder.
std::string ref_locate(const char* stored);
