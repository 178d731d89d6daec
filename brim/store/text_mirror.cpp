// Mirroring of points and stroke-font texts.
#include "store/text_mirror.h"

#include <cmath>
#include <cstring>
#include <string>

#include "store/object_header.h"
#include "store/objid.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "fonts/stroke_font.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"

namespace {

// Reflects points and stroke-font texts about a line. Instead of producing mirror writing,
// text_mirror_line reflects the insertion point, works out the new angle, shifts the point to the
// other side of the letters and, where the result would read upside down, turns the text by half a
// turn within its box. text_record_mirror takes the minus sign off a width factor, which it hands
// on to text_mirror_line, or else off a size. Both edit the record in place, and the extents come
// after angle and position because they are measured from the record.
constexpr int kMsgMirrorError = 1119;

// Offsets in a text record's data.
constexpr int kSize = 0;
constexpr int kSpacing = 4;
constexpr int kAngle = 6;
constexpr int kWidth = 8;
constexpr int kHJust = 10;
constexpr int kVJust = 12;
constexpr int kSlot = 14;
constexpr int kSlant = 16;
constexpr int kText = 18;

constexpr int16_t kVJustTop = 1;
constexpr int16_t kVJustBottom = 2;
constexpr int16_t kVJustMiddle = 3;

struct text_fields {
    int32_t size;
    int16_t spacing, angle, width, hjust, vjust, slot, slant;
    std::string text;
};

// The record must hold the 18 bytes that precede the text. The text ends at a zero byte or at the
// end of the record, whichever comes first. The fields are copies, so the old angle stays
// available after the record's own has been overwritten.
void read_fields(const object_header* t, text_fields* f) {
    const uint8_t* d = obj_data(t);
    f->size = get_le32(d + kSize);
    f->spacing = get_le16(d + kSpacing);
    f->angle = get_le16(d + kAngle);
    f->width = get_le16(d + kWidth);
    f->hjust = get_le16(d + kHJust);
    f->vjust = get_le16(d + kVJust);
    f->slot = get_le16(d + kSlot);
    f->slant = get_le16(d + kSlant);
    const int room = t->bytecn - kObjHeaderBytes - kText;
    const int length = room > 0 ? static_cast<int>(strnlen(reinterpret_cast<const char*>(d + kText), room)) : 0;
    f->text.assign(reinterpret_cast<const char*>(d + kText), length);
}

struct box {
    int32_t x1, y1, x2, y2;
};

// The box of a text (or of another string with the text's settings) at an angle.
box measure(const text_fields& f, const char* text, int32_t x, int32_t y, int16_t angle) {
    box b{};
    text_extents_world(x, y, text, f.size, f.width, f.slant, f.slot, f.hjust, f.vjust, angle, f.spacing, &b.x1, &b.y1,
                       &b.x2, &b.y2);
    return b;
}

void recompute_extents(object_header* t) {
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    obj_extents_2d(t, &x1, &y1, &x2, &y2);
    t->x1 = x1;
    t->y1 = y1;
    t->x2 = x2;
    t->y2 = y2;
}

// Brings tenths of a degree into 0 to 3599. The second remainder is for negative input, as % keeps
// the sign: -100 becomes 3500, and 3700 becomes 100.
int16_t wrap_tenths(int64_t angle) { return static_cast<int16_t>(((angle % 3600) + 3600) % 3600); }

// The step is cut toward zero before it is added, so 10 moved by -2.7 gives 8. The sum is formed
// in 64 bits and clamped, not wrapped.
int32_t moved(int32_t p, double by) { return geo::clamp32(p + static_cast<int64_t>(std::trunc(by))); }

}  // namespace

// The image is worked out in doubles, since twice the foot can exceed an int32, and p is written
// only after both checks. With the foot at (5, 0), the point (5, 3) goes to (5, -3).
int16_t geo_mirror_point(int32_t p[2], const int32_t a[2], const int32_t b[2]) {
    int32_t fx, fy;
    if (geo_perpendicular_foot(a[0], a[1], b[0], b[1], p[0], p[1], &fx, &fy) != 0) return kGeoFail;
    const double x = 2.0 * fx - p[0], y = 2.0 * fy - p[1];
    if (!geo::in_world(x, y)) return kGeoFail;
    p[0] = geo::trunc32(x);
    p[1] = geo::trunc32(y);
    return 0;
}

int16_t text_mirror_line(object_header* t, const int32_t a[2], const int32_t b[2], int16_t mode) {
    text_fields f;
    read_fields(t, &f);

    // The extra height of a text of several lines over a single letter.
    const box letter = measure(f, "H", t->pos_x, t->pos_y, 0);
    const box whole = measure(f, f.text.c_str(), t->pos_x, t->pos_y, 0);
    // Adds the differences at the upper and lower edges. A text that grows only downward from the
    // letter's box gives its full extra height, while growth that is equal both ways cancels to 0.
    const int32_t extra = (letter.y2 - whole.y2) + (letter.y1 - whole.y1);

    // Works on a copy of the insertion point, so a failed reflection leaves the record as it was.
    int32_t p[2] = {t->pos_x, t->pos_y};
    if (geo_mirror_point(p, a, b) != 0) {
        error_box(get_string(kMsgMirrorError));
        return kGeoFail;
    }

    double line = seg_angle_deg(a[0], a[1], b[0], b[1]);
    const int16_t snap = cur_settings ? cur_settings->snap_angle : 0;
    if (app->current_command == IDM_COPY_MIRROR && snap != 0 && mode == 1) {
        // Rounds the line to the nearest multiple of the snap angle, in tenths of a degree. With a
        // snap of 150, a line at 52 degrees gives trunc(595 / 150) = 3, so 45 degrees, and one at
        // 53 gives 4, so 60. The insertion point was reflected about the unsnapped line.
        const double q = std::trunc((snap * 0.5 + line * 10) / snap);
        line = q * snap * 0.1;
    }
    if (line >= 180) line -= 180;

    // A reflection turns a direction into twice the line's angle less its own. For a line at 30
    // degrees and a text at 10, 600 + 3600 - 100 wraps to 500, which is 50 degrees.
    const int16_t angle = wrap_tenths(static_cast<int64_t>(std::trunc(line * 20 + 3600 - f.angle)));
    put_le16(obj_data(t) + kAngle, angle);
    const int offset = f.vjust == kVJustTop ? 900 : f.vjust == kVJustBottom ? 2700 : 0;
    const double d = wrap_tenths(angle + offset) / 10.0;
    const double c = cos_deg(d), s = sin_deg(d);
    // The reflection puts the letters on the other side of the insertion point. A top-justified
    // text therefore moves its point up by one size and a bottom-justified one down, measured
    // across the new baseline.
    if (f.vjust != kVJustMiddle) {
        p[0] = moved(p[0], f.size * c);
        p[1] = moved(p[1], f.size * s);
    }
    if (f.vjust == kVJustTop) {
        p[0] = moved(p[0], extra * c);
        p[1] = moved(p[1], extra * s);
    } else if (f.vjust == kVJustBottom) {
        p[0] = moved(p[0], -extra * c);
        p[1] = moved(p[1], -extra * s);
    } else {
        p[0] = moved(p[0], -extra * s);
        p[1] = moved(p[1], extra * c);
    }
    t->pos_x = p[0];
    t->pos_y = p[1];
    // Needed in either mode: the half turn below uses this box as the place to keep.
    recompute_extents(t);

    // Turned by half a turn or so, the text would read upside down: turn it back and
    // move it so that its box keeps its place.
    const int turned = std::abs(angle - f.angle);
    // For a text at 0 and a vertical line the new angle is 1800, so it is turned back to 0. The
    // differences between the box's old and new lower corner then carry the insertion point along.
    if (turned >= 900 && turned <= 2700) {
        const int16_t upright = wrap_tenths(angle + 1800);
        put_le16(obj_data(t) + kAngle, upright);
        const box after = measure(f, f.text.c_str(), t->pos_x, t->pos_y, upright);
        t->pos_x = moved(t->pos_x, static_cast<double>(t->x1) - after.x1);
        t->pos_y = moved(t->pos_y, static_cast<double>(t->y1) - after.y1);
    }
    if (mode == 1) recompute_extents(t);
    return 0;
}

int16_t text_record_mirror(object_header* t, int16_t mode) {
    uint8_t* d = obj_data(t);
    const int32_t size = get_le32(d + kSize);
    const int16_t width = get_le16(d + kWidth);
    const int16_t angle = get_le16(d + kAngle);
    if (width < 0) {
        put_le16(d + kWidth, static_cast<int16_t>(-width));
        // Mirrored back about the line across the baseline at the insertion point.
        const double across = wrap_tenths(angle + 900) / 10.0;
        // Two points are enough to give the line: the insertion point and one 700 units away
        // across the baseline.
        const int32_t a[2] = {t->pos_x, t->pos_y};
        const int32_t b[2] = {moved(a[0], geo_round(700 * cos_deg(across))),
                              moved(a[1], geo_round(700 * sin_deg(across)))};
        return text_mirror_line(t, a, b, mode);
    }
    if (size < 0) {
        put_le16(d + kAngle, wrap_tenths(angle + 1800));
        // Negated in 64 bits because the lowest int32 has no positive counterpart; that one is
        // clamped to the highest.
        put_le32(d + kSize, geo::clamp32(-int64_t{size}));
    }
    if (mode == 1) recompute_extents(t);
    return 0;
}
