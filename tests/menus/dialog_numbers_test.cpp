// Dialogs a macro opens by number whose commands open them another way: each shows its
// template with no command preparing it, ends with Cancel, and while recording leaves the
// line that opens it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dialog_frame_fixture.h"
#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "kro_constants.h"
#include "macro/dialog_launcher.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "kr/script.h"

namespace {

class DialogNumbers : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
    }
};

struct Case {
    int32_t number;
    const char* templ;
    const char* cancel;  // the script line that cancels it
    int32_t result;      // what the launcher answers then
};

// Cancel answers 2 in most; the entry dialogs -99; the translation setups 0; the print
// dialog's Cancel (button 2) closes it with 1.
const Case kCases[] = {
    {11, "CONST", "press 2", 2},
    {25, "GRID_SIZE", "press 2", 2},
    {28, "GET_STRING", "press 2", -99},
    {29, "GRID3D_SIZE", "press 2", 2},
    {47, "PLOT", "press 2", 1},
    {56, "GET_INTEGER", "press 2", -99},
    {60, "SYMBOL_TEXT_ATTR", "press 2", 2},
    {61, "DWGSAVE", "press 2", 0},
    {62, "DWGLOAD", "press 2", 0},
    {70, "TEXT", "press 2", -99},
    {71, "COORDINATE_RELXYZ", "press 2", 2},
    {72, "COORDINATE_ABSXYZ", "press 2", 2},
    {75, "GRID3D_EXTENT", "press 2", 2},
    {76, "EDIT_TEXT_SETUP", "press 2", -99},
};

TEST_F(DialogNumbers, EachOpensItsTemplateAndRecordsTheLineThatOpensItAgain) {
    char path[] = "launched.zml";
    std::remove(path);
    macro_rec.rec_file = kropen(path, kOpenCreate, kShareDenyAll, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    macro_rec.recording = macro_rec.recording_on = 1;
    std::string expected;
    for (const Case& c : kCases) {
        answers(std::string("dialog ") + c.templ + "\n " + c.cancel + "\nend\n");
        EXPECT_EQ(KroLaunchDialogBox(c.number), c.result) << c.templ;
        EXPECT_EQ(kr::script_answers_queued(), 0u) << c.templ << " did not open";
        char name[64];
        ASSERT_NE(launcher_recorded_name(c.number, name, sizeof name), nullptr);
        expected += std::string("   i_ret = KroLaunchDialogBox(") + name + ")\n";
    }
    macro_record_stop();
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::string text = got.str();
    std::string plain;
    for (char ch : text)
        if (ch != '\r') plain += ch;
    EXPECT_EQ(plain, expected);
    std::remove(path);
}

TEST_F(DialogNumbers, EntryDialogsOpenedByNumberKeepTheirOwnText) {
    // A text typed into the string entry opened by number stays in the dialog's own buffer,
    // and the next opening shows it; no caller's buffer is written.
    answers("dialog GET_STRING\n set 11 \"hello\"\n press 1\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(28), 0);
    answers("dialog GET_STRING\n expect text 11 hello\n press 2\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(28), -99);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
}

TEST_F(DialogNumbers, GridDialogsOpenedByNumberStartFromTheCurrentView) {
    // Lengths as the grid dialogs show them: six places, the finest fraction.
    const int32_t p = cur_settings->display_precision, d = cur_settings->display_denominator;
    cur_settings->display_precision = 6;
    cur_settings->display_denominator = cur_settings->points_per_unit;
    auto shown = [](int32_t v) {
        char text[64];
        format_length(v, text);
        std::string quoted;
        for (const char* c = text; *c; ++c) {
            if (*c == '"' || *c == '\\') quoted += '\\';
            quoted += *c;
        }
        return quoted;
    };
    const std::string x = shown(1000), y = shown(2000), z = shown(3000), sx = shown(40), sy = shown(60);
    cur_settings->display_precision = p;
    cur_settings->display_denominator = d;
    cur_krv->grid3d.extent = {1000, 2000, 3000};
    cur_krv->grid_x = 40;
    cur_krv->grid_y = 60;
    answers("dialog GRID3D_EXTENT\n expect text 587 \"" + x + "\"\n expect text 588 \"" + y +
            "\"\n expect text 589 \"" + z + "\"\n press 2\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(75), 2);
    answers("dialog GRID_SIZE\n expect text 540 \"" + sx + "\"\n expect text 541 \"" + sy + "\"\n press 2\nend\n");
    EXPECT_EQ(KroLaunchDialogBox(25), 2);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
    // The display form the dialogs switch to while open is put back.
    EXPECT_EQ(cur_settings->display_precision, p);
    EXPECT_EQ(cur_settings->display_denominator, d);
}

}  // namespace
