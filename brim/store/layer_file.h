// Layer files (extension LYR): a drawing's layer table and names saved and loaded whole.
//
// Current layout: int32 version 2000, int16 count n, int16 name size s, n 24-byte entries
// and n names of s bytes, layer 0 first. Three older layouts are read (versions below 300,
// 300-400 and 500-700): one record per layer from layer 1 to 255, each followed by the
// layer's name of the length its record gives.
#pragma once
#include <cstdint>

struct krd;

// Gives the drawing room for `count` layers with names of `name_size` bytes, keeping what
// it holds (a new layer is zero, its name empty). False when memory runs out.
bool layer_tables_grow(krd* d, int count, int name_size);

// Reads a layer file into the current drawing's tables: 0 (the name remembered) or -99.
// A file that cannot be opened gives no message; a version no reader takes gives
// "Invalid layer file version", a short or bad file "Error reading layer file".
int32_t layer_file_read(const char* path);
// Writes the current drawing's tables in the current layout, never half-written: 0 (the
// name remembered) or -99 without a message.
int16_t layer_file_write(const char* path);

// Gives the layers of a drawing their default entries and names when the layer file
// cannot be read; the current colour becomes 1.
void layers_default_names(krd* drawing);
