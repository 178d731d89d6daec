// The double-line wall edits. Every edit works out all of its new points before it
// changes anything, so a refusal leaves the walls as they were; the line sets it
// changes are rebuilt under new ids, which undo takes back in one step.
#include "edit/wall_edits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/segment_objects.h"
#include "draw/segment_pick.h"
#include "edit/segment_select.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "display/draw_interface.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "input/constraints.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "store/vertex_layout.h"

namespace {

// Joins, opens and trims double-line walls by moving or cutting the single segments they consist
// of. fixpar_collect sorts a selection into pairs of parallel lines; the other fixpar functions
// work out the crossings and hand the new geometry to wall_set_segment or wall_cut_segment.
// Segments are looked up by their exact stored coordinates rather than by id, since a rewrite
// gives the line set a new id. The old coordinates of a line must therefore be kept unchanged
// until it has been rewritten.
constexpr int16_t kFail = -99;
constexpr int16_t kRefused = -98;

bool inside(seg_point p, seg_point c1, seg_point c2) { return geo_point_in_box(p.x, p.y, c1.x, c1.y, c2.x, c2.y) != 0; }

seg_point first_end(const seg_rec& s) { return {s.x1, s.y1}; }
seg_point second_end(const seg_rec& s) { return {s.x2, s.y2}; }

// The direction from a to b, 0 to 360.
double direction(seg_point a, seg_point b) {
    // The differences are taken in double, so distant int32 coordinates do not overflow. Straight
    // down comes out as -90 and is returned as 270.
    double d = atan2_deg(double(b.y) - a.y, double(b.x) - a.x);
    if (d < 0) d += 360.0;
    return d;
}

double distance(seg_point a, seg_point b) { return geo_distance(a.x, a.y, b.x, b.y); }

bool on_segment(seg_point p, const seg_rec& s) { return geo_point_in_box(p.x, p.y, s.x1, s.y1, s.x2, s.y2) != 0; }

// A wall line with its end inside the window (inner) and the one outside (outer).
struct wall_line {
    // s keeps the segment as it is stored, which the later lookup needs; only inner is moved by
    // the edits. first_inner remembers which end of s that point belongs to.
    seg_rec s{};
    seg_point inner{}, outer{};
    bool first_inner = true;
};

bool classify_ends(const seg_rec& s, seg_point c1, seg_point c2, wall_line* out) {
    const bool a = inside(first_end(s), c1, c2), b = inside(second_end(s), c1, c2);
    // Exactly one end must lie in the window. A line wholly inside or with both ends outside gives
    // no end to move.
    if (a == b) return false;
    out->s = s;
    out->first_inner = a;
    out->inner = a ? first_end(s) : second_end(s);
    out->outer = a ? second_end(s) : first_end(s);
    return true;
}

// Only the inner end is replaced. The outer end and the direction of the segment stay, so the
// result fits the same two vertices.
seg_rec with_inner(const wall_line& l) {
    seg_rec now = l.s;
    if (l.first_inner) {
        now.x1 = l.inner.x, now.y1 = l.inner.y;
    } else {
        now.x2 = l.inner.x, now.y2 = l.inner.y;
    }
    return now;
}

// Takes directions within 2 degrees as parallel, whether they point the same or opposite ways. The
// test above 358 covers the wrap at 0: 359.5 and 0.5 differ by 359 and count as parallel.
bool near_parallel(double a, double b) {
    const double d = std::fabs(a - b);
    return d < 2.0 || d > 358.0 || (d > 178.0 && d < 182.0);
}

// Splits a line set at vertex b (from 1) into two that both keep it: the ids of the
// pieces, or false with nothing changed.
bool split_shared(object_id id, int b) {
    seg_object o;
    // The first and last vertex are no place to split, as one piece would be left without a
    // segment.
    if (!seg_object_read(id, &o) || b < 2 || b >= static_cast<int>(o.verts.size())) return false;
    if (o.keyed) seg_error("Trim has removed database attributes");
    std::vector<trim_vertex> one(o.verts.begin(), o.verts.begin() + b);
    // Vertex b goes into both pieces: with 5 vertices and b = 3, the first gets 1 to 3 and the
    // second 3 to 5.
    std::vector<trim_vertex> two(o.verts.begin() + (b - 1), o.verts.end());
    // The shared vertex was reached by a drawn stroke but now starts a line set, so its pen
    // becomes a move.
    two.front().pen = kPenMove;
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    const object_id x = seg_make_lineset(o.pen, one);
    const object_id y = x > 0 ? seg_make_lineset(o.pen, two) : 0;
    if (y <= 0) {
        // When the second piece cannot be made, the first is deleted again and the original
        // redrawn; the original is only replaced once both exist.
        if (x > 0) seg_delete(x);
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return false;
    }
    osl_replace_and_delete(id, x, 0);
    return true;
}

// Lines of one line set that are neighbouring segments are parted, so that each can be
// rewritten alone.
bool part_neighbours(const std::vector<seg_rec>& lines) {
    // Each round makes at most one split and then looks up all the lines afresh, because a split
    // changes the ids and segment numbers found before. The limit of 32 rounds keeps the loop
    // finite.
    for (int round = 0; round < 32; ++round) {
        bool parted = false;
        for (size_t i = 0; i < lines.size() && !parted; ++i) {
            object_id a = 0;
            const int16_t na = wall_find_segment(lines[i], &a);
            if (na < 0) return false;
            for (size_t j = i + 1; j < lines.size(); ++j) {
                object_id b = 0;
                const int16_t nb = wall_find_segment(lines[j], &b);
                if (nb < 0) return false;
                // Segment n runs from vertex n to n + 1, so segments 2 and 3 share vertex 3, the
                // larger of the two numbers. Segments further apart share no vertex and need no
                // split.
                if (a == b && std::abs(na - nb) == 1) {
                    if (!split_shared(a, std::max(na, nb))) return false;
                    parted = true;
                    break;
                }
            }
        }
        if (!parted) return true;
    }
    return false;
}

}  // namespace

// Finds the drawn segment with exactly these end points and returns the number of its first
// vertex, counted from 1. The direction counts: the same segment given from its other end is not
// found. With duplicates, the first one met in the walk is taken.
int16_t wall_find_segment(const seg_rec& s, object_id* id) {
    app->walk_restart = 1;
    object_header* r = nullptr;
    int16_t found = kFail;
    while (found == kFail && obj_walk_next(&r, 0) == 0) {
        if (r->type != KIND_LINESET) continue;
        int32_t ax, ay, bx, by;
        int16_t pen;
        if (lineset_get_vertex(r, 1, &ax, &ay, &pen) != 0) continue;
        for (int n = 1; lineset_get_vertex(r, n + 1, &bx, &by, &pen) == 0; ++n) {
            // pen belongs to the end vertex, so a jump between two strokes of a line set is not
            // taken for a segment.
            if (pen == kPenDraw && ax == s.x1 && ay == s.y1 && bx == s.x2 && by == s.y2) {
                *id = r->segid;
                found = static_cast<int16_t>(n);
                break;
            }
            ax = bx, ay = by;
        }
    }
    // A hit leaves the walk halfway, so the next walk is told to start over.
    app->walk_restart = 1;
    return found;
}

int16_t wall_set_segment(const seg_rec& old, const seg_rec& now, int16_t mode) {
    object_id id = 0;
    const int16_t n = wall_find_segment(old, &id);
    object_header* h = nullptr;
    if (n < 0 || obj_get(id, &h) != 0) return kFail;
    // The vertices are changed in a copy of the record, so a failure up to the commit leaves the
    // stored object as it was.
    std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    auto* c = reinterpret_cast<object_header*>(rec.data());
    if (lineset_set_vertex(c, now.x1, now.y1, n) == kStoreOff || lineset_set_vertex(c, now.x2, now.y2, n + 1) == kStoreOff)
        return kFail;
    lineset_record_extents(c);
    // The old picture is erased while the old record still stands; if the commit fails, it is
    // drawn again from that record.
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    const object_id made = obj_commit_rebuilt(id, rec);
    if (made == kStoreOff) {
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kFail;
    }
    KroEditDraw(made, mode);
    return 0;
}

int16_t wall_cut_segment(const seg_rec& s, seg_point a, seg_point b) {
    // Puts the cut in the segment's own direction: on a segment from 0 to 100, a cut given as 70
    // and 30 becomes 30 and 70.
    if (distance(first_end(s), b) < distance(first_end(s), a)) std::swap(a, b);
    object_id id = 0;
    const int16_t n = wall_find_segment(s, &id);
    if (n < 0) return kFail;
    const seg_rec cut{a.x, a.y, b.x, b.y};
    object_id one = 0, two = 0;
    return lineset_cut_segment(&cut, 0, n, id, &one, &two) == 0 ? 0 : kFail;
}

// Returns the number of parallel groups, with their lines in out1 and out2, or kFail. The grouping
// mode follows from the operation, and a selection without segments fails.
int16_t fixpar_collect(osl* list, int16_t operation, seg_point c1, seg_point c2, seg_rec out1[SEG_MAX],
                       seg_rec out2[SEG_MAX]) {
    int16_t mode = 0;
    switch (operation) {
        case 1: case 2: mode = 5; break;
        case 3: mode = 2; break;
        case 4: case 5: mode = 3; break;
        default: return kFail;
    }
    seg_rec segs[SEG_MAX] = {};
    const int16_t n = seg_collect_selected(list, segs);
    if (n <= 0) return kFail;
    // The window's midpoint is summed in 64 bits, as two large int32 coordinates could overflow.
    const int32_t cx = static_cast<int32_t>((int64_t{c1.x} + c2.x) / 2);
    const int32_t cy = static_cast<int32_t>((int64_t{c1.y} + c2.y) / 2);
    const int16_t r = seg_group_parallel(list, segs, n, cx, cy, out1, out2, mode);
    if (r < 0) return kFail;
    // Walls of exactly two lines each: a group of four would pair lines of two walls.
    if (mode == 5 && n != 2 * r) return kFail;
    if (operation == 1 && r > 2) return kFail;
    return r;
}

int16_t fixpar_apply(const seg_rec* walls, int n, seg_point c1, seg_point c2, int16_t mode) {
    if (n < 2) return kRefused;
    struct wall {
        wall_line line[2];
        double angle = 0;
    };
    std::vector<wall> w(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < 2; ++i)
            if (!classify_ends(walls[2 * k + i], c1, c2, &w[k].line[i])) return kRefused;
        // The first line is the right-hand one looking outward along the wall.
        const seg_point p = w[k].line[0].inner, o = w[k].line[0].outer, q = w[k].line[1].inner;
        // A positive cross product means the second line lies left of the first. With the first
        // from (0,0) out to (10,0) and the second starting at (0,-2), it is -20, so the two are
        // swapped.
        const double cross = (double(o.x) - p.x) * (double(q.y) - p.y) - (double(o.y) - p.y) * (double(q.x) - p.x);
        if (cross < 0) std::swap(w[k].line[0], w[k].line[1]);
        w[k].angle = direction(w[k].line[0].inner, w[k].line[0].outer);
    }
    std::stable_sort(w.begin(), w.end(), [](const wall& a, const wall& b) { return a.angle < b.angle; });
    // With the walls sorted by angle, the left line of each faces the right line of the next, and
    // the last wall wraps round to the first: for n = 3 the pairs are 0-1, 1-2 and 2-0. Each line
    // belongs to one pair only, so no crossing is computed from an end already moved.
    for (int k = 0; k < n; ++k) {
        wall_line& left = w[k].line[1];
        wall_line& right = w[(k + 1) % n].line[0];
        seg_point joint{};
        if (!near_parallel(w[k].angle, w[(k + 1) % n].angle)) {
            if (seg_line_cross(left.inner, left.outer, right.inner, right.outer, &joint) != 0) return kRefused;
        } else {
            // Near-parallel lines have no usable crossing and are joined only when they run on in
            // one line, within 1 degree between their outer ends. For outer ends (100,0) and
            // (-100,10) the direction is about 177.1, which is refused for a wall at 0.
            const double d = std::fabs(direction(left.outer, right.outer) - w[k].angle);
            if (!(d <= 1.0 || d >= 359.0 || (d >= 179.0 && d <= 181.0))) return kRefused;
            joint = left.inner;
        }
        left.inner = joint;
        right.inner = joint;
    }
    std::vector<seg_rec> olds;
    for (const wall& x : w)
        for (const wall_line& l : x.line) olds.push_back(l.s);
    // Moving a vertex shared by two of the lines would also change the neighbour's stored
    // coordinates, and its own lookup would then fail.
    if (!part_neighbours(olds)) return kRefused;
    for (const wall& x : w)
        for (const wall_line& l : x.line)
            if (wall_set_segment(l.s, with_inner(l), mode) != 0) return kFail;
    return 0;
}

// Opens the crossing of two walls. All four crossings must lie on both of their segments before
// the first cut is made.
int16_t fixpar_join_pairs(const seg_rec first[2], const seg_rec second[2]) {
    seg_point cross[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const seg_rec& a = first[i];
            const seg_rec& b = second[j];
            if (seg_line_cross(first_end(a), second_end(a), first_end(b), second_end(b), &cross[i][j]) != 0 ||
                !on_segment(cross[i][j], a) || !on_segment(cross[i][j], b))
                return kRefused;
        }
    // Each line loses the stretch between its two crossings with the other wall. Lines at y = 0
    // and y = 10 crossed by lines at x = 0 and x = 10 are each cut from 0 to 10, which leaves the
    // middle open.
    for (int i = 0; i < 2; ++i)
        if (wall_cut_segment(first[i], cross[i][0], cross[i][1]) != 0) return kFail;
    for (int j = 0; j < 2; ++j)
        if (wall_cut_segment(second[j], cross[0][j], cross[1][j]) != 0) return kFail;
    return 0;
}

// Brings the wall that ends in the window, the stem, up to the line it meets, and with open also
// removes that line between the stem's two lines. A result of 2 means second holds two lines;
// otherwise only second[0] is read.
int16_t fixpar_classify_ends(bool open, const seg_rec* first, const seg_rec* second, seg_point c1, seg_point c2,
                             int16_t result, int16_t mode) {
    wall_line a[2], b[2];
    const int a_count = int(classify_ends(first[0], c1, c2, &a[0])) + int(classify_ends(first[1], c1, c2, &a[1]));
    int b_count = 0;
    if (result == 2) b_count = int(classify_ends(second[0], c1, c2, &b[0])) + int(classify_ends(second[1], c1, c2, &b[1]));
    const wall_line* stem = nullptr;
    std::vector<seg_rec> through;
    // One wall must have both its lines ending in the window and the other none; two ending walls,
    // or none, are refused.
    if (a_count == 2 && b_count == 0) {
        stem = a;
        through.push_back(second[0]);
        if (result == 2) through.push_back(second[1]);
    } else if (result == 2 && b_count == 2 && a_count == 0) {
        stem = b;
        through = {first[0], first[1]};
    } else {
        return kRefused;
    }
    // The through line the stem meets first: its crossing with the stem's second line
    // lies nearer the stem's outer end.
    seg_rec t = through[0];
    if (through.size() == 2) {
        seg_point x0{}, x1{};
        const bool ok0 = seg_line_cross(stem[1].inner, stem[1].outer, first_end(through[0]), second_end(through[0]), &x0) == 0;
        const bool ok1 = seg_line_cross(stem[1].inner, stem[1].outer, first_end(through[1]), second_end(through[1]), &x1) == 0;
        if (!ok0 && !ok1) return kRefused;
        // If only one through line gives a crossing, that one is taken; at equal distance the
        // first stays.
        if (!ok0 || (ok1 && distance(x1, stem[1].outer) < distance(x0, stem[1].outer))) t = through[1];
    }
    seg_point x[2];
    // The crossing must lie on the through line but not on the stem, so a stem that stops short is
    // extended and one that runs past is shortened.
    for (int i = 0; i < 2; ++i)
        if (seg_line_cross(stem[i].inner, stem[i].outer, first_end(t), second_end(t), &x[i]) != 0 || !on_segment(x[i], t))
            return kRefused;
    object_id found = 0;
    // The through line is looked up before the stem is touched, so a missing one is refused with
    // nothing changed.
    if (wall_find_segment(t, &found) < 0) return kRefused;
    for (int i = 0; i < 2; ++i) {
        wall_line l = stem[i];
        l.inner = x[i];
        if (wall_set_segment(stem[i].s, with_inner(l), mode) != 0) return kFail;
    }
    if (open && wall_cut_segment(t, x[0], x[1]) != 0) return kFail;
    return 0;
}
