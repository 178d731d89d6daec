// The object properties command restyling the associative dimensions of the selection
// through DIMT: Cancel leaves every one as it was, OK gives all of them the first one's
// setup as edited, and undo gives each its own setup back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "edit/undo_replay.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "dialog_frame_fixture.h"
#include "dimension/assoc_edits.h"
#include "dimension/dim_assoc.h"
#include "kra.h"
#include "kro_constants.h"
#include "query/properties.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

class PropsAssoc : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        std::strcpy(dim_setup_current()->marker_symbol, "NULL");
        dim_setup_current()->text_decimals = 0;
        dim_setup_current()->orientation = 5;
    }
    void TearDown() override {
        KroSetAssocMode(0);
        KraClearDirtyList();
        DialogFrameTest::TearDown();
    }
    // A continuous chain at height y over vertical lines at x 0, 100 and 250.
    static object_id chain(int32_t y) {
        osl* list = KroCreateLocalOsl(0, nullptr, 0);
        osl* made = KroCreateLocalOsl(0, nullptr, 0);
        for (int32_t x : {0, 100, 250}) {
            KRO_DD_POINT p{x * 1024, y * 1024 - 60 * 1024};
            KroObjStartline(&p, 1, 0, 0, 1);
            p.y += 50 * 1024;
            KroObjAddtoline(&p, static_cast<int16_t>(KRO_DRAWTO));
            const KRO_OSL_OBJECT item{KroObjEndline(KRO_TRUE, KRO_FALSE, KRO_OBJECT_COLOR), 0, 0};
            KroOslAdd(list, &item, 0);
        }
        KroSetAssocMode(1);
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {0, y * 1024};
        EXPECT_EQ(KroObjDimension(list, KRO_CONTINUOUS, &d, made), KRO_OK);
        KroSetAssocMode(0);
        KraClearDirtyList();
        KroFreeLocalOsl(list);
        KroFreeLocalOsl(made);
        object_id last = 0;
        app->walk_restart = 1;
        walk_filter_all(1);
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0)
            if (h->type == KIND_ASSOC) last = h->segid;
        walk_filter_all(0);
        return last;
    }
    static int16_t decimals_of(object_id id) {
        dim_setup_record setup = *dim_setup_current();
        object_header* h = nullptr;
        EXPECT_EQ(obj_get(id, &h), 0);
        EXPECT_EQ(KraEditProperties(obj_data(h), &setup, 1), 2);
        return setup.text_decimals;
    }
};

TEST_F(PropsAssoc, EveryDimensionOrNone) {
    const object_id first = chain(80);
    const object_id second = chain(160);
    ASSERT_NE(first, 0);
    ASSERT_NE(first, second);
    dim_setup_record setup = *dim_setup_current();
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(second, &h), 0);
    ASSERT_EQ(KraEditProperties(obj_data(h), &setup, 1), 2);
    setup.text_decimals = 2;
    ASSERT_EQ(KraEditProperties(obj_data(h), &setup, 0), 2);
    ASSERT_EQ(decimals_of(first), 0);
    ASSERT_EQ(decimals_of(second), 2);
    bool dimensions = false, textures = false;
    ASSERT_EQ(props_assoc_kinds({first, second}, &dimensions, &textures), 0);
    EXPECT_TRUE(dimensions);
    EXPECT_FALSE(textures);

    answers("dialog DIMT\n press 2\nend\n");
    props_result r = props_restyle_dimensions({first, second});
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(decimals_of(first), 0);
    EXPECT_EQ(decimals_of(second), 2);

    undo_begin_group();
    answers("dialog DIMT\n press 1\nend\n");
    r = props_restyle_dimensions({first, second});
    undo_end_group();
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(decimals_of(first), 0);
    EXPECT_EQ(decimals_of(second), 0);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
    undo_apply();
    EXPECT_EQ(decimals_of(second), 2);
}

// The dimension pen of the drawing's setup while the command runs: DIMT shows the pen
// values the properties dialog gave the selection and -1 for the others; afterwards the
// drawing has its own pen back whether the dialogs were cancelled or not, and one undo
// takes back every change of the command.
TEST_F(PropsAssoc, DimensionPenShowsTheAppliedValues) {
    const object_id first = chain(80);
    const object_id second = chain(160);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    dim_setup_record* own = dim_setup_current();
    own->dimens_layer = 1;
    own->dimens_color = 3;
    own->dim_line_width = 2;
    own->dim_line_style = 1;
    // The setup is put back through the interface, which keeps nothing after the marker's
    // name (and must not bring in anything there either).
    std::memset(own->marker_symbol, 0, sizeof own->marker_symbol);
    std::strcpy(own->marker_symbol, "NULL");
    const dim_setup_record before = *own;
    const auto colour_of = [](object_id id) {
        object_header* h = nullptr;
        EXPECT_EQ(obj_get(id, &h), 0);
        return h != nullptr ? int(h->color) : -99;
    };
    const int first_colour = colour_of(first), second_colour = colour_of(second);
    ASSERT_NE(first_colour, 12);
    const auto select_both = [&] {
        osl_clear(cur_krd->selection);
        for (object_id id : {first, second}) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(cur_krd->selection, &item, static_cast<int16_t>(KRO_FALSE));
        }
    };
    const std::string switches = " check 1040 1\n check 1041 0\n check 1042 0\n check 1043 1\n check 1044 0\n"
                                 " check 1045 0\n set 1259 12\n set 1152 7\n";
    const std::string none_applied =
        " expect text 300 -1\n expect text 301 -1\n expect text 302 -1\n expect text 303 -1\n";

    // Cancel in both dialogs: DIMT shows no applied pen, nothing changes.
    select_both();
    answers("dialog PROPERTIES\n" + switches + " press 2\nend\n" + "dialog DIMT\n" + none_applied +
            " press 2\nend\nanswer ok \"No object modification(s) were made.\"\n");
    EXPECT_EQ(props_dialog_cmd(), 0);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
    EXPECT_EQ(std::memcmp(dim_setup_current(), &before, sizeof before), 0);
    EXPECT_EQ(colour_of(first), first_colour);
    EXPECT_EQ(colour_of(second), second_colour);

    // OK with colour and weight on: those two reach DIMT, layer and style read -1.
    select_both();
    answers("dialog PROPERTIES\n" + switches + " press 1\nend\n" +
            "dialog DIMT\n expect text 300 -1\n expect text 301 12\n expect text 302 -1\n"
            " expect text 303 7\n press 1\nend\n");
    EXPECT_EQ(props_dialog_cmd(), 0);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
    EXPECT_EQ(std::memcmp(dim_setup_current(), &before, sizeof before), 0);
    EXPECT_EQ(colour_of(first), 12);
    EXPECT_EQ(colour_of(second), 12);

    // One undo gives the objects their colours back; the drawing's pen stays its own.
    undo_apply();
    EXPECT_EQ(colour_of(first), first_colour);
    EXPECT_EQ(colour_of(second), second_colour);
    EXPECT_EQ(std::memcmp(dim_setup_current(), &before, sizeof before), 0);
    for (int i = 0; i < 6; ++i) properties_set_apply_switch(i, 0);
}

}  // namespace
