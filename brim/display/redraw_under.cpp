// The drawing's own objects drawn last to first, each under those after it (see
// redraw_under.h). Each object is drawn alone into a scratch copy of the view, whose
// pixels, within the object's box, go into the picture where no later object has put one;
// a mask of the picture's pixels so given tells which boxes are covered whole.
#include "display/redraw_under.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>
#include <immintrin.h>

#include "core/drawing_records.h"
#include "display/drawers_internal.h"
#include "display/view_map.h"
#include "geometry/data_records.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/objid.h"

size_t redraw_under_min = 50000;
bool redraw_under_wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                         __builtin_cpu_supports("avx512vl");
double redraw_under_crowd = 4;

namespace {

using namespace drawers;

// No pen's pixel has its top byte set: the scratch copy's pixels not drawn.
constexpr uint32_t kEmpty = 0xFF000000u;
constexpr int kMargin = 1;            // pixels round an object's mapped box
constexpr int kTextOffset = 18;       // the text of a text record

// A true-colour bitmap whose pixels are at hand, rows from the top.
struct dib {
    HBITMAP bitmap{};
    uint32_t* pixels = nullptr;
};

dib make_dib(HDC dc, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib d;
    d.bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, HANDLE(), 0);
    if (d.bitmap && bits == nullptr) DeleteObject(d.bitmap), d.bitmap = HBITMAP();
    if (d.bitmap) d.pixels = static_cast<uint32_t*>(bits);
    return d;
}

constexpr int kTile = 64;  // the side of the scratch copy of a small object

struct scratch {
    dib tile;                     // a small object drawn alone, its box's corner at the tile's
    dib objects;                  // a larger object drawn alone, in place
    dib picture;                  // the view's copy while the objects are put under it
    HDC picture_dc{};
    HGDIOBJ picture_dc_old{};
    int width = 0, height = 0;
    bool objects_used = false;    // the whole scratch copy drew since it was last emptied
    // One bit a pixel: a later object's pixel is there. Stored a column of 64 pixels at a
    // time, its words from the top row down (word (x / 64) * height + y): the rows of a
    // box within one column are adjacent words, read in one vector by the cover test.
    std::vector<uint64_t> given;
    // While the objects are put under the wide way, a pixel of one colour is written as
    // that colour's number (from 1) in a picture of bytes, a quarter of the true-colour
    // one's size and so mostly in the cache; the numbers become colours in one pass at the
    // end. 0: the pixel is in the picture itself.
    std::vector<uint8_t> numbers;
    uint32_t colours[256] = {};
    int colour_count = 0;
    uint32_t last_colour = 0;
    uint8_t last_number = 0;
};
scratch g;

void free_scratch() {
    if (g.picture_dc) {
        SelectObject(g.picture_dc, g.picture_dc_old);
        DeleteDC(g.picture_dc);
    }
    if (g.objects.bitmap) DeleteObject(g.objects.bitmap);
    if (g.tile.bitmap) DeleteObject(g.tile.bitmap);
    if (g.picture.bitmap) DeleteObject(g.picture.bitmap);
    g = scratch{};
}

bool make_scratch(HDC dc, int width, int height) {
    if (g.picture_dc && g.width == width && g.height == height) return true;
    free_scratch();
    g.objects = make_dib(dc, width, height);
    g.picture = make_dib(dc, width, height);
    g.tile = make_dib(dc, kTile, kTile);
    if (g.objects.bitmap && g.picture.bitmap && g.tile.bitmap) g.picture_dc = CreateCompatibleDC(dc);
    if (!g.picture_dc) {
        free_scratch();
        return false;
    }
    g.picture_dc_old = SelectObject(g.picture_dc, g.picture.bitmap);
    std::fill(g.tile.pixels, g.tile.pixels + kTile * kTile, kEmpty);
    std::fill(g.objects.pixels, g.objects.pixels + static_cast<size_t>(width) * height, kEmpty);
    g.width = width;
    g.height = height;
    return true;
}

// What an object's staying in its box depends on besides its record, taken once a redraw.
struct box_rules {
    const layer_entry* layers;
    int layer_count;
    bool text_redraw;   // texts drawn as lines whatever their size
    int min_pixels;     // the height from which a text is drawn in glyphs
    bool weights;       // lines drawn as wide as their weight
    static box_rules current() {
        const krd* d = cur_krd;
        return box_rules{d != nullptr ? d->layers : nullptr, d != nullptr && d->layers ? d->layer_count : 0,
                         d != nullptr && d->text_redraw != 0, cur_settings->min_pixel_height,
                         cur_settings->show_weights != 0};
    }
    const layer_entry* layer(int n) const { return n >= 0 && n < layer_count ? &layers[n] : nullptr; }
};

// Whether the object's pixels stay inside the mapped box of its extents and are drawn
// opaque, with nothing else to its drawing (no linked object, no message).
inline bool stays_in_box(const object_header* r, const box_rules& rules) {
    if (r->attr_segid != 0 || objid_is_temp(r->segid) || r->x1 > r->x2 || r->y1 > r->y2) return false;
    const int16_t kind = r->type;
    if (kind == KIND_LINESET || kind == KIND_CIRCLE || kind == KIND_ARC) {
        if (r->spare2 != 0) return false;  // filled: its boundary may be drawn in XOR
    } else if (kind == KIND_TEXT) {
        // Too small to read, it stands as a line inside its box (else glyphs).
        if (!rules.text_redraw) {
            if (r->bytecn < kObjHeaderBytes + kTextOffset + 1) return false;
            int32_t pixels;
            world_to_pixels_dist(read_i32(obj_data(r)), &pixels);
            if (std::abs(pixels) >= rules.min_pixels) return false;
        }
    } else {
        return false;
    }
    const layer_entry* l = rules.layer(r->layer);
    if (resolve_colour(-1, r, l) >= 1024) return false;
    return !(rules.weights && resolve_weight(r, g2.inherit, l) > 0);
}

struct box {
    int16_t x0, y0, x1, y1;  // inclusive
};

// Whether the box lies inside the view uncut, and within a tile. One that touches the
// view's edge may have been cut: it takes the whole scratch copy.
inline bool small(const box& b, int width, int height) {
    return b.x0 > 0 && b.y0 > 0 && b.x1 < width - 1 && b.y1 < height - 1 && b.x1 - b.x0 < kTile &&
           b.y1 - b.y0 < kTile;
}

// An object in the window and its box on the screen (empty when none of it is on it).
struct item {
    const object_header* r;
    box b;
};
static_assert(sizeof(item) == 16, "the items of a crowd are read back from memory: kept small");

// The object's extents on the screen with a margin, cut to the view (x0 > x1 when nothing
// of it is left). A line set's points map inside the mapped extents (the mapping keeps the
// order of x and turns that of y); a curve's or text's outline may reach a pixel beyond.
box screen_box(const screen_map& map, const screen_map::narrow_divider& div, const object_header* r, int width,
               int height) {
    int64_t x0, y0, x1, y1;
    const int64_t ox1 = int64_t{r->x1} - map.left, ox2 = int64_t{r->x2} - map.left;
    const int64_t oy1 = int64_t{r->y1} - map.bottom, oy2 = int64_t{r->y2} - map.bottom;
    if (((ox1 | ox2 | oy1 | oy2) >> 31) == 0) {
        // Right of and above the window's corner: the quotient of the line sets' mapping.
        x0 = static_cast<int64_t>(div(static_cast<uint64_t>(ox1)));
        x1 = static_cast<int64_t>(div(static_cast<uint64_t>(ox2)));
        y0 = map.height - static_cast<int64_t>(div(static_cast<uint64_t>(oy2)));
        y1 = map.height - static_cast<int64_t>(div(static_cast<uint64_t>(oy1)));
    } else {
        int32_t a, b, c, d;
        map.map(r->x1, r->y2, &a, &b);
        map.map(r->x2, r->y1, &c, &d);
        x0 = a, y0 = b, x1 = c, y1 = d;
    }
    const int m = r->type == KIND_LINESET ? 0 : kMargin;
    const int64_t l = std::max<int64_t>(x0 - m, 0), t = std::max<int64_t>(y0 - m, 0);
    const int64_t rt = std::min<int64_t>(x1 + m, width - 1), b = std::min<int64_t>(y1 + m, height - 1);
    if (l > rt || t > b) return box{1, 0, 0, 0};
    return box{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(rt), static_cast<int16_t>(b)};
}

size_t mask_words(int width) { return (static_cast<size_t>(width) + 63) / 64; }

// Whether every pixel of the box was given by a later object. A box within one word of
// the mask (most are) has all its rows looked at before one answer: they are few, and an
// answer row by row was a branch mispredicted at the row that is not covered.
bool covered(const box& b) {
    const int w0 = b.x0 >> 6, w1 = b.x1 >> 6;
    const uint64_t first = ~uint64_t{0} << (b.x0 & 63);
    const uint64_t last = ~uint64_t{0} >> (63 - (b.x1 & 63));
    const uint64_t* column = g.given.data() + static_cast<size_t>(w0) * g.height + b.y0;
    const int rows = b.y1 - b.y0 + 1;
    if (w0 == w1) {
        const uint64_t m = first & last;
        uint64_t open = 0;  // bits of the box no later object gave
        int y = 0;
        for (; y + 2 <= rows; y += 2) open |= ~(column[y] & column[y + 1]) & m;
        if (y < rows) open |= ~column[y] & m;
        return open == 0;
    }
    for (int w = w0; w <= w1; ++w, column += g.height) {
        const uint64_t m = (w == w0 ? first : ~uint64_t{0}) & (w == w1 ? last : ~uint64_t{0});
        for (int y = 0; y < rows; ++y)
            if ((column[y] & m) != m) return false;
    }
    return true;
}

// covered with 512-bit vectors: up to eight rows of a column of the mask in one masked
// load and one compare, without a branch a row.
[[gnu::target("avx512f,avx512bw,avx512vl")]] bool covered_wide(const box& b) {
    const int w0 = b.x0 >> 6, w1 = b.x1 >> 6;
    const uint64_t first = ~uint64_t{0} << (b.x0 & 63);
    const uint64_t last = ~uint64_t{0} >> (63 - (b.x1 & 63));
    const uint64_t* column = g.given.data() + static_cast<size_t>(w0) * g.height + b.y0;
    const int rows = b.y1 - b.y0 + 1;
    for (int w = w0; w <= w1; ++w, column += g.height) {
        const __m512i m =
            _mm512_set1_epi64(static_cast<long long>((w == w0 ? first : ~uint64_t{0}) & (w == w1 ? last : ~uint64_t{0})));
        for (int y = 0; y < rows; y += 8) {
            const auto k = static_cast<__mmask8>(rows - y >= 8 ? 0xFFu : (1u << (rows - y)) - 1);
            const __m512i got = _mm512_maskz_loadu_epi64(k, column + y);
            if (_mm512_mask_cmpneq_epi64_mask(k, _mm512_and_si512(got, m), m) != 0) return false;
        }
    }
    return true;
}

// The object's pixels, drawn into the scratch copy, put into the picture where no later
// object's are; the scratch copy left empty again. Each row in groups of four pixels, from
// the group holding the box's left edge to the one holding its right (the pixels round the
// box are empty, or this object's too): the groups' drawn pixels made one mask of bits,
// which the row's mask of given pixels answers at once.
void put_under(const box& b) {
    const __m128i empty = _mm_set1_epi32(static_cast<int>(kEmpty));
    const int from = b.x0 & ~3, to = std::min((b.x1 | 3) + 1, g.width);
    for (int y = b.y0; y <= b.y1; ++y) {
        const size_t at = static_cast<size_t>(y) * g.width;
        uint32_t* s = g.objects.pixels + at;
        uint32_t* p = g.picture.pixels + at;
        uint64_t* column = g.given.data() + y;  // the row's word of column c: column[c * height]
        const size_t height = static_cast<size_t>(g.height);
        int x = from;
        while (x + 4 <= to) {
            // Up to the end of the box or of this word of the mask.
            const int word_end = std::min(to, (x | 63) + 1);
            uint64_t drawn = 0;
            const int start = x;
            for (; x + 4 <= word_end; x += 4) {
                const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
                const auto hit = ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(got, empty))));
                drawn |= uint64_t{hit & 15u} << (x & 63);
            }
            if (drawn == 0) continue;
            uint64_t& word = column[static_cast<size_t>(start >> 6) * height];
            uint64_t take = drawn & ~word;
            word |= drawn;
            while (take != 0) {
                const int k = __builtin_ctzll(take);
                const int px = (start & ~63) + k;
                p[px] = s[px];
                take &= take - 1;
            }
            for (int e = start; e < x; e += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(s + e), empty);
        }
        for (; x < to; ++x) {
            const uint32_t v = s[x];
            if (v == kEmpty) continue;
            s[x] = kEmpty;
            const uint64_t bit = uint64_t{1} << (x & 63);
            uint64_t& word = column[static_cast<size_t>(x >> 6) * height];
            if (word & bit) continue;
            word |= bit;
            p[x] = v;
        }
    }
}

// put_under for an object drawn into the tile: tile pixel (x, y) is the view's (b.x0 + x,
// b.y0 + y). Each row's drawn pixels made one mask of bits, moved onto the two words of
// the row's mask of given pixels it may fall on.
void put_under_tile(const box& b) {
    const size_t words = mask_words(g.width);
    const __m128i empty = _mm_set1_epi32(static_cast<int>(kEmpty));
    const int w = b.x1 - b.x0 + 1, groups = (w + 3) / 4;
    const int shift = b.x0 & 63;
    for (int y = 0; y <= b.y1 - b.y0; ++y) {
        uint32_t* s = g.tile.pixels + y * kTile;
        uint64_t drawn = 0;
        for (int k = 0; k < groups; ++k) {
            const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * k));
            const auto hit = ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(got, empty))));
            drawn |= uint64_t{hit & 15u} << (4 * k);
        }
        if (drawn == 0) continue;
        const size_t at = static_cast<size_t>(b.y0 + y) * g.width + b.x0;
        uint32_t* p = g.picture.pixels + at;
        // The row's words of the box's column and of the next: row[0] and row[next].
        uint64_t* row = g.given.data() + static_cast<size_t>(b.x0 >> 6) * g.height + b.y0 + y;
        const size_t next = static_cast<size_t>(g.height);
        // The given pixels from b.x0 on, as a mask like `drawn`.
        uint64_t given = row[0] >> shift;
        if (shift != 0 && static_cast<size_t>((b.x0 >> 6) + 1) < words) given |= row[next] << (64 - shift);
        uint64_t take = drawn & ~given;
        row[0] |= drawn << shift;
        if (shift != 0 && static_cast<size_t>((b.x0 >> 6) + 1) < words) row[next] |= drawn >> (64 - shift);
        while (take != 0) {
            const int k = __builtin_ctzll(take);
            p[k] = s[k];
            take &= take - 1;
        }
        for (int k = 0; k < groups; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 4 * k), empty);
    }
}

// The number of a colour in the picture of numbers; 0 when all 255 are taken.
inline uint8_t colour_number(uint32_t c) {
    if (c == g.last_colour && g.last_number != 0) return g.last_number;
    int k = 1;
    while (k <= g.colour_count && g.colours[k] != c) ++k;
    if (k > g.colour_count) {
        if (g.colour_count == 255) return 0;
        g.colours[++g.colour_count] = c;
    }
    g.last_colour = c;
    g.last_number = static_cast<uint8_t>(k);
    return g.last_number;
}

// put_under_tile sixteen pixels at a time where the processor has 512-bit vectors: each
// row's drawn pixels found by one compare a vector, and the pixels taken written by one
// masked store a vector instead of one store each (those stores were most of the time).
// The box's width in vectors is a constant (the loops over them unrolled); the object's
// colour is looked up once, at its first row that takes pixels: its rows taken are all of
// that colour (commonly), else that row's pixels go into the picture itself.
template <int kVectors>
[[gnu::target("avx512f,avx512bw,avx512vl")]] void put_under_tile_wide(const box& b) {
    const size_t words = mask_words(g.width);
    const __m512i empty = _mm512_set1_epi32(static_cast<int>(kEmpty));
    const int w = b.x1 - b.x0 + 1;
    // The pixels looked at: the box's width in groups of four, as put_under_tile.
    const int looked = (w + 3) / 4 * 4;
    const uint64_t within = looked >= 64 ? ~uint64_t{0} : (uint64_t{1} << looked) - 1;
    const int shift = b.x0 & 63;
    const bool two_words = shift != 0 && static_cast<size_t>((b.x0 >> 6) + 1) < words;
    const size_t next = static_cast<size_t>(g.height);
    uint64_t* row = g.given.data() + static_cast<size_t>(b.x0 >> 6) * next + b.y0;
    size_t at = static_cast<size_t>(b.y0) * g.width + b.x0;
    uint32_t* s = g.tile.pixels;
    bool known = false;  // the object's colour: cv, its number nv (0: none left)
    __m512i cv = empty;
    __m128i nv = _mm_setzero_si128();
    uint8_t number = 0;
    for (int y = 0; y <= b.y1 - b.y0; ++y, ++row, at += static_cast<size_t>(g.width), s += kTile) {
        uint64_t drawn = 0;
        for (int k = 0; k < kVectors; ++k)
            drawn |= uint64_t{_mm512_cmpneq_epi32_mask(_mm512_loadu_si512(s + 16 * k), empty)} << (16 * k);
        drawn &= within;
        if (drawn == 0) continue;
        uint64_t given = row[0] >> shift;
        if (two_words) given |= row[next] << (64 - shift);
        const uint64_t take = drawn & ~given;
        row[0] |= drawn << shift;
        if (two_words) row[next] |= drawn >> (64 - shift);
        if (take != 0) {
            if (!known) {
                known = true;
                const uint32_t c = s[__builtin_ctzll(take)];
                cv = _mm512_set1_epi32(static_cast<int>(c));
                number = colour_number(c);
                nv = _mm_set1_epi8(static_cast<char>(number));
            }
            bool one = number != 0;
            for (int k = 0; k < kVectors; ++k)
                one = one && _mm512_mask_cmpneq_epi32_mask(static_cast<__mmask16>(take >> (16 * k)),
                                                          _mm512_loadu_si512(s + 16 * k), cv) == 0;
            uint8_t* q = g.numbers.data() + at;
            uint32_t* p = g.picture.pixels + at;
            for (int k = 0; k < kVectors; ++k) {
                const auto m = static_cast<__mmask16>(take >> (16 * k));
                if (one) _mm_mask_storeu_epi8(q + 16 * k, m, nv);
                else _mm512_mask_storeu_epi32(p + 16 * k, m, _mm512_loadu_si512(s + 16 * k));
            }
        }
        for (int k = 0; k < kVectors; ++k) _mm512_storeu_si512(s + 16 * k, empty);
    }
}

[[gnu::target("avx512f,avx512bw,avx512vl")]] void put_under_tile_wide(const box& b) {
    switch ((b.x1 - b.x0 + 16) / 16) {
        case 1: return put_under_tile_wide<1>(b);
        case 2: return put_under_tile_wide<2>(b);
        case 3: return put_under_tile_wide<3>(b);
        default: return put_under_tile_wide<4>(b);
    }
}

// The colours' numbers turned into the picture's pixels.
[[gnu::target("avx512f,avx512bw,avx512vl")]] void numbers_to_picture() {
    const size_t n = static_cast<size_t>(g.width) * g.height;
    const uint8_t* q = g.numbers.data();
    uint32_t* p = g.picture.pixels;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        const __mmask16 m = _mm_test_epi8_mask(v, v);
        if (m == 0) continue;
        const __m512i colour = _mm512_i32gather_epi32(_mm512_cvtepu8_epi32(v), g.colours, 4);
        _mm512_mask_storeu_epi32(p + i, m, colour);
    }
    for (; i < n; ++i)
        if (q[i] != 0) p[i] = g.colours[q[i]];
}

std::vector<item> g_items;

// What the items collected by the last redraw depend on besides the drawing's records,
// whose changes store_changes counts: the drawing and view, the window and its mapping,
// the walk's order and layer filter, and what an object's staying in its box depends on.
struct items_key {
    uint64_t changes = 0;
    const krd* drawing = nullptr;
    const krv* view = nullptr;
    int32_t window[4] = {};
    int64_t map[4] = {};  // left, bottom, height, scale
    int width = 0, height = 0;
    int16_t display_order = 0;
    walk_filter_words filter{};
    bool text_redraw = false, weights = false;
    int min_pixels = 0;
    inheritance inherit{};
    std::vector<layer_entry> layers;

    bool operator==(const items_key& o) const {
        return changes == o.changes && drawing == o.drawing && view == o.view &&
               std::equal(std::begin(window), std::end(window), std::begin(o.window)) &&
               std::equal(std::begin(map), std::end(map), std::begin(o.map)) && width == o.width &&
               height == o.height && display_order == o.display_order && filter.all == o.filter.all &&
               filter.selectable == o.filter.selectable && filter.displayed == o.filter.displayed &&
               text_redraw == o.text_redraw && weights == o.weights && min_pixels == o.min_pixels &&
               inherit.on == o.inherit.on && inherit.owner == o.inherit.owner && inherit.style == o.inherit.style &&
               inherit.weight == o.inherit.weight && layers.size() == o.layers.size() &&
               (layers.empty() || std::memcmp(layers.data(), o.layers.data(), layers.size() * sizeof(layer_entry)) == 0);
    }
};

items_key current_key(const header_cull& cull, const screen_map& map, const box_rules& rules) {
    items_key k;
    k.changes = store_changes();
    k.drawing = cur_krd;
    k.view = cur_krv;
    k.window[0] = cull.left, k.window[1] = cull.bottom, k.window[2] = cull.right, k.window[3] = cull.top;
    k.map[0] = map.left, k.map[1] = map.bottom, k.map[2] = map.height, k.map[3] = map.scale;
    k.width = cur_krv->width, k.height = cur_krv->height;
    k.display_order = app->display_order;
    k.filter = app->walk_filter;
    k.text_redraw = rules.text_redraw, k.weights = rules.weights, k.min_pixels = rules.min_pixels;
    k.inherit = g2.inherit;
    if (rules.layers != nullptr && rules.layer_count > 0) k.layers.assign(rules.layers, rules.layers + rules.layer_count);
    return k;
}

// The items of the last redraw and what they gave, kept while nothing they depend on
// changed: a redraw of an unchanged drawing and view does not walk it again.
struct kept_items {
    bool valid = false;
    items_key key;
    size_t count = 0;
    bool all_in_box = false;
    int64_t reach = 0;
};
kept_items g_kept;

}  // namespace

bool redraw_under_keep = true;
size_t redraw_under_items_reused = 0;

bool redraw_under_own(const header_cull& cull, const walk_view& view, bool (*stop)()) {
    krv* v = cur_krv;
    if (!cull.on || g_drawers_general_only || v == nullptr || !v->dc2 || !v->offscreen || !app->redraw_to_copy ||
        app->cursor_mode || v->width <= 0 || v->height <= 0)
        return false;
    BITMAP bm{};
    if (GetObject(v->offscreen, sizeof bm, &bm) == 0 || bm.bmBitsPixel != 32 || bm.bmWidth != v->width ||
        bm.bmHeight != v->height)
        return false;

    // The objects in the window, in the walk's order, with their boxes; whether every one
    // stays in its box. The walk itself is quick: Esc is looked for while they are drawn.
    // The items' vector keeps its size from one redraw to the next; `count` are in use.
    size_t count = 0;
    bool all_in_box = true;
    int64_t reach = 0;  // the boxes' widths and heights added up, in pixels
    const screen_map map = screen_map::current();
    const screen_map::narrow_divider div = map.narrow();
    const box_rules rules = box_rules::current();
    const int width = v->width, height = v->height;
    item* items = g_items.data();
    items_key key = current_key(cull, map, rules);
    if (redraw_under_keep && g_kept.valid && g_kept.key == key) {
        // Nothing the items depend on changed since the last redraw collected them.
        count = g_kept.count;
        all_in_box = g_kept.all_in_box;
        reach = g_kept.reach;
        obj_walk_view_skip();
        ++redraw_under_items_reused;
    } else {
        g_kept.valid = false;
        // An object under construction changes without the store's count: its items
        // are not kept.
        bool building = false;
        const object_header* own = nullptr;
        while (obj_walk_view_next(&own, &view) == 0) {
            if (header_outside(cull, own)) continue;
            if (count == g_items.size()) {
                g_items.resize(std::max<size_t>(4096, 2 * count));
                items = g_items.data();
            }
            box b{};
            if (all_in_box) {
                b = screen_box(map, div, own, width, height);
                reach += b.x0 <= b.x1 ? (b.x1 - b.x0) + (b.y1 - b.y0) + 2 : 0;
                all_in_box = stays_in_box(own, rules);
            }
            building = building || objid_is_temp(own->segid);
            items[count++] = item{own, b};
        }
        // The count as the collecting began: whatever changes the records from here on,
        // the drawing of these items too, makes the next redraw collect them again.
        if (!building) g_kept = kept_items{true, std::move(key), count, all_in_box, reach};
    }
    // A box is passed over only when later objects' pixels cover it whole: that needs the
    // objects' strokes, about the boxes' widths and heights added up, to cover the view
    // several times over. Fewer, or longer, objects leave most boxes uncovered, and drawing
    // each one alone and putting it under costs more than drawing them in order.
    const bool crowded = static_cast<double>(reach) >= redraw_under_crowd * static_cast<double>(width) * height;
    bool under = all_in_box && crowded && count >= redraw_under_min && make_scratch(v->dc2, width, height);
    if (under) under = BitBlt(g.picture_dc, 0, 0, width, height, v->dc2, 0, 0, SRCCOPY) != FALSE;
    if (!under) {
        for (size_t k = 0; k < count; ++k)
            if (!stop()) draw_obj_2d(items[k].r, -1);
        return true;
    }

    g.given.assign(mask_words(width) * height, 0);
    const bool wide = redraw_under_wide;
    if (wide) {
        g.numbers.assign(static_cast<size_t>(width) * height, 0);
        g.colour_count = 0;
        g.last_number = 0;
    }
    // Putting under empties what it puts; the scratch bitmaps are emptied whole as well, so
    // that a pixel drawn beyond its object's box cannot reach a later redraw.
    std::fill(g.tile.pixels, g.tile.pixels + kTile * kTile, kEmpty);
    if (g.objects_used) std::fill(g.objects.pixels, g.objects.pixels + static_cast<size_t>(width) * height, kEmpty);
    g.objects_used = false;
    POINT origin{};
    SetViewportOrgEx(v->dc2, 0, 0, &origin);
    const HGDIOBJ kept = SelectObject(v->dc2, g.tile.bitmap);
    const auto draw_one = [&](const item& it) {
        if (small(it.b, width, height)) {
            SetViewportOrgEx(v->dc2, -it.b.x0, -it.b.y0, nullptr);
            draw_obj_2d(it.r, -1);
            if (wide) put_under_tile_wide(it.b);
            else put_under_tile(it.b);
            return;
        }
        SetViewportOrgEx(v->dc2, 0, 0, nullptr);
        SelectObject(v->dc2, g.objects.bitmap);
        g.objects_used = true;
        draw_obj_2d(it.r, -1);
        put_under(it.b);
        SelectObject(v->dc2, g.tile.bitmap);
    };
    // The objects are taken a few places ahead of their drawing: one covered then stays
    // covered (the mask only fills) and is dropped at once; one not covered yet has its
    // record fetched while those before it are drawn (the first reads of its header and
    // points were most of the drawer's time), and is tested again when its turn comes.
    constexpr size_t kAhead = 4;
    size_t ahead[kAhead];
    size_t queued = 0, next = 0;  // a ring: `queued` items from `next` on
    bool stopped = false;
    const auto is_covered = [wide](const box& b) { return wide ? covered_wide(b) : covered(b); };
    const auto take = [&](size_t k) {
        const item& it = items[k];
        if (is_covered(it.b)) return;
        if (stop()) stopped = true;
        else draw_one(it);
    };
    // The mask's words a box's cover test reads first are fetched some items ahead: the
    // items stream through the cache and push the mask out of its nearer levels, and the
    // test waited for those reads more than it worked.
    constexpr size_t kMaskAhead = 16;
    const uint64_t* const mask = g.given.data();
    for (size_t i = count; i-- > 0 && !stopped;) {
        if (i >= kMaskAhead) {
            const box& later = items[i - kMaskAhead].b;
            if (later.x0 <= later.x1) __builtin_prefetch(mask + static_cast<size_t>(later.x0 >> 6) * height + later.y0);
        }
        const item& it = items[i];
        if (it.b.x0 > it.b.x1 || is_covered(it.b)) continue;
        const char* record = reinterpret_cast<const char*>(it.r);
        // The header and the points of a line set of up to 16 points: four lines.
        for (int line = 0; line < 4; ++line) __builtin_prefetch(record + 64 * line);
        if (queued < kAhead) {
            ahead[(next + queued++) % kAhead] = i;
            continue;
        }
        take(ahead[next]);
        ahead[next] = i;
        next = (next + 1) % kAhead;
    }
    for (; queued > 0 && !stopped; --queued, next = (next + 1) % kAhead) take(ahead[next]);
    if (wide) numbers_to_picture();
    SelectObject(v->dc2, kept);
    SetViewportOrgEx(v->dc2, origin.x, origin.y, nullptr);
    BitBlt(v->dc2, 0, 0, width, height, g.picture_dc, 0, 0, SRCCOPY);
    return true;
}

namespace {

// The scratch of a test's own size in place of the redraw's, for one call.
struct test_scratch {
    scratch kept = g;
    std::vector<uint32_t> tile;
    test_scratch(int width, int height, const std::vector<uint8_t>& given) {
        g = scratch{};
        g.width = width, g.height = height;
        g.given.assign(mask_words(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (given[static_cast<size_t>(y) * width + x] != 0)
                    g.given[static_cast<size_t>(x >> 6) * height + y] |= uint64_t{1} << (x & 63);
        g.numbers.assign(static_cast<size_t>(width) * height, 0);
    }
    ~test_scratch() { g = kept; }
    test_scratch(const test_scratch&) = delete;
    test_scratch& operator=(const test_scratch&) = delete;
};

}  // namespace

bool redraw_under_put_for_test(bool wide, int width, int height, const uint32_t* tile, int x0, int y0, int x1, int y1,
                               std::vector<uint32_t>* picture, std::vector<uint8_t>* given) {
    test_scratch t(width, height, *given);
    t.tile.assign(tile, tile + kTile * kTile);
    g.tile.pixels = t.tile.data();
    g.picture.pixels = picture->data();
    const box b{static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
    if (wide) {
        put_under_tile_wide(b);
        numbers_to_picture();
    } else {
        put_under_tile(b);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            (*given)[static_cast<size_t>(y) * width + x] =
                (g.given[static_cast<size_t>(x >> 6) * height + y] >> (x & 63)) & 1;
    return std::all_of(t.tile.begin(), t.tile.end(), [](uint32_t p) { return p == kEmpty; });
}

bool redraw_under_covered_for_test(bool wide, int width, int height, const std::vector<uint8_t>& given, int x0, int y0,
                                   int x1, int y1) {
    test_scratch t(width, height, given);
    const box b{static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
    return wide ? covered_wide(b) : covered(b);
}
