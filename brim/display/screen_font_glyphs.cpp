// The glyphs of the built-in screen font, compiled into its index and stroke tables.
//
// Each glyph is written as polylines separated by blanks; a polyline is a run of points,
// each two digits x and y (x 0-4, y 0-8, baseline at y = 2). "020718384742 0545" is the
// capital A: up the left side, over the top, down the right side, and the bar.
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/screen_font.h"

namespace {

constexpr int kFirst = 21;
constexpr int kLast = 127;

constexpr const char* kGlyphs[kLast - kFirst + 1] = {
    "47381807163645341403123243 160514",  // 21 section sign
    "", "", "", "", "", "", "", "", "", "", "",  // 22-32 empty
    "2824 2223",                          // !
    "1817 3837",                          // "
    "1317 3337 0646 0444",                // #
    "4717061535443303 2822",              // $
    "0248 0717180807 3242433332",         // %
    "4215172837360403122244",             // &
    "2827",                               // '
    "38272332",                           // (
    "18272312",                           // )
    "2327 0644 0446",                     // *
    "2327 0545",                          // +
    "232211",                             // ,
    "0545",                               // -
    "1213232212",                         // .
    "0248",                               // /
    "120307183847433212 0347",            // 0
    "172822 1232",                        // 1
    "07183847460242",                     // 2
    "07183847463515 354443321203",        // 3
    "32380444",                           // 4
    "480805354443321203",                 // 5
    "4738180703123243443505",             // 6
    "084812",                             // 7
    "15060718384746351504031232434435",   // 8
    "4515060718384743321203",             // 9
    "1222231312 1525261615",              // :
    "1525261615 232211",                  // ;
    "480542",                             // <
    "0646 0444",                          // =
    "084502",                             // >
    "07183847462524 2223",                // ?
    "343616144447381807031242",           // @
    "020718384742 0545",                  // A
    "02083847463505 3544433202",          // B
    "4738180703123243",                   // C
    "02083847433202",                     // D
    "48080242 0535",                      // E
    "480802 0535",                        // F
    "47381807031232434525",               // G
    "0208 4248 0545",                     // H
    "1838 2822 1232",                     // I
    "4843321203",                         // J
    "0208 4804 1542",                     // K
    "080242",                             // L
    "0208254842",                         // M
    "02084248",                           // N
    "120307183847433212",                 // O
    "02083847463505",                     // P
    "120307183847433212 2442",            // Q
    "02083847463505 2542",                // R
    "473818070615354443321203",           // S
    "0848 2822",                          // T
    "080312324348",                       // U
    "082248",                             // V
    "0812253248",                         // W
    "0842 4802",                          // X
    "082548 2522",                        // Y
    "08480242",                           // Z
    "38181232",                           // [
    "0842",                               // backslash
    "18383212",                           // ]
    "162836",                             // ^
    "0141",                               // _
    "1827",                               // `
    "16364542 441403123243",              // a
    "08023243453606",                     // b
    "461605031242",                       // c
    "48421203051646",                     // d
    "044445361605031242",                 // e
    "4738281712 0636",                    // f
    "46413000 43321203051646",            // g
    "0802 0516364542",                    // h
    "2522 2728",                          // i
    "35312000 3738",                      // j
    "0802 3604 1542",                     // k
    "18282332",                           // l
    "0206 05162522 25364542",             // m
    "0206 0516364542",                    // n
    "120305163645433212",                 // o
    "0600 05163645433202",                // p
    "4640 45361605031242",                // q
    "0206 042646",                        // r
    "4616051434433202",                   // s
    "18132232 0636",                      // t
    "0603123243 4642",                    // u
    "062246",                             // v
    "0612243246",                         // w
    "0642 4602",                          // x
    "0622 4610",                          // y
    "06460242",                           // z
    "38272615242332",                     // {
    "2821",                               // |
    "18272635242312",                     // }
    "05163445",                           // ~
    "0545 274523",                        // 127 arrow pointing right
};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The stroke bytes of one glyph text: polyline count, then per polyline the point count
// and the pairs. `out` may be null to count only.
constexpr int encode(const char* text, int8_t* out) {
    int n = 0;
    int8_t* count_at = out;
    if (out) *out = 0;
    ++n;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (out) ++*count_at;
        int8_t* points_at = out ? out + n : nullptr;
        if (points_at) *points_at = 0;
        ++n;
        while (is_digit(p[0]) && is_digit(p[1])) {
            if (out) {
                out[n] = static_cast<int8_t>(p[0] - '0');
                out[n + 1] = static_cast<int8_t>(p[1] - '0');
                ++*points_at;
            }
            n += 2;
            p += 2;
        }
    }
    return n;
}

constexpr int total_bytes() {
    int n = 0;
    for (const char* g : kGlyphs) n += encode(g, nullptr);
    return n;
}

struct Tables {
    std::array<uint16_t, 128> index{};
    std::array<int8_t, total_bytes()> strokes{};
};

constexpr Tables build() {
    Tables t;
    for (auto& i : t.index) i = 0xFFFF;
    int at = 0;
    for (int code = kFirst; code <= kLast; ++code) {
        t.index[code] = static_cast<uint16_t>(at);
        at += encode(kGlyphs[code - kFirst], t.strokes.data() + at);
    }
    return t;
}

constexpr Tables kTables = build();

// Every glyph stays inside its cell.
constexpr bool glyphs_in_cell() {
    for (int code = kFirst; code <= kLast; ++code) {
        const int8_t* g = kTables.strokes.data() + kTables.index[code];
        int at = 1;
        for (int line = 0; line < g[0]; ++line) {
            const int points = g[at++];
            if (points < 2) return false;
            for (int i = 0; i < points; ++i, at += 2)
                if (g[at] < 0 || g[at] > 4 || g[at + 1] < 0 || g[at + 1] > 8) return false;
        }
    }
    return true;
}
static_assert(glyphs_in_cell(), "a screen-font glyph leaves its cell or has a polyline of one point");

}  // namespace

const int8_t* screen_font_glyph(int code) {
    if (code < 0 || code > kLast || kTables.index[code] == 0xFFFF) return nullptr;
    return kTables.strokes.data() + kTables.index[code];
}
