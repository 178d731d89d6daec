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
constexpr int kMaxPoints = 1024;  // points gathered before the strokes are drawn

struct Vec {
    double x = 0, y = 0;
};

const uint16_t* glyph_of(const stroke_font_state* s, unsigned char code) {
    return &s->words[s->stroke_start + s->slots[s->current_slot].offsets[code - 1]];
}
int left_bound(const uint16_t* glyph) { return glyph[0] >> 8; }
int right_bound(const uint16_t* glyph) { return glyph[0] & 0xFF; }

// Where the strokes of a text go: polylines into the view, gathered and drawn at once
// (the view's and the printer's work for a call is done once, not once a stroke), or
// MoveTo/LineTo pairs into a device context.
class StrokeSink {
public:
    explicit StrokeSink(HDC dc) : dc_(dc) {}
    void point(int32_t x, int32_t y) {
        if (run_ > 0 && points_[count_ - 1].x == x && points_[count_ - 1].y == y) return;
        if (count_ == kMaxPoints) {
            // The stroke goes on from its last point in the next batch.
            const POINT last = points_[count_ - 1];
            const bool going_on = run_ > 0;
            end_stroke();
            send();
            if (going_on) {
                points_[count_++] = last;
                run_ = 1;
            }
        }
        points_[count_++] = POINT{x, y};
        ++run_;
    }
    // The pen is lifted: the stroke drawn so far is one polyline.
    void end_stroke() {
        if (run_ >= 2) {
            if (dc_) {
                const POINT* p = points_ + count_ - run_;
                for (int i = 1; i < run_; ++i) {
                    MoveToEx(dc_, p[i - 1].x, p[i - 1].y, nullptr);
                    LineTo(dc_, p[i].x, p[i].y);
                }
            } else {
                counts_[strokes_++] = static_cast<DWORD>(run_);
                run_ = 0;
                return;
            }
        }
        count_ -= run_;  // a stroke of one point draws nothing
        run_ = 0;
    }
    // What was gathered is drawn.
    void send() {
        if (strokes_ > 0) gdi_polylines(points_, counts_, strokes_);
        count_ = run_ = strokes_ = 0;
    }

private:
    HDC dc_;
    POINT points_[kMaxPoints];
    DWORD counts_[kMaxPoints / 2];
    int count_ = 0;    // points gathered
    int run_ = 0;      // of them, the stroke being drawn
    int strokes_ = 0;  // strokes ended and waiting
};

// One glyph with its origin (font point 64, 64) at the pen.
void draw_glyph(const stroke_font_state* s, const uint16_t* glyph, Vec pen, StrokeSink* sink) {
    const int32_t px = geo_round(pen.x), py = geo_round(pen.y);
    for (const uint16_t* p = glyph + 1;; ++p) {
        if (*p == kStrokeEnd) break;
        if (*p == kStrokePenUp) {
            sink->end_stroke();
            continue;
        }
        const int x = static_cast<int8_t>(*p >> 8), y = *p & 0xFF;
        sink->point(px + s->x1[x] + s->y1[y], py - s->x2[x] - s->y2[y]);
    }
    sink->end_stroke();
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
    sink.send();
}

void stroke_text_draw_dc(HDC dc, int32_t x, int32_t y) {
    stroke_font_state* s = ctx_stroke_fonts();
    if (!ready(s) || !dc) return;
    stroke_text_fill_tables(s);
    StrokeSink sink{dc};
    draw_prepared(s, x, y, false, &sink);
}
