// DXF blocks made symbol files of a symbol folder on import, and their inserts instances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "files/reference_attach.h"
#include "exchange/dxf_block_symbols.h"
#include "exchange/dxf_translator.h"
#include "exchange/trans_options.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "store/symbol_masters.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/reference.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"

namespace fs = std::filesystem;

namespace {

// Two blocks placed several times: a door (its own layer and colour, so one symbol for
// all its inserts) and a window with a long name and a space in it.
const char* kTwoBlocksScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2000")
doc.layers.add("DOORS", color=1)
doc.layers.add("WIN", color=5)
doc.layers.add("PLAN", color=3)
door = doc.blocks.new("DOOR", base_point=(0, 0))
door.add_line((0, 0), (0, 8), dxfattribs={"layer": "DOORS", "color": 1})
door.add_arc((0, 0), 8, 0, 90, dxfattribs={"layer": "DOORS", "color": 1})
win = doc.blocks.new("Window frame 1200", base_point=(1, 0))
win.add_line((1, 0), (13, 0), dxfattribs={"layer": "WIN", "color": 5})
win.add_line((1, 1), (13, 1), dxfattribs={"layer": "WIN", "color": 5})
m = doc.modelspace()
m.add_blockref("DOOR", (10, 10), dxfattribs={"layer": "PLAN"})
m.add_blockref("DOOR", (30, 10), dxfattribs={"layer": "PLAN", "rotation": 90})
m.add_blockref("DOOR", (50, 10), dxfattribs={"layer": "PLAN", "xscale": 2, "yscale": 2})
m.add_blockref("Window frame 1200", (10, 40), dxfattribs={"layer": "PLAN"})
m.add_blockref("Window frame 1200", (40, 40), dxfattribs={"layer": "PLAN", "rotation": 45, "xscale": 0.5, "yscale": 0.5})
m.add_line((0, 0), (60, 0), dxfattribs={"layer": "PLAN"})
doc.saveas(sys.argv[1])
)";

std::string dir_of(const char* name) {
    const std::string d = ::testing::TempDir() + name + "/";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string bytes_of(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct placed {
    int type;
    std::string layer, master;
    double sx, sy, angle;
};

// Every instance of the drawing, in walk order.
std::vector<placed> instances() {
    std::vector<placed> out;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type != KIND_SYMBOL && r->type != KIND_GROUP) continue;
        placed p{r->type, cur_krd->layer_names[r->layer], "", 0, 0, 0};
        const uint8_t* d = obj_data(r);
        std::memcpy(&p.sx, d, 8);
        std::memcpy(&p.sy, d + 8, 8);
        std::memcpy(&p.angle, d + 24, 8);
        object_header* m = nullptr;
        master_view v;
        if (obj_get(instance_master(r), &m) == 0 && master_of(m, &v)) p.master = v.name;
        out.push_back(p);
    }
    walk_filter_all(0);
    return out;
}

class DxfSymbols : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        cur_settings->active_layer = 1;
        kept_ = trans_translator_load;
        std::memset(&trans_translator_load, 0, sizeof trans_translator_load);
        trans_translator_load.recreate_syms = static_cast<int16_t>(KRO_TRUE);
        trans_translator_load.symbol_lib = 2;  // the third symbol folder
        std::memcpy(trans_translator_load.new_sym2D, ".sym", 5);
        for (char* folder : app->symbol_folders) folder[0] = '\0';
        folder_ = dir_of("dxfsym_lib");
        std::snprintf(app->symbol_folders[2], kPathSize, "%s", folder_.c_str());
        in_ = ::testing::TempDir() + "dxfsym_two_blocks.dxf";
        std::ofstream(::testing::TempDir() + "dxfsym_two_blocks.py") << kTwoBlocksScript;
        ASSERT_EQ(std::system(("/usr/bin/python3 " + ::testing::TempDir() + "dxfsym_two_blocks.py " + in_).c_str()), 0);
    }
    void TearDown() override {
        trans_translator_load = kept_;
        for (char* folder : app->symbol_folders) folder[0] = '\0';
        DrawingTest::TearDown();
    }
    static void fresh_drawing() {
        close_all_drawings();
        ASSERT_NE(open_drawing(0x200), nullptr);
        cur_settings->active_layer = 1;
    }
    trans_load_options kept_{};
    std::string folder_, in_;
};

}  // namespace

TEST(DxfSymbolNames, BlockNamesBecomePlainFileNames) {
    const std::map<std::string, std::string> cases = {
        {"DOOR", "DOOR"},          {"door", "DOOR"},          {"Window frame 1200", "WINDOW_F"},
        {"../x", "___X"},          {"a/b", "A_B"},            {"C:\\evil", "C__EVIL"},
        {"..", "BLOCK"},           {"", "BLOCK"},             {std::string(300, 'q'), "QQQQQQQQ"},
        {"*U12", "_U12"},          {"\xc3\xa9t\xc3\xa9", "__T__"}, {"a.b", "A_B"},
    };
    for (const auto& [block, base] : cases) {
        SCOPED_TRACE(block);
        EXPECT_EQ(dxf_symbol_base(block), base);
        // Every name tried is a plain symbol file name: no folder, no "..".
        for (const int n : {0, 1, 12, 9999}) {
            const std::string name = dxf_symbol_candidate(dxf_symbol_base(block), "SYM", n);
            char plain[kSymNameMax + 1];
            ASSERT_TRUE(sym_plain_name(name.c_str(), "SYM", plain)) << name;
            EXPECT_EQ(name, plain);
        }
    }
    EXPECT_EQ(dxf_symbol_candidate("WINDOW_F", "SYM", 1), "WINDOW~1.SYM");
    EXPECT_EQ(dxf_symbol_candidate("AB", "SYM", 12), "AB~12.SYM");
    EXPECT_EQ(dxf_symbol_candidate("AB", "SYM", 10000), "");
    EXPECT_EQ(dxf_symbol_extension(".sym"), "SYM");
    EXPECT_EQ(dxf_symbol_extension("s2d"), "S2D");
    EXPECT_EQ(dxf_symbol_extension("./.."), "SYM");
    EXPECT_EQ(dxf_symbol_extension(""), "SYM");
}

// Each block becomes one symbol file in the chosen folder, written whole, and each insert
// an instance of it with its scales and rotation; the drawing saved and opened again
// keeps them, with its symbols stored in it or loaded again from their files.
TEST_F(DxfSymbols, BlocksBecomeSymbolFilesAndInsertsTheirInstances) {
    EXPECT_EQ(xzrdLoadDXF(in_.c_str()), kTransOk) << dxf_last_report().lines;
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("5 inserts as instances of 2 symbols made of their blocks"), std::string::npos) << log;
    EXPECT_NE(log.find("block \"DOOR\" as symbol DOOR.SYM in " + folder_ + " (written)"), std::string::npos) << log;
    EXPECT_NE(log.find("block \"Window frame 1200\" as symbol WINDOW_F.SYM"), std::string::npos) << log;
    EXPECT_EQ(files_in(folder_), (std::set<std::string>{"DOOR.SYM", "WINDOW_F.SYM"}));

    const std::vector<placed> first = instances();
    ASSERT_EQ(first.size(), 5u);
    std::map<std::string, int> per_master;
    for (const placed& p : first) {
        EXPECT_EQ(p.type, KIND_SYMBOL);
        EXPECT_EQ(p.layer, "PLAN");
        ++per_master[p.master];
    }
    EXPECT_EQ(per_master, (std::map<std::string, int>{{"DOOR.SYM", 3}, {"WINDOW_F.SYM", 2}}));
    // Scales and rotation as the inserts give them (in walk order of the file's inserts).
    std::vector<std::vector<double>> transforms;
    for (const placed& p : first) transforms.push_back({p.sx, p.sy, p.angle});
    EXPECT_EQ(transforms, (std::vector<std::vector<double>>{
                              {1, 1, 0}, {1, 1, 90}, {2, 2, 0}, {1, 1, 0}, {0.5, 0.5, 45}}));

    // The files are symbol library files of the two members each, around the base point.
    fresh_drawing();
    const object_id door = sym_load_master(0, folder_.c_str(), "DOOR.SYM", 1, 0);
    ASSERT_GT(door, 0);
    object_header* m = nullptr;
    ASSERT_EQ(obj_get(door, &m), 0);
    master_view v;
    ASSERT_TRUE(master_of(m, &v));
    EXPECT_EQ(v.count, 2);

    // Saved with its symbols and read again, the drawing holds the same instances of the
    // same masters.
    fresh_drawing();
    ASSERT_EQ(xzrdLoadDXF(in_.c_str()), kTransOk) << dxf_last_report().lines;
    const std::string saved = ::testing::TempDir() + "dxfsym_plan.zrd";
    const KRO_FILE_ZRD_SAVE_CONFIG save{KRO_TRUE, KRO_TRUE};
    ASSERT_EQ(drawing_save_file(saved.c_str(), 0, &save), 0);
    close_all_drawings();
    ASSERT_EQ(kr_tempload(saved.c_str()), KRO_OK);
    const std::vector<placed> again = instances();
    kr_tempdelete();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].type, KIND_SYMBOL);
        EXPECT_EQ(again[i].master, first[i].master);
        EXPECT_EQ(again[i].layer, first[i].layer);
        EXPECT_EQ(again[i].sx, first[i].sx);
        EXPECT_EQ(again[i].angle, first[i].angle);
    }
}

// With the option off, blocks stay groups and nothing is written.
TEST_F(DxfSymbols, WithTheOptionOffBlocksStayGroups) {
    trans_translator_load.recreate_syms = static_cast<int16_t>(KRO_FALSE);
    EXPECT_EQ(xzrdLoadDXF(in_.c_str()), kTransOk) << dxf_last_report().lines;
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("5 inserts as instances of 2 groups made of their blocks"), std::string::npos) << log;
    EXPECT_NE(log.find("block \"DOOR\" as a group"), std::string::npos) << log;
    for (const placed& p : instances()) EXPECT_EQ(p.type, KIND_GROUP);
    EXPECT_TRUE(files_in(folder_).empty());
}

// A symbol file of the same name is never replaced: one holding another symbol leaves the
// block a numbered name; one holding exactly this block is used as it is, so importing a
// file again adds no files. A folder that cannot take symbols keeps the blocks as groups.
TEST_F(DxfSymbols, ExistingFilesAreNeverReplaced) {
    std::ofstream(folder_ + "DOOR.SYM") << "another symbol";
    std::ofstream(folder_ + "window_f.sym") << "another window";
    EXPECT_EQ(xzrdLoadDXF(in_.c_str()), kTransOk) << dxf_last_report().lines;
    std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("block \"DOOR\" as symbol DOOR~1.SYM"), std::string::npos) << log;
    EXPECT_NE(log.find("block \"Window frame 1200\" as symbol WINDOW~1.SYM"), std::string::npos) << log;
    EXPECT_EQ(bytes_of(folder_ + "DOOR.SYM"), "another symbol");
    EXPECT_EQ(bytes_of(folder_ + "window_f.sym"), "another window");
    const std::set<std::string> after_first = files_in(folder_);
    EXPECT_EQ(after_first, (std::set<std::string>{"DOOR.SYM", "DOOR~1.SYM", "window_f.sym", "WINDOW~1.SYM"}));

    fresh_drawing();
    EXPECT_EQ(xzrdLoadDXF(in_.c_str()), kTransOk) << dxf_last_report().lines;
    log = dxf_last_report().lines;
    EXPECT_NE(log.find("block \"DOOR\" as symbol DOOR~1.SYM in " + folder_ + " (already there with the same objects)"),
              std::string::npos)
        << log;
    EXPECT_EQ(files_in(folder_), after_first);

    // No folder set, one that does not exist, or one of the program's own: groups, and
    // the log says why.
    const std::string program = app->program_folder;
    const struct {
        std::string folder, program, why;
    } cases[] = {
        {"", "", "symbol folder 3 is not set"},
        {folder_ + "gone", "", "symbol folder 3 (" + folder_ + "gone) does not exist"},
        {folder_, ::testing::TempDir(), "symbol folder 3 is the program's own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::snprintf(app->symbol_folders[2], kPathSize, "%s", c.folder.c_str());
        std::snprintf(app->program_folder, sizeof app->program_folder, "%s", c.program.c_str());
        fresh_drawing();
        EXPECT_EQ(xzrdLoadDXF(in_.c_str()), kTransOk) << dxf_last_report().lines;
        log = dxf_last_report().lines;
        EXPECT_NE(log.find("blocks kept as groups: " + c.why), std::string::npos) << log;
        EXPECT_NE(log.find("2 groups made of their blocks"), std::string::npos) << log;
    }
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", program.c_str());
    EXPECT_EQ(files_in(folder_), after_first);
}

// Block names that are paths, dots or very long give plain names in the folder and
// nothing outside it; a damaged file takes back the symbol files it wrote.
TEST_F(DxfSymbols, HostileBlockNamesStayInTheFolder) {
    const std::string parent = dir_of("dxfsym_hostile");
    folder_ = parent + "lib/";
    fs::create_directories(folder_);
    std::snprintf(app->symbol_folders[2], kPathSize, "%s", folder_.c_str());
    const std::string long_name(300, 'q');
    std::string blocks, inserts;
    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string(".."), long_name,
                                    std::string("..\\..\\y"), std::string("/tmp/z")}) {
        blocks += "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n0\nLINE\n8\nL\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n";
        inserts += "0\nINSERT\n8\nL\n2\n" + name + "\n10\n5\n20\n5\n";
    }
    const std::string text = "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + inserts;
    const std::string in = parent + "hostile.dxf";
    std::ofstream(in) << text + "0\nENDSEC\n0\nEOF\n";
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    EXPECT_EQ(files_in(folder_), (std::set<std::string>{"___X.SYM", "A_B.SYM", "BLOCK.SYM", "QQQQQQQQ.SYM",
                                                        "______Y.SYM", "_TMP_Z.SYM"}));
    EXPECT_EQ(files_in(parent), (std::set<std::string>{"lib", "hostile.dxf"}));
    EXPECT_NE(dxf_last_report().lines.find("block \"" + long_name + "\" as symbol QQQQQQQQ.SYM"), std::string::npos);

    // The same blocks in a file damaged after its inserts: the import fails and the
    // symbol files it wrote go with it; the ones already there stay.
    const std::set<std::string> before = files_in(folder_);
    std::string blocks_too = text;
    blocks_too.insert(blocks_too.find("0\nENDSEC\n"), "0\nBLOCK\n2\nnew one\n10\n0\n20\n0\n0\nLINE\n8\nL\n10\n0\n20\n0\n11\n2\n21\n2\n0\nENDBLK\n");
    std::ofstream(in) << blocks_too + "0\nINSERT\n8\nL\n2\nnew one\n10\n5\n20\n5\n0\nLINE\n8\nL\n10\nx1\n0\nENDSEC\n0\nEOF\n";
    fresh_drawing();
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransError);
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("block \"new one\" as symbol NEW_ONE.SYM"), std::string::npos) << log;
    EXPECT_NE(log.find("1 symbol files written by this import removed"), std::string::npos) << log;
    EXPECT_EQ(files_in(folder_), before);
}

// An instance asked for on layer 0, which holds no drawing objects, is placed on the
// first drawing layer instead of failing.
TEST_F(DxfSymbols, AnInstanceOnLayerZeroGoesOnTheFirstLayer) {
    const object_id line = add_lineset(1, {{0, 0}, {1000, 0}});
    const object_id master = grp_make({line}, 0, 0);
    ASSERT_GT(master, 0);
    cur_settings->active_layer = 0;
    const object_id id = sym_insert_instance(master, 500, 500, 1, 1, 30, 0);
    ASSERT_GT(id, 0);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(id, &h), 0);
    EXPECT_EQ(h->type, KIND_GROUP);
    EXPECT_EQ(h->layer, 1);
    EXPECT_EQ(h->pos_x, 500);
}

namespace {

// A table holding a seat, and a chair drawn on layer "0" that takes the layer of each
// insert: one symbol for each layer it is placed on.
const char* kNestedScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2000")
for name in ("S", "T", "A", "B"):
    doc.layers.add(name)
seat = doc.blocks.new("SEAT")
seat.add_line((0, 0), (2, 0), dxfattribs={"layer": "S"})
table = doc.blocks.new("TABLE")
table.add_line((0, 0), (10, 0), dxfattribs={"layer": "T"})
table.add_blockref("SEAT", (5, 5), dxfattribs={"layer": "T"})
chair = doc.blocks.new("CHAIR")
chair.add_circle((0, 0), 1)
m = doc.modelspace()
m.add_blockref("TABLE", (10, 10), dxfattribs={"layer": "A"})
m.add_blockref("TABLE", (40, 10), dxfattribs={"layer": "A", "rotation": 30})
m.add_blockref("CHAIR", (10, 30), dxfattribs={"layer": "A"})
m.add_blockref("CHAIR", (20, 30), dxfattribs={"layer": "B"})
doc.saveas(sys.argv[1])
)";

}  // namespace

// A block placed inside another is a symbol of its own, which the outer symbol's file
// names; a block taking each insert's layer makes a symbol per layer.
TEST_F(DxfSymbols, NestedBlocksAndBlocksTakingTheInsertsLayer) {
    const std::string in = ::testing::TempDir() + "dxfsym_nested.dxf";
    std::ofstream(::testing::TempDir() + "dxfsym_nested.py") << kNestedScript;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + ::testing::TempDir() + "dxfsym_nested.py " + in).c_str()), 0);
    EXPECT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    const std::string log = dxf_last_report().lines;
    EXPECT_NE(log.find("block \"CHAIR\" on layer \"A\" colour by layer as symbol CHAIR.SYM"), std::string::npos) << log;
    EXPECT_NE(log.find("block \"CHAIR\" on layer \"B\" colour by layer as symbol CHAIR~1.SYM"), std::string::npos) << log;
    EXPECT_EQ(files_in(folder_), (std::set<std::string>{"CHAIR.SYM", "CHAIR~1.SYM", "SEAT.SYM", "TABLE.SYM"}));
    std::map<std::string, int> per_master;
    for (const placed& p : instances()) ++per_master[p.master + "@" + p.layer];
    EXPECT_EQ(per_master, (std::map<std::string, int>{{"TABLE.SYM@A", 2}, {"CHAIR.SYM@A", 1}, {"CHAIR~1.SYM@B", 1}}));

    // The table's file holds its line and an instance naming the seat, which loads with it.
    fresh_drawing();
    const object_id table = sym_load_master(0, folder_.c_str(), "TABLE.SYM", 1, 0);
    ASSERT_GT(table, 0);
    object_header* m = nullptr;
    ASSERT_EQ(obj_get(table, &m), 0);
    const int32_t* ids = nullptr;
    ASSERT_EQ(obj_member_list(m, &ids), 2);
    std::vector<int> kinds;
    std::string nested;
    for (int i = 0; i < 2; ++i) {
        object_header* member = nullptr;
        ASSERT_EQ(obj_get(ids[i], &member), 0);
        kinds.push_back(member->type);
        object_header* inner = nullptr;
        master_view v;
        if (member->type == KIND_SYMBOL && obj_get(instance_master(member), &inner) == 0 && master_of(inner, &v))
            nested = v.name;
    }
    EXPECT_EQ(kinds, (std::vector<int>{KIND_LINESET, KIND_SYMBOL}));
    EXPECT_EQ(nested, "SEAT.SYM");
}

// A DXF reference is read into a drawing-file copy of its own: its blocks stay groups
// there, and the symbol folders the import options name get no files from it.
TEST_F(DxfSymbols, AReferenceCopyWritesNoSymbolFiles) {
    trans_dxf_load_options.recreate_syms = static_cast<int16_t>(KRO_TRUE);
    trans_dxf_load_options.symbol_lib = 2;
    std::snprintf(app->symbol_folders[0], kPathSize, "%s", folder_.c_str());
    // The options file the first import of this process reads names the same folder.
    const std::string program = dir_of("dxfsym_program");
    std::ofstream(program + "cad.trn") << "[DXF Load Option]\nRecreateSym=1\nSymbolPath=1\n";
    char kept_program[sizeof app->program_folder];
    std::memcpy(kept_program, app->program_folder, sizeof kept_program);
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", program.c_str());
    const std::string copy = ::testing::TempDir() + "dxfsym_reference_copy.zrd";
    fs::remove(copy);
    ASSERT_EQ(ref_convert_file(in_.c_str(), copy.c_str()), 0);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(files_in(folder_).empty());
    fs::remove(copy);
    std::memcpy(app->program_folder, kept_program, sizeof kept_program);
}

// A block of 3D faces becomes a 3D symbol file with the 3D extension of the options, its
// inserts 3D symbol instances; a second import finds the same file and writes none.
TEST_F(DxfSymbols, ABlockOf3DFacesBecomesA3DSymbolFile) {
    std::memcpy(trans_translator_load.new_sym3D, ".s3d", 5);
    const std::string in = ::testing::TempDir() + "dxfsym_roof.dxf", script = ::testing::TempDir() + "dxfsym_roof.py";
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.new('R2000')\n"
                             "b = doc.blocks.new('Roof', base_point=(0, 0, 0))\n"
                             "b.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 1), (0, 2, 1)], dxfattribs={'layer': 'R', 'color': 2})\n"
                             "b.add_3dface([(0, 0, 0), (0, 2, 1), (-1, 1, 3)], dxfattribs={'layer': 'R', 'color': 2})\n"
                             "m = doc.modelspace()\n"
                             "m.add_blockref('Roof', (10, 0, 0), dxfattribs={'layer': 'R'})\n"
                             "m.add_blockref('Roof', (20, 5, 1), dxfattribs={'layer': 'R', 'xscale': 2, 'rotation': 30})\n"
                             "doc.saveas(sys.argv[1])\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + in).c_str()), 0);
    for (const char* how : {"written", "already there with the same objects"}) {
        SCOPED_TRACE(how);
        fresh_drawing();
        ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
        const std::string log = dxf_last_report().lines;
        EXPECT_NE(log.find("block \"Roof\" as 3D symbol ROOF.S3D in " + folder_ + " (" + how + ")"), std::string::npos)
            << log;
        EXPECT_NE(log.find("2 inserts as instances of 1 symbols"), std::string::npos) << log;
        EXPECT_EQ(files_in(folder_), (std::set<std::string>{"ROOF.S3D"}));
        int placed3d = 0;
        app->mode_3d = 1;
        walk_filter_all(1);
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) placed3d += r->type == KIND_SYMBOL_3D ? 1 : 0;
        walk_filter_all(0);
        app->mode_3d = 0;
        EXPECT_EQ(placed3d, 2);
    }
    fresh_drawing();
    const object_id roof = sym3_load_master(0, folder_.c_str(), "ROOF.S3D", 1, 0);
    ASSERT_GT(roof, 0);
    object_header* m = nullptr;
    ASSERT_EQ(obj_get(roof, &m), 0);
    master_view v;
    ASSERT_TRUE(master_of(m, &v));
    EXPECT_EQ(v.count, 2);
}
