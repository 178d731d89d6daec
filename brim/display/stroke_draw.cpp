// Drawing of the prepared stroke-font text: into the current view through the drawing
// layer, or into any device context (text previews in dialogs).
#include <climits>
#include <cmath>
#include <cstring>

#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "core/context_fields.h"

namespace {

constexpr int kCodeA = 65;
constexpr int kMaxPoints = 256;  // points gathered before a polyline is drawn

struct Vec {
    double x = 0, y = 0;
};

const uint16_t* glyph_of(const stroke_font_state* s, unsigned char code) {
    return &s->words[s->stroke_start + s->slots[s->current_slot].offsets[code - 1]];
}
int left_bound(const uint16_t* glyph) { return glyph[0] >> 8; }
int right_bound(const uint16_t* glyph) { return glyph[0] & 0xFF; }

// Where the strokes of one glyph go: polylines into the view, or MoveTo/LineTo pairs
// into a device context. The glyph's points are gathered into `points` by draw_glyph.
struct StrokeSink {
    explicit StrokeSink(HDC dc) : dc(dc) {}
    void flush(int count) {
        if (count < 2) return;
        if (dc) {
            for (int i = 1; i < count; ++i) {
                MoveToEx(dc, points[i - 1].x, points[i - 1].y, nullptr);
                LineTo(dc, points[i].x, points[i].y);
            }
        } else {
            gdi_polyline(points, count);
        }
    }
    HDC dc;
    POINT points[kMaxPoints];
};

// geo_round, inline for the glyphs' origins: halves away from zero, saturating, 0 for NaN.
inline int32_t round_origin(double value) {
    const double v = value > 0.0 ? value + 0.5 : value - 0.5;
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// One glyph with its origin (font point 64, 64) at the pen: each stroke's points, a point
// equal to the one before left out, drawn as one polyline (a full buffer goes on from its
// last point). The count and the last point are kept in locals: the buffer's stores could
// otherwise alias them and the font's tables, and a text has a point every few
// instructions.
void draw_glyph(const stroke_font_state* s, const uint16_t* glyph, Vec pen, StrokeSink* sink) {
    const int32_t px = round_origin(pen.x), py = round_origin(pen.y);
    POINT* const points = sink->points;
    int count = 0;
    int32_t last_x = 0, last_y = 0;
    for (const uint16_t* p = glyph + 1;; ++p) {
        const uint16_t word = *p;
        if (word == kStrokeEnd) break;
        if (word == kStrokePenUp) {
            sink->flush(count);
            count = 0;
            continue;
        }
        const int x = static_cast<int8_t>(word >> 8), y = word & 0xFF;
        const int32_t sx = px + s->x1[x] + s->y1[y], sy = py - s->x2[x] - s->y2[y];
        if (count > 0 && sx == last_x && sy == last_y) continue;
        if (count == kMaxPoints) {
            sink->flush(count);
            points[0] = POINT{last_x, last_y};
            count = 1;
        }
        points[count++] = POINT{sx, sy};
        last_x = sx;
        last_y = sy;
    }
    sink->flush(count);
}

// Draws the prepared text with its reference point at screen point (rx, ry).
void draw_prepared(const stroke_font_state* s, int32_t rx, int32_t ry, bool stacked_runs, StrokeSink* sink) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(stroke_text_prepared());
    const int length = s->length;
    const int base = 64 + s->baseline;
    const Vec along{s->unit_x1, -s->unit_x2};
    // The reference point lies on the baseline.
    Vec pen{rx + s->just_x - s->y1[base], ry + s->just_y + s->y2[base]};
    const uint16_t* a = glyph_of(s, kCodeA);
    int previous_right = 64;
    bool first = true;
    int run_end = -1;  // the ';' ending the stacked run being drawn
    for (int i = 0; i < length; ++i) {
        if (stacked_runs) {
            if (i == run_end) {
                run_end = -1;
                continue;
            }
            if (run_end < 0 && text[i] == '\\' && i + 1 < length && text[i + 1] == 'S') {
                const void* semicolon = std::memchr(text + i + 2, ';', static_cast<size_t>(length - i - 2));
                if (semicolon != nullptr) {
                    run_end = static_cast<int>(static_cast<const unsigned char*>(semicolon) - text);
                    ++i;
                    continue;
                }
            }
        }
        const uint16_t* glyph = glyph_of(s, text[i]);
        Vec step;
        if (s->fixed_pitch) {
            step = first ? Vec{(64 - left_bound(a)) * along.x, (64 - left_bound(a)) * along.y}
                         : Vec{s->pitch_x, -s->pitch_y};
        } else {
            const int units = previous_right - left_bound(glyph);
            step = Vec{units * along.x, units * along.y};
        }
        pen.x += step.x;
        pen.y += step.y;
        if (run_end >= 0) {
            // Each glyph of a stacked run stands higher than the one before.
            if (s->unit_x1 == 0.0)
                pen.x += 0.35 * step.y;
            else
                pen.y -= 0.35 * step.x;
        }
        draw_glyph(s, glyph, pen, sink);
        previous_right = right_bound(glyph);
        first = false;
    }
}

bool ready(const stroke_font_state* s) {
    return s != nullptr && s->prepared && s->length > 0 && s->slots[s->current_slot].char_count > kCodeA;
}

}  // namespace

void stroke_text_draw_glyphs(int32_t x, int32_t y, int16_t colour, int16_t style) {
    stroke_font_state* s = ctx_stroke_fonts();
    if (!ready(s)) return;
    stroke_text_fill_tables(s);
    set_pen_color(colour);
    set_style_pen_for_slot(style);
    set_line_weight_pen(0);
    int32_t rx, ry;
    world_to_screen(x, y, &rx, &ry);
    StrokeSink sink{HDC()};
    draw_prepared(s, rx, ry, true, &sink);
}

void stroke_text_draw_dc(HDC dc, int32_t x, int32_t y) {
    stroke_font_state* s = ctx_stroke_fonts();
    if (!ready(s) || !dc) return;
    stroke_text_fill_tables(s);
    StrokeSink sink{dc};
    draw_prepared(s, x, y, false, &sink);
}
