// The drawings of the drawer tests.
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "store/store.h"

namespace scene {

namespace {

// Leaves the pen's colour, style and weight in the current settings, where they stay after the
// call. The layer is not set here: commit and the line set builders take it as an argument, and
// face puts it in the settings itself.
void use(const pen& p) {
    cur_settings->current_color = p.colour;
    cur_settings->current_style = p.style;
    cur_settings->current_weight = p.weight;
}

// Begins, appends and commits one record with its reference point.
object_id commit(const pen& p, int kind, int page_kind, xyz at, const void* data, int size) {
    use(p);
    // No store call below takes the reference point as an argument, so it is set here before
    // obj_begin.
    app->current_point[0] = at[0];
    app->current_point[1] = at[1];
    app->current_point[2] = at[2];
    const int32_t t = obj_begin(kind, p.layer, page_kind);
    if (t == kStoreOff) return kStoreOff;
    // An object of no data, such as a node, skips the append; an append that takes fewer bytes
    // than asked counts as a failure.
    if (size > 0 && obj_add_data(t, data, size) != size) return kStoreOff;
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0) return kStoreOff;
    return id;
}

// The copy works at any byte offset, with no need for the buffer to be aligned for a double.
void put_f64(uint8_t* p, double v) { std::memcpy(p, &v, sizeof v); }

// The box of a master's members.
std::array<int32_t, 4> members_box(object_id master_id) {
    // Reads back the layout that master writes: the name area's length at byte 4, the member count
    // at byte 6, the name area from byte 8, then the member ids of four bytes each.
    object_header* m = record(master_id);
    const uint8_t* d = obj_data(m);
    const int16_t name_area = get_le16(d + 4), count = get_le16(d + 6);
    // The box starts inside out, so the first member found sets all four sides.
    std::array<int32_t, 4> b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
        const object_header* r = record(get_le32(d + 8 + name_area + 4 * i));
        if (r == nullptr) continue;
        b[0] = std::min(b[0], r->x1), b[1] = std::min(b[1], r->y1);
        b[2] = std::max(b[2], r->x2), b[3] = std::max(b[3], r->y2);
    }
    return b;
}

}  // namespace

// Any result of obj_locate but 0 becomes null, so callers test the pointer and need no status.
object_header* record(object_id id) {
    object_header* r = nullptr;
    return obj_locate(id, &r) == 0 ? r : nullptr;
}

// Needs at least one point: the first opens the set and each later one is drawn to.
object_id lineset(const pen& p, const std::vector<xy>& points, bool filled) {
    use(p);
    if (lineset_begin(points[0][0], points[0][1], p.layer, p.style, p.weight, "") != 0) return kStoreOff;
    for (size_t i = 1; i < points.size(); ++i)
        if (lineset_add_vertex(kPenDraw, points[i][0], points[i][1]) == kBuildNone) return kStoreOff;
    const object_id id = lineset_end(1, 0);
    // The fill mark goes on the finished record, which can be looked up only by the id that
    // lineset_end gives.
    if (filled && record(id)) record(id)->spare2 = 1;
    return id;
}

// Moves needs one entry fewer than points. With points A, B, C, D and moves false, true, false, it
// draws A to B, lifts the pen to C and draws C to D.
object_id lineset_moves(const pen& p, const std::vector<xy>& points, const std::vector<bool>& moves) {
    use(p);
    if (lineset_begin(points[0][0], points[0][1], p.layer, p.style, p.weight, "") != 0) return kStoreOff;
    for (size_t i = 1; i < points.size(); ++i)
        if (lineset_add_vertex(moves[i - 1] ? kPenMove : kPenDraw, points[i][0], points[i][1]) == kBuildNone)
            return kStoreOff;
    return lineset_end(1, 0);
}

// Writes the record's bytes itself and commits them, because commit takes a page kind and
// lineset_begin has no argument for one.
object_id member_lineset(const pen& p, const std::vector<xy>& points, int page_kind) {
    // Four bytes of head and twelve for each vertex after the first: five points make 4 + 12 * 4 =
    // 52 bytes.
    std::vector<uint8_t> d(4 + 12 * (points.size() - 1));
    lineset_data_write({static_cast<int16_t>(points.size() - 1), 0}, d.data());
    // Offsets count from the first point, not from the vertex before. From {-10, -10}, the
    // vertices {110, -10} and {110, 50} become {120, 0} and {120, 60}.
    for (size_t i = 1; i < points.size(); ++i)
        vertex_offset_write({points[i][0] - points[0][0], points[i][1] - points[0][1], 0}, d.data() + 4 + 12 * (i - 1));
    return commit(p, KIND_LINESET, page_kind, {points[0][0], points[0][1], 0}, d.data(), static_cast<int>(d.size()));
}

object_id circle(const pen& p, int32_t cx, int32_t cy, int32_t r, bool filled, int page_kind) {
    uint8_t d[4];
    circle_data_write({r}, d);
    const object_id id = commit(p, KIND_CIRCLE, page_kind, {cx, cy, 0}, d, sizeof d);
    if (filled && record(id)) record(id)->spare2 = 1;
    return id;
}

// The start and end go into the record as given, in the same coordinates as the centre, unlike the
// offsets of member_lineset.
object_id arc(const pen& p, int32_t cx, int32_t cy, int32_t r, xy start, xy end, bool filled, int page_kind) {
    uint8_t d[sizeof(arc_data)];
    arc_data_write({r, start[0], start[1], end[0], end[1]}, d);
    const object_id id = commit(p, KIND_ARC, page_kind, {cx, cy, 0}, d, sizeof d);
    if (filled && record(id)) record(id)->spare2 = 1;
    return id;
}

object_id ellipse(const pen& p, int32_t cx, int32_t cy, xy axis1, xy axis2, xy start, xy end, int page_kind) {
    uint8_t d[sizeof(ellipse_data)];
    ellipse_data_write({{axis1[0], axis1[1], 0}, {axis2[0], axis2[1], 0}, {start[0], start[1], 0}, {end[0], end[1], 0}},
                       d);
    const object_id id = commit(p, KIND_ELLIPSE, page_kind, {cx, cy, 0}, d, sizeof d);
    // The store measures ellipses by their axis ends: the box of the whole ellipse.
    if (object_header* r = record(id)) {
        // Each half side is the larger distance of the two axis ends from the centre. Centre 680,
        // 440 with ends {760, 480} and {660, 480} gives rx 80 and ry 40, so the box runs from 600,
        // 400 to 760, 480. The start and end points do not narrow it.
        const int32_t rx = static_cast<int32_t>(std::max(std::abs(axis1[0] - cx), std::abs(axis2[0] - cx)));
        const int32_t ry = static_cast<int32_t>(std::max(std::abs(axis1[1] - cy), std::abs(axis2[1] - cy)));
        r->x1 = cx - rx, r->y1 = cy - ry, r->x2 = cx + rx, r->y2 = cy + ry;
    }
    return id;
}

object_id text(const pen& p, int32_t x, int32_t y, const std::string& s, int32_t size, int16_t angle, int16_t hjust,
               int16_t vjust, int page_kind) {
    // Four bytes of size and seven words of two bytes make the 18 before the string; the extra
    // byte stays 0 and ends it.
    std::vector<uint8_t> d(18 + s.size() + 1, 0);
    put_le32(d.data(), size);
    const int16_t words[7] = {0, angle, 100, hjust, vjust, 0, 45};  // spacing .. slant
    for (int i = 0; i < 7; ++i) put_le16(d.data() + 4 + 2 * i, words[i]);
    std::memcpy(d.data() + 18, s.c_str(), s.size());
    return commit(p, KIND_TEXT, page_kind, {x, y, 0}, d.data(), static_cast<int>(d.size()));
}

object_id node(const pen& p, int32_t x, int32_t y) { return commit(p, KIND_NODE, 0, {x, y, 0}, nullptr, 0); }

object_id master(int page_kind, const std::string& name, const std::vector<object_id>& members) {
    const bool symbol = page_kind == 2000;
    // Only a symbol master has a name area: the name and its closing zero, rounded up to four
    // bytes and held to 16. "MARK" needs 5 bytes and gets 8.
    const int16_t name_area = symbol ? static_cast<int16_t>(std::min<size_t>((name.size() + 1 + 3) / 4 * 4, 16)) : 0;
    std::vector<uint8_t> d(8 + name_area + 4 * members.size(), 0);
    put_le16(d.data() + 4, name_area);
    put_le16(d.data() + 6, static_cast<int16_t>(members.size()));
    // Stopping one byte short of the area keeps the closing zero, so a long name is cut to 15
    // characters.
    if (symbol) std::memcpy(d.data() + 8, name.c_str(), std::min<size_t>(name.size(), name_area - 1));
    for (size_t i = 0; i < members.size(); ++i) put_le32(d.data() + 8 + name_area + 4 * i, members[i]);
    const object_id id = commit(pen{0, 0, 0, 0}, KIND_MASTER, page_kind, {0, 0, 0}, d.data(), static_cast<int>(d.size()));
    // The box can be taken only after the commit, since members_box reads the member ids back from
    // the stored record.
    if (object_header* r = record(id)) {
        const auto b = members_box(id);
        r->x1 = b[0], r->y1 = b[1], r->x2 = b[2], r->y2 = b[3];
    }
    return id;
}

// The master must be built first, as its members' boxes give this one. Nested symbols work because
// the inner instance already has its placed box on its record when the outer master is measured.
object_id instance(const pen& p, int16_t kind, object_id master_id, int32_t x, int32_t y, double sx, double sy,
                   double angle, int page_kind) {
    std::vector<uint8_t> d(64, 0);
    put_f64(d.data(), sx);
    put_f64(d.data() + 8, sy);
    put_f64(d.data() + 16, 1.0);
    put_f64(d.data() + 24, angle);
    put_le32(d.data() + 48, master_id);
    const object_id id = commit(p, kind, page_kind, {x, y, 0}, d.data(), static_cast<int>(d.size()));
    object_header* r = record(id);
    if (r == nullptr) return id;
    r->color = p.colour;
    // The box of the master's box placed: scaled, turned and moved to the insertion point.
    const auto b = members_box(master_id);
    const double c = cos_deg(angle), s = sin_deg(angle);
    int32_t lo[2] = {INT32_MAX, INT32_MAX}, hi[2] = {INT32_MIN, INT32_MIN};
    // Bit 0 of i picks the x side and bit 1 the y side. All four corners are needed, as a turn or
    // a negative scale can make any of them the outermost. A box 0, 0 to 60, 60 turned by 90
    // degrees at 100, 100 covers 40, 100 to 100, 160.
    for (int i = 0; i < 4; ++i) {
        const double px = ((i & 1) ? b[2] : b[0]) * sx, py = ((i & 2) ? b[3] : b[1]) * sy;
        const int32_t qx = x + geo_round(px * c - py * s), qy = y + geo_round(px * s + py * c);
        lo[0] = std::min(lo[0], qx), lo[1] = std::min(lo[1], qy);
        hi[0] = std::max(hi[0], qx), hi[1] = std::max(hi[1], qy);
    }
    r->x1 = lo[0], r->y1 = lo[1], r->x2 = hi[0], r->y2 = hi[1];
    return id;
}

object_id lineset3d(const pen& p, const std::vector<xyz>& points) {
    use(p);
    if (lineset3d_begin(points[0].data(), p.layer, p.style, p.weight, "") != 0) return kStoreOff;
    for (size_t i = 1; i < points.size(); ++i)
        if (lineset3d_add_vertex(kPenDraw, points[i].data()) == kBuildNone) return kStoreOff;
    return lineset3d_end(1, 0);
}

// Needs at least two points, because face3d_begin takes the first two together; the loop adds the
// rest from the third.
object_id face(const pen& p, const std::vector<xyz>& points, int16_t face_type) {
    use(p);
    // The face builder has no layer or type argument, so both go through the settings and stay set
    // afterwards.
    cur_settings->active_layer = p.layer;
    cur_settings->face_type = face_type;
    if (face3d_begin(points[0].data(), points[1].data(), kPenDraw) != 0) return kStoreOff;
    for (size_t i = 2; i < points.size(); ++i) {
        const object_id r = face3d_add_vertex(kPenDraw, points[i].data());
        if (r == kBuildNone || r == kBuildRefused) return kStoreOff;
    }
    return face3d_end(1);
}

}  // namespace scene
