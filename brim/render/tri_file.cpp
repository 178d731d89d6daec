// The triangulation pass: polygon file in, triangle file out.
#include "render/tri_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/view_map.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "lumerk.h"
#include "render/shade_settings.h"

namespace {

// Turns the polygons of the polygon file into records of the triangle file in one sequential pass.
// triangulate_polygons fills a tri_setup once from the render pass, the view and the settings,
// then hands each polygon it reads to component_from_polygon or screen_from_polygon, depending on
// the form. Both take whole-unit coordinates from make_working and cut opaque faces with
// face_triangles. Counts and component heads are known only after the loop, so they are written by
// seeking back to the front of the file. Failures travel up as negative codes and end the pass.
constexpr int kMsgMemory = 6511, kMsgDisk = 6512, kMsgTriangulate = 6514, kMsgComponents = 6516,
              kMsgCreating = 6517;

int32_t rnd(double v) { return geo_round(v); }

// One polygon in whole units. The normal, point and flip are set only for faces and stay zero for
// line sets.
struct working {
    std::vector<int32_t> x, y, d;
    double normal[3] = {0, 0, 0}, point[3] = {0, 0, 0};
    int flip = 0;
};

// Reads a polygon's coordinates into whole units with the depth normalised.
void make_working(const polygon& p, const tri_setup& s, working& w) {
    const int n = p.rec.count;
    // The plane is taken from the raw coordinates, before rounding and depth normalising, because
    // face_normal undoes the perspective with the view frame's own values.
    if (p.rec.kind == kKindFace3d) face_normal(s.frame, p.x.data(), p.y.data(), p.d.data(), n, w.normal, w.point, &w.flip);
    w.x.resize(n), w.y.resize(n), w.d.resize(n);
    for (int i = 0; i < n; ++i) {
        w.x[i] = rnd(p.x[i]);
        w.y[i] = rnd(p.y[i]);
        w.d[i] = rnd(s.norm.apply(p.d[i]));
    }
}

// The triangles of an opaque face in whole units, its holes cut out.
int face_triangles(const polygon& p, const tri_setup& s, working& w, std::vector<int_tri>& tris,
                   std::vector<hl_edge>& edges, int index) {
    const int n = p.rec.count;
    if (s.holes) {
        // The hole search compares against w.d, so a copy of the record gets its depth box in the
        // same normalised units. The ends are sorted again so that min stays the smaller whatever
        // the mapping does to their order.
        poly_rec r = p.rec;
        const double lo = s.norm.apply(r.min[2]), hi = s.norm.apply(r.max[2]);
        r.min[2] = std::min(lo, hi), r.max[2] = std::max(lo, hi);
        return triangulate_face_with_holes(r, w.x.data(), w.y.data(), w.d.data(), n, w.point, w.normal, s.candidates,
                                           s.tolerance, tris, edges);
    }
    // This branch reports its own failure, which is why triangulate_polygons adds a memory message
    // only when holes are being cut.
    if (polygon_int_triangles(w.x.data(), w.y.data(), w.d.data(), n, tris) < 0) {
        char text[200];
        std::snprintf(text, sizeof text, " %s T #%d - %d", get_string(kMsgTriangulate), index, n);
        error_box(text);
        return kRenderMemory;
    }
    return int(tris.size());
}

void pixel_of(const tri_setup& s, double x, double y, int32_t* px, int32_t* py) {
    const int64_t upp = s.units_per_pixel > 0 ? s.units_per_pixel : 1;
    // Division to view pixels comes first and drops the fraction, then the stretch is applied.
    // With a left edge of 50 and 10 units per pixel, x = 1050 gives pixel 100, and a stretch of 2
    // makes it 200. The clamp lets callers narrow the result to 16 bits.
    int64_t ix = (int64_t(rnd(x)) - s.window[0]) / upp;
    int64_t iy = (int64_t(rnd(y)) - s.window[1]) / upp;
    if (s.stretch) ix = llround(double(ix) * s.stretch_x), iy = llround(double(iy) * s.stretch_y);
    *px = int32_t(std::clamp<int64_t>(ix, -32767, 32767));
    *py = int32_t(std::clamp<int64_t>(iy, -32767, 32767));
}

int16_t clamp16(double v) { return int16_t(std::clamp(v, -32767.0, 32767.0)); }

}  // namespace

// The shading form divides the depth range into 32766 steps so that depths fit a signed 16-bit
// word: a range of 65532 gives a scale of 2. The hidden-line form keeps depth as it is in a
// parallel view and relates it to the larger of the x and y extents in perspective.
double depth_scale(int form, bool perspective, const double min[3], const double max[3]) {
    double s;
    if (form == kFormShade) {
        s = (max[2] - min[2]) / 32766.0;
    } else if (!perspective) {
        s = 1.0;
    } else {
        const double range = std::max(max[0] - min[0], max[1] - min[1]);
        s = range > 0 ? std::fabs(max[2] - min[2]) / range : 0.0;
    }
    // A flat drawing has no depth range and would give 0, so 1 stands in for zero and non-finite
    // results.
    return (s == 0 || !std::isfinite(s)) ? 1.0 : s;
}

int component_from_polygon(const polygon& p, const tri_setup& s, hl_component& out) {
    // The caller reuses one component for the whole loop, so the previous polygon's lists must go
    // first. The planes list stays empty here.
    out.edges.clear(), out.tris.clear(), out.planes.clear();
    const int n = p.rec.count;
    comp_head& h = out.head;
    h = comp_head{};
    h.layer = p.rec.layer, h.style = p.rec.style, h.colour = p.rec.colour;
    const double lo = s.norm.apply(p.rec.min[2]), hi = s.norm.apply(p.rec.max[2]);
    // The head's box is ordered depth, x, y, while the polygon record has x, y, depth. It is
    // filled before the empty check, so a polygon without vertices still gets a valid head.
    h.min[0] = std::min(lo, hi), h.max[0] = std::max(lo, hi);
    h.min[1] = p.rec.min[0], h.min[2] = p.rec.min[1], h.max[1] = p.rec.max[0], h.max[2] = p.rec.max[1];
    if (n <= 0) return 0;
    working w;
    make_working(p, s, w);
    const bool face = p.rec.kind == kKindFace3d;
    // The outline goes in before the triangles because face_triangles may append further edges to
    // the same list when it cuts holes.
    polygon_edges(w.x.data(), w.y.data(), w.d.data(), p.flags.data(), face, n, out.edges);
    // Line sets, faces of another type and faces with fewer than three vertices keep their edges
    // but get no triangles.
    if (!face || p.rec.face_type != 0 || n < 3) return 0;
    std::vector<int_tri> tris;
    const int got = face_triangles(p, s, w, tris, out.edges, 0);
    if (got < 0) return got;
    for (const int_tri& t : tris) {
        hl_tri r;
        for (int i = 0; i < 3; ++i) r.d[i] = t.d[i], r.x[i] = t.x[i], r.y[i] = t.y[i];
        out.tris.push_back(r);
    }
    return 0;
}

int16_t shade_index(const tri_setup& s, const double normal[3], int flip, int16_t colour) {
    double b = s.light[0] * normal[0] + s.light[1] * normal[1] + s.light[2] * normal[2];
    // Reversing b for a normal with a negative third component makes the shade independent of the
    // face's winding. A set flip, meaning perspective mapping reversed the winding, turns it once
    // more.
    if (normal[2] < 0) b = -b;
    if (flip) b = -b;
    const int c = std::max(s.shades, 1);
    int shade;
    // A range of 90 spreads the shades over b from 0 to 1 and gives faces turned from the light
    // shade 1; otherwise they cover -1 to 1. With 18 shades and b = 0, the first gives 1 and the
    // second int(17 / 2 + 1.5) = 10.
    if (s.range == 90)
        shade = std::max(1, int(b * (c - 1) + 1.5));
    else
        shade = int((c - 1) * (b + 1) / 2 + 1.5);
    shade = std::clamp(shade, 1, c);
    // Each used colour owns a block of c palette entries, counted from 1. Shade 10 of colour
    // number 2 with 18 shades is 10 + 18 = 28. Colours out of range or without a number fall back
    // to the first block.
    const int number = (colour >= 0 && colour < 256 && s.colour_number[colour] > 0) ? s.colour_number[colour] : 1;
    return int16_t(std::min(shade + c * (number - 1), 32767));
}

int screen_from_polygon(const polygon& p, const tri_setup& s, std::vector<screen_tri>& tris,
                        std::vector<uint8_t>& lines, int32_t* line_count) {
    const int n = p.rec.count;
    if (n <= 0) return 0;
    working w;
    make_working(p, s, w);
    if (p.rec.kind == kKindLineset3d) {
        const int c = std::max(s.shades, 1);
        const int number =
            (p.rec.colour >= 0 && p.rec.colour < 256 && s.colour_number[p.rec.colour] > 0) ? s.colour_number[p.rec.colour] : 1;
        // Lines take the last shade of their colour's block, so number 2 with 18 shades gives 36.
        const int16_t index = int16_t(std::min(number * c, 32767));
        std::vector<std::array<int16_t, 4>> record;
        // Ends the current polyline: a 12-byte head with box, palette index and vertex count, then
        // 8 bytes per vertex. An empty record writes nothing, so it can be called at every
        // possible break.
        auto flush = [&] {
            if (record.empty()) return;
            int16_t lo_x = 32767, lo_y = 32767, hi_x = -32767, hi_y = -32767;
            for (auto& v : record) {
                lo_x = std::min(lo_x, v[0]), hi_x = std::max(hi_x, v[0]);
                lo_y = std::min(lo_y, v[1]), hi_y = std::max(hi_y, v[1]);
            }
            std::vector<uint8_t> b(12 + 8 * record.size());
            le_out o{b.data()};
            o.i16(lo_x), o.i16(lo_y), o.i16(hi_x), o.i16(hi_y), o.i16(index), o.i16(int16_t(record.size()));
            for (auto& v : record) o.i16(v[0]), o.i16(v[1]), o.i16(v[2]), o.i16(v[3]);
            lines.insert(lines.end(), b.begin(), b.end());
            ++*line_count;
            record.clear();
        };
        auto vertex = [&](int32_t x, int32_t y, double depth) {
            int32_t px, py;
            pixel_of(s, x, y, &px, &py);
            record.push_back({int16_t(std::max(px, 0)), int16_t(py), clamp16(depth), 0});
        };
        for (int j = 1; j < n; ++j) {
            // A flag of 1 means that no line is drawn from the previous vertex to this one, so the
            // polyline ends here.
            if (p.flags[j] == 1) {
                flush();
                continue;
            }
            int32_t x1 = w.x[j - 1], y1 = w.y[j - 1], x2 = w.x[j], y2 = w.y[j];
            if (clip_segment_to_view_inplace(&x1, &y1, &x2, &y2) == 0) {
                flush();
                continue;
            }
            const double len = std::hypot(double(w.x[j]) - w.x[j - 1], double(w.y[j]) - w.y[j - 1]);
            // Depth at a clipped end is interpolated along the unclipped segment. If depth runs
            // from 10 to 30 over a length of 100 and clipping moves the start by 25, t is 0.25 and
            // the depth 15. A segment without length uses its first depth.
            auto depth_at = [&](int32_t x, int32_t y) {
                if (len == 0) return double(w.d[j - 1]);
                const double t = std::hypot(double(x) - w.x[j - 1], double(y) - w.y[j - 1]) / len;
                return w.d[j - 1] + t * (double(w.d[j]) - w.d[j - 1]);
            };
            const bool start_moved = x1 != w.x[j - 1] || y1 != w.y[j - 1];
            // A moved start no longer joins the previous vertex, so a new polyline has to begin
            // there. Otherwise the start is already in the record as the last end point, unless
            // the record is empty.
            if (start_moved) flush();
            if (record.empty()) vertex(x1, y1, depth_at(x1, y1));
            vertex(x2, y2, depth_at(x2, y2));
            // The line leaves the view here, so the next segment must not be joined to this point.
            if (x2 != w.x[j] || y2 != w.y[j]) flush();
        }
        flush();
        return 0;
    }
    if (p.rec.kind != kKindFace3d || p.rec.face_type != 0 || n < 3) return 0;
    std::vector<int_tri> it;
    std::vector<hl_edge> edges;
    const int got = face_triangles(p, s, w, it, edges, 0);
    // With holes a failure stops the pass; without them the face is left out and the pass goes on.
    if (got < 0) return s.holes ? got : 0;
    const int16_t index = shade_index(s, w.normal, w.flip, p.rec.colour);
    for (const int_tri& t : it) {
        screen_tri st{};
        int32_t px[3], py[3];
        for (int i = 0; i < 3; ++i) pixel_of(s, t.x[i], t.y[i], &px[i], &py[i]);
        const double ax = px[1] - px[0], ay = py[1] - py[0], ad = double(t.d[1]) - t.d[0];
        const double bx = px[2] - px[0], by = py[2] - py[0], bd = double(t.d[2]) - t.d[0];
        const double c[3] = {ay * bd - ad * by, ad * bx - ax * bd, ax * by - ay * bx};
        // The cross product includes depth, so only triangles that shrink to a line or a point in
        // pixels and depth together are dropped. One seen edge-on that still spans depth is kept.
        if (std::fabs(c[0]) < 0.01 && std::fabs(c[1]) < 0.01 && std::fabs(c[2]) < 0.01) continue;
        st.min_x = int16_t(std::min({px[0], px[1], px[2]}));
        st.max_x = int16_t(std::max({px[0], px[1], px[2]}));
        st.min_y = int16_t(std::min({py[0], py[1], py[2]}));
        st.max_y = int16_t(std::max({py[0], py[1], py[2]}));
        st.index = index;
        for (int i = 0; i < 3; ++i) st.v[i][0] = int16_t(px[i]), st.v[i][1] = int16_t(py[i]), st.v[i][2] = clamp16(t.d[i]);
        tris.push_back(st);
    }
    return 0;
}

int triangulate_polygons(int form, scratch_file& tri, scratch_file& poly) {
    const render_pass& pass = render_pass_state();
    tri_setup s;
    s.form = form;
    const bool perspective = cur_krv != nullptr && cur_krv->projection == 0;
    const double scale = depth_scale(form, perspective, pass.min, pass.max);
    s.norm = depth_norm{pass.min[2], scale, perspective};
    s.frame = view_frame_current();
    s.tolerance = hole_tolerance(scale);
    if (form == kFormShade && cur_krv != nullptr && cur_settings != nullptr) {
        const shade_settings ss = shade_settings_get();
        // The light is turned by the view's orientation into the same axes as the face normals,
        // which shade_index relies on.
        const double l[4] = {ss.light[0], ss.light[1], ss.light[2], 1.0};
        double out[4];
        mat4_transform_row(l, &cur_krv->orient[0][0], out);
        s.light[0] = out[0], s.light[1] = out[1], s.light[2] = out[2];
        s.shades = ss.shades;
        s.range = ss.range;
        for (int i = 0; i < 256; ++i) s.colour_number[i] = pass.colour_used[i];
        for (int i = 0; i < 4; ++i) s.window[i] = cur_krv->world[i];
        s.units_per_pixel = cur_krv->int_scale > 0 ? cur_krv->int_scale : 1;
        // Pixels are worked out at view size and then scaled to the render size: a view 640 wide
        // rendered at 1280 gets stretch_x = 2. A view without a size is not stretched.
        if (ss.width != cur_krv->width || ss.height != cur_krv->height) {
            s.stretch = cur_krv->width > 0 && cur_krv->height > 0;
            if (s.stretch) s.stretch_x = double(ss.width) / cur_krv->width, s.stretch_y = double(ss.height) / cur_krv->height;
        }
    }
    poly_head ph;
    if (!poly_head_read(poly, ph)) {
        error_box(get_string(kMsgDisk));
        return kRenderFail;
    }
    if (ph.holes == 1) {
        s.holes = true;
        // Collecting the candidates reads through the polygons, so the file must go back to just
        // after its head before the main loop reads them in order.
        if (coplanar_candidates_collect(poly, ph.count, s.frame, s.norm, s.candidates) < 0 ||
            !scratch_seek(poly, kPolyHeadBytes)) {
            error_box(get_string(kMsgDisk));
            return kRenderFail;
        }
    }
    const int32_t count = std::max(ph.count, 0);
    std::vector<comp_head> heads;
    uint32_t data_at = 0;
    if (form == kFormHidden) {
        tri_head th{};
        th.count = count;
        th.scale = scale;
        if (cur_krv != nullptr) {
            for (int i = 0; i < 4; ++i) th.window[i] = cur_krv->world[i];
            th.window[0] = cur_krv->world[kWorldLeft], th.window[1] = cur_krv->world[kWorldBottom];
            th.window[2] = cur_krv->world[kWorldRight], th.window[3] = cur_krv->world[kWorldTop];
        }
        // The sum is taken in 64 bits because two large window edges could overflow 32.
        th.centre[0] = int32_t((int64_t{th.window[0]} + th.window[2]) / 2);
        th.centre[1] = int32_t((int64_t{th.window[1]} + th.window[3]) / 2);
        uint8_t b[kTriHeadBytes];
        tri_head_put(th, b);
        // Zeros hold the place of the component heads, which precede the component data but are
        // complete only after the loop.
        const std::vector<uint8_t> zeros(size_t(count) * kCompHeadBytes, 0);
        if (!scratch_seek(tri, 0) || !scratch_write(tri, b, sizeof b) || !scratch_write(tri, zeros.data(), zeros.size())) {
            error_box(get_string(kMsgDisk));
            return kRenderFail;
        }
        heads.resize(size_t(count));
        data_at = uint32_t(kTriHeadBytes + zeros.size());
    }
    std::vector<uint8_t> lines;
    int32_t line_count = 0, tri_count = 0;
    polygon p;
    hl_component c;
    std::vector<screen_tri> st;
    std::vector<uint8_t> b;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && i % 100 == 0) {
            char text[160];
            std::snprintf(text, sizeof text, "%s %ld", get_string(kMsgCreating), long(i + 1));
            status_msg(text);
        }
        if (!polygon_read(poly, p)) {
            error_box(get_string(kMsgDisk));
            return kRenderFail;
        }
        if (form == kFormShade) {
            st.clear();
            // Screen triangles are written at the file's current position, so the caller must
            // leave it just after the shading head. Line records are gathered in memory because
            // they follow the last triangle.
            const int r = screen_from_polygon(p, s, st, lines, &line_count);
            if (r == kRenderMemory) error_box(get_string(kMsgMemory));
            if (r < 0) return r;
            b.resize(st.size() * kScreenTriBytes);
            for (size_t k = 0; k < st.size(); ++k) screen_tri_put(st[k], b.data() + k * kScreenTriBytes);
            if (!b.empty() && !scratch_write(tri, b.data(), b.size())) {
                error_box(get_string(kMsgDisk));
                return kRenderFail;
            }
            tri_count += int32_t(st.size());
            continue;
        }
        const int r = component_from_polygon(p, s, c);
        if (r == kRenderMemory && s.holes) error_box(get_string(kMsgMemory));
        if (r < 0) return r;
        heads[i] = c.head;
        // A component record holds its number from 1, the triangle and edge counts, the edges, the
        // triangles, and one plane slot per triangle. The slots are not written below and stay
        // zero from this assign.
        b.assign(kCountRecBytes + c.edges.size() * kEdgeBytes + c.tris.size() * (kTriBytes + kPlaneBytes), 0);
        le_out o{b.data()};
        o.i32(i + 1), o.i32(int32_t(c.tris.size())), o.i32(int32_t(c.edges.size()));
        for (const hl_edge& e : c.edges) edge_put(e, o.p), o.p += kEdgeBytes;
        for (const hl_tri& t : c.tris) tri_put(t, o.p), o.p += kTriBytes;
        if (!scratch_write(tri, b.data(), b.size())) {
            error_box(get_string(kMsgDisk));
            return kRenderFail;
        }
        data_at += uint32_t(b.size());
    }
    {
        char text[160];
        std::snprintf(text, sizeof text, "%ld %s", long(count), get_string(kMsgComponents));
        status_msg(text);
    }
    if (form == kFormHidden) {
        std::vector<uint8_t> hb(heads.size() * kCompHeadBytes);
        for (size_t k = 0; k < heads.size(); ++k) comp_head_put(heads[k], hb.data() + k * kCompHeadBytes);
        // Overwrites the zeros reserved before the loop; the head count must equal the reserved
        // count, or component data would be hit.
        if (!scratch_seek(tri, kTriHeadBytes) || (!hb.empty() && !scratch_write(tri, hb.data(), hb.size())) ||
            !scratch_flush(tri)) {
            error_box(get_string(kMsgDisk));
            return kRenderFail;
        }
        return 0;
    }
    shade_head sh{};
    uint8_t hb[kShadeHeadBytes];
    // The existing head is read back so that only the counts and limits change and its other
    // fields survive.
    if (!scratch_seek(tri, 0) || !scratch_read(tri, hb, sizeof hb)) {
        error_box(get_string(kMsgDisk));
        return kRenderFail;
    }
    shade_head_get(hb, sh);
    sh.triangles = tri_count;
    sh.lines = line_count;
    int32_t lx = 0, ly = 0;
    // The limits are the pixel position of the window's upper right corner, with the same stretch
    // as the triangles.
    if (cur_krv != nullptr) pixel_of(s, cur_krv->world[kWorldRight], cur_krv->world[kWorldTop], &lx, &ly);
    sh.limit_x = int16_t(lx), sh.limit_y = int16_t(ly);
    shade_head_put(sh, hb);
    // The lines start right behind the triangles, so this offset depends on tri_count matching the
    // records written. The head goes out after them.
    const uint32_t end = kShadeHeadBytes + uint32_t(tri_count) * kScreenTriBytes;
    if (!scratch_seek(tri, end) || (!lines.empty() && !scratch_write(tri, lines.data(), lines.size())) ||
        !scratch_seek(tri, 0) || !scratch_write(tri, hb, sizeof hb) || !scratch_flush(tri)) {
        error_box(get_string(kMsgDisk));
        return kRenderFail;
    }
    return 0;
}
