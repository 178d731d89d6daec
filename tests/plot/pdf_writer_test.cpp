// The PDF writer behind the PDF printer: numbers and content streams as written, shapes
// through a printer DC read back by pdftoppm, pages of each paper size and orientation,
// and a write that fails leaving no file.
#include "gdi/pdf_writer.h"
#include "gdi/pdf_writer_numbers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "kr/files.h"
#include "kr/printers.h"
#include "plot_test_util.h"
#include "win32.h"

namespace {

namespace fs = std::filesystem;
using kr::gdi::PdfWriter;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(PdfWriter, NumbersAreWrittenAsContentStreamsWantThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},       {-0.001, "0"},    {12.5, "12.5"},          {-3.14159, "-3.14"}, {0.999, "1"},
        {2.05, "2.05"}, {-0.07, "-0.07"}, {1e12, "1000000000000"}, {4800, "4800"},      {1e300, "9000000000000000"},
    };
    for (const auto& c : cases) {
        std::string s;
        kr::gdi::pdf_put(s, c.value);
        EXPECT_EQ(s, c.text) << c.value;
    }
    std::string s;
    kr::gdi::pdf_put(s, static_cast<int64_t>(INT64_MIN));
    EXPECT_EQ(s, "-9223372036854775808");
}

// The number as "%.0f" of its hundredths spells it, cut back to its significant decimals.
std::string number_by_printf(double v) {
    const double h = std::nearbyint(v * 100.0);
    if (!(std::fabs(h) < 9e15)) return !std::isfinite(v) ? "0" : v < 0 ? "-9000000000000000" : "9000000000000000";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%03.0f", std::fabs(h));
    const std::string digits = buf;
    std::string out = (h < 0 ? "-" : "") + digits.substr(0, digits.size() - 2);
    const char tenths = digits[digits.size() - 2], hundredths = digits[digits.size() - 1];
    if (tenths != '0' || hundredths != '0') {
        out += '.';
        out += tenths;
        if (hundredths != '0') out += hundredths;
    }
    return out;
}

// Every number of a page goes through the writer's own digit code: it must spell each as
// printf does, at every size and sign, halves and the ends of its range included; points
// at whole pixels are written as the same points given as doubles.
TEST(PdfWriter, NumbersMatchPrintfAtEverySize) {
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<double> values = {0.005, 0.015, 0.125, -0.125, 2.675, 1e13, 9e13, 8.99e13, 9.1e13, 4294967295.0,
                                  4294967296.0, 42949672.955, -0.0, 1e-9, 89999999999999.99, -89999999999999.99,
                                  INFINITY, -INFINITY, NAN, 1e16, -1e16};
    for (int i = 0; i < 300000; ++i) {
        const uint64_t r = next();
        const double magnitude = std::pow(10.0, static_cast<double>(r % 17) - 3);  // 1e-3 .. 1e13
        const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
        double v = unit * magnitude * ((r >> 20) & 1 ? -1 : 1);
        if ((r >> 21) % 4 == 0) v = std::round(v * 200.0) / 200.0;  // on a half hundredth, as near as a double is
        values.push_back(v);
    }
    for (double v : values) {
        std::string s;
        kr::gdi::pdf_put(s, v);
        ASSERT_EQ(s, number_by_printf(v)) << v;
    }
    std::vector<int64_t> wholes = {0,
                                   1,
                                   -1,
                                   9,
                                   10,
                                   99,
                                   100,
                                   4294967295,
                                   4294967296,
                                   89'999'999'999'999,
                                   90'000'000'000'000,
                                   -90'000'000'000'000,
                                   9'007'199'254'740'993,
                                   INT64_MAX,
                                   INT64_MIN + 1};  // the test negates each value
    for (int i = 0; i < 100000; ++i) {
        const uint64_t r = next();
        wholes.push_back(static_cast<int64_t>(next() >> (1 + r % 63)) * ((r >> 6) & 1 ? -1 : 1));
    }
    for (int64_t v : wholes) {
        std::string by_whole, by_double;
        kr::gdi::pdf_move_px(by_whole, v, -v / 3);
        kr::gdi::pdf_line_px(by_whole, v / 7, v);
        kr::gdi::pdf_move(by_double, static_cast<double>(v), static_cast<double>(-v / 3));
        kr::gdi::pdf_line(by_double, static_cast<double>(v / 7), static_cast<double>(v));
        ASSERT_EQ(by_whole, by_double) << v;
    }
    // Points counted from an origin (anywhere within its bound) are written as their exact
    // differences would be, those beyond the int64 range held at its ends.
    const int64_t bound = kr::gdi::kOriginBound;
    for (int64_t ox : {int64_t{0}, int64_t{3000}, int64_t{-77}, bound, -bound}) {
        for (int64_t v : wholes) {
            for (int64_t x : {v, v / 1000, ox + v % 10000}) {
                const int64_t y = -x / 3;
                auto exact = [](int64_t a, int64_t o) {
                    const __int128 d = static_cast<__int128>(a) - o;
                    return static_cast<double>(d > INT64_MAX ? INT64_MAX : d < INT64_MIN ? INT64_MIN : d);
                };
                std::string by_origin, by_double;
                char buf[kr::gdi::pdf_numbers::kPointRoom];
                by_origin.assign(buf, kr::gdi::pdf_numbers::write_point_from(buf, x, y, ox, -ox, 'm'));
                kr::gdi::pdf_move(by_double, exact(x, ox), exact(y, -ox));
                ASSERT_EQ(by_origin, by_double) << x << " from " << ox;
            }
        }
    }
    // Every short difference (each sign and digit count, and the first long ones past
    // them), each way from an origin, either coordinate.
    for (int64_t d = -10001; d <= 10001; ++d) {
        const int64_t ox = d % 2 ? 3000 : -bound, oy = -ox, y = oy - d / 7;
        std::string by_origin, by_double;
        char buf[2 * kr::gdi::pdf_numbers::kPointRoom];
        char* p = kr::gdi::pdf_numbers::write_point_from(buf, ox + d, y, ox, oy, 'l');
        by_origin.assign(buf, kr::gdi::pdf_numbers::write_point_from(p, y, ox + d, oy, ox, 'm'));
        kr::gdi::pdf_line(by_double, static_cast<double>(d), static_cast<double>(y - oy));
        kr::gdi::pdf_move(by_double, static_cast<double>(y - oy), static_cast<double>(d));
        ASSERT_EQ(by_origin, by_double) << d;
    }
}

// The content stream holds each shape as the operators it takes; curves are cut in as
// many pieces as their size needs; a new clip sets the pen again.
TEST(PdfWriter, ContentStreamsHoldTheShapes) {
    const std::string dir = plot_test::fresh_dir("pdf_writer");
    const std::string out = dir + "/plain.pdf";
    HANDLE h = kr::rewrite_begin(out.c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    PdfWriter w;
    w.level = 0;
    ASSERT_TRUE(pdf_begin(w, h, "Plain (one)"));
    pdf_page_begin(w, 612, 792, 600, 150, 150);
    const double dash[2] = {50, 25};
    pdf_stroke_state(w, 0xFF0000, 3, 2, dash, 2);
    kr::gdi::pdf_move(w.content, 10, 20);
    kr::gdi::pdf_line(w.content, 30.5, -40);
    w.content += "S\n";
    const int64_t rects[] = {0, 0, 100, 200, 300, 300, 400, 400};
    pdf_clip(w, rects, 2);
    pdf_stroke_state(w, 0xFF0000, 3, 2, dash, 2);  // after the clip: set again
    pdf_stroke_state(w, 0xFF0000, 3, 2, dash, 2);  // unchanged: nothing
    pdf_clip(w, nullptr, 0);
    // Circles of 10, 1,000 and 100,000 pixels take 2, 4 and 8 curves.
    for (double r : {10.0, 1000.0, 100000.0}) {
        std::string arc;
        kr::gdi::pdf_arc(arc, 0, 0, r, r, 0, 2 * M_PI, 72.0 / 600, 0.1);
        EXPECT_EQ(count_of(arc, " c\n"), r < 100 ? 2u : r < 10000 ? 4u : 8u) << r;
        EXPECT_EQ(count_of(arc, " m\n"), 1u);
        EXPECT_EQ(count_of(arc, " l\n"), 0u);
    }
    // A quarter from 0 to -pi/2 (upwards on the page), drawn backwards.
    std::string quarter;
    kr::gdi::pdf_arc(quarter, 100, 100, 50, 50, 0, -M_PI / 2, 72.0 / 600, 0.1);
    EXPECT_EQ(quarter.substr(0, 10), "150 100 m\n");
    EXPECT_NE(quarter.find(" 100 50 c\n"), std::string::npos) << quarter;
    kr::gdi::PdfFont& font = pdf_font(w, "Liberation Sans", false, false);
    pdf_text(w, font, 100, 10, 20, "a(b)\\\x01");
    ASSERT_TRUE(pdf_page_end(w));
    ASSERT_TRUE(pdf_end(w));
    ASSERT_TRUE(kr::rewrite_commit(h));

    const std::string pdf = read_file(out);
    const std::string expected =
        "q 0.12 0 0 -0.12 18 774 cm\n1 J 1 j\n"
        "1 0 0 RG\n3 w\n[50 25] 0 d\n10 20 m\n30.5 -40 l\nS\n"
        "q\n0 0 100 200 re\n300 300 100 100 re\nW n\n"
        "1 0 0 RG\n3 w\n[50 25] 0 d\n"
        "Q\nq\n0 0 0 0 re\nW n\n"
        "BT /F1 100 Tf 1 0 0 -1 10 20 Tm (a\\(b\\)\\\\\\001) Tj ET\nQ\nQ\n";
    EXPECT_NE(pdf.find("stream\n" + expected + "\nendstream"), std::string::npos) << pdf.substr(0, 800);
    EXPECT_NE(pdf.find("/Subtype /TrueType"), std::string::npos);
    EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);  // the font travels with the file
    std::string why;
    EXPECT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    if (plot_test::have_poppler()) {
        EXPECT_EQ(plot_test::pdfinfo_field(out, "Title"), "Plain (one)");
    }
}

// Shapes drawn through a PDF printer DC, one page each, rendered back at 60 dpi: a
// device pixel is a tenth of a picture pixel, the page starting 15 picture pixels in.
TEST(PdfWriter, ShapesThroughThePrinterRenderInTheirPens) {
    if (!plot_test::have_poppler()) GTEST_SKIP() << "poppler-utils missing";
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        std::vector<Probe> probes;
    };
    auto with_pen = [](HDC dc, int style, int width, COLORREF colour, const std::function<void()>& f) {
        HPEN pen = CreatePen(style, width, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        f();
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    auto with_brush = [](HDC dc, COLORREF colour, const std::function<void()>& f) {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ old = SelectObject(dc, brush);
        f();
        SelectObject(dc, old);
        DeleteObject(brush);
    };
    const std::vector<Case> cases = {
        {"line",
         [&](HDC dc) {
             with_pen(dc, PS_SOLID, 60, RGB(255, 0, 0), [&] {
                 MoveToEx(dc, 300, 300, nullptr);
                 LineTo(dc, 3000, 300);
             });
         },
         {{1500, 300, 0xFF0000}, {1500, 400, 0xFFFFFF}, {3200, 300, 0xFFFFFF}}},
        {"polyline",
         [&](HDC dc) {
             with_pen(dc, PS_SOLID, 40, RGB(0, 160, 0), [&] {
                 const POINT pts[] = {{300, 300}, {2000, 300}, {2000, 2000}};
                 Polyline(dc, pts, 3);
             });
         },
         {{1000, 300, 0x00A000}, {2000, 1000, 0x00A000}, {1000, 1000, 0xFFFFFF}}},
        {"box filled and outlined",
         [&](HDC dc) {
             with_pen(dc, PS_SOLID, 40, RGB(0, 0, 0),
                      [&] { with_brush(dc, RGB(0, 0, 255), [&] { Rectangle(dc, 600, 1200, 1800, 2400); }); });
         },
         {{1200, 1800, 0x0000FF}, {600, 1800, 0x000000}, {1200, 1200, 0x000000}, {2000, 1800, 0xFFFFFF}}},
        {"circle outlined only",
         [&](HDC dc) {
             SelectObject(dc, GetStockObject(NULL_BRUSH));
             with_pen(dc, PS_SOLID, 40, RGB(128, 0, 128), [&] { Ellipse(dc, 1000, 1000, 3000, 3000); });
         },
         {{2000, 1000, 0x800080}, {1000, 2000, 0x800080}, {2000, 2000, 0xFFFFFF}, {1100, 1100, 0xFFFFFF}}},
        {"ellipse filled",
         [&](HDC dc) {
             SelectObject(dc, GetStockObject(NULL_PEN));
             with_brush(dc, RGB(0, 128, 128), [&] { Ellipse(dc, 1000, 1000, 3000, 2000); });
         },
         {{2000, 1500, 0x008080}, {1100, 1100, 0xFFFFFF}, {2000, 2100, 0xFFFFFF}}},
        {"arc, the upper half",
         [&](HDC dc) {
             with_pen(dc, PS_SOLID, 40, RGB(0, 160, 0),
                      [&] { Arc(dc, 2400, 1200, 3600, 2400, 3600, 1800, 2400, 1800); });
         },
         {{3000, 1200, 0x00A000}, {3000, 2400, 0xFFFFFF}}},
        {"clip cuts what follows it",
         [&](HDC dc) {
             IntersectClipRect(dc, 0, 0, 1000, 5000);
             with_pen(dc, PS_SOLID, 60, RGB(255, 0, 0), [&] {
                 MoveToEx(dc, 300, 300, nullptr);
                 LineTo(dc, 3000, 300);
             });
         },
         {{600, 300, 0xFF0000}, {1500, 300, 0xFFFFFF}}},
        {"filled rectangle",
         [&](HDC dc) {
             HBRUSH brush = CreateSolidBrush(RGB(255, 128, 0));
             const RECT r{500, 500, 1500, 900};
             FillRect(dc, &r, brush);
             DeleteObject(brush);
         },
         {{1000, 700, 0xFF8000}, {1000, 1000, 0xFFFFFF}}},
        {"text",
         [&](HDC dc) {
             HFONT font = CreateFontA(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Liberation Sans");
             HGDIOBJ old = SelectObject(dc, font);
             TextOutA(dc, 300, 3000, "Korvelin", 8);
             SelectObject(dc, old);
             DeleteObject(font);
         },
         {}},
    };
    const std::string dir = plot_test::fresh_dir("pdf_shapes");
    const std::string out = dir + "/shapes.pdf";
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    ASSERT_TRUE(dc);
    DOCINFOA info{sizeof(DOCINFOA), "Shapes", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    for (const Case& c : cases) {
        ASSERT_GT(StartPage(dc), 0);
        const int saved = SaveDC(dc);
        c.draw(dc);
        RestoreDC(dc, saved);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string why;
    ASSERT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    ASSERT_EQ(plot_test::pdf_pages(out), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const plot_test::Picture pic = plot_test::render_page(out, static_cast<int>(i) + 1, 60);
        ASSERT_EQ(pic.width, 510) << cases[i].name;
        for (const Probe& p : cases[i].probes)
            EXPECT_EQ(pic.at(15 + p.x / 10, 15 + p.y / 10), p.colour) << cases[i].name << " at " << p.x << "," << p.y;
    }
    // The text: extracted as text, and inked in the 200 pixels below its top where it starts.
    const int text_page = static_cast<int>(cases.size());
    EXPECT_NE(plot_test::run("pdftotext -f " + std::to_string(text_page) + " -l " + std::to_string(text_page) + " '" +
                             out + "' -")
                  .find("Korvelin"),
              std::string::npos);
    const plot_test::Picture text = plot_test::render_page(out, text_page, 60);
    int ink = 0;
    for (int y = 15 + 300; y < 15 + 320; ++y)
        for (int x = 15 + 30; x < 15 + 90; ++x) ink += text.at(x, y) != 0xFFFFFFu;
    EXPECT_GT(ink, 100);
}

// The first content stream of a PDF file, inflated; "" when it is not Flate-compressed.
std::string first_content(const std::string& pdf) {
    const size_t dict = pdf.find("/Filter /FlateDecode");
    if (dict == std::string::npos) return "";
    const size_t start = pdf.find("stream\n", dict) + 7;
    const size_t end = pdf.find("\nendstream", start);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + start));
    z.avail_in = static_cast<uInt>(end - start);
    std::string out;
    char buf[1 << 16];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    return r == Z_STREAM_END ? out : "";
}

// A page's content is compressed, and lines drawn end to end in a solid pen (a curve or a
// stroke-font letter drawn a segment at a time) make one path without a move at every
// joint, a line that goes nowhere, or a point where the path goes straight on; a dotted
// pen's lines keep theirs, so their dots start where they did, and a single point stays a
// dot. A page of 100,000 such segments stays
// small and still reads.
TEST(PdfWriter, PagesAreCompressedAndLinesEndToEndMakeOnePath) {
    const std::string dir = plot_test::fresh_dir("pdf_compact");
    const std::string out = dir + "/compact.pdf";
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    ASSERT_TRUE(dc);
    DOCINFOA info{sizeof(DOCINFOA), "Compact", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    auto chain = [&](int style, std::initializer_list<POINT> points) {
        HPEN pen = CreatePen(style, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        const POINT* p = points.begin();
        MoveToEx(dc, p->x, p->y, nullptr);
        for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    chain(PS_SOLID, {{100, 100}, {200, 100}, {200, 200}, {200, 200}, {100, 200}});
    chain(PS_SOLID, {{100, 400}, {150, 400}, {180, 400}, {200, 400}, {200, 450}});
    chain(PS_DOT, {{100, 300}, {200, 300}, {300, 300}});
    chain(PS_SOLID, {{500, 500}, {600, 500}});
    chain(PS_SOLID, {{700, 700}, {700, 700}});
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 300, 300, nullptr);
        for (int i = 1; i <= 100000; ++i) LineTo(dc, 300 + (i + 1) / 2 % 4000, 300 + i / 2 % 5000);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const std::string pdf = read_file(out);
    const std::string content = first_content(pdf);
    ASSERT_FALSE(content.empty()) << "the content stream is not compressed";
    EXPECT_NE(content.find("100 100 m\n200 100 l\n200 200 l\n100 200 l\n"), std::string::npos) << content;
    EXPECT_NE(content.find("100 400 m\n200 400 l\n200 450 l\n"), std::string::npos) << content;
    EXPECT_NE(content.find("100 300 m\n200 300 l\n200 300 m\n300 300 l\n"), std::string::npos) << content;
    EXPECT_NE(content.find("500 500 m\n600 500 l\n700 700 m\n700 700 l\n"), std::string::npos) << content;
    EXPECT_EQ(count_of(content, " m\n"), 6u) << content;
    // As a move and a line each, the segments took 24 bytes apiece; as one path about 12,
    // and compressed, 3 or 4.
    EXPECT_LT(pdf.size(), 600000u);
    std::string why;
    ASSERT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    if (!plot_test::have_poppler()) return;
    EXPECT_EQ(plot_test::pdf_pages(out), 2);
    const plot_test::Picture first = plot_test::render_page(out, 1, 60);
    EXPECT_EQ(first.at(15 + 15, 15 + 10), 0x000000u);  // on the first chain
    EXPECT_EQ(first.at(15 + 20, 15 + 15), 0x000000u);
    EXPECT_EQ(first.at(15 + 15, 15 + 15), 0xFFFFFFu);  // inside it
    const plot_test::Picture second = plot_test::render_page(out, 2, 60);
    EXPECT_EQ(second.at(15 + 30, 15 + 30), 0x000000u);  // where the staircase starts
}

// A small stroke far from the page's corner (a letter of a stroke font) moves where the
// content's coordinates count from, so that its points and those of the strokes near it
// are written in one or two digits; everything after it, on either side of a clip's
// change, is still drawn where it was: lines, fills, curves, text and clips.
TEST(PdfWriter, SmallStrokesAreWrittenFromAnOriginNearThem) {
    const std::string dir = plot_test::fresh_dir("pdf_origin");
    const std::string out = dir + "/origin.pdf";
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    ASSERT_TRUE(dc);
    DOCINFOA info{sizeof(DOCINFOA), "Origin", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    auto pen = [&](int width, COLORREF colour, const std::function<void()>& f) {
        HPEN p = CreatePen(PS_SOLID, width, colour);
        HGDIOBJ old = SelectObject(dc, p);
        f();
        SelectObject(dc, old);
        DeleteObject(p);
    };
    auto polyline = [&](std::initializer_list<POINT> points) {
        Polyline(dc, points.begin(), static_cast<int>(points.size()));
    };
    pen(30, RGB(0, 0, 0), [&] {
        polyline({{3000, 4000}, {3090, 4000}, {3090, 4090}});  // far: the origin moves
        polyline({{3000, 4060}, {3060, 4060}, {3060, 4080}});  // near it: written from it
        polyline({{300, 5000}, {320, 5000}});                  // two points: no move
    });
    pen(30, RGB(255, 0, 0), [&] {
        MoveToEx(dc, 300, 300, nullptr);
        LineTo(dc, 1000, 300);
    });
    HBRUSH orange = CreateSolidBrush(RGB(255, 128, 0));
    const RECT r{500, 500, 1500, 900};
    FillRect(dc, &r, orange);
    DeleteObject(orange);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    pen(40, RGB(128, 0, 128), [&] { Ellipse(dc, 1000, 1000, 2000, 2000); });
    HFONT font = CreateFontA(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Liberation Sans");
    HGDIOBJ old_font = SelectObject(dc, font);
    TextOutA(dc, 300, 3000, "Korvelin", 8);
    SelectObject(dc, old_font);
    DeleteObject(font);
    IntersectClipRect(dc, 0, 0, 2000, 5000);
    pen(30, RGB(0, 160, 0), [&] {
        polyline({{2500, 2500}, {2590, 2500}, {2590, 2590}});  // outside the clip
        polyline({{1000, 2500}, {1090, 2500}, {1090, 2590}});  // moves the origin under the clip
    });
    IntersectClipRect(dc, 0, 0, 1950, 5000);  // restores the state: the origin goes back
    pen(30, RGB(0, 0, 255), [&] {
        MoveToEx(dc, 1200, 2200, nullptr);
        LineTo(dc, 2400, 2200);
    });
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const std::string content = first_content(read_file(out));
    ASSERT_FALSE(content.empty());
    EXPECT_NE(content.find("1 0 0 1 3000 4000 cm\n"), std::string::npos) << content;
    EXPECT_NE(content.find("0 0 m\n90 0 l\n90 90 l\n0 60 m\n60 60 l\n60 80 l\n"), std::string::npos) << content;
    EXPECT_NE(content.find("-2700 1000 m\n-2680 1000 l\n"), std::string::npos) << content;
    std::string why;
    ASSERT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    if (!plot_test::have_poppler()) return;
    const plot_test::Picture page = plot_test::render_page(out, 1, 60);
    const struct {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {3045, 4000, 0x000000}, {3090, 4045, 0x000000}, {3030, 4060, 0x000000}, {3060, 4070, 0x000000},
        {3045, 4045, 0xFFFFFF}, {310, 5000, 0x000000},  {600, 300, 0xFF0000},   {600, 400, 0xFFFFFF},
        {1000, 700, 0xFF8000},  {1000, 1000, 0xFFFFFF}, {1500, 1000, 0x800080}, {1000, 1500, 0x800080},
        {1500, 1500, 0xFFFFFF}, {2545, 2500, 0xFFFFFF}, {1045, 2500, 0x00A000}, {1090, 2545, 0x00A000},
        {1500, 2200, 0x0000FF}, {2200, 2200, 0xFFFFFF},
    };
    for (const auto& p : probes)
        EXPECT_EQ(page.at(15 + p.x / 10, 15 + p.y / 10), p.colour) << "at " << p.x << "," << p.y;
    int ink = 0;  // the text, in the 200 pixels below its top where it starts
    for (int y = 15 + 300; y < 15 + 320; ++y)
        for (int x = 15 + 30; x < 15 + 90; ++x) ink += page.at(x, y) != 0xFFFFFFu;
    EXPECT_GT(ink, 100);
}

// Polylines drawn at once (a stroke text's strokes) give the page what the same polylines
// drawn one by one give: the same content, origin moves and pens included; a polyline of
// fewer than two points is refused and draws nothing.
TEST(PdfWriter, PolylinesAtOnceWriteWhatOneByOneWrite) {
    const std::string dir = plot_test::fresh_dir("pdf_polylines");
    const std::vector<POINT> points{{3000, 4000}, {3090, 4000}, {3090, 4090}, {3000, 4060}, {3060, 4060},
                                    {3060, 4080}, {300, 5000},  {320, 5000},  {320, 5000},  {340, 5020},
                                    {345, 5020},  {3010, 4010}, {3010, 4010}, {3020, 4010}, {3050, 4010}};
    const std::vector<DWORD> counts{3, 3, 2, 3, 4};
    auto print = [&](const std::string& name, bool at_once) {
        const std::string out = dir + "/" + name + ".pdf";
        HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
        EXPECT_TRUE(dc);
        DOCINFOA info{sizeof(DOCINFOA), "Polylines", out.c_str(), nullptr, 0};
        EXPECT_GT(StartDocA(dc, &info), 0);
        EXPECT_GT(StartPage(dc), 0);
        HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 200));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 100, 100, nullptr);
        LineTo(dc, 200, 100);  // a line held open before them
        if (at_once) {
            EXPECT_TRUE(PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size())));
            const DWORD one[] = {2, 1};
            EXPECT_FALSE(PolyPolyline(dc, points.data(), one, 2));
        } else {
            const POINT* p = points.data();
            for (const DWORD n : counts) {
                Polyline(dc, p, static_cast<int>(n));
                p += n;
            }
        }
        SelectObject(dc, old);
        DeleteObject(pen);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        return first_content(read_file(out));
    };
    const std::string one_by_one = print("one_by_one", false);
    ASSERT_NE(one_by_one.find(" cm\n"), std::string::npos) << one_by_one;  // an origin moved
    EXPECT_EQ(print("at_once", true), one_by_one);
}

// A page whose content outgrows one piece goes out as several streams, the page naming
// them all in order: the shapes of the first piece and of the last both reach the paper.
TEST(PdfWriter, ALargePageIsWrittenAsSeveralStreamsReadInOrder) {
    const std::string dir = plot_test::fresh_dir("pdf_pieces");
    const std::string out = dir + "/pieces.pdf";
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    ASSERT_TRUE(dc);
    DOCINFOA info{sizeof(DOCINFOA), "Pieces", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    for (int i = 0; i < 40000; ++i) {  // some 20 bytes each: several pieces
        const int x = 100 + i % 2000 * 2, y = 100 + i / 2000 * 20;
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x, y + 10);
    }
    HPEN blue = CreatePen(PS_SOLID, 40, RGB(0, 0, 255));
    SelectObject(dc, blue);
    MoveToEx(dc, 1000, 3000, nullptr);
    LineTo(dc, 3000, 3000);
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const std::string pdf = read_file(out);
    EXPECT_GE(count_of(pdf, "/Filter /FlateDecode"), 3u);
    EXPECT_NE(pdf.find("/Contents ["), std::string::npos);
    EXPECT_NE(first_content(pdf).find("100 100 m\n100 110 l\n"), std::string::npos);
    std::string why;
    ASSERT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    if (!plot_test::have_poppler()) return;
    const plot_test::Picture page = plot_test::render_page(out, 1, 60);
    EXPECT_EQ(page.at(15 + 10, 15 + 10), 0xFF0000u);   // the first line
    EXPECT_EQ(page.at(15 + 200, 15 + 300), 0x0000FFu);  // the last shape
}

// Pieces compressed on threads are written in their order: the file is the same byte for
// byte whatever the number of threads, across pages and with fonts after them.
TEST(PdfWriter, PiecesPackedOnThreadsGiveTheSameFile) {
    const std::string dir = plot_test::fresh_dir("pdf_threads");
    auto write = [&](int threads) {
        const std::string out = dir + "/t" + std::to_string(threads) + ".pdf";
        HANDLE h = kr::rewrite_begin(out.c_str());
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        PdfWriter w;
        w.pack_threads = threads;
        EXPECT_TRUE(pdf_begin(w, h, "Threads"));
        for (int page = 0; page < 2; ++page) {
            pdf_page_begin(w, 612, 792, 600, 150, 150);
            // Pieces of varied content (so of varied packed sizes), some forty of them.
            for (int64_t i = 0; i < 400000; ++i) {
                kr::gdi::pdf_move_px(w.content, i % 4999, (i * 7919 + page) % 6007);
                kr::gdi::pdf_line_px(w.content, i % 13, i / 3);
                w.content += "S\n";
                kr::gdi::pdf_pump(w);
            }
            kr::gdi::PdfFont& font = pdf_font(w, "Liberation Sans", false, false);
            pdf_text(w, font, 100, 10, 20, "pieces");
            EXPECT_TRUE(pdf_page_end(w));
        }
        EXPECT_TRUE(pdf_end(w));
        EXPECT_TRUE(kr::rewrite_commit(h));
        return out;
    };
    const std::string one = write(0);
    const std::string pdf = read_file(one);
    EXPECT_GE(count_of(pdf, "/Filter /FlateDecode"), 30u);
    std::string why;
    EXPECT_TRUE(plot_test::pdf_is_clean(one, &why)) << why;
    for (int threads : {1, 3, 8}) EXPECT_TRUE(read_file(write(threads)) == pdf) << threads << " threads";
}

// Dots and dashes leave gaps along a thin pen's line; a solid pen leaves none.
TEST(PdfWriter, DashedPensLeaveGaps) {
    if (!plot_test::have_poppler()) GTEST_SKIP() << "poppler-utils missing";
    const std::string dir = plot_test::fresh_dir("pdf_dash");
    const std::string out = dir + "/dash.pdf";
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    DOCINFOA info{sizeof(DOCINFOA), "Dash", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    const int styles[] = {PS_SOLID, PS_DOT, PS_DASH};
    for (int i = 0; i < 3; ++i) {
        HPEN pen = CreatePen(styles[i], 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 300, 600 + 600 * i, nullptr);
        LineTo(dc, 3300, 600 + 600 * i);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string why;
    ASSERT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    // At 150 dpi: a device pixel is a quarter of a picture pixel.
    const plot_test::Picture pic = plot_test::render_page(out, 1, 150);
    for (int i = 0; i < 3; ++i) {
        const int y = static_cast<int>(37.5 + (600 + 600 * i) / 4.0);
        int gaps = 0, inked = 0;
        for (int x = 37 + 100; x < 37 + 800; ++x) {
            bool any = false;
            for (int dy = -1; dy <= 1; ++dy) any = any || pic.at(x, y + dy) != 0xFFFFFFu;
            (any ? inked : gaps) += 1;
        }
        EXPECT_GT(inked, 100) << i;
        if (i == 0)
            EXPECT_EQ(gaps, 0);
        else
            EXPECT_GT(gaps, 100) << i;
    }
}

// Each paper size and orientation gives pages of its size in points.
TEST(PdfWriter, PagesHaveThePaperSizeAndOrientation) {
    if (!plot_test::have_poppler()) GTEST_SKIP() << "poppler-utils missing";
    const struct {
        short paper, orientation;
        const char* size;
    } cases[] = {
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, "612 x 792"},   {DMPAPER_LETTER, DMORIENT_LANDSCAPE, "792 x 612"},
        {DMPAPER_A4, DMORIENT_PORTRAIT, "595.32 x 841.92"}, {DMPAPER_A3, DMORIENT_LANDSCAPE, "1190.52 x 841.92"},
        {DMPAPER_LEGAL, DMORIENT_PORTRAIT, "612 x 1008"},
    };
    const std::string dir = plot_test::fresh_dir("pdf_paper");
    const kr::PrinterInfo& printer = *kr::printer_find("PDF");
    int n = 0;
    for (const auto& c : cases) {
        DEVMODEA m = kr::printer_default_mode(printer);
        m.dmPaperSize = c.paper;
        m.dmOrientation = c.orientation;
        HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", &m);
        ASSERT_TRUE(dc);
        const std::string out = dir + "/paper" + std::to_string(++n) + ".pdf";
        DOCINFOA info{sizeof(DOCINFOA), "Paper", out.c_str(), nullptr, 0};
        ASSERT_GT(StartDocA(dc, &info), 0);
        for (int page = 0; page < 2; ++page) {
            ASSERT_GT(StartPage(dc), 0);
            MoveToEx(dc, 0, 0, nullptr);
            LineTo(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
            ASSERT_GT(EndPage(dc), 0);
        }
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        std::string why;
        EXPECT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
        EXPECT_EQ(plot_test::pdf_page_size(out), c.size) << c.paper << " " << c.orientation;
        EXPECT_EQ(plot_test::pdf_pages(out), 2);
    }
}

// A file system that refuses the document's bytes part-way: EndDoc fails and neither the
// document nor a temporary file is left. (A child process, limited in the size of the
// files it may write.)
TEST(PdfWriter, AWriteThatFailsLeavesNoFile) {
    const std::string dir = plot_test::fresh_dir("pdf_full");
    const std::string out = dir + "/big.pdf";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
        DOCINFOA info{sizeof(DOCINFOA), "Big", out.c_str(), nullptr, 0};
        if (StartDocA(dc, &info) <= 0) _exit(2);
        StartPage(dc);
        for (int i = 0; i < 20000; ++i) {
            MoveToEx(dc, i % 4000, i / 7, nullptr);
            LineTo(dc, 4000 - i % 3000, i / 5);
        }
        EndPage(dc);
        const int ended = EndDoc(dc);
        _exit(ended == SP_ERROR ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "EndDoc should have failed";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
