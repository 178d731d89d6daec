// The attribute display interface: switches, masters and instances, definitions read,
// replaced and appended (library file and instance values following), values read and
// set with everything checked before anything changes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "kro_constants.h"
#include "macro/macro_host.h"
#include "macro/macro_run.h"
#include "store/osl.h"
#include "symbol_fixture.h"
#include "symbols/attribute_display_api.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_interface.h"

namespace {

KRO_ATTRIBUTE_DISPLAY def(const char* name, const char* value, int16_t type = 0) {
    KRO_ATTRIBUTE_DISPLAY d{};
    d.sCbsize = 160;
    d.sFlags = 1 | 4;
    d.wrSize = 10;
    d.sFieldType = type;
    std::snprintf(d.szName, sizeof d.szName, "%s", name);
    std::snprintf(d.szDefaultValue, sizeof d.szDefaultValue, "%s", value);
    return d;
}

class AttrDisplayApi : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        std::snprintf(app->symbol_folders[0], sizeof app->symbol_folders[0], "%s", dir_.c_str());
        cur_settings->symbol_folder = 0;
        const object_id l = add_line(1, 0, 0, 40, 0);
        const KRO_OSL_OBJECT item{l, 0, 0};
        osl_add(cur_krd->selection, &item, 1);
        const KRO_DDD_POINT base{0, 0, 0};
        ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "TAG.SYM"), KRO_OK);
        ASSERT_EQ(symattr_defs_write_file(dir_.c_str(), "TAG.SYM", {def("PART", "P-1"), def("COST", "9", 1)}), 0);
        master_ = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "TAG.SYM", KRO_TRUE);
        ASSERT_GT(master_, 0);
        const KRO_DDD_POINT a{100, 100, 0}, b{200, 100, 0};
        i1_ = KroPutInstance(master_, &a, 1, 1, 1, 0, 0, 0, KRO_FALSE);
        i2_ = KroPutInstance(master_, &b, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    }
    std::string value(int32_t id, const char* entry, int16_t index = 0) {
        char text[64] = {};
        KRO_DD_POINT at{};
        return KroGetAttributeValue(id, entry, index, text, &at) == KRO_OK ? text : "-";
    }
    int32_t master_ = 0, i1_ = 0, i2_ = 0;
};

TEST_F(AttrDisplayApi, SwitchesMastersAndInstances) {
    int16_t d = 0, o = 0, h = 0;
    ASSERT_EQ(KroSetAttributeDisplay(static_cast<int16_t>(KRO_ON)), KRO_OK);
    ASSERT_EQ(KroSetAttributeDisplayHidden(static_cast<int16_t>(KRO_ON)), KRO_OK);
    ASSERT_EQ(KroGetAttributeDisplayStatus(&d, &o, &h), KRO_OK);
    EXPECT_EQ(d, KRO_ON);
    EXPECT_EQ(o, KRO_OFF);
    EXPECT_EQ(h, KRO_ON);

    osl_clear(cur_krd->selection);
    ASSERT_EQ(KroGetAttributeDisplayMasters(nullptr), KRO_OK);
    EXPECT_EQ(cur_krd->selection->count, 1);
    osl_clear(cur_krd->selection);
    ASSERT_EQ(KroGetAllInstances("tag.sym", 0, nullptr), KRO_OK);
    EXPECT_EQ(cur_krd->selection->count, 2);
    EXPECT_EQ(KroGetAllInstances("NONE.SYM", 0, nullptr), -934);
    EXPECT_EQ(KroGetAllInstances("", 0, nullptr), -935);
    EXPECT_EQ(KroGetAllInstances(nullptr, i1_, nullptr), -935);  // an instance is no master
    int16_t count = 0;
    ASSERT_EQ(KroGetAttributeDisplayCount(nullptr, master_, &count), KRO_OK);
    EXPECT_EQ(count, 2);
}

// An entry name no definition has is an error even with a valid index; set with such a
// name appends; renaming to its own name is fine, to another's is refused.
TEST_F(AttrDisplayApi, EntriesReadReplacedAndAppended) {
    KRO_ATTRIBUTE_DISPLAY got{};
    EXPECT_EQ(KroGetAttributeDisplayEntry("TAG.SYM", 0, "NOPE", 0, &got), KRO_ERROR);
    ASSERT_EQ(KroGetAttributeDisplayEntry("TAG.SYM", 0, "", 1, &got), KRO_OK);
    EXPECT_STREQ(got.szName, "COST");
    ASSERT_EQ(KroSetAttributeValue(i1_, "PART", 0, 1, "P-77", nullptr), KRO_OK);

    KRO_ATTRIBUTE_DISPLAY room = def("ROOM", "101");
    ASSERT_EQ(KroSetAttributeDisplayEntry("TAG.SYM", 0, "ROOM", 0, &room), KRO_OK);
    int16_t count = 0;
    KroGetAttributeDisplayCount("TAG.SYM", 0, &count);
    EXPECT_EQ(count, 3);
    // The instances follow: kept values stay, the new entry takes its default.
    EXPECT_EQ(value(i1_, "PART"), "P-77");
    EXPECT_EQ(value(i2_, "ROOM"), "101");
    // The library file carries the three definitions.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_bytes("TAG.SYM").data()), 18), "Vers:2D 20.0  540 ");

    KRO_ATTRIBUTE_DISPLAY same = def("PART", "P-2");
    EXPECT_EQ(KroSetAttributeDisplayEntry("TAG.SYM", 0, "PART", 0, &same), KRO_OK);
    KRO_ATTRIBUTE_DISPLAY clash = def("COST", "1");
    EXPECT_EQ(KroSetAttributeDisplayEntry("TAG.SYM", 0, "PART", 0, &clash), -925);
    KRO_ATTRIBUTE_DISPLAY bad = def("AREA", "12a", 2);
    EXPECT_EQ(KroSetAttributeDisplayEntry("TAG.SYM", 0, "AREA", 0, &bad), -925);
    bad = def("AREA", "12", 0);
    bad.sColor = 300;
    EXPECT_EQ(KroSetAttributeDisplayEntry("TAG.SYM", 0, "AREA", 0, &bad), -925);
    // Renamed: the values of the old name go, the others stay.
    KRO_ATTRIBUTE_DISPLAY renamed = def("PARTNO", "X");
    ASSERT_EQ(KroSetAttributeDisplayEntry("TAG.SYM", 0, "PART", 0, &renamed), KRO_OK);
    EXPECT_EQ(value(i1_, "PARTNO"), "X");
    EXPECT_EQ(value(i1_, "COST"), "9");
}

// Values: by name or index; flags 2 sets the offset without looking at the text; a
// refused text changes nothing, not even the offset given with it.
TEST_F(AttrDisplayApi, ValuesSetAllOrNothing) {
    EXPECT_EQ(value(i1_, "COST"), "9");
    EXPECT_EQ(value(i1_, "", 0), "P-1");
    EXPECT_EQ(value(i1_, "NOPE", 0), "-");
    const std::string longer(40, 'x');
    const KRO_DD_POINT moved{15, -5};
    EXPECT_EQ(KroSetAttributeValue(i1_, "PART", 0, 2, longer.c_str(), &moved), KRO_OK);
    char text[64];
    KRO_DD_POINT at{};
    ASSERT_EQ(KroGetAttributeValue(i1_, "PART", 0, text, &at), KRO_OK);
    EXPECT_EQ(at.x, 15);
    EXPECT_STREQ(text, "P-1");

    const KRO_DD_POINT again{99, 99};
    EXPECT_EQ(KroSetAttributeValue(i1_, "PART", 0, 3, longer.c_str(), &again), KRO_ERROR);
    ASSERT_EQ(KroGetAttributeValue(i1_, "PART", 0, text, &at), KRO_OK);
    EXPECT_EQ(at.x, 15);
    EXPECT_EQ(KroSetAttributeValue(i1_, "COST", 0, 3, "1a", &again), -925);
    ASSERT_EQ(KroGetAttributeValue(i1_, "COST", 0, text, &at), KRO_OK);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(KroSetAttributeValue(i1_, "COST", 0, 4, "1", &again), -924);
    EXPECT_EQ(KroSetAttributeValue(master_, "COST", 0, 1, "1", nullptr), -935);
    EXPECT_EQ(KroSetAttributeValue(i2_, "COST", 0, 1, "$1,250.00", nullptr), KRO_OK);
    EXPECT_EQ(value(i2_, "COST"), "$1,250.00");
}

std::string& macro_printed() {
    static std::string all;
    return all;
}

// A macro reads a value into its string variable with the offset into a point record,
// and moves the text by a point record: the calls it makes are the ones registered.
TEST_F(AttrDisplayApi, AMacroReadsAndMovesAValue) {
    const std::string source = dir_ + "/values.zml";
    std::ofstream(source) << "dim text as string, at as KRO_DD_POINT, moved as KRO_DD_POINT, r as short\n"
                             "sub main\n"
                             "   r = KroGetAttributeValue(" << i1_ << ", \"PART\", 0, text, at)\n"
                             "   print \"get \" + str$(r) + \" \" + text\n"
                             "   moved.x = 15\n"
                             "   moved.y = -5\n"
                             "   r = KroSetAttributeValue(" << i1_ << ", \"PART\", 0, 2, \"\", moved)\n"
                             "   r = KroGetAttributeValue(" << i1_ << ", \"PART\", 0, text, at)\n"
                             "   print \"moved \" + str$(r) + \" \" + str$(at.x) + \" \" + str$(at.y)\n"
                             "end sub\n";
    ASSERT_EQ(KroCompileMacro(source.c_str()), KRO_OK);
    macro_printed().clear();
    macro_set_print_sink([](const char* line) { macro_printed() += std::string(line) + "\n"; });
    EXPECT_EQ(KroRunMacro((dir_ + "/values.zmx").c_str()), KRO_OK);
    macro_set_print_sink(nullptr);
    EXPECT_EQ(macro_printed(), "get -998 P-1\nmoved -998 15 -5\n");
}

}  // namespace
