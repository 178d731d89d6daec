// The dimension setup dialogs DIMT and DIM: bad typed values are refused with the field
// reader's message and the focus kept; Cancel puts back every field, also those stored
// at once; the accuracy field follows the drawing's units; the marker symbol field; the
// page switch and the setup command's memory of the last page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "dialog_frame_fixture.h"
#include "dimension/dim_setup_dialogs.h"

namespace {

// Runs the setup dialogs DIMT and DIM against the current dimension setup record and judges them
// by what that record holds afterwards. The fixture fills a few fields, keeps a copy, and wraps
// script lines into a block for either dialog. Each run here answers 1, whether it ended with OK
// or Cancel, so only the record's contents tell the two apart.
class DimSetupDialogs : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        str_copy_n(app->program_folder, KR_PROGRAM_DIR, sizeof app->program_folder);
        std::snprintf(setup().marker_symbol, sizeof setup().marker_symbol, "SLASH.SYM");
        setup().dimens_layer = 3;
        setup().orientation = 5;
        // Taken last, so that the copy includes the values set just above.
        before_ = setup();
    }
    static dim_setup_record& setup() { return *dim_setup_current(); }
    // Compares whole records byte by byte, so a change in a field the test never mentions counts
    // too.
    bool unchanged() const { return std::memcmp(&setup(), &before_, sizeof before_) == 0; }
    // The closing "end" is appended directly, so the last of the lines must finish with a line
    // break.
    int32_t dimt(const std::string& lines) {
        answers("dialog DIMT\n" + lines + "end\n");
        return dim_setup_dialog();
    }
    int32_t dim(const std::string& lines) {
        answers("dialog DIM\n" + lines + "end\n");
        return dim_setup2_dialog();
    }
    dim_setup_record before_{};
};

struct refusal {
    bool second;  // DIM, else DIMT
    int box;
    const char* typed;
    const char* message;
};

// Box 304 shows both kinds of refusal: "abc" is no number at all, while 95 is one but lies above
// 90.0000. Box 303 answers even a letter with its range message.
const refusal kRefusals[] = {
    {false, 300, "0", "Out of range, 1 - 255"},
    {false, 300, "9999", "Out of range, 1 - 255"},
    {false, 301, "-4", "Out of range, 1 - 255"},
    {false, 302, "16", "Out of range, 0 - 15"},
    {false, 303, "x", "Out of range, 0 - 127"},
    {false, 304, "abc", "Invalid entry, must be a floating point number"},
    {false, 304, "95", "Out of range, -89.9999 - 90.0000"},
    {false, 307, "2000", "Out of range, -0.001 - 1000.000"},
    {false, 305, "abc", "Invalid entry, must be a floating point number"},
    {true, 326, "0", "Out of range, 0.0010 - 1000.0000"},
    {true, 336, "-2", "Out of range, 0.0010 - 1000.0000"},
    {true, 333, "1e9", "Out of range, 0.0010 - 1000.0000"},
    {true, 318, "north", "Invalid entry, must be a floating point number"},
    {true, 335, "nosuch", "Symbol not found."},
};

TEST_F(DimSetupDialogs, BadValuesAreRefusedAndNothingStays) {
    for (const refusal& r : kRefusals) {
        SCOPED_TRACE(std::to_string(r.box) + " \"" + r.typed + "\"");
        // OK meets the refusal and the dialog stays open, so Cancel is needed to end it.
        const std::string lines = " set " + std::to_string(r.box) + " \"" + r.typed + "\"\n answer ok \"" + r.message +
                                  "\"\n press 1\n press 2\n";
        EXPECT_EQ(r.second ? dim(lines) : dimt(lines), 1);
        EXPECT_TRUE(unchanged());
        EXPECT_EQ(kr::script_answers_queued(), 0u);
    }
}

TEST_F(DimSetupDialogs, CancelPutsEveryFieldBack) {
    EXPECT_EQ(dimt(" check 201 1\n check 222 1\n check 228 1\n check 202 1\n set 306 12\n press 2\n"), 1);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(dim(" check 270 1\n check 351 1\n set 352 5\n set 329 3\n press 2\n"), 1);
    EXPECT_TRUE(unchanged());
    // OK keeps them.
    EXPECT_EQ(dimt(" check 222 1\n check 228 1\n press 1\n"), 1);
    // Unary plus passes a promoted copy, so EXPECT_EQ takes no reference into the record and a
    // small field prints as a number.
    EXPECT_EQ(+setup().internal_pos, 2);
    EXPECT_EQ(+setup().orientation, 7);
}

TEST_F(DimSetupDialogs, AnOrientationOutsideTheGroupShowsNone) {
    // Value 3 matches none of the dialog's buttons. OK must not replace it with a default; only a
    // click, here button 227 giving 6, changes it.
    setup().orientation = 3;
    EXPECT_EQ(dimt(" press 1\n"), 1);
    EXPECT_EQ(+setup().orientation, 3) << "kept unless a button is clicked";
    EXPECT_EQ(dimt(" check 227 1\n press 1\n"), 1);
    EXPECT_EQ(+setup().orientation, 6);
}

TEST_F(DimSetupDialogs, AccuracyFollowsTheUnits) {
    cur_settings->points_per_unit = 1024;
    cur_settings->scaled_units = 1;  // fractions
    EXPECT_EQ(dimt(" set 308 \"1 / 64\"\n press 1\n"), 1);
    EXPECT_EQ(+setup().text_denominator, 64);
    // The largest denominator is points_per_unit, so 2048 is refused at 1024 and the stored 64
    // stays.
    EXPECT_EQ(dimt(" set 308 \"1 / 2048\"\n answer ok \"Out of range, 1 - 1024\"\n press 1\n press 2\n"), 1);
    EXPECT_EQ(+setup().text_denominator, 64);
    cur_settings->scaled_units = 2;  // decimals: 1/1024 = 0.0009765625
    EXPECT_EQ(dimt(" set 308 10\n press 1\n"), 1);
    EXPECT_EQ(+setup().text_decimals, 10);
    // One unit in 1000 is 0.001, which three decimals write exactly, so 4 is now refused. The 10
    // stored earlier stays, as the dialog is cancelled.
    cur_settings->points_per_unit = 1000;
    EXPECT_EQ(dimt(" set 308 4\n answer ok \"Out of range, 0 - 3\"\n press 1\n press 2\n"), 1);
    EXPECT_EQ(+setup().text_decimals, 10);
}

TEST_F(DimSetupDialogs, MarkerSymbolField) {
    // An empty field is stored as the word NULL; a bare name is put in capitals and given the .SYM
    // ending.
    EXPECT_EQ(dim(" set 335 \"\"\n press 1\n"), 1);
    EXPECT_EQ(std::string(setup().marker_symbol), "NULL");
    EXPECT_EQ(dim(" set 335 arrow\n press 1\n"), 1);
    EXPECT_EQ(std::string(setup().marker_symbol), "ARROW.SYM");
}

TEST_F(DimSetupDialogs, SuffixesAndPrefixesOnOk) {
    // A suffix of one blank is stored as empty, and an empty prefix as 0. The 40000 is refused,
    // but the dialog keeps the other entries, so correcting that one field to 12 lets the second
    // OK store them all.
    EXPECT_EQ(dim(" set 324 \" \"\n set 340 mm\n set 330 D\n set 331 \"\"\n set 355 40000\n"
                  " answer ok \"Out of range, 0 - 32767\"\n press 1\n set 355 12\n press 1\n"),
              1);
    EXPECT_EQ(std::string(setup().angular_suffix), "");
    EXPECT_EQ(std::string(setup().au_suffix), "mm");
    EXPECT_EQ(+setup().dia_prefix, 'D');
    EXPECT_EQ(+setup().rad_prefix, 0);
    EXPECT_EQ(+setup().max_stagger, 12);
}

TEST_F(DimSetupDialogs, PagesSwitchAndTheCommandReopensTheLastOne) {
    // More: checks DIMT, ends it and opens DIM, whose Cancel returns to what DIMT confirmed.
    answers("dialog DIMT\n check 222 1\n press 317\nend\ndialog DIM\n check 270 1\n press 2\nend\n");
    EXPECT_EQ(dim_setup_dialog(), 1);
    EXPECT_EQ(+setup().internal_pos, 2);
    EXPECT_EQ(+setup().center_mark, +before_.center_mark);
    // DIM was the last page shown, so the command opens it first. Button 337 then switches to
    // DIMT, which becomes the page the next command opens.
    answers("dialog DIM\n press 1\nend\n");
    EXPECT_EQ(dim_setup_command(), 1);
    answers("dialog DIM\n press 337\nend\ndialog DIMT\n press 1\nend\n");
    EXPECT_EQ(dim_setup_command(), 1);
    answers("dialog DIMT\n press 2\nend\n");
    EXPECT_EQ(dim_setup_command(), 1);
}

}  // namespace
