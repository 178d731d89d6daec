// DXF files read into a drawing and the drawing written out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "api/api_create.h"
#include "exchange/dxf.h"
#include "exchange/dxf_translator.h"
#include "files/trans_file.h"
#include "exchange/trans_options.h"
#include "kro_constants.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/objid.h"
#include "store/ref_records.h"
#include "geometry/data_records.h"
#include "store/object_header.h"

namespace {

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Live objects of the current drawing by kind and layer name.
std::map<std::string, int> census() {
    std::map<std::string, int> counts;
    for (const int mode : {0, 1}) {
        app->mode_3d = static_cast<int16_t>(mode);
        walk_filter_all(1);
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0)
            if (kind_is_3d(r->type) == (mode == 1))
                counts[std::to_string(r->type) + "@" + cur_krd->layer_names[r->layer]]++;
        walk_filter_all(0);
    }
    app->mode_3d = 0;
    return counts;
}

const char* kPlan =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n1\n0\nLAYER\n2\nA very long layer name indeed\n62\n3\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOOR\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n8\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n8\n50\n0\n51\n90\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n100\n21\n0\n"
    "0\nLWPOLYLINE\n8\nWALLS\n70\n1\n10\n0\n20\n0\n10\n50\n20\n0\n42\n0.5\n10\n50\n20\n30\n"
    "0\nCIRCLE\n8\nA very long layer name indeed\n62\n6\n10\n80\n20\n40\n40\n4\n"
    "0\nTEXT\n8\nWALLS\n10\n10\n20\n50\n40\n2.5\n1\nKitchen\n72\n1\n11\n10\n21\n50\n"
    "0\nPOINT\n8\nWALLS\n10\n1\n20\n1\n"
    "0\n3DFACE\n8\nWALLS\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n1\n13\n1\n23\n1\n33\n1\n"
    "0\nINSERT\n8\nWALLS\n2\nDOOR\n10\n30\n20\n0\n"
    "0\nELLIPSE\n8\nWALLS\n"
    "0\nENDSEC\n0\nEOF\n";

class DxfStoreTest : public DrawingTest {};

TEST_F(DxfStoreTest, ImportExportAndImportAgainKeepTheCounts) {
    const std::string in = temp_path("plan_in.dxf"), out = temp_path("plan_out.dxf");
    write_file(in, kPlan);
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransWarning);  // the ellipse is left out
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("left out 1 ELLIPSE"), std::string::npos) << log;
    EXPECT_NE(log.find("1 inserts as instances of 1 groups"), std::string::npos) << log;
    EXPECT_NE(log.find("renamed \"A very long la~2\""), std::string::npos) << log;
    const std::map<std::string, int> first = census();
    EXPECT_EQ(first.at("1@WALLS"), 2);  // line, polyline
    EXPECT_EQ(first.at("7@WALLS"), 1);  // the door: an instance of the group of its block
    EXPECT_EQ(first.count("4@WALLS"), 0u);
    EXPECT_EQ(first.at("3@A very long la~2"), 1);
    EXPECT_EQ(first.at("5@WALLS"), 1);
    EXPECT_EQ(first.at("8@WALLS"), 1);
    EXPECT_EQ(first.at("102@WALLS"), 1);
    EXPECT_EQ(cur_krd->layers[1].color, 2);  // the file's red is the drawing's red

    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
    EXPECT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
    // An independent reader's audit finds nothing to mend in what was written.
    const std::string audit = "/usr/bin/python3 -c \"import sys, ezdxf; a = ezdxf.readfile(sys.argv[1]).audit(); "
                              "sys.exit(1 if a.has_errors or a.fixes else 0)\" " + out;
    EXPECT_EQ(std::system(audit.c_str()), 0) << out;
    // The door went out as an INSERT of a block holding its line and arc.
    const std::string door = "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                             "i = d.modelspace().query('INSERT'); assert len(i) == 1 and i[0].dxf.layer == 'WALLS'; "
                             "b = d.blocks.get(i[0].dxf.name); "
                             "assert sorted(e.dxftype() for e in b) == ['ARC', 'LINE'], list(b)\" " + out;
    EXPECT_EQ(std::system(door.c_str()), 0) << out;
    close_all_drawings();
    ASSERT_NE(open_drawing(0x200), nullptr);
    EXPECT_EQ(xzrdLoadDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
    EXPECT_EQ(census(), first);
}

TEST_F(DxfStoreTest, DamagedFileSaysWhereAndAddsNothingOnItsOwn) {
    const std::string in = temp_path("cut.dxf");
    const std::string text = kPlan;
    write_file(in, text.substr(0, text.find("0\nINSERT")) + "0\nLINE\n10\nx1\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransError);
    EXPECT_NE(dxf_last_report().error.find("bad number \"x1\""), std::string::npos) << dxf_last_report().error;
    EXPECT_EQ(dxf_last_report().error.rfind("line ", 0), 0u);
}

// An export writes the file and leaves the drawing what it was: its own file name and
// type, and its unsaved changes, which the exchange file may not hold all of.
TEST_F(DxfStoreTest, ExportLeavesTheDrawingItsOwn) {
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", ::testing::TempDir().c_str());
    write_file(::testing::TempDir() + "cad.trn", "[DXF Save Option]\nDecimalPlace=3\n");
    add_lineset(1, {{0, 0}, {1000, 1000}});
    cur_krd->modified = 1;
    const std::string name = cur_krd->file_name;
    const int16_t type = cur_krd->file_type;
    const std::string out = temp_path("Mixed Case.dxf");
    std::remove(out.c_str());
    EXPECT_EQ(trans_dxf_file(1, out.c_str()), 0);
    EXPECT_TRUE(std::ifstream(out).good());  // the name as given, not upper-cased
    EXPECT_EQ(cur_krd->file_name, name);
    EXPECT_EQ(cur_krd->file_type, type);
    EXPECT_EQ(cur_krd->modified, 1);
    EXPECT_TRUE(shown_boxes().empty());
    // The options of the file reached the translator although no setup dialog was shown.
    EXPECT_EQ(trans_translator_save.nPrecision, 3);
}

}  // namespace

// Texts read from a file take their whole box, so that the drawing's extents (and a view
// fitted to them) hold all of each text, whatever its justification.
TEST_F(DxfStoreTest, TextsTakeTheirWholeBox) {
    const std::string in = temp_path("texts.dxf");
    write_file(in, "0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n10\n0\n20\n0\n11\n100\n21\n0\n"
                   "0\nMTEXT\n10\n50\n20\n0\n40\n4\n71\n5\n1\n100\n"
                   "0\nTEXT\n10\n0\n20\n10\n40\n3\n50\n90\n1\nHall\n"
                   "0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    const int32_t ppu = cur_settings->points_per_unit;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    int texts = 0;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type != KIND_TEXT) continue;
        ++texts;
        // The box holds the insertion point and is as tall (or, turned, as wide) as the text.
        EXPECT_LE(r->x1, r->pos_x);
        EXPECT_GE(r->x2, r->pos_x);
        EXPECT_LE(r->y1, r->pos_y);
        EXPECT_GE(r->y2, r->pos_y);
        EXPECT_GT(std::max(r->x2 - r->x1, r->y2 - r->y1), 2 * ppu) << r->x1 << " " << r->y1 << " " << r->x2 << " " << r->y2;
    }
    walk_filter_all(0);
    EXPECT_EQ(texts, 2);
    // The middle-centred text hangs below the line, and the drawing's extents hold it.
    EXPECT_LT(cur_settings->extents[1], -ppu) << cur_settings->extents[1];
}

// Aligned and fit TEXT run from their first alignment point to their second: turned along
// them, aligned text scaled as a whole, fit text widened alone; an MTEXT of a newer release
// keeps its own position and height whatever its embedded data says.
TEST_F(DxfStoreTest, TextsArePlacedFromTheirOwnPoints) {
    const std::string in = temp_path("placed_texts.dxf");
    // Both run 20 units at 30 degrees from (10, 10).
    write_file(in, "0\nSECTION\n2\nENTITIES\n"
                   "0\nTEXT\n10\n10\n20\n10\n40\n1\n1\nAligned\n72\n3\n11\n27.320508\n21\n20\n"
                   "0\nTEXT\n10\n10\n20\n10\n40\n1\n1\nFit\n72\n5\n11\n27.320508\n21\n20\n"
                   "0\nMTEXT\n100\nAcDbMText\n10\n50\n20\n60\n40\n2\n71\n7\n1\nNote\n"
                   "101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n11\n50\n21\n60\n40\n34\n"
                   "0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    const double ppu = cur_settings->points_per_unit;
    std::map<std::string, const object_header*> texts;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_TEXT) texts[reinterpret_cast<const char*>(obj_data(r) + 18)] = r;
    walk_filter_all(0);
    ASSERT_EQ(texts.size(), 3u);
    auto height = [](const object_header* t) { return get_le32(obj_data(t)); };
    auto angle = [](const object_header* t) { return get_le16(obj_data(t) + 6); };
    auto width = [](const object_header* t) { return get_le16(obj_data(t) + 8); };
    for (const char* name : {"Aligned", "Fit"}) {
        const object_header* t = texts.at(name);
        EXPECT_EQ(t->pos_x, std::lround(10 * ppu)) << name;
        EXPECT_EQ(t->pos_y, std::lround(10 * ppu)) << name;
        EXPECT_EQ(angle(t), 300) << name;
        // Its box reaches the second point (to the font's side bearings, grown with the text).
        EXPECT_NEAR(t->x2, 27.320508 * ppu, ppu) << name;
    }
    EXPECT_GT(height(texts.at("Aligned")), 2 * ppu);  // "Aligned" is short: it grows to fill 20 units
    EXPECT_EQ(width(texts.at("Aligned")), 100);
    EXPECT_EQ(height(texts.at("Fit")), std::lround(ppu));  // fit keeps the height and widens
    EXPECT_GT(width(texts.at("Fit")), 200);
    const object_header* note = texts.at("Note");
    EXPECT_EQ(angle(note), 0);
    EXPECT_EQ(height(note), std::lround(2 * ppu));
    EXPECT_LE(note->x1, std::lround(50 * ppu));
    EXPECT_GE(note->x2, std::lround(50 * ppu));
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("taken as 1 TEXT aligned between its points"), std::string::npos) << log;
    EXPECT_NE(log.find("taken as 1 TEXT fitted between its points"), std::string::npos) << log;
}

// The drafting signs travel as the format's control codes: read in as the signs the
// stroke fonts draw (the bar the diameter, 176 the degree, the grave accent the plus-minus
// of a tolerance), written out as codes again in every release, a percent sign that would
// run into a code escaped; a TrueType text writes its code page's degree and plus-minus
// signs as codes and keeps its bar.
TEST_F(DxfStoreTest, SignsTravelAsTheFormatsCodes) {
    struct sign_case {
        const char* file;    // the TEXT as a file holds it
        const char* stored;  // the stroke text read in
        const char* written; // the TEXT written out again
    };
    const sign_case cases[] = {
        {"%%c500", "|500", "%%c500"},
        {"30%%d", "30\xB0", "30%%d"},
        {"%%p2", "`2", "%%p2"},
        {"%%C %%D %%P", "| \xB0 `", "%%c %%d %%p"},
        {"100%%%", "100%", "100%"},
        {"5%%%%%c", "5%|", "5%%%%%c"},
        {"%%u and %%123", "%%u and %%123", "%%%%u and %%%%123"},
        {"50% off", "50% off", "50% off"},
    };
    std::string file = "0\nSECTION\n2\nENTITIES\n";
    for (const sign_case& c : cases)
        file += std::string("0\nTEXT\n8\nNOTES\n10\n0\n20\n0\n40\n2\n1\n") + c.file + "\n";
    file += "0\nENDSEC\n0\nEOF\n";
    const std::string in = temp_path("signs_in.dxf");
    write_file(in, file);
    ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    std::vector<std::string> stored;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_TEXT) stored.emplace_back(reinterpret_cast<const char*>(obj_data(r) + 18));
    walk_filter_all(0);
    ASSERT_EQ(stored.size(), std::size(cases));
    std::vector<std::string> expected;
    for (const sign_case& c : cases) expected.emplace_back(c.stored);
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);

    auto t = std::make_unique<KRO_TRUETYPE_DEFN>();
    t->position = KRO_DD_POINT{0, -10 * cur_settings->points_per_unit};
    t->layer = 1;
    t->scale_x = t->scale_y = 1;
    t->vjus = KRO_BOTTOM;
    t->texttype = KRO_TRUETYPE_TEXT;
    std::strcpy(t->fontname, "Liberation Sans");
    t->fontsize = 12;
    std::strcpy(t->string, "20\xB0 \xB1 0.5 |a|");
    ASSERT_NE(KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), t.get(), static_cast<int16_t>(KRO_FALSE)), KRO_ERROR);
    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
    for (const int release : {10, 12, 14, 15}) {
        SCOPED_TRACE(release);
        trans_translator_save.nVersion = static_cast<int16_t>(release);
        const std::string out = temp_path("signs_out.dxf");
        ASSERT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        std::ifstream f(out, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        struct texts : dxf::sink {
            std::vector<std::string> all;
            void layer(const dxf::layer_def&) override {}
            bool add(const dxf::entity& e) override {
                if (e.what == dxf::kind::text) all.push_back(e.text);
                return true;
            }
        } written;
        ASSERT_TRUE(dxf::read(bytes.data(), bytes.size(), written).ok);
        std::vector<std::string> wanted = {"20%%d %%p 0.5 |a|"};
        for (const sign_case& c : cases) wanted.emplace_back(c.written);
        std::sort(written.all.begin(), written.all.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(written.all, wanted);
    }
}

// The drawing's own ellipses go out as ELLIPSE in the releases that have it, whole or in
// part, and an independent reader finds them where they are drawn; older releases count
// them as left out.
TEST_F(DxfStoreTest, EllipsesGoOutAsEllipses) {
    // Centre (1000, 0); axes to (1000, 400) (the longer) and (800, 0); the part from
    // (1000, 400) counter-clockwise to (800, 0), and a whole one.
    const int32_t part[12] = {1000, 400, 0, 800, 0, 0, 1000, 400, 0, 800, 0, 0};
    const int32_t whole[12] = {3200, 0, 0, 3000, 100, 0, 3200, 0, 0, 3200, 0, 0};
    add_object(KIND_ELLIPSE, 1, 0, 1000, 0, part, sizeof part);
    add_object(KIND_ELLIPSE, 1, 0, 3000, 0, whole, sizeof whole);
    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
    const double ppu = cur_settings->points_per_unit;
    for (const int release : {15, 13, 12}) {
        trans_translator_save.nVersion = static_cast<int16_t>(release);
        const std::string out = temp_path(("ellipses" + std::to_string(release) + ".dxf").c_str());
        const int32_t result = xzrdSaveDXF(out.c_str());
        const std::string log = dxf_last_report().lines;
        if (release == 12) {
            EXPECT_EQ(result, kTransWarning) << log;
            EXPECT_NE(log.find("left out 2 ellipses"), std::string::npos) << log;
            continue;
        }
        EXPECT_EQ(result, kTransOk) << log;
        const std::string check =
            "/usr/bin/python3 -c \"import sys, math, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
            "a = d.audit(); assert not a.has_errors, a.errors; "
            "e = d.modelspace().query('ELLIPSE'); assert len(e) == 2, len(e); p = float(sys.argv[2]); "
            "s = e[0].start_point, e[0].end_point; "
            "assert abs(s[0].x - 1000 / p) < 1e-6 and abs(s[0].y - 400 / p) < 1e-6, s; "
            "assert abs(s[1].x - 800 / p) < 1e-6 and abs(s[1].y) < 1e-6, s; "
            "assert abs(e[0].dxf.ratio - 0.5) < 1e-9 and abs(e[1].dxf.ratio - 0.5) < 1e-9; "
            "assert abs(e[1].dxf.end_param - e[1].dxf.start_param - 2 * math.pi) < 1e-9; "
            "v = list(e[1].vertices([math.pi / 2])); assert abs(v[0].y - 100 / p) < 1e-6, v\" " +
            out + " " + std::to_string(ppu);
        EXPECT_EQ(std::system(check.c_str()), 0) << release << " " << out;
    }
}

// An export asked to take the attached reference drawings along writes each of them as a
// file of its own beside the target, one log line each; a reference that cannot be read
// is logged and the others still go.
TEST_F(DxfStoreTest, ExportTakesTheReferenceDrawingsAlong) {
    const std::string dir = ::testing::TempDir() + "refs/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "out");
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", dir.c_str());
    // The temporary drawing's work files in this process's own folder.
    std::snprintf(app->temp_folder, sizeof app->temp_folder, "%s", dir.c_str());
    write_file(dir + "cad.trn", "[DXF Save Option]\nXrefObject=1\n");
    const std::string log_path = dir + "log.txt";
    app->error_log = std::fopen(log_path.c_str(), "w");
    // A reference drawing of two line sets, saved beside the drawing.
    ASSERT_EQ(kr_tempload(""), KRO_OK);
    add_lineset(1, {{0, 0}, {1000, 0}});
    add_lineset(1, {{0, 0}, {0, 1000}});
    const KRO_FILE_ZRD_SAVE_CONFIG replace{KRO_TRUE, KRO_FALSE};
    ASSERT_EQ(drawing_save_file((dir + "site.zrd").c_str(), 0, &replace), 0);
    kr_tempdelete();
    // The drawing, in that folder, with the reference and a missing one attached.
    add_lineset(1, {{0, 0}, {500, 500}});
    std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%splan.zrd", dir.c_str());
    ASSERT_EQ(ref_table_init(2), 0);
    std::snprintf(cur_krd->ref_table[0].file_name, kRefNameSize, "gone.zrd");
    std::snprintf(cur_krd->ref_table[1].file_name, kRefNameSize, "site.zrd");
    cur_settings->ref_count = 2;
    EXPECT_EQ(trans_dxf_file(1, (dir + "out/plan.dxf").c_str()), 0);
    std::fclose(static_cast<FILE*>(app->error_log));
    app->error_log = nullptr;
    std::ifstream in(log_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(" save to ") != std::string::npos || line.find(" open of ") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Successful save to " + dir + "out/plan.dxf",
                                               "** Failed ZRD open of " + dir + "gone.zrd **",
                                               "Successful save to " + dir + "out/site.dxf"}));
    // The reference's file holds its two lines, and the drawing is its own again.
    const std::string site = [&] {
        std::ifstream f(dir + "out/site.dxf");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }();
    size_t lines_written = 0;
    for (size_t at = site.find("\nLINE\n"); at != std::string::npos; at = site.find("\nLINE\n", at + 1)) ++lines_written;
    EXPECT_EQ(lines_written, 2u);
    EXPECT_EQ(cur_settings->ref_count, 2);
    EXPECT_EQ(std::string(cur_krd->file_name), dir + "plan.zrd");
    ref_table_init(-1);
}

namespace {

// Blocks from an independent library: a block whose objects lie on layer "0" (one "by
// block" coloured) placed on two layers, a block holding another, and a block of a 3D face.
const char* kBlocksScript = R"(
import sys, ezdxf
doc = ezdxf.new(sys.argv[2])
doc.layers.add("A", color=1)
doc.layers.add("B", color=3)
doc.layers.add("FRAME", color=5)
seat = doc.blocks.new("SEAT", base_point=(1, 1))
seat.add_line((1, 1), (3, 1))
seat.add_circle((2, 2), 1, dxfattribs={"color": 0})
table = doc.blocks.new("TABLE")
table.add_line((0, 0), (10, 0), dxfattribs={"layer": "FRAME"})
table.add_blockref("SEAT", (5, 5))
box = doc.blocks.new("BOX3D")
box.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
m = doc.modelspace()
m.add_blockref("SEAT", (10, 10), dxfattribs={"layer": "A"})
m.add_blockref("SEAT", (20, 10), dxfattribs={"layer": "A", "rotation": 30})
m.add_blockref("SEAT", (30, 10), dxfattribs={"layer": "B", "xscale": 2, "yscale": 2})
m.add_blockref("TABLE", (40, 10), dxfattribs={"layer": "A"})
m.add_blockref("BOX3D", (50, 10))
doc.saveas(sys.argv[1])
)";

}  // namespace

// Each block becomes one group for each layer and colour its objects take from the inserts;
// a block the drawing cannot hold as a 2D group is placed as objects. Written out (in each
// release) the groups are blocks again, which read back the same.
TEST_F(DxfStoreTest, BlocksBecomeGroupsAndGoOutAsBlocksAgain) {
    for (const char* release : {"R12", "R2000"}) {
        SCOPED_TRACE(release);
        const std::string in = temp_path("blocks_in.dxf"), out = temp_path("blocks_out.dxf");
        std::ofstream(temp_path("blocks.py")) << kBlocksScript;
        ASSERT_EQ(std::system(("/usr/bin/python3 " + temp_path("blocks.py") + " " + in + " " + release).c_str()), 0);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x200), nullptr);
        EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
        const std::string log = dxf_last_report().lines;
        EXPECT_NE(log.find("5 inserts as instances of 4 groups"), std::string::npos) << log;
        const std::map<std::string, int> first = census();
        EXPECT_EQ(first.at("7@A"), 3);  // two seats and the table
        EXPECT_EQ(first.at("7@B"), 1);
        EXPECT_EQ(first.at("107@0"), 1);  // the block of a 3D face: a 3D group
        EXPECT_EQ(first.count("1@A"), 0u);

        for (const int version : {12, 15}) {
            SCOPED_TRACE(version);
            trans_translator_save.no_2d = 0;
            trans_translator_save.no_3d = 0;
            trans_translator_save.nVersion = static_cast<int16_t>(version);
            EXPECT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
            const std::string audit = "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                                      "a = d.audit(); assert len(d.modelspace().query('INSERT')) == 4; "
                                      "sys.exit(1 if a.has_errors or a.fixes else 0)\" " + out;
            EXPECT_EQ(std::system(audit.c_str()), 0) << out;
        }
        trans_translator_save.nVersion = 14;
        close_all_drawings();
        ASSERT_NE(open_drawing(0x200), nullptr);
        EXPECT_EQ(xzrdLoadDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
        // The 3D instance went out as its face in place.
        std::map<std::string, int> expected = first;
        expected.erase("107@0");
        expected["102@0"] = 1;
        EXPECT_EQ(census(), expected);
    }
}

// A block that places itself is neither a group nor placed without end.
TEST_F(DxfStoreTest, ABlockThatPlacesItselfEnds) {
    const std::string in = temp_path("loop.dxf");
    write_file(in, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLOOP\n10\n0\n20\n0\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nINSERT\n8\n0\n2\nLOOP\n10\n1\n20\n0\n"
                   "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nLOOP\n10\n0\n20\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransWarning);
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("INSERT (nested too deeply)"), std::string::npos) << log;
    EXPECT_EQ(log.find("groups made"), std::string::npos) << log;
}

// The analysis says whether a file draws in paper space; the import takes model space
// alone, or paper space alone when the options ask for it, an insert counting where it
// is placed; what stays out is counted in the log.
TEST_F(DxfStoreTest, ModelSpaceOrPaperSpaceAsTheOptionsChoose) {
    const std::string with = temp_path("paper.dxf"), without = temp_path("model.dxf");
    const std::string blocks =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nTAG\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDBLK\n0\nENDSEC\n";
    const std::string model = "0\nLINE\n8\nPLAN\n10\n0\n20\n0\n11\n100\n21\n0\n"
                              "0\nCIRCLE\n8\nPLAN\n10\n50\n20\n50\n40\n10\n";
    const std::string paper = "0\nLINE\n8\nFRAME\n67\n1\n10\n0\n20\n0\n11\n420\n21\n0\n"
                              "0\nINSERT\n8\nFRAME\n67\n1\n2\nTAG\n10\n400\n20\n10\n";
    write_file(with, blocks + "0\nSECTION\n2\nENTITIES\n" + model + paper + "0\nENDSEC\n0\nEOF\n");
    write_file(without, blocks + "0\nSECTION\n2\nENTITIES\n" + model + "0\nENDSEC\n0\nEOF\n");
    int32_t rec = 0, max = 0, space = 0, prec = 0, pmax = 0;
    ASSERT_EQ(xzrdAnalyzeDXF(with.c_str(), &rec, &max, &space, &prec, &pmax), kTransOk);
    EXPECT_EQ(space, KRO_TRUE);
    ASSERT_EQ(xzrdAnalyzeDXF(without.c_str(), &rec, &max, &space, &prec, &pmax), kTransOk);
    EXPECT_EQ(space, KRO_FALSE);

    struct space_case {
        int16_t paper_only;
        std::map<std::string, int> objects;
        const char* asked;
    };
    const space_case cases[] = {
        {0, {{"1@PLAN", 1}, {"3@PLAN", 1}}, "left out as the options ask: 2 objects of paper space"},
        {1, {{"1@FRAME", 1}, {"7@FRAME", 1}}, "left out as the options ask: 2 objects of model space"},
    };
    const trans_load_options kept = trans_translator_load;
    for (const space_case& c : cases) {
        SCOPED_TRACE(c.paper_only);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        trans_translator_load = trans_load_options{};
        trans_translator_load.nPaperSpace = c.paper_only;
        EXPECT_EQ(xzrdLoadDXF(with.c_str()), kTransOk) << dxf_last_report().lines;
        EXPECT_EQ(census(), c.objects);
        EXPECT_NE(dxf_last_report().lines.find(c.asked), std::string::npos) << dxf_last_report().lines;
    }
    trans_translator_load = kept;
}

// The analysis passes over a file in which no code line can be group 67 without reading
// its entities; every way the reader takes a code line still finds paper space, and a
// value of 67 (a line in a value's place) does not make the analysis look closer.
TEST_F(DxfStoreTest, PaperSpaceIsFoundWhereverItsCodeLineIsWritten) {
    struct paper_case {
        const char* code_line;  // the line before the entity's "1"
        const char* value;
        bool paper;
    };
    const paper_case cases[] = {
        {"67", "1", true},        {" 67", "1", true},     {"  67  ", "1", true},  {"\t67\t", "1", true},
        {"067", "1", true},       {"0067", "1", true},    {"67\r", "1", true},    {"67", "0", false},
        {"8", "67", false},       {"167", "1", false},    {"670", "1", false},    {"6", "7", false},
    };
    for (const paper_case& c : cases) {
        SCOPED_TRACE(std::string(c.code_line) + "/" + c.value);
        const std::string in = temp_path("space.dxf");
        write_file(in, std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n") + c.code_line + "\n" + c.value +
                           "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
        int32_t rec = 0, max = 0, space = 0, prec = 0, pmax = 0;
        ASSERT_EQ(xzrdAnalyzeDXF(in.c_str(), &rec, &max, &space, &prec, &pmax), kTransOk);
        EXPECT_EQ(space, c.paper ? KRO_TRUE : KRO_FALSE);
    }
    EXPECT_FALSE(dxf::may_name_paper_space("0\nLINE\n10\n12.67\n", 18));
    EXPECT_FALSE(dxf::may_name_paper_space("0\nLINE\n10\n67\n", 15));
    EXPECT_TRUE(dxf::may_name_paper_space("0\nLINE\n67\n1\n", 12));
    EXPECT_TRUE(dxf::may_name_paper_space("999\nnote\n0\nLINE\n 067 \r\n1\n", 25));
    EXPECT_FALSE(dxf::may_name_paper_space("0\nTEXT\n1\n67\n40\n67\n", 18));
    // A long run of lines before the 67 (counted a word at a time), with bytes close to a line
    // end's (0x0A with its top or bottom bit flipped, tabs, text of the other encodings) on
    // either side of line ends: the 67 is a code only after an even count of lines.
    const std::string odd_bytes[] = {"\x8A", "\x0B", "\t", "\xFF\xFE", "\x80", "ab\x8A\x0A\x8A"};
    for (int extra = 0; extra < 2; ++extra)
        for (size_t shift = 0; shift < 8; ++shift) {
            std::string text(shift, ' ');
            text += "999\n";
            int lines = 1;
            for (int i = 0; i < 40; ++i) {
                text += odd_bytes[i % 6] + std::string(static_cast<size_t>(i % 9), 'x') + "\n";
                ++lines;
                if (i % 6 == 5) ++lines;  // that filler holds a second line end
            }
            if (lines % 2 != extra) text += "1\n";
            SCOPED_TRACE("shift " + std::to_string(shift) + ", extra " + std::to_string(extra));
            EXPECT_EQ(dxf::may_name_paper_space((text + "67\n1\n").data(), text.size() + 5), extra == 0);
        }
    // The code line 67 at every place against the blocks the text is searched in, after a run
    // of sixes (a 6 with no 7 after it), and a line of sixes ending in 67 that is no code.
    for (size_t sixes = 1; sixes < 40; ++sixes) {
        SCOPED_TRACE("sixes " + std::to_string(sixes));
        const std::string head = "0\nLINE\n1\n" + std::string(sixes, '6');
        const std::string code = head + "\n67\n1\n", value = head + "67\n1\n";
        EXPECT_TRUE(dxf::may_name_paper_space(code.data(), code.size()));
        EXPECT_FALSE(dxf::may_name_paper_space(value.data(), value.size()));
    }
    // Thousands of lines before it, an odd or even count: the lines are counted in long runs.
    for (const size_t comments : {3000u, 3001u}) {
        std::string text;
        for (size_t i = 0; i < comments; ++i) text += i % 2 ? "999\nnote\n" : "999\nx\n";
        const std::string code = text + "0\nLINE\n67\n1\n", shifted = text + "1\n0\nLINE\n67\n1\n";
        EXPECT_TRUE(dxf::may_name_paper_space(code.data(), code.size()));
        EXPECT_FALSE(dxf::may_name_paper_space(shifted.data(), shifted.size()));
    }
}

// A block the drawing cannot hold as a group (flat lines and a face in space) is placed object
// by object; Esc stops that, and the import fails saying so, leaving the file's objects out.
TEST_F(DxfStoreTest, EscStopsPlacingTheObjectsOfBlocks) {
    const std::string in = temp_path("space_blocks.dxf");
    std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nRISE\n10\n0\n20\n0\n";
    for (int i = 0; i < 500; ++i)
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n1\n";
    text += "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n1\n13\n0\n23\n1\n33\n0\n";
    text += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 10; ++i) text += "0\nINSERT\n8\nA\n2\nRISE\n10\n0\n20\n" + std::to_string(i * 10) + "\n";
    write_file(in, text + "0\nENDSEC\n0\nEOF\n");
    const int32_t whole = xzrdLoadDXF(in.c_str());
    ASSERT_TRUE(whole == kTransOk || whole == kTransWarning) << dxf_last_report().lines;
    EXPECT_NE(dxf_last_report().lines.find("10 inserts exploded"), std::string::npos) << dxf_last_report().lines;
    close_all_drawings();
    ASSERT_NE(open_drawing(0x100), nullptr);
    PostMessage(HWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransError);
    EXPECT_NE(dxf_last_report().error.find("stopped while placing the objects of blocks"), std::string::npos)
        << dxf_last_report().lines;
}

// The import takes the text the analysis read only while the file is the one analysed and
// unchanged: a file written anew in between, or another file, is read again.
TEST_F(DxfStoreTest, TheImportReadsAFileChangedSinceItsAnalysis) {
    const std::string in = temp_path("changing.dxf"), other = temp_path("other.dxf");
    auto file_of = [](int lines) {
        std::string t = "0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < lines; ++i) t += "0\nLINE\n8\nPLAN\n10\n0\n20\n" + std::to_string(i) + "\n11\n9\n21\n0\n";
        return t + "0\nENDSEC\n0\nEOF\n";
    };
    int32_t rec = 0, max = 0, space = 0, prec = 0, pmax = 0;
    struct change_case {
        const char* what;
        int analysed, imported;  // lines in the file at each step
        bool other_analysed;
    };
    const change_case cases[] = {{"unchanged", 2, 2, false}, {"rewritten", 2, 3, false}, {"another analysed", 2, 2, true}};
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.what);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        write_file(in, file_of(c.analysed));
        write_file(other, file_of(5));
        ASSERT_EQ(xzrdAnalyzeDXF(in.c_str(), &rec, &max, &space, &prec, &pmax), kTransOk);
        if (c.other_analysed) {
            ASSERT_EQ(xzrdAnalyzeDXF(other.c_str(), &rec, &max, &space, &prec, &pmax), kTransOk);
        }
        if (c.imported != c.analysed) {
            write_file(in, file_of(c.imported));
            // The same size and time would hide the change: the rewrite is larger.
        }
        ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
        EXPECT_EQ(census(), (std::map<std::string, int>{{"1@PLAN", c.imported}}));
    }
}

// A file with more objects than the drawing can number is refused whole, and the refusal
// says how many a drawing holds, so that the person knows how far to split the file.
TEST_F(DxfStoreTest, AFileBeyondTheDrawingsObjectsNamesTheLimit) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 30; ++i) text += "0\nLINE\n8\nWALLS\n10\n0\n20\n" + std::to_string(i) + "\n11\n10\n21\n" + std::to_string(i) + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    const std::string in = temp_path("full.dxf");
    write_file(in, text);
    cur_settings->id_counter = kIdSeqLimit - 10;
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransError);
    const std::string& why = dxf_last_report().error;
    EXPECT_NE(why.find("the drawing cannot take more objects"), std::string::npos) << why;
    EXPECT_NE(why.find("a drawing holds at most 999899 objects"), std::string::npos) << why;
}
