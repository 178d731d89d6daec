// The line commands. Each loops object after object until Esc at its first prompt or
// another command; every object is made through the interface's builders, so that it is
// logged for undo, drawn and recorded like a macro's.
#include "draw/line_commands.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_geometry.h"
#include "api/api_line_segment.h"
#include "api/api_list_ops.h"
#include "draw/bubble_grid.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "query/properties.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "api/api_select.h"
#include "api/api_settings.h"
#include "api/api_edit.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "api/api_attr_edit.h"
#include "api/api_moves.h"
#include "draw/command_ask.h"
#include "draw/circle_commands.h"
#include "draw/cline_commands.h"
#include "draw/contour_command.h"
#include "draw/curve_commands.h"
#include "draw/divide_command.h"
#include "draw/dline_command.h"
#include "draw/draw3d_commands.h"
#include "display/drawers.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/menus.h"
#include "core/status.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "input/constraints.h"
#include "store/vertex_layout.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

// Runs the interactive commands that draw single lines, chained line sets, tangent, parallel and
// perpendicular lines, rectangles and nodes. Each command loops over point prompts through ask,
// whose answer decides whether a point is used, the object is started over or the command returns.
// Single objects are built and closed inside one undo group each. Line sets keep their state in
// lineset_run between prompts: one undo group spans a run, and recording is paused so that
// finished parts are recorded whole. Stepping back past the start of a part goes through
// lineset_reopen, which puts the previous part under construction again.
extern "C" void KroClearMenuSelection();

namespace {

// Arrives as the return value of gr_getpoint, like a command id, so ask must test for it before
// treating a nonzero result as another command.
constexpr int16_t kUndoCommand = 1139;
constexpr int16_t kBandLineFromPoint = 1;
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kErase = static_cast<int16_t>(KRO_ERASE);
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);

// At a later prompt, esc drops back to the start of the object while other ends the whole command.
// Only the line sets step back on undo; the remaining commands treat it like esc.
enum class answer { point, esc, undo, other };

// One point request. Undo's pending menu selection is cleared here, since the commands
// take Undo as their own step back.
answer ask(const char* prompt, int32_t* x, int32_t* y) {
    int16_t response = 0;
    for (;;) {
        const int16_t got = gr_getpoint(prompt, x, y, &response);
        if (got == kUndoCommand) {
            KroClearMenuSelection();
            return answer::undo;
        }
        // A nonzero return value means the prompt was left for something else, so response is
        // looked at only after this test.
        if (got != 0) return answer::other;
        if (response == kResponseEsc) return answer::esc;
        // Any other response falls through and the same prompt is asked again. The caller may use
        // x and y only with answer::point.
        if (response == kResponsePick) return answer::point;
    }
}

answer ask_msg(int32_t message, int32_t* x, int32_t* y) { return ask(get_string(message), x, y); }

using pen = cmd_pen;

void rubber_line_from(int32_t x, int32_t y) {
    // Clearing first keeps a single band on the cursor; without it the bands from earlier points
    // would pile up.
    rband_clear();
    rband_add(kBandLineFromPoint, x, y, 0, 0, 0, 1);
}

// A two-point line in the current pen, in its own undo step: false when the interface
// refused (the command ends).
bool make_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const pen p = cmd_pen_current();
    const KRO_DD_POINT a{x1, y1}, b{x2, y2};
    undo_begin_group();
    bool ok = KroObjStartline(&a, p.layer, p.style, p.weight, p.colour) == KRO_OK;
    // Only KRO_ERROR counts as failure here, because KroObjAddtoline can also return the id of a
    // line set it has committed, as lineset_one_run shows.
    if (ok && KroObjAddtoline(&b, KRO_DRAWTO) == KRO_ERROR) {
        // A line that was started must also be ended, even when its second point was refused; the
        // first argument kFalse drops it instead of keeping it.
        KroObjEndline(kFalse, kFalse, kErase);
        ok = false;
    }
    if (ok) ok = KroObjEndline(kTrue, kTrue, kObjectColour) != KRO_ERROR;
    // Reached on failure as well, so that every undo_begin_group has its matching end.
    undo_end_group();
    if (!ok) kro_report_not_created(kLabelLine);
    return ok;
}

int32_t single_lines() {
    for (;;) {
        rband_clear();
        int32_t sx = 0, sy = 0;
        if (ask_msg(3003, &sx, &sy) != answer::point) return 0;
        rubber_line_from(sx, sy);
        // A rejected end point repeats only this inner loop and keeps the start point. Esc or undo
        // leaves it for a new start point, as does a finished line.
        for (;;) {
            int32_t nx = 0, ny = 0;
            const answer a = ask_msg(3004, &nx, &ny);
            if (a == answer::other) return 0;
            if (a != answer::point) break;
            if (angle_snap(sx, sy, &nx, &ny) == -99) continue;
            // Compared after angle_snap, since snapping may move the point and the line is built
            // from the moved one.
            if (nx == sx && ny == sy) {
                error_box(get_string(1215));
                continue;
            }
            if (!make_line(sx, sy, nx, ny)) return 0;
            break;
        }
    }
}

// ---- Line sets ----------------------------------------------------------------------------

// A committed line set drawn again segment by segment, then in its own colour.
void draw_committed(int32_t id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return;
    int32_t ax, ay, bx, by;
    int16_t flag;
    // Vertices count from 1 and the loop looks one ahead: with three vertices it draws 1-2 and
    // 2-3, then stops when vertex 4 cannot be read. A single vertex draws nothing.
    for (int i = 1; lineset_get_vertex(h, i + 1, &bx, &by, &flag) == 0; ++i) {
        if (lineset_get_vertex(h, i, &ax, &ay, &flag) == 0)
            draw_line_all_views(ax, ay, bx, by, h->color, h->style, h->weight);
    }
    KroEditDraw(id, kObjectColour);
}

// What the line sets command keeps from one prompt to the next. A part is one committed line set;
// a run gets several when the pen changes midway or the builder commits one by itself. parts and
// part_order hold the same ids and must change together; the order is needed because stepping back
// takes the newest part first.
struct lineset_run {
    int16_t recording = 0;            // the recording state, paused during the run
    osl* parts = nullptr;             // the parts committed in this run, registered
    std::vector<int32_t> part_order;  // their ids, oldest first
    // The pen of the line set under construction, compared with the current pen at each new point
    // to notice a change.
    pen run_pen{};
    // True once the line set under construction has a segment. It decides whether KroObjEndline
    // keeps the object or drops a lone start point.
    bool drawn = false;
    // The last accepted vertex after snapping: the start of the next segment and the anchor of the
    // rubber band.
    int32_t last_x = 0, last_y = 0;
};

// A committed part is recorded as it stands: the vertices stepped back are not in it.
void record_part(const lineset_run& run, int32_t id, int16_t draw_flag) {
    macro_record_resume(run.recording);
    record_built_lineset(id, draw_flag, kObjectColour);
    // The state handed back here is thrown away, because run.recording already holds the one that
    // line_sets restores at the end.
    int16_t again = 0;
    macro_record_pause(&again);
}

void add_part(lineset_run& run, int32_t id) {
    const KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(run.parts, &item, kFalse);
    run.part_order.push_back(id);
}

void forget_parts(lineset_run& run) {
    osl_clear(run.parts);
    run.part_order.clear();
}

// Ends the line set under construction with the current settings as the pen to restore;
// a committed part is drawn in full.
int32_t end_run_part(lineset_run& run, int16_t draw_flag) {
    const pen now = cmd_pen_current();
    // Has to be set before KroObjEndline, so that a pen chosen in the middle of the run stays
    // current once the line set is closed.
    obj_build.saved_layer = now.layer;
    obj_build.saved_style = now.style;
    obj_build.saved_weight = now.weight;
    obj_build.saved_color = now.colour;
    const int32_t id = KroObjEndline(run.drawn ? kTrue : kFalse, draw_flag, kObjectColour);
    // Without a segment no object is kept and there is no positive id, so nothing is drawn or
    // recorded.
    if (id > 0) {
        draw_committed(id);
        record_part(run, id, draw_flag);
    }
    run.drawn = false;
    return id;
}

enum class step { next_part, end_command };

// Step back of one vertex. Returns false when the line set is gone and the command asks
// for a new start point.
bool step_back(lineset_run& run) {
    int32_t x = 0, y = 0;
    const int popped = lineset_pop_vertex(&x, &y);
    // Here there is no vertex left to continue from: the construction is dropped, the run's pen
    // comes back and x and y are not used.
    if (popped == -97 || popped == -99) {
        KroObjEndline(kFalse, kFalse, kErase);
        cmd_pen_make_current(run.run_pen);
        return false;
    }
    // Draws over the dropped segment, which runs from the new last vertex in x, y to the old one
    // in last_x, last_y. That is why those two are updated only at the end.
    draw_line_all_views(x, y, run.last_x, run.last_y, 0, run.run_pen.style, run.run_pen.weight);
    // Only the first vertex remains. If the run has earlier parts, that vertex is also the end of
    // the previous one, so the step crosses over. With part A through P1, P2, P3 and part B from
    // P3 to P4, one undo removes P3-P4, drops B and reopens A at P3; the next undo removes P2-P3.
    if (popped == -98) {
        run.drawn = false;
        if (run.part_order.empty()) {
            cmd_pen_make_current(run.run_pen);
        } else {
            // The current construction must be closed before lineset_reopen starts another one in
            // the same builder.
            KroObjEndline(kFalse, kFalse, kErase);
            const int32_t id = run.part_order.back();
            run.part_order.pop_back();
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_remove(run.parts, &item);
            if (lineset_reopen(id, &x, &y) != KRO_OK) return false;
            run.drawn = true;
            // lineset_reopen made the old part's pen current. Taking it over here keeps the next
            // point from looking like a pen change and splitting the line set.
            run.run_pen = cmd_pen_current();
        }
    }
    run.last_x = x;
    run.last_y = y;
    rubber_line_from(x, y);
    return true;
}

// One run of points from "Start point" to Esc.
step lineset_one_run(lineset_run& run) {
    // Repeats only when step_back reports that the line set is gone. Esc at the start prompt ends
    // the command, while Esc at a later prompt ends just this run.
    for (;;) {
        rband_clear();
        int32_t sx = 0, sy = 0;
        if (ask_msg(3003, &sx, &sy) != answer::point) return step::end_command;
        // Read after the prompt, so that a pen changed while it was waiting already applies to
        // this line set.
        run.run_pen = cmd_pen_current();
        run.drawn = false;
        const KRO_DD_POINT start{sx, sy};
        if (KroObjStartline(&start, run.run_pen.layer, run.run_pen.style, run.run_pen.weight, run.run_pen.colour) !=
            KRO_OK) {
            kro_report_not_created(kLabelLine);
            return step::end_command;
        }
        run.last_x = sx;
        run.last_y = sy;
        rubber_line_from(sx, sy);
        bool restart = false;
        while (!restart) {
            int32_t x = 0, y = 0;
            const answer a = ask(msg_append(3004, ""), &x, &y);
            if (a == answer::esc) {
                end_run_part(run, kFalse);
                return step::next_part;
            }
            if (a == answer::undo) {
                restart = !step_back(run);
                continue;
            }
            if (a == answer::other) {
                // Closes like end_run_part, but draw_committed is not called: the draw flag kTrue
                // leaves the drawing to KroObjEndline, and the part is recorded with the same
                // flag.
                const pen now = cmd_pen_current();
                obj_build.saved_layer = now.layer;
                obj_build.saved_style = now.style;
                obj_build.saved_weight = now.weight;
                obj_build.saved_color = now.colour;
                const int32_t id = KroObjEndline(run.drawn ? kTrue : kFalse, kTrue, kObjectColour);
                if (id > 0) record_part(run, id, kTrue);
                return step::end_command;
            }
            if (angle_snap(run.last_x, run.last_y, &x, &y) == -99) continue;
            if (x == run.last_x && y == run.last_y) {
                error_box(get_string(1215));
                continue;
            }
            // A nested command changed the pen: what is drawn so far becomes its own line
            // set and a new one goes on from the last point in the new pen.
            if (!(cmd_pen_current() == run.run_pen)) {
                const int32_t part = end_run_part(run, kFalse);
                // With only a start point so far there is no part to add, and the start point
                // simply passes to the new pen.
                if (part > 0) add_part(run, part);
                run.run_pen = cmd_pen_current();
                // Both parts share this vertex. With 0,0 and 100,0 drawn in the old pen and 100,50
                // picked in the new one, the first part ends at 100,0 and the second runs from
                // 100,0 to 100,50.
                const KRO_DD_POINT from{run.last_x, run.last_y};
                if (KroObjStartline(&from, run.run_pen.layer, run.run_pen.style, run.run_pen.weight,
                                    run.run_pen.colour) != KRO_OK) {
                    kro_report_not_created(kLabelLine);
                    return step::end_command;
                }
            }
            const KRO_DD_POINT p{x, y};
            const int32_t got = KroObjAddtoline(&p, KRO_DRAWTO);
            if (got == KRO_ERROR) {
                kro_report_not_created(kLabelLine);
                return step::end_command;
            }
            // Any result besides KRO_OK and KRO_ERROR is the id of a line set the builder has just
            // committed. It joins the parts so that undo can step back into it, and it is recorded
            // now because the later ending covers only what follows.
            if (got != KRO_OK) {
                add_part(run, got);
                record_part(run, got, kFalse);
            }
            draw_line_all_views(run.last_x, run.last_y, x, y, run.run_pen.colour, run.run_pen.style,
                                run.run_pen.weight);
            run.drawn = true;
            run.last_x = x;
            run.last_y = y;
            rubber_line_from(x, y);
        }
    }
}

int32_t line_sets() {
    lineset_run run;
    run.parts = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, KRO_REDRAW_OSL);
    // Leaves before recording is paused and the undo group opened, so there is nothing to set
    // back.
    if (run.parts == nullptr) return 0;
    macro_record_pause(&run.recording);
    undo_begin_group();
    while (lineset_one_run(run) == step::next_part) {
        // After Esc the finished run is one undo step of its own, and stepping back in the next
        // run can no longer reach its parts.
        forget_parts(run);
        undo_end_group();
        undo_begin_group();
    }
    KroFreeLocalOsl(run.parts);
    undo_end_group();
    macro_record_resume(run.recording);
    return 0;
}

// ---- Tangent, parallel and perpendicular lines ------------------------------------------------

void empty_selection() { KroOslClear(nullptr); }

// Picks one object with the selection by point into the current selection: KRO_OK, or
// the result that ends the command. Nothing hit asks again.
int16_t pick_one(int32_t message, KRO_DD_POINT* at) {
    for (;;) {
        const int16_t got = KroSelectbyPoint(nullptr, get_string(message), static_cast<int16_t>(KRO_OBJECT_SELECTION),
                                             kFalse, kTrue, at, static_cast<int16_t>(KRO_SEL2D_PRIMITIVES));
        if (got != static_cast<int16_t>(KRO_WARNING)) return got;
    }
}

// The one selected object: its id, or 0 with "Only one object should be selected".
int32_t the_one_selected() {
    KRO_OSL_OBJECT item{};
    // The null list stands for the current selection in these calls.
    if (KroOslCount(nullptr) != 1 || KroOslItem(nullptr, 0, &item) != KRO_OK) {
        error_box(get_string(1102));
        return 0;
    }
    return item.sid;
}

int32_t tangent_lines() {
    for (;;) {
        rband_clear();
        empty_selection();
        KRO_DD_POINT picked{};
        if (pick_one(3478, &picked) != KRO_OK) break;
        const int32_t id = the_one_selected();
        if (id == 0) continue;
        int16_t kind = 0, layer = 0;
        // The type must be known before KroObjInfo is called, because circles and arcs are read
        // into different buffers.
        if (KroObjType(id, &kind, &layer) != KRO_OK || (kind != KRO_CIRCLE && kind != KRO_ARC)) {
            error_box(get_string(1103));
            continue;
        }
        KroObjDraw(nullptr, KRO_HIGHLIGHT);
        int32_t px = 0, py = 0;
        const answer a = ask_msg(4181, &px, &py);
        if (a == answer::other) break;
        if (a != answer::point) continue;
        // The circle of the object: a circle's and an arc's buffers both begin with the
        // common part and the radius follows the pen.
        KRO_DD_POINT centre{};
        int32_t radius = 0;
        if (kind == KRO_CIRCLE) {
            KRO_CIRCLE_BUFFER b{};
            KroObjInfo(id, &b);
            centre = b.position;
            radius = b.radius;
        } else {
            KRO_ARC_BUFFER b{};
            KroObjInfo(id, &b);
            centre = b.position;
            radius = b.radius;
        }
        const KRO_DD_POINT from{px, py};
        KRO_DD_POINT t1{}, t2{};
        // A point outside a circle has two tangents and a point inside has none. A failure gives
        // up this object and asks for a new pick.
        if (KroTanPts(&centre, radius, &from, &t1, &t2) != KRO_OK) {
            error_box(get_string(4183));
            continue;
        }
        double d1 = 0, d2 = 0;
        KroDoubleDist(&picked, &t1, &d1);
        KroDoubleDist(&picked, &t2, &d2);
        // The tangent point nearer to where the object was picked wins, and t1 wins a tie. For a
        // circle at 0,0 with radius 50 and a start at 100,0, the tangent points lie near 25,43 and
        // 25,-43; a pick at 0,50 is about 26 from the first and 97 from the second, so the line
        // goes to the upper one.
        const KRO_DD_POINT& t = d2 < d1 ? t2 : t1;
        if (!make_line(px, py, t.x, t.y)) break;
    }
    empty_selection();
    return 0;
}

// The line parallel to a b through p, spanning the feet of a and b on it.
bool parallel_line(const KRO_DD_POINT& a, const KRO_DD_POINT& b, const KRO_DD_POINT& p, KRO_DD_POINT* from,
                   KRO_DD_POINT* to) {
    double slope = 0, intercept = 0;
    if (KroParLine(&a, &b, &p, &slope, &intercept) != KRO_OK) {  // a b is vertical
        *from = {p.x, a.y};
        *to = {p.x, b.y};
        return true;
    }
    double ps = 0, pi = 0;
    if (a.y == b.y) {  // horizontal: its perpendiculars have no slope
        *from = {a.x, p.y};
        *to = {b.x, p.y};
        return true;
    }
    // Cuts the parallel with the perpendiculars through b and then a. For a 0,0, b 10,10 and p 0,4
    // the parallel is y = x + 4; the perpendicular through b meets it at 8,12, which becomes from,
    // and the one through a at -2,2, which becomes to. The sloping case thus runs from b's side to
    // a's, while the vertical and horizontal ones start at a's.
    if (KroIntercept(&a, &b, &b, &ps, &pi) != KRO_OK || KroIntrLl(slope, intercept, ps, pi, from) != KRO_OK)
        return false;
    return KroIntercept(&a, &b, &a, &ps, &pi) == KRO_OK && KroIntrLl(slope, intercept, ps, pi, to) == KRO_OK;
}

int32_t parallel_perpendicular_lines(bool parallel) {
    // The outer loop picks a segment and the inner one asks for the point. A rejected point keeps
    // the segment; a finished line or Esc goes back to picking.
    for (;;) {
        empty_selection();
        KRO_DD_POINT picked{};
        if (pick_one(3422, &picked) != KRO_OK) break;
        KRO_OSL_OBJECT item{};
        int16_t kind = 0, layer = 0;
        if (KroOslItem(nullptr, 0, &item) != KRO_OK || KroObjType(item.sid, &kind, &layer) != KRO_OK ||
            kind != KRO_LINESET) {
            error_box(get_string(1104));
            continue;
        }
        int16_t first = 0, second = 0;
        KRO_DD_POINT a{}, b{};
        int16_t pen = 0;
        // KroSelectLinesegment numbers vertices from 1 and KroGetLinexy from 0, hence the minus
        // one: the segment between vertices 2 and 3 is read at 1 and 2. The selection entries
        // below take the numbers unshifted.
        if (KroSelectLinesegment(item.sid, &picked, &first, &second) != KRO_OK ||
            KroGetLinexy(item.sid, static_cast<int16_t>(first - 1), &a, &pen) != KRO_OK ||
            KroGetLinexy(item.sid, static_cast<int16_t>(second - 1), &b, &pen) != KRO_OK) {
            error_box(get_string(1104));
            continue;
        }
        // The segment's two vertices stand for it in the selection.
        empty_selection();
        const KRO_OSL_OBJECT va{item.sid, first, 0}, vb{item.sid, second, 0};
        KroOslAdd(nullptr, &va, kTrue);
        KroOslAdd(nullptr, &vb, kTrue);
        for (;;) {
            int32_t px = 0, py = 0;
            const answer got = ask_msg(4181, &px, &py);
            if (got == answer::other) {
                empty_selection();
                return 0;
            }
            if (got != answer::point) break;
            KRO_DD_POINT p{px, py};
            // Applied before either construction, so the set distance is both the spacing of a
            // parallel and the length of a perpendicular. With a distance of 20, a point picked 35
            // away from the segment's line is drawn in to 20 on the same side.
            p = line_distance_point(a, b, p, settings_line_distance());
            KRO_DD_POINT from{}, to{};
            if (parallel) {
                if (!parallel_line(a, b, p, &from, &to)) {
                    error_box(get_string(1215));
                    continue;
                }
            } else {
                from = p;
                // Without a foot the line is given zero length on purpose, so that the check below
                // reports it and asks again.
                if (KroNormal(&a, &b, &p, &to) != KRO_OK) to = p;
            }
            if (from.x == to.x && from.y == to.y) {
                error_box(get_string(1215));
                continue;
            }
            if (!make_line(from.x, from.y, to.x, to.y)) {
                empty_selection();
                return 0;
            }
            break;
        }
    }
    empty_selection();
    return 0;
}

// ---- Rectangles and nodes ------------------------------------------------------------------

bool make_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const pen p = cmd_pen_current();
    KRO_RECTANGLE_DEFN d{};
    d.corner_1 = {x1, y1};
    d.corner_2 = {x2, y2};
    d.layer = p.layer;
    d.style = p.style;
    d.weight = p.weight;
    d.color = p.colour;
    undo_begin_group();
    // A single call creates and draws the object, so unlike make_line there is no half-built state
    // to drop on failure.
    const bool ok = KroObjCreate(KRO_2D_RECTANGLE, &d, kTrue) != KRO_ERROR;
    undo_end_group();
    if (!ok) kro_report_not_created(kLabelLine);  // a rectangle is a line set
    return ok;
}

}  // namespace

// Rebuilds a committed line set as the one under construction. The old object is not touched until
// the rebuild has succeeded, so up to then an error leaves it as it was, and last_x and last_y are
// written only on success. The caller then owns an open line set, which it has to finish with
// KroObjEndline, and finds the object's pen current.
int32_t lineset_reopen(int32_t id, int32_t* last_x, int32_t* last_y) {
    int16_t kind = 0, layer = 0;
    if (KroObjType(id, &kind, &layer) != KRO_OK || kind != KRO_LINESET) return KRO_ERROR;
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return KRO_ERROR;
    // The pen lists layer, colour, weight, style, whereas KroObjStartline takes layer, style,
    // weight, colour; keep the two orders apart.
    const pen p{h->layer, h->color, h->weight, h->style};
    // The vertices are copied out first, so the rebuild does not depend on the record behind h
    // staying in place while the builder works.
    std::vector<KRO_DD_POINT> points;
    std::vector<int16_t> flags;
    int32_t x, y;
    int16_t flag;
    for (int i = 1; lineset_get_vertex(h, i, &x, &y, &flag) == 0; ++i) {
        points.push_back({x, y});
        flags.push_back(flag);
    }
    // Guards points[0] and points.back() below.
    if (points.empty()) return KRO_ERROR;
    if (KroObjStartline(&points[0], p.layer, p.style, p.weight, p.colour) != KRO_OK) return KRO_ERROR;
    // Starts at 1 because vertex 0 was given to KroObjStartline. Each vertex keeps its own flag,
    // so the rebuilt set joins its points as the old one did.
    for (size_t i = 1; i < points.size(); ++i) {
        if (KroObjAddtoline(&points[i], flags[i]) == KRO_ERROR) {
            KroObjEndline(kFalse, kFalse, kObjectColour);
            return KRO_ERROR;
        }
    }
    // Must come before the segments are drawn: they lie exactly on the old ones, and erasing
    // afterwards would take them off again.
    KroEditDraw(id, kErase);
    for (size_t i = 1; i < points.size(); ++i)
        draw_line_all_views(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, p.colour, p.style, p.weight);
    obj_set_flag(id, OBJ_DELETED, 1);
    cmd_pen_make_current(p);
    status_refresh_all();
    *last_x = points.back().x;
    *last_y = points.back().y;
    return KRO_OK;
}

// Without settings the result is 0, which line_distance_point takes as leaving the point where it
// was picked.
int32_t settings_line_distance() { return cur_settings != nullptr ? cur_settings->line_distance : 0; }

// Moves p along its perpendicular to the line a b until it is d from the foot. With a 0,0, b
// 100,0, p 30,35 and d 20 the foot is 30,0, the angle 90 degrees and the result 30,20. When no
// foot is found, p comes back unchanged.
KRO_DD_POINT line_distance_point(const KRO_DD_POINT& a, const KRO_DD_POINT& b, KRO_DD_POINT p, int32_t d) {
    if (d == 0) return p;
    KRO_DD_POINT foot{};
    if (KroNormal(&a, &b, &p, &foot) != KRO_OK) return p;
    double angle = 0;
    KroPang(&foot, &p, &angle);
    const double rad = angle * std::numbers::pi / 180.0;
    // Rounded to the nearest unit, since a plain cast would pull the point toward the foot: at 45
    // degrees and d 25 the offset 17.68 becomes 18, not 17.
    return {foot.x + static_cast<int32_t>(std::lround(std::cos(rad) * d)),
            foot.y + static_cast<int32_t>(std::lround(std::sin(rad) * d))};
}

int32_t cmd_draw_line(int16_t id) {
    switch (id) {
        case 1000: return single_lines();
        case 1085: return line_sets();
        case 1086: return tangent_lines();
        default: return cmd_line_parallel_perp(id);
    }
}

// Only 1087 gives parallels. Any other id, including those cmd_draw_line passes on from its
// default case, gives perpendiculars.
int32_t cmd_line_parallel_perp(int16_t id) { return parallel_perpendicular_lines(id == 1087); }

int32_t cmd_draw_rectangle(int16_t) {
    for (;;) {
        rband_clear();
        int32_t x1 = 0, y1 = 0;
        if (ask_msg(3005, &x1, &y1) != answer::point) return 0;
        rband_add(kBandRect, x1, y1, 0, 0, 0, 1);
        int32_t x2 = 0, y2 = 0;
        const answer a = ask_msg(3006, &x2, &y2);
        if (a == answer::other) return 0;
        if (a != answer::point) continue;
        // One equal coordinate is enough to flatten the rectangle: corners 0,0 and 50,0 have no
        // height. The command then starts again from the first corner, not just the second.
        if (x1 == x2 || y1 == y2) {
            error_box(get_string(4159));
            continue;
        }
        if (!make_rectangle(x1, y1, x2, y2)) return 0;
    }
}

int32_t cmd_draw_node(int16_t) {
    for (;;) {
        int32_t x = 0, y = 0;
        if (ask_msg(3074, &x, &y) != answer::point) return 0;
        // Set before the node is created, so the current point moves even when creation fails.
        app->current_point[0] = x;
        app->current_point[1] = y;
        KRO_NODE_DEFN d{};
        d.position = {x, y};
        // Layer and colour are read for each node, so a change made while the prompt waits applies
        // to the next one.
        d.layer = KroGetActLayer();
        d.color = KroGetCurColor();
        // One group per node, so that each can be undone separately.
        undo_begin_group();
        const int32_t made = KroObjCreate(KRO_2D_NODE, &d, kTrue);
        undo_end_group();
        if (made == KRO_ERROR) {
            kro_report_not_created(kLabelNode);
            return 0;
        }
    }
}
