// Pictures as PNG files: screenshots, and the reference images that tests compare with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kr/screen.h"
#include "win/types.h"

namespace kr {

// An RGB picture read from a file: 0x00RRGGBB, rows top down.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Writes a surface (or the part `area` of it) as an 8-bit RGB PNG. The file is written
// beside its final name and renamed over it, so it is never left half-written.
bool png_write(const char* path, const Surface& surface, const RECT* area = nullptr, std::string* error = nullptr);
bool png_read(const char* path, Image& out, std::string* error = nullptr);

// The screen, or a rectangle of it, as a PNG file.
bool screen_shot(const char* path, const RECT* area = nullptr, std::string* error = nullptr);
// A bitmap as a PNG file.
bool bitmap_shot(HBITMAP bitmap, const char* path, std::string* error = nullptr);

// Compares a surface with the reference PNG `ref_path`, pixel for pixel. On a mismatch
// (or a missing reference) the actual picture is written beside it as NAME.actual.png
// for a person to look at, and `message` says what differs. With KORVELIN_UPDATE_REFS=1
// in the environment the reference is rewritten instead and the comparison passes.
bool matches_reference(const Surface& surface, const std::string& ref_path, std::string* message = nullptr);

}  // namespace kr
