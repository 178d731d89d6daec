// Drawing information, the relation key record, version numbers and the last area query.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../store/drawing_fixture.h"
#include "api/api_accessors_info.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"

namespace {

class AccessorsInfo : public DrawingTest {};

// The texts go to the settings (which the drawing file keeps), cut to their slots; the
// dates are not set through the record; the session's minutes carry on from the value set.
TEST_F(AccessorsInfo, DrawingInformationGoesThroughTheSettings) {
    std::strcpy(cur_settings->drawing_info[0], "01/05/2026  09:05");
    std::strcpy(cur_krd->short_name, "PLAN");
    cur_krd->editing_minutes = 100;
    KRO_DWG_INFO in{};
    std::strcpy(in.creation_date, "never");
    std::strcpy(in.created_by, "Anna");
    std::strcpy(in.updated_by, "Ben");
    std::strcpy(in.project, "Library");
    std::memset(in.description, 'd', sizeof in.description);  // no terminating zero
    in.session_time = 30;
    cur_krd->modified = 0;
    KroSetDwgInfo(&in);
    EXPECT_EQ(cur_krd->modified, 1);
    EXPECT_STREQ(cur_settings->drawing_info[2], "Anna");
    EXPECT_EQ(std::string(cur_settings->drawing_info[5]), std::string(63, 'd'));

    KRO_DWG_INFO out;
    std::memset(&out, 'x', sizeof out);
    KroGetDwgInfo(&out);
    EXPECT_STREQ(out.f_name, "PLAN");
    EXPECT_STREQ(out.creation_date, "01/05/2026  09:05");
    EXPECT_STREQ(out.updated_by, "Ben");
    EXPECT_STREQ(out.project, "Library");
    EXPECT_STREQ(out.template_name, "");
    EXPECT_GE(out.session_time, 30);
    EXPECT_LE(out.session_time, 31);
    EXPECT_EQ(out.update_time, out.session_time + 100);
}

TEST_F(AccessorsInfo, NumbersAndTexts) {
    EXPECT_EQ(KroGetProgramVersion(), 2000);
    EXPECT_EQ(KroGetDBVersion(), 0);  // no attribute database attached
    KroSetRelKeyRec(7);
    EXPECT_EQ(KroGetRelKeyRec(), 7);
    char text[64] = "x";
    KroGetLastQueryAreaResult(text);
    EXPECT_STREQ(text, "");
    std::memset(app->last_area_result, 'a', sizeof app->last_area_result);
    KroGetLastQueryAreaResult(text);
    EXPECT_EQ(std::string(text), std::string(59, 'a'));
    app->last_area_result[0] = '\0';
}

}  // namespace
