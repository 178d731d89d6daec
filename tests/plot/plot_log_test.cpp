// The plot log's tokens, paths and job numbers, the length entry of the plot dialog, and
// the bounded copy of a device mode record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_record.h"
#include "plot/plot_state.h"

int32_t plot_parse_length(const char* field_text, char* text_out, double* value);

namespace {

TEST(PlotLog, TokensAreFoundByTheirNamesAndEndAtALetter) {
    EXPECT_EQ(plot_log_token("JobName\n"), 7);
    EXPECT_EQ(plot_log_token("jobnumber "), 8);
    EXPECT_EQ(plot_log_token("PageNumber/%PageCount"), 14);
    EXPECT_EQ(plot_log_token("PageCount\n"), 13);
    EXPECT_EQ(plot_log_token("Foo"), -1);
    EXPECT_EQ(plot_log_token("PrinterX"), -1);  // a match followed by a letter ends the search
    EXPECT_EQ(plot_log_word_len("PlotDate/x"), 8);
}

TEST(PlotLog, RelativePathsLieBesideTheIniFolder) {
    // Without an INI file the folder is empty: the rest of the text is the path.
    std::strcpy(app->plot_log_path, "  logs \\ plot.log");
    char path[260];
    EXPECT_EQ(plot_log_path(path), 1);
    EXPECT_STREQ(path, "logs\\plot.log");
}

TEST(PlotDialog, LengthsWithUnits) {
    struct Case {
        double paper_unit;
        const char* text;
        int32_t result;
        double value;
    };
    const Case cases[] = {
        {1.0, "2ft", 0, 24},   {1.0, "0.5\"", 0, 0.5}, {1.0, "3", 0, 3},     {1.0, "1'", 0, 12},
        {1.0, "12xy", -99, 0}, {1.0, "in", -99, 0},    {1.0, "", 0, 0},      {25.4, "1.5cm", 0, 15},
        {25.4, "0.02m", 0, 20}, {25.4, "7mm", 0, 7},   {25.4, "4", 0, 4},    {25.4, "9in", -99, 0},
    };
    for (const Case& c : cases) {
        plot_state.paper_unit = c.paper_unit;
        std::strcpy(plot_state.unit_text, c.paper_unit == 1.0 ? "\"" : " mm");
        double v = -1;
        EXPECT_EQ(plot_parse_length(c.text, nullptr, &v), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    plot_state.paper_unit = 1.0;
    std::strcpy(plot_state.unit_text, "\"");
}

TEST(PlotPrinter, DeviceModeCopyIsBoundedByTheKnownSize) {
    // A record that claims a far larger fixed part and driver part than it has.
    alignas(8) unsigned char buffer[sizeof(DEVMODEA)] = {};
    auto* m = reinterpret_cast<DEVMODEA*>(buffer);
    m->dmSize = 60000;
    m->dmDriverExtra = 60000;
    m->dmFields = DM_COPIES;
    m->dmCopies = 3;
    DEVMODEA* copy = plot_copy_devmode(m);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->dmSize, sizeof(DEVMODEA));
    EXPECT_EQ(copy->dmDriverExtra, 0);
    EXPECT_EQ(copy->dmCopies, 3);
    // Replacing it frees the old copy (no block is left behind: the sanitizers see it).
    EXPECT_NE(plot_copy_devmode(m), nullptr);
    plot_set_copies(5);
    EXPECT_EQ(plot_printer.devmode->dmCopies, 5);
    EXPECT_EQ(plot_state.copies, 1);
    plot_free_printer();
    EXPECT_EQ(plot_printer.devmode, nullptr);
}

TEST(PlotPrinter, RgbKeysOutOfRangeAreIgnored) {
    plot_state.default_pens[7] = plot_pen{1, 2, 3, 0};
    plot_state.printer_flags = 0;
    plot_parse_rgb("300 0 0 2", 7);
    EXPECT_EQ(plot_state.default_pens[7].red, 1);
    EXPECT_EQ(plot_state.printer_flags, 0);
    plot_parse_rgb("0 0 255 3", 7);
    EXPECT_EQ(plot_state.default_pens[7].blue, 255);
    EXPECT_EQ(plot_state.default_pens[7].weight, 3);
    EXPECT_TRUE(plot_state.printer_flags & kPrinterCustomPens);
}

TEST(PlotPrinter, MarginsAreTheDistanceFromThePaperEdge) {
    plot_state.hard_left = 0.25;
    plot_state.hard_right = plot_state.hard_top = plot_state.hard_bottom = 0.25;
    plot_parse_margins("0.5 0.5 0.1 0.5");
    EXPECT_DOUBLE_EQ(plot_state.margin_left, 0.25);
    EXPECT_DOUBLE_EQ(plot_state.margin_top, 0.1 - 0.25);  // below the hard margin: negative
    plot_state.margin_left = 9;
    plot_parse_margins("0.5 0.5");  // fewer than four numbers: nothing changes
    EXPECT_DOUBLE_EQ(plot_state.margin_left, 9);
}

}  // namespace

#include "plot/plot_interface.h"

namespace {

TEST(PlotInterface, MarginsOfZeroAreThePrintersOwn) {
    plot_state.hard_left = 0.25;
    plot_state.hard_top = 0.2;
    plot_state.hard_right = 0.3;
    plot_state.hard_bottom = 0.4;
    plot_state.paper_width = 8.5;
    plot_state.paper_height = 11;
    KroSetPlotMargins(1.0, 0, 0.5, 2.0);
    double l, t, r, b;
    KroGetPlotMargins(&l, &t, &r, &b);
    EXPECT_DOUBLE_EQ(l, 1.0);
    EXPECT_DOUBLE_EQ(t, 0.2);  // 0 stores 0: the printer's offset comes back
    EXPECT_DOUBLE_EQ(r, 0.5);
    EXPECT_DOUBLE_EQ(b, 2.0);
    EXPECT_DOUBLE_EQ(plot_state.printable_width, 7.0);
    EXPECT_DOUBLE_EQ(plot_state.printable_height, 11 - 0.2 - 2.0);
    double n = 50;
    KroSetPlotScale(&n);
    char text[80];
    KroGetPlotScaleString(text);
    EXPECT_STREQ(text, "1:50.0000");
}

}  // namespace
