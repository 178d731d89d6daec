// The raster placement dialog opened by number from a macro: OK keeps what was typed for
// the next placement, Cancel keeps what was there.
#include <gtest/gtest.h>

#include <string>

#include "dialog_frame_fixture.h"
#include "kro_constants.h"
#include "macro/dialog_launcher.h"
#include "ole/raster_image_place.h"

namespace {

class RasterDialog : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        saved_ = raster_placement_record();
    }
    void TearDown() override {
        raster_placement_record() = saved_;
        DialogFrameTest::TearDown();
    }
    raster_placement saved_{};
};

TEST_F(RasterDialog, AMacroOpensItByNumber) {
    char name[64];
    ASSERT_NE(launcher_recorded_name(42, name, sizeof name), nullptr);
    EXPECT_STREQ(name, "KRO_DB_RASTER");

    raster_placement& r = raster_placement_record();
    r.scale_x = 1.0;
    r.scale_y = 1.0;
    r.layer = 1;
    answers("dialog RASTER\n set 1154 2.5\n set 1155 0.5\n set 1156 7\n press 1\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(42), IDOK);
    EXPECT_DOUBLE_EQ(r.scale_x, 2.5);
    EXPECT_DOUBLE_EQ(r.scale_y, 0.5);
    EXPECT_EQ(r.layer, 7);

    answers("dialog RASTER\n set 1154 9\n press 2\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(42), IDCANCEL);
    EXPECT_DOUBLE_EQ(r.scale_x, 2.5);
}

}  // namespace
