// KroGenerateCurve: the curve generators behind the interface, built with the line-set
// builders while recording is paused, then recorded as one call.
#include "api/api_curves.h"

#include <cmath>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_settings.h"
#include "core/api_address.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "api/api_moves.h"
#include "geometry/curve_gen.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "strings_lib.h"

namespace {

int16_t clamp16(int16_t v, int16_t low, int16_t high) { return v < low ? low : (v > high ? high : v); }

void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

void record_call(int16_t type, int16_t count, const int32_t* xs, const int32_t* ys, int16_t layer, int16_t style,
                 int16_t weight, int16_t colour, int16_t display) {
    if (macro_rec.recording == 0) return;
    if (macro_rec.verbose) {
        macro_write_comment(get_string(12301));
        macro_write_comment(get_macro_string(macro_rec.relative ? 69 : 70));
    }
    const bool rel = macro_rec.relative != 0;
    for (int16_t i = 0; i < count; ++i)
        record(rel ? 118 : 120, {i, rel ? macro_offset(xs[i], macro_rec.start_x) : xs[i]});
    for (int16_t i = 0; i < count; ++i)
        record(rel ? 119 : 121, {i, rel ? macro_offset(ys[i], macro_rec.start_y) : ys[i]});
    const int16_t w = weight < 0 ? 1 : (weight > 127 ? 127 : weight);
    // The template table hands out one buffer: the word is copied before the call line is read.
    char word[32];
    str_copy_n(word, get_macro_string(20 + type), sizeof word);
    record(127, {word, count, clamp16(layer, 1, 255), style, w, clamp16(colour, 1, 255),
                 display == KRO_TRUE ? "KRO_TRUE" : "KRO_FALSE"});
}

// Whether a generated point, cut to whole units, lies inside the drawing's world.
bool inside_world(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const double tx = std::trunc(x), ty = std::trunc(y);
    if (cur_krd == nullptr) return tx >= INT32_MIN && tx <= INT32_MAX && ty >= INT32_MIN && ty <= INT32_MAX;
    return tx >= cur_krd->min_x && tx <= cur_krd->max_x && ty >= cur_krd->min_y && ty <= cur_krd->max_y;
}

}  // namespace

extern "C" int32_t KroGenerateCurve(int16_t type, int16_t count, const int32_t* xs, const int32_t* ys, int16_t layer,
                                    int16_t style, int16_t weight, int16_t colour, int16_t display) {
    return curve_generate(type, count, xs, ys, layer, style, weight, colour, display, nullptr);
}

int32_t curve_generate(int16_t type, int16_t count, const int32_t* xs, const int32_t* ys, int16_t layer,
                       int16_t style, int16_t weight, int16_t colour, int16_t display, bool* off_world) {
    if (off_world != nullptr) *off_world = false;
    // A count outside 1..10 or missing arrays: nothing to read safely.
    if (count < 1 || count > kCurveMaxPoints || xs == nullptr || ys == nullptr) return KRO_ERROR;
    if (!api_array_fits(xs, count, sizeof *xs) || !api_array_fits(ys, count, sizeof *ys)) return KRO_ERROR;
    if (type < 1 || type > 3) return KRO_ERROR;
    const kro_pen before = kro_pen_current();
    kro_pen_apply(layer, style, weight, colour);
    double in_x[kCurveMaxPoints], in_y[kCurveMaxPoints];
    for (int i = 0; i < count; ++i) {
        in_x[i] = xs[i];
        in_y[i] = ys[i];
    }
    double out_x[curve_output_room(kCurveMaxPoints)], out_y[curve_output_room(kCurveMaxPoints)];
    int32_t made = type == 1   ? curve_spline(count, kCurveMaxSteps, in_x, in_y, out_x, out_y)
                   : type == 3 ? curve_bezier(count, kCurveMaxSteps, in_x, in_y, out_x, out_y)
                               : curve_bspline(count, kCurveMaxSteps, in_x, in_y, out_x, out_y);
    if (made < 2) {
        kro_pen_restore(before);
        return KRO_ERROR;
    }
    // A curve swings beyond its defining points: one that leaves the world is refused
    // whole rather than cut off at the edge.
    for (int32_t k = 0; k < made; ++k) {
        if (inside_world(out_x[k], out_y[k])) continue;
        kro_pen_restore(before);
        error_box(get_string(1214));
        if (off_world != nullptr) *off_world = true;
        return KRO_ERROR;
    }
    int16_t paused = 0;
    macro_record_pause(&paused);
    int32_t id = KRO_ERROR;
    const KRO_DD_POINT first{static_cast<int32_t>(std::trunc(out_x[0])), static_cast<int32_t>(std::trunc(out_y[0]))};
    // The start refuses while a line set or face of the interface is under construction.
    if (KroObjStartline(&first, KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor()) == KRO_OK) {
        bool ok = true;
        for (int32_t k = 1; k < made && ok; ++k) {
            const KRO_DD_POINT p{static_cast<int32_t>(std::trunc(out_x[k])), static_cast<int32_t>(std::trunc(out_y[k]))};
            ok = KroObjAddtoline(&p, KRO_DRAWTO) == KRO_OK;
        }
        if (ok)
            id = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                               static_cast<int16_t>(KRO_OBJECT_COLOR));
        else
            id = KRO_ERROR;  // the failed add has already ended and dropped the line set
    }
    macro_record_resume(paused);
    if (id == KRO_ERROR || id <= 0) {
        kro_pen_restore(before);
        return KRO_ERROR;
    }
    record_call(type, count, xs, ys, layer, style, weight, colour, display);
    if (display == KRO_TRUE) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    kro_pen_restore(before);
    return id;
}
