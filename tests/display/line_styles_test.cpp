// Line styles: the style lines of the file, filling the slots by name and by position,
// loading one style, and drawing continued and fitted patterns.
#include "display_fixture.h"

namespace {

class LineStyles : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        window().fill(RGB(0, 0, 0));
        set_pen_color(2);
        set_line_weight_pen(0);
        lstyle_reset_continuation();
    }
    lstyle_rec& slot(int n) { return cur_krd->line_styles[n]; }
    const char* name(int n) { return cur_settings->line_style_names[n]; }
    void define(int n, int16_t type, const char* pattern, int16_t pixels = 4) {
        slot(n).type = type;
        slot(n).pixel_size = pixels;
        slot(n).print_length = 0.125;
        std::strcpy(slot(n).pattern, pattern);
    }
    // The pixels of row y from x0 up to (not including) x1, '#' ink and '.' none.
    std::string row(int y, int x0, int x1) {
        std::string s;
        for (int x = x0; x < x1; ++x) s += window().at(x, y) == RGB(0, 0, 0) ? '.' : '#';
        return s;
    }
};

struct ParseCase {
    const char* line;
    int16_t result;
    const char* name = "";
    int16_t type = 0;
    const char* pattern = "";
    int16_t pixels = 0;
    double length = 0;
};

TEST_F(LineStyles, StyleLines) {
    const ParseCase cases[] = {
        {"CENTER|A(------ -- )4,0.04", 0, "CENTER", 5, "------ -- ", 4, 0.04},
        {"centerline|f(-- )", 0, "CENTERLI", 6, "-- ", 0, 0.125},  // 8 characters count
        {"X|A(-)5", 0, "X", 5, "-", 5, 0.125},
        {"X|a(-)+5, 0.5\r", 0, "X", 5, "-", 5, 0.5},
        {"X|A(-) 4 ,0.5", 0, "X", 5, "-", 4, 0.125},  // as "%hd,%lf" reads it
        {"X|A(-)abc", 0, "X", 5, "-", 0, 0.125},
        {"X|A(12345678901234567890)", 0, "X", 5, "12345678901234567890", 0, 0.125},
        {"X|A(123456789012345678901)", -1},  // 21 characters
        {"no bar at all", -1},
        {"| a comment", -1},
        {"X|B(-)", -1},
        {"X|A-)", -1},
        {"X|A(--", -1},
        {"X|A(-)99999,1", -1},  // beyond 16 bits
        {"X|A(-)4,-1", -1},
        {"X|A(-)4,nan", -1},
        {"X|A(-)4,1e999", -1},
    };
    for (const ParseCase& c : cases) {
        char name_out[9] = "?", pattern[21] = "?";
        int16_t type = -7, pixels = -7;
        double length = -7;
        EXPECT_EQ(parse_line_style(c.line, name_out, &type, pattern, &pixels, &length, false), c.result) << c.line;
        if (c.result != 0) continue;
        EXPECT_STREQ(name_out, c.name) << c.line;
        EXPECT_EQ(type, c.type) << c.line;
        EXPECT_STREQ(pattern, c.pattern) << c.line;
        EXPECT_EQ(pixels, c.pixels) << c.line;
        EXPECT_DOUBLE_EQ(length, c.length) << c.line;
    }
    // In a metric drawing lengths are millimetres, 3.0 when missing.
    char n[9], p[21];
    int16_t t, px;
    double length;
    ASSERT_EQ(parse_line_style("X|A(-)", n, &t, p, &px, &length, true), 0);
    EXPECT_NEAR(length, 0.118, 0.0002);
    ASSERT_EQ(parse_line_style("X|A(-)2,25.4", n, &t, p, &px, &length, true), 0);
    EXPECT_DOUBLE_EQ(length, 1.0);
}

const char kFile[] =
    "AAA|A(- )\n"            // position 3
    "| a comment\n"          // 4
    "BBB|A(-- )\n"           // 5
    "not a style line\n"     // 6
    "CCC|F(--- )\n"          // 7: the fifth line
    "ABCDEFGHI|A(-  )\n"     // 8
    "DDD|A(. )3,0.02\n"      // 9
    "FFF|X(--)\n"            // 10: malformed
    "LONGER|A(-- -- -- )4,0.0625                                       | and a remark\n";

TEST_F(LineStyles, FillingTheSlotsByNameAndByPosition) {
    const char* names[16] = {"solid", "dot", "DASH", "", "dot", "abcdefgh", "ZZZ", "", "DDD", "QQQ",
                             "", "longer", "", "", "", ""};
    for (int i = 0; i < 16; ++i) std::strcpy(cur_settings->line_style_names[i], names[i]);
    line_styles_fill_from(kFile, sizeof kFile - 1);
    EXPECT_EQ(slot(0).type, kStyleSolid);
    EXPECT_EQ(slot(1).type, kStyleDot);
    EXPECT_EQ(slot(2).type, kStyleDash);
    EXPECT_STREQ(slot(3).pattern, "- ");  // by position
    EXPECT_EQ(slot(4).type, kStyleDot);   // "dot" is the built-in style
    EXPECT_STREQ(slot(5).pattern, "-  ");  // the 9-character name matches its 8
    EXPECT_EQ(slot(6).type, kStyleSolid);  // nothing for it: SOLID, and named so
    EXPECT_STREQ(name(6), "SOLID");
    EXPECT_EQ(slot(7).type, kStyleFitted);  // the fifth line fills slot 7
    EXPECT_STREQ(slot(7).pattern, "--- ");
    EXPECT_STREQ(name(7), "");
    EXPECT_STREQ(slot(8).pattern, ". ");  // filled by position first, then by its name
    EXPECT_EQ(slot(8).pixel_size, 3);
    EXPECT_STREQ(slot(9).pattern, ". ");  // by position
    EXPECT_EQ(slot(10).type, kStyleSolid);  // the malformed line is skipped
    EXPECT_STREQ(slot(11).pattern, "-- -- -- ");  // a line of any length
    EXPECT_DOUBLE_EQ(slot(11).print_length, 0.0625);
    EXPECT_STREQ(name(12), "SOLID");

}

TEST_F(LineStyles, AMissingEmptyOrGarbledFileKeepsTheNamesAndIsToldOnce) {
    line_styles_fill_from(kFile, sizeof kFile - 1);  // a good file: nothing said before
    const char garbage[] = "\x01\x02 no style here\n|only a comment\n";
    struct Case {
        const char* text;
        size_t size;
    } cases[] = {{nullptr, 0}, {"", 0}, {garbage, sizeof garbage - 1}};
    for (const Case& c : cases) {
        const char* names[4] = {"SOLID", "DOT", "CENTER", "HIDDEN"};
        for (int i = 0; i < 4; ++i) std::strcpy(cur_settings->line_style_names[i], names[i]);
        shown_boxes().clear();
        line_styles_fill_from(c.text, c.size);
        EXPECT_EQ(slot(1).type, kStyleDot);
        EXPECT_EQ(slot(2).type, kStyleSolid);  // drawn solid meanwhile
        EXPECT_EQ(slot(3).type, kStyleSolid);
        EXPECT_STREQ(name(2), "CENTER");  // the drawing keeps its styles
        EXPECT_STREQ(name(3), "HIDDEN");
        // Said at the first failure only, until a good file was read again.
        EXPECT_EQ(shown_boxes().size(), c.text == nullptr ? 1u : 0u) << (c.text ? c.text : "no file");
        if (!shown_boxes().empty()) {
            EXPECT_NE(shown_boxes()[0].find("CAD.LNS"), std::string::npos);
        }
    }
    line_styles_fill_from(kFile, sizeof kFile - 1);
    shown_boxes().clear();
    line_styles_fill_from(nullptr, 0);
    EXPECT_EQ(shown_boxes().size(), 1u);
}

TEST_F(LineStyles, ALineIsReadUpToItsSeventyNinthCharacter) {
    // The same style twice, its ')' at character 79 and at 80; the line after each keeps
    // its position.
    const std::string name = "LONGNAME" + std::string(64, 'x');  // 72 characters
    const std::string fits = name + "|A(-- )\n";                 // ')' is the 79th
    const std::string cut = name + "x|A(-- )\n";                 // ')' is the 80th
    for (const std::string& first : {fits, cut}) {
        SCOPED_TRACE(first.size());
        const std::string text = first + "POS4|A(. )\n";
        for (auto& n : cur_settings->line_style_names) n[0] = '\0';
        std::strcpy(cur_settings->line_style_names[5], "longname");
        line_styles_fill_from(text.data(), text.size());
        const bool taken = first == fits;
        EXPECT_EQ(slot(5).type, taken ? kStyleContinued : kStyleSolid);
        EXPECT_STREQ(slot(4).pattern, ". ");  // by position: the second line is line 4
        EXPECT_EQ(line_style_load_from("longname", 6, text.data(), text.size()), taken ? 0 : -99);
    }
}

TEST_F(LineStyles, LoadingOneStyle) {
    EXPECT_EQ(line_style_load_from("solid", 5, kFile, sizeof kFile - 1), 0);
    EXPECT_EQ(slot(5).type, kStyleSolid);
    EXPECT_STREQ(name(5), "SOLID");
    // Slot 1 asked for an unknown name stays DOT under the new name.
    EXPECT_EQ(line_style_load_from("centerline", 1, kFile, sizeof kFile - 1), -99);
    EXPECT_EQ(slot(1).type, kStyleDot);
    EXPECT_STREQ(name(1), "CENTERLINE");
    EXPECT_EQ(line_style_load_from("bbb", 9, kFile, sizeof kFile - 1), 0);
    EXPECT_STREQ(slot(9).pattern, "-- ");
    EXPECT_STREQ(name(9), "BBB");
    // The line at the slot's position fills it on the way.
    EXPECT_EQ(line_style_load_from("nothing", 7, kFile, sizeof kFile - 1), -99);
    EXPECT_STREQ(slot(7).pattern, "--- ");
    // A used line that does not parse ends the load.
    EXPECT_EQ(line_style_load_from("FFF", 4, kFile, sizeof kFile - 1), -99);
    EXPECT_EQ(line_style_load_from("anything", 10, kFile, sizeof kFile - 1), -99);
    // A line that is no style line at the slot's position is not the one asked for.
    EXPECT_EQ(line_style_load_from("DDD", 6, kFile, sizeof kFile - 1), 0);
    EXPECT_STREQ(slot(6).pattern, ". ");
    EXPECT_EQ(line_style_load_from("longer", 12, kFile, sizeof kFile - 1), 0);  // over 40 characters
    EXPECT_STREQ(slot(12).pattern, "-- -- -- ");
    // No file: the built-in names still load; others cannot.
    EXPECT_EQ(line_style_load_from("dash", 8, nullptr, 0), 0);
    EXPECT_EQ(slot(8).type, kStyleDash);
    EXPECT_EQ(line_style_load_from("bbb", 8, nullptr, 0), -98);
    EXPECT_EQ(line_style_load_from("bbb", 16, kFile, sizeof kFile - 1), -99);
    EXPECT_EQ(line_style_load_from("bbb", -1, kFile, sizeof kFile - 1), -99);
}

TEST_F(LineStyles, TheShippedFile) {
    for (auto& name : cur_settings->line_style_names) name[0] = '\0';
    load_line_styles_all();  // every slot named nothing: slots 3-15 by position
    EXPECT_STREQ(slot(3).pattern, "------ -- ");
    EXPECT_EQ(slot(3).type, kStyleContinued);
    EXPECT_EQ(slot(11).type, kStyleFitted);
    EXPECT_EQ(slot(15).type, kStyleFitted);
    EXPECT_STREQ(slot(15).pattern, ". ");
    const char* names[] = {"CENTER",  "PHANTOM",  "HIDDEN",  "DOTTED",  "DASHED",   "DASHDOT",
                           "DIVIDE",  "BORDER",   "CENTER2", "PHANTOM2", "HIDDEN2", "DASHED2",
                           "DOTTED2", "LONGDASH", "DASHDOT2", "DIVIDE2"};
    for (const char* n : names) {
        EXPECT_EQ(load_line_style(n, 4), 0) << n;
        EXPECT_STREQ(name(4), n);
        EXPECT_TRUE(slot(4).type == kStyleContinued || slot(4).type == kStyleFitted) << n;
    }
    EXPECT_EQ(load_line_style("NOSUCH", 4), -99);
    // The settings' own names of a new drawing are all in the file.
    records_templates_reset();
    std::memcpy(cur_settings->line_style_names, settings_template.line_style_names,
                sizeof settings_template.line_style_names);
    load_line_styles_all();
    for (int i = 3; i < 8; ++i) EXPECT_EQ(slot(i).type, kStyleContinued) << name(i);
    EXPECT_STREQ(slot(4).pattern, "---- . ");  // DASHDOT
}

TEST_F(LineStyles, EachShippedStyleDrawsContinuedAndFitted) {
    const char* names[] = {"CENTER",  "PHANTOM",  "HIDDEN",  "DOTTED",  "DASHED",   "DASHDOT",
                           "DIVIDE",  "BORDER",   "CENTER2", "PHANTOM2", "HIDDEN2", "DASHED2",
                           "DOTTED2", "LONGDASH", "DASHDOT2", "DIVIDE2"};
    for (const char* n : names) {
        ASSERT_EQ(load_line_style(n, 3), 0) << n;
        for (int16_t type : {kStyleContinued, kStyleFitted}) {
            slot(3).type = type;
            window().fill(RGB(0, 0, 0));
            lstyle_reset_continuation();
            draw_line_all_views(5, 140, 195, 140, 2, 3, 0);     // across
            draw_line_all_views(5, 10, 195, 130, 2, 3, 0);      // slanted
            const std::string across = row(10, 5, 195);
            const size_t ink = static_cast<size_t>(std::count(across.begin(), across.end(), '#'));
            EXPECT_GT(ink, 20u) << n << " " << type;
            EXPECT_LT(ink, 180u) << n << " " << type << ": no gaps";
            EXPECT_GT(window().count_not(RGB(0, 0, 0)), static_cast<int>(ink)) << n;
        }
    }
}

TEST_F(LineStyles, AContinuedDashCarriesOverAVertex) {
    define(3, kStyleContinued, "- ");
    draw_styled_segment(10, 10, 13, 10, 3);
    draw_styled_segment(13, 10, 16, 10, 3);
    draw_styled_segment(16, 10, 30, 10, 3);
    // 3 pixels, 1 on the next segment, the gap (4), then dash and gap again.
    EXPECT_EQ(row(10, 10, 30), "####....####....####");
    // A segment starting elsewhere starts the pattern afresh.
    draw_styled_segment(10, 20, 13, 20, 3);
    draw_styled_segment(14, 20, 20, 20, 3);
    EXPECT_EQ(row(20, 10, 20), "###.####..");
}

TEST_F(LineStyles, AnElementEndingOnAVertexIsNotDrawnTwice) {
    define(3, kStyleContinued, "- ");
    draw_styled_segment(10, 10, 14, 10, 3);  // the dash ends exactly at the vertex
    draw_styled_segment(14, 10, 22, 10, 3);
    EXPECT_EQ(row(10, 10, 22), "####....####");
}

TEST_F(LineStyles, FittedPatterns) {
    define(3, kStyleFitted, "-- ");
    // 30 pixels: trunc(30 / 12 + 0.5) = 3 repeats of 10 (elements of 10/3).
    draw_styled_segment(10, 10, 40, 10, 3);
    EXPECT_EQ(row(10, 10, 41), "#######...#######...#######....");
    // Shorter than half a repeat: one plain line.
    draw_styled_segment(10, 20, 15, 20, 3);
    EXPECT_EQ(row(20, 10, 16), "#####.");
    // Every segment starts the pattern afresh.
    draw_styled_segment(10, 30, 22, 30, 3);
    draw_styled_segment(22, 30, 34, 30, 3);
    EXPECT_EQ(row(30, 10, 34), "########....########....");
}

TEST_F(LineStyles, PatternsThatCannotAdvanceAreDrawnPlain) {
    struct Case {
        int16_t type;
        const char* pattern;
        int16_t pixels;
    };
    const Case cases[] = {
        {kStyleContinued, "", 4},
        {kStyleContinued, "xyz", 4},  // nothing but other characters
        {kStyleFitted, "...", 4},     // dots alone cannot be spread
        {kStyleFitted, "x", 4},
    };
    int y = 10;
    for (const Case& c : cases) {
        define(3, c.type, c.pattern, c.pixels);
        draw_styled_segment(10, y, 30, y, 3);
        EXPECT_EQ(row(y, 10, 30), std::string(20, '#')) << c.pattern;
        y += 5;
    }
    // A dotted continued pattern: one pixel on, one element off.
    define(3, kStyleContinued, ". ", 2);
    draw_styled_segment(10, 40, 22, 40, 3);
    EXPECT_EQ(row(40, 10, 22), "#..#..#..#..");
}

TEST_F(LineStyles, ArcFitting) {
    define(3, kStyleFitted, "-- ");
    show(1, 100, 75);
    fit_pattern_to_arc(90, 100, 3);  // arc length 157.08: 13 repeats
    EXPECT_EQ(cur_krd->arc_fitting, 1);
    EXPECT_NEAR(cur_krd->fitted_length, 100 * 90 * 0.0174533 / 13 / 3, 1e-9);
    fit_pattern_to_arc(0, 100, 3);
    EXPECT_EQ(cur_krd->arc_fitting, 0);
    define(3, kStyleFitted, "..");
    fit_pattern_to_arc(90, 100, 3);
    EXPECT_EQ(cur_krd->fitted_length, -1.0);  // dots alone: plain chords
    fit_pattern_to_arc(1, 1, 3);
    define(3, kStyleFitted, "-- ");
    fit_pattern_to_arc(1, 1, 3);  // far too short for one repeat
    EXPECT_EQ(cur_krd->fitted_length, -1.0);
    define(3, kStyleContinued, "- ", 0);
    fit_pattern_to_arc(90, 100, 3);
    EXPECT_EQ(cur_krd->fitted_length, 4.0);  // the element length
    fit_pattern_to_arc(0, 0, 3);
}

TEST_F(LineStyles, TheElementLengthOfAPrinter) {
    define(3, kStyleContinued, "- ", 4);
    slot(3).print_length = 0.01;
    cur_krd->output_mode = 1;
    gdi_set_output_resolution(600, 1.0 / 600);  // 6 device units an element
    draw_styled_segment(10, 10, 34, 10, 3);
    cur_krd->output_mode = 0;
    EXPECT_EQ(row(10, 10, 34), "######......######......");
}

TEST_F(LineStyles, TheGdiPenStyleOfASlot) {
    define(3, kStyleContinued, "- ");
    cur_krd->line_styles[1].type = kStyleDot;
    cur_krd->line_styles[2].type = kStyleDash;
    set_style_pen_for_slot(1);
    EXPECT_EQ(cur_krd->pen_style, 1);
    set_style_pen_for_slot(2 + 16);  // reduced to 0-15
    EXPECT_EQ(cur_krd->pen_style, 2);
    set_style_pen_for_slot(3);
    EXPECT_EQ(cur_krd->pen_style, 0);
}

}  // namespace
