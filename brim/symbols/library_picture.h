// Pictures of a symbol library (exported for add-on libraries).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kSymLibraryCells = 60;  // 6 rows of 10
inline constexpr int kSymLibraryWidth = 600;
inline constexpr int kSymLibraryHeight = 360;

// The entries of a listing file: each line (its first 79 characters) cut at its first
// comma and upper-cased, at most 60. `opened` false when the file cannot be read.
std::vector<std::string> sym_library_listing(const char* path, bool* opened);
// The scale that fits a symbol of that size into 0.7 of a cell.
double sym_library_picture_scale(int64_t width, int64_t height);

extern "C" {
// Lays out the listing's entries as a labelled grid in the current drawing (the grid
// stays) and saves the picture beside the listing, its extension replaced by ".bmp".
void SymLibCreateBitmap(const char* listing);
// The current drawing, fitted, as a 600 x 360 BMP file: 1, or 0 after the warning.
int16_t SymLibSaveBitmap(const char* path);
}
