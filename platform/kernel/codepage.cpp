// Windows-1252 <-> UTF-8, and case folding of Windows-1252 text.
#include "kr/codepage.h"

#include <cstdint>

namespace kr {
namespace {

// Unicode of bytes 0x80-0x9F; the undefined five map to the C1 controls of the same
// value, as the system's own conversions do.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

uint32_t code_of(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c; }

int byte_of(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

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

// Decodes one UTF-8 sequence at text[*i]; -1 for a malformed one (one byte consumed).
int64_t next_code(std::string_view text, size_t* i) {
    const auto b0 = static_cast<unsigned char>(text[*i]);
    int extra;
    uint32_t cp;
    if (b0 < 0x80) {
        ++*i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07;
    } else {
        ++*i;
        return -1;
    }
    if (*i + extra >= text.size()) {  // cut short at the end
        ++*i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[*i + k]);
        if ((b & 0xC0) != 0x80) {
            ++*i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*i;
        return -1;
    }
    *i += extra + 1;
    return cp;
}

}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) put_utf8(code_of(static_cast<unsigned char>(c)), &out);
    return out;
}

bool utf8_to_cp1252(std::string_view text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    bool exact = true;
    size_t i = 0;
    while (i < text.size()) {
        int64_t cp = next_code(text, &i);
        int b = cp < 0 ? -1 : byte_of(static_cast<uint32_t>(cp));
        if (b < 0) {
            exact = false;
            b = '?';
        }
        out->push_back(static_cast<char>(b));
    }
    return exact;
}

unsigned char cp1252_upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return c;
    }
}

bool cp1252_is_letter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;  // all but the multiplication and division signs
    switch (c) {
        case 0x83:  // f hook
        case 0x8A: case 0x8C: case 0x8E:  // S caron, OE, Z caron
        case 0x9A: case 0x9C: case 0x9E: case 0x9F:  // s caron, oe, z caron, Y diaeresis
        case 0xAA: case 0xB5: case 0xBA:  // the ordinal indicators and micro
            return true;
        default: return false;
    }
}

std::string cp1252_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
    return out;
}

bool cp1252_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (cp1252_upper(static_cast<unsigned char>(a[i])) != cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace kr
