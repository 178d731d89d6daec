// One picture of everything the raster layer draws, compared with its reference image.
#include "gdi_test_util.h"
#include "kr/png.h"

using gdi_test::Canvas;

namespace {

// Each pen gets one row: a level line, then a slanted one that drops 12 pixels over 70. Rows are
// 16 apart from y = 12, so the nine pens end at 140 and the OPAQUE line below falls at 156. One
// more pen would push that line to 172, close against the first text at 180.
void pen_lines(HDC dc) {
    struct PenCase {
        int style, width;
        COLORREF colour;
    } pens[] = {
        {PS_SOLID, 1, RGB(0, 0, 0)},   {PS_DOT, 1, RGB(200, 0, 0)},    {PS_DASH, 1, RGB(0, 0, 200)},
        {PS_DASHDOT, 1, RGB(0, 128, 0)}, {PS_DASHDOTDOT, 1, RGB(128, 0, 128)}, {PS_SOLID, 2, RGB(0, 0, 0)},
        {PS_SOLID, 3, RGB(0, 128, 128)}, {PS_SOLID, 6, RGB(200, 100, 0)}, {PS_DASH, 4, RGB(0, 0, 200)},
    };
    int y = 12;
    for (const PenCase& p : pens) {
        HPEN pen = CreatePen(p.style, p.width, p.colour);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 10, y, nullptr);
        LineTo(dc, 150, y);
        MoveToEx(dc, 160, y - 6, nullptr);
        LineTo(dc, 230, y + 6);
        SelectObject(dc, old);
        DeleteObject(pen);
        y += 16;
    }
    // Dotted and dashed lines over an OPAQUE background paint their gaps.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 220, 120));
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, dash);
    MoveToEx(dc, 10, y, nullptr);
    LineTo(dc, 230, y);
    SelectObject(dc, old);
    DeleteObject(dash);
    // shapes draws its dotted arc under this mode without setting one; left OPAQUE, the arc's gaps
    // would take the yellow background colour.
    SetBkMode(dc, TRANSPARENT);
}

// Draws to the right of x = 250, clear of the pen rows and texts. Pen and brush stay selected from
// one shape to the next, so moving a call changes how it looks.
void shapes(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(120, 180, 255));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Ellipse(dc, 250, 10, 330, 60);
    Rectangle(dc, 340, 10, 400, 60);
    // Stays selected until the first star, so the circle and the wide ellipse are outlines only.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 410, 10, 450, 50);  // a circle
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 150, 0));
    SelectObject(dc, wide);
    Ellipse(dc, 460, 10, 530, 60);
    SelectObject(dc, pen);
    // Arcs: counter-clockwise from the first ray to the second.
    Arc(dc, 250, 80, 330, 140, 330, 110, 250, 110);  // upper half
    Arc(dc, 340, 80, 420, 140, 380, 80, 420, 110);   // three quarters, from the top round to the right
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(200, 0, 0));
    SelectObject(dc, dotted);
    // The rays go to the box's upper corners, so the arc runs down the left, along the bottom and
    // up the right, leaving the top open.
    Arc(dc, 430, 80, 530, 140, 430, 80, 530, 80);
    SelectObject(dc, wide);
    // From the centre (290, 180) the rays point in opposite directions, which leaves exactly the
    // upper left half.
    Arc(dc, 250, 150, 330, 210, 330, 150, 250, 210);
    // Polygons: a pentagram fills even-odd, then winding.
    SelectObject(dc, pen);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(150, 0, 0));
    SelectObject(dc, brush);
    POINT star[5] = {{390, 150}, {420, 230}, {350, 180}, {430, 180}, {360, 230}};
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    // The first star moved 90 to the right. Its centre has winding number 2: ALTERNATE leaves it
    // empty, WINDING fills it.
    POINT star2[5] = {{480, 150}, {510, 230}, {440, 180}, {520, 180}, {450, 230}};
    SetPolyFillMode(dc, WINDING);
    SelectObject(dc, hatch);
    Polygon(dc, star2, 5);
    // A wide polyline with sharp turns: round joins.
    SelectObject(dc, wide);
    POINT zig[5] = {{250, 280}, {280, 230}, {310, 280}, {340, 230}, {370, 280}};
    Polyline(dc, zig, 5);
    // The DC must let go of the pens and brushes made here before they are deleted.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(wide);
    DeleteObject(dotted);
    DeleteObject(brush);
    DeleteObject(hatch);
}

void texts(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // A negative height asks for the character height, here 16, without the internal leading a
    // positive one would include.
    HFONT sans = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    HFONT serif = CreateFont(-24, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DRAFT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
    // Escapement and orientation are in tenths of a degree: 450 turns both the baseline and the
    // letters by 45 degrees.
    HFONT rotated = CreateFont(-14, 0, 450, 450, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DRAFT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    HGDIOBJ old = SelectObject(dc, sans);
    TextOut(dc, 10, 180, "Korvelin 2D/3D drafting", 23);
    SetTextColor(dc, RGB(0, 0, 160));
    HFONT under = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 1, 1, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    SelectObject(dc, under);
    // The count is in bytes, and the last three are 0x80, a space and 0xE9, so characters beyond
    // ASCII are drawn too.
    TextOut(dc, 10, 202, "underline, strike-out \x80 \xe9", 25);
    SelectObject(dc, serif);
    SetTextColor(dc, RGB(140, 0, 0));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(230, 230, 230));
    TextOut(dc, 10, 222, "Serif Bold Italic", 17);
    // Only the serif line gets a filled background; the rotated text is drawn without one.
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, rotated);
    SetTextColor(dc, RGB(0, 100, 0));
    TextOut(dc, 120, 290, "rotated 45", 10);
    SelectObject(dc, old);
    DeleteObject(sans);
    DeleteObject(serif);
    DeleteObject(rotated);
    DeleteObject(under);
}

}  // namespace

// The drawers share one DC and inherit its modes, so their order is part of the picture and must
// be the same in both tests.
TEST(Picture, EveryKindOfDrawing) {
    Canvas c(540, 300);
    pen_lines(c.dc);
    shapes(c.dc);
    texts(c.dc);
    std::string message;
    EXPECT_TRUE(kr::matches_reference(c.surface(), gdi_test::ref_path("picture.png"), &message)) << message;
}

// The same picture recorded into a metafile and played: every call the drawers make
// survives the metafile's records unchanged.
TEST(Picture, EveryKindOfDrawingThroughAMetafile) {
    HDC meta = CreateMetaFile(nullptr);
    ASSERT_TRUE(meta);
    pen_lines(meta);
    shapes(meta);
    texts(meta);
    // The drawers have already deleted their pens, brushes and fonts, so playing depends on what
    // the records hold.
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    Canvas c(540, 300);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    DeleteMetaFile(mf);
    std::string message;
    // Uses the same reference as the direct drawing, so a new image has to suit both tests.
    EXPECT_TRUE(kr::matches_reference(c.surface(), gdi_test::ref_path("picture.png"), &message)) << message;
}
