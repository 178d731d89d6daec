// The double-line command. Each run, from a start point to Esc, is one undo group; the
// pen is watched at every point, and a change ends the part so far under the old pen and
// goes on from the same point under the new one.
#include "draw/dline_command.h"

#include <algorithm>

#include "api/api_2line.h"
#include "api/api_create.h"
#include "api/api_settings.h"
#include "draw/command_ask.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "input/constraints.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/undo.h"

namespace {

constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);
constexpr int16_t kBandLineFromPoint = 1;
constexpr int16_t kOrthoSnap = 900;  // tenths of a degree

struct pen {
    int16_t layer, style, weight, colour;
    bool operator==(const pen&) const = default;
};

pen current_pen() { return {KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor()}; }

void make_current(const pen& p) {
    KroSetActLayer(p.layer);
    KroSetStyle(p.style);
    KroSetWeight(p.weight);
    KroSetCurColor(p.colour);
}

void rubber_line_from(int32_t x, int32_t y) {
    rband_clear();
    rband_add(kBandLineFromPoint, x, y, 0, 0, 0, 1);
}

void end_double_line() {
    rband_clear();
    KroObjEnd2line(kTrue, kTrue, kObjectColour, kFalse, nullptr, nullptr, nullptr);
}

enum class step { again, done };

// One double line from its start point to its end: again to start another, done when
// the command ends.
step one_double_line() {
    rband_clear();
    int32_t x = 0, y = 0;
    for (;;) {
        if (cmd_ask_msg(3003, &x, &y) != cmd_answer::point) return step::done;
        if (twoline_check_limits(x, y) == 0) break;
    }
    pen run = current_pen();
    const int32_t separation = KroGet2lineSeparation();
    const int16_t justification = KroGet2lineJustification();
    const KRO_DD_POINT start{x, y};
    if (KroObjStart2line(&start, run.layer, run.style, run.weight, run.colour, separation, justification, kFalse) !=
        kOk16) {
        kro_report_not_created(kLabelLine);
        return step::done;
    }
    int32_t lx = x, ly = y;
    rubber_line_from(lx, ly);
    for (;;) {
        int32_t nx = 0, ny = 0;
        const cmd_answer a = cmd_ask_msg(3004, &nx, &ny);
        if (a == cmd_answer::esc) {
            rband_clear();
            return KroObjEnd2line(kTrue, kTrue, kObjectColour, kFalse, nullptr, nullptr, nullptr) == kOk16
                       ? step::again
                       : step::done;
        }
        if (a == cmd_answer::other) {
            end_double_line();
            return step::done;
        }
        if (a == cmd_answer::undo) {
            const int32_t r = dline_remove_last_point(kTrue, &lx, &ly);
            if (r == KRO_ERROR) {
                end_double_line();
                return step::done;
            }
            if (r == KRO_ABORT) {
                make_current(run);
                return step::again;
            }
            rubber_line_from(lx, ly);
            continue;
        }
        angle_snap(lx, ly, &nx, &ny);
        if (nx == lx && ny == ly) {
            error_box(get_string(1215));
            continue;
        }
        if (twoline_check_limits(nx, ny) != 0) continue;
        const pen now = current_pen();
        if (!(now == run)) {
            // The part so far keeps the old pen and ends at this point's corner.
            make_current(run);
            const KRO_DD_POINT corner{nx, ny};
            int32_t ia = 0, ib = 0;
            const bool ended = KroObjEnd2line(kTrue, kTrue, kObjectColour, kTrue, &corner, &ia, &ib) == kOk16;
            make_current(now);
            const KRO_DD_POINT from{lx, ly};
            if (!ended || KroObjStart2line(&from, now.layer, now.style, now.weight, now.colour, separation,
                                           justification, kTrue) != kOk16) {
                kro_report_not_created(kLabelLine);
                return step::done;
            }
            run = now;
        }
        double snap = 0;
        KroGetSnapAngle(&snap);
        if (static_cast<int>(snap * 10 + 0.5) == kOrthoSnap) ortho_pick_axis(lx, ly, &nx, &ny);
        const KRO_DD_POINT p{nx, ny};
        int32_t ia = 0, ib = 0;
        const int16_t r = KroObjAddto2line(&p, kTrue, &ia, &ib);
        if (r == KRO_ERROR) {
            // Ended with the double line's own end, so the open pair is not left behind.
            end_double_line();
            kro_report_not_created(kLabelLine);
            return step::done;
        }
        if (r == KRO_WARNING) {
            error_box(get_string(1215));
            continue;
        }
        if (r == KRO_ABORT) {
            rband_clear();
            return step::again;
        }
        lx = nx;
        ly = ny;
        rubber_line_from(lx, ly);
    }
}

}  // namespace

int32_t cmd_draw_2line(int16_t) {
    if (KroGet2lineJustification() == KRO_ERROR) KroSet2lineJustification(2);
    if (KroGet2lineSeparation() < 1) {
        KroSet2lineSeparation(std::max<int32_t>(1, KroGetPntsPerUnit()));
        status_separation();  // the pane shows the separation the walls take
    }
    for (;;) {
        undo_begin_group();
        const step s = one_double_line();
        undo_end_group();
        if (s == step::done) break;
    }
    rband_clear();
    return 0;
}
