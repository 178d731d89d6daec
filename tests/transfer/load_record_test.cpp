// Screen images through Load File and Save File: the loader's and the writer's own
// answers, and the line a recorded load writes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../display/display_fixture.h"
#include "core/recording.h"
#include "display/dib_files.h"
#include "files/file_load_save.h"
#include "kr/driver.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "recorder_probe.h"

namespace {

class LoadRecord : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        char pattern[] = "/tmp/load_record_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        macro_rec = macro_rec_record{};
        macro_rec.recording = 1;
        macro_rec.recording_on = 1;
        recorded_lines().clear();
    }
    void TearDown() override {
        macro_rec = macro_rec_record{};
        raster_image_release();
        std::filesystem::remove_all(dir);
        DisplayTest::TearDown();
    }
    std::string dir;
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static void answer(const std::string& lines) {
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(kr::script_parse(lines, &commands, &error)) << error;
        for (const kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
    }
};

// A screen image shown from a file is recorded as one (KRO_FILE_DIB), not as a raster
// image to be placed (KRO_FILE_BMP), which a replay would place instead.
TEST_F(LoadRecord, AScreenImageIsRecordedAsOne) {
    const std::string bmp = path("view.bmp");
    ASSERT_EQ(view_image_file(bmp.c_str(), 0), 0);
    ASSERT_EQ(file_load_by_type(0, KRO_FILE_DIB, bmp.c_str(), nullptr), 0)
        << (kr::message_box_log().empty() ? std::string() : kr::message_box_log().back().text);
    EXPECT_EQ(recorded_lines(),
              (std::vector<std::string>{"   i_ret = KroLoadFile(\"" + bmp + "\", KRO_FILE_DIB, null_ptr)\n"}));
}

// A screen image is shown and saved with the loader's and the writer's own answers: a
// file that cannot be read fails (and records nothing), a written one says so.
TEST_F(LoadRecord, ScreenImagesAnswerWhatHappened) {
    const std::string bmp = path("view.bmp");
    int32_t written = -1;
    ASSERT_EQ(file_save_by_type(0, KRO_FILE_DIB, bmp.c_str(), nullptr, &written), 1);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(std::filesystem::exists(bmp));
    written = -1;
    answer("answer ok \"Unable to save the specified file\"\nanswer ok \"Can't open file\"\n");
    ASSERT_EQ(file_save_by_type(0, KRO_FILE_DIB, path("no/such/view.bmp").c_str(), nullptr, &written), 1);
    EXPECT_EQ(written, -99);
    recorded_lines().clear();
    EXPECT_EQ(file_load_by_type(0, KRO_FILE_DIB, path("none.bmp").c_str(), nullptr), -99);
    EXPECT_TRUE(recorded_lines().empty());
    EXPECT_EQ(kr::script_answers_queued(), 0u);
    // Types that are only read, and numbers that are no type, save nothing and say so to
    // the caller alone.
    for (int16_t type : {int16_t{11}, int16_t{KRO_FILE_BMP}, int16_t{40}}) {
        kr::message_box_log_clear();
        shown_boxes().clear();
        written = 0;
        ASSERT_EQ(file_save_by_type(0, type, path("any.xyz").c_str(), nullptr, &written), 1);
        EXPECT_EQ(written, -99) << type;
        EXPECT_TRUE(kr::message_box_log().empty() && shown_boxes().empty()) << type;
        EXPECT_FALSE(std::filesystem::exists(path("any.xyz"))) << type;
    }
    EXPECT_EQ(file_load_by_type(0, 40, bmp.c_str(), nullptr), -99);
}

}  // namespace
