// Symbol text attributes: the "AVLIST" block read back only when every size in it fits,
// the node list as instances go, are renumbered and the drawing is saved and read, the
// definitions a library file brings, the values a placed instance gets, and the report.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "kro_constants.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/osl.h"
#include "symbol_fixture.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_interface.h"

namespace {

std::vector<uint8_t> node(int32_t instance, const std::vector<std::string>& values) {
    std::vector<uint8_t> n(kSymAttrNodeHead + kSymAttrEntryBytes * values.size(), 0);
    const int16_t count = static_cast<int16_t>(values.size()), size = static_cast<int16_t>(n.size());
    std::memcpy(n.data() + 8, &instance, 4);
    std::memcpy(n.data() + 12, &count, 2);
    std::memcpy(n.data() + 14, &size, 2);
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t* e = n.data() + kSymAttrNodeHead + kSymAttrEntryBytes * i;
        const int16_t area = kSymAttrTextArea;
        std::memcpy(e + 8, &area, 2);
        std::memcpy(e + 12, values[i].data(), values[i].size());
    }
    return n;
}

void put16(std::vector<uint8_t>& b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); }
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Every size field of a block that does not fit is refused, and the block is read no
// further than its own length.
TEST(SymbolAttrBlock, CorruptSizesAreRefused) {
    const std::vector<uint8_t> good = symattr_pack_block({node(11, {"A1", "B1"}), node(12, {"A2", "B2"})});
    std::vector<std::vector<uint8_t>> nodes;
    ASSERT_EQ(symattr_parse_block(good.data(), good.size(), &nodes), 0);
    ASSERT_EQ(nodes.size(), 2u);
    const size_t first = 8, second = 8 + nodes[0].size();
    struct row {
        const char* what;
        size_t at;
        int width;  // 2 or 4
        int32_t value;
    };
    const row rows[] = {
        {"node size 0", first + 14, 2, 0},
        {"node size below its head", first + 14, 2, 15},
        {"node size past the block", second + 14, 2, 200},
        {"negative node size", first + 14, 2, -4},
        {"more nodes than the block holds", 0, 4, 3},
        {"negative node count", 0, 4, -1},
        {"total past the buffer", 4, 4, 100000},
        {"total below its head", 4, 4, 4},
        {"entry text area past the node", first + kSymAttrNodeHead + 8, 2, 300},
        {"negative text area", first + kSymAttrNodeHead + 8, 2, -2},
        {"more values than the node holds", first + 12, 2, 3},
        {"negative value count", second + 12, 2, -1},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> bad = good;
        if (r.width == 2)
            put16(bad, r.at, static_cast<int16_t>(r.value));
        else
            put32(bad, r.at, r.value);
        nodes.assign(1, {});
        EXPECT_EQ(symattr_parse_block(bad.data(), bad.size(), &nodes), -99) << r.what;
        EXPECT_TRUE(nodes.empty()) << r.what;
    }
    // A block cut short, and one too short for its head.
    EXPECT_EQ(symattr_parse_block(good.data(), good.size() - 1, &nodes), -99);
    EXPECT_EQ(symattr_parse_block(good.data(), 6, &nodes), -99);
    // The empty block is fine.
    const std::vector<uint8_t> empty = symattr_pack_block({});
    EXPECT_EQ(symattr_parse_block(empty.data(), empty.size(), &nodes), 0);
    EXPECT_TRUE(nodes.empty());
}

class SymbolAttributes : public SymbolTest {
protected:
    // Three group instances given nodes, as placement would.
    std::vector<object_id> three() {
        const object_id g = grp_make({add_line(1, 0, 0, 10, 0)}, 0, 0);
        std::vector<object_id> ids;
        KRO_ATTRIBUTE_DISPLAY d{};
        d.sCbsize = 160;
        std::strcpy(d.szName, "PART");
        for (int i = 0; i < 3; ++i) {
            std::snprintf(d.szDefaultValue, sizeof d.szDefaultValue, "P%d", i + 1);
            const object_id id = place(g, 100 * i, 0);
            EXPECT_EQ(symattr_attach(id, {d}), 0);
            ids.push_back(id);
        }
        return ids;
    }
    static std::string value(object_id id, int index = 0) {
        std::string text;
        return symattr_value(record_of(id), index, nullptr, &text) == 1 ? text : "-";
    }
    // A library file DESK.SYM of one line, rewritten with definition records.
    void desk_with(const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
        const object_id l = add_line(1, 0, 0, 40, 0);
        const KRO_OSL_OBJECT item{l, 0, 0};
        osl_add(cur_krd->selection, &item, 1);
        const KRO_DDD_POINT base{0, 0, 0};
        ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "DESK.SYM"), KRO_OK);
        ASSERT_EQ(symattr_defs_write_file(dir_.c_str(), "DESK.SYM", defs), 0);
    }
    static KRO_ATTRIBUTE_DISPLAY def(const char* name, const char* value, int16_t flags) {
        KRO_ATTRIBUTE_DISPLAY d{};
        d.sCbsize = 160;
        d.sFlags = flags;
        d.wrSize = 10;
        std::snprintf(d.szName, sizeof d.szName, "%s", name);
        std::snprintf(d.szDefaultValue, sizeof d.szDefaultValue, "%s", value);
        return d;
    }
};

// The list is head first; unlinking the head keeps the rest; renumbering touches only
// the node of that instance; a saved block read back skips the node of a gone instance
// and the next one becomes the head; a deleted instance keeps its node until its record
// goes.
TEST_F(SymbolAttributes, ListUnlinkRenumberSaveAndLoad) {
    const std::vector<object_id> ids = three();
    EXPECT_EQ(symattr_node_instances(), (std::vector<object_id>{ids[2], ids[1], ids[0]}));
    EXPECT_EQ(value(ids[1]), "P2");
    EXPECT_EQ(symattr_renumber(ids[0], 777), 0);
    EXPECT_EQ(symattr_node_instances(), (std::vector<object_id>{ids[2], ids[1], 777}));
    EXPECT_EQ(symattr_renumber(4242, 5), -99);
    EXPECT_EQ(symattr_renumber(777, ids[0]), 0);

    symattr_save();
    symattr_free_all();
    EXPECT_EQ(symattr_node_count(), 0);
    // The instance of the head node is gone before the block is read back.
    obj_set_flag(ids[2], OBJ_DELETED, 1);
    symattr_load();
    EXPECT_EQ(symattr_node_instances(), (std::vector<object_id>{ids[1], ids[0]}));
    EXPECT_EQ(value(ids[0]), "P1");
    int32_t length = 0;
    EXPECT_EQ(KroGetAppData(kSymAttrBlockName, nullptr, &length), KRO_ERROR);  // taken out on load

    // A deleted instance keeps its node and flag, so that an undo of the deletion brings
    // its values back; it is no longer counted.
    obj_set_flag(ids[1], OBJ_DELETED, 1);
    EXPECT_EQ(record_of(ids[1])->app_flags & APP_ATTRIBUTES, APP_ATTRIBUTES);
    EXPECT_EQ(symattr_node_count(), 1);
    obj_set_flag(ids[1], OBJ_DELETED, 0);
    EXPECT_EQ(value(ids[1]), "P2");
    // Removing the head's instance removes its node and leaves the rest reachable; a pack
    // takes the node of a deleted instance with its record.
    obj_remove(ids[1]);
    EXPECT_EQ(symattr_node_instances(), (std::vector<object_id>{ids[0]}));
    obj_set_flag(ids[0], OBJ_DELETED, 1);
    obj_pack(OBJ_DELETED, 0);
    EXPECT_EQ(symattr_node_instances(), std::vector<object_id>{});
    EXPECT_EQ(symattr_node_count(), 0);
    // With no values left a save leaves no block behind.
    KroSetAppData(kSymAttrBlockName, "stale", 5);
    symattr_save();
    EXPECT_EQ(KroGetAppData(kSymAttrBlockName, nullptr, &length), KRO_ERROR);
}

// A damaged block in a drawing is dropped whole; nothing of it is attached.
TEST_F(SymbolAttributes, DamagedBlockLoadsNothing) {
    const std::vector<object_id> ids = three();
    std::vector<uint8_t> b = symattr_pack_block({node(ids[0], {"X"}), node(ids[1], {"Y"})});
    put16(b, 8 + 14, 0);
    symattr_free_all();
    ASSERT_EQ(KroSetAppData(kSymAttrBlockName, b.data(), static_cast<uint32_t>(b.size())), KRO_OK);
    symattr_load();
    EXPECT_EQ(symattr_node_count(), 0);
}

// A library file with definitions: the master carries them; a placed instance gets the
// defaults; a value too long for its area is refused; the report lists the values and
// a second, shorter report leaves no tail of the first.
TEST_F(SymbolAttributes, DefinitionsPlacementAndReport) {
    desk_with({def("PART", "D-100", kSymAttrShown | kSymAttrEditable), def("COST", "12.50", 0)});
    const std::vector<uint8_t> file = file_bytes("DESK.SYM");
    ASSERT_GE(file.size(), 60u + 320u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 18), "Vers:2D 20.0  380 ");
    EXPECT_EQ(file[31], 0x1a);

    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "DESK.SYM", KRO_TRUE);
    ASSERT_GT(master, 0);
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    ASSERT_EQ(symattr_master_defs(master, nullptr, &defs), 0);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_STREQ(defs[1].szName, "COST");

    const KRO_DDD_POINT a{100, 100, 0}, b{300, 100, 0};
    const int32_t i1 = KroPutInstance(master, &a, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    const int32_t i2 = KroPutInstance(master, &b, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    ASSERT_GT(i1, 0);
    ASSERT_GT(i2, 0);
    EXPECT_NE(record_of(i1)->app_flags & APP_ATTRIBUTES, 0);
    EXPECT_EQ(value(i1, 0), "D-100");
    EXPECT_EQ(value(i1, 1), "12.50");
    EXPECT_EQ(value(i1, 2), "-");
    EXPECT_EQ(symattr_set_entry(i2, 0, nullptr, "D-200"), 0);
    EXPECT_EQ(symattr_set_entry(i2, 0, nullptr, std::string(32, 'x').c_str()), -99);
    EXPECT_EQ(value(i2, 0), "D-200");
    EXPECT_EQ(symattr_report_text(), "DESK.SYM,PART,D-200,COST,12.50\r\nDESK.SYM,PART,D-100,COST,12.50\r\n");

    std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%s/plan.zrd", dir_.c_str());
    EXPECT_EQ(symattr_report_path(), dir_ + "/plan.TXT");
    symattr_report_cmd();
    EXPECT_EQ(file_bytes("plan.TXT").size(), symattr_report_text().size());
    obj_set_flag(i2, OBJ_DELETED, 1);
    symattr_report_cmd();
    const std::vector<uint8_t> now = file_bytes("plan.TXT");
    EXPECT_EQ(std::string(now.begin(), now.end()), "DESK.SYM,PART,D-100,COST,12.50\r\n");
}

// A master's record list goes into the drawing file with its records (the drawing is
// saved, not refused).
TEST_F(SymbolAttributes, DefinitionsSaveWithTheDrawing) {
    desk_with({def("PART", "D-1", kSymAttrShown)});
    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "DESK.SYM", KRO_TRUE);
    const KRO_DDD_POINT a{100, 100, 0};
    ASSERT_GT(KroPutInstance(master, &a, 1, 1, 1, 0, 0, 0, KRO_FALSE), 0);
    EXPECT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    EXPECT_EQ(drawing_save((dir_ + "/plan.zrd").c_str()), 0);
}

TEST(SymbolAttrValues, FieldTypes) {
    struct row {
        int16_t type;
        const char* value;
        bool fits;
    };
    const row rows[] = {{0, "Any text 1", true}, {1, "$1,250.00", true}, {1, "12a", false},
                        {2, "-12.5", true},      {2, "1$", false},        {2, "", true}};
    for (const row& r : rows) EXPECT_EQ(symattr_value_fits(r.type, r.value), r.fits) << r.value;
}

}  // namespace
