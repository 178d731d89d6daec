// The angular, diametric, radial, centre-mark, leader and ordinate commands of the
// Dimension menu, and the chains of selected vertices.
#include "dimension/dim_command_input.h"
#include "dimension/dim_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "api/api_list_ops.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/recording.h"
#include "core/settings_record.h"
#include "dimension/dim_assoc.h"
#include "display/draw_interface.h"
#include "display/drawers.h"
#include "display/primitives.h"
#include "geometry/geo2d.h"
#include "input/constraints.h"
#include "input/coord_entry.h"
#include "input/idle_select.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "strings_lib.h"
#include "store/builders.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/vertex_layout.h"

// Gathers objects, points and text for the other dimension types, fills the matching record and
// passes it on with its type code. Angular and round dimensions hand over to dim_after_dimension,
// whose callback refills the same pick variables for the next round. The leader, ordinate and
// vertex-chain commands run their own status dialogs instead, keep the undo group of the latest
// result open while it can still be deleted, and close it before calling dim_undo_group. Leaders
// and ordinate leads share leader_points, which keeps a line set and two coordinate arrays in
// step.
extern "C" void KroClearMenuSelection();

namespace {

constexpr int16_t kAngular = 3, kDiametric = 4, kMark = 6, kLeader = 7, kRadial = 8, kOrdinate = 9;
constexpr int kMsgFirstSegment = 5167, kMsgSecondSegment = 5168, kMsgArc = 5169, kMsgNoIntersection = 5170;
constexpr int kMsgRadiusTooLarge = 1100, kMsgFirstPoint = 5154, kMsgLeaderPoint = 5172, kMsgUnique = 3053;
constexpr int kMsgDimText = 5158, kMsgOrigin = 5164, kMsgLinePoint = 5156, kMsgOrdinatePoint = 5175;
constexpr int kMsgAlignment = 5176, kMsgInvalidPoint = 5177, kMsgVertices = 5160, kMsgTrimPoint = 5173;
constexpr int kMsgDimensioningError = 5161, kMsgTooMany = 5162;
constexpr int kTemplateGetPoint = 556;
constexpr int16_t kBandLineFromPoint = 1;
// Caps the points of a lead in leader_points and decides the error message in dim_objects_cmd. The
// local array there is sized with a literal 50, so the two have to change together.
constexpr int kMaxDimensionPoints = 50;

void record(const char* line) {
    if (macro_rec.recording) macro_write_line(line);
}

// Puts the prompt into the get-point template, so that the recorded lines after it can refer to
// the point as c1. The line is cut to fit the buffer.
void record_get_point(const char* prompt) {
    if (!macro_rec.recording) return;
    char line[256];
    std::snprintf(line, sizeof line, get_macro_string(kTemplateGetPoint), prompt);
    macro_write_line(line);
}

void redraw(int32_t id) {
    if (id > 0) draw_obj_2d_by_id(id, -3);
}

// ---- Angular ---------------------------------------------------------------------------

struct picked_segment {
    int32_t id = 0;
    KRO_DD_POINT pick{};
    int16_t a = 0, b = 0;
};

// Gives false when the object or either vertex cannot be read. `*p` may already be written by
// then, so use the two points only on true.
bool segment_ends(const picked_segment& s, KRO_DD_POINT* p, KRO_DD_POINT* q) {
    object_header* h = nullptr;
    int32_t x = 0, y = 0;
    int16_t pen = 0;
    if (obj_get(s.id, &h) != 0 || lineset_get_vertex(h, s.a, &x, &y, &pen) != 0) return false;
    *p = {x, y};
    if (lineset_get_vertex(h, s.b, &x, &y, &pen) != 0) return false;
    *q = {x, y};
    return true;
}

int16_t pick_segment(int message, picked_segment* s) {
    const std::string prompt = get_string(message);
    return dim_pick_segment(prompt.c_str(), &s->id, &s->pick, &s->a, &s->b);
}

// Translates the pickers' numeric codes into the answers dim_ask gives, so the callbacks of
// dim_after_dimension speak one language for points and objects. Codes without a case of their own
// count as another command.
dim_got answer_of(int16_t picker) {
    if (picker == 0) return dim_got::point;
    if (picker == 27) return dim_got::esc;
    if (picker == kDimPickUndo) return dim_got::undo;
    return dim_got::other;
}

}  // namespace

int32_t dim_angular_cmd() {
    picked_segment s1, s2;
    bool have_first = false;
    for (;;) {
        // After the first round s1 was already picked by the callback at the bottom of the loop,
        // so asking again would demand the same segment twice.
        if (!have_first) {
            const int16_t got = pick_segment(kMsgFirstSegment, &s1);
            if (got != 0) return kDimEnd;
        }
        have_first = false;
        record("   dimension_angular.pick_pts.x = c1.x\n");
        record("   dimension_angular.pick_pts.y = c1.y\n");
        record("   i_ret = KroOslItem(kr_osl, 0, object1.sid)\n");
        record("   dimension_angular.line1_sid = object1.sid\n");
        int step = 2;
        KRO_DD_POINT centre{}, arc{};
        // Step 1 takes the first segment, 2 the second, 4 the arc point, and 5 leaves the loop.
        // There is no step 3. The first segment is normally in hand on entry, so step 1 is reached
        // only by stepping back.
        while (step != 5) {
            if (step == 1) {
                const int16_t got = pick_segment(kMsgFirstSegment, &s1);
                if (got != 0) return kDimEnd;
                step = 2;
            } else if (step == 2) {
                const int16_t got = pick_segment(kMsgSecondSegment, &s2);
                // Only -99 ends the command here. Any other failed pick, Esc and undo included,
                // goes back to the first segment.
                if (got == -99) return kDimEnd;
                if (got != 0) {
                    redraw(s1.id);
                    step = 1;
                    continue;
                }
                if (macro_rec.recording && macro_rec.verbose) macro_write_comment("   Generating Absolute Coordinates");
                record("   dimension_angular.pick_pts_a.x = c1.x\n");
                record("   dimension_angular.pick_pts_a.y = c1.y\n");
                record("   i_ret = KroOslItem(kr_osl, 0, object1.sid)\n");
                record("   dimension_angular.line2_sid = object1.sid\n");
                KRO_DD_POINT a1{}, b1{}, a2{}, b2{};
                int32_t x = 0, y = 0;
                int16_t within = 0;
                if (!segment_ends(s1, &a1, &b1) || !segment_ends(s2, &a2, &b2)) return kDimEnd;
                // The crossing of the two lines becomes the centre from which the radius is
                // checked. Without one, step stays at 2, so the first segment is kept and only the
                // second is asked for again.
                if (geo_intersect_lines(a1.x, a1.y, b1.x, b1.y, a2.x, a2.y, b2.x, b2.y, &x, &y, &within) != 0) {
                    dim_error(kMsgNoIntersection);
                    redraw(s2.id);
                    continue;
                }
                centre = {x, y};
                step = 4;
            } else {
                const std::string prompt = get_string(kMsgArc);
                const dim_got g = dim_ask(kMsgArc, &arc);
                if (g == dim_got::other) return kDimEnd;
                if (g != dim_got::point) {
                    redraw(s2.id);
                    step = 2;
                    continue;
                }
                record_get_point(prompt.c_str());
                record("   dimension_angular.arc_point.x = c1.x\n");
                record("   dimension_angular.arc_point.y = c1.y\n");
                // Converting to double before subtracting keeps far-apart coordinates from
                // overflowing. With the centre at (0, 0) and the arc point at (3, 4) the radius is
                // 5.
                const double r = std::round(std::hypot(double(arc.x) - centre.x, double(arc.y) - centre.y));
                // Both points are whole numbers, so the radius is zero only when the arc point
                // lies on the centre; the point is then asked for again without a message.
                if (r <= 0) continue;
                // The generator takes the radius from the arc point again; here it is only checked.
                const double largest = std::max(cur_krd->max_x, cur_krd->max_y);
                // A drawing whose larger limit is zero or negative has no upper bound for the
                // radius.
                if (largest > 0 && r > largest) {
                    dim_error(kMsgRadiusTooLarge);
                    continue;
                }
                step = 5;
            }
        }
        // Must come before dim_after_dimension, whose callback may replace s1 with the next pick.
        redraw(s1.id);
        redraw(s2.id);
        KRO_ANGULAR_DIMENSION dim{};
        dim.pick_pts = s1.pick;
        dim.pick_pts_a = s2.pick;
        dim.arc_point = arc;
        dim.line1_sid = s1.id;
        dim.line2_sid = s2.id;
        undo_begin_group();
        const bool made = KroGenerateDimension(kAngular, &dim, nullptr, nullptr) == KRO_OK;
        int32_t result = kDimEnd;
        if (!dim_after_dimension(1071, kAngular, &dim, made, true,
                                 [&] { return answer_of(pick_segment(kMsgFirstSegment, &s1)); }, &result))
            return result;
        have_first = true;
    }
}

namespace {

// The second axis point of an aligned ordinate: the origin moved by the step from the
// measured point to the alignment point, so that the axis runs in exactly the picked
// direction. A step that would leave the coordinate range is halved until it fits; the
// direction stays within a unit of it.
KRO_DD_POINT axis_point(KRO_DD_POINT origin, KRO_DD_POINT from, KRO_DD_POINT to) {
    int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const auto fits = [&](int64_t step, int32_t at) {
        const int64_t v = at + step;
        return v >= INT32_MIN && v <= INT32_MAX;
    };
    // With origin.x at 2147483000 and a step of (2000, 1000), x overflows at 2000 and at 1000 but
    // fits at 500, so the step becomes (500, 250). The loop ends in any case, since a zero step
    // always fits.
    while (!(fits(dx, origin.x) && fits(dy, origin.y)) && (dx != 0 || dy != 0)) {
        dx /= 2;
        dy /= 2;
    }
    return {static_cast<int32_t>(origin.x + dx), static_cast<int32_t>(origin.y + dy)};
}

// Diametric, radial and centre-mark dimensions of a picked circle or arc.
int32_t round_cmd(int16_t type, int16_t command) {
    int32_t id = 0, radius = 0;
    KRO_DD_POINT centre{}, pick{};
    if (dim_pick_circle(&id, &centre, &pick, &radius) != 0) return kDimEnd;
    for (;;) {
        KRO_DIAMETRIC_DIMENSION diametric{};
        KRO_RADIAL_DIMENSION radial{};
        KRO_MARK_DIMENSION mark{};
        // Points at the one record that fits `type`, and that pairing must hold because the callee
        // sees only a void pointer. Inside this function the name hides the macro-writing
        // record().
        void* record = nullptr;
        if (type == kDiametric) {
            diametric.dim_pts = pick;
            diametric.seg_id = id;
            record = &diametric;
        } else if (type == kRadial) {
            radial.dim_pts = pick;
            radial.seg_id = id;
            record = &radial;
        } else {
            mark.dim_pts = centre;
            mark.seg_id = id;
            record = &mark;
        }
        undo_begin_group();
        const bool made = KroGenerateDimension(type, record, nullptr, nullptr) == KRO_OK;
        int32_t result = kDimEnd;
        if (!dim_after_dimension(command, type, record, made, type != kMark,
                                 [&] { return answer_of(dim_pick_circle(&id, &centre, &pick, &radius)); }, &result))
            return result;
    }
}

// ---- Leaders and ordinates ---------------------------------------------------------------

// The points of a leader or of an ordinate's lead, from the first one on, drawn as they
// come: false when another command was chosen or nothing is left (the line set given up).
// `kept` receives the line set's id (0 when none was kept).
bool leader_points(std::vector<int32_t>* xs, std::vector<int32_t>* ys, int32_t* kept, bool* other) {
    const dim_setup_record* s = dim_setup_current();
    *other = false;
    *kept = 0;
    KRO_DD_POINT first{(*xs)[0], (*ys)[0]};
    if (KroObjStartline(&first, s->dimens_layer, s->dim_line_style, s->dim_line_width, cur_settings->current_color) !=
        KRO_OK)
        return false;
    // The smaller limit wins. Reaching it ends the loop like Esc, and the points gathered so far
    // are kept.
    const int most = std::min(lineset_max_vertices(), kMaxDimensionPoints);
    while (static_cast<int>(xs->size()) < most) {
        const KRO_DD_POINT last{xs->back(), ys->back()};
        rband_clear();
        rband_add(kBandLineFromPoint, last.x, last.y, 0, 0, 0, 1);
        KRO_DD_POINT q = last;
        const dim_got g = dim_ask(kMsgLeaderPoint, &q);
        rband_clear();
        if (g == dim_got::esc) break;
        if (g == dim_got::other) {
            *other = true;
            KroObjEndline(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                          static_cast<int16_t>(KRO_ERASE));
            return false;
        }
        if (g == dim_got::undo) {
            int32_t x = 0, y = 0;
            // Undo with only the first point left gives up the whole lead. The size is tested
            // first, so the line set is not popped in that case.
            if (xs->size() <= 1 || lineset_pop_vertex(&x, &y) == -99) {
                KroObjEndline(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                              static_cast<int16_t>(KRO_ERASE));
                return false;
            }
            const KRO_DD_POINT before{(*xs)[xs->size() - 2], (*ys)[ys->size() - 2]};
            // Drawing the last segment in colour 0 removes it from the views. After (0, 0), (100,
            // 0) and (100, 50), undo wipes the segment between the last two, and the band then
            // starts from (100, 0). Both ends are read before the arrays shrink.
            draw_line_all_views(before.x, before.y, last.x, last.y, 0, 0, 0);
            xs->pop_back();
            ys->pop_back();
            continue;
        }
        // Snapping comes before the comparison, since it can move the point onto the previous one.
        angle_snap(last.x, last.y, &q.x, &q.y);
        if (dim_same(q, last)) {
            dim_error(kMsgUnique);
            continue;
        }
        KroObjAddtoline(&q, static_cast<int16_t>(KRO_DRAWTO));
        draw_line_all_views(last.x, last.y, q.x, q.y, s->dimens_color, 0, 0);
        xs->push_back(q.x);
        ys->push_back(q.y);
    }
    // Esc right after the first point leaves a single vertex, which makes no line, so the line set
    // is erased and false returned.
    if (xs->size() < 2) {
        KroObjEndline(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_ERASE));
        return false;
    }
    const int32_t id =
        KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_OBJECT_COLOR));
    if (id <= 0) return false;
    *kept = id;
    return true;
}

// 1 with a text (or none wanted), 0 when the user cancelled.
int16_t dim_leader_text_prompt(KRO_DIM_LTEXT* block) {
    dim_text_clear(block);
    const dim_setup_record* s = dim_setup_current();
    if (s->internal_pos == 0) return 1;
    int16_t paused = 0;
    // Keeps the text prompt out of the macro. Recording resumes straight after the input, before
    // any return, so neither outcome leaves it paused.
    macro_record_pause(&paused);
    char text[64] = "";
    const std::string prompt = get_string(kMsgDimText);
    const int16_t got = gr_getstring(prompt.c_str(), 60, nullptr, text);
    macro_record_resume(paused);
    if (got != 0) {
        dim_text_clear(block);
        return 0;
    }
    // An empty entry or a single blank means a leader without text, which is not a cancellation.
    if (std::strcmp(text, " ") == 0 || text[0] == '\0') {
        dim_text_clear(block);
        return 1;
    }
    std::snprintf(block->text.str, sizeof block->text.str, "%s", text);
    block->text.height = s->text_size;
    return dim_text_layout(block, 0) == 0 ? 1 : 0;
}

}  // namespace

int32_t dim_diametric_cmd() { return round_cmd(kDiametric, 1069); }
int32_t dim_radial_cmd() { return round_cmd(kRadial, 1070); }
int32_t dim_mark_cmd() { return round_cmd(kMark, 1073); }

// `open` tracks the undo group and `made` whether `dim` holds a leader that the dialog may delete.
// A leader's group stays open past its creation and is closed when the next first point arrives,
// or earlier by the dialog or the end of the command.
int32_t dim_leader_cmd() {
    bool open = false, made = false;
    KRO_LEADER_DIMENSION dim{};
    // Does nothing when no group is open, so each exit path can call it without checking.
    auto close = [&] {
        if (open) undo_end_group();
        open = false;
    };
    for (;;) {
        KRO_DD_POINT p{};
        const dim_got g = dim_ask(kMsgFirstPoint, &p);
        if (g == dim_got::other) {
            close();
            return kDimEnd;
        }
        // Esc and undo act alike here: with a finished leader they open the status dialog, without
        // one they end the command. As `made` is cleared after the dialog, a second Esc in a row
        // leaves.
        if (g != dim_got::point) {
            if (!made) {
                close();
                return kDimEnd;
            }
            const int16_t answer = dim_status_dialog_run(1072, 0);
            if (answer == 0) {
                close();
                return kDimEnd;
            }
            if (answer == 2) {
                KroDeleteDimension(kLeader, &dim);
                // The group has to be complete before it can be undone as a whole.
                close();
                dim_undo_group();
            } else {
                close();
            }
            made = false;
            continue;
        }
        close();
        undo_begin_group();
        open = true;
        std::vector<int32_t> xs{p.x}, ys{p.y};
        int32_t line = 0;
        bool other = false;
        if (!leader_points(&xs, &ys, &line, &other)) {
            if (other) {
                close();
                return kDimEnd;
            }
            continue;
        }
        // Starts from an empty record, so no text or ids of the previous leader carry over; the
        // finished line set is then entered by its id.
        dim = KRO_LEADER_DIMENSION{};
        dim.objects.leader_line = line;
        dim.point_count = static_cast<int16_t>(xs.size());
        if (dim_leader_text_prompt(&dim.info.text) == 1) {
            made = KroGenerateDimension(kLeader, &dim, xs.data(), ys.data()) == KRO_OK;
        } else {
            // A cancelled text takes its leader line with it.
            KroEditDelete(line);
            close();
            dim_undo_group();
            made = false;
        }
    }
}

int32_t dim_ordinate_cmd() {
    const dim_setup_record* s = dim_setup_current();
    KRO_ORDINATE_DIMENSION dim{};
    if (dim_ask(kMsgOrigin, &dim.origin_point) != dim_got::point) return kDimEnd;
    // A dimension-line point is asked for only when ord_dim_lines is 1; otherwise it starts at (0,
    // 0).
    if (s->ord_dim_lines == 1 && dim_ask(kMsgLinePoint, &dim.dim_line_point) != dim_got::point) return kDimEnd;
    bool open = false, made = false;
    std::vector<int32_t> xs, ys;
    auto close = [&] {
        if (open) undo_end_group();
        open = false;
    };
    // The lead of the point: taken, its own line set deleted again (the generator makes
    // the lead from the arrays). False when given up or another command came.
    auto lead = [&](KRO_DD_POINT from, bool* other) {
        xs.assign(1, from.x);
        ys.assign(1, from.y);
        int32_t line = 0;
        if (!leader_points(&xs, &ys, &line, other)) return false;
        int16_t paused = 0;
        macro_record_pause(&paused);
        KroEditDelete(line);
        macro_record_resume(paused);
        return true;
    };
    for (;;) {
        KRO_DD_POINT p{};
        const dim_got g = dim_ask(kMsgOrdinatePoint, &p);
        if (g == dim_got::other) {
            close();
            return kDimEnd;
        }
        if (g == dim_got::undo) {
            // Before the first ordinate there is no lead to replace, so the prompt simply returns.
            if (!made) continue;
            // The last ordinate takes a new lead.
            dim.dim_line_point = dim.info.dline;
            bool other = false;
            // Copied out before lead() refills xs and ys. The first entry is the measured point,
            // so the new lead starts where the old one did.
            const KRO_DD_POINT from{xs.empty() ? p.x : xs[0], ys.empty() ? p.y : ys[0]};
            if (!lead(from, &other)) {
                if (other) {
                    close();
                    return kDimEnd;
                }
                continue;
            }
            dim.point_count = static_cast<int16_t>(xs.size());
            KRO_DD_POINT at = dim.dim_line_point;
            KroEditDimension(kOrdinate, &dim, xs.data(), ys.data(), &at);
            dim.dim_line_point = dim.info.dline_a;
            continue;
        }
        if (g == dim_got::esc) {
            // The second argument tells the dialog whether there is no ordinate to act on. Answers
            // without a branch here, such as 2 with nothing made, return to the point prompt.
            const int16_t answer = dim_status_dialog_run(1068, made ? 0 : 1);
            if (answer == 0) {
                close();
                return kDimEnd;
            }
            if (answer == 2 && made) {
                KroDeleteDimension(kOrdinate, &dim);
                close();
                dim_undo_group();
                made = false;
                continue;
            }
            if (answer == 3) {
                close();
                return kDimAgain;
            }
            continue;
        }
        KRO_DD_POINT align = p;
        double axis = 0;
        // Orientation 7 takes the axis direction from a second pick. Esc or undo at that prompt
        // drops the measured point as well and asks for a new one. In the other orientations
        // `align` stays equal to the measured point.
        if (s->orientation == 7) {
            bool given = false;
            while (!given) {
                const dim_got a = dim_ask(kMsgAlignment, &align);
                if (a == dim_got::other) {
                    close();
                    return kDimEnd;
                }
                if (a != dim_got::point) break;
                if (dim_same(align, p)) {
                    dim_error(kMsgInvalidPoint);
                    continue;
                }
                given = true;
            }
            if (!given) continue;
            axis = dim_dir(p, align);
        } else {
            axis = dim_orientation_angle(dim.origin_point, p, 0);
        }
        bool other = false;
        if (!lead(p, &other)) {
            if (other) {
                close();
                return kDimEnd;
            }
            continue;
        }
        // The previous ordinate's group ends only now, once the new point has a complete lead.
        close();
        undo_begin_group();
        open = true;
        dim.origin_point_a = s->orientation == 7 ? axis_point(dim.origin_point, p, align)
                                                 : point_at_angle(dim.origin_point, axis, 1000);
        dim.alignment_point = align;
        dim.point_count = static_cast<int16_t>(xs.size());
        // `dim` is reused from round to round, so the object ids of the previous ordinate are
        // wiped before the next is generated.
        std::memset(&dim.objects, 0, sizeof dim.objects);
        made = KroGenerateDimension(kOrdinate, &dim, xs.data(), ys.data()) == KRO_OK;
        // The next ordinate's dimension line goes on from where this one met its lead.
        if (made) dim.dim_line_point = dim.info.dline_a;
    }
}

int32_t dim_objects_cmd(int16_t id) {
    // Maps the command id to a type code: 1066 gives 2, 1067 gives 5, and any other id is treated
    // as ordinate.
    const int16_t type = id == 1066 ? 2 : id == 1067 ? 5 : kOrdinate;
    osl* made = KroCreateLocalOsl(-3, nullptr, 512);
    if (made == nullptr) return kDimEnd;
    // Frees the list on every return below, of which there are several inside the loop.
    struct list_freed {
        osl* list;
        ~list_freed() { KroFreeLocalOsl(list); }
    } freed{made};
    const char* record_name = type == 2 ? "dimension_auto_cont" : type == 5 ? "dimension_auto_base" : "dimension_auto_ord";
    // Records the prompt and two assignments. For a continuous chain with field dim_pts, the first
    // reads dimension_auto_cont.dim_pts.x = c1.x.
    auto recorded_point = [&](int message, const char* field) {
        const std::string prompt = get_string(message);
        record_get_point(prompt.c_str());
        char line[128];
        std::snprintf(line, sizeof line, "   %s.%s.x = c1.x\n", record_name, field);
        record(line);
        std::snprintf(line, sizeof line, "   %s.%s.y = c1.y\n", record_name, field);
        record(line);
    };
    // Also stands for an open undo group: it is set only after a successful run, whose group stays
    // open until the dialog, an undo or the next run closes it.
    bool made_any = false;
    for (;;) {
        osl_clear(cur_krd->selection);
        const dim_setup_record* s = dim_setup_current();
        // The layer indexes the layers array, so a value outside 0 to 255 falls back to layer 0.
        const int16_t layer = s->dimens_layer >= 0 && s->dimens_layer <= 255 ? s->dimens_layer : 0;
        const int16_t kept = cur_krd->layers[layer].selectable;
        // Objects on the dimension layer cannot be selected during the prompt, which keeps
        // existing dimensions there out of the vertices. The old setting is put back right after
        // the selection, ahead of every return.
        cur_krd->layers[layer].selectable = 0;
        sel_request request;
        request.command = id;
        sel_result result;
        const std::string prompt = get_string(kMsgVertices);
        int16_t got = 0;
        while ((got = select_objects(cur_krd->selection, prompt.c_str(), "", &request, &result)) == 0) {
        }
        cur_krd->layers[layer].selectable = kept;
        const bool undo = result.command == 1139;
        if (undo) KroClearMenuSelection();
        const bool selected = KroOslCount(cur_krd->selection) > 0;
        if (result.command != 0 && !undo) return kDimEnd;
        // An empty selection or undo refers to the run before: with none, the command ends; undo
        // removes it at once, an empty selection opens the dialog first.
        if (!selected || undo) {
            if (!made_any) return kDimEnd;
            if (undo) {
                KroObjDelete(made);
                record("   i_ret = KroObjDelete(dimension_osl)\n");
                undo_end_group();
                dim_undo_group();
                made_any = false;
                continue;
            }
            const int16_t answer = dim_status_dialog_run(id, 0);
            if (answer == 2) {
                KroObjDelete(made);
                record("   i_ret = KroObjDelete(dimension_osl)\n");
                undo_end_group();
                dim_undo_group();
            } else {
                undo_end_group();
            }
            made_any = false;
            if (answer == 0) return kDimEnd;
            continue;
        }
        KRO_DD_POINT pts[2] = {};
        if (type != kOrdinate) {
            recorded_point(kMsgLinePoint, "dim_pts");
            if (dim_ask(kMsgLinePoint, &pts[0]) != dim_got::point) continue;
        } else {
            recorded_point(kMsgOrigin, "dim_pts");
            if (dim_ask(kMsgOrigin, &pts[0]) != dim_got::point) continue;
            const int second = s->ord_dim_lines == 1 ? kMsgLinePoint : kMsgTrimPoint;
            recorded_point(second, "dim_pts_a");
            if (dim_ask(second, &pts[1]) != dim_got::point) continue;
        }
        if (made_any) undo_end_group();
        undo_begin_group();
        // Emptied so that a later delete reaches only the newest run and not the dimensions of
        // earlier ones.
        KroOslClear(made);
        int16_t done = KRO_ERROR;
        if (type == kOrdinate) {
            KRO_AUTO_ORDINATE_DIMENSION dim{};
            dim.dim_pts = pts[0];
            dim.dim_pts_a = pts[1];
            done = KroObjDimension(nullptr, type, &dim, made);
        } else {
            KRO_LINEAR_DIMENSION dim{};
            dim.dim_pts = pts[0];
            done = KroObjDimension(nullptr, type, &dim, made);
        }
        if (done != KRO_OK) {
            KRO_DD_POINT points[50];
            int16_t count = 0;
            // Points are collected again only to choose the message: a count of 50, the capacity
            // of the array, reports too many, while 12 reports a general dimensioning error.
            dim_collect_points(cur_krd->selection, points, &count);
            const bool too_many = count >= kMaxDimensionPoints;
            dim_error(too_many ? kMsgTooMany : kMsgDimensioningError);
            undo_end_group();
            made_any = false;
            continue;
        }
        made_any = true;
    }
}
