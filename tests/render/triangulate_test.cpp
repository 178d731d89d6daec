// Ear clipping, triangle subtraction, coplanarity, face planes, shading bands and the
// scratch records: tables of shapes, checked by area and by what is hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/hidden_line.h"
#include "render/holes.h"
#include "render/render_files.h"
#include "render/shade.h"
#include "render/triangulate.h"

namespace {

struct shape {
    std::string name;
    std::vector<std::array<int32_t, 2>> points;
};

// Sums the cross products of neighbouring corners and halves the absolute value, so the winding
// does not matter. Loops wound opposite ways cancel: the bow tie below would give 0, which is why
// that test states its areas as literals.
double shoelace(const std::vector<std::array<int32_t, 2>>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += double(u[0]) * v[1] - double(v[0]) * u[1];
    }
    return std::fabs(a) / 2;
}

// Half the cross product of two sides, in x and y only, so depth plays no part. The coordinates
// become doubles before the subtraction, which keeps large int32 values from overflowing.
double tri_area(const int_tri& t) {
    return std::fabs((double(t.x[1]) - t.x[0]) * (double(t.y[2]) - t.y[0]) -
                     (double(t.x[2]) - t.x[0]) * (double(t.y[1]) - t.y[0])) /
           2;
}

// Splits the points into the three parallel arrays that polygon_int_triangles takes, with one
// depth for the whole outline. The returned count is dropped here; callers read the size of the
// vector.
std::vector<int_tri> cut(const std::vector<std::array<int32_t, 2>>& p, int32_t depth = 0) {
    std::vector<int32_t> x, y, d;
    for (const auto& q : p) x.push_back(q[0]), y.push_back(q[1]), d.push_back(depth);
    std::vector<int_tri> out;
    polygon_int_triangles(x.data(), y.data(), d.data(), int(p.size()), out);
    return out;
}

// Corners are rounded to whole units, so the area is not that of the ideal polygon. The test
// compares against shoelace of these same rounded points.
std::vector<std::array<int32_t, 2>> circle(int n, int32_t r) {
    std::vector<std::array<int32_t, 2>> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        p.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
    }
    return p;
}

// Every shape's triangles cover exactly its area, in whichever winding it is drawn.
TEST(Triangulate, TrianglesKeepTheArea) {
    // The names are also keys: "triangle", "square" and the prefix "concave" select the count
    // checks in the loop below, so renaming a row can silently drop its check.
    std::vector<shape> shapes = {
        {"triangle", {{0, 0}, {100, 0}, {0, 50}}},
        {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"convex hexagon", {{0, 0}, {60, -30}, {120, 0}, {120, 70}, {60, 100}, {0, 70}}},
        {"concave L", {{0, 0}, {100, 0}, {100, 30}, {30, 30}, {30, 100}, {0, 100}}},
        {"concave comb", {{0, 0}, {90, 0}, {90, 90}, {70, 90}, {70, 20}, {50, 20}, {50, 90}, {30, 90}, {30, 20},
                          {10, 20}, {10, 90}, {0, 90}}},
        {"arrow", {{0, 0}, {50, 30}, {100, 0}, {50, 100}}},
        {"collinear vertices", {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}}},
        {"self-touching", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}},
        {"circle of 1000", circle(1000, 100000)},
    };
    // A copy, because the second pass reverses the points in place.
    for (shape s : shapes) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            if (reversed) std::reverse(s.points.begin(), s.points.end());
            const std::vector<int_tri> t = cut(s.points);
            double area = 0;
            for (const int_tri& k : t) area += tri_area(k);
            // Whole-number corners give areas in steps of a half, which doubles hold exactly at
            // these sizes, so the tight tolerance leaves no room for a lost sliver.
            EXPECT_NEAR(area, shoelace(s.points), 1e-9) << s.name << (reversed ? " reversed" : "");
            if (s.name == "triangle") {
                EXPECT_EQ(t.size(), 1u);
            }
            if (s.name == "square") {
                EXPECT_EQ(t.size(), 2u);
            }
            // A simple outline of n corners splits into n - 2 triangles: 4 for the L of 6 corners,
            // 10 for the comb of 12. The collinear and self-touching rows have no count pinned,
            // only their area.
            if (s.name.rfind("concave", 0) == 0) {
                EXPECT_EQ(t.size(), s.points.size() - 2) << s.name;
            }
        }
    }
}

// An outline that crosses itself (a bow tie, a figure of eight) keeps the area of each of
// its loops; the ear clipper alone found no ear and the face was lost.
TEST(Triangulate, CrossedOutlinesKeepEachLoop) {
    const std::vector<shape> shapes = {
        {"bow tie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}},
        {"figure of eight", {{0, 0}, {100, 0}, {0, 100}, {0, 200}, {100, 200}, {100, 100}}},
    };
    // Worked by hand. The bow tie crosses at (50, 50), leaving two triangles of 2500. The eight
    // crosses there too: 2500 below, and 2500 plus a square of 10000 above.
    const double areas[] = {5000, 15000};
    for (size_t i = 0; i < shapes.size(); ++i) {
        shape s = shapes[i];
        for (int reversed = 0; reversed < 2; ++reversed) {
            if (reversed) std::reverse(s.points.begin(), s.points.end());
            double area = 0;
            for (const int_tri& k : cut(s.points)) area += tri_area(k);
            EXPECT_NEAR(area, areas[i], 1e-9) << s.name << (reversed ? " reversed" : "");
        }
    }
}

// Faces standing in any axis plane are cut in the plane that shows them.
TEST(Triangulate, FacesSeenEdgeOnAreCutInTheirOwnPlane) {
    const std::vector<int32_t> a = {0, 100, 100, 0}, b = {0, 0, 100, 100}, flat = {7, 7, 7, 7};
    struct plane_case {
        const std::vector<int32_t>*x, *y, *d;
    };
    // The square lies in turn at constant depth, constant x and constant y. In the last two its
    // x-y outline has no area, so a cut made in x and y alone could not yield the two triangles
    // expected.
    const plane_case cases[] = {{&a, &b, &flat}, {&flat, &a, &b}, {&a, &flat, &b}};
    for (const plane_case& c : cases) {
        std::vector<int_tri> out;
        ASSERT_EQ(polygon_int_triangles(c.x->data(), c.y->data(), c.d->data(), 4, out), 2);
    }
}

// Fewer than three points, and points all on one line, give no area and no failure.
TEST(Triangulate, DegenerateOutlinesGiveNoArea) {
    std::vector<int> strip;
    const int32_t x[2] = {0, 1}, y[2] = {0, 1}, d[2] = {0, 0};
    // Called directly rather than through cut(), because this code is the lower routine's own
    // answer to two points.
    EXPECT_EQ(triangulate_polygon(x, y, d, 2, strip, 100), kRenderMemory);
    const std::vector<int_tri> line = cut({{0, 0}, {50, 50}, {100, 100}, {20, 20}});
    double area = 0;
    for (const int_tri& k : line) area += tri_area(k);
    // The number of triangles is left open, since zero-area ones would do no harm. The comparison
    // can be exact because x equals y at each point and the products cancel completely.
    EXPECT_EQ(area, 0.0);
}

// Each run of three neighbouring indices is a triangle unless it repeats an index. In 0 1 2 2 3 4
// the runs 1 2 2 and 2 2 3 drop out, leaving 0 1 2 and 2 3 4. In 0 1 2 3 both runs stay, in strip
// order with no winding swap.
TEST(Triangulate, StripsSkipTheirMarkedSteps) {
    std::vector<int> triples;
    strip_to_triangles({0, 1, 2, 2, 3, 4}, triples);
    EXPECT_EQ(triples, (std::vector<int>{0, 1, 2, 2, 3, 4}));
    // Cleared so that the second result does not depend on whether the function appends.
    triples.clear();
    strip_to_triangles({0, 1, 2, 3}, triples);
    EXPECT_EQ(triples, (std::vector<int>{0, 1, 2, 1, 2, 3}));
}

int_tri flat_tri(std::array<int32_t, 2> a, std::array<int32_t, 2> b, std::array<int32_t, 2> c) {
    return int_tri{{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {0, 0, 0}};
}

// The parts of a triangle outside another cover exactly the difference.
TEST(Holes, SubtractionLeavesWhatLiesOutside) {
    const int_tri big = flat_tri({0, 0}, {1000, 0}, {0, 1000});
    struct sub_case {
        const char* name;
        int_tri hole;
        double remaining;
        bool unchanged;
    };
    // The first two holes share no area with the big triangle: one is far off, the other's box
    // begins at x = 1000, where the big one ends. The last covers just the corner below x + y =
    // 100.
    const sub_case cases[] = {
        {"apart", flat_tri({2000, 2000}, {3000, 2000}, {2000, 3000}), 500000, true},
        {"touching boxes", flat_tri({1000, 0}, {2000, 0}, {1000, 1000}), 500000, true},
        {"covering", flat_tri({-10, -10}, {3000, -10}, {-10, 3000}), 0, false},
        {"inside", flat_tri({100, 100}, {300, 100}, {100, 300}), 500000 - 20000, false},
        {"corner cut", flat_tri({-100, -100}, {200, -100}, {-100, 200}), 500000 - 20000, false},
    };
    for (const sub_case& c : cases) {
        // Eight is the most pieces a subtraction may return; the caller supplies the room, and the
        // count is checked before any piece is read.
        int_tri out[8];
        const int n = triangle_subtract(big, c.hole, out);
        ASSERT_GE(n, 0) << c.name;
        ASSERT_LE(n, 8) << c.name;
        if (c.unchanged) {
            ASSERT_EQ(n, 1) << c.name;
            // Compares the bytes, so an untouched triangle must keep its corner order and depths
            // as well as its area.
            EXPECT_EQ(std::memcmp(&out[0], &big, sizeof big), 0) << c.name;
            continue;
        }
        // The pieces may overlap; sample the triangle to measure what they cover.
        int covered = 0, expected = 0;
        // Samples off every edge's line: x + y never a multiple of ten.
        for (int y = 4; y < 1000; y += 10) {
            for (int x = 3; x + y < 1000; x += 10) {
                // Accepts either winding, and counts points on an edge, so a sample on a seam
                // between two pieces is not lost.
                const auto inside = [&](const int_tri& t) {
                    double s[3];
                    for (int i = 0; i < 3; ++i) {
                        const int j = (i + 1) % 3;
                        s[i] = (double(t.x[j]) - t.x[i]) * (y - t.y[i]) - (double(t.y[j]) - t.y[i]) * (x - t.x[i]);
                    }
                    return (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
                };
                // One hit is enough, so a sample under two overlapping pieces still counts once.
                bool in_piece = false;
                for (int k = 0; k < n; ++k) in_piece = in_piece || inside(out[k]);
                covered += in_piece;
                // Testing the hole alone suffices: the loop bounds already keep x and y positive
                // and x + y below 1000, which is inside the big triangle.
                expected += !inside(c.hole);
            }
        }
        EXPECT_EQ(covered, expected) << c.name;
    }
}

// A clear face inside an opaque one cuts it; its outline joins the face's edges as edges
// that are never drawn.
TEST(Holes, AClearSquareCutsItsOpaqueFace) {
    // The record's box repeats the outline's extent, 400 to 600, and the normal matches the face's
    // own, so the square counts as lying in the face's plane.
    hole_candidate c;
    c.x = {400, 600, 600, 400}, c.y = {400, 400, 600, 600}, c.d = {0, 0, 0, 0};
    c.rec.kind = kKindFace3d, c.rec.face_type = 2, c.rec.count = 4;
    c.rec.min[0] = 400, c.rec.min[1] = 400, c.rec.max[0] = 600, c.rec.max[1] = 600;
    c.normal[2] = 1;
    poly_rec face{};
    face.kind = kKindFace3d, face.count = 4;
    face.max[0] = 1000, face.max[1] = 1000;
    const double point[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    const int32_t x[4] = {0, 1000, 1000, 0}, y[4] = {0, 0, 1000, 1000}, d[4] = {0, 0, 0, 0};
    std::vector<int_tri> tris;
    std::vector<hl_edge> edges;
    const int n = triangulate_face_with_holes(face, x, y, d, 4, point, normal, {c}, hole_tolerance(1), tris, edges);
    ASSERT_GT(n, 0);
    // Four are the clear square's own sides; the opaque face's outline is not added by this call.
    ASSERT_EQ(edges.size(), 4u);
    for (const hl_edge& e : edges) EXPECT_EQ(e.flag, 1);
    // Strict comparisons, unlike the sampling above: a zero-area triangle covers nothing, and a
    // point exactly on a seam counts as uncovered, so probe points must stay off the cut lines.
    auto covered = [&](double px, double py) {
        for (const int_tri& t : tris) {
            double s[3];
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                s[i] = (double(t.x[j]) - t.x[i]) * (py - t.y[i]) - (double(t.y[j]) - t.y[i]) * (px - t.x[i]);
            }
            if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0)) return true;
        }
        return false;
    };
    // The probes lie close to the border as well as far from it: (410, 590) is ten units inside a
    // corner of the hole, (390, 500) ten units outside its left side.
    EXPECT_FALSE(covered(500, 500));
    EXPECT_FALSE(covered(410, 590));
    EXPECT_TRUE(covered(100, 100));
    EXPECT_TRUE(covered(390, 500));
    EXPECT_TRUE(covered(900, 50));
}

// Coplanar within the tolerance only: tilt and distance each take a face out.
TEST(Holes, CoplanarWithinTheToleranceOnly) {
    const double t = hole_tolerance(1);
    poly_rec face{};
    face.max[0] = face.max[1] = 1000, face.max[2] = 10;
    const double point[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    struct cop_case {
        const char* name;
        double nx, nz, offset;
        bool coplanar;
    };
    // The tolerance serves as an angle in radians for the tilted rows: half of it passes, twice it
    // fails. At this scale an offset of 1 passes and 2 fails. A zero normal means the candidate
    // has no plane and must be refused.
    const cop_case cases[] = {
        {"same plane", 0, 1, 0, true},
        {"opposite normal", 0, -1, 0, true},
        {"a unit away", 0, 1, 1, true},
        {"two units away", 0, 1, 2, false},
        {"tilted within", std::sin(t * 0.5), std::cos(t * 0.5), 0, true},
        {"tilted beyond", std::sin(t * 2), std::cos(t * 2), 0, false},
        {"no plane", 0, 0, 0, false},
    };
    // The box and the plane point are both moved to the offset, so the two describe the same face.
    for (const cop_case& c : cases) {
        hole_candidate h;
        h.rec.min[0] = h.rec.min[1] = 100, h.rec.max[0] = h.rec.max[1] = 200;
        h.rec.min[2] = h.rec.max[2] = c.offset;
        h.normal[0] = c.nx, h.normal[2] = c.nz;
        h.point[2] = c.offset;
        EXPECT_EQ(faces_coplanar(face, point, normal, h, t) == 1, c.coplanar) << c.name;
    }
}

// A face seen edge-on through the eye has no plane rather than a division by zero.
TEST(FacePlane, EdgeOnFacesInPerspectiveHaveNoPlane) {
    view_frame f;
    f.perspective = 1, f.P = 2, f.Q = 1, f.R = 3, f.D = 1;
    const double x[3] = {0, 10, 0}, y[3] = {0, 0, 10}, d[3] = {2, 2, 2};  // Q*d - P*D = 0
    double n[3], p[3];
    int flip = 0;
    face_normal(f, x, y, d, 3, n, p, &flip);
    // An exactly zero normal is the mark of a missing plane, the same one the "no plane" row above
    // expects to be refused.
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
    EXPECT_EQ(n[2], 0.0);
    // The point must stay finite too, since a division by the zero term would leave an infinity or
    // a NaN in it.
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
}

// Points here are ordered depth, x, y. The plane stands at depth 5, so depth 7 is at +2 and depth
// 4 at -1: greater depth is nearer the viewer. Swapping two corners reverses the cross product,
// yet the sign must hold.
TEST(FacePlane, DistancesArePositiveTowardTheViewer) {
    hl_plane pl;
    const double p0[3] = {5, 0, 0}, p1[3] = {5, 10, 0}, p2[3] = {5, 0, 10};
    face_plane(p0, p1, p2, pl);
    auto distance = [&](double d, double x, double y) { return (pl.a * d - pl.b * x + pl.c * y - pl.d) / pl.l; };
    EXPECT_NEAR(distance(7, 3, 3), 2, 1e-12);
    EXPECT_NEAR(distance(4, 3, 3), -1, 1e-12);
    const double q1[3] = {5, 0, 10}, q2[3] = {5, 10, 0};  // the other winding
    face_plane(p0, q1, q2, pl);
    EXPECT_NEAR(distance(7, 3, 3), 2, 1e-12);
}

// Band sizes: at least one row however large the picture, so every band moves on.
TEST(Shade, BandsAlwaysHaveARow) {
    // This gives 109312 / 2560, cut to 42 rows. By the same sum a 100 by 10 picture would get 607
    // and is capped at its height, while the remaining sizes come to zero or below and must be
    // raised to 1.
    EXPECT_EQ(shade_band_rows(1280, 1024), (121600 - 12 * 1024) / 2560);
    EXPECT_EQ(shade_band_rows(100, 10), 10);
    EXPECT_GE(shade_band_rows(60800, 100), 1);
    EXPECT_GE(shade_band_rows(100, 10134), 1);
    EXPECT_GE(shade_band_rows(32767, 32767), 1);
}

TEST(Shade, APictureOfManyBandsHasNoSeams) {
    shade_head h{};
    h.width = 300, h.height = 400, h.limit_x = 300, h.limit_y = 400;
    // Guards the test's purpose: the sum gives 194 rows here, so the picture takes three bands and
    // has two seams to cross.
    ASSERT_LT(shade_band_rows(300, 400), 400);
    screen_tri t{};
    t.min_x = 10, t.min_y = 0, t.max_x = 290, t.max_y = 399, t.index = 3;
    // Each corner is x, y, depth. Rows are stored as height minus y, so the tip at y = 399 lands
    // in row 1, and row 0 is beyond the triangle.
    const int16_t v[3][3] = {{10, 0, 100}, {290, 0, 100}, {150, 399, 100}};
    std::memcpy(t.v, v, sizeof v);
    shade_picture pic;
    ASSERT_EQ(shade_rasterise(h, {t}, {}, 10, 5, pic, nullptr), 0);
    // Every row from the second from the bottom (row 1) to the top has its span.
    for (int y = 1; y < 400; ++y) {
        // Counts pixels rather than expecting a width, because the span narrows towards the tip.
        int count = 0;
        for (int x = 0; x < 300; ++x) count += pic.index[size_t(y) * 300 + size_t(x)] == 3;
        EXPECT_GT(count, 0) << "row " << y;
    }
}

TEST(Shade, LinesWinTiesWithFacesAndNearerFacesWin) {
    shade_head h{};
    h.width = 50, h.height = 50, h.limit_x = 50, h.limit_y = 50;
    // Despite its box this is the half of the square below x + y = 49, so a probe must lie there,
    // as (5, 20) and (20, 10) do.
    auto square = [](int16_t depth, int16_t index) {
        screen_tri t{};
        t.min_x = 0, t.min_y = 0, t.max_x = 49, t.max_y = 49, t.index = index;
        const int16_t v[3][3] = {{0, 0, depth}, {49, 0, depth}, {0, 49, depth}};
        std::memcpy(t.v, v, sizeof v);
        return t;
    };
    // A header of six 16-bit values, then two points of four: 12 + 16 bytes. The header holds the
    // box (5, 10) to (30, 10), the index 7 to paint and the point count 2; each point starts with
    // x, y and depth.
    std::vector<uint8_t> line(12 + 16);
    le_out o{line.data()};
    o.i16(5), o.i16(10), o.i16(30), o.i16(10), o.i16(7), o.i16(2);
    o.i16(5), o.i16(10), o.i16(100), o.i16(0), o.i16(30), o.i16(10), o.i16(100), o.i16(0);
    shade_picture pic;
    ASSERT_EQ(shade_rasterise(h, {square(50, 2), square(100, 4)}, line, 20, 5, pic, nullptr), 0);
    EXPECT_EQ(pic.index[size_t(50 - 20) * 50 + 5], 4);   // the nearer face
    EXPECT_EQ(pic.index[size_t(50 - 10) * 50 + 20], 7);  // the line at the face's own depth
}

TEST(Shade, PaletteRampsFromTheAmbientLight) {
    const std::vector<PALETTEENTRY> p = shade_palette_entries({RGB(200, 100, 0), RGB(0, 0, 255)}, 5, 20);
    // Two colours of five steps each, after entry 0, which belongs to neither ramp: entries 1 to 5
    // are the first colour, 6 to 10 the second.
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[1].peRed, 40);   // 20 % of 200
    EXPECT_EQ(p[5].peRed, 200);  // full brightness last
    EXPECT_EQ(p[10].peBlue, 255);
    // Indices past the eleven entries fold back into a ramp: 12 becomes 2, and 15 becomes 5, the
    // brightest step, not 0. An index that fits, such as 7, is unchanged.
    EXPECT_EQ(shade_pixel_index(12, 11, 5), 2);
    EXPECT_EQ(shade_pixel_index(15, 11, 5), 5);
    EXPECT_EQ(shade_pixel_index(7, 11, 5), 7);
}

// The scratch records are written byte by byte as their layouts say.
TEST(RenderFiles, RecordsKeepTheirLayout) {
    poly_rec r{};
    r.layer = 3, r.style = 2, r.colour = 9, r.min[0] = 1.5, r.max[2] = -2, r.kind = 102, r.face_type = 1, r.count = 4;
    uint8_t b[kPolyRecBytes];
    poly_rec_put(r, b);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[4], 9);
    double v;
    // Copied out because offset 12 is not a multiple of 8, so the double may be unaligned. Six
    // doubles run from there: min at 12, 20, 28 and max at 36, 44, 52, with kind following at 60.
    std::memcpy(&v, b + 12, 8);
    EXPECT_EQ(v, 1.5);
    std::memcpy(&v, b + 52, 8);
    EXPECT_EQ(v, -2.0);
    EXPECT_EQ(b[60] | b[61] << 8, 102);
    EXPECT_EQ(b[64], 4);
    poly_rec back{};
    poly_rec_get(b, back);
    // The round trip also catches fields without an offset check above, such as style and
    // face_type, if either direction leaves them out.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    screen_tri t{};
    // 300 needs both bytes, and the negative depth shows that the sign survives. The index follows
    // four 16-bit box bounds, at 8; the last corner's depth ends the record at 28.
    t.min_x = -2, t.index = 300, t.v[2][2] = -32766;
    uint8_t s[kScreenTriBytes];
    screen_tri_put(t, s);
    EXPECT_EQ(int16_t(s[8] | s[9] << 8), 300);
    EXPECT_EQ(int16_t(s[28] | s[29] << 8), -32766);
}

}  // namespace
