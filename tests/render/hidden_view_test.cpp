// Polygons of a 3D view and hidden-line removal over them: clipping at each plane of a
// perspective view, the pen of line sets, a box seen from a corner, lines in front of
// and behind a face, and the same result with and without the grid of boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../display/display_fixture.h"
#include "core/settings_record.h"
#include "display/proj3d.h"
#include "display/view3d_orient.h"
#include "render/hidden_line.h"
#include "render/poly_file.h"
#include "render/tri_file.h"

namespace {

using pt = std::array<int32_t, 3>;

// Turns polygons given in model coordinates into a hidden-line scene and measures which parts of
// their lines stay visible. A test calls look first, because projection, clipping and depth depend
// on the current view. make then clips and projects points into a polygon, scene_of puts the
// polygons on one depth scale and computes their planes, and visible collects the pieces that the
// visibility run reports. shown compares those pieces with a model edge projected through the same
// view, so the view must not change between make and shown.
class HiddenView : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
    }
    void TearDown() override {
        app->mode_3d = 0;
        DisplayTest::TearDown();
    }
    // Aims the current view at the origin from station; kind 0 is the perspective view. The eye,
    // focal point, up vector and cone are stored in the view before view_look_at is called.
    void look(pt station, std::array<double, 3> up, int16_t kind) {
        const int32_t focal[3] = {0, 0, 0};
        krv* v = cur_krv;
        for (int i = 0; i < 3; ++i) v->eye[i] = station[i], v->focal[i] = 0, v->up[i] = up[i];
        v->cone = 60;
        v->plane_adjust = 1;
        // A failed ASSERT in this helper returns from look only; the test that called it carries
        // on.
        ASSERT_EQ(view_look_at(station.data(), focal, up.data(), 0), 0);
        // -1 is neither of the kinds used here, so the new kind is set from a value that cannot
        // equal it.
        v->projection = -1;
        view_set_projection_kind(kind, 1);
        // The window shows the whole scene.
        view_set_scale_centre(4.0, 0, 0);
    }
    polygon make(const std::vector<pt>& points, bool face, int16_t face_type = 0,
                 const std::vector<int16_t>* pens = nullptr) {
        polygon p;
        std::vector<std::array<int32_t, 3>> pts(points.begin(), points.end());
        // When nothing is left of the points, the polygon goes back without kind, colour or
        // limits. Callers recognise it by a count of 0, as scene_of does.
        if (!polygon_from_points(pts, pens, face, p)) return p;
        p.rec.kind = face ? kKindFace3d : kKindLineset3d;
        p.rec.face_type = face_type;
        p.rec.colour = 1;
        for (int k = 0; k < 3; ++k) {
            double lo = 1e300, hi = -1e300;  // the record is packed: no reference to its fields
            // The limits of a polygon are ordered x, y, depth, so index 2 is the depth that
            // scene_of relies on. They come from the clipped and projected points, not from the
            // model points passed in.
            const std::vector<double>& a = k == 0 ? p.x : k == 1 ? p.y : p.d;
            for (double v : a) lo = std::min(lo, v), hi = std::max(hi, v);
            p.rec.min[k] = lo, p.rec.max[k] = hi;
        }
        return p;
    }
    // The hidden-line scene of polygons, as triangulation would write it.
    hl_scene scene_of(const std::vector<polygon>& polys) {
        // The limits start inverted so that the first polygon replaces them. They must span all
        // the polygons before any is converted, because one depth scale serves the whole scene.
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const polygon& p : polys)
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], double(p.rec.min[k])), hi[k] = std::max(hi[k], double(p.rec.max[k]));
        const bool persp = cur_krv->projection == 0;
        tri_setup s;
        // Depths are measured from lo[2], the least depth of the scene, and the scale depends on
        // whether the view is a perspective one.
        s.norm = depth_norm{lo[2], depth_scale(kFormHidden, persp, lo, hi), persp};
        s.frame = view_frame_current();
        hl_scene scene;
        scene.head.scale = s.norm.scale;
        for (const polygon& p : polys) {
            if (p.rec.count == 0) continue;
            hl_component c;
            EXPECT_EQ(component_from_polygon(p, s, c), 0);
            scene.comps.push_back(c);
        }
        // The planes are computed from the finished components, so this comes after the loop and
        // before any visibility run.
        scene_planes(scene);
        return scene;
    }
    // With indexed true the run uses the grid of boxes, otherwise it compares every pair. Pieces
    // are gathered in the order reported, without the component they came from.
    std::vector<hl_piece> visible(const hl_scene& scene, bool indexed = true) {
        std::vector<hl_piece> out;
        EXPECT_EQ(hidden_visibility_run(
                      scene, indexed, [&](const comp_head&, const hl_piece& p) { out.push_back(p); }, nullptr),
                  0);
        return out;
    }
    std::array<double, 2> at(pt p) {
        int32_t x, y;
        EXPECT_EQ(view_project_3d_point(p.data(), &x, &y), 0);
        return {double(x), double(y)};
    }
    // How much of the projected segment a b the pieces cover (0 to 1).
    double shown(const std::vector<hl_piece>& pieces, pt a, pt b) {
        // Pieces are matched by position alone, whichever polygon they belong to, and their shares
        // are added without merging overlaps. An edge drawn once by each of two faces therefore
        // gives 2, not 1.
        const auto pa = at(a), pb = at(b);
        // a and b must project to different points, since len is a divisor below.
        const double dx = pb[0] - pa[0], dy = pb[1] - pa[1], len = std::hypot(dx, dy);
        double covered = 0;
        for (const hl_piece& p : pieces) {
            // The cross product divided by the length is the distance from the line through a and
            // b. Both ends of a piece must lie within 2 units of it to count.
            auto off = [&](double x, double y) { return std::fabs((x - pa[0]) * dy - (y - pa[1]) * dx) / len; };
            if (off(p.x1, p.y1) > 2 || off(p.x2, p.y2) > 2) continue;
            auto along = [&](double x, double y) { return ((x - pa[0]) * dx + (y - pa[1]) * dy) / (len * len); };
            // Positions along the edge, 0 at a and 1 at b. A piece may run either way, hence the
            // swap.
            double t1 = along(p.x1, p.y1), t2 = along(p.x2, p.y2);
            if (t1 > t2) std::swap(t1, t2);
            // Only the part between a and b counts: a piece from -0.2 to 0.3 adds 0.3, while one
            // from 1.2 to 1.5 gives 1 - 1.2 = -0.2, which is raised to 0.
            covered += std::max(0.0, std::min(t2, 1.0) - std::max(t1, 0.0));
        }
        return covered;
    }
    // Opposite faces list their corners in the same turn, so the six are not all wound outward.
    // Each edge of the box belongs to two faces and enters the scene twice.
    std::vector<polygon> box(int32_t lo, int32_t hi) {
        const std::vector<std::vector<pt>> faces = {
            {{lo, lo, lo}, {hi, lo, lo}, {hi, hi, lo}, {lo, hi, lo}}, {{lo, lo, hi}, {hi, lo, hi}, {hi, hi, hi}, {lo, hi, hi}},
            {{lo, lo, lo}, {hi, lo, lo}, {hi, lo, hi}, {lo, lo, hi}}, {{lo, hi, lo}, {hi, hi, lo}, {hi, hi, hi}, {lo, hi, hi}},
            {{lo, lo, lo}, {lo, hi, lo}, {lo, hi, hi}, {lo, lo, hi}}, {{hi, lo, lo}, {hi, hi, lo}, {hi, hi, hi}, {hi, lo, hi}},
        };
        std::vector<polygon> out;
        for (const auto& f : faces) out.push_back(make(f, true));
        return out;
    }
};

// A face reaching past each plane of a perspective view keeps only what lies inside,
// with the cut edges flagged as clipping edges.
TEST_F(HiddenView, PerspectiveClipsAtEachPlane) {
    look({0, 0, 1000}, {0, 1, 0}, 0);
    const double k = cur_krv->perspective_half_size;
    // The eye is at z = 1000 looking down the axis, so a corner at z = 1000 - far lies at distance
    // far from it, 2000 more than back_plane.
    const int32_t far = cur_krv->back_plane + 2000;
    struct clip_case {
        const char* name;
        std::vector<pt> face;
    };
    const clip_case cases[] = {
        {"left", {{-100000, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-100000, 10, 0}}},
        {"right", {{-10, -10, 0}, {100000, -10, 0}, {100000, 10, 0}, {-10, 10, 0}}},
        {"bottom", {{-10, -100000, 0}, {10, -100000, 0}, {10, 10, 0}, {-10, 10, 0}}},
        {"top", {{-10, -10, 0}, {10, -10, 0}, {10, 100000, 0}, {-10, 100000, 0}}},
        {"near", {{-10, -10, 0}, {10, -10, 0}, {10, -10, 2000}, {-10, -10, 2000}}},
        {"far", {{-10, -10, 0}, {10, -10, 0}, {10, 10, 1000 - far}, {-10, 10, 1000 - far}}},
    };
    for (const clip_case& c : cases) {
        const polygon p = make(c.face, true);
        ASSERT_GE(p.rec.count, 3) << c.name;
        // A flag of 1 marks an edge made by clipping. One plane cutting two corners off a square
        // leaves four edges, one cut and three of its own; the checks below ask for less, as a
        // face may meet more than one plane.
        int cut = 0, own = 0;
        for (int i = 0; i < p.rec.count; ++i) {
            // x and y are bounded by the half size k on both sides and depth runs from 0 to k. The
            // small margins allow for rounding.
            EXPECT_LE(std::fabs(p.x[i]), k * 1.0001 + 1) << c.name;
            EXPECT_LE(std::fabs(p.y[i]), k * 1.0001 + 1) << c.name;
            EXPECT_GE(p.d[i], -1e-6 * k) << c.name;
            EXPECT_LE(p.d[i], k * 1.0001) << c.name;
            (p.flags[i] == 1 ? cut : own) += 1;
        }
        EXPECT_GE(cut, 1) << c.name;
        EXPECT_GE(own, 2) << c.name;
    }
    // Wholly behind the eye: nothing at all.
    const polygon behind = make({{-10, -10, 2000}, {10, -10, 2000}, {10, 10, 2000}}, false);
    EXPECT_EQ(behind.rec.count, 0);
}

TEST_F(HiddenView, RepeatedPointsAndPenMovesAreNoEdges) {
    look({1000, -1000, 1000}, {0, 0, 1}, 1);
    // The second and third points are equal, so one is dropped and three corners remain.
    const polygon f = make({{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 100, 0}}, true);
    EXPECT_EQ(f.rec.count, 3);
    // Pen 1 moves to a point and pen 2 draws to it. The flag is kept with the point where the
    // segment ends, so flags[2] describes the stretch from 100 to 200.
    const std::vector<int16_t> pens = {1, 2, 1, 2};
    const polygon l = make({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, false, 0, &pens);
    ASSERT_EQ(l.rec.count, 4);
    EXPECT_EQ(l.flags[1], 2);
    EXPECT_EQ(l.flags[2], 1);  // the pen moved: a gap
    EXPECT_EQ(l.flags[3], 2);
}

// A box seen from a corner shows its three front faces; the three edges that meet at the
// far corner are hidden, the front ones drawn whole.
TEST_F(HiddenView, ABoxSeenFromACornerHidesItsBackEdges) {
    for (int16_t kind : {1, 0}) {
        look({1000, -1000, 1000}, {0, 0, 1}, kind);
        const hl_scene scene = scene_of(box(-50, 50));
        const std::vector<hl_piece> pieces = visible(scene);
        // The eye, the near corner (50, -50, 50) and this corner lie on one line, so both corners
        // project to the same point. The hidden edges run from it directly opposite to the visible
        // ones, and limiting shown to the span from 0 to 1 keeps the visible ones out of the sum.
        const pt hidden_corner = {-50, 50, -50};
        for (pt other : {pt{50, 50, -50}, pt{-50, -50, -50}, pt{-50, 50, 50}})
            EXPECT_LT(shown(pieces, hidden_corner, other), 0.02) << "kind " << kind;
        // Every edge shown is drawn once for each face that owns it.
        EXPECT_NEAR(shown(pieces, {50, -50, 50}, {50, 50, 50}), 2.0, 0.04) << "kind " << kind;
        EXPECT_NEAR(shown(pieces, {50, -50, -50}, {50, -50, 50}), 2.0, 0.04) << "kind " << kind;
        // This edge is on the outline: one of its faces is seen and the other, the bottom, is
        // turned away. Both copies still count as visible.
        EXPECT_NEAR(shown(pieces, {-50, -50, -50}, {50, -50, -50}), 2.0, 0.04) << "kind " << kind;
        EXPECT_EQ(visible(scene, false).size(), pieces.size());
    }
}

TEST_F(HiddenView, LinesInFrontStayWholeAndLinesBehindAreCut) {
    look({0, 0, 1000}, {0, 1, 0}, 1);
    // Seen straight down, a larger z is nearer. The face lies at z = 0, with lines at 10 in front
    // of it, at -10 behind it and at 0 in its own plane.
    std::vector<polygon> polys = {make({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, true),
                                  make({{-100, 0, 10}, {100, 0, 10}}, false),
                                  make({{-100, 20, -10}, {100, 20, -10}}, false),
                                  make({{-100, 30, 0}, {-20, 30, 0}}, false),
                                  make({{-100, 40, -10}, {100, 40, -10}}, false, 0)};
    // A clear face hides nothing.
    polys.push_back(make({{-50, -50, 5}, {50, -50, 5}, {50, 50, 5}, {-50, 50, 5}}, true, 2));
    // The clear face at z = 5 covers part of the lines at y = 20 and y = 30, yet the values
    // expected below are those for the solid face alone.
    const std::vector<hl_piece> pieces = visible(scene_of(polys));
    EXPECT_NEAR(shown(pieces, {-100, 0, 10}, {100, 0, 10}), 1.0, 0.01);
    // The face covers x from -50 to 50, which is 100 of the line's 200 units, so half remains.
    EXPECT_NEAR(shown(pieces, {-100, 20, -10}, {100, 20, -10}), 0.5, 0.01);  // cut at the face's outline
    EXPECT_NEAR(shown(pieces, {-100, 30, 0}, {-20, 30, 0}), 1.0, 0.01);     // lying in the face's plane
}

// The grid of boxes finds the same visible pieces as comparing every pair.
TEST_F(HiddenView, TheGridGivesTheSameAnswer) {
    look({3000, -2000, 2500}, {0, 0, 1}, 1);
    std::vector<polygon> polys;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // Boxes of side 80 at a step of 120 leave gaps of 40, so from this slanting view they
            // can cover one another.
            const int32_t dx = i * 120, dy = j * 120;
            const std::vector<std::vector<pt>> faces = {
                {{dx, dy, 0}, {dx + 80, dy, 0}, {dx + 80, dy + 80, 0}, {dx, dy + 80, 0}},
                {{dx, dy, 80}, {dx + 80, dy, 80}, {dx + 80, dy + 80, 80}, {dx, dy + 80, 80}},
                {{dx, dy, 0}, {dx + 80, dy, 0}, {dx + 80, dy, 80}, {dx, dy, 80}},
                {{dx, dy + 80, 0}, {dx + 80, dy + 80, 0}, {dx + 80, dy + 80, 80}, {dx, dy + 80, 80}},
                {{dx, dy, 0}, {dx, dy + 80, 0}, {dx, dy + 80, 80}, {dx, dy, 80}},
                {{dx + 80, dy, 0}, {dx + 80, dy + 80, 0}, {dx + 80, dy + 80, 80}, {dx + 80, dy, 80}},
            };
            for (const auto& f : faces) polys.push_back(make(f, true));
        }
    const hl_scene scene = scene_of(polys);
    // The two runs may report pieces in different orders, so their end points are sorted first.
    // The comparison is exact, without tolerance, and a piece with its ends exchanged would count
    // as different.
    auto key = [](std::vector<hl_piece> v) {
        std::vector<std::array<double, 4>> out;
        for (const hl_piece& p : v) out.push_back({p.x1, p.y1, p.x2, p.y2});
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(key(visible(scene, true)), key(visible(scene, false)));
}

}  // namespace
