// What the window tests read off the screen and the transcript of a korvelin run in a
// real window: where its view lies, what colours a part of the X server's framebuffer
// shows, and whether the run has written a transcript line yet.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "kr/png.h"

namespace window_pictures {

// Where the picture `part` lies inside `whole` (both as the program shot them): its top
// left corner, or {-1, -1} when it is not there.
inline POINT find(const kr::Image& whole, const kr::Image& part) {
    for (int32_t oy = 0; oy + part.height <= whole.height; ++oy)
        for (int32_t ox = 0; ox + part.width <= whole.width; ++ox) {
            bool same = true;
            for (int32_t y = 0; y < part.height && same; ++y)
                for (int32_t x = 0; x < part.width && same; ++x)
                    same = whole.pixels[static_cast<size_t>(oy + y) * whole.width + ox + x] ==
                           part.pixels[static_cast<size_t>(y) * part.width + x];
            if (same) return POINT{ox, oy};
        }
    return POINT{-1, -1};
}

// How many pixels of the rectangle (x, y, width, height) of `image` have the colour.
inline int count(const kr::Image& image, int32_t x0, int32_t y0, int32_t width, int32_t height, uint32_t colour) {
    int n = 0;
    for (int32_t y = y0; y < y0 + height && y < image.height; ++y)
        for (int32_t x = x0; x < x0 + width && x < image.width; ++x)
            if (y >= 0 && x >= 0 && image.pixels[static_cast<size_t>(y) * image.width + x] == colour) ++n;
    return n;
}

inline uint32_t at(const kr::Image& image, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xFFFFFFFFu;
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

// True when the transcript holds the line.
inline bool transcript_has(const std::string& path, const std::string& wanted) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line == wanted) return true;
    return false;
}

}  // namespace window_pictures
