// The current 3D view and the reference table through the interface records.
#include <gtest/gtest.h>

#include <cstring>

#include "../proj3d/view3d_fixture.h"
#include "api/api_accessors_3d.h"
#include "files/reference_interface.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/ref_records.h"

namespace {

// Drives a 3D view and the reference table through get and set calls on plain records, checking
// that a refused record leaves the state as it was. Each test starts from a known view in 3D mode,
// reads a record out, alters copies of it and hands them back. Refusals come first, so that the
// later accepted call starts from unchanged state. The view test looks both at the returned record
// and directly at the matrix and eye behind cur_krv.
class Accessors3d : public View3dTest {
protected:
    void SetUp() override {
        View3dTest::SetUp();
        app->mode_3d = 1;
        const int32_t eye[3] = {0, -10000, 5000}, focal[3] = {0, 0, 0};
        const double up[3] = {0, 0, 1};
        set_view(eye, focal, up, 1);
    }
    void TearDown() override {
        // The mode flag is reached through app and not held in the fixture, so it is cleared here
        // before the base class tears down.
        app->mode_3d = 0;
        View3dTest::TearDown();
    }
};

TEST_F(Accessors3d, TheViewGoesOutAndComesBackWhole) {
    KRO_3D_INFO info;
    KroGet3DInformation(&info);
    EXPECT_EQ(info.eye.y, -10000);
    EXPECT_EQ(info.eye.z, 5000);
    EXPECT_EQ(info.plane_adj, KRO_TRUE);
    EXPECT_EQ(info.cone_of_vis, 90);

    double before[4][4];
    std::memcpy(before, cur_krv->combined, sizeof before);
    struct row {
        const char* what;
        void (*change)(KRO_3D_INFO*);
    };
    // Each row spoils one field of an otherwise accepted record, so a refusal can only come from
    // that field. The plane_adj row shows that a plain 1 does not pass for KRO_TRUE.
    const row refused[] = {
        {"plane_adj", [](KRO_3D_INFO* i) { i->plane_adj = 1; }},
        {"station on focal", [](KRO_3D_INFO* i) { i->eye = i->focal; }},
        {"cone", [](KRO_3D_INFO* i) { i->cone_of_vis = 171; }},
        {"oblique scale", [](KRO_3D_INFO* i) { i->obliq_scale = 2; }},
        {"walk angle", [](KRO_3D_INFO* i) { i->foc_radial.y = 400; }},
    };
    for (const row& r : refused) {
        KRO_3D_INFO bad = info;
        r.change(&bad);
        EXPECT_EQ(KroSet3DInformation(&bad), KRO_ERROR) << r.what;
        EXPECT_EQ(std::memcmp(before, cur_krv->combined, sizeof before), 0) << r.what;
        // Catches a setter that stores the eye before it has checked everything: the focal row
        // would leave 0 here.
        EXPECT_EQ(cur_krv->eye[1], -10000) << r.what;
    }

    KRO_3D_INFO next = info;
    next.eye = {10000, 0, 0};
    next.cone_of_vis = 60;
    next.eye_radial = {15, -15};
    next.foc_movetype = {1, 0};
    ASSERT_EQ(KroSet3DInformation(&next), KRO_OK);
    EXPECT_NE(std::memcmp(before, cur_krv->combined, sizeof before), 0);  // the view was rebuilt
    KRO_3D_INFO back;
    KroGet3DInformation(&back);
    EXPECT_EQ(back.eye.x, 10000);
    EXPECT_EQ(back.cone_of_vis, 60);
    EXPECT_DOUBLE_EQ(back.eye_radial.y, -15);
    EXPECT_EQ(back.foc_movetype.x, 1);

    app->mode_3d = 0;
    // The record is the one first read out, unaltered, so only the cleared mode can cause the
    // refusal.
    EXPECT_EQ(KroSet3DInformation(&info), KRO_ERROR);  // no 3D view
}

TEST_F(Accessors3d, ReferencesAreAddedAtTheEndOnly) {
    KRO_REFERENCE_DEFN defn;
    KroGetReferenceInformation(&defn);
    const int16_t count = defn.count;
    KRO_REFERENCE_BUF buf{};
    buf.scale = 2;
    buf.ratio = 1;
    buf.position = {100, 200};
    buf.window_right = 10;
    buf.window_top = 10;
    buf.active = static_cast<int16_t>(KRO_YES);
    std::strcpy(buf.file_name, "PLAN.ZRD");
    // Positions count from 0, so the free one at the end equals count; count + 1 would leave a
    // gap.
    EXPECT_EQ(KroSetReferenceInformation(&buf, static_cast<int16_t>(count + 1)), -953);
    EXPECT_EQ(KroSetReferenceInformation(&buf, -1), -953);
    KRO_REFERENCE_BUF bad = buf;
    bad.active = 1;
    // The position is valid here, which leaves the active value as the reason: it must be KRO_YES
    // or another accepted code, not 1.
    EXPECT_EQ(KroSetReferenceInformation(&bad, count), KRO_ERROR);
    bad = buf;
    bad.window_top = -5;
    EXPECT_EQ(KroSetReferenceInformation(&bad, count), KRO_ERROR);
    KroGetReferenceInformation(&defn);
    EXPECT_EQ(defn.count, count);  // nothing added by the refusals

    ASSERT_EQ(KroSetReferenceInformation(&buf, count), KRO_OK);
    KroGetReferenceInformation(&defn);
    EXPECT_EQ(defn.count, count + 1);
    KRO_REFERENCE_BUF out;
    ASSERT_EQ(KroGetReferenceBuffer(&out, count), KRO_OK);
    EXPECT_STREQ(out.file_name, "PLAN.ZRD");
    EXPECT_DOUBLE_EQ(out.scale, 2);
    EXPECT_EQ(out.position.y, 200);
    EXPECT_EQ(out.active, KRO_YES);
    // From an empty table, the new entry sits at 0 and 1 is already past the end.
    EXPECT_EQ(KroGetReferenceBuffer(&out, static_cast<int16_t>(count + 1)), KRO_ERROR);
}

}  // namespace
