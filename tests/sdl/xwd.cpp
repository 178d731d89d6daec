// X window dump files: a header of big-endian 32-bit fields, the colour map, the pixels.
#include "xwd.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// No bounds check here: the caller must make sure that at + 3 lies inside the buffer.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The value of a mask's bits, scaled to 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    // An empty mask has no set bit, so the shift loop below would never end on it.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t v = (pixel & mask) >> shift;
    uint32_t max = mask >> shift;
    // With mask 0x7C00 the shift is 10 and max is 31, so a field of 16 becomes 16 * 255 / 31 =
    // 131.
    return max == 255 ? v : v * 255 / max;
}

}  // namespace

bool xwd_read(const std::string& path, kr::Image& out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty buffer, which the size check below turns into a
    // failure.
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (b.size() < 100) return fail("too short for an XWD header");
    uint32_t header = be32(b, 0), version = be32(b, 4), format = be32(b, 8);
    uint32_t width = be32(b, 16), height = be32(b, 20), byte_order = be32(b, 28);
    uint32_t bpp = be32(b, 44), line = be32(b, 48);
    uint32_t red = be32(b, 56), green = be32(b, 60), blue = be32(b, 64), ncolors = be32(b, 76);
    if (version != 7 || format != 2) return fail("not a version 7 ZPixmap dump");
    if (bpp != 32 && bpp != 24) return fail("only 24 and 32 bits a pixel are read");
    // Each colour map entry takes 12 bytes; a header of 160 and 256 entries put the first pixel at
    // 3232.
    size_t start = size_t(header) + size_t(ncolors) * 12;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || start + size_t(line) * height > b.size())
        return fail("the pixels do not fit the file");
    // `out` is written only after every check has passed, so a failure leaves it as it was.
    out.width = int32_t(width);
    out.height = int32_t(height);
    out.pixels.assign(size_t(width) * height, 0);
    size_t step = bpp / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &b[start + size_t(y) * line + x * step];
            uint32_t v = 0;
            // Bytes 12 34 56 (hex) give 0x563412 when byte_order is 0, else 0x123456.
            for (size_t k = 0; k < step; ++k) v |= uint32_t(p[byte_order == 0 ? k : step - 1 - k]) << (8 * k);
            out.pixels[size_t(y) * width + x] = (channel(v, red) << 16) | (channel(v, green) << 8) | channel(v, blue);
        }
    return true;
}
