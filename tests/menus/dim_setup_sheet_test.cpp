// The dimension setup sheet run as a user runs it: each page's boxes refuse bad typed
// values (the message, the box keeps the focus so OK does not go through, nothing
// stored); good values reach the caller's record on OK and never on Cancel; the text
// placement rule, the ordinate and leader choices; Save File and Load File work on the
// working copy; a marker name is checked without loading anything.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dim_setup_record.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "core/drawing_records.h"
#include "dialog_frame_fixture.h"
#include "dim_setup_sheet.h"
#include "dimension/dim_setup.h"
#include "kro_constants.h"
#include "symbols/symbol_interface.h"

namespace {

// Holds the record a caller would hand to the sheet and a copy of it from before the sheet ran.
// Tests script the user's moves through call() and then compare the two, or look at single fields.
class DimSetupSheet : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        str_copy_n(app->program_folder, KR_PROGRAM_DIR, sizeof app->program_folder);
        // Decides how the accuracy box is read: with 2 it takes a number of decimals such as 4;
        // with 1, which FractionAccuracyIsADenominator sets, it takes a fraction such as 1 / 64.
        cur_settings->scaled_units = 2;  // decimals
        cur_settings->points_per_unit = 1024;
        dim_setup_defaults(&record_);
        std::snprintf(record_.marker_symbol, sizeof record_.marker_symbol, "SLASH.SYM");
        record_.internal_pos = 1;
        record_.orientation = 5;
        record_.text_scale = 1.0;
        record_.text_width = 1.0;
        record_.dimens_layer = 3;
        record_.dimens_color = 5;
        // Taken last, so the baseline holds the values set above and unchanged() reports what the
        // sheet did and nothing from the set-up.
        before_ = record_;
    }
    // Wraps the moves in one DIMSETUP block and queues it before the sheet opens, since the sheet
    // takes its moves from the queue while it runs. The argument must end with a newline, or "end"
    // joins its last line. The mask keeps the low 16 bits, where press 1 (OK) gives 1 and press 2
    // (Cancel) gives 2.
    int32_t call(const std::string& lines) {
        answers("dialog DIMSETUP\n" + lines + "end\n");
        return CDlgDimensionSetup(&record_, frame_) & 0xFFFF;
    }
    bool unchanged() const { return std::memcmp(&record_, &before_, sizeof record_) == 0; }
    dim_setup_record record_{}, before_{};
};

// The page is part of the key because box numbers repeat: 2123 is a tolerance on page 0 and an
// angle on page 2.
struct refusal {
    int page;  // the page button's offset from 3000
    int box;
    const char* typed;
    const char* message;
};

// Letters, huge and negative values, page by page.
const refusal kRefusals[] = {
    {0, 2111, "0", "Entered layer number is invalid, Please correct"},
    {0, 2111, "256", "Entered layer number is invalid, Please correct"},
    {0, 2112, "999", "Entered color number is invalid, Please correct"},
    {0, 2115, "128", "Entered line weight is invalid, Please correct"},
    {0, 2118, "16", "Entered line style is invalid, Please correct"},
    {0, 2120, "abc", "Entered scale factor is invalid, Please correct"},
    {0, 2120, "-1", "Entered scale factor is invalid, Please correct"},
    {0, 2121, "11", "Entered scale factor is invalid, Please correct"},
    {0, 2121, "0", "Entered scale factor is invalid, Please correct"},
    {0, 2122, "", "Entered tolerance value is invalid, Please correct"},
    {0, 2123, "north", "Entered tolerance value is invalid, Please correct"},
    {0, 2116, "NOSUCH", "Entered symbol name is invalid, Please correct"},
    {0, 2116, "LONGNAME1", "Entered symbol name is invalid, Please correct"},
    {1, 2173, "abc", "Entered character width factor is invalid, Please correct"},
    {1, 2173, "3.5", "Entered character width factor is invalid, Please correct"},
    {1, 2174, "x", "Entered character slant value is invalid, Please correct"},
    {1, 2174, "-46", "Entered character slant value is invalid, Please correct"},
    {1, 2175, "4", "Entered character spacing factor is invalid, Please correct"},
    {1, 2176, "-1", "Entered dimension scale factor is invalid, Please correct"},
    {1, 2185, "-0.5", "Entered alternate units scale factor is invalid, Please correct"},
    {1, 2182, "3001", "Entered character height value is invalid, Please correct"},
    {1, 2182, "0", "Entered character height value is invalid, Please correct"},
    {1, 2170, "5", "Entered font number is invalid, Please correct"},
    {1, 2181, "11", "Entered accuracy is invalid, Please correct"},
    {1, 2181, "x", "Entered accuracy is invalid, Please correct"},
    {1, 2172, "", "Entered length is invalid, Please correct"},
    {2, 2123, "360.5", "Entered angle is invalid, Please correct"},
    {2, 2123, "-1", "Entered angle is invalid, Please correct"},
    {2, 2123, "1e999", "Entered angle is invalid, Please correct"},
    {2, 2124, "abc", "Entered length is invalid, Please correct"},
    {2, 2124, "99999999999", "Entered length is invalid, Please correct"},
    {3, 2155, "100", "Entered maximum stagger count is invalid, Please correct"},
    {3, 2155, "-1", "Entered maximum stagger count is invalid, Please correct"},
    {3, 2155, "many", "Entered maximum stagger count is invalid, Please correct"},
    {4, 2153, "", "Entered length is invalid, Please correct"},
    {5, 2125, "zz", "Entered length is invalid, Please correct"},
    {6, 2162, "ab", "Only 1 character allowed for prefix, Please correct"},
    {6, 2161, "q", "Entered length is invalid, Please correct"},
};

TEST_F(DimSetupSheet, EachPageRefusesBadValues) {
    for (const refusal& r : kRefusals) {
        SCOPED_TRACE(std::to_string(r.box) + " \"" + r.typed + "\"");
        record_ = before_;
        // OK takes the focus from the box: the check refuses and puts it back, so OK is
        // not pressed; Cancel leaves without a check.
        const int32_t result = call(" click " + std::to_string(3000 + r.page) + "\n set " + std::to_string(r.box) +
                                    " \"" + r.typed + "\"\n answer ok \"" + r.message + "\"\n press 1\n press 2\n");
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(unchanged());
        // An answer left in the queue would mean the message did not come up, so the queue must be
        // empty.
        EXPECT_EQ(kr::script_answers_queued(), 0u);
    }
}

TEST_F(DimSetupSheet, GoodValuesReachTheRecordOnOkOnly) {
    const std::string edits = " set 2111 7\n set 2115 12\n set 2120 2.5\n"
                              " click 3001\n set 2173 1.5\n set 2174 -10\n set 2175 1.25\n"
                              " set 2168 \"ABCDEFGHIJKLMNOPQRSTUVWXY\"\n"
                              " check 2177 1\n check 2178 1\n check 2179 1\n check 2180 1\n set 2181 4\n"
                              " click 3003\n set 2155 99\n set 2123 360\n"
                              " click 3006\n set 2162 R\n set 2163 \"\"\n check 1015 1\n check 1016 1\n";
    EXPECT_EQ(call(edits + " press 2\n"), 2);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(call(edits + " press 1\n"), 1);
    EXPECT_EQ(+record_.dimens_layer, 7);
    EXPECT_EQ(+record_.dim_line_width, 12);
    EXPECT_EQ(double(record_.marker_scale), 2.5);
    EXPECT_EQ(double(record_.text_width), 1.5);
    EXPECT_EQ(+record_.text_slant, -10);
    // Kept as a whole number of ten-thousandths: 1.25 becomes 12500.
    EXPECT_EQ(+record_.spacing_factor, 12500);
    // 25 letters were typed and the first 20 are kept; too long a suffix is cut without a refusal.
    EXPECT_EQ(std::string(record_.text_suffix), "ABCDEFGHIJKLMNOPQRST");
    // Four style boxes, 2177 to 2180, are ticked and fill the four low bits: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(+record_.truetype_style, 15);
    EXPECT_EQ(+record_.text_decimals, 4);
    // Upper edges: 99 passes here while kRefusals has 100 refused, and the angle 360 passes while
    // 360.5 does not.
    EXPECT_EQ(+record_.max_stagger, 99);
    EXPECT_EQ(double(record_.rotation_angle), 360.0);
    EXPECT_EQ(+record_.rad_prefix, 'R');
    EXPECT_EQ(+record_.dia_prefix, 0);
    EXPECT_EQ(+record_.center_mark, 15);
}

TEST_F(DimSetupSheet, TextPlacementFollowsTheOffBox) {
    // Text off: "above" is refused and leaving stores no text.
    EXPECT_EQ(call(" click 3002\n check 2139 1\n answer ok \"Can not set text placement while text is turned off.\"\n"
                   " click 2141\n press 1\n"),
              1);
    // The record started at 1; ticking the off box stores 0, and the refused click on 2141 has not
    // changed that.
    EXPECT_EQ(+record_.internal_pos, 0);
    // Clearing it on a record without text stores inline.
    EXPECT_EQ(call(" click 3002\n check 2139 0\n press 1\n"), 1);
    EXPECT_EQ(+record_.internal_pos, 1);
}

TEST_F(DimSetupSheet, OrdinateAndLeaderChoices) {
    record_.internal_rot = 7;
    record_.ord_text_align = 9;
    // Leaves the page and comes back before OK, which shows the choice outlives a page change. Box
    // 2142 moves the alignment from 9 to 10 and leaves the rotation at 7.
    EXPECT_EQ(call(" click 3004\n check 2142 1\n click 3000\n click 3004\n expect dialog DIMSETUP\n press 1\n"), 1);
    EXPECT_EQ(+record_.ord_text_align, 10);
    EXPECT_EQ(+record_.internal_rot, 7);
    EXPECT_EQ(call(" click 3004\n check 2140 1\n press 1\n"), 1);
    EXPECT_EQ(+record_.internal_rot, 5);
    EXPECT_EQ(+record_.ord_text_align, 10);
    // The leader's "Horiz" wins over the page's own rotation radios.
    record_.internal_rot = 7;
    // The rotation is put back to 7 first because the call before left 5, the very value expected
    // here.
    EXPECT_EQ(call(" click 3006\n check 1011 1\n check 2143 1\n press 1\n"), 1);
    EXPECT_EQ(+record_.internal_rot, 5);
}

TEST_F(DimSetupSheet, SaveFileWritesTheWorkingCopyAndCancelKeepsTheRecord) {
    const std::string file = path("saved.dim");
    EXPECT_EQ(call(" set 2115 42\n file \"" + file + "\"\n click 2190\n press 2\n"), 2);
    EXPECT_TRUE(unchanged()) << "Cancel after Save File leaves the caller's record";
    dim_setup_record read = before_;
    ASSERT_EQ(dim_setup_read_into(file.c_str(), &read), 0);
    EXPECT_EQ(+read.dim_line_width, 42);
}

TEST_F(DimSetupSheet, LoadFileReadsIntoTheWorkingCopyOnly) {
    dim_setup_record other = before_;
    other.dim_line_width = 77;
    other.text_size = 333;
    const std::string file = path("other.dim");
    ASSERT_EQ(dim_setup_write_from(file.c_str(), &other), 0);
    // A copy by value: dim_setup_current() returns a pointer, and comparing through it later would
    // compare the setup with itself.
    const dim_setup_record drawing = *dim_setup_current();
    EXPECT_EQ(call(" file \"" + file + "\"\n click 2189\n press 2\n"), 2);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(call(" file \"" + file + "\"\n click 2189\n press 1\n"), 1);
    EXPECT_EQ(+record_.dim_line_width, 77);
    EXPECT_EQ(+record_.text_size, 333);
    EXPECT_EQ(std::memcmp(dim_setup_current(), &drawing, sizeof drawing), 0) << "the drawing's own setup is untouched";
}

TEST_F(DimSetupSheet, MarkerNameIsCheckedWithoutLoading) {
    // Confirms the symbol is absent to begin with, so that one found after the sheet could only
    // have come from running it.
    EXPECT_EQ(KroSymbolFind(10, "ARROW.SYM"), KRO_ERROR);
    EXPECT_EQ(call(" set 2116 ARROW\n click 3001\n press 2\n"), 2);
    EXPECT_EQ(KroSymbolFind(10, "ARROW.SYM"), KRO_ERROR) << "a cancelled sheet leaves no symbol behind";
    EXPECT_EQ(call(" set 2116 ARROW\n click 3001\n press 1\n"), 1);
    EXPECT_EQ(std::string(record_.marker_symbol), "ARROW.SYM");
}

TEST_F(DimSetupSheet, LayerColourIsTheLayers) {
    // 9 differs from the record's starting colour 5 and from the typed 12, so the 9 stored at the
    // end can only be the colour of layer 4.
    cur_krd->layers[4].color = 9;
    EXPECT_EQ(call(" set 2111 4\n set 2112 12\n answer ok \"color is assigned by the layer and can not be changed\"\n"
                   " press 1\n"),
              1);
    EXPECT_EQ(+record_.dimens_layer, 4);
    EXPECT_EQ(+record_.dimens_color, 9);
}

TEST_F(DimSetupSheet, FractionAccuracyIsADenominator) {
    cur_settings->scaled_units = 1;
    // Both accuracy boxes keep the sheet open while they hold a bad value, so OK is pressed three
    // times: 1 / 0 stops the first, 2048 the second, and the third goes through. A bare 8 is taken
    // as the denominator just as the 64 in 1 / 64 is.
    EXPECT_EQ(call(" click 3001\n set 2181 \"1 / 0\"\n answer ok \"Entered accuracy is invalid, Please correct\"\n"
                   " press 1\n set 2181 \"1 / 64\"\n set 2186 2048\n"
                   " answer ok \"Entered accuracy is invalid, Please correct\"\n press 1\n set 2186 8\n press 1\n"),
              1);
    EXPECT_EQ(+record_.text_denominator, 64);
    EXPECT_EQ(+record_.au_denominator, 8);
}

TEST(DimSetupSizes, PointsAndSizes) {
    // The three rows fit size = points x second argument / 100, with a half rounded up: 125 x 100
    // / 1000 = 12.5 gives 13 points, 20 x 1000 / 100 = 200, and 3000 x 1 / 100 = 30.
    EXPECT_EQ(dim_points_from_size(125, 1000), 13);
    EXPECT_EQ(dim_size_from_points(20, 1000), 200);
    EXPECT_EQ(dim_size_from_points(3000, 1), 30);
}

}  // namespace
