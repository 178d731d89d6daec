// Support files beside the program (the current folder first, then the program folder),
// and the colour file CAD.COL read into a palette.
#pragma once
#include <cstdint>

// A support file of the program ("CAD.COL", "CAD.LNS"): the current folder first, then
// the program folder. False when neither has it.
bool find_support_file(const char* name, char* path, int size);
// Splits a text at blanks into integers (as atoi reads them) and returns how many there
// are; at most `capacity` are stored.
int16_t parse_int_list(int capacity, const char* text, int32_t* values);
// Reads the keys "16" to "255" of section [Colors] of a colour file into 240 entries.
// Always 0: what cannot be read leaves its entry unchanged.
int16_t read_color_file(const char* path, uint8_t (*destination)[3]);
// Reads "CAD.COL" into 240 consecutive entries (entry 16 of a drawing's palette on).
// 0, or -99 when no colour file is found.
int16_t load_color_palette(uint8_t (*destination)[3]);
