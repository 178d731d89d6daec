// The interface's settings accessors, prompted input refusals, menu functions and the
// macro recorder's writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../display/display_fixture.h"
#include "input/prompted.h"
#include "api/api_settings.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "input/nested.h"
#include "kro_constants.h"
#include "macro/recording.h"

// Declared by hand with C linkage: the linker matches the name alone, so a change to the
// parameters of either function must be repeated here or the calls pass wrong arguments unnoticed.
extern "C" int16_t KroNestedMenuEntry(int16_t command, int16_t* button_hit, int16_t* menu_hit);
extern "C" int16_t KroMenuEnable(int16_t* ids, int16_t* states, int16_t count);

namespace {

using ApiTest = DisplayTest;

// One call carries a good 2D change and a refused 3D value. A setter that stored each field as it
// checked it would leave the 5 behind, so the checks must all come before the first store.
TEST_F(ApiTest, SymInfoIsStoredWholeOrNotAtAll) {
    KRO_SYM_INFO good{2, 2, 90, 3, 3, 3, 10, 20, 30};
    ASSERT_EQ(KroSetSymInfo(static_cast<int16_t>(KRO_BOTH_MODES), &good), KRO_OK);
    KRO_SYM_INFO bad = good;
    bad.scale_2d_x = 5;
    bad.scale_3d_z = 0;  // refused
    EXPECT_EQ(KroSetSymInfo(static_cast<int16_t>(KRO_BOTH_MODES), &bad), KRO_ERROR);
    KRO_SYM_INFO now{};
    KroGetSymInfo(&now);
    // The unary plus hands the macro a copy of the field's value. EXPECT_EQ takes its arguments by
    // reference, which a field of a packed struct, for one, cannot be bound to.
    EXPECT_EQ(+now.scale_2d_x, 2);  // the 2D part was not stored either
    // 2D alone ignores the 3D values.
    EXPECT_EQ(KroSetSymInfo(static_cast<int16_t>(KRO_2D_MODE), &bad), KRO_OK);
    KroGetSymInfo(&now);
    // The same record that was refused for both modes now goes in for 2D: the 2D scale becomes 5,
    // while the 3D z scale stays 3 although the record carries 0.
    EXPECT_EQ(+now.scale_2d_x, 5);
    EXPECT_EQ(+now.scale_3d_z, 3);
    EXPECT_EQ(KroSetSymInfo(7, &good), KRO_ERROR);
}

TEST_F(ApiTest, SnapModesMapBothWays) {
    app->mode_3d = 0;
    ASSERT_EQ(KroSetSnapMode(6), KRO_OK);  // centre
    // The settings hold the mode one lower than the interface does, 6 as 5, and the getter adds
    // the one back. In 2D mode the 3D snap setting is left at 0.
    EXPECT_EQ(cur_settings->snap_mode, 5);
    EXPECT_EQ(cur_settings->snap3d_mode, 0);
    EXPECT_EQ(KroGetSnapMode(), 6);
    EXPECT_EQ(KroSetSnapMode(17), KRO_ERROR);
    EXPECT_EQ(KroSet3DSnapMode(6), KRO_ERROR);
    ASSERT_EQ(KroSetSnapAngle(22.57), KRO_OK);
    double a = 0;
    KroGetSnapAngle(&a);
    // The angle is cut to tenths of a degree, not rounded: 22.57 gives 22.5, where rounding would
    // give 22.6.
    EXPECT_DOUBLE_EQ(a, 22.5);
    EXPECT_EQ(KroSetGridColor(0), KRO_ERROR);
    EXPECT_EQ(KroSetCursorColor(256), KRO_ERROR);
    EXPECT_EQ(KroSetUnitType(static_cast<int16_t>(KRO_MMETER)), KRO_OK);
    // The stored unit number is the settings' own; the getter maps it back to the interface's
    // constant.
    EXPECT_EQ(cur_settings->unit_type, 6);
    EXPECT_EQ(KroGetUnitType(), KRO_MMETER);
}

// Each setter refuses what lies outside its range and keeps the setting.
TEST_F(ApiTest, SettersKeepTheSettingWhenTheyRefuse) {
    ASSERT_EQ(KroSet2lineJustification(1), KRO_OK);
    // Interface value 1 is stored as 5, so code that reads the setting directly must not compare
    // it with the interface's numbers.
    EXPECT_EQ(cur_settings->two_line_justification, 5);
    EXPECT_EQ(KroGet2lineJustification(), 1);
    EXPECT_EQ(KroSet2lineJustification(3), KRO_ERROR);
    EXPECT_EQ(KroGet2lineJustification(), 1);

    KRO_TEXTURE_INFO t{1, 10, 45, 2, 20, 7000};
    KroSetTextureInfo(&t);
    KRO_TEXTURE_INFO back{};
    KroGetTextureInfo(&back);
    EXPECT_EQ(+back.lspaceing, 20);
    EXPECT_EQ(+back.aspacing, 20);
    EXPECT_EQ(+back.alspacing, 7000);

    ASSERT_EQ(KroSetGrids(100, 200, 9), KRO_OK);
    int32_t x = 0, y = 0;
    EXPECT_EQ(KroGetGrids(&x, &y, 9), KRO_OK);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    // Slot 9 took the spacing above and slot 10 is refused, which makes 9 the last grid slot.
    EXPECT_EQ(KroSetGrids(1, 1, 10), KRO_ERROR);

    // The setters run while this table is being filled, in the order written; the loop below only
    // looks at the results, and the text names the call that failed.
    struct Case {
        const char* what;
        int16_t result;
    } refused[] = {
        {"style 16", KroSetStyle(16)},
        {"weight 128", KroSetWeight(128)},
        {"colour 0", KroSetCurColor(0)},
        {"node type 4", KroSetNodeType(4)},
        {"ellipse points 5", KroSetNumberEllipsePoints(5)},
        {"arc generation 181", KroSetScreenArcGeneration(181)},
        {"pixel height 5", KroSetMinimumPixelHeight(5)},
        {"paper unit metres", KroSetPaperUnit(static_cast<int16_t>(KRO_METER))},
        {"scale 0", KroSetDwgScale(0)},
        {"precision 11", KroSetDispPrecision(11)},
        {"denominator 0", KroSetDispDenom(0)},
        {"face type 3", KroSetFaceType(3)},
        {"track mode 3", KroSetTrackMode(3)},
        {"fillet radius -1", KroSetFilletRadius(-1)},
    };
    for (const Case& c : refused) EXPECT_EQ(+c.result, KRO_ERROR) << c.what;
    EXPECT_EQ(KroSetPaperUnit(static_cast<int16_t>(KRO_CMETER)), KRO_OK);
    EXPECT_EQ(KroGetPaperUnit(), KRO_CMETER);
}

// Names, saved views, 3D grids, shading and extrusion: each refusal leaves the setting
// as it was (the snapshot of the whole settings record compares equal).
TEST_F(ApiTest, RecordAndNameAccessorsRefuseWithoutChanging) {
    // Valid values go in first, so that the refusals further down have known settings to leave
    // alone and the getters have something to read back.
    ASSERT_EQ(KroSetLSName("DASHED", 3), KRO_OK);
    ASSERT_EQ(KroSetFontName("ROMAN2.FNT", 2), KRO_OK);
    ASSERT_EQ(KroDbSetDataSource("PARTS"), KRO_OK);
    const KRO_VIEW_INFO view{2.0, -100, -50, 300, 250, 100, 100};
    ASSERT_EQ(KroSetSavedView(1, &view), KRO_OK);
    KRO_VIEW_INFO_3D view3{};
    view3.projection = KRO_AXONOMETRIC;
    view3.eye = {1000, 2000, 3000};
    view3.headup = {0, 0, 1};
    view3.vport_scale = 4;
    ASSERT_EQ(KroSetSavedView3D(9, &view3), KRO_OK);
    const KRO_GRID_INFO_3D grid{{0, 0, 0}, {10, 20, 30}, {500, 500, 500}, 5};
    ASSERT_EQ(KroSetGrids3D(9, &grid), KRO_OK);
    const KRO_EXTRUDE_INFO extrude{1, 0, 1000, 15, KRO_FACE_CLEAR};
    ASSERT_EQ(KroSetExtrusionInformation(&extrude), KRO_OK);

    // The snapshot must stand after the valid calls and before the table, whose initialisers make
    // the refused ones. Taken any later it would already hold a wrongly stored value, and the
    // comparison would still pass.
    const settings_record before = *cur_settings;
    // Each of these three is a copy of an accepted record with one field spoiled, so a refusal can
    // only come from that field.
    KRO_VIEW_INFO bad_view = view;
    bad_view.scale = 0;
    KRO_VIEW_INFO_3D bad_view3 = view3;
    bad_view3.projection = 3;
    KRO_GRID_INFO_3D flat = grid;
    flat.spacing.z = 0;
    // The second and third values are the base and top elevations: upside_down has its base at
    // 1000 and its top at 0.
    const KRO_EXTRUDE_INFO type2{2, 0, 1000, 15, 0}, upside_down{0, 1000, 0, 15, 0}, face3{0, 0, 10, 15, 3};
    struct Case {
        const char* what;
        int16_t result;
    } refused[] = {
        {"line-style name of 9 characters", KroSetLSName("DASHDOTTY", 3)},
        {"line-style slot 16", KroSetLSName("A", 16)},
        {"no buffer for a line-style name", KroGetLSName(nullptr, 0)},
        {"no line-style name", KroSetLSName(nullptr, 3)},
        {"font name of 13 characters", KroSetFontName("LONGERNAM.FNT", 2)},
        {"font slot 5", KroSetFontName("A.FNT", 5)},
        {"data source of 21 characters", KroDbSetDataSource("ABCDEFGHIJKLMNOPQRSTU")},
        {"no data source", KroDbSetDataSource(nullptr)},
        {"saved view 0", KroSetSavedView(0, &view)},
        {"saved view 10", KroSetSavedView(10, &view)},
        {"saved view of scale 0", KroSetSavedView(2, &bad_view)},
        {"no saved view", KroSetSavedView(2, nullptr)},
        {"3D view 0", KroSetSavedView3D(0, &view3)},
        {"3D view of projection 3", KroSetSavedView3D(2, &bad_view3)},
        {"3D grid slot 10", KroSetGrids3D(10, &grid)},
        {"3D grid without a z spacing", KroSetGrids3D(1, &flat)},
        {"extrusion type 2", KroSetExtrusionInformation(&type2)},
        {"top below base", KroSetExtrusionInformation(&upside_down)},
        {"face type 3", KroSetExtrusionInformation(&face3)},
    };
    for (const Case& c : refused) EXPECT_EQ(+c.result, KRO_ERROR) << c.what;
    // Comparing the whole record also catches a refused call that wrote to some other setting,
    // which reading back single values would miss.
    EXPECT_EQ(std::memcmp(&before, cur_settings, sizeof before), 0);

    char name[300];
    ASSERT_EQ(KroGetLSName(name, 3), KRO_OK);
    EXPECT_STREQ(name, "DASHED");
    ASSERT_EQ(KroGetFontName(name, 2), KRO_OK);
    EXPECT_STREQ(name, "ROMAN2.FNT");
    KroDbGetDataSource(name);
    EXPECT_STREQ(name, "PARTS");
    KRO_VIEW_INFO v{};
    ASSERT_EQ(KroGetSavedView(1, &v), KRO_OK);
    EXPECT_EQ(+v.x1, -100);
    EXPECT_EQ(+v.y2, 250);
    EXPECT_DOUBLE_EQ(+v.scale, 2.0);
    KRO_VIEW_INFO_3D v3{};
    ASSERT_EQ(KroGetSavedView3D(9, &v3), KRO_OK);
    EXPECT_EQ(+v3.projection, KRO_AXONOMETRIC);
    EXPECT_EQ(+v3.eye.z, 3000);
    EXPECT_DOUBLE_EQ(+v3.headup.z, 1);
    KRO_GRID_INFO_3D g{};
    ASSERT_EQ(KroGetGrids3D(9, &g), KRO_OK);
    EXPECT_EQ(+g.spacing.y, 20);
    EXPECT_EQ(+g.minor_axis, 5);
    KRO_EXTRUDE_INFO e{};
    KroGetExtrusionInformation(&e);
    EXPECT_EQ(+e.top_elevation, 1000);
    EXPECT_EQ(+e.extrude_chord, 15);
    EXPECT_EQ(KroGetFaceType(), KRO_FACE_CLEAR);  // the extrusion's face type is the face type

    // Shading keeps its light range only at 90 or 180 degrees.
    KRO_SHADE_INFO shade{};
    shade.light = {0.5, 0.5, 0.7071};
    shade.shade_cnt = 64;
    shade.range = 90;
    KroSetShadeInformation(&shade);
    KRO_SHADE_INFO got{};
    KroGetShadeInformation(&got);
    EXPECT_DOUBLE_EQ(+got.light.z, 0.7071);
    EXPECT_EQ(+got.shade_cnt, 64);
    EXPECT_EQ(+got.range, 90);
    shade.range = 45;
    KroSetShadeInformation(&shade);
    KroGetShadeInformation(&got);
    // An odd range is not refused but replaced: 45 comes back as 180, not as the 90 stored before.
    EXPECT_EQ(+got.range, 180);

    // A long stored text reaches the caller cut to the interface's length.
    std::snprintf(cur_settings->font_names[0], sizeof cur_settings->font_names[0], "%s", "AVERYLONGFONTNAME.FNT");
    // With the buffer full of x there is no terminator in it, so a length of 12 shows that the
    // getter ended the text itself. The 21 characters were put straight into the record because
    // the setter refuses names of 13 or more.
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(KroGetFontName(name, 0), KRO_OK);
    EXPECT_EQ(std::strlen(name), 12u);
    std::snprintf(cur_settings->pp_file_name, sizeof cur_settings->pp_file_name, "%s", "POST.PP");
    KroGetPpFname(name);
    EXPECT_STREQ(name, "POST.PP");
    std::snprintf(cur_settings->last_db_key, sizeof cur_settings->last_db_key, "%s", "K0042");
    KroDbGetLastKeyAssigned(name);
    EXPECT_STREQ(name, "K0042");
}

// The 2D point call is refused in 3D mode and the 3D point call in 2D mode.
TEST_F(ApiTest, PromptedInputRefusals) {
    app->mode_3d = 1;
    KRO_DD_POINT p{1, 2};
    int16_t b = 0, m = 0;
    EXPECT_EQ(KroGetPoint("x", &p, &b, &m), KRO_ERROR);
    app->mode_3d = 0;
    KRO_DDD_POINT q{};
    EXPECT_EQ(KroGet3DPoint("x", &q, &b, &m), KRO_ERROR);
}

TEST_F(ApiTest, NestedMenuEntryChecksTheIds) {
    app->mode_3d = 0;
    int16_t b = 0, m = 0;
    EXPECT_EQ(KroNestedMenuEntry(505, &b, &m), KRO_ERROR);
    EXPECT_EQ(KroNestedMenuEntry(570, &b, &m), KRO_OK);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(m, 3);
    // 2D and 3D have separate checks for the commands that may run nested, each tried with one id
    // it allows and one it refuses.
    EXPECT_TRUE(nested_allowed_2d(504));
    EXPECT_FALSE(nested_allowed_2d(670));
    EXPECT_TRUE(nested_allowed_3d(740));
    EXPECT_FALSE(nested_allowed_3d(750));
}

// The list ends with -1 and the count takes in that end mark: a count of 1 covers only 675 and is
// refused, a count of 2 is accepted. The states array is written to as well, so the 5 passed in is
// replaced by KRO_FALSE.
TEST_F(ApiTest, MenuEnableTurnsStatesBack) {
    int16_t ids[2] = {675, -1};
    int16_t states[2] = {5, 0};
    EXPECT_EQ(KroMenuEnable(ids, states, 1), KRO_ERROR);
    EXPECT_EQ(KroMenuEnable(ids, states, 2), KRO_OK);
    EXPECT_EQ(states[0], KRO_FALSE);
}

// Texts of the user's go into recorded string literals so that they read back unchanged.
TEST(RecordingTest, RecordedTextsAreQuoted) {
    char out[200];
    // Between the template's quotes the inch mark becomes a chr$(34) joined with +.
    macro_record_text("a 3\" \\ b", out, sizeof out);
    // The quote after the 3 closes the literal and the one before the space opens the next, so
    // with the template's own quotes around it the result is one valid expression. The backslash
    // passes through unchanged.
    EXPECT_STREQ(out, "a 3\" + chr$(34) + \" \\ b");
}

class RecordingFileTest : public DisplayTest {
protected:
    std::string path = std::string(::testing::TempDir()) + "recording_test.zml";
    // The recorder's state is global, so it is reset here for the tests that follow. The handle is
    // closed only if recording did not already end and set it to kNoFile, and the file is removed
    // after it is closed.
    void TearDown() override {
        if (macro_rec.rec_file != kNoFile) file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        macro_rec.recording = macro_rec.recording_on = 0;
        std::remove(path.c_str());
        DisplayTest::TearDown();
    }
};

// A line the file does not take ends recording with a message; nothing is written after.
TEST_F(RecordingFileTest, WriteFailureStopsRecording) {
    // Creates the file, or empties one left by an earlier run, so that the final comparison sees
    // only this test's lines.
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    // The writer is made ready by hand, with an open handle and both flags set, so no macro header
    // gets into the file.
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_write_line("   i_ret = 1\n");
    // Drops earlier messages, so that the single box counted below belongs to the failed write.
    shown_boxes().clear();
    macro_write_line(std::string(1200, 'x').c_str());  // more than a line may hold
    EXPECT_EQ(+macro_rec.recording_on, 0);
    EXPECT_EQ(+macro_rec.rec_file, kNoFile);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Macro recording failure, macro files corrupted");
    macro_write_line("   i_ret = 2\n");  // nothing: recording is off
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    // The \n of the first line reaches the file as \r\n. None of the 1200 characters is there, not
    // even a part cut to the line limit.
    EXPECT_EQ(all.str(), "   i_ret = 1\r\n");
}

}  // namespace
