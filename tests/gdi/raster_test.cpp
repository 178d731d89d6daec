// The pixel rules of the raster layer.
#include <algorithm>
#include <climits>
#include <vector>

#include "gdi/raster_line.h"
#include "gdi_test_util.h"

using gdi_test::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct PenScope {
    HDC dc;
    HPEN pen;
    HGDIOBJ old;
    PenScope(HDC d, int style, int width, COLORREF c) : dc(d), pen(CreatePen(style, width, c)) {
        old = SelectObject(dc, pen);
    }
    ~PenScope() {
        SelectObject(dc, old);
        DeleteObject(pen);
    }
};

}  // namespace

TEST(Lines, ExcludeTheirLastPixel) {
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {
        {5, 5, 25, 5}, {25, 7, 5, 7}, {5, 5, 5, 25}, {7, 25, 7, 5}, {3, 3, 23, 23},
        {23, 3, 3, 23}, {2, 10, 28, 17}, {10, 2, 17, 28}, {28, 20, 2, 13}, {9, 9, 9, 9},
    };
    for (const Case& k : cases) {
        Canvas c(32, 32);
        MoveToEx(c.dc, k.x0, k.y0, nullptr);
        LineTo(c.dc, k.x1, k.y1);
        int n = std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0));
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " - " << k.x1 << "," << k.y1);
        EXPECT_EQ(c.count(kBlack), n);
        EXPECT_EQ(c.at(k.x1, k.y1), kWhite);
        if (n > 0) {
            EXPECT_EQ(c.at(k.x0, k.y0), kBlack);
        }
        POINT cur;
        GetCurrentPositionEx(c.dc, &cur);
        EXPECT_EQ(cur.x, k.x1);
        EXPECT_EQ(cur.y, k.y1);
    }
}

TEST(Lines, PolylineDrawsEachJointOnce) {
    // XOR shows a pixel drawn twice: it would come back white.
    Canvas c(40, 40);
    SetROP2(c.dc, R2_XORPEN);
    PenScope pen(c.dc, PS_SOLID, 1, kWhite);
    POINT pts[] = {{5, 5}, {30, 5}, {30, 30}, {5, 30}, {5, 6}};
    Polyline(c.dc, pts, 5);
    EXPECT_EQ(c.at(30, 5), kBlack);
    EXPECT_EQ(c.at(30, 30), kBlack);
    EXPECT_EQ(c.at(5, 30), kBlack);
    EXPECT_EQ(c.count(kBlack), 25 + 25 + 25 + 24);
}

TEST(Lines, PolylineMatchesItsSegmentsDrawnOneByOne) {
    // Segments of every length from none to well past the short ones a polyline gathers,
    // in every direction, enough of them to fill what it gathers several times over; with
    // a clip, the polyline leaves it and comes back. Each must draw what LineTo draws.
    std::vector<POINT> pts{{60, 60}};
    uint32_t s = 7;
    for (int k = 0; k < 400; ++k) {
        s = s * 1103515245u + 12345u;
        const int reach = k % 5 == 4 ? 40 : 18;  // mostly short, some long
        const int dx = static_cast<int>((s >> 8) % (2 * reach + 1)) - reach;
        const int dy = static_cast<int>((s >> 20) % (2 * reach + 1)) - reach;
        pts.push_back(POINT{std::clamp<LONG>(pts.back().x + dx, 0, 119), std::clamp<LONG>(pts.back().y + dy, 0, 119)});
    }
    struct Case {
        int rop2;
        bool clipped;
        int width;  // a bitmap of rows too long for the short steps takes the long way
    } cases[] = {{R2_COPYPEN, false, 120}, {R2_XORPEN, false, 120}, {R2_COPYPEN, true, 120},
                 {R2_XORPEN, true, 120},   {R2_XORPEN, false, 17000}};
    for (const Case& k : cases) {
        Canvas one(k.width, 120), each(k.width, 120);
        for (Canvas* c : {&one, &each}) {
            if (k.width <= 120) c->noise();
            SetROP2(c->dc, k.rop2);
            if (k.clipped) IntersectClipRect(c->dc, 20, 30, 100, 90);
            SelectObject(c->dc, GetStockObject(WHITE_PEN));
        }
        Polyline(one.dc, pts.data(), static_cast<int>(pts.size()));
        MoveToEx(each.dc, pts[0].x, pts[0].y, nullptr);
        for (size_t i = 1; i < pts.size(); ++i) LineTo(each.dc, pts[i].x, pts[i].y);
        EXPECT_TRUE(one.same_as(each)) << "rop2 " << k.rop2 << " clipped " << k.clipped << " width " << k.width;
    }
}

// Draws every kind of shape once.
static void draw_everything(HDC dc) {
    for (int style : {PS_SOLID, PS_DOT, PS_DASH}) {
        for (int width : {1, 4}) {
            PenScope pen(dc, style, width, RGB(40, 200, 90));
            POINT zig[] = {{5, 5}, {60, 40}, {10, 70}, {70, 75}, {70, 74}, {20, 20}};
            Polyline(dc, zig, 6);
            MoveToEx(dc, 0, 90, nullptr);
            LineTo(dc, 99, 10);
            LineTo(dc, 50, 99);
            HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(200, 10, 10));
            HGDIOBJ old = SelectObject(dc, brush);
            Rectangle(dc, 30, 30, 31, 60);  // one pixel wide: its outline folds onto itself
            Rectangle(dc, 60, 20, 90, 50);
            Ellipse(dc, 10, 40, 50, 95);
            Arc(dc, 40, 5, 95, 45, 95, 25, 40, 10);
            POINT star[] = {{50, 50}, {70, 95}, {20, 65}, {85, 65}, {30, 95}};
            Polygon(dc, star, 5);
            SelectObject(dc, old);
            DeleteObject(brush);
        }
    }
}

TEST(Xor, TwiceRestoresThePicture) {
    for (int opaque : {0, 1}) {
        Canvas before(100, 100), c(100, 100);
        before.noise();
        c.noise();
        SetROP2(c.dc, R2_XORPEN);
        SetBkMode(c.dc, opaque ? OPAQUE : TRANSPARENT);
        SetBkColor(c.dc, RGB(10, 20, 200));
        draw_everything(c.dc);
        EXPECT_FALSE(c.same_as(before));
        draw_everything(c.dc);
        EXPECT_TRUE(c.same_as(before)) << "opaque " << opaque;
    }
}

TEST(Pens, DotAndDashPatternsAndOpaqueGaps) {
    struct Case {
        int style;
        int mode;
    } cases[] = {{PS_DOT, TRANSPARENT}, {PS_DOT, OPAQUE}, {PS_DASH, TRANSPARENT}, {PS_DASH, OPAQUE},
                 {PS_DASHDOT, OPAQUE}, {PS_DASHDOTDOT, TRANSPARENT}};
    const COLORREF bk = RGB(255, 0, 0);
    for (const Case& k : cases) {
        Canvas c(100, 3);
        SetBkMode(c.dc, k.mode);
        SetBkColor(c.dc, bk);
        PenScope pen(c.dc, k.style, 1, kBlack);
        MoveToEx(c.dc, 0, 1, nullptr);
        LineTo(c.dc, 60, 1);
        LineTo(c.dc, 99, 1);  // the pattern carries on from one LineTo to the next
        const kr::gdi::PenPattern& p = kr::gdi::kPenPatterns[k.style];
        int x = 0;
        for (int run = 0; x < 99; run = (run + 1) % p.count) {
            COLORREF want = run % 2 == 0 ? kBlack : (k.mode == OPAQUE ? bk : kWhite);
            for (int j = 0; j < p.runs[run] && x < 99; ++j, ++x)
                ASSERT_EQ(c.at(x, 1), want) << "style " << k.style << " x " << x;
        }
        EXPECT_EQ(c.at(99, 1), kWhite);
    }
}

TEST(Pens, WideSolidWithRoundEnds) {
    for (int style : {PS_SOLID, PS_DASH, PS_DOT}) {
        Canvas c(60, 30);
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, RGB(255, 0, 0));
        PenScope pen(c.dc, style, 7, kBlack);
        MoveToEx(c.dc, 10, 15, nullptr);
        LineTo(c.dc, 50, 15);
        // Solid along the line, seven rows thick, whatever the style.
        for (int x = 10; x <= 50; ++x) {
            for (int y = 12; y <= 18; ++y) ASSERT_EQ(c.at(x, y), kBlack) << x << "," << y;
            EXPECT_EQ(c.at(x, 11), kWhite);
            EXPECT_EQ(c.at(x, 19), kWhite);
        }
        // Round ends: past the end on the line, not at the corners of a square end.
        EXPECT_EQ(c.at(53, 15), kBlack);
        EXPECT_EQ(c.at(7, 15), kBlack);
        EXPECT_EQ(c.at(53, 12), kWhite);
        EXPECT_EQ(c.at(7, 18), kWhite);
        EXPECT_EQ(c.count(RGB(255, 0, 0)), 0);
    }
}

TEST(Fills, ExcludeRightAndBottomEdge) {
    Canvas c(20, 20);
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc, black);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    struct Case {
        const char* what;
        int l, t, r, b;
    } cases[] = {{"Rectangle", 2, 3, 9, 7}, {"FillRect", 2, 3, 9, 7}, {"Ellipse", 3, 2, 17, 12}, {"Rectangle", 9, 7, 2, 3}};
    for (const Case& k : cases) {
        c.clear(kWhite);
        std::string w = k.what;
        if (w == "Rectangle") Rectangle(c.dc, k.l, k.t, k.r, k.b);
        if (w == "Ellipse") Ellipse(c.dc, k.l, k.t, k.r, k.b);
        if (w == "FillRect") {
            RECT r{k.l, k.t, k.r, k.b};
            FillRect(c.dc, &r, black);
        }
        int l = std::min(k.l, k.r), r = std::max(k.l, k.r), t = std::min(k.t, k.b), b = std::max(k.t, k.b);
        int minx = 99, maxx = -1, miny = 99, maxy = -1;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (c.at(x, y) == kBlack) {
                    minx = std::min(minx, x);
                    maxx = std::max(maxx, x);
                    miny = std::min(miny, y);
                    maxy = std::max(maxy, y);
                }
        EXPECT_EQ(minx, l) << w;
        EXPECT_EQ(maxx, r - 1) << w;
        EXPECT_EQ(miny, t) << w;
        EXPECT_EQ(maxy, b - 1) << w;
    }
    // With a pen, the outline lies on the same edges.
    c.clear(kWhite);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    Rectangle(c.dc, 2, 3, 9, 7);
    EXPECT_EQ(c.at(8, 6), kBlack);
    EXPECT_EQ(c.at(9, 6), kWhite);
    EXPECT_EQ(c.at(5, 5), kWhite);
    EXPECT_EQ(c.count(kBlack), 2 * 7 + 2 * 2);
    // FrameRect draws the same border with a brush, whatever the raster operation.
    c.clear(kWhite);
    SetROP2(c.dc, R2_XORPEN);
    RECT frame{2, 3, 9, 7};
    FrameRect(c.dc, &frame, black);
    EXPECT_EQ(c.count(kBlack), 2 * 7 + 2 * 2);
    EXPECT_EQ(c.at(8, 6), kBlack);
    EXPECT_EQ(c.at(9, 7), kWhite);
}

TEST(Fills, PolygonsFillEvenOddOrWinding) {
    Canvas c(50, 50);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    POINT star[] = {{25, 2}, {40, 47}, {2, 18}, {48, 18}, {10, 47}};
    EXPECT_EQ(GetPolyFillMode(c.dc), ALTERNATE);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.at(25, 27), kWhite);  // the centre is crossed twice
    EXPECT_EQ(c.at(25, 10), kBlack);  // a point of the star
    SetPolyFillMode(c.dc, WINDING);
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.at(25, 27), kBlack);
    // A square polygon fills exactly as FillRect does.
    c.clear(kWhite);
    POINT sq[] = {{5, 5}, {15, 5}, {15, 12}, {5, 12}};
    Polygon(c.dc, sq, 4);
    EXPECT_EQ(c.count(kBlack), 10 * 7);
    EXPECT_EQ(c.at(5, 5), kBlack);
    EXPECT_EQ(c.at(15, 11), kWhite);
}

TEST(Clipping, NothingOutsideAndTheSamePixelsInside) {
    // Lines and arcs drawn through a clip rectangle (with a hole) match the unclipped
    // drawing inside and leave everything outside alone, for any 32-bit coordinates.
    struct Seg {
        int x0, y0, x1, y1;
    } segs[] = {{-1000, -300, 1500, 900}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, -7, INT_MIN, 93},
                {37, INT_MIN, 61, INT_MAX}, {-5, 40, 130, 41}, {120, 119, -3, 0}, {INT_MIN, 60, INT_MAX, 61}};
    for (int width : {1, 3}) {
        Canvas full(120, 120), clipped(120, 120);
        IntersectClipRect(clipped.dc, 20, 25, 100, 90);
        ExcludeClipRect(clipped.dc, 50, 50, 60, 60);
        for (Canvas* c : {&full, &clipped}) {
            PenScope pen(c->dc, PS_SOLID, width, kBlack);
            SelectObject(c->dc, GetStockObject(NULL_BRUSH));
            for (const Seg& s : segs) {
                MoveToEx(c->dc, s.x0, s.y0, nullptr);
                LineTo(c->dc, s.x1, s.y1);
            }
            Arc(c->dc, -200000000, -100000000, 300000000, 200000000, 0, 0, 1, 1);
            Ellipse(c->dc, 10, 10, 110, 100);
        }
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                bool inside = x >= 20 && x < 100 && y >= 25 && y < 90 && !(x >= 50 && x < 60 && y >= 50 && y < 60);
                ASSERT_EQ(clipped.at(x, y), inside ? full.at(x, y) : kWhite) << x << "," << y << " width " << width;
            }
        EXPECT_EQ(full.at(70, 70), kBlack);  // the diagonal from the far corners
    }
    RECT box;
    Canvas c(50, 50);
    IntersectClipRect(c.dc, 10, 10, 30, 40);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 40);
    EXPECT_EQ(ExcludeClipRect(c.dc, 15, 15, 20, 20), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(c.dc, HRGN()), SIMPLEREGION);
    EXPECT_EQ(SetPixel(c.dc, 60, 5, kBlack), CLR_INVALID);
}

TEST(Clipping, SmallEllipsesAndArcsMatchTheGeneralWay) {
    // Ellipses and arcs of every small size and some up to past the largest with a stamp,
    // copied and XORed, inside the clip and across its edge: through a one-rectangle clip,
    // and through a clip of several rectangles that takes the general way everywhere (it
    // leaves out one pixel that no shape reaches).
    std::vector<int> sizes;
    for (int w = 0; w <= 36; ++w) sizes.push_back(w);
    for (int w : {60, 126, 127, 128, 131}) sizes.push_back(w);
    for (int rop2 : {R2_COPYPEN, R2_XORPEN}) {
        Canvas one(300, 300), general(300, 300);
        for (Canvas* c : {&one, &general}) {
            c->noise();
            SetROP2(c->dc, rop2);
            IntersectClipRect(c->dc, 10, 10, 280, 280);
            SelectObject(c->dc, GetStockObject(NULL_BRUSH));
        }
        ExcludeClipRect(general.dc, 278, 278, 279, 279);
        int k = 0;
        for (int w : sizes)
            for (int h : {w, w / 2 + 1, 3}) {
                const int x = (k * 37) % (280 - std::min(w, 150)), y = (k * 53) % (275 - std::min(h, 150));
                const int ex = x + (k * 29) % 300 - 100, ey = y + (k * 17) % 300 - 100;  // an arc's end
                ++k;
                for (Canvas* c : {&one, &general}) {
                    Ellipse(c->dc, x, y, x + w, y + h);
                    Arc(c->dc, x + 2, y + 1, x + 2 + w, y + 1 + h, x, y + h, ex, ey);
                }
            }
        EXPECT_TRUE(one.same_as(general)) << "rop2 " << rop2;
    }
}

TEST(Clipping, ArcsOfEveryOctantMatchTheGeneralWay) {
    // Arcs whose rays lie on, and a hair to either side of, the axes and the diagonals
    // (exactly on them where the box's centre allows), every pair of them as start and end:
    // sweeps across each octant's boundary, tiny ones, whole ellipses (the same ray twice),
    // nearly whole ones and their complements (start and end swapped). Each is XORed
    // through a one-rectangle clip and again through a clip of two rectangles, which takes
    // the general way and tests every pixel: what both leave is the canvas as it was. The
    // clip holds the ellipse or cuts it through.
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {2, 1}, {1, 3}, {3, 3}, {4, 4}, {5, 8}, {9, 9}, {10, 6}, {17, 17}, {40, 41}, {64, 63}, {127, 127}, {126, 127}};
    constexpr int kL = 30, kT = 30, kFar = 100;
    Canvas c(200, 200), before(200, 200);
    c.noise();
    before.noise();
    SetROP2(c.dc, R2_XORPEN);
    SelectObject(c.dc, GetStockObject(WHITE_PEN));  // a black pen's XOR changes nothing
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    std::vector<POINT> rays;
    for (const Size& sz : sizes)
        for (bool cut : {false, true}) {
            // A point on the centre's column (row) where the width (height) is odd.
            const int bx = kL + sz.w / 2, by = kT + sz.h / 2;
            rays.clear();
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        for (POINT off : {POINT{0, 0}, POINT{1, 0}, POINT{0, -1}})
                            rays.push_back(POINT{bx + dx * kFar + off.x, by + dy * kFar + off.y});
            const RECT clip{cut ? kL + sz.w / 3 : 10, cut ? kT + sz.h / 2 : 10, 190, 190};
            for (const POINT& s : rays) {
                for (const POINT& e : rays)
                    for (bool general : {false, true}) {
                        SelectClipRgn(c.dc, HRGN());
                        IntersectClipRect(c.dc, clip.left, clip.top, clip.right, clip.bottom);
                        if (general) ExcludeClipRect(c.dc, 188, 188, 189, 189);
                        Arc(c.dc, kL, kT, kL + sz.w, kT + sz.h, s.x, s.y, e.x, e.y);
                    }
                ASSERT_TRUE(c.same_as(before)) << sz.w << " x " << sz.h << (cut ? " cut" : "") << " from " << s.x << ","
                                               << s.y;
            }
        }
}

TEST(Lines, ClippedPixelsMatchTheClosedForm) {
    // Every pixel the clipper computes lies on the unclipped line.
    kr::gdi::LineGeom g;
    ASSERT_TRUE(kr::gdi::line_geom(kr::gdi::DPoint{-7, 3}, kr::gdi::DPoint{93, 41}, g));
    RECT r{10, 5, 60, 30};
    int64_t i0, i1;
    ASSERT_TRUE(kr::gdi::line_clip(g, r, i0, i1));
    for (int64_t i = 0; i < g.n; ++i) {
        int64_t x, y;
        kr::gdi::line_pixel(g, i, x, y);
        bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        EXPECT_EQ(in, i >= i0 && i < i1) << i;
    }
}

TEST(Clipping, HugeShapesAndPensStayBounded) {
    // Absurd sizes draw what shows and finish: the work follows the visible area.
    Canvas c(64, 64);
    IntersectClipRect(c.dc, 8, 8, 56, 56);
    PenScope pen(c.dc, PS_SOLID, 1000000, kBlack);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Ellipse(c.dc, -1000000000, -1000000000, 1000000000, 20);
    Arc(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, INT_MIN, INT_MAX, 0);
    MoveToEx(c.dc, INT_MIN, 5, nullptr);
    LineTo(c.dc, INT_MAX, 5);
    POINT tri[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
    Polygon(c.dc, tri, 3);
    EXPECT_EQ(c.at(20, 20), kBlack);  // inside the stroke of the wide line
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(c.at(i, 2), kWhite);
        EXPECT_EQ(c.at(2, i), kWhite);
        EXPECT_EQ(c.at(i, 60), kWhite);
    }
}
