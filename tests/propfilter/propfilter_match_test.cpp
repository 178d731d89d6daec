// The property filter's match rules for every field, the interface's record and keys
// (the caller's key list word never used), and the selection list filtered or filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "attributes/object_keys.h"
#include "attributes/propfilter.h"
#include "attributes/propfilter_file.h"
#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/osl_interface.h"

namespace {

// Every test starts with a newly made filter and leaves none behind. f_ points at the shared
// record that propfilter_test reads, so a test switches a criterion by writing a field through f_
// and then asks passes() again.
class PropFilter : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The filter is shared state, so whatever an earlier test left is dropped before f_ is
        // fetched. In the other order f_ would have been fetched ahead of the free.
        propfilter_free();
        f_ = propfilter_current();
        ASSERT_NE(f_, nullptr);
    }
    void TearDown() override {
        propfilter_free();
        DrawingTest::TearDown();
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. If the lookup
    // fails, the test is marked as failed but goes on with whatever pointer came back, null at the
    // start.
    object_header* header(object_id id) {
        object_header* h = nullptr;
        EXPECT_EQ(obj_get(id, &h), 0);
        return h;
    }
    bool passes(object_id id) { return propfilter_test(header(id)) == KRO_OK; }
    // The values are written straight into the stored header, so a later passes() on the same id
    // sees them. Layer 1 with colour 1, style 0 and weight 0 is the neutral line the other tests
    // compare against.
    object_id coloured_line(int layer, int colour, int style, int weight) {
        const object_id id = add_line(layer, 0, 0, 10, 10);
        object_header* h = header(id);
        h->color = static_cast<int16_t>(colour);
        h->style = static_cast<int16_t>(style);
        h->weight = static_cast<int16_t>(weight);
        return id;
    }
    KRO_PROPERTY_FILTER* f_ = nullptr;
};

TEST_F(PropFilter, NoCriterionPassesNothing) {
    const object_id id = coloured_line(1, 1, 0, 0);
    EXPECT_FALSE(passes(id));
    osl* list = osl_current_selection();
    KRO_OSL_OBJECT item{};
    item.sid = id;
    osl_add(list, &item, 1);
    EXPECT_EQ(KroPropFilterFilter(nullptr), KRO_OK);
    EXPECT_EQ(KroOslCount(list), 0) << "a filter with nothing on empties the list";
    // This depends on the call before it: the list was emptied there, and filtering an empty list
    // is an error, while filtering down to nothing is KRO_OK.
    EXPECT_EQ(KroPropFilterFilter(nullptr), KRO_ERROR) << "an empty list";
    KroPropFilterAdd(nullptr);
    EXPECT_EQ(KroOslCount(list), 0);
}

// Colours count from 1 and buttons from 0, so colour 1 is field 0 and colour 200 is field 199. The
// symbol fails both plain and inverted, which shows that inversion is not a simple negation of the
// result.
TEST_F(PropFilter, ColourRules) {
    const object_id red = coloured_line(1, 1, 0, 0), blue = coloured_line(1, 5, 0, 0), high = coloured_line(1, 200, 0, 0);
    const object_id layered = coloured_line(2, 5, 0, 0);
    // The line on layer 2 has colour 5, which is switched off. It passes because the layer's
    // colour 1 is tested instead, and that is field 0.
    cur_krd->layers[2].color = 1;  // the layer's colour wins over the object's
    const object_id symbol = add_object(KIND_SYMBOL, 1, 0, 0, 0);
    f_->prop_color = KRO_TRUE;
    f_->prop_color_buttons.field[0] = KRO_TRUE;
    f_->prop_color_buttons.field[199] = KRO_TRUE;
    const struct {
        object_id id;
        bool plain, inverted;
    } cases[] = {{red, true, false}, {blue, false, true}, {high, true, false}, {layered, true, false},
                 {symbol, false, false}};
    for (const auto& c : cases) {
        f_->prop_color_inv = KRO_FALSE;
        EXPECT_EQ(passes(c.id), c.plain) << c.id;
        f_->prop_color_inv = KRO_TRUE;
        EXPECT_EQ(passes(c.id), c.inverted) << c.id;
    }
    cur_krd->layers[2].color = 0;
}

// Style numbers index their list directly, so style 3 is field 3, without the offset of one that
// colours have. The dashed line carries both style 3 and weight 127, so it serves both halves of
// the test.
TEST_F(PropFilter, LineStyleAndWeightRules) {
    const object_id dashed = coloured_line(1, 1, 3, 127), plain = coloured_line(1, 1, 0, 0);
    const object_id text = add_object(KIND_TEXT, 1, 0, 0, 0);
    f_->prop_line_style = KRO_TRUE;
    f_->prop_line_style_list.field[3] = KRO_TRUE;
    EXPECT_TRUE(passes(dashed));
    EXPECT_FALSE(passes(plain));
    EXPECT_FALSE(passes(text)) << "text has no line style";
    // Criteria add up: an object has to satisfy each one that is on. Left on, the style rule would
    // still reject the plain line when the inverted weight rule is expected to pass it.
    f_->prop_line_style = KRO_FALSE;
    // Weight 127 can be chosen although the record's list holds 127 entries.
    std::bitset<128> weights;
    // Bit n stands for weight n, so 127 needs a set of 128 bits.
    weights.set(127);
    propfilter_set_weights(weights);
    f_->prop_weight = KRO_TRUE;
    EXPECT_TRUE(passes(dashed));
    EXPECT_FALSE(passes(plain));
    EXPECT_FALSE(passes(text));
    f_->prop_weight_inv = KRO_TRUE;
    EXPECT_FALSE(passes(dashed));
    EXPECT_TRUE(passes(plain));
}

// The layer list stores layer numbers less one, and prop_layer_count says how many entries count.
// Object types have a switch each instead: field 0 for lines, field 2 for circles.
TEST_F(PropFilter, LayerAndTypeRules) {
    const object_id on3 = add_line(3, 0, 0, 5, 5), on4 = add_node(4, 1, 1), circle = add_circle(3, 0, 0, 9);
    f_->prop_layer = KRO_TRUE;
    EXPECT_FALSE(passes(on3)) << "an empty list passes nothing";
    f_->prop_layer_inv = KRO_TRUE;
    EXPECT_TRUE(passes(on3)) << "inverted, an empty list passes everything";
    f_->prop_layer_inv = KRO_FALSE;
    f_->prop_layer_count = 1;
    f_->prop_layer_list.field[0] = 2;  // layer 3
    EXPECT_TRUE(passes(on3));
    EXPECT_FALSE(passes(on4));
    f_->prop_layer = KRO_FALSE;
    f_->prop_2D_obj = KRO_TRUE;
    f_->prop_2D_obj_types.field[2] = KRO_TRUE;  // circles
    EXPECT_TRUE(passes(circle));
    EXPECT_FALSE(passes(on3));
    // In 3D mode the 2D switches are ignored: no criterion is left.
    app->mode_3d = 1;
    EXPECT_FALSE(passes(circle));
    f_->prop_3D_obj = KRO_TRUE;
    // With inversion on, a kind that is merely switched off would pass. The circle still fails,
    // because it has no switch in the 3D table to invert.
    f_->prop_3D_obj_inv = KRO_TRUE;
    EXPECT_FALSE(passes(circle)) << "a kind the 3D table lacks fails, inverted or not";
    // The mode lives in the application record and not in the filter, so freeing the filter would
    // not reset it.
    app->mode_3d = 0;
}

TEST_F(PropFilter, KeyRules) {
    int32_t keyed = 0;
    const object_id plain = add_line(1, 0, 0, 5, 5);
    // Without a key length a key has nowhere to go: the call says so, and nothing changes.
    cur_settings->db_key_length = 0;
    // The length is checked before the object is touched: the refused call must leave APP_DB_KEY
    // clear, which the header fetched below confirms.
    EXPECT_EQ(KroDbAttachKeytoObject(plain, "DOOR-1", &keyed), KRO_KEY_LENGTH_MISSMATCH);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(plain, &h), 0);
    EXPECT_FALSE(h->app_flags & APP_DB_KEY);
    cur_settings->db_key_length = 10;
    // The id to go on with comes back through keyed; the one add_line returned is not kept.
    ASSERT_EQ(KroDbAttachKeytoObject(add_line(1, 0, 0, 9, 9), "DOOR-1", &keyed), KRO_OK);
    f_->prop_key = KRO_TRUE;
    EXPECT_TRUE(passes(plain)) << "a drawing never saved passes every object";
    // Naming the drawing ends the case of a drawing never saved, so from here the key rule
    // decides. The plain line that passed above fails below. The short name and the database name
    // differ in case here, and the key still matches.
    std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "/tmp/plan.zrd");
    std::snprintf(cur_krd->short_name, sizeof cur_krd->short_name, "plan");
    std::snprintf(cur_settings->db_name, sizeof cur_settings->db_name, "PLAN");
    EXPECT_FALSE(passes(keyed)) << "no keys listed";
    f_->prop_key_count = 2;
    // The slots must exist before a key can be set by index. Two slots allow the indexes 0 and 1,
    // which is why reading index 2 is refused below.
    propfilter_keys().assign(2, "");
    // Trailing blanks do not count in the comparison, so this matches the object's "DOOR-1". They
    // are kept in storage, though, and the read at the end gives them back.
    ASSERT_EQ(KroSetPropertyFilterKey(1, "DOOR-1   ", nullptr), KRO_OK);
    EXPECT_TRUE(passes(keyed));
    EXPECT_FALSE(passes(plain)) << "an object without key";
    f_->prop_key_inv = KRO_TRUE;
    EXPECT_FALSE(passes(keyed));
    // Room for the 15 characters a key can keep and the closing zero.
    char key[16] = {};
    EXPECT_EQ(KroGetPropertyFilterKey(2, key, nullptr), KRO_ERROR) << "index prop_key_count";
    EXPECT_EQ(KroGetPropertyFilterKey(1, key, nullptr), KRO_OK);
    EXPECT_STREQ(key, "DOOR-1   ");
}

// The caller's key list word is neither freed nor used; the keys stay with the filter.
TEST_F(PropFilter, TheRecordsKeyListWordIsNeverAPointer) {
    KRO_PROPERTY_FILTER r{};
    // A made-up address: code that followed or freed it would most likely crash here. Both
    // directions must replace the word with 0, and the number of key slots comes from
    // prop_key_count alone.
    r.prop_key_list = 0x12345678;
    ASSERT_EQ(KroGetPropertyFilterInfo(&r, nullptr), KRO_OK);
    EXPECT_EQ(+r.prop_key_list, 0);
    r.prop_key = KRO_TRUE;
    r.prop_key_count = 3;
    r.prop_key_list = 0x7777;
    ASSERT_EQ(KroSetPropertyFilterInfo(&r, nullptr), KRO_OK);
    EXPECT_EQ(+propfilter_current()->prop_key_list, 0);
    EXPECT_EQ(propfilter_keys().size(), 3u);
    EXPECT_EQ(KroSetPropertyFilterKey(0, "A-KEY-LONGER-THAN-15", nullptr), KRO_OK);
    EXPECT_EQ(propfilter_keys()[0], "A-KEY-LONGER-TH");
}

TEST_F(PropFilter, AddingTakesPassingObjectsOfPlainPagesOnly) {
    const object_id a = add_line(3, 0, 0, 5, 5), b = add_line(4, 0, 0, 5, 5);
    // Its type is switched on like that of the two lines, so the page alone keeps it out. If pages
    // were not checked, the count below would be 3.
    add_object(KIND_LINESET, 0, PAGE_SYMBOLS, 0, 0);  // inside a symbol definition
    f_->prop_2D_obj = KRO_TRUE;
    f_->prop_2D_obj_types.field[0] = KRO_TRUE;
    KroPropFilterAdd(nullptr);
    osl* list = osl_current_selection();
    EXPECT_EQ(KroOslCount(list), 2);
    EXPECT_NE(osl_find(list, a, 0), -1);
    EXPECT_NE(osl_find(list, b, 0), -1);
    f_->prop_layer = KRO_TRUE;
    f_->prop_layer_count = 1;
    // Entry 2 is layer 3, so filtering keeps a and drops b from layer 4, although both still
    // satisfy the type switch.
    f_->prop_layer_list.field[0] = 2;
    EXPECT_EQ(KroPropFilterFilter(nullptr), KRO_OK);
    EXPECT_EQ(KroOslCount(list), 1);
    EXPECT_NE(osl_find(list, a, 0), -1);
}

}  // namespace

// ---- Recording ----------------------------------------------------------------------

namespace {

// Every colour switch is recorded, the 255th too, and a key holding a double quote cannot
// end its literal: the macro gives the key back as it was.
TEST_F(PropFilter, RecordingWritesEveryColourAndQuotesTheKey) {
    const std::string path = ::testing::TempDir() + "propfilter_record.zml";
    // Opening for writing empties the file, so text left by an earlier run cannot satisfy the
    // searches below.
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[1024];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    KRO_PROPERTY_FILTER r = *propfilter_current();
    r.prop_color_buttons.field[254] = KRO_TRUE;
    r.prop_key_count = 1;
    EXPECT_EQ(KroSetPropertyFilterInfo(&r, nullptr), KRO_OK);
    // Written out raw, the quote would close the literal and the line break would start a new
    // macro statement. The key has 14 characters, so the limit of 15 does not cut off any of it.
    EXPECT_EQ(KroSetPropertyFilterKey(0, "A\")\n   call X(", nullptr), KRO_OK);
    // The file is closed before it is read back, and the recorder is global, so its handle and
    // switches are reset before any assertion can leave the test early.
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::remove(path.c_str());
    EXPECT_NE(text.find("   kro_flt.prop_color_buttons.field254 = KRO_TRUE"), std::string::npos) << text;
    EXPECT_NE(text.find("   i_ret = KroSetPropertyFilterInfo(kro_flt, \"\")"), std::string::npos);
    const size_t call = text.find("KroSetPropertyFilterKey(0, ");
    ASSERT_NE(call, std::string::npos);
    // Cuts out the text from the call to the next line break. If the key's own break had been
    // written raw, the cut would end inside the key and the chr$( search would fail.
    const std::string line = text.substr(call, text.find('\n', call) - call);
    EXPECT_EQ(line.find("\")\n"), std::string::npos);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 0) << "the key stays on its line: " << line;
    EXPECT_NE(line.find("chr$("), std::string::npos) << line;
}

}  // namespace
