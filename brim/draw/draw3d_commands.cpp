// The 3D drawing commands. Points come from the 3D point input; the segments drawn so
// far are shown with draw_line_3d until the object is committed and drawn in its colour.
#include "draw/draw3d_commands.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "api/api_accessors.h"
#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_edit.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "api/api_settings.h"
#include "draw/command_ask.h"
#include "display/primitives.h"
#include "display/proj3d.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "store/builders.h"
#include "geometry/geo3d.h"
#include "core/number_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/vertex_layout.h"

// Draws 3D line sets, faces and nodes from points asked for through ask, which turns each request
// into a point, Esc, undo or another command. The line and face commands feed the points to a
// builder and keep a run record beside it: the last point, and whether there is enough to commit.
// Transient segments are drawn as points come and drawn again in colour 0 before the committed
// object is shown, so the screen, the run record and the builder must change together.
// lineset3d_reopen reverses a commit by loading a stored line set back into the builder.
extern "C" void KroClearMenuSelection();

namespace {

constexpr int16_t kUndo3d = 2081;  // IDM_EDIT3_UNDO
constexpr int16_t kObjectColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kErase = static_cast<int16_t>(KRO_ERASE);
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t kMsgStart = 3003, kMsgNext = 3004, kMsgInvalid = 1215, kMsgCollinear = 6040, kMsgCoplanar = 6041,
                  kMsgNode = 3074;

using point3 = std::array<int32_t, 3>;

enum class answer { point, esc, undo, other };

// One 3D point request. Undo's pending menu selection is cleared here: the commands take
// it as their own step back.
// With `from`, a rubber line runs from it to the cursor while the point is asked for.
answer ask(int16_t message, point3* p, pick3d* got = nullptr, const point3* from = nullptr) {
    prompt3d prompt{};
    std::snprintf(prompt.text, sizeof prompt.text, "%s", get_string(message));
    prompt.lock = -1;
    pick3d pick{};
    drag_cursor_mark(0);
    if (from != nullptr) {
        const int32_t at_cursor[3] = {0, 0, 0};
        drag_cursor_add3d(1, from->data(), 0, at_cursor, 1);
    }
    const int16_t r = gr_getpoint3d_snapped(&prompt, &pick);
    drag_cursor_mark(1);
    if (r == 1) {
        // Only Undo is cleared; another selection is left pending when the callers end their
        // command on `other`.
        if (app->current_command == kUndo3d) {
            KroClearMenuSelection();
            return answer::undo;
        }
        return answer::other;
    }
    if (r == 27) return answer::esc;
    // p and got are written only for a real point, so on any other answer the caller's values are
    // unchanged.
    std::memcpy(p->data(), pick.point, sizeof pick.point);
    if (got != nullptr) *got = pick;
    return answer::point;
}

using pen = cmd_pen;

// The builders give back the pen they were started in: the command's run keeps it.
void keep_pen_for_end() {
    // Must run before the builder's end call: the saved pen is overwritten with the one current
    // now, so a pen chosen during the run survives the end.
    const pen now = cmd_pen_current();
    obj_build.saved_layer = now.layer;
    obj_build.saved_style = now.style;
    obj_build.saved_weight = now.weight;
    obj_build.saved_color = now.colour;
}

void segment(const point3& a, const point3& b, int16_t colour, const pen& p) {
    draw_line_3d(a.data(), b.data(), colour, p.style, p.weight);
}

KRO_DDD_POINT ddd(const point3& p) { return {p[0], p[1], p[2]}; }

// The vertices of a 3D line set or face record, the reference point first, with their
// pen flags (the first is a move).
bool vertices_of(const object_header* r, std::vector<point3>* points, std::vector<int16_t>* pens) {
    vertex_layout v;
    if (r->type == KIND_FACE_3D) {
        if (!face3d_layout_of(r, &v)) return false;
    } else if (r->type == KIND_LINESET_3D) {
        if (!lineset_layout_of(r, &v)) return false;
    } else {
        return false;
    }
    const point3 ref{r->pos_x, r->pos_y, r->pos_z};
    // The stored vertices are offsets from the reference point, not from each other, and the
    // result has v.count + 1 points: reference (100,200,0) with offsets (10,0,0) and (10,20,0)
    // gives (100,200,0), (110,200,0) and (110,220,0).
    points->assign(1, ref);
    if (pens != nullptr) pens->assign(1, static_cast<int16_t>(KRO_MOVETO));
    for (int i = 0; i < v.count; ++i) {
        int32_t d[3];
        vertex_offsets(v, i, &d[0], &d[1], &d[2]);
        points->push_back({static_cast<int32_t>(int64_t{ref[0]} + d[0]), static_cast<int32_t>(int64_t{ref[1]} + d[1]),
                           static_cast<int32_t>(int64_t{ref[2]} + d[2])});
        if (pens != nullptr) pens->push_back(vertex_pen(v, i) == 1 ? int16_t(KRO_MOVETO) : int16_t(KRO_DRAWTO));
    }
    return true;
}

// ---- 3D line sets ------------------------------------------------------------------------

struct line_run {
    osl* parts = nullptr;        // the parts committed in this run
    std::vector<int32_t> order;  // their ids, oldest first
    pen run_pen{};
    // True once the open set has a segment; a set with only its start point is discarded at its
    // end.
    bool drawn = false;
    point3 last{};
};

// The list and the order vector hold the same ids and must be changed together; the vector tells
// undo which part is newest.
void add_part(line_run& run, int32_t id) {
    const KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(run.parts, &item, kFalse);
    run.order.push_back(id);
}

void forget_parts(line_run& run) {
    osl_clear(run.parts);
    run.order.clear();
}

// Ends the line set under construction: a committed one loses its transient segments
// and is drawn in its colour. The committed id, 0 when discarded, KRO_ERROR on failure.
int32_t end_line(line_run& run) {
    keep_pen_for_end();
    // Copied first because the run's flag is reset before the result is judged. The builder is
    // ended even with nothing drawn, and the false flag then makes it discard the set.
    const bool drawn = run.drawn;
    const int32_t id = KroObjEnd3Dline(drawn ? kTrue : kFalse, kTrue, kObjectColour);
    run.drawn = false;
    if (!drawn) return 0;
    if (id == KRO_ERROR) return KRO_ERROR;
    object_header* h = nullptr;
    if (id > 0 && obj_get(id, &h) == 0) {
        lineset3d_draw_segments(h, 0);
        KroEditDraw(id, kObjectColour);
    }
    return id;
}

// Undo of one vertex: false when the line set is gone (ask for a new start) or the
// command must end (then *end is set).
bool line_step_back(line_run& run, bool* end) {
    int32_t p[3];
    // With A, B and C picked, the first undo gives 0 and B, the second -98 and A with only the
    // start left, and the third -97 with nothing to step back to, so a new start is asked for.
    const int popped = lineset3d_pop_vertex(p);
    if (popped == -97) {
        KroObjEnd3Dline(kFalse, kFalse, kErase);
        cmd_pen_make_current(run.run_pen);
        return false;
    }
    if (popped != 0 && popped != -98) {
        *end = true;
        return false;
    }
    const point3 back{p[0], p[1], p[2]};
    segment(back, run.last, 0, run.run_pen);
    run.last = back;
    if (popped == -98) {
        run.drawn = false;
        // Only the start of the open set is left but earlier parts exist: this set is dropped and
        // the newest part is loaded back into the builder, so further undo steps go on into it.
        if (!run.order.empty()) {
            KroObjEnd3Dline(kFalse, kFalse, kErase);
            const int32_t id = run.order.back();
            run.order.pop_back();
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_remove(run.parts, &item);
            int32_t last[3];
            if (lineset3d_reopen(id, last) != KRO_OK) {
                *end = true;
                return false;
            }
            run.last = {last[0], last[1], last[2]};
            run.drawn = true;
            // Reopening sets the current pen; without reading it back here, the next point would
            // be taken for a pen change and split the line.
            run.run_pen = cmd_pen_current();
        }
    }
    return true;
}

enum class step { next_run, end_command };

step line_one_run(line_run& run) {
    // Each turn of this loop begins a new line set; it comes round again when undo has removed the
    // start point, still within the caller's same undo group.
    for (;;) {
        point3 start{};
        if (ask(kMsgStart, &start) != answer::point) return step::end_command;
        run.run_pen = cmd_pen_current();
        run.drawn = false;
        const KRO_DDD_POINT first = ddd(start);
        if (KroObjStart3Dline(&first, run.run_pen.layer, run.run_pen.style, run.run_pen.weight, run.run_pen.colour) !=
            KRO_OK) {
            kro_report_not_created(kLabel3d);
            return step::end_command;
        }
        run.last = start;
        bool restart = false;
        while (!restart) {
            point3 p{};
            const answer a = ask(kMsgNext, &p, nullptr, &run.last);
            if (a == answer::esc) {
                if (end_line(run) == KRO_ERROR) {
                    kro_report_not_created(kLabel3d);
                    return step::end_command;
                }
                // A pen chosen after the last point has drawn nothing, so the pen of the line just
                // ended is made current again.
                cmd_pen_make_current(run.run_pen);
                return step::next_run;
            }
            if (a == answer::undo) {
                bool end = false;
                restart = !line_step_back(run, &end);
                if (end) return step::end_command;
                continue;
            }
            if (a == answer::other) {
                end_line(run);
                return step::end_command;
            }
            if (p == run.last) {
                error_box(get_string(kMsgInvalid));
                continue;
            }
            // A nested command changed the pen: what is drawn so far becomes its own
            // line set and a new one goes on from the last point in the new pen.
            if (!(cmd_pen_current() == run.run_pen)) {
                const int32_t part = end_line(run);
                if (part == KRO_ERROR) {
                    kro_report_not_created(kLabel3d);
                    return step::end_command;
                }
                // Zero means nothing was drawn in the old pen, and there is then no part to
                // remember.
                if (part > 0) add_part(run, part);
                // The newly chosen pen is still current here, because end_line saved that one for
                // the builder to give back.
                run.run_pen = cmd_pen_current();
                const KRO_DDD_POINT from = ddd(run.last);
                if (KroObjStart3Dline(&from, run.run_pen.layer, run.run_pen.style, run.run_pen.weight,
                                      run.run_pen.colour) != KRO_OK) {
                    kro_report_not_created(kLabel3d);
                    return step::end_command;
                }
            }
            const KRO_DDD_POINT next = ddd(p);
            const int32_t got = KroObjAddto3Dline(&next, KRO_DRAWTO);
            if (got == KRO_ERROR) {
                kro_report_not_created(kLabel3d);
                return step::end_command;
            }
            // A result that is neither KRO_OK nor KRO_ERROR is taken as the id of a part already
            // committed; it is remembered so that undo can reopen it.
            if (got != KRO_OK) add_part(run, got);
            segment(run.last, p, run.run_pen.colour, run.run_pen);
            run.drawn = true;
            run.last = p;
        }
    }
}

// ---- 3D faces ---------------------------------------------------------------------------------

struct face_run {
    point3 first{}, last{};
    // Vertices in the open face, counting the first; the closing edge is on screen only when there
    // are more than 2.
    int n = 0;
    bool end_flag = false;
    // Normal of the plane through the first three vertices, computed when the third is picked and
    // used to test the later ones.
    double normal[3] = {0, 0, 0};
};

void face_edge(const point3& a, const point3& b, int16_t colour) {
    segment(a, b, colour, cmd_pen_current());
}

// Ends the face: a committed face loses its transient edges and is drawn in its colour.
void end_face(face_run& f) {
    keep_pen_for_end();
    const int32_t id = KroObjEnd3Dface(f.end_flag ? kTrue : kFalse, kFalse, kObjectColour);
    if (f.end_flag && id > 0) {
        face3d_draw_edges(id, 0);
        // face3d_draw_edges stops at the last vertex, so the closing edge is taken off separately.
        face_edge(f.last, f.first, 0);
        KroEditDraw(id, kObjectColour);
    } else if (f.end_flag && id == KRO_ERROR) {
        kro_report_not_created(kLabel3d);
    }
    f.end_flag = false;
}

enum class face_step { again, restart_second, next_face, end_command };

// The vertices after the second: the closing edge follows the pointer's last point.
face_step face_vertices(face_run& f) {
    for (;;) {
        point3 p{};
        const answer a = ask(kMsgNext, &p, nullptr, &f.last);
        if (a == answer::esc) {
            // A face needs three vertices to be committed; with two, the single edge is taken off
            // and only the second point is asked for again.
            if (f.n > 2) {
                end_face(f);
                return face_step::next_face;
            }
            KroObjEnd3Dface(kFalse, kFalse, kErase);
            face_edge(f.first, f.last, 0);
            return face_step::restart_second;
        }
        if (a == answer::other) {
            end_face(f);
            return face_step::end_command;
        }
        if (a == answer::undo) {
            int32_t back[3];
            const int popped = face3d_pop_vertex(back);
            if (popped == -98) {
                face_edge({back[0], back[1], back[2]}, f.last, 0);
                KroObjEnd3Dface(kFalse, kFalse, kErase);
                return face_step::restart_second;
            }
            if (popped != 0) {
                end_face(f);
                return face_step::end_command;
            }
            // With A, B, C and D picked, undo takes off D-A and C-D, makes C the last point and
            // draws C-A. From A, B and C it takes off C-A and B-C and draws no closing edge, since
            // that would be A-B itself.
            if (f.n > 2) face_edge(f.last, f.first, 0);
            const point3 to{back[0], back[1], back[2]};
            face_edge(to, f.last, 0);
            f.last = to;
            --f.n;
            if (f.n > 2) face_edge(f.last, f.first, cmd_pen_current().colour);
            if (f.n <= 2) f.end_flag = false;
            continue;
        }
        if (p == f.last) {
            error_box(get_string(kMsgInvalid));
            continue;
        }
        // At the third vertex the normal is computed afresh, also after undo has gone back to two,
        // so a replaced third vertex sets a new plane.
        if (f.n == 2) {
            // Also refuses a third vertex on the line of the first two beyond the first.
            if (geo_plane_normal(f.first.data(), f.last.data(), p.data(), f.normal) == 0) {
                error_box(get_string(kMsgCollinear));
                continue;
            }
        } else {
            double off = 0;
            // The sum is the dot product of the normal with the vector from the first vertex to p.
            // With a normal of (0,0,1) and a first z of 0, a z of 1 passes and a z of 2 is
            // refused.
            for (int i = 0; i < 3; ++i) off += f.normal[i] * (double(p[i]) - f.first[i]);
            if (std::fabs(off) > 1.0) {
                error_box(get_string(kMsgCoplanar));
                continue;
            }
        }
        const KRO_DDD_POINT next = ddd(p);
        if (KroObjAddto3Dface(&next, KRO_DRAWTO) == KRO_ERROR) {
            const int16_t e = KroGetKrErrno();
            // These two refusals leave the face open so that another point can be picked; a
            // different error ends the face and the command.
            if (e == -950) {
                error_box(get_string(kMsgCoplanar));
                continue;
            }
            if (e == -951) {
                error_box(get_string(kMsgCollinear));
                continue;
            }
            end_face(f);
            return face_step::end_command;
        }
        // With two vertices the line from last to first is the real first edge, so it is erased
        // only when there are more. The new edge and the new closing edge are drawn before last
        // moves on.
        if (f.n > 2) face_edge(f.last, f.first, 0);
        face_edge(f.last, p, cmd_pen_current().colour);
        face_edge(p, f.first, cmd_pen_current().colour);
        f.last = p;
        f.end_flag = true;
        ++f.n;
    }
}

}  // namespace

int32_t cmd_draw_3dline(int16_t) {
    line_run run;
    run.parts = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, KRO_REDRAW_OSL);
    if (run.parts == nullptr) return 0;
    // A group is open whenever line_one_run works; closing and reopening it between runs makes
    // each run an undo step of its own.
    undo_begin_group();
    while (line_one_run(run) == step::next_run) {
        forget_parts(run);
        undo_end_group();
        undo_begin_group();
    }
    KroFreeLocalOsl(run.parts);
    undo_end_group();
    return 0;
}

int32_t cmd_draw_3dface(int16_t) {
    for (;;) {
        face_run f;
        if (ask(kMsgStart, &f.first) != answer::point) return 0;
        for (;;) {
            point3 second{};
            const answer a = ask(kMsgNext, &second, nullptr, &f.first);
            if (a == answer::esc || a == answer::undo) break;
            if (a == answer::other) return 0;
            if (second == f.first) {
                error_box(get_string(kMsgInvalid));
                continue;
            }
            const pen p = cmd_pen_current();
            const KRO_DDD_POINT one = ddd(f.first), two = ddd(second);
            if (KroObjStart3Dface(&one, &two, KRO_DRAWTO, p.layer, p.style, p.weight, p.colour) != KRO_OK) {
                kro_report_not_created(kLabel3d);
                return 0;
            }
            face_edge(f.first, second, p.colour);
            f.last = second;
            f.n = 2;
            f.end_flag = false;
            const face_step s = face_vertices(f);
            if (s == face_step::end_command) return 0;
            if (s == face_step::next_face) break;
            // restart_second: the face was discarded; the second point is asked again.
        }
    }
}

int32_t cmd_draw_3dnode(int16_t) {
    for (;;) {
        point3 p{};
        pick3d pick{};
        if (ask(kMsgNode, &p, &pick) != answer::point) return 0;
        if (cur_settings != nullptr) std::memcpy(cur_settings->last_3d_point, p.data(), sizeof p);
        const KRO_3DNODE_DEFN node{ddd(p), KroGetActLayer(), KroGetCurColor()};
        const int32_t id = KroObj3DCreate(static_cast<int16_t>(KRO_3D_NODE), &node, kTrue);
        if (id == KRO_ERROR) {
            kro_report_not_created(kLabelNode);
            return 0;
        }
        int32_t x, y;
        if (id != KRO_ERROR && view_project_3d_point(p.data(), &x, &y) == 0)
            draw_node_mark(x, y, KroGetCurColor(), 1);
    }
}

int32_t lineset3d_reopen(int32_t id, int32_t last[3]) {
    int16_t kind = 0, layer = 0;
    if (KroObjType(id, &kind, &layer) != KRO_OK || kind != KRO_3DLINESET) return KRO_ERROR;
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return KRO_ERROR;
    const pen p{h->layer, h->color, h->weight, h->style};
    std::vector<point3> points;
    std::vector<int16_t> pens;
    if (!vertices_of(h, &points, &pens) || points.empty()) return KRO_ERROR;
    const KRO_DDD_POINT first = ddd(points[0]);
    if (KroObjStart3Dline(&first, p.layer, p.style, p.weight, p.colour) != KRO_OK) return KRO_ERROR;
    for (size_t i = 1; i < points.size(); ++i) {
        const KRO_DDD_POINT next = ddd(points[i]);
        if (KroObjAddto3Dline(&next, pens[i]) == KRO_ERROR) {
            // A failure part-way discards the copy. The stored object is still whole then, because
            // it is erased and flagged deleted only after all its vertices are in the builder.
            KroObjEnd3Dline(kFalse, kFalse, kObjectColour);
            return KRO_ERROR;
        }
    }
    KroEditDraw(id, kErase);
    if (obj_get(id, &h) == 0) lineset3d_draw_segments(h, p.colour);
    obj_set_flag(id, OBJ_DELETED, 1);
    cmd_pen_make_current(p);
    status_refresh_all();
    // Written only on success; the caller goes on drawing from this point.
    std::memcpy(last, points.back().data(), 3 * sizeof(int32_t));
    return KRO_OK;
}

void lineset3d_draw_segments(const object_header* record, int16_t colour) {
    std::vector<point3> points;
    std::vector<int16_t> pens;
    if (record == nullptr || !vertices_of(record, &points, &pens)) return;
    // A vertex with a move flag begins a new stretch, so no line is drawn to it.
    for (size_t i = 1; i < points.size(); ++i)
        if (pens[i] != KRO_MOVETO) draw_line_3d(points[i - 1].data(), points[i].data(), colour, record->style, 1);
}

int32_t face3d_draw_edges(int32_t id, int16_t colour) {
    int16_t kind = 0, layer = 0;
    if (KroObjType(id, &kind, &layer) != KRO_OK || kind != KRO_3DFACE) return KRO_ERROR;
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return KRO_ERROR;
    std::vector<point3> points;
    if (!vertices_of(h, &points, nullptr)) return KRO_ERROR;
    // Runs from the first vertex to the last and does not return to the first; a caller that wants
    // the outline closed draws that edge itself.
    for (size_t i = 1; i < points.size(); ++i)
        draw_line_3d(points[i - 1].data(), points[i].data(), colour, h->style, h->weight);
    return KRO_OK;
}
