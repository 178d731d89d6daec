// The clipboard as embedding data.
#include "ole/ole_clipboard.h"

#include <cstdio>

#include "geometry/data_records.h"
#include "ole/ole_startup.h"

// Builds the plain data that embedding and linking formats carry: the class of a drawing, the
// object descriptor block and the item name of an area. The area is process-wide state:
// olesrv_set_link_extents stores it at copy time, and the link source is later named from it.
// Until then it is all zeros, which has no width and so stands for the whole drawing.
ole_link_area olesrv_link_area{};

void clip_ole_shutdown() { ole_shutdown(); }

CLSID ole_drawing_class() {
    // The class the program serves its drawings under, so that a pasted drawing binds.
    return CLSID_KorvelinDrawing;
}

// Indexes 2 and 5 are the z values and are skipped; null extents leave the previous area in place.
void olesrv_set_link_extents(const int32_t extents[6]) {
    if (extents == nullptr) return;
    olesrv_link_area = ole_link_area{extents[0], extents[1], extents[3], extents[4]};
}

namespace {

constexpr int kDescriptorHead = 52;

// Windows-1252 to UTF-16: the low half is Latin-1, the 0x80-0x9F row has its own letters.
char16_t wide_of(unsigned char c) {
    // Codes without a letter, such as 0x81, keep their own value; 0x93 takes entry 19, 0x201C.
    static const char16_t row80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? row80[c - 0x80] : static_cast<char16_t>(c);
}

// Writes 2 * (size + 1) bytes from offset at; the vector must already be that large, as nothing
// here grows it.
void put_wide(std::vector<uint8_t>& out, size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        put_le16(out.data() + at + 2 * i, static_cast<int16_t>(wide_of(static_cast<unsigned char>(text[i]))));
    put_le16(out.data() + at + 2 * text.size(), 0);
}

}  // namespace

std::vector<uint8_t> ole_object_descriptor(const uint8_t clsid[16], const std::string& type_name,
                                           const std::string& source_name) {
    // Each length counts the closing zero. A type name of 2 letters and a source name of 5 take 6
    // and 12 bytes, so the block is 70 bytes and the source name starts at 58.
    const size_t type_bytes = 2 * (type_name.size() + 1), source_bytes = 2 * (source_name.size() + 1);
    std::vector<uint8_t> out(kDescriptorHead + type_bytes + source_bytes, 0);
    uint8_t* p = out.data();
    put_le32(p, static_cast<int32_t>(out.size()));
    for (int i = 0; i < 16; ++i) p[4 + i] = clsid[i];
    put_le32(p + 20, 1);  // the content aspect
    // size and point (24..39) stay 0
    put_le32(p + 40, 1);  // recompose on resize
    put_le32(p + 44, kDescriptorHead);
    put_le32(p + 48, static_cast<int32_t>(kDescriptorHead + type_bytes));
    put_wide(out, kDescriptorHead, type_name);
    put_wide(out, kDescriptorHead + type_bytes, source_name);
    return out;
}

// The two spaces between the corners are part of the format described in the header.
std::string ole_link_item_name(char kind, int32_t width, int32_t height, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2) {
    char text[96];
    std::snprintf(text, sizeof text, "%c %d %d %ld %ld  %ld %ld", kind, static_cast<int>(width),
                  static_cast<int>(height), static_cast<long>(x1), static_cast<long>(y1), static_cast<long>(x2),
                  static_cast<long>(y2));
    return text;
}
