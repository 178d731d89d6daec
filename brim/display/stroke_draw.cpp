// Drawing of the prepared stroke-font text: into the current view through the drawing
// layer, or into any device context (text previews in dialogs).
#include <cmath>
#include <cstring>

#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "core/context_fields.h"
#include "geometry/geo2d.h"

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
// into a device context.
class StrokeSink {
public:
    explicit StrokeSink(HDC dc) : dc_(dc) {}
    void point(int32_t x, int32_t y) {
        if (count_ > 0 && points_[count_ - 1].x == x && points_[count_ - 1].y == y) return;
        if (count_ == kMaxPoints) {
            const POINT last = points_[count_ - 1];
            flush();
            points_[count_++] = last;
        }
        points_[count_++] = POINT{x, y};
    }
    void flush() {
        if (count_ >= 2) {
            if (dc_) {
                for (int i = 1; i < count_; ++i) {
                    MoveToEx(dc_, points_[i - 1].x, points_[i - 1].y, nullptr);
                    LineTo(dc_, points_[i].x, points_[i].y);
                }
            } else {
                gdi_polyline(points_, count_);
            }
        }
        count_ = 0;
    }

private:
    HDC dc_;
    POINT points_[kMaxPoints];
    int count_ = 0;
};

// One glyph with its origin (font point 64, 64) at the pen.
void draw_glyph(const stroke_font_state* s, const uint16_t* glyph, Vec pen, StrokeSink* sink) {
    const int32_t px = geo_round(pen.x), py = geo_round(pen.y);
    for (const uint16_t* p = glyph + 1;; ++p) {
        if (*p == kStrokeEnd) break;
        if (*p == kStrokePenUp) {
            sink->flush();
            continue;
        }
        const int x = static_cast<int8_t>(*p >> 8), y = *p & 0xFF;
        sink->point(px + s->x1[x] + s->y1[y], py - s->x2[x] - s->y2[y]);
    }
    sink->flush();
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
