// The linear, continuous and baseline commands of the Dimension menu, driven by picks,
// and the input they share with the other dimension commands.
#include "dimension/dim_command_input.h"
#include "dimension/dim_commands.h"

#include <string>

#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "dimension/dimension.h"
#include "display/primitives.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/undo.h"

// Fills a KRO_LINEAR_DIMENSION record from picked points, has KroGenerateDimension build it, and
// then starts over or extends the same record into a chain. Points come through dim_ask, whose
// answers (point, Esc, undo, other command) decide whether a command advances, steps back or ends.
// The linear command hands control to dim_after_dimension after each dimension. A chain keeps one
// record and one undo group from chain_cmd until chain_loop returns, because each new dimension is
// derived from fields its predecessor left in the record. The group has to be closed before
// dim_undo_group sends its notice.
extern "C" void KroClearMenuSelection();

notice<> dim_undo_last_group{};

namespace {

constexpr int16_t kUndoCommand = 1139;
constexpr int kMsgFirstPoint = 5154, kMsgSecondPoint = 5155, kMsgLinePoint = 5156, kMsgNewText = 5166;
constexpr int kMsgNextPoint = 5180, kMsgInvalidPoint = 5177, kMsgZeroLength = 5179;
constexpr int16_t kLinear = 1, kContinuous = 2, kBaseline = 5;

// The cast follows `type` alone, so type and record must belong together. Types not listed give a
// zero size, which makes dim_text_move show a band without extent.
KRO_DD_POINT text_size(int16_t type, void* record) {
    switch (type) {
        case 1:
        case 2:
        case 5: return static_cast<KRO_LINEAR_DIMENSION*>(record)->info.text.ext2;
        case 3: return static_cast<KRO_ANGULAR_DIMENSION*>(record)->info.text.ext2;
        case 4: return static_cast<KRO_DIAMETRIC_DIMENSION*>(record)->info.text.ext2;
        case 8: return static_cast<KRO_RADIAL_DIMENSION*>(record)->info.text.ext2;
        default: return KRO_DD_POINT{0, 0};
    }
}

// The three picks of a linear dimension: the two measured points and the dimension-line
// point, each with its step back. False when the command ends (-99).
enum class three { done, end };
// Runs as a small state machine: step 1 takes p1, step 2 takes p2, the last branch takes p3. With
// have_first, p1 must already be filled in and marked by the caller. Marks follow the steps, so
// stepping back or leaving erases exactly those still shown, and none remains after either result.
three pick_three(KRO_DD_POINT* p1, KRO_DD_POINT* p2, KRO_DD_POINT* p3, bool have_first, bool esc_restarts) {
    int step = have_first ? 2 : 1;
    for (;;) {
        if (step == 1) {
            if (dim_ask(kMsgFirstPoint, p1) != dim_got::point) return three::end;
            dim_mark(*p1, true);
            step = 2;
        } else if (step == 2) {
            const dim_got g = dim_ask(kMsgSecondPoint, p2);
            if (g == dim_got::point) {
                if (dim_same(*p1, *p2)) {
                    dim_error(kMsgInvalidPoint);
                    // The step stays at 2, so only the second point is asked for again and the
                    // mark of p1 remains.
                    continue;
                }
                dim_mark(*p2, true);
                step = 3;
            } else if (g == dim_got::other) {
                dim_mark(*p1, false);
                return three::end;
            } else {
                dim_mark(*p1, false);
                step = 1;
            }
        } else {
            const dim_got g = dim_ask(kMsgLinePoint, p3);
            if (g == dim_got::point) {
                dim_mark(*p1, false);
                dim_mark(*p2, false);
                return three::done;
            }
            dim_mark(*p2, false);
            if (g == dim_got::other) {
                dim_mark(*p1, false);
                return three::end;
            }
            // With esc_restarts, Esc drops both points, while undo still goes back only to the
            // second one.
            if (g == dim_got::esc && esc_restarts) {
                dim_mark(*p1, false);
                step = 1;
            } else {
                step = 2;
            }
        }
    }
}

}  // namespace

dim_got dim_ask(int message, KRO_DD_POINT* p) {
    const std::string prompt = get_string(message);
    return dim_ask_prompt(prompt.c_str(), p);
}

// Loops until the input is a pick, Esc, undo or another command; a zero return with any other
// response prompts again. `*p` seeds the input and is written only on a pick, so callers keep
// their old value otherwise.
dim_got dim_ask_prompt(const char* prompt, KRO_DD_POINT* p) {
    for (;;) {
        int32_t x = p->x, y = p->y;
        int16_t response = 0;
        const int16_t got = gr_getpoint(prompt, &x, &y, &response);
        if (got == kUndoCommand) {
            KroClearMenuSelection();
            return dim_got::undo;
        }
        if (got != 0) return dim_got::other;
        if (response == kResponseEsc) return dim_got::esc;
        if (response == kResponsePick) {
            *p = KRO_DD_POINT{x, y};
            return dim_got::point;
        }
    }
}

// Hiding draws the same mark again in colour 0, so it needs the same point that was shown.
void dim_mark(KRO_DD_POINT p, bool show) {
    draw_node_mark(p.x, p.y, show ? cur_settings->current_color : 0, 1);
}

// Repeats until something other than a point comes, so the text can be moved several times. Esc
// and undo give true; false means another command was chosen and the caller must end too.
bool dim_text_move(int16_t type, void* record) {
    for (;;) {
        // Read again each round, since the edit below works on the same record.
        const KRO_DD_POINT size = text_size(type, record);
        rband_clear();
        // The subtraction keeps odd sizes whole: a width of 101 runs from -50 to 51, where halving
        // twice would lose a unit.
        rband_add(kBandRect, -size.x / 2, -size.y / 2, 1, size.x - size.x / 2, size.y - size.y / 2, 1);
        KRO_DD_POINT p{};
        const dim_got g = dim_ask(kMsgNewText, &p);
        rband_clear();
        if (g == dim_got::point) {
            KroEditDimension(type, record, nullptr, nullptr, &p);
            continue;
        }
        return g != dim_got::other;
    }
}

void dim_undo_group() { dim_undo_last_group.send(); }

void dim_error(int message) { error_box(std::string(get_string(message)).c_str()); }

int32_t dim_linear_cmd() {
    KRO_DD_POINT p1{}, p2{}, p3{};
    bool have_first = false;
    for (;;) {
        if (pick_three(&p1, &p2, &p3, have_first, false) == three::end) return kDimEnd;
        KRO_LINEAR_DIMENSION dim{};
        dim.dim_pts = p1;
        dim.dim_pts_a = p2;
        dim.dim_pts_b = p3;
        dim.info.first_dim = 1;
        undo_begin_group();
        const bool made = KroGenerateDimension(kLinear, &dim, nullptr, nullptr) == KRO_OK;
        KRO_DD_POINT next{};
        int32_t result = kDimEnd;
        if (!dim_after_dimension(1065, kLinear, &dim, made, true, [&] { return dim_ask(kMsgFirstPoint, &next); },
                                 &result))
            return result;
        // The point given starts the next dimension as its first point.
        p1 = next;
        // pick_three expects the mark of p1 to be showing when it starts at the second point.
        dim_mark(p1, true);
        have_first = true;
    }
}

namespace {

// The chain commands after their first dimension: the next points, the text move and the
// status dialog. `type` 2 (continuous) or 5 (baseline).
int32_t chain_loop(int16_t type, int16_t command, KRO_LINEAR_DIMENSION* dim, KRO_DD_POINT p1, KRO_DD_POINT p2) {
    const KRO_DD_POINT base = p1;
    bool deleted = false;
    // Ends the chain: a merged dimension line still pending is drawn, the group closed.
    auto finish = [&] {
        if (type == kContinuous) dim_chain_flush();
        undo_end_group();
    };
    for (;;) {
        KRO_DD_POINT pn{};
        const dim_got g = dim_ask(kMsgNextPoint, &pn);
        if (g == dim_got::point) {
            KRO_LINEAR_INFO& info = dim->info;
            if (type == kContinuous) {
                if (dim_same(pn, p2)) {
                    dim_error(kMsgInvalidPoint);
                    continue;
                }
                // Each continuous dimension starts where the last one ended: after 0 to 100, a
                // pick at 250 measures 100 to 250. A baseline chain would measure 0 to 250.
                p1 = p2;
                p2 = pn;
                info.last_switched = info.switched;
                info.prevdline = info.lastdline;
                info.lastdline = info.last_switched ? info.dline : info.dline_a;
                if (!deleted) info.first_dim = 0;
                info.lastext_sid = dim->objects.extent_line2;
                dim->dim_pts = p1;
                dim->dim_pts_a = p2;
            } else {
                if (dim_same(pn, base)) {
                    dim_error(kMsgInvalidPoint);
                    continue;
                }
                KRO_DD_POINT pts[2] = {base, pn};
                int16_t swapped = 0;
                if (dim_chain_order(pts, 2, info.angle, dim->dim_pts_b, false, &swapped) < 2) {
                    dim_error(kMsgZeroLength);
                    continue;
                }
                // After a deletion the deleted dimension's own line point is the base of the next.
                if (!deleted) dim->dim_pts_b = info.switched ? info.dline_a : info.dline;
                // Overwritten only now, because the choice of the line point just above still
                // needs the previous dimension's value.
                info.switched = swapped;
                info.first_dim = 0;
                info.lastext_sid = dim->objects.extent_line1;
                dim->dim_pts = base;
                dim->dim_pts_a = pn;
            }
            deleted = false;
            if (KroGenerateDimension(type, dim, nullptr, nullptr) != KRO_OK) {
                finish();
                return kDimEnd;
            }
            continue;
        }
        if (g == dim_got::other) {
            finish();
            return kDimEnd;
        }
        // Undo offers the text move first and then falls through to the status dialog; Esc goes
        // straight to the dialog.
        if (g == dim_got::undo && !deleted && !dim_text_move(type, dim)) {
            finish();
            return kDimEnd;
        }
        // Only answer 1 shows the dialog again. Answers 2 and 4 fall out to the next-point prompt,
        // except when the first dimension is deleted.
        for (bool again = true; again;) {
            again = false;
            const int16_t answer = dim_status_dialog_run(command, deleted ? 1 : 0);
            switch (answer) {
                case 1:
                    if (!deleted && !dim_text_move(type, dim)) {
                        finish();
                        return kDimEnd;
                    }
                    again = true;
                    break;
                case 2: {
                    if (deleted) break;
                    KRO_LINEAR_INFO& info = dim->info;
                    // Read before the deletion, which is handed the same record.
                    const bool first = info.first_dim != 0;
                    KroDeleteDimension(type, dim);
                    if (first) {
                        // Deleting the first dimension leaves no chain, so the group is closed
                        // without finish() and its pending line, then undone.
                        undo_end_group();
                        dim_undo_group();
                        return kDimAgain;
                    }
                    if (info.ext_deleted) dim_part_restore(info.lastext_sid);
                    if (type == kContinuous) {
                        // The chain steps back to the deleted dimension's start: with 100 to 250
                        // deleted, a pick at 400 measures 100 to 400.
                        p2 = p1;
                        info.switched = info.last_switched;
                        if (info.switched)
                            info.dline = info.prevdline;
                        else
                            info.dline_a = info.prevdline;
                        info.lastdline = info.prevdline;
                    }
                    deleted = true;
                    break;
                }
                case 4: break;
                case 3:
                    finish();
                    return kDimAgain;
                default:
                    finish();
                    return kDimEnd;
            }
        }
    }
}

int32_t chain_cmd(int16_t type, int16_t command) {
    KRO_DD_POINT p1{}, p2{}, p3{};
    if (pick_three(&p1, &p2, &p3, false, type == kContinuous) == three::end) return kDimEnd;
    KRO_LINEAR_DIMENSION dim{};
    dim.dim_pts = p1;
    dim.dim_pts_a = p2;
    dim.dim_pts_b = p3;
    dim.info.first_dim = 1;
    undo_begin_group();
    if (KroGenerateDimension(type, &dim, nullptr, nullptr) != KRO_OK) {
        undo_end_group();
        return kDimEnd;
    }
    return chain_loop(type, command, &dim, p1, p2);
}

}  // namespace

int32_t dim_continuous_cmd() { return chain_cmd(kContinuous, 1066); }
int32_t dim_baseline_cmd() { return chain_cmd(kBaseline, 1067); }
