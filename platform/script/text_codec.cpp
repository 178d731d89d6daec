// Windows-1252 <-> UTF-8. Bytes 0x80-0x9F carry typographic characters; the five that
// the code page leaves undefined map to the C1 controls of the same number, so that
// every byte survives a round trip.
#include "script/text_codec.h"

#include <cstdint>

namespace kr::script_text {
namespace {

// Indexed by byte minus 0x80, so 0x80 gives U+20AC. No value appears twice, which lets
// utf8_to_cp1252 search the table backwards for a single byte.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough because the largest values passed in come from kHigh, all below 0x10000.
// For 0x20AC it writes E2 82 AC.
void put_utf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One code point from `s` at `*i`, strictly (no overlong forms, no surrogates).
bool get_utf8(std::string_view s, size_t* i, uint32_t* cp) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(*i);
    int extra;
    uint32_t min;
    if (b < 0x80) {
        *cp = b;
        ++*i;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        // min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong after the loop.
        extra = 1, min = 0x80, *cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, min = 0x800, *cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, min = 0x10000, *cp = b & 0x07;
    } else {
        return false;
    }
    // The last byte needed is at *i + extra, so a sequence cut off by the end of the text fails
    // here instead of reading past it.
    if (*i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        uint8_t c = byte(*i + k);
        if ((c & 0xC0) != 0x80) return false;
        *cp = (*cp << 6) | (c & 0x3F);
    }
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return false;
    *i += extra + 1;
    return true;
}

}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        uint8_t b = static_cast<uint8_t>(c);
        // Outside 0x80-0x9F a byte equals its code point, so only that range goes through the
        // table.
        put_utf8(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b, &out);
    }
    return out;
}

// On failure `out` keeps what was converted before the bad character, so its content counts only
// when the result is true.
bool utf8_to_cp1252(std::string_view text, std::string* out) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp;
        if (!get_utf8(text, &i, &cp)) return false;
        // U+0080 to U+009F are left to the table search: U+0081 is found there, but U+0080 has no
        // entry and fails.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out->push_back(static_cast<char>(cp));
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (kHigh[k] == cp) found = k;
        }
        if (found < 0) return false;
        out->push_back(static_cast<char>(0x80 + found));
    }
    return true;
}

}  // namespace kr::script_text
