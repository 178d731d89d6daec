// The definition editor of symbol text attributes: the checks of its fields, what a
// symbol holds, and definitions written to a library file and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/scale_text.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "symbol_fixture.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attr_defs.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_interface.h"

namespace {

// Turns typed field texts into definition records and follows such records through symbol files,
// loaded masters and placed instances. The fixture writes two files into dir_ with the same line
// in them: PLAIN.SYM without definitions and TAG.SYM with PART and COST. The field tests start
// from one good set of texts, change it and pass it with the stored record to symattr_defs_check,
// which can refuse it, or to symattr_defs_take, which falls back on the stored values. The other
// tests use the files, and load a symbol before they ask its master.
KRO_ATTRIBUTE_DISPLAY def(const char* name, const char* value) {
    // Zeroing the record first matters beyond the unset fields: the bytes after the short texts
    // are zero too, and the read-back test compares whole records with memcmp.
    KRO_ATTRIBUTE_DISPLAY d{};
    d.sCbsize = 160;
    d.sFlags = 1 | 4;
    d.wrSize = 10;
    std::snprintf(d.szName, sizeof d.szName, "%s", name);
    std::snprintf(d.szDefaultValue, sizeof d.szDefaultValue, "%s", value);
    return d;
}

// A length typed in inches that reads back as `v` drawing units (1024 an inch here).
std::string dbu(int32_t v) {
    char text[64];
    // The division must be in floating point, since 10 / 1024 in integers would be 0. Ten
    // significant digits hold these small lengths exactly: 10 units become "0.009765625", which is
    // 10 again when multiplied by 1024.
    std::snprintf(text, sizeof text, "%.10g", v / 1024.0);
    return text;
}

class AttrDefsEditor : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        std::snprintf(app->symbol_folders[0], sizeof app->symbol_folders[0], "%s", dir_.c_str());
        cur_settings->symbol_folder = 0;
        const object_id l = add_line(1, 0, 0, 40, 0);
        const KRO_OSL_OBJECT item{l, 0, 0};
        // KroMakeSym below is given no selection list of its own, so the line has to be in the
        // drawing's current selection before that call.
        osl_add(cur_krd->selection, &item, 1);
        const KRO_DDD_POINT base{0, 0, 0};
        ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "PLAIN.SYM"), KRO_OK);
        // The copy is taken before definitions are written, and those go to TAG.SYM alone.
        // PLAIN.SYM therefore stays the case of a symbol without definitions.
        std::filesystem::copy_file(dir_ + "/PLAIN.SYM", dir_ + "/TAG.SYM");
        ASSERT_EQ(symattr_defs_write_file(dir_.c_str(), "TAG.SYM", {def("PART", "P-1"), def("COST", "9")}), 0);
    }
    // A set of texts that passes the checks when the edited record is PART and the other one is
    // COST. Tests change single fields of it, so a new required field needs a valid value here or
    // unrelated cases start to fail.
    symattr_def_fields good() const {
        symattr_def_fields f;
        f.name = "PART";
        f.x = dbu(10);
        f.y = dbu(-20);
        // The leading blank is deliberate input: "%6.2lf" pads 45 to six characters in just this
        // way, so the reader of the rotation has to accept it.
        f.rotation = " 45.00";
        f.size = dbu(12);
        f.colour = "3";
        return f;
    }
};

TEST_F(AttrDefsEditor, FieldChecksRefuseWithTheFirstFailingMessage) {
    struct Case {
        const char* what;
        void (*change)(symattr_def_fields*);
        int message;
    };
    // Several cases sit in pairs on either side of a limit: a stroke height of 6 units is refused
    // and 7 accepted, TrueType 0 points refused and 14 accepted. The two field types also differ:
    // type 1 takes a comma and a dollar, type 2 takes a sign and a decimal point but no dollar,
    // and both refuse with 1017.
    const Case cases[] = {
        {"all good", [](symattr_def_fields*) {}, 0},
        {"empty name", [](symattr_def_fields* f) { f->name = ""; }, 1006},
        {"name starting with a blank", [](symattr_def_fields* f) { f->name = " PART"; }, 1006},
        {"name of another record", [](symattr_def_fields* f) { f->name = "COST"; }, 1007},
        {"x not a length", [](symattr_def_fields* f) { f->x = "abc"; }, 1008},
        {"rotation above 360", [](symattr_def_fields* f) { f->rotation = "360.5"; }, 3084},
        {"rotation not a number", [](symattr_def_fields* f) { f->rotation = "x"; }, 3084},
        {"stroke height of 6 units", [](symattr_def_fields* f) { f->size = dbu(6); }, 1009},
        {"stroke height of 7 units", [](symattr_def_fields* f) { f->size = dbu(7); }, 0},
        {"TrueType of 0 points", [](symattr_def_fields* f) { f->font_slot = -1, f->face = "Sans", f->size = "0  points"; }, 1009},
        {"TrueType of 14 points", [](symattr_def_fields* f) { f->font_slot = -1, f->face = "Sans", f->size = "14  points"; }, 0},
        {"colour 256", [](symattr_def_fields* f) { f->colour = "256"; }, 1010},
        {"currency of digits, comma and dollar", [](symattr_def_fields* f) { f->field_type = 1, f->value = "12,50$"; }, 0},
        {"currency with a letter", [](symattr_def_fields* f) { f->field_type = 1, f->value = "12a"; }, 1017},
        {"numeric with a sign", [](symattr_def_fields* f) { f->field_type = 2, f->value = "-3.5"; }, 0},
        {"numeric with a dollar", [](symattr_def_fields* f) { f->field_type = 2, f->value = "$3"; }, 1017},
    };
    // The record being edited is passed apart from the list of the others. Keeping the name PART
    // is thus no clash, while typing COST, which is in that list, gives 1007.
    const KRO_ATTRIBUTE_DISPLAY shown = def("PART", "P-1");
    for (const Case& c : cases) {
        symattr_def_fields f = good();
        c.change(&f);
        KRO_ATTRIBUTE_DISPLAY out{};
        int focus = 0;
        EXPECT_EQ(symattr_defs_check(f, shown, {def("COST", "9")}, &out, &focus), c.message) << c.what;
    }
}

TEST_F(AttrDefsEditor, FieldsBecomeTheRecord) {
    symattr_def_fields f = good();
    f.name = "OWNER";
    f.description = "who owns it";
    f.value = "nobody";
    f.justification = 2;
    f.not_asked = true;
    f.confirm = true;
    KRO_ATTRIBUTE_DISPLAY out{};
    int focus = 0;
    ASSERT_EQ(symattr_defs_check(f, def("PART", "P-1"), {def("COST", "9")}, &out, &focus), 0);
    EXPECT_STREQ(out.szName, "OWNER");
    EXPECT_STREQ(out.szDescription, "who owns it");
    EXPECT_STREQ(out.szDefaultValue, "nobody");
    // gtest takes its arguments by reference; the unary plus hands it a promoted copy instead,
    // which also works for members of a packed record. The 160 has to come from the check, as out
    // started zeroed.
    EXPECT_EQ(+out.sCbsize, 160);
    // In the pick test hidden is set and not_asked left alone, and the flags come out as 2 | 4 |
    // 8. Bit 1 is thus missing with hidden, and bit 2 is missing here, with not_asked.
    EXPECT_EQ(+out.sFlags, 1 | 4 | 8);  // shown, editable, confirmed; not asked
    EXPECT_EQ(+out.wrPosition.x, 10);
    EXPECT_EQ(+out.wrPosition.y, -20);
    // The stored record has a height of 10, so 12 shows that the typed size was used.
    EXPECT_EQ(+out.wrSize, 12);
    EXPECT_FLOAT_EQ(+out.fRotation, 45.0f);
    EXPECT_EQ(+out.sColor, 3);
    EXPECT_EQ(+out.ssJustification, 2);
    EXPECT_EQ(+out.sFont, 0);
}

TEST_F(AttrDefsEditor, FieldsLeftAsShownKeepTheStoredValues) {
    // Lengths show to the drawing's precision (a few units show as 0"): a record stored
    // again without a change keeps its exact position, height and rotation.
    KRO_ATTRIBUTE_DISPLAY shown = def("PART", "P-1");
    shown.wrPosition = KRO_DD_POINT{10, -30};
    shown.wrSize = 12;
    shown.fRotation = 12.345f;
    char x[64], y[64], size[64], rotation[64];
    KroDbutoString(10, x);
    KroDbutoString(-30, y);
    KroDbutoString(12, size);
    // Two decimals lose the last digit of 12.345, so reading this text back could not give the
    // value expected below. It passes because the text equals what the stored rotation shows as,
    // and the stored number is kept.
    std::snprintf(rotation, sizeof rotation, "%6.2lf", 12.345);
    symattr_def_fields f = good();
    // The colour text stays "3" while the stored colour is 0, so the record as a whole is not
    // unchanged. Keeping the stored values has to be decided field by field.
    f.x = x, f.y = y, f.size = size, f.rotation = rotation;
    KRO_ATTRIBUTE_DISPLAY out{};
    int focus = 0;
    ASSERT_EQ(symattr_defs_check(f, shown, {}, &out, &focus), 0);
    EXPECT_EQ(+out.wrPosition.x, 10);
    EXPECT_EQ(+out.wrPosition.y, -30);
    EXPECT_EQ(+out.wrSize, 12);
    EXPECT_FLOAT_EQ(+out.fRotation, 12.345f);
}

TEST_F(AttrDefsEditor, StatusAndDefinitionsReadBackFromTheFile) {
    // Starts at -1 so that the 0 expected after the first call proves the call wrote it: no master
    // of TAG.SYM is loaded yet.
    object_id master = -1;
    // The result 2 says that definitions exist and is not their number: it is 2 again further down
    // when TAG.SYM has three, and in the last test with one. A symbol without definitions gives 0,
    // and a file that is not there gives -99 and a message box.
    EXPECT_EQ(symattr_defs_status((dir_ + "/TAG.SYM").c_str(), 2, &master), 2);
    EXPECT_EQ(master, 0);
    EXPECT_EQ(symattr_defs_status((dir_ + "/PLAIN.SYM").c_str(), 2, &master), 0);
    EXPECT_EQ(symattr_defs_status((dir_ + "/NONE.SYM").c_str(), 2, &master), -99);
    EXPECT_FALSE(shown_boxes().empty());

    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    ASSERT_EQ(symattr_defs_read((dir_ + "/TAG.SYM").c_str(), 0, &defs), 0);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_STREQ(defs[0].szName, "PART");
    EXPECT_STREQ(defs[1].szDefaultValue, "9");

    // A new definition appended as the editor's OK writes it, read back from the file.
    defs.push_back(def("OWNER", "Ada"));
    ASSERT_EQ(symattr_defs_write_file(dir_.c_str(), "TAG.SYM", defs), 0);
    std::vector<KRO_ATTRIBUTE_DISPLAY> again;
    ASSERT_EQ(symattr_defs_read((dir_ + "/TAG.SYM").c_str(), 0, &again), 0);
    // The size has to be asserted before the memcmp, which reads three records from both vectors.
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(std::memcmp(again.data(), defs.data(), 3 * sizeof defs[0]), 0);

    // A loaded master answers from itself.
    const object_id m = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "TAG.SYM", KRO_TRUE);
    ASSERT_GT(m, 0);
    EXPECT_EQ(symattr_defs_status((dir_ + "/TAG.SYM").c_str(), 2, &master), 2);
    EXPECT_EQ(master, m);
    // With a master id above 0 the definitions come from the loaded master, where the earlier
    // reads passed 0 and a file path.
    ASSERT_EQ(symattr_defs_read("", master, &again), 0);
    EXPECT_EQ(again.size(), 3u);
}

TEST_F(AttrDefsEditor, FieldsTakenForAPickKeepWhatDoesNotRead) {
    // Before a text-location pick the fields are taken without checks: the texts and
    // switches as typed, a number that does not read leaves the stored one.
    KRO_ATTRIBUTE_DISPLAY shown = def("PART", "P-1");
    // The stored y, rotation and colour (-30, 5 and 2) differ from the typed ones in good() (-20,
    // 45 and 3), so each result shows which source it came from.
    shown.wrPosition = KRO_DD_POINT{10, -30};
    shown.wrSize = 12;
    shown.fRotation = 5.0f;
    shown.sColor = 2;
    struct Case {
        const char* what;
        void (*change)(symattr_def_fields*);
        void (*expect)(const KRO_ATTRIBUTE_DISPLAY&);
    };
    const Case cases[] = {
        {"name left empty is taken", [](symattr_def_fields* f) { f->name = ""; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) { EXPECT_STREQ(d.szName, ""); }},
        {"x not a length keeps x", [](symattr_def_fields* f) { f->x = "abc"; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) {
             // The unreadable x keeps the stored 10 while y takes the typed -20: one bad field
             // does not hold back its neighbours.
             EXPECT_EQ(+d.wrPosition.x, 10);
             EXPECT_EQ(+d.wrPosition.y, -20);
         }},
        {"rotation out of range is taken as typed", [](symattr_def_fields* f) { f->rotation = "400"; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) { EXPECT_FLOAT_EQ(+d.fRotation, 400.0f); }},
        {"rotation not a number keeps it", [](symattr_def_fields* f) { f->rotation = "x"; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) { EXPECT_FLOAT_EQ(+d.fRotation, 5.0f); }},
        {"colour out of the palette keeps it", [](symattr_def_fields* f) { f->colour = "300"; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) { EXPECT_EQ(+d.sColor, 2); }},
        {"colour in the palette", [](symattr_def_fields* f) { f->colour = "7"; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) { EXPECT_EQ(+d.sColor, 7); }},
        {"TrueType points", [](symattr_def_fields* f) { f->font_slot = -1, f->face = "Sans", f->size = "14  points"; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) {
             EXPECT_EQ(+d.sFont, -1);
             EXPECT_STREQ(d.szFaceType, "Sans");
             // For a TrueType font the height is held in points, so "14  points" is stored as 14
             // and not converted as a length.
             EXPECT_EQ(+d.wrSize, 14);
         }},
        {"switches", [](symattr_def_fields* f) { f->hidden = true, f->confirm = true; },
         [](const KRO_ATTRIBUTE_DISPLAY& d) { EXPECT_EQ(+d.sFlags, 2 | 4 | 8); }},
    };
    for (const Case& c : cases) {
        // The expectations run inside the case's own function, so the trace is what puts the case
        // name on their failures.
        SCOPED_TRACE(c.what);
        symattr_def_fields f = good();
        c.change(&f);
        const KRO_ATTRIBUTE_DISPLAY d = symattr_defs_take(f, shown);
        EXPECT_EQ(+d.sCbsize, 160);
        c.expect(d);
    }
}

TEST_F(AttrDefsEditor, ALoadedMasterWithoutDefinitionsTakesThemAtOnce) {
    // PLAIN is placed twice before it has definitions; the editor's OK gives the master
    // its record list and both instances their values without a new load.
    const object_id m = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "PLAIN.SYM", KRO_TRUE);
    ASSERT_GT(m, 0);
    const KRO_DDD_POINT a{0, 0, 0}, b{500, 0, 0};
    const int32_t first = KroPutInstance(m, &a, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    const int32_t second = KroPutInstance(m, &b, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    object_id master = 0;
    ASSERT_EQ(symattr_defs_status((dir_ + "/PLAIN.SYM").c_str(), 2, &master), 0);
    std::vector<KRO_ATTRIBUTE_DISPLAY> none;
    // A master without a record list answers -96 here, although symattr_defs_status gives 0 for
    // the same symbol.
    ASSERT_EQ(symattr_master_defs(master, nullptr, &none), -96);

    ASSERT_EQ(symattr_defs_store_master(master, {def("MARK", "D1")}), 0);

    EXPECT_EQ(symattr_defs_status((dir_ + "/PLAIN.SYM").c_str(), 2, &master), 2);
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    ASSERT_EQ(symattr_master_defs(master, nullptr, &defs), 0);
    ASSERT_EQ(defs.size(), 1u);
    for (int32_t id : {first, second}) {
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(id, &h), 0);
        // The instances still point to the same master id, so storing the definitions did not
        // replace the master under them.
        EXPECT_EQ(instance_master(h), master);
        std::string value;
        // The result 1 means a value was found. "D1" is the default of MARK, which both instances
        // received although they were placed before it existed.
        ASSERT_EQ(symattr_value(h, 0, nullptr, &value), 1);
        EXPECT_EQ(value, "D1");
    }
}

}  // namespace
