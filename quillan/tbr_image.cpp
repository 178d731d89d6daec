// Tool pictures from BMP and ICO files, and the colour pane's swatch. A picture is the
// screen's colours of the image; a file's counts and sizes are checked against the file
// before anything is read by them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tbr_state.h"

namespace {

// Reads little-endian values without any bounds test; the caller has to make sure that at + 1, or
// at + 3 for u32, lies inside the data.
uint32_t u16(const std::vector<uint8_t>& d, size_t at) { return d[at] | (d[at + 1] << 8); }
uint32_t u32(const std::vector<uint8_t>& d, size_t at) {
    // The top byte is made unsigned before the shift, because a value of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// The size limit of 8 MB is tested after each block is appended, so on false the output may
// already hold part of the file.
bool read_whole(const char* file, std::vector<uint8_t>* out) {
    HANDLE f = CreateFile(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    if (f == INVALID_HANDLE_VALUE) return false;
    uint8_t buffer[8192];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes is the end of the file and leaves ok true; a failed read ends
    // the loop with ok false.
    while ((ok = ReadFile(f, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
        out->insert(out->end(), buffer, buffer + got);
        if (out->size() > (8u << 20)) {
            ok = false;
            break;
        }
    }
    CloseHandle(f);
    return ok;
}

// Shows the message and gives back the 0 that means failure, so that each check in tbr_image_load
// can report and leave in one statement.
int16_t fail(const char* message, const char* file) {
    tbr_error_box((std::string(message) + file).c_str());
    return 0;
}

// A COLORREF keeps red in its lowest byte, while the pixels here keep it in the highest: RGB(1, 2,
// 3) is 0x030201 and becomes 0x010203.
uint32_t rgb_of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The colour the screen shows for a colour.
uint32_t nearest(HDC dc, uint32_t rgb) {
    return rgb_of(GetNearestColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
}

tbar::Picture* g_swatch = nullptr;

}  // namespace

bool tbr_file_exists(const std::string& path) {
    const DWORD a = GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns 1 with a newly allocated picture that nothing here keeps hold of, or 0 with *out null
// after the user has seen a message.
int16_t tbr_image_load(const char* file, tbar::Picture** out, int16_t icon_index, int16_t button_face) {
    *out = nullptr;
    std::vector<uint8_t> d;
    if (!read_whole(file, &d)) return fail("Can not open bitmap file - ", file);
    // 14 bytes is the BMP file header, so the pixel offset at byte 10 can be read later without
    // another test.
    if (d.size() < 14) return fail("Can not read bitmap file - ", file);
    const bool is_icon = !(d[0] == 'B' && d[1] == 'M');
    size_t header_at = 14;
    size_t bits_at = 0;
    if (is_icon) {
        if (d.size() < 6 || u16(d, 2) != 1) return fail("not an icon file - ", file);
        const uint32_t count = u16(d, 4);
        // An index below 1 takes the first image.
        const uint32_t entry = std::min<uint32_t>(static_cast<uint32_t>(std::max<int16_t>(icon_index, 1)), count);
        // An entry of 0 can only come from an empty directory. An index past the end was cut to
        // the last image: 9 in a file of 3 gives 3.
        if (entry == 0 || d.size() < 6 + entry * 16) return fail("not an icon file - ", file);
        // The directory has a 6-byte head and 16-byte entries with the image offset at byte 12 of
        // each; for the second image that is 6 + 16 + 12 = 34.
        header_at = u32(d, 6 + (entry - 1) * 16 + 12);
    }
    if (header_at + 4 > d.size()) return fail("can not read file - ", file);
    const uint32_t header_size = u32(d, header_at);
    int32_t width, height;
    uint32_t planes, bit_count, compression = 0, image_size = 0, used = 0;
    if (header_size == 40) {
        if (header_at + 40 > d.size()) return fail("can not read file - ", file);
        width = static_cast<int32_t>(u32(d, header_at + 4));
        height = static_cast<int32_t>(u32(d, header_at + 8));
        planes = u16(d, header_at + 12);
        bit_count = u16(d, header_at + 14);
        compression = u32(d, header_at + 16);
        image_size = u32(d, header_at + 20);
        used = u32(d, header_at + 32);
    } else if (header_size == 12) {
        // The older 12-byte header has 16-bit sizes and, further down, colour table entries of 3
        // bytes instead of 4.
        if (header_at + 12 > d.size()) return fail("can not read file - ", file);
        width = static_cast<int32_t>(u16(d, header_at + 4));
        height = static_cast<int32_t>(u16(d, header_at + 6));
        planes = u16(d, header_at + 8);
        bit_count = u16(d, header_at + 10);
    } else {
        return fail("not an DIB file - ", file);
    }
    (void)planes;
    if (compression != 0) return fail("unable to load RLE for - ", file);
    // An icon's stated height covers the picture and its mask, so a 32 by 32 icon says 64.
    if (is_icon) height /= 2;
    // A negative height means that the rows are stored from the top down.
    const bool top_down = height < 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
        (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32))
        return fail("not an DIB file - ", file);
    uint32_t colours = bit_count <= 8 ? (1u << bit_count) : 0;
    // A used count of 0 stands for the full table, and a count above it is cut: at 4 bits, 10
    // gives 10 entries and 300 gives 16.
    if (header_size == 40 && used != 0 && bit_count <= 8) colours = std::min(used, colours);
    const size_t entry_size = header_size == 40 ? 4 : 3;
    const size_t table_at = header_at + header_size;
    if (table_at + colours * entry_size > d.size()) return fail("unable to load bitmap palette for - ", file);
    std::vector<uint32_t> palette(colours);
    const uint32_t face = rgb_of(GetSysColor(COLOR_BTNFACE));
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t at = table_at + i * entry_size;
        palette[i] = (d[at + 2] << 16) | (d[at + 1] << 8) | d[at];
        // The background takes the button colour: entry 0 of an icon, every pure white entry of a
        // bitmap. Images without a colour table are not changed by button_face.
        if (button_face && ((is_icon && i == 0) || (!is_icon && palette[i] == 0xFFFFFF))) palette[i] = face;
    }
    // Rows are padded to 4 bytes: 33 pixels at 1 bit take 8 bytes, 10 pixels at 24 bits take 32.
    const size_t row = ((static_cast<size_t>(width) * bit_count + 31) / 32) * 4;
    if (image_size == 0 || is_icon) image_size = static_cast<uint32_t>(row * static_cast<size_t>(height));
    if (is_icon) bits_at = table_at + colours * entry_size;
    else bits_at = u32(d, 10) != 0 ? u32(d, 10) : table_at + colours * entry_size;
    // The pixel loop has no bounds test of its own and depends on this one.
    if (bits_at + row * static_cast<size_t>(height) > d.size()) return fail("unable to load bitmap palette for - ", file);
    auto* p = new tbar::Picture;
    p->width = width;
    p->height = height;
    p->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC screen = GetDC(HWND());
    for (int y = 0; y < height; ++y) {
        // Stored bottom-up, the rows are turned over: with a height of 16, row 0 is read from
        // stored row 15.
        const uint8_t* src = d.data() + bits_at + row * static_cast<size_t>(top_down ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            if (bit_count == 24 || bit_count == 32) {
                const uint8_t* px = src + static_cast<size_t>(x) * (bit_count / 8);
                // The bytes lie in the order blue, green, red; the fourth byte of a 32-bit pixel
                // is ignored.
                v = (px[2] << 16) | (px[1] << 8) | px[0];
                // Without a colour table the screen shows 3-3-2 levels.
                v = ((v >> 16 & 0xE0) << 16) | ((v >> 8 & 0xE0) << 8) | (v & 0xC0);
            } else {
                const size_t bit = static_cast<size_t>(x) * bit_count;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8
                // and takes the high half of byte 1, x = 3 the low half.
                const uint32_t index = (src[bit / 8] >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
                // A shortened colour table can be smaller than the index range; such pixels become
                // black.
                v = index < palette.size() ? palette[index] : 0;
            }
            p->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = nearest(screen, v);
        }
    }
    ReleaseDC(HWND(), screen);
    *out = p;
    return 1;
}

// The swatch belongs to this file, and each call deletes the one before. The caller must not
// delete it or use it after the next call.
int16_t tbr_color_swatch(COLORREF rgb, tbar::Picture** out) {
    delete g_swatch;
    g_swatch = new tbar::Picture;
    g_swatch->width = g_swatch->height = 16;
    HDC screen = GetDC(HWND());
    g_swatch->pixels.assign(256, nearest(screen, rgb_of(rgb)));
    ReleaseDC(HWND(), screen);
    *out = g_swatch;
    return 1;
}
