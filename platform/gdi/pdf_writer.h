// A PDF document written page by page: vector content streams (paths, fills, clips,
// text in TrueType fonts embedded whole), a page tree, an xref table. The PDF printer
// (printer_dc.cpp, printer_draw.cpp) draws through it; cairo's PDF surface spent most of
// a large page's time in its own bookkeeping, this writer only formats numbers.
//
// Content coordinates are device pixels of the printer, y downwards: each page starts
// with a matrix that maps them onto the page in points.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/kernel.h"

namespace kr::gdi {

struct PdfFont {
    std::string family;  // as asked for
    bool italic = false, bold = false;
    std::string key;     // the font file and face index: the key of the cache
    int object = 0;                      // the font dictionary's object number
    std::string resource;                // F1, F2, ...
    double widths[256] = {};             // advance of each code, in thousandths of the size
    double ascent = 0.8, descent = 0.2;  // of the size (the em): the Windows metrics, as on the screen
    double avg_width = 0.5;              // the average character width, of the em
    double underline_pos = 0.1, underline_size = 0.05;  // below the baseline, of the em
    double strike_pos = 0.26, strike_size = 0.05;       // above the baseline
    double bbox[4] = {0, -200, 1000, 800};
    std::string base_name;  // the PostScript name
    bool fixed_pitch = false, is_italic = false;
    std::string file;  // the whole TrueType file, empty when it cannot be embedded
};

struct PdfPacker;  // the threads that compress a page's pieces (pdf_writer.cpp)

struct PdfWriter {
    PdfWriter() = default;
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;
    ~PdfWriter();

    HANDLE out = INVALID_HANDLE_VALUE;  // written through, never closed here
    bool failed = false;
    // Levels of compression (the zlib format) of content streams and of embedded fonts; 0
    // writes them plain. The fastest level: a page of many shapes shrinks to a third, and
    // a higher level spends several times as long for a few per cent more.
    int level = 1, font_level = 1;
    uint64_t written = 0;
    uint64_t behind = 0;  // written when the disk was last asked to catch up
    std::string buffer;             // bytes waiting for the file
    std::vector<uint64_t> offsets;  // of each object, [0] unused
    std::vector<int> pages;         // page object numbers
    std::vector<PdfFont> fonts;
    std::string title;  // UTF-8

    // The page being written. Its content goes out as it grows (pdf_pump), each piece a
    // stream of its own, the page's contents the array of them (read as one): a page of
    // many shapes never lies whole in memory, and a piece is compressed in one call, some
    // three times faster than a stream fed through zlib.
    bool in_page = false;
    double width_pt = 0, height_pt = 0;
    std::vector<int> page_streams;  // object numbers of the page's content streams
    void* compressor = nullptr;     // a libdeflate compressor at `level`, made once
    std::string packed;             // a piece compressed, reused
    // Pieces are compressed on up to this many threads beside the drawing (-1: as many as
    // the process may run on, less one, at most four; 0: in turn, on the drawing's
    // thread). The file is the same byte for byte either way: pieces are written in order.
    int pack_threads = -1;
    PdfPacker* packer = nullptr;
    std::string content;
    std::string shape;            // a shape's path, before it is filled or stroked
    std::vector<int> page_fonts;  // indexes into fonts
    bool clipped = false;         // a clip's graphics state is open
    // The device pixel the content's coordinates count from (pdf_origin), and the one the
    // restore that ends a clip returns to.
    int64_t origin_x = 0, origin_y = 0, restored_x = 0, restored_y = 0;
    // The graphics state the content has set (-1: not known, after a clip change).
    int64_t stroke_rgb = -1, fill_rgb = -1;
    double line_width = -1;
    int dash = -1;
};

// Starts a document written to `out`. False when the first bytes cannot be written.
bool pdf_begin(PdfWriter& w, HANDLE out, const std::string& title_utf8);
// Starts a page of `width_pt` x `height_pt` points whose device pixels are `dpi` to the
// inch, the pixel (0, 0) lying `origin_x`, `origin_y` pixels from the paper's top left.
void pdf_page_begin(PdfWriter& w, double width_pt, double height_pt, int dpi, int origin_x, int origin_y);
// Sends the content gathered so far on to the file once there is enough of it.
void pdf_pump_content(PdfWriter& w);
// A quarter megabyte at a time, written straight to the file (pdf_writer.cpp's emit).
constexpr size_t kContentChunk = 1u << 18;
inline void pdf_pump(PdfWriter& w) {
    if (w.content.size() >= kContentChunk) pdf_pump_content(w);
}
// Ends the page: its content stream and page object are written.
bool pdf_page_end(PdfWriter& w);
// Writes the page tree, fonts, info, xref table and trailer. The file is then complete.
bool pdf_end(PdfWriter& w);

// Moves where the content's coordinates count from to the device pixel (x, y), each within
// kOriginBound: a translation added to the page's matrix, so that the points of a small
// shape far from the page's corner are short numbers. Only between paths (what was built
// is stroked or filled). Coordinates handed to the writer stay device pixels; what writes
// them into the content counts them from the origin (pdf_numbers::counted_from).
constexpr int64_t kOriginBound = int64_t{1} << 40;
void pdf_origin(PdfWriter& w, int64_t x, int64_t y);

// Numbers as content streams want them: integers plain, others to two decimals.
void pdf_put(std::string& s, double v);
void pdf_put(std::string& s, int64_t v);

// Path pieces, added to `s` (usually w.shape).
void pdf_move(std::string& s, double x, double y);
void pdf_line(std::string& s, double x, double y);
// The same at whole pixels, written as those of their doubles.
void pdf_move_px(std::string& s, int64_t x, int64_t y);
void pdf_line_px(std::string& s, int64_t x, int64_t y);
// An elliptic arc about (cx, cy), radii rx and ry, from angle `from` to `to` (radians,
// y downwards), as Bézier curves close enough at `tolerance` points when one pixel is
// `scale` points. It starts a new sub-path at its first point.
void pdf_arc(std::string& s, double cx, double cy, double rx, double ry, double from, double to, double scale,
             double tolerance);

// The stroking state: colour 0xRRGGBB, width in pixels, dash pattern `dash` (0 solid, or
// a key of `pattern`, `count` lengths in pixels).
void pdf_stroke_state(PdfWriter& w, uint32_t rgb, double width, int dash, const double* pattern, int count);
void pdf_fill_colour(PdfWriter& w, uint32_t rgb);
// Clips to the union of rectangles (left, top, right, bottom in pixels) in place of the
// clip before; no rectangle clips everything.
void pdf_clip(PdfWriter& w, const int64_t* rects, size_t count);

// The font of a family, slant and weight, measured and loaded once per document: the
// file the screen draws that face with.
PdfFont& pdf_font(PdfWriter& w, const std::string& family, bool italic, bool bold);
// The same measures outside a document (loaded once per font file).
const PdfFont& pdf_font_measures(const std::string& family, bool italic, bool bold);
// Text in single-byte codes (cp1252) with its baseline's left end at (x, y), `size`
// pixels high, in the fill colour.
void pdf_text(PdfWriter& w, PdfFont& font, double size, double x, double y, std::string_view text);
// The same under a text matrix (a, b, c, d: the directions of the text's x and y axes on
// the page) with `shifts` (when not NULL) after each character, in thousandths of the
// size (the TJ form).
void pdf_text_matrix(PdfWriter& w, PdfFont& font, double size, const double (&m)[6], std::string_view text,
                     const double* shifts);

// The key of a family, slant and weight: the file they are drawn from (pdf_font.cpp).
std::string pdf_font_key(const std::string& family, bool italic, bool bold);
// Loads the measures and file of a font (pdf_font.cpp); false leaves the defaults.
bool pdf_font_load(PdfFont& font);

}  // namespace kr::gdi
