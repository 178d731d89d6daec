// Each DXF release written in its own form, read back here and by an independent reader,
// and 3D group and symbol instances written with nothing of them lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "exchange/dxf.h"
#include "exchange/dxf_translator.h"
#include "exchange/trans_options.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_files.h"

// Numbers are written as "%.*f" writes them, at every precision the export offers: the
// writer's own formatter must give the same text for coordinates of every size, the
// fractions of drawing units (thousandths, 1/1024), values right on a half of the last
// place (rounded half to even, as the exact value is) and next to one, negative values,
// and values so large that the text is cut as the format always cut it.
TEST(DxfWriteVersions, NumbersAreWrittenAsTheFixedFormatWritesThem) {
    std::vector<double> values = {0, 1, -1, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1e15 + 0.5, 4503599627370495.5,
                                  0.0078125, -0.0078125, 123456.7890125, 1e20, -3e25, 1e300, 0.1, 0.7, 2.675};
    uint64_t seed = 7;
    auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 11; };
    for (int i = 0; i < 4000; ++i) {
        const double unit = static_cast<double>(next() % 2000000001) - 1e9;
        values.push_back(unit / 1024);
        values.push_back(unit / 1000);
        values.push_back(unit / 3);
        // The next doubles either side of a half of the last place at a few precisions.
        const double half = (static_cast<double>(next() % 100000) + 0.5) / 1000;
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1.0));
        double raw;
        const uint64_t bits = (next() & 0x800FFFFFFFFFFFFFull) | ((1023ull - 40 + next() % 90) << 52);
        std::memcpy(&raw, &bits, sizeof raw);
        values.push_back(raw);
    }
    for (const int precision : {0, 1, 3, 6, 9, 12, 16}) {
        SCOPED_TRACE(precision);
        dxf::writer w(precision, 12);
        w.add_layer("0", 7, false);
        for (const double v : values) {
            dxf::entity e;
            e.what = dxf::kind::point;
            e.pts = {{v, 0, 0}};
            w.add(e);
        }
        const std::string written = w.text();
        size_t at = written.find("ENTITIES");
        for (const double v : values) {
            at = written.find("\n 10\n", at);
            ASSERT_NE(at, std::string::npos);
            at += 5;
            const std::string number = written.substr(at, written.find('\n', at) - at);
            char expected[64];
            const double shown = std::fabs(v) < 0.5 * std::pow(10.0, -precision) ? 0 : v;
            std::snprintf(expected, sizeof expected, "%.*f", precision, shown);
            ASSERT_EQ(number, expected) << std::hexfloat << v;
        }
    }
}

namespace {

std::string temp_path(const std::string& name) { return ::testing::TempDir() + name; }

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// What a Python program printed, or "" when it failed.
std::string python(const std::string& program, const std::string& args) {
    const std::string script = temp_path("dxf_versions.py"), out = temp_path("dxf_versions.txt");
    std::ofstream(script) << program;
    if (std::system(("/usr/bin/python3 " + script + " " + args + " > " + out).c_str()) != 0) return "";
    return read_file(out);
}

struct collect : dxf::sink {
    std::vector<dxf::entity> entities;
    void layer(const dxf::layer_def&) override {}
    bool add(const dxf::entity& e) override {
        entities.push_back(e);
        return true;
    }
};

// The independent reader's view of a file: its release as read, the audit, and the
// model space's entity kinds with their counts.
const char* kCensus = R"(
import sys, collections, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.has_errors or a.fixes:
    sys.exit("audit: %d errors, %d fixes" % (len(a.errors), len(a.fixes)))
c = collections.Counter(e.dxftype() for e in d.modelspace())
print(d.loaded_dxfversion, " ".join("%s:%d" % kv for kv in sorted(c.items())))
)";

}  // namespace

// A file of every release holds what that release has and nothing it lacks: owner handles
// only from 2000, the light polyline only from 14, the structured form (handles, block
// records) from 13; each is read back here and passes the independent reader's audit.
TEST(DxfWriteVersions, EachReleaseHoldsWhatItHasAndNothingItLacks) {
    struct release_case {
        int release;
        const char* version;
        const char* census;
    };
    const release_case cases[] = {
        {10, "AC1006", "INSERT:1 POLYLINE:2 TEXT:1"},     {11, "AC1009", "INSERT:1 POLYLINE:2 TEXT:1"},
        {12, "AC1009", "INSERT:1 POLYLINE:2 TEXT:1"},     {13, "AC1012", "INSERT:1 POLYLINE:2 TEXT:1"},
        {14, "AC1014", "INSERT:1 LWPOLYLINE:1 POLYLINE:1 TEXT:1"}, {15, "AC1015", "INSERT:1 LWPOLYLINE:1 POLYLINE:1 TEXT:1"}};
    for (const release_case& rc : cases) {
        SCOPED_TRACE(rc.release);
        dxf::writer w(6, rc.release);
        EXPECT_STREQ(w.version(), rc.version);
        w.add_layer("0", 7, false);
        w.add_layer("Walls", 3, false);
        dxf::entity flat;
        flat.what = dxf::kind::polyline;
        flat.layer = "Walls";
        flat.pts = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
        flat.bulges = {0, 0.5, 0};
        flat.closed = true;
        dxf::entity space = flat;
        space.is_3d = true;
        space.closed = false;
        space.bulges.clear();
        space.pts = {{0, 0, 0}, {1, 2, 3}};
        dxf::entity text;
        text.what = dxf::kind::text;
        text.layer = "Walls";
        text.pts = {{2, 3, 0}};
        text.text = "Hall";
        text.height = 2;
        w.begin_block("DOOR", dxf::point{});
        dxf::entity line;
        line.what = dxf::kind::line;
        line.layer = "0";
        line.pts = {{0, 0, 0}, {0, 8, 0}};
        w.add(line);
        w.end_block();
        w.add(flat);
        w.add(space);
        w.add(text);
        w.add_insert("DOOR", "Walls", 256, dxf::point{30, 0, 0}, 1, 1, 90);
        w.header_extents({0, 0, 0}, {30, 8, 3});
        const std::string written = w.text();
        EXPECT_NE(written.find(std::string("$ACADVER\n  1\n") + rc.version + "\n"), std::string::npos);
        // Owner handles of entities and table records (objects name theirs from 13 on).
        const std::string before_objects = written.substr(0, written.find("\nOBJECTS\n"));
        EXPECT_EQ(before_objects.find("\n330\n") != std::string::npos, rc.release >= 15);
        EXPECT_EQ(written.find("\nLWPOLYLINE\n") != std::string::npos, rc.release >= 14);
        EXPECT_EQ(written.find("\nBLOCK_RECORD\n") != std::string::npos, rc.release >= 13);
        EXPECT_EQ(written.find("\nAcDb2dVertex\n") != std::string::npos, rc.release == 13);

        // Read back here: the polyline keeps its bulge and the door is placed.
        collect c;
        const dxf::read_report r = dxf::read(written.data(), written.size(), c);
        ASSERT_TRUE(r.ok) << r.message << " at line " << r.line;
        EXPECT_EQ(r.version, rc.version);
        ASSERT_EQ(c.entities.size(), 4u);
        EXPECT_EQ(c.entities[0].what, dxf::kind::polyline);
        EXPECT_FALSE(c.entities[0].is_3d);
        EXPECT_TRUE(c.entities[0].closed);
        ASSERT_EQ(c.entities[0].bulges.size(), 3u);
        EXPECT_DOUBLE_EQ(c.entities[0].bulges[1], 0.5);
        EXPECT_TRUE(c.entities[1].is_3d);
        EXPECT_DOUBLE_EQ(c.entities[1].pts[1].z, 3);
        EXPECT_NEAR(c.entities[3].pts[1].x, 22, 1e-9);  // the door's line, turned a quarter

        for (const bool binary : {false, true}) {
            SCOPED_TRACE(binary ? "binary" : "text");
            w.set_binary(binary);
            const std::string path = temp_path("release" + std::to_string(rc.release) + (binary ? "b" : "") + ".dxf");
            ASSERT_TRUE(w.save(path, nullptr));
            const std::string bytes = read_file(path);
            collect again;
            ASSERT_TRUE(dxf::read(bytes.data(), bytes.size(), again).ok);
            EXPECT_EQ(again.entities.size(), 4u);
            EXPECT_EQ(python(kCensus, path), std::string(rc.version) + " " + rc.census + "\n") << path;
        }
    }
}

// Release 10 aligns texts only along their line: a text hung from its top or middle is
// written on its base line, where that alignment puts it, turned with the text.
TEST(DxfWriteVersions, ReleaseTenPutsTextsOnTheirBaseLine) {
    dxf::writer w(6, 10);
    w.add_layer("0", 7, false);
    dxf::entity top;
    top.what = dxf::kind::text;
    top.pts = {{5, 5, 0}};
    top.text = "Top";
    top.height = 2;
    top.rotation = 90;
    top.halign = 1;
    top.valign = 3;
    dxf::entity middle = top;
    middle.text = "Middle";
    middle.rotation = 0;
    middle.halign = 0;
    middle.valign = 2;
    w.add(top);
    w.add(middle);
    const std::string written = w.text();
    EXPECT_EQ(written.find("\n 73\n", written.find("ENTITIES")), std::string::npos);
    collect c;
    ASSERT_TRUE(dxf::read(written.data(), written.size(), c).ok);
    ASSERT_EQ(c.entities.size(), 2u);
    EXPECT_NEAR(c.entities[0].pts[0].x, 7, 1e-9);  // the height below the top, across the turned text
    EXPECT_NEAR(c.entities[0].pts[0].y, 5, 1e-9);
    EXPECT_EQ(c.entities[0].halign, 1);
    EXPECT_EQ(c.entities[0].valign, 0);
    EXPECT_NEAR(c.entities[1].pts[0].x, 5, 1e-9);
    EXPECT_NEAR(c.entities[1].pts[0].y, 4, 1e-9);  // half the height below the middle
    const std::string path = temp_path("release10_texts.dxf");
    ASSERT_TRUE(w.save(path, nullptr));
    const char* where = R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
for t in d.modelspace().query("TEXT"):
    p = t.dxf.align_point if t.dxf.halign else t.dxf.insert
    print("%s %.3f %.3f %d %d" % (t.dxf.text, p[0], p[1], t.dxf.halign, t.dxf.valign))
)";
    EXPECT_EQ(python(where, path), "Top 7.000 5.000 1 0\nMiddle 5.000 4.000 0 0\n");
}

namespace {

class DxfWriteStore : public DrawingTest {};

// A drawing of every kind a file takes, read from a file written here.
const char* kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n1\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOOR\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n8\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n8\n50\n0\n51\n90\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n100\n21\n0\n"
    "0\nPOLYLINE\n8\nWALLS\n66\n1\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n50\n20\n0\n0\nVERTEX\n10\n50\n20\n30\n0\nSEQEND\n"
    "0\nCIRCLE\n8\nWALLS\n62\n6\n10\n80\n20\n40\n40\n4\n"
    "0\nTEXT\n8\nWALLS\n10\n10\n20\n50\n40\n2.5\n1\nKitchen\n72\n1\n11\n10\n21\n50\n"
    "0\nPOINT\n8\nWALLS\n10\n1\n20\n1\n"
    "0\n3DFACE\n8\nWALLS\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n1\n13\n1\n23\n1\n33\n1\n"
    "0\nINSERT\n8\nWALLS\n2\nDOOR\n10\n30\n20\n0\n"
    "0\nENDSEC\n0\nEOF\n";

// Live objects of the current drawing by kind and layer.
std::map<std::string, int> census() {
    std::map<std::string, int> counts;
    for (const int mode : {0, 1}) {
        app->mode_3d = static_cast<int16_t>(mode);
        walk_filter_all(1);
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0)
            if (kind_is_3d(r->type) == (mode == 1)) counts[std::to_string(r->type) + "@" + cur_krd->layer_names[r->layer]]++;
        walk_filter_all(0);
    }
    app->mode_3d = 0;
    return counts;
}

}  // namespace

// A drawing exported as release 13 and as 14 passes the independent reader's audit with
// each kind counted, and reads back as the drawing it was.
TEST_F(DxfWriteStore, ReleasesThirteenAndFourteenGoOutAndComeBack) {
    const std::string in = temp_path("versions_in.dxf");
    std::ofstream(in) << kDrawing;
    ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    const std::map<std::string, int> first = census();
    struct release_case {
        int release;
        const char* census;
    };
    const release_case cases[] = {
        {13, "AC1012 3DFACE:1 CIRCLE:1 INSERT:1 LINE:1 POINT:1 POLYLINE:1 TEXT:1"},
        {14, "AC1014 3DFACE:1 CIRCLE:1 INSERT:1 LINE:1 LWPOLYLINE:1 POINT:1 TEXT:1"}};
    for (const release_case& rc : cases) {
        SCOPED_TRACE(rc.release);
        const std::string out = temp_path("versions_out" + std::to_string(rc.release) + ".dxf");
        trans_translator_save.no_2d = 0;
        trans_translator_save.no_3d = 0;
        trans_translator_save.nType = 0;
        trans_translator_save.nVersion = static_cast<int16_t>(rc.release);
        ASSERT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        EXPECT_EQ(python(kCensus, out), std::string(rc.census) + "\n") << out;
        close_all_drawings();
        ASSERT_NE(open_drawing(0x200), nullptr);
        ASSERT_EQ(xzrdLoadDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        EXPECT_EQ(census(), first);
    }
    trans_translator_save.nVersion = 14;
}

// 3D group and symbol instances go out as their members placed in the world: scaled
// unevenly and turned about x (which a block's INSERT cannot express), with a nested
// instance turned about z inside, and a symbol turned about y. Each corner is where the
// drawing shows it.
TEST_F(DxfWriteStore, ThreeDInstancesGoOutAsTheirObjectsInPlace) {
    app->mode_3d = 1;
    const int32_t u = cur_settings->points_per_unit;
    cur_settings->active_layer = 1;
    auto line3d = [&](std::vector<std::array<int32_t, 3>> pts) {
        for (auto& p : pts)
            for (int32_t& c : p) c *= u;
        EXPECT_EQ(lineset3d_begin(pts[0].data(), 1, 0, 0, ""), 0);
        for (size_t i = 1; i < pts.size(); ++i) lineset3d_add_vertex(kPenDraw, pts[i].data());
        return lineset3d_end(1, 0);
    };
    // The inner group: one edge along x, placed turned a quarter about z, one unit up.
    const object_id edge = line3d({{0, 0, 0}, {1, 0, 0}});
    ASSERT_GT(edge, 0);
    const int32_t origin[3] = {0, 0, 0};
    const object_id inner = grp3_make({edge}, origin);
    ASSERT_GT(inner, 0);
    obj_remove(edge);
    const double ones[3] = {1, 1, 1}, quarter_z[3] = {0, 0, 90};
    const int32_t up[3] = {0, 0, u};
    const object_id nested = sym3_insert_instance(inner, up, ones, quarter_z);
    ASSERT_GT(nested, 0);
    // The outer group: a bent line, a face and the nested instance.
    const object_id bent = line3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
    const int32_t f0[3] = {0, 0, 0}, f1[3] = {u, 0, 0}, f2[3] = {0, u, 0};
    ASSERT_EQ(face3d_begin(f0, f1, kPenDraw), 0);
    face3d_add_vertex(kPenDraw, f2);
    const object_id face = face3d_end(1);
    ASSERT_GT(face, 0);
    const object_id outer = grp3_make({bent, face, nested}, origin);
    ASSERT_GT(outer, 0);
    for (const object_id id : {bent, face, nested}) obj_remove(id);
    // Placed scaled (2, 1, 3) and turned a quarter about x, at (10, 20, 30).
    const int32_t at[3] = {10 * u, 20 * u, 30 * u};
    const double scales[3] = {2, 1, 3}, quarter_x[3] = {90, 0, 0};
    ASSERT_GT(sym3_insert_instance(outer, at, scales, quarter_x), 0);
    // A symbol of one node at (1, 2, 3), turned a quarter about y, at (5, 5, 5).
    std::vector<uint8_t> head(8 + 16 + 4, 0);
    const int16_t name_area = 16, members = 1;
    const object_id node = add_object(KIND_NODE_3D, 1, PAGE_SYMBOLS_3D, u, 2 * u, nullptr, 0, 3 * u);
    std::memcpy(head.data() + 4, &name_area, 2);
    std::memcpy(head.data() + 6, &members, 2);
    std::memcpy(head.data() + 8, "PIN", 3);
    std::memcpy(head.data() + 24, &node, 4);
    const object_id pin = add_object(KIND_MASTER, 0, PAGE_SYMBOLS_3D, 0, 0, head.data(), static_cast<int>(head.size()));
    const int32_t pin_at[3] = {5 * u, 5 * u, 5 * u};
    const double quarter_y[3] = {0, 90, 0};
    ASSERT_GT(sym3_insert_instance(pin, pin_at, ones, quarter_y), 0);

    const char* corners = R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
assert not a.has_errors and not a.fixes
lines = []
for e in d.modelspace():
    if e.dxftype() == "POLYLINE":
        pts = [v.dxf.location for v in e.vertices]
    elif e.dxftype() == "POINT":
        pts = [e.dxf.location]
    elif e.dxftype() == "3DFACE":
        pts = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
    else:
        pts = []
    lines.append(e.dxftype() + " " + " ".join("%.3f,%.3f,%.3f" % tuple(p) for p in pts))
print("\n".join(sorted(lines)))
)";
    const std::string expected =
        "3DFACE 10.000,20.000,30.000 12.000,20.000,30.000 10.000,20.000,31.000 10.000,20.000,31.000\n"
        "POINT 8.000,7.000,4.000\n"
        "POLYLINE 10.000,17.000,30.000 10.000,17.000,31.000\n"
        "POLYLINE 10.000,20.000,30.000 12.000,20.000,30.000 12.000,17.000,31.000\n";
    for (const int release : {12, 14}) {
        SCOPED_TRACE(release);
        const std::string out = temp_path("instances3d_" + std::to_string(release) + ".dxf");
        trans_translator_save.no_2d = 1;
        trans_translator_save.no_3d = 0;
        trans_translator_save.nType = 0;
        trans_translator_save.nVersion = static_cast<int16_t>(release);
        ASSERT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        const std::string log = dxf_last_report().lines;
        EXPECT_NE(log.find("taken as 1 3D group instances as their objects in place"), std::string::npos) << log;
        EXPECT_NE(log.find("taken as 1 3D symbol instances as their objects in place"), std::string::npos) << log;
        EXPECT_EQ(log.find("left out"), std::string::npos) << log;
        EXPECT_EQ(python(corners, out), expected) << out;
    }
    // Read back here: the two 3D line sets and the face.
    close_all_drawings();
    ASSERT_NE(open_drawing(0x200), nullptr);
    ASSERT_EQ(xzrdLoadDXF(temp_path("instances3d_14.dxf").c_str()), kTransOk) << dxf_last_report().lines;
    std::map<std::string, int> back = census();
    EXPECT_EQ(back["101@Layer 1"], 2);
    EXPECT_EQ(back["102@Layer 1"], 1);
    trans_translator_save.no_2d = 0;
    trans_translator_save.nVersion = 14;
    app->mode_3d = 0;
}

// The setup exports the 2D or the 3D part, as its flags say (KRO_TRUE from the options file
// and the dialog); the other part's objects are counted in the log, not lost silently.
TEST_F(DxfWriteStore, TheOptionsChooseThePartAndTheOtherIsCounted) {
    add_line(1, 0, 0, 1000, 0);
    add_line(1, 0, 0, 0, 1000);
    app->mode_3d = 1;
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 1000, 1000};
    ASSERT_EQ(lineset3d_begin(a, 1, 0, 0, ""), 0);
    lineset3d_add_vertex(kPenDraw, b);
    ASSERT_GT(lineset3d_end(1, 0), 0);
    app->mode_3d = 0;
    struct part_case {
        int16_t no_2d, no_3d;
        const char* census;
        const char* asked;
    };
    const part_case cases[] = {
        {static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_TRUE), "AC1014 LINE:2", "left out as the options ask: 1 objects of the 3D part"},
        {static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), "AC1014 POLYLINE:1", "left out as the options ask: 2 objects of the 2D part"}};
    for (const part_case& c : cases) {
        SCOPED_TRACE(c.census);
        const std::string out = temp_path("part.dxf");
        trans_translator_save.no_2d = c.no_2d;
        trans_translator_save.no_3d = c.no_3d;
        trans_translator_save.nType = 0;
        trans_translator_save.nVersion = 14;
        EXPECT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        EXPECT_NE(dxf_last_report().lines.find(c.asked), std::string::npos) << dxf_last_report().lines;
        EXPECT_EQ(python(kCensus, out), std::string(c.census) + "\n") << out;
    }
    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
}

// Asked for visible objects only, the export leaves out what lies on hidden layers and
// says how many; otherwise hidden layers' objects go out with their layer marked off.
TEST_F(DxfWriteStore, VisibleOnlyLeavesOutObjectsOnHiddenLayers) {
    add_line(1, 0, 0, 1000, 0);
    add_line(2, 0, 0, 0, 1000);
    add_line(2, 0, 0, 500, 500);
    cur_krd->layers[2].visible = 0;
    struct visible_case {
        int16_t visible_only;
        const char* census;
        bool counted;
    };
    const visible_case cases[] = {{static_cast<int16_t>(KRO_TRUE), "AC1014 LINE:1", true},
                                  {static_cast<int16_t>(KRO_FALSE), "AC1014 LINE:3", false}};
    for (const visible_case& c : cases) {
        SCOPED_TRACE(c.census);
        const std::string out = temp_path("visible.dxf");
        trans_translator_save.visible_only = c.visible_only;
        trans_translator_save.no_2d = static_cast<int16_t>(KRO_FALSE);
        trans_translator_save.no_3d = static_cast<int16_t>(KRO_TRUE);
        trans_translator_save.nType = 0;
        trans_translator_save.nVersion = 14;
        EXPECT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        EXPECT_EQ(dxf_last_report().lines.find("left out as the options ask: 2 objects on hidden layers") !=
                      std::string::npos,
                  c.counted)
            << dxf_last_report().lines;
        EXPECT_EQ(python(kCensus, out), std::string(c.census) + "\n") << out;
    }
    trans_translator_save.visible_only = static_cast<int16_t>(KRO_FALSE);
    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
}

// A hatch goes out from release 13 on with its paths and its pattern line, and comes back
// in as a hatch: the outline, the hole (two half circles), the angle and the spacing.
// Earlier releases have no hatch and get nothing.
TEST(DxfWriteVersions, HatchesGoOutAndComeBack) {
    dxf::entity h;
    h.what = dxf::kind::hatch;
    h.rotation = 45;
    h.height = 5;
    h.paths.push_back({{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}, {0, 0, 0, 0}});
    h.paths.push_back({{{60, 40, 0}, {40, 40, 0}}, {1, 1}});
    for (int release : {12, 15}) {
        dxf::writer w(6, release);
        w.add(h);
        const std::string text = w.text();
        collect c;
        const dxf::read_report r = dxf::read(text.data(), text.size(), c);
        ASSERT_TRUE(r.ok) << r.message;
        if (release == 12) {
            EXPECT_TRUE(c.entities.empty());
            continue;
        }
        ASSERT_EQ(c.entities.size(), 1u);
        const dxf::entity& e = c.entities[0];
        ASSERT_EQ(e.what, dxf::kind::hatch);
        ASSERT_EQ(e.paths.size(), 2u);
        EXPECT_EQ(e.paths[0].pts.size(), 4u);
        ASSERT_EQ(e.paths[1].bulges.size(), 2u);
        EXPECT_DOUBLE_EQ(e.paths[1].bulges[0], 1);
        EXPECT_FALSE(e.solid);
        EXPECT_NEAR(e.rotation, 45, 1e-9);
        EXPECT_NEAR(e.height, 5, 1e-6);
    }
}
