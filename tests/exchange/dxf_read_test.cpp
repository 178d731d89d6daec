// The DXF reader and writer on small files written in the test.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/dxf.h"

namespace {

struct collect : dxf::sink {
    std::vector<dxf::layer_def> layers;
    std::vector<dxf::entity> entities;
    void layer(const dxf::layer_def& l) override { layers.push_back(l); }
    bool add(const dxf::entity& e) override {
        entities.push_back(e);
        return true;
    }
};

// A DXF text from pairs written as "code value" lines.
std::string dxf_of(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string s;
    for (const auto& [c, v] : pairs) s += std::to_string(c) + "\n" + v + "\n";
    return s;
}

std::string entities(const std::string& body) {
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

dxf::read_report read(const std::string& text, collect& c) { return dxf::read(text.data(), text.size(), c); }

TEST(DxfRead, EachEntityKind) {
    const std::string body = dxf_of({{0, "LINE"}, {8, "A"}, {62, "1"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"},
                                     {0, "LWPOLYLINE"}, {8, "B"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {42, "1"}, {10, "5"}, {20, "5"},
                                     {0, "POLYLINE"}, {8, "B"}, {66, "1"}, {70, "8"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "1"},
                                     {0, "VERTEX"}, {10, "1"}, {20, "1"}, {30, "2"}, {0, "SEQEND"},
                                     {0, "CIRCLE"}, {8, "A"}, {10, "5"}, {20, "5"}, {40, "2.5"},
                                     {0, "ARC"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"},
                                     {0, "TEXT"}, {8, "T"}, {10, "1"}, {20, "1"}, {40, "0.5"}, {1, "Hello"}, {50, "30"},
                                     {0, "MTEXT"}, {8, "T"}, {10, "1"}, {20, "1"}, {40, "0.5"}, {1, "{\\fArial;Two}\\Plines"}, {71, "7"},
                                     {0, "POINT"}, {10, "7"}, {20, "8"},
                                     {0, "3DFACE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "1"}, {32, "1"}, {13, "1"}, {23, "1"}, {33, "1"},
                                     {0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"},
                                     {0, "HATCH"}, {8, "A"}});
    collect c;
    const dxf::read_report r = read(entities(body), c);
    ASSERT_TRUE(r.ok) << r.message << " at line " << r.line;
    ASSERT_EQ(c.entities.size(), 10u);
    using K = dxf::kind;
    const K kinds[] = {K::line, K::polyline, K::polyline, K::circle, K::arc, K::text, K::text, K::point, K::face, K::solid};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(c.entities[i].what, kinds[i]) << i;
    EXPECT_EQ(c.entities[0].layer, "A");
    EXPECT_EQ(c.entities[0].colour, 1);
    EXPECT_DOUBLE_EQ(c.entities[0].pts[1].y, 4);
    EXPECT_TRUE(c.entities[1].closed);
    EXPECT_EQ(c.entities[1].pts.size(), 3u);
    EXPECT_DOUBLE_EQ(c.entities[1].bulges[1], 1);
    EXPECT_TRUE(c.entities[2].is_3d);
    EXPECT_DOUBLE_EQ(c.entities[2].pts[1].z, 2);
    EXPECT_DOUBLE_EQ(c.entities[4].end_angle, 90);
    EXPECT_EQ(c.entities[5].text, "Hello");
    EXPECT_EQ(c.entities[6].text, "Two lines");
    EXPECT_EQ(c.entities[6].valign, 1);  // bottom row
    EXPECT_EQ(r.skipped.at("HATCH (boundary not read)"), 1);
    EXPECT_EQ(r.notes.at("MTEXT as plain text"), 1);
}

TEST(DxfRead, LayersAndHeader) {
    const std::string text = dxf_of({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"}, {0, "ENDSEC"},
                                     {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "CONTINUOUS"}, {0, "ENDTAB"},
                                     {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Walls"}, {62, "-3"}, {70, "1"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                                     {0, "EOF"}});
    collect c;
    const dxf::read_report r = read(text, c);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.version, "AC1015");
    EXPECT_EQ(r.units, 4);
    ASSERT_EQ(c.layers.size(), 1u);
    EXPECT_EQ(c.layers[0].name, "Walls");
    EXPECT_EQ(c.layers[0].colour, 3);
    EXPECT_TRUE(c.layers[0].off);
    EXPECT_TRUE(c.layers[0].frozen);
}

TEST(DxfRead, InsertsArePlacedFromTheirBlocks) {
    const std::string text = dxf_of({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B1"}, {10, "1"}, {20, "0"},
                                     {0, "LINE"}, {8, "0"}, {10, "1"}, {20, "0"}, {11, "2"}, {21, "0"},
                                     {0, "CIRCLE"}, {8, "K"}, {10, "1"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"},
                                     {0, "BLOCK"}, {2, "B2"}, {0, "INSERT"}, {2, "B1"}, {10, "0"}, {20, "0"}, {0, "INSERT"}, {2, "B2"}, {0, "ENDBLK"},
                                     {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                                     {0, "INSERT"}, {8, "P"}, {2, "B1"}, {10, "10"}, {20, "10"}, {41, "2"}, {42, "2"}, {50, "90"},
                                     {0, "INSERT"}, {8, "Q"}, {2, "B2"}, {0, "INSERT"}, {2, "NONE"}, {0, "ENDSEC"}, {0, "EOF"}});
    collect c;
    const dxf::read_report r = read(text, c);
    ASSERT_TRUE(r.ok) << r.message;
    // B1 once directly; B2 holds B1 and itself (the self-reference stops at the depth limit).
    ASSERT_GE(c.entities.size(), 4u);
    const dxf::entity& line = c.entities[0];
    EXPECT_EQ(line.layer, "P");  // layer 0 takes the insert's
    EXPECT_NEAR(line.pts[0].x, 10, 1e-9);
    EXPECT_NEAR(line.pts[1].x, 10, 1e-9);
    EXPECT_NEAR(line.pts[1].y, 12, 1e-9);
    EXPECT_EQ(c.entities[1].layer, "K");
    EXPECT_NEAR(c.entities[1].radius, 2, 1e-9);
    EXPECT_EQ(r.skipped.at("INSERT (block not defined)"), 1);
    EXPECT_EQ(r.skipped.at("INSERT (nested too deeply)"), 2);  // B1 and B2 at the deepest level
}

// Curves the drawing holds as polylines, a hatch with its boundary paths, and a
// dimension's block.
TEST(DxfRead, CurvesHatchesAndDimensions) {
    struct curve_case {
        const char* name;
        std::vector<std::pair<int, std::string>> pairs;
        size_t count;          // polylines made (a hatch: its paths)
        bool closed;
        dxf::point first, last;  // of the first polyline
    };
    const std::vector<curve_case> cases = {
        {"full ellipse", {{0, "ELLIPSE"}, {10, "1"}, {20, "1"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}},
         1, true, {5, 1, 0}, {1 + 4 * std::cos(2 * M_PI * 71 / 72), 1 + 2 * std::sin(2 * M_PI * 71 / 72), 0}},
        {"half ellipse", {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "2"}, {40, "0.5"}, {41, "0"}, {42, "3.141592653589793"}},
         1, false, {0, 2, 0}, {0, -2, 0}},
        {"spline by control points", {{0, "SPLINE"}, {70, "8"}, {71, "2"}, {72, "6"}, {73, "3"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"},
                                      {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "2"}, {10, "2"}, {20, "0"}},
         1, false, {0, 0, 0}, {2, 0, 0}},
        {"spline by fit points", {{0, "SPLINE"}, {71, "3"}, {74, "3"}, {11, "0"}, {21, "0"}, {11, "1"}, {21, "1"}, {11, "2"}, {21, "0"}},
         1, false, {0, 0, 0}, {2, 0, 0}},
        {"hatch of a polyline path and an edge path",
         {{0, "HATCH"}, {10, "0"}, {20, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "2"},
          {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "0"}, {10, "4"}, {20, "3"}, {97, "0"},
          {92, "1"}, {93, "2"}, {72, "1"}, {10, "10"}, {20, "0"}, {11, "12"}, {21, "0"},
          {72, "2"}, {10, "11"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "180"}, {73, "1"}, {97, "0"}, {75, "0"}, {76, "1"}},
         2, true, {0, 0, 0}, {4, 3, 0}},
    };
    for (const curve_case& k : cases) {
        collect c;
        const dxf::read_report r = read(entities(dxf_of(k.pairs)), c);
        ASSERT_TRUE(r.ok) << k.name << ": " << r.message;
        const bool is_hatch = !c.entities.empty() && c.entities[0].what == dxf::kind::hatch;
        ASSERT_EQ(is_hatch ? c.entities[0].paths.size() : c.entities.size(), k.count) << k.name;
        dxf::entity e = c.entities[0];
        if (is_hatch) {
            // The hatch's first path, as the polyline of its outline.
            e.what = dxf::kind::polyline;
            e.pts = c.entities[0].paths[0].pts;
            e.bulges = c.entities[0].paths[0].bulges;
            e.closed = true;
        }
        EXPECT_EQ(e.what, dxf::kind::polyline) << k.name;
        EXPECT_EQ(e.closed, k.closed) << k.name;
        EXPECT_EQ(e.bulges.size(), e.pts.size()) << k.name;
        EXPECT_NEAR(e.pts.front().x, k.first.x, 1e-9) << k.name;
        EXPECT_NEAR(e.pts.front().y, k.first.y, 1e-9) << k.name;
        EXPECT_NEAR(e.pts.back().x, k.last.x, 1e-9) << k.name;
        EXPECT_NEAR(e.pts.back().y, k.last.y, 1e-9) << k.name;
        EXPECT_TRUE(r.skipped.empty()) << k.name;
    }
    // Every point of an ellipse lies on it; the edge path ends on its arc's far side.
    collect c;
    ASSERT_TRUE(read(entities(dxf_of(cases[0].pairs)), c).ok);
    for (const dxf::point& p : c.entities[0].pts) EXPECT_NEAR((p.x - 1) * (p.x - 1) / 16 + (p.y - 1) * (p.y - 1) / 4, 1, 1e-9);
    collect h;
    const dxf::read_report hr = read(entities(dxf_of(cases[4].pairs)), h);
    ASSERT_TRUE(hr.ok);
    ASSERT_EQ(h.entities.size(), 1u);
    EXPECT_TRUE(h.entities[0].solid);
    EXPECT_EQ(hr.notes.at("HATCH as an area texture"), 1);
    const dxf::hatch_path& edges = h.entities[0].paths[1];
    EXPECT_NEAR(edges.pts.front().x, 10, 1e-9);
    EXPECT_NEAR(edges.pts.back().x, 11 + std::cos(M_PI / 36 * 35), 1e-9);  // the arc's last step before its end, (10, 0)
    for (const dxf::point& p : edges.pts) EXPECT_GE(p.y, -1e-9);

    // A dimension brings its block's picture; without a block it is counted.
    const std::string text = dxf_of({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "*D1"}, {10, "0"}, {20, "0"},
                                     {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {0, "TEXT"}, {8, "0"}, {10, "2"}, {20, "1"},
                                     {40, "1"}, {1, "5"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                                     {0, "DIMENSION"}, {8, "DIM"}, {2, "*D1"}, {10, "5"}, {20, "2"}, {70, "32"},
                                     {0, "DIMENSION"}, {8, "DIM"}, {0, "ENDSEC"}, {0, "EOF"}});
    collect d;
    const dxf::read_report r = read(text, d);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(d.entities.size(), 2u);
    EXPECT_EQ(d.entities[0].layer, "DIM");
    EXPECT_NEAR(d.entities[0].pts[1].x, 5, 1e-9);  // placed where it was drawn
    EXPECT_EQ(d.entities[1].text, "5");
    EXPECT_EQ(r.skipped.at("DIMENSION (no block)"), 1);
    EXPECT_EQ(r.notes.at("DIMENSION as its block"), 1);
}

// The file's colour numbers: the first nine, a hue pair and a grey.
// Each hatch has its own boundary and fill: a solid hatch after a hatch of lines takes
// neither the earlier one's paths nor gives it its fill.
TEST(DxfRead, EachHatchKeepsItsOwnPaths) {
    const auto square = [](const char* x0, const char* x1, const char* solid) {
        return dxf_of({{0, "HATCH"}, {70, solid}, {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"},
                       {10, x0}, {20, "0"}, {10, x1}, {20, "0"}, {10, x1}, {20, "5"}});
    };
    collect c;
    const dxf::read_report r = read(entities(square("0", "5", "0") + square("10", "15", "1") + square("20", "25", "0")), c);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(c.entities.size(), 3u);
    const double first_x[] = {0, 10, 20};
    const bool solid[] = {false, true, false};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(c.entities[i].paths.size(), 1u) << i;
        EXPECT_EQ(c.entities[i].paths[0].pts[0].x, first_x[i]) << i;
        EXPECT_EQ(c.entities[i].solid, solid[i]) << i;
    }
}

TEST(DxfColours, NumbersGiveTheirColours) {
    const struct {
        int number;
        unsigned char rgb[3];
    } cases[] = {{1, {255, 0, 0}}, {3, {0, 255, 0}}, {5, {0, 0, 255}}, {7, {255, 255, 255}}, {8, {128, 128, 128}},
                 {10, {255, 0, 0}}, {11, {255, 128, 128}}, {12, {165, 0, 0}}, {50, {255, 255, 0}}, {170, {0, 0, 255}},
                 {250, {51, 51, 51}}, {0, {0, 0, 0}}, {256, {0, 0, 0}}};
    for (const auto& k : cases) {
        unsigned char rgb[3];
        dxf::colour_rgb(k.number, rgb);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], k.rgb[i]) << k.number << " part " << i;
    }
}

// Damaged files: a clear message with the line where the fault lies.
TEST(DxfRead, DamagedFilesNameTheLine) {
    const std::string good = entities(dxf_of({{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}));
    struct damaged {
        std::string text;
        int line;
        const char* words;
    } cases[] = {
        {good.substr(0, good.size() - 4), 17, "ends"},                      // EOF marker cut
        {good.substr(0, 40), 0, "ends"},                                     // cut in the middle
        {entities("0\nLINE\nxx\n1\n"), 7, "bad group code"},                 // code not a number
        {entities("0\nLINE\n10\n1.5.2\n"), 8, "bad number"},                 // value not a number
        {entities("0\nLINE\n10\nnan\n"), 8, "bad number"},
        {"5\n1F\n0\nEOF\n", 1, "group code 0"},
        {"0\nLINE\n0\nEOF\n", 1, "outside a section"},
        {"AutoCAD Binary DXF\r\n\x1a", 0, "ends inside its first line"},  // binary, cut short
        // A hatch's path flag, edge type or spline degree beyond an int.
        {entities("0\nHATCH\n91\n1\n92\n4294967296\n"), 10, "bad number"},
        {entities("0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n-4294967296\n"), 14, "bad number"},
        {entities("0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n4\n94\n3e10\n"), 16, "bad number"},
    };
    for (const damaged& d : cases) {
        collect c;
        const dxf::read_report r = read(d.text, c);
        EXPECT_FALSE(r.ok) << d.text;
        EXPECT_NE(r.message.find(d.words), std::string::npos) << r.message;
        if (d.line) {
            EXPECT_EQ(r.line, d.line) << r.message;
        }
    }
}

// A number is read as the general parser reads it, whatever its form: every arrangement of
// digits, a point and a minus sign up to nine bytes (the short ones are read eight bytes at
// a time), from a table and drawn at random; the number last before the file's end too.
TEST(DxfRead, NumbersReadAsTheGeneralParserReadsThem) {
    std::vector<std::string> values = {"0",        "-0",       "7",         "-7",        ".5",        "5.",
                                       "-.5",      "-5.",      ".",         "-",         "-.",        "..",
                                       "1.2.3",    "12345678", "-1234567",  "1234567.", ".1234567", "1.234567",
                                       "99999999", "-9999999", "123456789", "-12345678", "00000001", "0.000001",
                                       "-379.824", "5-",       "--5",       "1..2",      "1.-2",      "12.3.4"};
    std::srand(7);
    const char alphabet[] = "0123456789.-";
    for (int i = 0; i < 4000; ++i) {
        std::string v(static_cast<size_t>(1 + std::rand() % 9), ' ');
        for (char& ch : v) ch = alphabet[std::rand() % 12];
        values.push_back(v);
    }
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        double want = 0;
        const auto parsed = std::from_chars(v.data(), v.data() + v.size(), want);
        const bool valid = parsed.ec == std::errc() && parsed.ptr == v.data() + v.size();
        for (const bool last : {false, true}) {
            // Last: only the EOF marker after the value, the text's end within eight bytes.
            const std::string text = last ? "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n" + v + "\n0\nEOF\n"
                                          : entities("0\nPOINT\n10\n" + v + "\n");
            collect c;
            const dxf::read_report r = read(text, c);
            if (!valid) {
                EXPECT_NE(r.message.find("bad number"), std::string::npos) << r.message;
            } else {
                ASSERT_EQ(c.entities.size(), 1u) << r.message;
                EXPECT_EQ(c.entities[0].pts.at(0).x, want);
                EXPECT_EQ(std::signbit(c.entities[0].pts[0].x), std::signbit(want));
            }
        }
    }
}

// What other readers read is read here too: comments (group 999) at the start of the
// file and between groups, numbers with a tab before or after them, a record type padded
// by blanks, and lines after the EOF marker (blank lines, an end-of-file character, a
// transfer program's trailer). An ellipse whose axis ratio is a rounding above 1 is a
// circle; one plainly above 1 is the same ellipse with its axes swapped.
TEST(DxfRead, FilesOtherReadersReadAreRead) {
    const std::string line = dxf_of({{0, "LINE"}, {999, "a comment between groups"}, {10, "\t1.5"}, {20, "2\t"},
                                     {11, " \t3"}, {21, "4"}});
    const std::string ellipse_near = dxf_of({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {40, "1.0000001"}});
    const std::string ellipse_far = dxf_of({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {40, "1.01"}});
    const std::string file = "999\nwritten by another program\n" + entities(line + ellipse_near + ellipse_far) +
                             "\n\n\x1a" + "trailer of a transfer\n";
    collect c;
    const dxf::read_report r = read(file, c);
    ASSERT_TRUE(r.ok) << r.message << " at line " << r.line;
    ASSERT_EQ(c.entities.size(), 3u);
    EXPECT_EQ(c.entities[0].what, dxf::kind::line);
    EXPECT_DOUBLE_EQ(c.entities[0].pts[0].x, 1.5);
    EXPECT_DOUBLE_EQ(c.entities[0].pts[0].y, 2);
    EXPECT_DOUBLE_EQ(c.entities[0].pts[1].x, 3);
    // The ellipse of ratio 1.0000001: a closed polyline on the circle of radius 5.
    ASSERT_EQ(c.entities[1].what, dxf::kind::polyline);
    EXPECT_TRUE(c.entities[1].closed);
    for (const dxf::point& p : c.entities[1].pts) EXPECT_NEAR(std::hypot(p.x, p.y), 5, 1e-9);
    // The ellipse of ratio 1.01: its long axis (5.05) upright, its short one (5) across.
    ASSERT_EQ(c.entities[2].what, dxf::kind::polyline);
    EXPECT_TRUE(c.entities[2].closed);
    double top = 0, side = 0;
    for (const dxf::point& p : c.entities[2].pts) {
        EXPECT_NEAR(p.x * p.x / 25 + p.y * p.y / (5.05 * 5.05), 1, 1e-9);
        top = std::max(top, std::fabs(p.y));
        side = std::max(side, std::fabs(p.x));
    }
    EXPECT_NEAR(top, 5.05, 1e-9);
    EXPECT_NEAR(side, 5, 1e-9);
    EXPECT_EQ(r.skipped.count("ELLIPSE (no size)"), 0u);
    // Only blanks and tabs pad a number: other text around it still refuses the file.
    collect d;
    const dxf::read_report bad = read(entities(dxf_of({{0, "LINE"}, {10, "1.5x"}})), d);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find("bad number"), std::string::npos) << bad.message;
    // A record type padded by blanks or tabs is that type.
    collect e;
    ASSERT_TRUE(read(entities(dxf_of({{0, "\tCIRCLE "}, {10, "1"}, {20, "1"}, {40, "2"}})), e).ok);
    ASSERT_EQ(e.entities.size(), 1u);
    EXPECT_EQ(e.entities[0].what, dxf::kind::circle);
}

// Code lines are read alike however they are laid out: bare, padded by blanks, with
// leading zeros, ended by CR LF, and at the very end of a file with no line end after it;
// values that end in a digit and values padded or signed read as the same numbers.
TEST(DxfRead, CodeLinesOfEveryLayoutReadAlike) {
    const std::string base = entities(dxf_of({{0, "LINE"}, {8, "L"}, {10, "1.5"}, {20, "-2"}, {11, "3"}, {21, "4"},
                                              {0, "CIRCLE"}, {8, "L"}, {10, "+7"}, {20, " 8 "}, {40, "0.25"}}));
    // Each code line (the even ones) rewritten by `code`, each line ended by `end`.
    auto laid_out = [&](const std::function<std::string(const std::string&)>& code, const std::string& end) {
        std::string out, line;
        std::istringstream in(base);
        for (int i = 0; std::getline(in, line); ++i) out += (i % 2 == 0 ? code(line) : line) + end;
        return out;
    };
    auto same = [](const std::string& c) { return c; };
    std::string unended = base;
    unended.pop_back();  // "EOF" is the file's last byte
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"bare", base},
        {"padded", laid_out([](const std::string& c) { return "  " + c + " "; }, "\n")},
        {"leading zeros", laid_out([](const std::string& c) { return std::string(c.size() < 3 ? 3 - c.size() : 0, '0') + c; }, "\n")},
        {"CR LF", laid_out(same, "\r\n")},
        {"no end after EOF", unended},
    };
    for (const auto& c : cases) {
        collect got;
        const dxf::read_report r = read(c.text, got);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message << " at line " << r.line;
        ASSERT_EQ(got.entities.size(), 2u) << c.name;
        EXPECT_EQ(got.entities[0].what, dxf::kind::line) << c.name;
        EXPECT_EQ(got.entities[0].layer, "L") << c.name;
        EXPECT_DOUBLE_EQ(got.entities[0].pts[0].x, 1.5) << c.name;
        EXPECT_DOUBLE_EQ(got.entities[0].pts[0].y, -2) << c.name;
        EXPECT_DOUBLE_EQ(got.entities[0].pts[1].y, 4) << c.name;
        EXPECT_EQ(got.entities[1].what, dxf::kind::circle) << c.name;
        EXPECT_DOUBLE_EQ(got.entities[1].pts[0].x, 7) << c.name;
        EXPECT_DOUBLE_EQ(got.entities[1].pts[0].y, 8) << c.name;
        EXPECT_DOUBLE_EQ(got.entities[1].radius, 0.25) << c.name;
    }
}

// Text placement as newer releases and other programs write it.
TEST(DxfRead, TextIsPlacedByItsOwnGroups) {
    // An MTEXT ending in its "Embedded Object" data, whose 10/11/40 groups are not the
    // entity's position, direction and height.
    const std::string mtext = dxf_of({{0, "MTEXT"}, {8, "T"}, {100, "AcDbMText"}, {10, "20"}, {20, "30"}, {30, "0"},
                                      {40, "2.5"}, {41, "42.5"}, {71, "1"}, {72, "5"}, {1, "Notes"}, {11, "1"}, {21, "0"},
                                      {31, "0"}, {73, "1"}, {44, "1"}, {101, "Embedded Object"}, {70, "1"}, {10, "1"},
                                      {20, "0"}, {30, "0"}, {11, "20"}, {21, "30"}, {31, "0"}, {40, "42.5"}, {41, "0"},
                                      {42, "12"}, {43, "2.5"}, {71, "2"}, {72, "1"}, {44, "42.5"}, {45, "0"}, {73, "0"},
                                      {74, "0"}, {46, "0"}});
    // Aligned (72 = 3) and fit (72 = 5) text between two points at 30 degrees; a centred
    // text (72 = 1) at its second point.
    const std::string aligned = dxf_of({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, "Wall"}, {72, "3"},
                                        {11, "9.660254"}, {21, "7"}, {73, "0"}});
    const std::string fit = dxf_of({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, "Wall"}, {72, "5"},
                                    {11, "9.660254"}, {21, "7"}});
    const std::string centred = dxf_of({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, "Wall"}, {72, "1"},
                                        {11, "5"}, {21, "6"}});
    collect c;
    const dxf::read_report r = read(entities(mtext + aligned + fit + centred), c);
    ASSERT_TRUE(r.ok) << r.message << " at line " << r.line;
    ASSERT_EQ(c.entities.size(), 4u);
    const dxf::entity& m = c.entities[0];
    EXPECT_DOUBLE_EQ(m.pts[0].x, 20);
    EXPECT_DOUBLE_EQ(m.pts[0].y, 30);
    EXPECT_DOUBLE_EQ(m.height, 2.5);
    EXPECT_NEAR(m.rotation, 0, 1e-9);
    EXPECT_EQ(m.valign, 3);  // top row
    for (int k : {1, 2}) {
        const dxf::entity& t = c.entities[static_cast<size_t>(k)];
        ASSERT_EQ(t.pts.size(), 2u) << k;
        EXPECT_DOUBLE_EQ(t.pts[0].x, 1) << k;
        EXPECT_DOUBLE_EQ(t.pts[0].y, 2) << k;
        EXPECT_DOUBLE_EQ(t.pts[1].x, 9.660254) << k;
        EXPECT_NEAR(t.rotation, 30, 1e-4) << k;
        EXPECT_EQ(t.halign, k == 1 ? 3 : 5);
    }
    ASSERT_EQ(c.entities[3].pts.size(), 1u);
    EXPECT_DOUBLE_EQ(c.entities[3].pts[0].x, 5);
    EXPECT_DOUBLE_EQ(c.entities[3].pts[0].y, 6);
}

TEST(DxfWrite, WhatIsWrittenReadsBack) {
    dxf::writer w(4);
    w.add_layer("0", 7, false);
    w.add_layer("Walls", 3, true);
    dxf::entity e;
    e.layer = "Walls";
    e.colour = 5;
    e.what = dxf::kind::polyline;
    e.pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    e.bulges = {0, 0.5, 0};
    e.closed = true;
    w.add(e);
    e = dxf::entity{};
    e.what = dxf::kind::text;
    e.text = "two\nlines";
    e.pts = {{1, 2, 0}};
    e.height = 2;
    e.halign = 1;
    w.add(e);
    collect c;
    const std::string text = w.text();
    const dxf::read_report r = read(text, c);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.version, "AC1009");
    ASSERT_EQ(c.layers.size(), 2u);
    EXPECT_TRUE(c.layers[1].off);
    ASSERT_EQ(c.entities.size(), 2u);
    EXPECT_EQ(c.entities[0].colour, 5);
    EXPECT_TRUE(c.entities[0].closed);
    EXPECT_DOUBLE_EQ(c.entities[0].bulges[1], 0.5);
    EXPECT_EQ(c.entities[1].text, "two lines");
    EXPECT_EQ(c.entities[1].halign, 1);
}

// A circle smaller than the written decimals, and one that a block scaled to nothing
// leaves without a size: what is read is written so that it reads back the same.
// Blocks placed object by object (blocks of blocks: 10 x 10 x 100 lines) report how far
// the placing is every few thousand objects, and the sink stops the reading there.
TEST(DxfRead, PlacingBlocksReportsItsProgressAndCanBeStopped) {
    std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL0\n10\n0\n20\n0\n";
    for (int i = 0; i < 100; ++i) text += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n0\n21\n1\n";
    text += "0\nENDBLK\n";
    for (int level = 1; level <= 2; ++level) {
        text += "0\nBLOCK\n2\nL" + std::to_string(level) + "\n10\n0\n20\n0\n";
        for (int i = 0; i < 10; ++i)
            text += "0\nINSERT\n8\n0\n2\nL" + std::to_string(level - 1) + "\n10\n0\n20\n" + std::to_string(i * 200) + "\n";
        text += "0\nENDBLK\n";
    }
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nA\n2\nL2\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    struct watching : collect {
        std::vector<long> seen;
        long stop_at = 0;
        bool expanding(long placed) override {
            seen.push_back(placed);
            return placed != stop_at;
        }
    };
    watching all;
    const dxf::read_report whole = dxf::read(text.data(), text.size(), all);
    ASSERT_TRUE(whole.ok) << whole.message;
    EXPECT_EQ(all.entities.size(), 10000u);
    EXPECT_EQ(all.seen, (std::vector<long>{4096, 8192}));
    watching stopped;
    stopped.stop_at = 4096;
    const dxf::read_report cut = dxf::read(text.data(), text.size(), stopped);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.message, "stopped while placing the objects of blocks");
    EXPECT_EQ(stopped.entities.size(), 4095u);
}

TEST(DxfWrite, TinyCirclesKeepTheirRadiusAndFlatBlocksDropTheirs) {
    const std::string text = dxf_of({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"},
                                     {0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {0, "ENDBLK"},
                                     {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                                     {0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "0.000000001"},
                                     {0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}, {41, "0"},
                                     {0, "ENDSEC"}, {0, "EOF"}});
    collect first;
    const dxf::read_report r = read(text, first);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(first.entities.size(), 1u);
    EXPECT_EQ(r.skipped.at("CIRCLE (radius not positive)"), 1);
    dxf::writer w(8);
    w.add(first.entities[0]);
    collect again;
    const std::string written = w.text();
    ASSERT_TRUE(read(written, again).ok);
    ASSERT_EQ(again.entities.size(), 1u);
    EXPECT_DOUBLE_EQ(again.entities[0].radius, 1e-9);
}

// Every kind written in each release the export offers, as text and as binary, reads back
// the same through this reader, and an independent reader's audit finds nothing to mend.
TEST(DxfWrite, EachReleaseReadsBackAndPassesAnIndependentAudit) {
    struct release_case {
        int release;
        const char* version;
    };
    const release_case cases[] = {{11, "AC1009"}, {12, "AC1009"}, {13, "AC1012"}, {14, "AC1014"}, {15, "AC1015"}};
    for (const release_case& rc : cases) {
        SCOPED_TRACE(rc.release);
        dxf::writer w(6, rc.release);
        w.add_layer("0", 7, false);
        w.add_layer("Walls", 3, true);
        std::vector<dxf::entity> all;
        auto one = [&](dxf::kind k, std::vector<dxf::point> pts) {
            dxf::entity e;
            e.what = k;
            e.layer = "Walls";
            e.pts = std::move(pts);
            all.push_back(e);
            return &all.back();
        };
        one(dxf::kind::line, {{0, 0, 0}, {10, 5, 0}})->colour = 5;
        dxf::entity* flat = one(dxf::kind::polyline, {{0, 0, 2}, {4, 0, 2}, {4, 3, 2}});
        flat->bulges = {0, 0.5, 0};
        flat->closed = true;
        dxf::entity* space = one(dxf::kind::polyline, {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}});
        space->is_3d = true;
        space->bulges = {0, 0, 0};
        one(dxf::kind::circle, {{5, 5, 0}})->radius = 2;
        dxf::entity* arc = one(dxf::kind::arc, {{1, 1, 0}});
        arc->radius = 3;
        arc->start_angle = 10;
        arc->end_angle = 200;
        dxf::entity* text = one(dxf::kind::text, {{2, 3, 0}});
        text->text = "Hall";
        text->height = 2.5;
        text->rotation = 90;
        text->halign = 1;
        text->valign = 2;
        one(dxf::kind::point, {{7, 8, 0}});
        one(dxf::kind::face, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}});
        one(dxf::kind::solid, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}});
        for (const dxf::entity& e : all) w.add(e);
        w.header_extents({0, 0, 0}, {10, 8, 0});

        collect c;
        const std::string written = w.text();
        const dxf::read_report r = read(written, c);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.version, rc.version);
        ASSERT_EQ(c.entities.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(i);
            const dxf::entity &a = all[i], &b = c.entities[i];
            EXPECT_EQ(a.what, b.what);
            EXPECT_EQ(b.layer, "Walls");
            ASSERT_EQ(a.pts.size(), b.pts.size());
            for (size_t k = 0; k < a.pts.size(); ++k) {
                EXPECT_DOUBLE_EQ(a.pts[k].x, b.pts[k].x);
                EXPECT_DOUBLE_EQ(a.pts[k].y, b.pts[k].y);
                EXPECT_DOUBLE_EQ(a.pts[k].z, b.pts[k].z);
            }
            EXPECT_EQ(a.closed, b.closed);
            EXPECT_EQ(a.is_3d, b.is_3d);
            EXPECT_DOUBLE_EQ(a.radius, b.radius);
            EXPECT_EQ(a.text, b.text);
            EXPECT_EQ(a.halign, b.halign);
            EXPECT_EQ(a.valign, b.valign);
        }
        EXPECT_DOUBLE_EQ(c.entities[1].bulges[1], 0.5);
        EXPECT_EQ(c.entities[0].colour, 5);

        const std::string path = ::testing::TempDir() + "release" + std::to_string(rc.release) + ".dxf";
        ASSERT_TRUE(w.save(path, nullptr));
        const std::string audit =
            "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); "
            "assert d.loaded_dxfversion == sys.argv[2], d.loaded_dxfversion; "
            "assert len(d.modelspace()) == int(sys.argv[3]), len(d.modelspace()); "
            "sys.exit(1 if a.has_errors or a.fixes else 0)\" " +
            path + " " + rc.version + " " + std::to_string(all.size());
        EXPECT_EQ(std::system(audit.c_str()), 0) << path;

        // The binary form of the same file: read the same here and by the independent reader.
        w.set_binary(true);
        const std::string binary_path = ::testing::TempDir() + "release" + std::to_string(rc.release) + "b.dxf";
        ASSERT_TRUE(w.save(binary_path, nullptr));
        std::ifstream f(binary_path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        collect cb;
        const dxf::read_report rb = dxf::read(bytes.data(), bytes.size(), cb);
        ASSERT_TRUE(rb.ok) << rb.message;
        EXPECT_TRUE(rb.binary);
        ASSERT_EQ(cb.entities.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(cb.entities[i].what, all[i].what);
            EXPECT_DOUBLE_EQ(cb.entities[i].pts.back().y, all[i].pts.back().y);
        }
        const std::string binary_audit =
            "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); "
            "assert len(d.modelspace()) == int(sys.argv[2]), len(d.modelspace()); "
            "sys.exit(1 if a.has_errors or a.fixes else 0)\" " +
            binary_path + " " + std::to_string(all.size());
        EXPECT_EQ(std::system(binary_audit.c_str()), 0) << binary_path;
    }
}

TEST(DxfWrite, NamesTheFormatCannotHold) {
    EXPECT_EQ(dxf::clean_name("a/b:c", "L1"), "a_b_c");
    EXPECT_EQ(dxf::clean_name("", "L1"), "L1");
    EXPECT_EQ(dxf::clean_name("ok name", "L1"), "ok name");
}

}  // namespace
