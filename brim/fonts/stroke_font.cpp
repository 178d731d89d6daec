// Stroke-font files and the preparation and measuring of stroke-font text.
#include "fonts/stroke_font.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/context_fields.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "geometry/geo2d.h"
#include "lumerk.h"

namespace {

constexpr int kMsgDefaultFont = 1148;  // "CAD.FNT"
constexpr int kMsgProduct = 1149;
constexpr int kMsgCannotFind = 1201;   // "Cannot find file:"
constexpr int kCodeA = 65;

// The prepared text: one buffer for every drawing, as the drawers expect.
char g_text[kStrokeTextMax + 1];

uint16_t word_at(const uint8_t* bytes, size_t index) {
    return static_cast<uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

int point_x(uint16_t w) { return static_cast<int8_t>(w >> 8); }
int point_y(uint16_t w) { return w & 0xFF; }

// The ink of one glyph in font units; a glyph without points has its ink on its bounds.
struct GlyphInk {
    int left = 64, right = 64;
    bool ink = false;
    int min_x = 0, max_x = 0, min_y = 64, max_y = 64;
};

GlyphInk glyph_ink(const uint16_t* glyph) {
    GlyphInk g;
    g.left = glyph[0] >> 8;
    g.right = glyph[0] & 0xFF;
    g.min_x = g.left;
    g.max_x = g.right;
    for (const uint16_t* p = glyph + 1; *p != kStrokeEnd; ++p) {
        if (*p == kStrokePenUp) continue;
        int x = point_x(*p), y = point_y(*p);
        if (!g.ink) {
            g.min_x = g.max_x = x;
            g.min_y = g.max_y = y;
            g.ink = true;
        } else {
            g.min_x = std::min(g.min_x, x);
            g.max_x = std::max(g.max_x, x);
            g.min_y = std::min(g.min_y, y);
            g.max_y = std::max(g.max_y, y);
        }
    }
    return g;
}

const uint16_t* glyph_of(const stroke_font_state* s, unsigned char code) {
    const stroke_font_slot& slot = s->slots[s->current_slot];
    return &s->words[s->stroke_start + slot.offsets[code - 1]];
}

// glyph_ink of a code's glyph in the current slot, from the ink kept when the font was read.
GlyphInk glyph_ink_of(const stroke_font_state* s, unsigned char code) {
    if (code == 0) return GlyphInk{};  // ends a text: never measured
    const uint16_t bounds = *glyph_of(s, code);
    const stroke_glyph_ink& kept = s->slots[s->current_slot].inks[code - 1];
    GlyphInk g;
    g.left = bounds >> 8;
    g.right = bounds & 0xFF;
    g.ink = kept.ink != 0;
    g.min_x = g.ink ? kept.min_x : g.left;
    g.max_x = g.ink ? kept.max_x : g.right;
    if (g.ink) {
        g.min_y = kept.min_y;
        g.max_y = kept.max_y;
    }
    return g;
}

// A font name must stay inside the fonts folder: a plain file name, nothing more.
bool plain_font_name(const char* name) {
    size_t n = std::strlen(name);
    if (n == 0 || n >= static_cast<size_t>(kStrokeFontNameSize)) return false;
    if (std::strpbrk(name, "/\\:") != nullptr) return false;
    if (std::strstr(name, "..") != nullptr) return false;
    return std::strcmp(name, ".") != 0;
}

// The font file through the file layer: its lookup finds the name whatever its case.
std::FILE* open_font_file(const char* folder, const char* name) {
    char path[2 * MAX_PATH + 2];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    return text_fopen(path, kOpenRead, kShareDenyNone, 0);
}

// Baseline value and cap height from the current slot's "A".
void measure_cap(stroke_font_state* s) {
    const stroke_font_slot& slot = s->slots[s->current_slot];
    if (slot.char_count <= kCodeA) {
        s->baseline = 0;
        s->cap_height = 0;
        return;
    }
    GlyphInk a = glyph_ink_of(s, kCodeA);
    s->baseline = static_cast<int16_t>(a.max_y - 64);
    s->cap_height = static_cast<int16_t>(a.max_y - a.min_y);
}

}  // namespace

stroke_font_state* stroke_font_state_new(void) {
    auto* s = static_cast<stroke_font_state*>(mem_alloc(sizeof(stroke_font_state)));
    if (!s) return nullptr;
    for (int i = 0; i < kStrokeFontSlots; ++i) {
        uint16_t* w = &s->words[i * kStrokeSlotWords];
        w[0] = w[1] = kStrokeEnd;
    }
    return s;
}

void stroke_font_state_free(stroke_font_state* state) { mem_free(state); }

int16_t stroke_font_parse(const uint8_t* bytes, size_t size, stroke_font_slot* slot,
                          uint16_t* words) {
    const size_t total = size / 2;
    if (total < 2) return kGeoFail;
    int count = word_at(bytes, 0);
    if (count <= 20) count = 128;
    if (count > 257) return kGeoFail;
    int n_plus_1 = word_at(bytes, 1);
    if (n_plus_1 < 1) return kGeoFail;
    const int n = n_plus_1 - 1;
    const int read = std::min(n, kStrokeWordsRead);
    const size_t first_stroke = static_cast<size_t>(count) + 1;
    if (total < first_stroke + static_cast<size_t>(read)) return kGeoFail;  // cut short

    uint16_t offsets[256] = {};
    for (int k = 1; k <= count - 1; ++k) {
        offsets[k - 1] = word_at(bytes, static_cast<size_t>(k) + 1);
        if (offsets[k - 1] > read) return kGeoFail;
    }
    uint16_t strokes[kStrokeSlotWords];
    for (int i = 0; i < read; ++i) strokes[i] = word_at(bytes, first_stroke + i);
    strokes[read] = kStrokeEnd;
    strokes[read + 1] = kStrokeEnd;

    // Every point a glyph can reach indexes the 129-entry tables: keep it in the cell.
    for (int k = 1; k <= count - 1; ++k) {
        for (const uint16_t* p = &strokes[offsets[k - 1] + 1]; *p != kStrokeEnd; ++p) {
            if (*p == kStrokePenUp) continue;
            int x = point_x(*p), y = point_y(*p);
            if (x < 0 || x > 128 || y > 128) return kGeoFail;
        }
    }
    // "A" sets the scale of every text: without it, or without a height, there is none.
    if (count - 1 < kCodeA) return kGeoFail;
    GlyphInk a = glyph_ink(&strokes[offsets[kCodeA - 1]]);
    if (!a.ink || a.max_y == a.min_y) return kGeoFail;

    slot->char_count = static_cast<int16_t>(count);
    std::memcpy(slot->offsets, offsets, sizeof offsets);
    for (int k = 0; k < 256; ++k) {
        const GlyphInk g = glyph_ink(&strokes[offsets[k]]);
        slot->inks[k] = g.ink ? stroke_glyph_ink{1, static_cast<int16_t>(g.min_x), static_cast<int16_t>(g.max_x),
                                                 static_cast<int16_t>(g.min_y), static_cast<int16_t>(g.max_y)}
                              : stroke_glyph_ink{};
    }
    std::memcpy(words, strokes, static_cast<size_t>(read + 2) * sizeof(uint16_t));
    return 0;
}

int16_t stroke_font_load(int16_t slot_index) {
    if (slot_index < 0 || slot_index >= kStrokeFontSlots) return kGeoFail;
    stroke_font_state* s = ctx_stroke_fonts();
    if (!s) return kGeoFail;
    s->current_slot = slot_index;
    s->stroke_start = slot_index * kStrokeSlotWords;
    stroke_font_slot& slot = s->slots[slot_index];
    const char* wanted = ctx_font_name(slot_index);

    if (std::strcmp(slot.loaded_name, wanted) != 0) {
        // The name is recorded before reading, so that a failed name is not retried.
        std::snprintf(slot.loaded_name, sizeof slot.loaded_name, "%s", wanted);
        slot.char_count = 0;
        std::memset(slot.offsets, 0, sizeof slot.offsets);
        uint16_t* words = &s->words[s->stroke_start];
        words[0] = words[1] = kStrokeEnd;
        if (!plain_font_name(wanted)) return kGeoFail;
        std::FILE* f = open_font_file(ctx_fonts_folder(), wanted);
        if (!f) return kGeoFail;
        // Nothing past the offsets and 7000 stroke words is ever read.
        static uint8_t bytes[2 * (2 + 256 + kStrokeWordsRead)];
        size_t got = std::fread(bytes, 1, sizeof bytes, f);
        bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed || stroke_font_parse(bytes, got, &slot, words) != 0) return kGeoFail;
    }
    if (slot.char_count == 0) return kGeoFail;  // this name failed before
    measure_cap(s);
    return 0;
}

namespace {

// Whether the current slot holds a font a prepared text can be measured with (the frame
// may have made another slot current since the text was prepared).
bool measurable(const stroke_font_state* s) {
    return s && s->prepared && s->slots[s->current_slot].char_count > kCodeA;
}

// Loads the slot for a text; on failure shows the error once per drawing and falls back
// to the default font.
bool ensure_font(stroke_font_state* s, int16_t slot) {
    if (stroke_font_load(slot) == 0) return true;
    if (!s->error_shown) {
        s->error_shown = 1;
        std::string text = get_string(kMsgCannotFind);
        text += " ";
        text += ctx_font_name(slot);
        std::string caption = get_string(kMsgProduct);
        ctx_main_window_error_box(text.c_str(), caption.c_str());
    }
    ctx_set_font_name(slot, get_string(kMsgDefaultFont));
    return stroke_font_load(slot) == 0;
}

// The vectors of one font unit; the tables follow when a drawer asks for them.
void set_units(stroke_font_state* s) {
    const double cap = s->cap_height;
    const double px = s->size / s->unit / cap;
    s->table_px = px;
    // A slant whose cosine is 0 has no height: Y1 and Y2 stay 0.
    const bool upright_ok = s->cos_t != 0.0;
    s->unit_x1 = s->width * px * s->cos_a;
    s->unit_x2 = s->width * px * s->sin_a;
    s->unit_y1 = upright_ok ? px * s->sin_at / s->cos_t : 0.0;
    s->unit_y2 = upright_ok ? -px * s->cos_at / s->cos_t : 0.0;
    s->tables_filled = 0;
}

// Screen vectors: along the baseline per font unit, across it per font unit (downwards
// in the glyph), and the fixed pitch.
struct Vec {
    double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }

Vec along(const stroke_font_state* s) { return {s->unit_x1, -s->unit_x2}; }
Vec across(const stroke_font_state* s) { return {s->unit_y1, -s->unit_y2}; }
Vec pitch(const stroke_font_state* s) { return {s->pitch_x, -s->pitch_y}; }

const unsigned char* text_chars() { return reinterpret_cast<const unsigned char*>(g_text); }

// The advance of the whole text on the screen.
Vec advance(const stroke_font_state* s) {
    const unsigned char* t = text_chars();
    if (s->length == 0) return {};
    if (s->fixed_pitch) {
        GlyphInk a = glyph_ink_of(s, kCodeA);
        return (a.right - a.left) * along(s) + (s->length - 1) * pitch(s);
    }
    // The advance needs only each glyph's bounds, its first word.
    double units = 0;
    for (int i = 0; i < s->length; ++i) {
        const uint16_t bounds = *glyph_of(s, t[i]);
        units += (bounds & 0xFF) - (bounds >> 8);
    }
    return units * along(s);
}

// Where the ink starts and ends along the baseline, from the pen's first position.
void ink_span(const stroke_font_state* s, Vec* start, Vec* end) {
    const unsigned char* t = text_chars();
    GlyphInk first = glyph_ink_of(s, t[0]);
    GlyphInk last = glyph_ink_of(s, t[s->length - 1]);
    if (s->fixed_pitch) {
        GlyphInk a = glyph_ink_of(s, kCodeA);
        *start = {};
        *end = (64 - a.left) * along(s) + (s->length - 1) * pitch(s) +
               (last.right - 64) * along(s);
        return;
    }
    *start = (first.min_x - first.left) * along(s);
    *end = advance(s) - (last.right - last.max_x) * along(s);
}

void compute_justification(stroke_font_state* s) {
    Vec offset;
    if (s->length > 0) {
        Vec start, end;
        ink_span(s, &start, &end);
        // Kept for the text's box, which would measure the same span again.
        s->ink_start_x = start.x;
        s->ink_start_y = start.y;
        s->ink_end_x = end.x;
        s->ink_end_y = end.y;
        s->ink_slot = s->current_slot;
        switch (s->hjust) {
            case kJustLeft:
                if (!s->fixed_pitch) offset = start;
                break;
            case kJustCentre:
                offset = 0.5 * advance(s);
                break;
            case kJustRight:
                offset = s->fixed_pitch ? advance(s) : end;
                break;
            default:
                break;
        }
    }
    Vec j = -1.0 * offset;
    if (s->vjust == kJustTop) j = j + static_cast<double>(s->cap_height) * across(s);
    if (s->vjust == kJustMiddle) j = j + (s->cap_height / 2.0) * across(s);
    s->just_x = j.x;
    s->just_y = j.y;
}

}  // namespace

int16_t stroke_text_setup(const char* text, double width, double size, double slant,
                          int16_t hjust, int16_t vjust, double angle, int16_t slot,
                          int16_t spacing) {
    stroke_font_state* s = ctx_stroke_fonts();
    if (!s || !text) return kGeoFail;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kStrokeTextMax)) return kGeoFail;  // previous text stays
    if (slot < 0 || slot >= kStrokeFontSlots) return kGeoFail;
    const double unit = ctx_output_mode() ? ctx_view_scale_real() : ctx_view_scale();
    if (!(unit > 0.0)) return kGeoFail;

    s->length = static_cast<int16_t>(length);
    std::memcpy(g_text, text, length + 1);
    s->hjust = hjust;
    s->vjust = vjust;
    s->prepared = 0;

    const stroke_font_slot& fs = s->slots[slot];
    const bool font_ready = s->current_slot == slot && fs.char_count > 0 &&
                            std::strcmp(fs.loaded_name, ctx_font_name(slot)) == 0;
    const bool same = s->tables_valid && width == s->width && size == s->size &&
                      slant == s->slant && angle == s->angle && unit == s->unit &&
                      s->table_cap == s->cap_height;
    if (!(same && font_ready)) {
        if (!font_ready && !ensure_font(s, slot)) {
            s->tables_valid = 0;
            return kGeoFail;
        }
        if (!s->tables_valid || angle != s->angle || slant != s->slant) {
            s->cos_a = cos_deg(angle);
            s->sin_a = sin_deg(angle);
            s->cos_at = cos_deg(angle - slant);
            s->sin_at = sin_deg(angle - slant);
            s->cos_t = cos_deg(slant);
        }
        s->width = width;
        s->size = size;
        s->slant = slant;
        s->angle = angle;
        s->unit = unit;
        set_units(s);
        s->tables_valid = 1;
        s->table_cap = s->cap_height;
    }

    // Characters the font does not have are shown as "~" (the degree sign) or "?".
    const int count = s->slots[s->current_slot].char_count;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(g_text[i]);
        if (c < count) continue;
        c = (c == 176 && '~' < count) ? '~' : '?';
        g_text[i] = static_cast<char>(c);
    }

    if (spacing >= 1000) {
        double p = spacing * size * 0.0001 / unit;
        s->fixed_pitch = 1;
        s->pitch_x = p * s->cos_a;
        s->pitch_y = p * s->sin_a;
    } else {
        s->fixed_pitch = 0;
        s->pitch_x = s->pitch_y = 0.0;
    }
    compute_justification(s);
    s->prepared = 1;
    return 0;
}

void stroke_text_fill_tables(stroke_font_state* s) {
    if (s == nullptr || !s->tables_valid || s->tables_filled) return;
    const double px = s->table_px;
    const double fx1 = s->width * px * s->cos_a;
    const double fx2 = s->width * px * s->sin_a;
    const bool upright_ok = s->cos_t != 0.0;
    for (int k = 0; k <= 128; ++k) {
        const double d = k - 64;
        s->x1[k] = geo_round(fx1 * d);
        s->x2[k] = geo_round(fx2 * d);
        s->y1[k] = upright_ok ? geo_round(px * d * s->sin_at / s->cos_t) : 0;
        s->y2[k] = upright_ok ? geo_round(-px * d * s->cos_at / s->cos_t) : 0;
    }
    s->tables_filled = 1;
}

const char* stroke_text_prepared(void) { return g_text; }

int32_t stroke_text_extents(void) {
    const stroke_font_state* s = ctx_stroke_fonts();
    if (!measurable(s)) return 0;
    Vec a = advance(s);
    return geo_round(std::sqrt(a.x * a.x + a.y * a.y) * ctx_view_scale());
}

void stroke_text_box(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const stroke_font_state* s = ctx_stroke_fonts();
    *x1 = *y1 = *x2 = *y2 = 0;
    if (!measurable(s) || s->length == 0) return;
    Vec start{s->ink_start_x, s->ink_start_y}, end{s->ink_end_x, s->ink_end_y};
    if (s->ink_slot != s->current_slot) ink_span(s, &start, &end);
    int min_y = 64, max_y = 64;
    const unsigned char* t = text_chars();
    for (int i = 0; i < s->length; ++i) {
        GlyphInk g = glyph_ink_of(s, t[i]);
        if (!g.ink) continue;
        min_y = std::min(min_y, g.min_y);
        max_y = std::max(max_y, g.max_y);
    }
    const Vec base = Vec{s->just_x, s->just_y} - static_cast<double>(s->baseline) * across(s);
    const Vec top = (min_y - 64) * across(s);
    const Vec bottom = (max_y - 64) * across(s);
    const Vec corners[4] = {base + start + top, base + end + top, base + start + bottom,
                            base + end + bottom};
    double lx = corners[0].x, hx = corners[0].x, ly = corners[0].y, hy = corners[0].y;
    for (const Vec& c : corners) {
        lx = std::min(lx, c.x);
        hx = std::max(hx, c.x);
        ly = std::min(ly, c.y);
        hy = std::max(hy, c.y);
    }
    *x1 = geo_round(lx);
    *y1 = geo_round(ly);
    *x2 = geo_round(hx);
    *y2 = geo_round(hy);
}

void text_size_to_world(int16_t direction, int32_t* world_size, int16_t* stored_size) {
    const double k = ctx_points_per_unit() * ctx_paper_scale();
    if (direction != 0) {
        *world_size = geo::trunc32((*stored_size * k + 50.0) * 0.01);
        return;
    }
    if (k == 0.0) return;  // no scale to divide by: the stored size stays
    double stored = std::trunc(*world_size / k * 100.0 + 0.5);
    *stored_size = static_cast<int16_t>(std::clamp(stored, -32768.0, 32767.0));
}

void text_box_get_set(int16_t set, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    stroke_font_state* s = ctx_stroke_fonts();
    if (!s) return;
    if (set) {
        s->text_box[0] = *x1;
        s->text_box[1] = *y1;
        s->text_box[2] = *x2;
        s->text_box[3] = *y2;
    } else {
        *x1 = s->text_box[0];
        *y1 = s->text_box[1];
        *x2 = s->text_box[2];
        *y2 = s->text_box[3];
    }
}

namespace {
// The fonts of the program while no drawing is current.
stroke_font_state* program_fonts = nullptr;
}  // namespace

stroke_font_state* ctx_stroke_fonts() {
    stroke_font_state** slot = cur_krd ? &cur_krd->fonts : &program_fonts;
    if (*slot == nullptr) *slot = stroke_font_state_new();
    return *slot;
}

namespace {
void fonts_release(krd* drawing) {
    if (drawing->fonts == nullptr) return;
    stroke_font_state_free(drawing->fonts);
    drawing->fonts = nullptr;
}
const drawing_part fonts_part{0, nullptr, 10, fonts_release};
const drawing_part_registration fonts_registration{&fonts_part};
}  // namespace

void text_extents_world(int32_t x, int32_t y, const char* text, int32_t height, int16_t width, int16_t slant,
                        int16_t slot, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing, int32_t* x1,
                        int32_t* y1, int32_t* x2, int32_t* y2) {
    *x1 = *x2 = x;
    *y1 = *y2 = y;
    if (slot < 0 || slot > 4) slot = 0;
    // The engine measures in screen pixels of the current view. Measured at one world
    // unit a pixel, its box is the text's box in world units (y turned upward), exact to
    // a unit whatever the view's scale.
    const int32_t scale = ctx_view_scale();
    const double real = ctx_view_scale_real();
    const int16_t output = ctx_output_mode();
    ctx_set_view_scale(1, 1.0, 0);
    int32_t bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    if (text != nullptr && stroke_text_setup(text, width * 0.01, height, slant - 45, hjust, vjust, angle * 0.1, slot,
                                             spacing) == 0)
        stroke_text_box(&bx1, &by1, &bx2, &by2);
    ctx_set_view_scale(scale, real, output);
    *x1 = geo::clamp32(static_cast<int64_t>(x) + bx1);
    *x2 = geo::clamp32(static_cast<int64_t>(x) + bx2);
    *y1 = geo::clamp32(static_cast<int64_t>(y) - by2);
    *y2 = geo::clamp32(static_cast<int64_t>(y) - by1);
    const krd* d = cur_krd ? cur_krd : &krd_template;
    *x1 = std::max(*x1, d->min_x);
    *y1 = std::max(*y1, d->min_y);
    *x2 = std::min(*x2, d->max_x);
    *y2 = std::min(*y2, d->max_y);
}
