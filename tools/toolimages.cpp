// kr_toolimages: draws the tool bar pictures of data/BITMAPS, 16 x 16 pixels in the 16
// classic colours, as Windows bitmaps (4 bits per pixel). Silver is the see-through
// colour of the tool bars.
//
//   kr_toolimages FOLDER     writes every picture into FOLDER
//
// Each picture is a few strokes below: lines, rectangles, circles, arcs and letters of a
// 3 x 5 pixel alphabet.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The 16 colours, in the order of the palette written.
enum Colour : uint8_t { Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver, Grey, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White };
// Indexed by the Colour value, each entry as 0xRRGGBB: Teal is 6, so it reads 0x008080. The pixels
// store only the index and bitmap writes this table in the same order, so the enum and the table
// have to be changed together.
constexpr uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                   0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A canvas that holds one palette index per byte, addressed as px[y][x] with row 0 at the top. The
// strokes below all end in set, which does the clipping. Values must stay within 0 to 15, because
// bitmap packs two of them into one byte.
struct Image {
    uint8_t px[16][16];
    Image() {
        // Every pixel starts as Silver, so whatever a picture does not draw stays see-through.
        for (auto& row : px)
            for (auto& p : row) p = Silver;
    }
    // Points outside the canvas are dropped, not wrapped or reported. Some pictures count on this:
    // FACE.BMP draws as far as column 16 and LAYERS.BMP reaches row -1.
    void set(int x, int y, Colour c) {
        if (x >= 0 && x < 16 && y >= 0 && y < 16) px[y][x] = c;
    }
    // Bresenham's line in whole numbers, with both end points included and any direction allowed.
    // A dash of 0 gives a solid line; otherwise that many pixels are drawn, then that many
    // skipped, starting with drawn ones. Skipped pixels keep the colour they had.
    void line(int x0, int y0, int x1, int y1, Colour c, int dash = 0) {
        // dy is kept negative, so a single error term, dx + dy, can serve both axes.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // Example, from (4, 10) to (11, 5): dx is 7, dy is -5 and err starts at 2. The first pass
        // steps both axes to (5, 9) with err 4; the second steps only x to (6, 9) with err -1; the
        // third steps both again to (7, 8).
        int err = dx + dy, n = 0;
        for (;;) {
            // n counts the pixels walked, drawn or not. With dash 2, n / 2 is even for 0 and 1,
            // odd for 2 and 3, and even again for 4 and 5.
            if (dash == 0 || (n / dash) % 2 == 0) set(x0, y0, c);
            ++n;
            // The test comes after the drawing, so the last point is included and a line whose
            // ends coincide still gives one pixel. The first row of arrow needs that.
            if (x0 == x1 && y0 == y1) break;
            // Taken once, before either step, so that the y test below still sees the error from
            // before the x step. Both tests may hold in one pass, which makes a diagonal step.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // An outline whose sides run round corner to corner. The dash count starts afresh on each side
    // and each corner begins one side, so all four corners are drawn even when the side before
    // ended in a gap.
    void rect(int x0, int y0, int x1, int y1, Colour c, int dash = 0) {
        line(x0, y0, x1, y0, c, dash);
        line(x1, y0, x1, y1, c, dash);
        line(x1, y1, x0, y1, c, dash);
        line(x0, y1, x0, y0, c, dash);
    }
    // Both corners are included, so fill(1, 12, 3, 14) paints 3 x 3 pixels. Unlike line, it needs
    // x0 <= x1 and y0 <= y1; with either pair reversed it paints nothing.
    void fill(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
    // The part of a circle between two angles in degrees (counter-clockwise, y up).
    void arc(double cx, double cy, double r, double from, double to, Colour c) {
        // The angle only grows, so from must not exceed to; an arc across 0 degrees starts from a
        // negative angle, as UNDO.BMP does with -90 to 90. One degree at radius 8 moves about 0.14
        // of a pixel, so no gaps appear at the sizes used here.
        for (double a = from; a <= to; a += 1.0) {
            // Degrees to radians. The point is then rounded to the nearest pixel, halves away from
            // zero, and the sine is subtracted because rows count downwards while angles count
            // upwards.
            const double t = a * 3.14159265358979 / 180.0;
            set(static_cast<int>(std::lround(cx + r * std::cos(t))), static_cast<int>(std::lround(cy - r * std::sin(t))), c);
        }
    }
    // 0 and 360 degrees fall on the same point, which is merely painted twice.
    void circle(double cx, double cy, double r, Colour c) { arc(cx, cy, r, 0, 360, c); }
    // (x, y) is the top left pixel of the letter. Only the set bits are painted, so the background
    // shows through, and a character that is not in the table draws nothing.
    void letter(char ch, int x, int y, Colour c) {
        // A 3 x 5 alphabet, rows from the top, bit 2 the left column.
        static const struct {
            char ch;
            // One value from 0 to 7 per row. For 'A' the rows 2, 5, 7, 5, 5 give the middle pixel,
            // the two outer ones, all three, then the outer ones twice.
            uint8_t rows[5];
        } glyphs[] = {{'A', {2, 5, 7, 5, 5}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'Q', {7, 5, 5, 7, 1}},
                      {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}}, {'F', {7, 4, 6, 4, 4}}, {'P', {6, 5, 6, 4, 4}},
                      {'B', {6, 5, 6, 5, 6}}, {'R', {6, 5, 6, 5, 5}}, {'D', {6, 5, 5, 5, 6}}, {'O', {7, 5, 5, 5, 7}},
                      {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'W', {5, 5, 5, 7, 5}},
                      {'E', {7, 4, 6, 4, 7}}, {'I', {7, 2, 2, 2, 7}}, {'C', {7, 4, 4, 4, 7}}, {'V', {5, 5, 5, 5, 2}}};
        for (const auto& g : glyphs) {
            if (g.ch != ch) continue;
            // 4 >> col tests the bits 4, 2 and 1 for the columns 0, 1 and 2, that is, from left to
            // right.
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g.rows[row] & (4 >> col)) set(x + col, y + row, c);
        }
    }
    // A pointer's arrow with its tip at (x, y).
    void arrow(int x, int y, Colour c) {
        // The head: row k is k + 1 pixels wide, from the single pixel of the tip to seven pixels
        // in the last row.
        for (int k = 0; k < 7; ++k) line(x, y + k, x + k, y + k, c);
        // Two equal slanting strokes one column apart make a stem two pixels wide, which brings
        // the arrow to 11 rows in all.
        line(x + 3, y + 7, x + 5, y + 10, c);
        line(x + 2, y + 7, x + 4, y + 10, c);
    }
};

// Ties a file name to the function that draws it. The lambdas capture nothing, which is what lets
// them convert to a plain function pointer; a drawing can therefore use only the Image it is given
// and constants.
struct Picture {
    const char* name;
    void (*draw)(Image&);
};

// main walks this table from top to bottom, so a new picture needs only a new row with a name of
// its own. Within a picture the order of the strokes matters, since later ones cover earlier ones:
// fills come before the outlines and letters that lie on them.
const Picture kPictures[] = {
    {"LINE.BMP", [](Image& i) { i.line(2, 13, 13, 2, Black); i.fill(1, 12, 3, 14, Navy); i.fill(12, 1, 14, 3, Navy); }},
    {"DLINE.BMP", [](Image& i) { i.line(1, 11, 11, 1, Black); i.line(4, 14, 14, 4, Black); }},
    {"RECT.BMP", [](Image& i) { i.rect(2, 4, 13, 11, Black); i.fill(1, 3, 2, 4, Navy); i.fill(13, 11, 14, 12, Navy); }},
    {"CIRCLE.BMP", [](Image& i) { i.circle(7.5, 7.5, 6, Black); i.set(7, 7, Red); i.set(8, 8, Red); }},
    {"ARC.BMP", [](Image& i) { i.arc(7.5, 11, 6.5, 0, 180, Black); i.fill(0, 10, 2, 12, Navy); i.fill(13, 10, 15, 12, Navy); }},
    {"CURVE.BMP", [](Image& i) { i.arc(5, 9, 4, 0, 180, Black); i.arc(12.5, 9, 3.5, 180, 360, Black); }},
    {"TEXT.BMP", [](Image& i) { i.fill(3, 2, 12, 3, Black); i.fill(7, 2, 8, 13, Black); i.fill(5, 13, 10, 13, Black); }},
    {"NODE.BMP", [](Image& i) { i.line(2, 7, 13, 7, Black); i.line(7, 2, 7, 13, Black); i.circle(7, 7, 3, Red); }},
    {"MOVE.BMP", [](Image& i) {
         // The shafts cross at column 7 and row 7, as an even width of 16 has no middle pixel.
         i.line(7, 1, 7, 14, Black); i.line(1, 7, 14, 7, Black);
         // Each pair of short strokes ends on the tip of a shaft and forms its arrowhead.
         i.line(5, 3, 7, 1, Black); i.line(9, 3, 7, 1, Black); i.line(5, 12, 7, 14, Black); i.line(9, 12, 7, 14, Black);
         i.line(3, 5, 1, 7, Black); i.line(3, 9, 1, 7, Black); i.line(12, 5, 14, 7, Black); i.line(12, 9, 14, 7, Black);
     }},
    {"COPY.BMP", [](Image& i) { i.rect(1, 1, 9, 9, Grey); i.fill(6, 6, 14, 14, White); i.rect(6, 6, 14, 14, Black); }},
    {"ROTATE.BMP", [](Image& i) { i.arc(7.5, 8, 5.5, 30, 330, Black); i.line(12, 2, 12, 6, Black); i.line(12, 6, 8, 6, Black); }},
    {"DELETE.BMP", [](Image& i) {
         // Each diagonal is drawn twice, one column apart, to make it two pixels thick.
         i.line(2, 2, 13, 13, Red); i.line(3, 2, 14, 13, Red); i.line(13, 2, 2, 13, Red); i.line(14, 2, 3, 13, Red);
     }},
    {"ZOOMIN.BMP", [](Image& i) {
         i.circle(6, 6, 4.5, Black); i.line(9, 9, 14, 14, Black); i.line(10, 9, 14, 13, Black);
         i.line(4, 6, 8, 6, Navy); i.line(6, 4, 6, 8, Navy);
     }},
    {"ZOOMOUT.BMP", [](Image& i) {
         i.circle(6, 6, 4.5, Black); i.line(9, 9, 14, 14, Black); i.line(10, 9, 14, 13, Black); i.line(4, 6, 8, 6, Navy);
     }},
    {"ZOOMWIN.BMP", [](Image& i) {
         i.rect(1, 1, 10, 10, Navy, 2); i.circle(9, 9, 3.5, Black); i.line(11, 11, 14, 14, Black);
     }},
    {"FIT.BMP", [](Image& i) {
         i.rect(1, 1, 14, 14, Black); i.rect(4, 4, 11, 11, Navy);
         // Drawn last, so the inner ends of the four diagonals turn the corners of the Navy
         // rectangle Black.
         i.line(2, 2, 4, 4, Black); i.line(13, 2, 11, 4, Black); i.line(2, 13, 4, 11, Black); i.line(13, 13, 11, 11, Black);
     }},
    {"REDRAW.BMP", [](Image& i) { i.fill(2, 3, 13, 12, White); i.rect(2, 3, 13, 12, Black); i.line(4, 10, 11, 5, Teal); }},
    {"LINE3D.BMP", [](Image& i) {
         i.line(2, 13, 2, 6, Grey); i.line(2, 13, 9, 13, Grey); i.line(2, 13, 6, 9, Grey); i.line(4, 12, 14, 2, Black);
     }},
    {"FACE.BMP", [](Image& i) {
         // Fills a slanted face row by row, shifted right by one pixel for every two rows upwards:
         // row 12 covers columns 3 to 12 and row 4 covers 7 to 16, the last of which set drops.
         // These are the corners of the outline drawn next.
         for (int y = 4; y <= 12; ++y) i.line(3 + (12 - y) / 2, y, 12 + (12 - y) / 2, y, Teal);
         i.line(3, 12, 12, 12, Black); i.line(7, 4, 16, 4, Black); i.line(3, 12, 7, 4, Black); i.line(12, 12, 16, 4, Black);
     }},
    {"SELPOINT.BMP", [](Image& i) { i.arrow(4, 2, Black); }},
    {"SELWIN.BMP", [](Image& i) { i.rect(1, 3, 14, 12, Black, 2); }},
    {"SELWINX.BMP", [](Image& i) { i.rect(1, 3, 14, 12, Black, 2); i.line(3, 5, 12, 10, Red); i.line(12, 5, 3, 10, Red); }},
    {"SELFENCE.BMP", [](Image& i) { i.line(2, 12, 7, 2, Black); i.line(7, 2, 14, 8, Black); i.line(14, 8, 9, 14, Black); i.line(9, 14, 2, 12, Black); }},
    {"SELPART.BMP", [](Image& i) {
         // The same four corners as SELFENCE.BMP, but dashed.
         i.line(2, 12, 7, 2, Black, 2); i.line(7, 2, 14, 8, Black, 2); i.line(14, 8, 9, 14, Black, 2); i.line(9, 14, 2, 12, Black, 2);
     }},
    {"SELVOL.BMP", [](Image& i) {
         // A wire box: two equal squares, the second four pixels right and four up, with the next
         // line joining their matching corners.
         i.rect(1, 5, 10, 14, Black); i.rect(5, 1, 14, 10, Black);
         i.line(1, 5, 5, 1, Black); i.line(10, 5, 14, 1, Black); i.line(1, 14, 5, 10, Black); i.line(10, 14, 14, 10, Black);
     }},
    {"SELKEY.BMP", [](Image& i) { i.circle(4, 7, 3, Olive); i.line(7, 7, 14, 7, Olive); i.line(12, 7, 12, 10, Olive); i.line(14, 7, 14, 9, Olive); }},
    {"SELFILE.BMP", [](Image& i) {
         i.fill(3, 1, 12, 14, White); i.rect(3, 1, 12, 14, Black); i.line(5, 4, 10, 4, Grey); i.line(5, 7, 10, 7, Grey); i.line(5, 10, 10, 10, Grey);
     }},
    {"SELSQL.BMP", [](Image& i) { i.letter('S', 1, 5, Navy); i.letter('Q', 6, 5, Navy); i.letter('L', 11, 5, Navy); }},
    {"SELPROP.BMP", [](Image& i) {
         i.fill(2, 2, 13, 13, White); i.rect(2, 2, 13, 13, Black); i.fill(4, 4, 6, 6, Red); i.line(8, 5, 11, 5, Black);
         i.fill(4, 9, 6, 11, Blue); i.line(8, 10, 11, 10, Black);
     }},
    {"SELLAST.BMP", [](Image& i) { i.arrow(2, 2, Black); i.letter('L', 11, 9, Maroon); }},
    {"SELCLEAR.BMP", [](Image& i) { i.rect(1, 3, 14, 12, Grey, 2); i.line(4, 5, 11, 10, Red); i.line(11, 5, 4, 10, Red); }},
    {"SELALL.BMP", [](Image& i) { i.rect(1, 1, 14, 14, Black, 2); i.circle(5, 6, 2.5, Navy); i.line(8, 12, 13, 7, Navy); i.letter('A', 9, 2, Maroon); }},

    // The edit bar.
    {"SCALE.BMP", [](Image& i) { i.rect(1, 7, 7, 13, Grey); i.rect(1, 1, 13, 13, Black); i.line(5, 9, 11, 3, Navy); i.line(8, 3, 11, 3, Navy); i.line(11, 3, 11, 6, Navy); }},
    {"MIRROR.BMP", [](Image& i) {
         // The two triangles mirror each other about column 7, so x becomes 14 - x: 1 and 5 on the
         // left match 13 and 9 on the right.
         i.line(7, 0, 7, 15, Navy, 2); i.line(1, 12, 5, 3, Black); i.line(5, 3, 5, 12, Black); i.line(1, 12, 5, 12, Black);
         i.line(13, 12, 9, 3, Grey); i.line(9, 3, 9, 12, Grey); i.line(13, 12, 9, 12, Grey);
     }},
    {"ARRAY.BMP", [](Image& i) {
         // Four 6 x 6 squares. x + y is 2 only for the first, at (1, 1), which is therefore Black;
         // the others give 10 or 18 and turn Grey.
         for (int y : {1, 9})
             for (int x : {1, 9}) i.rect(x, y, x + 5, y + 5, x + y == 2 ? Black : Grey);
     }},
    {"CIRCCOPY.BMP", [](Image& i) {
         // The ring goes first so that the four blocks cover it.
         i.arc(7.5, 7.5, 6, 0, 360, Grey); i.fill(6, 0, 9, 3, Black); i.fill(12, 6, 15, 9, Grey); i.fill(6, 12, 9, 15, Grey); i.fill(0, 6, 3, 9, Grey);
     }},
    {"UNDO.BMP", [](Image& i) { i.arc(8, 9, 5, -90, 90, Black); i.line(8, 4, 3, 4, Black); i.line(3, 4, 6, 1, Black); i.line(3, 4, 6, 7, Black); i.line(8, 14, 5, 14, Black); }},
    {"REDO.BMP", [](Image& i) { i.arc(7, 9, 5, 90, 270, Black); i.line(7, 4, 12, 4, Black); i.line(12, 4, 9, 1, Black); i.line(12, 4, 9, 7, Black); i.line(7, 14, 10, 14, Black); }},
    {"PROPS.BMP", [](Image& i) {
         i.fill(2, 1, 13, 14, White); i.rect(2, 1, 13, 14, Black); i.line(4, 4, 11, 4, Navy); i.line(4, 7, 11, 7, Red);
         i.line(4, 10, 11, 10, Green); i.line(4, 12, 8, 12, Black);
     }},
    // The alter and walls bar.
    {"ADDVTX.BMP", [](Image& i) { i.line(1, 12, 7, 4, Black); i.line(7, 4, 14, 12, Black); i.fill(6, 3, 8, 5, Red); i.line(11, 1, 11, 5, Green); i.line(9, 3, 13, 3, Green); }},
    {"MOVEVTX.BMP", [](Image& i) { i.line(1, 13, 5, 8, Grey, 2); i.line(5, 8, 14, 13, Grey, 2); i.line(1, 13, 8, 3, Black); i.line(8, 3, 14, 13, Black); i.fill(7, 2, 9, 4, Red); }},
    {"DELVTX.BMP", [](Image& i) { i.line(1, 12, 14, 12, Black); i.line(1, 12, 7, 4, Grey, 2); i.line(7, 4, 14, 12, Grey, 2); i.line(5, 2, 9, 6, Red); i.line(9, 2, 5, 6, Red); }},
    {"BREAK.BMP", [](Image& i) { i.line(1, 8, 5, 8, Black); i.line(10, 8, 14, 8, Black); i.line(6, 4, 9, 12, Red); }},
    {"TRIM.BMP", [](Image& i) { i.line(8, 1, 8, 14, Black); i.line(1, 8, 8, 8, Black); i.line(9, 8, 14, 8, Red, 1); i.line(11, 6, 13, 10, Red); }},
    {"EXTEND.BMP", [](Image& i) { i.line(13, 1, 13, 14, Black); i.line(1, 8, 6, 8, Black); i.line(7, 8, 12, 8, Navy, 2); i.line(10, 6, 12, 8, Navy); i.line(10, 10, 12, 8, Navy); }},
    {"FILLET.BMP", [](Image& i) { i.line(2, 14, 2, 8, Black); i.arc(8, 8, 6, 90, 180, Red); i.line(8, 2, 14, 2, Black); }},
    {"CHAMFER.BMP", [](Image& i) { i.line(2, 14, 2, 7, Black); i.line(2, 7, 7, 2, Red); i.line(7, 2, 14, 2, Black); }},
    {"OFFSET.BMP", [](Image& i) { i.line(1, 12, 12, 1, Black); i.line(4, 14, 14, 4, Navy, 2); i.line(7, 7, 9, 9, Grey); }},
    {"WCORNER.BMP", [](Image& i) { i.line(2, 14, 2, 2, Black); i.line(2, 2, 14, 2, Black); i.line(6, 14, 6, 6, Black); i.line(6, 6, 14, 6, Black); }},
    {"WCROSS.BMP", [](Image& i) {
         // The lines stop at 5 and go on at 10 in both directions, which leaves the square where
         // the two walls cross open.
         i.line(0, 5, 5, 5, Black); i.line(10, 5, 15, 5, Black); i.line(0, 10, 5, 10, Black); i.line(10, 10, 15, 10, Black);
         i.line(5, 0, 5, 5, Black); i.line(10, 0, 10, 5, Black); i.line(5, 10, 5, 15, Black); i.line(10, 10, 10, 15, Black);
     }},
    {"WOPENT.BMP", [](Image& i) { i.line(0, 3, 15, 3, Black); i.line(0, 7, 5, 7, Black); i.line(10, 7, 15, 7, Black); i.line(5, 7, 5, 15, Black); i.line(10, 7, 10, 15, Black); }},
    {"WCLOSET.BMP", [](Image& i) { i.line(0, 3, 15, 3, Black); i.line(0, 7, 15, 7, Black); i.line(5, 8, 5, 15, Black); i.line(10, 8, 10, 15, Black); }},
    {"WOPENY.BMP", [](Image& i) { i.line(5, 15, 5, 8, Black); i.line(10, 15, 10, 8, Black); i.line(5, 8, 0, 3, Black); i.line(10, 8, 15, 3, Black); i.line(3, 0, 7, 4, Black); i.line(12, 0, 8, 4, Black); i.line(7, 4, 8, 4, Black); }},
    // The dimension bar.
    {"DIMLIN.BMP", [](Image& i) {
         i.line(2, 4, 2, 13, Black); i.line(13, 4, 13, 13, Black); i.line(2, 7, 13, 7, Navy); i.line(3, 6, 4, 5, Navy); i.line(3, 8, 4, 9, Navy);
         i.line(12, 6, 11, 5, Navy); i.line(12, 8, 11, 9, Navy);
     }},
    {"DIMCONT.BMP", [](Image& i) {
         i.line(1, 4, 1, 13, Black); i.line(7, 4, 7, 13, Black); i.line(14, 4, 14, 13, Black); i.line(1, 7, 14, 7, Navy);
         i.set(2, 6, Navy); i.set(6, 6, Navy); i.set(8, 6, Navy); i.set(13, 6, Navy);
     }},
    {"DIMBASE.BMP", [](Image& i) {
         i.line(1, 2, 1, 14, Black); i.line(7, 9, 7, 14, Black); i.line(14, 4, 14, 14, Black); i.line(1, 11, 7, 11, Navy); i.line(1, 6, 14, 6, Navy);
     }},
    {"DIMORD.BMP", [](Image& i) { i.line(2, 1, 2, 14, Black); i.line(2, 14, 14, 14, Black); i.line(2, 4, 9, 4, Navy, 1); i.line(2, 9, 12, 9, Navy, 1); i.letter('Y', 11, 2, Maroon); }},
    {"DIMANG.BMP", [](Image& i) { i.line(2, 13, 14, 13, Black); i.line(2, 13, 11, 2, Black); i.arc(2, 13, 8, 0, 50, Navy); }},
    {"DIMRAD.BMP", [](Image& i) { i.circle(7.5, 7.5, 6, Black); i.line(8, 8, 12, 4, Navy); i.letter('R', 3, 8, Maroon); }},
    {"DIMDIA.BMP", [](Image& i) { i.circle(7.5, 7.5, 6, Black); i.line(3, 12, 12, 3, Navy); i.set(11, 3, Navy); i.set(12, 4, Navy); i.set(3, 11, Navy); i.set(4, 12, Navy); }},
    {"DIMLEAD.BMP", [](Image& i) { i.line(2, 13, 8, 5, Navy); i.line(8, 5, 14, 5, Navy); i.fill(2, 12, 3, 13, Navy); i.letter('A', 9, 0, Maroon); }},
    {"DIMMARK.BMP", [](Image& i) { i.circle(7.5, 7.5, 5, Black); i.line(7, 0, 7, 15, Navy, 2); i.line(0, 7, 15, 7, Navy, 2); }},
    {"DIMSET.BMP", [](Image& i) {
         i.line(1, 3, 1, 9, Black); i.line(10, 3, 10, 9, Black); i.line(1, 5, 10, 5, Navy);
         i.circle(11, 11, 3, Black); i.fill(10, 10, 12, 12, Grey);
     }},
    // The text bar.
    {"TTEXT.BMP", [](Image& i) { i.fill(2, 2, 11, 3, Navy); i.fill(6, 2, 7, 13, Navy); i.fill(8, 6, 14, 6, Maroon); i.fill(11, 6, 11, 13, Maroon); }},
    {"TFORMAT.BMP", [](Image& i) { i.letter('A', 1, 2, Black); i.line(6, 3, 14, 3, Grey); i.line(1, 9, 14, 9, Navy); i.line(1, 12, 10, 12, Navy); }},
    {"TWORDS.BMP", [](Image& i) {
         i.fill(1, 2, 14, 13, White); i.rect(1, 2, 14, 13, Black); i.line(3, 5, 12, 5, Black); i.line(3, 8, 9, 8, Black); i.line(3, 11, 11, 11, Black); i.line(10, 7, 10, 9, Red);
     }},
    {"TTEDIT.BMP", [](Image& i) { i.fill(1, 2, 8, 3, Navy); i.fill(4, 2, 5, 11, Navy); i.line(8, 14, 14, 8, Maroon); i.line(9, 14, 14, 9, Maroon); i.set(7, 14, Black); }},
    {"SPELL.BMP", [](Image& i) { i.letter('A', 1, 1, Black); i.letter('B', 5, 1, Black); i.letter('C', 9, 1, Black); i.line(3, 11, 6, 14, Green); i.line(6, 14, 13, 7, Green); }},
    // The view bar.
    {"ZOOMDYN.BMP", [](Image& i) { i.circle(6, 6, 4.5, Black); i.line(9, 9, 14, 14, Black); i.line(6, 3, 6, 9, Navy); i.line(5, 4, 6, 3, Navy); i.line(7, 4, 6, 3, Navy); i.line(5, 8, 6, 9, Navy); i.line(7, 8, 6, 9, Navy); }},
    {"PANDYN.BMP", [](Image& i) {
         i.fill(4, 6, 10, 13, Olive); i.fill(4, 3, 5, 6, Olive); i.fill(6, 2, 7, 6, Olive); i.fill(8, 3, 9, 6, Olive); i.fill(10, 4, 11, 8, Olive); i.rect(4, 6, 10, 13, Black);
     }},
    {"LASTVIEW.BMP", [](Image& i) { i.rect(5, 4, 14, 12, Black); i.rect(1, 1, 10, 9, Grey, 2); i.line(2, 13, 6, 13, Navy); i.line(2, 13, 4, 11, Navy); i.line(2, 13, 4, 15, Navy); }},
    {"GRID.BMP", [](Image& i) {
         // Dots at 1, 4, 7, 10 and 13 both ways, 25 in all.
         for (int y = 1; y < 16; y += 3)
             for (int x = 1; x < 16; x += 3) i.set(x, y, Black);
     }},
    {"LAYERS.BMP", [](Image& i) {
         // Draws the lowest sheet first, so where outlines cross the higher one wins.
         for (int k = 0; k < 3; ++k) {
             // The centre rows are 10, 6 and 2. Each sheet reaches three rows up and down, so the
             // upper corner of the last one falls on row -1 and is clipped.
             const int y = 10 - 4 * k;
             const Colour c = k == 0 ? Navy : k == 1 ? Teal : Green;
             i.line(1, y, 8, y - 3, c); i.line(8, y - 3, 14, y, c); i.line(14, y, 7, y + 3, c); i.line(7, y + 3, 1, y, c);
         }
     }},
    // The 3D views bar.
    {"V3ISO.BMP", [](Image& i) {
         // The top face as a closed diamond; the next line hangs three upright edges of equal
         // length from it and closes them below. The edges at the back are left out.
         i.line(7, 1, 14, 4, Black); i.line(14, 4, 7, 7, Black); i.line(7, 7, 1, 4, Black); i.line(1, 4, 7, 1, Black);
         i.line(1, 4, 1, 11, Black); i.line(7, 7, 7, 14, Black); i.line(14, 4, 14, 11, Black); i.line(1, 11, 7, 14, Black); i.line(7, 14, 14, 11, Black);
     }},
    {"V3TOP.BMP", [](Image& i) { i.fill(3, 3, 12, 12, Teal); i.rect(3, 3, 12, 12, Black); i.letter('T', 6, 5, White); }},
    {"V3FRONT.BMP", [](Image& i) { i.fill(3, 3, 12, 12, Teal); i.rect(3, 3, 12, 12, Black); i.letter('F', 6, 5, White); }},
    {"V3BACK.BMP", [](Image& i) { i.fill(3, 3, 12, 12, Teal); i.rect(3, 3, 12, 12, Black); i.letter('B', 6, 5, White); }},
    {"V3LEFT.BMP", [](Image& i) { i.fill(3, 3, 12, 12, Teal); i.rect(3, 3, 12, 12, Black); i.letter('L', 6, 5, White); }},
    {"V3RIGHT.BMP", [](Image& i) { i.fill(3, 3, 12, 12, Teal); i.rect(3, 3, 12, 12, Black); i.letter('R', 6, 5, White); }},
    {"V3FROMTO.BMP", [](Image& i) { i.circle(3, 12, 2, Black); i.line(5, 10, 12, 3, Navy); i.line(12, 3, 9, 3, Navy); i.line(12, 3, 12, 6, Navy); i.fill(12, 1, 14, 3, Red); }},
    {"V3WALK.BMP", [](Image& i) {
         i.circle(8, 2, 1.5, Black); i.line(8, 4, 7, 9, Black); i.line(7, 9, 4, 14, Black); i.line(7, 9, 10, 14, Black); i.line(4, 6, 11, 6, Black);
     }},
    {"V3ROT.BMP", [](Image& i) { i.rect(4, 4, 11, 11, Grey); i.arc(7.5, 7.5, 7, 20, 160, Navy); i.line(14, 5, 14, 8, Navy); i.line(14, 5, 11, 5, Navy); }},
    {"HIDE.BMP", [](Image& i) {
         // The same box as SELVOL.BMP, without the corner at (5, 10) and the three edges that meet
         // there, as the front face would hide them.
         i.fill(1, 5, 10, 14, White); i.rect(1, 5, 10, 14, Black); i.line(1, 5, 5, 1, Black); i.line(10, 5, 14, 1, Black); i.line(5, 1, 14, 1, Black);
         i.line(14, 1, 14, 10, Black); i.line(10, 14, 14, 10, Black);
     }},
    {"SHADE.BMP", [](Image& i) {
         i.fill(1, 5, 10, 14, Teal); i.rect(1, 5, 10, 14, Black);
         // The top face, one row at a time and one column further left per row: row 1 covers
         // columns 5 to 14 and row 4 covers 2 to 11, just above the front face.
         for (int y = 1; y <= 4; ++y) i.line(6 - y, y, 15 - y, y, Aqua);
         // The side face, one column at a time: column 11 covers rows 5 to 13 and column 14 rows 2
         // to 10. It meets the top face without overlapping it.
         for (int x = 11; x <= 14; ++x) i.line(x, 16 - x, x, 24 - x, Navy);
     }},
};

// Appends the low bytes of v, lowest first, as the bitmap format wants, whatever the byte order of
// the machine. 2835 is 0x0B13, so with 4 bytes it becomes 13 0B 00 00. bytes must not exceed 4, or
// the shift would pass the width of v.
void put(std::string& out, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Builds the whole file in memory: a 14-byte file header, a 40-byte info header, 64 bytes of
// palette and 128 bytes of pixels, 246 in all. The order of the calls is the file layout, so none
// may be moved or change its width.
std::string bitmap(const Image& image) {
    // Two pixels share a byte. Rows of a bitmap must fill a multiple of 4 bytes; 8 does so
    // already, which is why no padding is written.
    const uint32_t bits = 16 * 8;  // 16 rows of 8 bytes
    std::string out = "BM";
    put(out, 14 + 40 + 64 + bits, 4);
    // Two reserved 16-bit fields, written as one zero.
    put(out, 0, 4);
    // Where the pixels start, at byte 118, right after the palette.
    put(out, 14 + 40 + 64, 4);
    put(out, 40, 4);
    put(out, 16, 4);
    // The height is positive, which declares the rows to be stored from the bottom up; the pixel
    // loop below has to agree.
    put(out, 16, 4);
    // One plane, then 4 bits per pixel, then 0 for no compression.
    put(out, 1, 2);
    put(out, 4, 2);
    put(out, 0, 4);
    put(out, bits, 4);
    // Horizontal and vertical resolution in pixels per metre.
    put(out, 2835, 4);
    put(out, 2835, 4);
    // The number of palette entries, which must match kPalette; the 0 after it marks all of them
    // as important.
    put(out, 16, 4);
    put(out, 0, 4);
    // Maroon, 0x800000, comes out as 00 00 80 00.
    for (uint32_t c : kPalette) {
        out += static_cast<char>(c & 0xFF);  // blue, green, red, unused
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>((c >> 16) & 0xFF);
        out += '\0';
    }
    // Bottom row first, with the left pixel of each pair in the high four bits: Silver beside
    // Black gives 0x70.
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; x += 2) out += static_cast<char>((image.px[y][x] << 4) | image.px[y][x + 1]);
    return out;
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 when a picture cannot be written and 0 when all
// are. The folder must exist already, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kr_toolimages FOLDER\n");
        return 2;
    }
    for (const Picture& p : kPictures) {
        // A new canvas for each picture, so no strokes carry over from the one before.
        Image image;
        p.draw(image);
        const std::string data = bitmap(image);
        const std::string path = std::string(argv[1]) + "/" + p.name;
        // Binary mode matters on Windows, where text mode would put an extra byte before each 0x0A
        // in the data. A file of the same name is replaced.
        FILE* f = std::fopen(path.c_str(), "wb");
        // The tests run from left to right, so nothing is written to a stream that did not open.
        // The result of fclose counts too, since buffered bytes may reach the disk only then.
        if (f == nullptr || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "kr_toolimages: cannot write %s\n", path.c_str());
            // Stops at the first failure; pictures written before it stay in the folder.
            return 1;
        }
    }
    return 0;
}
