// Reference drawings as the drawing file commands use them. Built since: reference
// drawings (store/reference.cpp, store/reference_manager.cpp).
#pragma once
#include <cstdint>

// Loads the reference stream from the drawing's reference list file, or attaches afresh.
void ref_list_load();
// The reference manager dialog.
int32_t ref_manager_dialog();
// Row actions of the reference manager on entry `entry`: placing it by two points, picking
// its window. 0, or -99.
int32_t ref_move(int16_t entry);
int32_t ref_window(int16_t entry);
// Regenerates the reference stream from the table (redraw: redraw the views after).
int32_t ref_attach(int16_t redraw);
// Reference settings files: the two old layouts converted from their bytes, and the
// current one read from and written to an open file. 0, or -99.
int32_t ref_rfs_convert_100(const uint8_t* bytes);
int32_t ref_rfs_convert_101(const uint8_t* bytes, const uint8_t* tail);
int32_t ref_stream_header_read(int32_t file);
int32_t ref_stream_header_write(int32_t file);
