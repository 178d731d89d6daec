// The PDF writer's numbers, written straight into a caller's buffer: a content stream is
// mostly numbers, so they are made in a small buffer on the stack, digits in pairs and
// without branches for the usual sizes, and the buffer is added to the string once.
// Internal to the writer and the printer (pdf_writer.cpp, printer_draw.cpp).
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace kr::gdi::pdf_numbers {

// Room a number takes at most, with the up to 3 bytes the digit writer may store past it.
constexpr size_t kNumberRoom = 24;

// The digits of 0 to 99 in pairs.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The four digits of u (below 10,000) in one word, the first in its lowest byte.
static_assert(std::endian::native == std::endian::little, "digits are stored as words");
inline uint32_t four_digits(uint32_t u) {
    uint16_t hi, lo;
    std::memcpy(&hi, kDigitPairs + 2 * (u / 100), 2);
    std::memcpy(&lo, kDigitPairs + 2 * (u % 100), 2);
    return hi | static_cast<uint32_t>(lo) << 16;
}

// The digits of u below 10,000 without its leading zeros: four bytes are stored, the
// end of the digits is answered (what lies past it is left for the next bytes to cover).
// The leading zeros are the low bytes of the word that are '0' (the last digit always
// stays), counted at once rather than by comparing u with each power of ten.
inline char* write_short(char* p, uint32_t u) {
    const uint32_t digits = four_digits(u);
    const int zeros = std::countr_zero((digits ^ 0x30303030u) | 0x01000000u) / 8;
    const uint32_t word = digits >> (8 * zeros);
    std::memcpy(p, &word, 4);
    return p + 4 - zeros;
}

// The digits of a non-negative integer at p; may store up to 3 bytes past their end.
inline char* write_uint(char* p, uint64_t v) {
    if (v < 10000) return write_short(p, static_cast<uint32_t>(v));
    if (v < 100000000) {
        const uint32_t u = static_cast<uint32_t>(v);
        p = write_short(p, u / 10000);
        const uint32_t word = four_digits(u % 10000);
        std::memcpy(p, &word, 4);
        return p + 4;
    }
    char digits[20];
    char* d = digits + sizeof digits;
    do {
        *--d = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const size_t n = static_cast<size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, n);
    return p + n;
}

// An integer.
inline char* write_int(char* p, int64_t v) {
    if (v < 0) {
        *p++ = '-';
        return write_uint(p, static_cast<uint64_t>(-(v + 1)) + 1);
    }
    return write_uint(p, static_cast<uint64_t>(v));
}

// A number to hundredths, trailing zeros left out; beyond 9e15 hundredths the bound, and
// 0 for what is not finite.
inline char* write_number(char* p, double v) {
    const double hundredths = std::nearbyint(v * 100.0);
    if (!(std::fabs(hundredths) < 9e15))  // out of range, or not a number
        return write_int(p, static_cast<int64_t>(std::isfinite(v) ? (v < 0 ? -9e15 : 9e15) : 0));
    int64_t h = static_cast<int64_t>(hundredths);
    if (h < 0) {
        *p++ = '-';
        h = -h;
    }
    p = write_uint(p, static_cast<uint64_t>(h / 100));
    const int frac = static_cast<int>(h % 100);
    if (frac != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + frac / 10);
        if (frac % 10) *p++ = static_cast<char>('0' + frac % 10);
    }
    return p;
}

// A whole number of pixels as write_number writes its double: beyond 9e13 through it.
constexpr int64_t kPlainWhole = 90'000'000'000'000;
inline char* write_whole(char* p, int64_t v) {
    if (v > -kPlainWhole && v < kPlainWhole) return write_int(p, v);
    return write_number(p, static_cast<double>(v));
}

// A device coordinate counted from an origin's `o`; beyond the int64 range it is held at
// its end (no number beyond 9e13 is written anyway).
inline int64_t counted_from(int64_t v, int64_t o) {
    int64_t r;
    if (__builtin_sub_overflow(v, o, &r)) return o < 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// "x y op\n", each number by `Write`.
template <char* (*Write)(char*, int64_t)>
inline char* write_xy(char* p, int64_t x, int64_t y, char op) {
    p = Write(p, x);
    *p++ = ' ';
    p = Write(p, y);
    p[0] = ' ';
    p[1] = op;
    p[2] = '\n';
    return p + 3;
}

// "x y m\n" or "x y l\n" at whole pixels.
constexpr size_t kPointRoom = 2 * kNumberRoom + 3;
inline char* write_point(char* p, int64_t x, int64_t y, char op) { return write_xy<write_whole>(p, x, y, op); }

// A number below 10,000 either way (nearly every coordinate counted from an origin near
// it): the sign, then the digits as write_short writes them; those of one or two digits
// from kSmallNumbers.
inline bool short_number(int64_t v) { return static_cast<uint64_t>(v) + 9999u < 19999u; }

// The numbers of one or two digits either way (a letter's points counted from the origin
// beside it, the most common of all), as they are written: their bytes in the low word, how
// many in the high one.
inline constexpr auto kSmallNumbers = [] {
    std::array<uint64_t, 199> t{};
    for (int v = -99; v <= 99; ++v) {
        const int u = v < 0 ? -v : v;
        char text[4] = {};
        int n = 0;
        if (v < 0) text[n++] = '-';
        if (u >= 10) text[n++] = static_cast<char>('0' + u / 10);
        text[n++] = static_cast<char>('0' + u % 10);
        uint64_t e = static_cast<uint64_t>(n) << 32;
        for (int i = 0; i < 4; ++i) e |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        t[static_cast<size_t>(v + 99)] = e;
    }
    return t;
}();

inline char* write_short_int(char* p, int64_t v) {
    if (static_cast<uint64_t>(v) + 99u < 199u) {
        const uint64_t e = kSmallNumbers[static_cast<size_t>(v + 99)];
        const uint32_t text = static_cast<uint32_t>(e);
        std::memcpy(p, &text, 4);
        return p + (e >> 32);
    }
    *p = '-';
    p += v < 0;
    return write_short(p, static_cast<uint32_t>(v < 0 ? -v : v));
}

// write_point of a device point counted from (ox, oy), an origin within 2^40 of the page's
// corner (kOriginBound). A difference that leaves the int64 range wraps to one within 2^40
// of 2^63 either way, never to a short number: only short ones are taken as they wrap.
// The short numbers are written in place (a path's points are nearly all short); the rare
// long ones in a call of their own, so that the short way stays small enough to inline.
[[gnu::noinline]] inline char* write_point_far(char* p, int64_t x, int64_t y, int64_t ox, int64_t oy, char op) {
    return write_point(p, counted_from(x, ox), counted_from(y, oy), op);
}
[[gnu::always_inline]] inline char* write_point_from(char* p, int64_t x, int64_t y, int64_t ox, int64_t oy, char op) {
    const int64_t rx = static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(ox));
    const int64_t ry = static_cast<int64_t>(static_cast<uint64_t>(y) - static_cast<uint64_t>(oy));
    if (!short_number(rx) || !short_number(ry)) [[unlikely]]
        return write_point_far(p, x, y, ox, oy, op);
    return write_xy<write_short_int>(p, rx, ry, op);
}

// A path through points at whole pixels (anything with x and y): a move to the first,
// lines to the others, closed on request; written a few kilobytes at a time. A point the
// path is at already adds nothing, and one the path goes straight on through (a curve or a
// letter of short steps has many) is left out: the shape, its fill and its dashes are the
// same without them. A path of one point only stays a dot. Points are written counted from
// (ox, oy), within 2^40 of the page's corner.
template <typename Point>
void write_path(std::string& s, const Point* points, int count, bool closed, int64_t ox = 0, int64_t oy = 0) {
    if (count <= 0) return;
    char buf[4096];
    char* p = buf;
    auto put = [&](int64_t x, int64_t y, char op) __attribute__((always_inline)) {
        if (p + kPointRoom > buf + sizeof buf) [[unlikely]] {
            s.append(buf, static_cast<size_t>(p - buf));
            p = buf;
        }
        p = write_point_from(p, x, y, ox, oy, op);
    };
    put(points[0].x, points[0].y, 'm');
    int64_t ex = points[0].x, ey = points[0].y;  // where the path is, written or held
    int64_t dx0 = 0, dy0 = 0;                      // the way the held line goes
    bool held = false;
    for (int i = 1; i < count; ++i) {
        const int64_t x = points[i].x, y = points[i].y;
        if (x == ex && y == ey) continue;
        const int64_t dx = x - ex, dy = y - ey;
        if (held && static_cast<__int128>(dx) * dy0 == static_cast<__int128>(dy) * dx0 &&
            static_cast<__int128>(dx) * dx0 + static_cast<__int128>(dy) * dy0 > 0) {
            ex = x;
            ey = y;
            continue;
        }
        if (held) put(ex, ey, 'l');
        held = true;
        ex = x;
        ey = y;
        dx0 = dx;
        dy0 = dy;
    }
    if (held || count >= 2) put(ex, ey, 'l');
    if (closed) {
        *p++ = 'h';
        *p++ = '\n';
    }
    s.append(buf, static_cast<size_t>(p - buf));
}

}  // namespace kr::gdi::pdf_numbers
