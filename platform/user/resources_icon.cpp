// The .ico and .cur file formats: a directory of images, each a DIB of the colours
// (the XOR image) followed by a one-bit transparency mask (the AND mask).
//
// This file stands alone (the standard library only): krrc compiles it too, so that a
// script naming a bad icon fails at build time with the same reasons.
#include <cstring>
#include <string>

#include "kr/resources.h"

namespace {

// Larger images are not icons; the bound also keeps the arithmetic below in range.
constexpr int32_t kMaxIconSide = 1024;

// Bytes are put together one at a time, so the value is read as little-endian on each host and `p`
// needs no alignment. The caller must have checked that two bytes are there.
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Gives callers a one-line way to refuse: the reason is stored when `error` is not null, and the
// result is false in either case.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Decodes one image of `size` bytes (a BITMAPINFOHEADER, its colour table, the XOR rows
// and the AND rows, bottom-up).
bool decode_image(const uint8_t* p, size_t size, kr::IconImage* img, std::string* error) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(p, kPng, 8) == 0) return fail(error, "PNG images are not supported");
    if (size < 40) return fail(error, "image header is cut short");
    uint32_t header_size = rd32(p);
    // A header longer than 40 bytes is accepted and its extra fields are skipped, because the
    // colour table is looked for at `header_size`.
    if (header_size < 40 || header_size > size) return fail(error, "bad image header size");
    int32_t width = static_cast<int32_t>(rd32(p + 4));
    int32_t height2 = static_cast<int32_t>(rd32(p + 8));
    uint16_t planes = rd16(p + 12);
    uint16_t bits = rd16(p + 14);
    uint32_t compression = rd32(p + 16);
    uint32_t colors_used = rd32(p + 32);
    // The stored height counts the XOR and AND rows together, so a 32 by 32 image says 64; an odd
    // value cannot be split. Negative heights are refused, which leaves bottom-up rows as the one
    // order to decode.
    if (width <= 0 || width > kMaxIconSide || height2 <= 0 || height2 % 2 != 0 || height2 / 2 > kMaxIconSide)
        return fail(error, "bad image size");
    if (planes != 1) return fail(error, "image must have one plane");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return fail(error, "unsupported bits per pixel " + std::to_string(bits));
    if (compression != 0) return fail(error, "compressed images are not supported");
    int32_t height = height2 / 2;

    size_t palette_count = 0;
    if (bits <= 8) {
        size_t max_colors = size_t{1} << bits;
        // Zero colours used means a full table: 16 entries at 4 bits, 256 at 8. Deeper images get
        // no table here, whatever the field says.
        palette_count = colors_used ? colors_used : max_colors;
        if (palette_count > max_colors) return fail(error, "colour table too large");
    }
    size_t palette_at = header_size;
    // Rows are padded to whole 32-bit words. At width 20 and 4 bits, 80 bits take 3 words, so 12
    // bytes; the mask row of 20 bits takes 4.
    size_t xor_stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t and_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t xor_at = palette_at + palette_count * 4;
    size_t and_at = xor_at + xor_stride * static_cast<size_t>(height);
    // For 32 by 32 at 4 bits with a 40-byte header: the table ends at 104, 32 rows of 16 bytes end
    // at 616, and 32 mask rows of 4 bytes end at 744, the least size accepted.
    if (and_at + and_stride * static_cast<size_t>(height) > size) return fail(error, "image data is cut short");

    img->width = width;
    img->height = height;
    // Zero is fully transparent, so a masked black pixel needs no write later.
    img->pixels.assign(static_cast<size_t>(width) * height, 0);
    img->invert.clear();

    // A 32-bit image whose fourth bytes are all zero carries no alpha. Taking them at their word
    // would make the whole image invisible, so the AND mask decides instead; one nonzero byte is
    // enough to trust the alpha.
    bool any_alpha = false;
    if (bits == 32)
        for (int32_t y = 0; y < height && !any_alpha; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (p[xor_at + y * xor_stride + x * 4 + 3]) {
                    any_alpha = true;
                    break;
                }

    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* xr = p + xor_at + static_cast<size_t>(row) * xor_stride;
        const uint8_t* ar = p + and_at + static_cast<size_t>(row) * and_stride;
        int32_t y = height - 1 - row;  // rows are stored bottom-up
        for (int32_t x = 0; x < width; ++x) {
            uint32_t rgb;  // 0x00RRGGBB
            uint32_t alpha = 255;
            if (bits <= 8) {
                size_t index;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 5 is the
                // low half of byte 2; at 1 bit, x = 10 is byte 1 shifted right by 5.
                if (bits == 8) index = xr[x];
                else if (bits == 4) index = (xr[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                else index = (xr[x / 8] >> (7 - x % 8)) & 1;
                // A table may be shorter than the depth allows: with 10 colours at 4 bits, index
                // 12 would read pixel rows as a colour.
                if (index >= palette_count) return fail(error, "colour index outside the colour table");
                const uint8_t* q = p + palette_at + index * 4;
                rgb = static_cast<uint32_t>(q[2]) << 16 | q[1] << 8 | q[0];
            } else {
                const uint8_t* q = xr + static_cast<size_t>(x) * (bits / 8);
                rgb = static_cast<uint32_t>(q[2]) << 16 | q[1] << 8 | q[0];
                if (bits == 32 && any_alpha) alpha = q[3];
            }
            bool mask = (ar[x / 8] >> (7 - x % 8)) & 1;
            uint32_t& out = img->pixels[static_cast<size_t>(y) * width + x];
            // Real alpha overrides the AND mask, which is then ignored for the whole image.
            if (bits == 32 && any_alpha) {
                out = alpha << 24 | rgb;
            } else if (!mask) {
                out = 0xFF000000u | rgb;
            } else if (rgb != 0) {
                // Mask set over a colour: the screen under the pixel is inverted.
                if (img->invert.empty()) img->invert.assign(img->pixels.size(), 0);
                // `invert` runs parallel to `pixels` and stays empty until the first such pixel,
                // so empty means that nothing is inverted. The pixel's own colour stays 0.
                img->invert[static_cast<size_t>(y) * width + x] = 1;
            }
        }
    }
    return true;
}

}  // namespace

namespace kr {

// One bad image fails the whole file. Images decoded before it stay in `out`, so the contents
// count only when the result is true.
bool decode_icon_file(const uint8_t* data, size_t size, IconGroup* out, std::string* error) {
    out->images.clear();
    if (data == nullptr || size < 6) return fail(error, "file is too short for an icon directory");
    uint16_t reserved = rd16(data), type = rd16(data + 2), count = rd16(data + 4);
    if (reserved != 0 || (type != 1 && type != 2)) return fail(error, "not an icon or cursor file");
    if (count == 0) return fail(error, "the file holds no image");
    if (6 + static_cast<size_t>(count) * 16 > size) return fail(error, "icon directory is cut short");
    out->cursor = type == 2;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* d = data + 6 + i * 16;
        uint32_t bytes = rd32(d + 8), offset = rd32(d + 12);
        std::string where = "image " + std::to_string(i + 1) + ": ";
        // The first test keeps `size - offset` from wrapping, and subtracting avoids the sum
        // `offset + bytes`, which could overflow 32 bits and seem to fit.
        if (offset > size || bytes > size - offset) return fail(error, where + "data lies outside the file");
        IconImage img;
        std::string why;
        if (!decode_image(data + offset, bytes, &img, &why)) return fail(error, where + why);
        if (out->cursor) {
            // These two directory words are taken as a hot spot for cursors only; for an icon they
            // are not looked at.
            img.hotspot_x = rd16(d + 4);
            img.hotspot_y = rd16(d + 6);
            if (img.hotspot_x >= img.width || img.hotspot_y >= img.height)
                return fail(error, where + "hot spot lies outside the image");
        }
        out->images.push_back(std::move(img));
    }
    return true;
}

// Prefers an exact match, then the smallest image covering both sides, then the largest of all.
// With 16, 32 and 48 square, asking for 24 gives 32 and asking for 64 gives 48. The pointer leads
// into `group.images`, so it lasts no longer than they do; an empty group gives null.
const IconImage* icon_best_image(const IconGroup& group, int width, int height) {
    const IconImage* larger = nullptr;
    const IconImage* largest = nullptr;
    for (const IconImage& img : group.images) {
        if (img.width == width && img.height == height) return &img;
        long area = static_cast<long>(img.width) * img.height;
        if (img.width >= width && img.height >= height &&
            (larger == nullptr || area < static_cast<long>(larger->width) * larger->height))
            larger = &img;
        // The strict comparison keeps the earlier of two images with equal area.
        if (largest == nullptr || area > static_cast<long>(largest->width) * largest->height) largest = &img;
    }
    return larger ? larger : largest;
}

}  // namespace kr
