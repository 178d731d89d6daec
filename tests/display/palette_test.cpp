// The colour palette: the colour file, the base colours of a new drawing, installing a
// colour table, and the work of the COLORS dialog.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "api/api_edit.h"
#include "macro/dialog_launcher.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "display/palette.h"
#include "kr/transcript.h"
#include "kro_constants.h"
#include "display_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks how colours get from text into a drawing: a colour file is parsed into a byte table, a
// new view takes its palette from such a file, and installing base colours changes the drawing's
// pen and background. The COLORS dialog tests call its work functions directly on a local record,
// whose edits reach the drawing only through the apply call. Each test has its own temporary
// folder for the files it writes.
class Palette : public DisplayTest {
protected:
    fs::path folder;
    void SetUp() override {
        DisplayTest::SetUp();
        // Process id and test name together keep tests running at the same time from sharing
        // files.
        folder = fs::temp_directory_path() / ("kr_palette_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        DisplayTest::TearDown();
        fs::remove_all(folder);
    }
    std::string write(const char* name, const std::string& text) {
        const fs::path p = folder / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Widened to int so that a failed comparison prints numbers instead of characters. The
    // argument must point to at least three bytes.
    static std::array<int, 3> rgb(const uint8_t c[3]) { return {c[0], c[1], c[2]}; }
};

TEST_F(Palette, ColourFileEntries) {
    struct Entry {
        const char* value;  // nullptr: no key at all
        std::array<int, 3> expect;
    };
    // The position in this list gives the key: entry i is written as key 16 + i and expected in
    // table[i]. The last value ends in 255 either way, cut to its low byte or first limited to the
    // largest 32-bit integer.
    const Entry entries[] = {
        {"1 2 3", {1, 2, 3}},
        {"300 0 -1", {44, 0, 255}},     // only the low bytes
        {"  7\t8   9 ", {7, 8, 9}},     // any blanks between
        {"1 2 3 4", {9, 9, 9}},         // four numbers: unchanged
        {"1 2", {9, 9, 9}},             // two numbers: unchanged
        {"", {9, 9, 9}},
        {nullptr, {9, 9, 9}},           // missing
        {"99999999999 1 1", {255, 1, 1}},
    };
    std::string text = "[Colors]\n";
    for (size_t i = 0; i < std::size(entries); ++i)
        if (entries[i].value) text += std::to_string(16 + i) + "=" + entries[i].value + "\n";
    // Key 255 belongs to row 255 - 16 = 239, the last of the table; 256 and 15 would fall just
    // outside it.
    text += "255=10 20 30\n256=1 1 1\n15=1 1 1\n";  // keys outside 16-255 are not read
    const std::string path = write("colours.col", text);
    uint8_t table[240][3];
    // Presets each component to 9, so a row the reader leaves alone shows as 9 9 9.
    std::memset(table, 9, sizeof table);
    EXPECT_EQ(read_color_file(path.c_str(), table), 0);
    for (size_t i = 0; i < std::size(entries); ++i)
        EXPECT_EQ(rgb(table[i]), entries[i].expect) << "key " << 16 + i;
    EXPECT_EQ(rgb(table[239]), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(rgb(table[100]), (std::array<int, 3>{9, 9, 9}));
}

TEST_F(Palette, IntegerListsCountWhatTheyDoNotKeep) {
    int32_t v[3] = {-1, -1, -1};
    // The result counts the numbers in the text, not those stored: 4, 5 and 6 fill the array, 7
    // and 8 are only counted. A caller can thus tell a list that is too long from one that fits.
    EXPECT_EQ(parse_int_list(3, "4 5 6 7 8", v), 5);
    EXPECT_EQ(v[2], 6);
    EXPECT_EQ(parse_int_list(3, "x 12", v), 2);  // as atoi reads them
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 12);
    EXPECT_EQ(parse_int_list(3, "", v), 0);
}

TEST_F(Palette, ANewDrawingTakesTheShippedColoursAndTheBaseColours) {
    // The test runs in a folder without a colour file: the program folder's is read.
    EXPECT_EQ(rgb(cur_krd->palette[0]), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(cur_krd->palette[1]), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(rgb(cur_krd->palette[15]), (std::array<int, 3>{192, 192, 192}));
    EXPECT_EQ(rgb(cur_krd->palette[16]), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(cur_krd->palette[17]), (std::array<int, 3>{0, 0, 51}));
    EXPECT_EQ(rgb(cur_krd->palette[231]), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(cur_krd->palette[232]), (std::array<int, 3>{10, 10, 10}));
    EXPECT_EQ(cur_krd->colors[2], RGB(255, 0, 0));
    // 40 - 16 = 24 = 4 x 6 + 0, so green is at step 4 and blue at step 0; with 51 a step, green is
    // 204. Entries 17 (one blue step) and 231 (all at step 5, 255) follow the same rule.
    EXPECT_EQ(cur_krd->colors[40], RGB(0, 204, 0));  // 16 + 6 x 4
    // The drawing's first pen already has colour 1's value, not the template's.
    LOGPEN p{};
    GetObject(GetCurrentObject(cur_krv->dc, OBJ_PEN), sizeof p, &p);
    EXPECT_EQ(p.lopnColor, RGB(0, 255, 0));
    EXPECT_EQ(GetBkMode(cur_krv->dc), TRANSPARENT);
    set_pen_color(1);  // nothing to rebuild: the pen is right already
    draw_line_all_views(0, 10, 50, 10, 1, 0, 0);
    // Window rows count downwards: y = 10 in the drawing is row 140 here.
    EXPECT_EQ(window().at(20, 140), RGB(0, 255, 0));
}

TEST_F(Palette, TheCurrentFolderComesFirst) {
    write("CAD.COL", "[Colors]\n16=1 2 3\n");
    char saved[MAX_PATH];
    GetCurrentDirectory(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectory(folder.string().c_str()));
    krv* v = open_view(0x222, 50, 50);
    // Restored before the assertion, because a failed ASSERT leaves the test at once and the
    // process would stay in a folder that TearDown deletes.
    SetCurrentDirectory(saved);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(rgb(cur_krd->palette[16]), (std::array<int, 3>{1, 2, 3}));
    // The file found first is not completed from the program folder's, which would give 0 0 51
    // here.
    EXPECT_EQ(rgb(cur_krd->palette[17]), (std::array<int, 3>{0, 0, 0}));  // the template's
}

TEST_F(Palette, InstallingBaseColoursRemakesThePenAndBackground) {
    make_copy();
    // Colour 2 is the pen in use, so changing its value below must also replace the pen already
    // selected.
    set_pen_color(2);
    uint8_t base[16][3];
    std::memcpy(base, kDefaultBaseColors, sizeof base);
    base[0][0] = base[0][1] = base[0][2] = 0;  // a black background
    base[2][1] = 200;                          // colour 2 changes
    apply_color_table(base);
    EXPECT_EQ(cur_krd->colors[0], RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(cur_krv->dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(cur_krv->dc2), RGB(0, 0, 0));
    LOGPEN p{};
    GetObject(GetCurrentObject(cur_krv->dc2, OBJ_PEN), sizeof p, &p);
    EXPECT_EQ(p.lopnColor, RGB(255, 200, 0));
    EXPECT_EQ(cur_krd->colors[17], RGB(0, 0, 51));  // the colours from 16 stay
}

TEST_F(Palette, TheColoursDialogWork) {
    colors_work w{};
    // 250 is close enough to the top for the page step to hit the limit of 255; the page down
    // after it then takes off 16, giving 239.
    cur_krd->palette[5][0] = 250;
    app->highlight_color = 7;
    colors_work_init(&w, HDC());
    EXPECT_EQ(w.selected, 1);
    EXPECT_EQ(w.highlight, 7);
    EXPECT_EQ(w.rgb[1], 255);
    colors_work_select(&w, 5);
    EXPECT_EQ(w.rgb[0], 250);
    EXPECT_TRUE(colors_work_scroll(&w, 0, SB_PAGEUP, 0));
    EXPECT_EQ(w.rgb[0], 255);
    EXPECT_TRUE(colors_work_scroll(&w, 0, SB_PAGEDOWN, 0));
    EXPECT_EQ(w.rgb[0], 239);
    EXPECT_TRUE(colors_work_scroll(&w, 0, SB_LINEDOWN, 0));
    EXPECT_EQ(w.rgb[0], 238);
    // The scroll position is the negated component, so -77 means 77.
    EXPECT_TRUE(colors_work_scroll(&w, 1, SB_THUMBTRACK, -77));
    EXPECT_EQ(w.rgb[1], 77);
    EXPECT_TRUE(colors_work_scroll(&w, 2, SB_BOTTOM, 0));
    EXPECT_EQ(w.rgb[2], 255);
    EXPECT_FALSE(colors_work_scroll(&w, 2, 8, 0));  // SB_ENDSCROLL: not handled
    // Typed values wrap where scrolling stops at the limit: 999 - 3 x 256 = 231.
    colors_work_set_component(&w, 2, "999");
    EXPECT_EQ(w.rgb[2], 231);
    EXPECT_EQ(w.exact[5], RGB(238, 77, 231));
    colors_work_set_highlight(&w, "260");
    EXPECT_EQ(w.highlight, 4);
    // Cancel: nothing reaches the drawing.
    colors_work_free_brushes(&w);
    // The work record had green at 77 for this colour; the palette still holds 255.
    EXPECT_EQ(cur_krd->palette[5][1], 255);
    EXPECT_EQ(app->highlight_color, 7);
}

TEST_F(Palette, TheColoursDialogButtonsAndOk) {
    colors_work w{};
    colors_work_init(&w, HDC());
    colors_work_button(&w, 163, nullptr);  // black background, white colours
    EXPECT_EQ(rgb(w.colors[0]), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(w.colors[9]), (std::array<int, 3>{255, 255, 255}));
    colors_work_button(&w, 164, nullptr);
    EXPECT_EQ(rgb(w.colors[0]), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(w.colors[1]), (std::array<int, 3>{0, 0, 0}));
    // Key 3 has two numbers only, so colour 3 keeps the black that button 164 gave it.
    const std::string ini = write("korvelin.ini", "[Colors]\n0=1 2 3\n3=4 5\n4=7 8 9\n");
    colors_work_button(&w, 165, ini.c_str());
    EXPECT_EQ(rgb(w.colors[0]), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(rgb(w.colors[3]), (std::array<int, 3>{0, 0, 0}));  // not three numbers: unchanged
    EXPECT_EQ(rgb(w.colors[4]), (std::array<int, 3>{7, 8, 9}));
    colors_work_button(&w, 157, nullptr);
    EXPECT_EQ(rgb(w.colors[4]), (std::array<int, 3>{0, 0, 255}));
    w.colors[0][0] = 10;
    // The bytes and the packed value of colour 0 are changed together so that they agree when
    // applied: the palette is checked for one, the background for the other.
    w.exact[0] = RGB(10, 255, 255);
    w.highlight = 9;
    // Set before applying, which takes the current colour from the active layer: layer 3 has
    // colour 12.
    cur_settings->active_layer = 3;
    cur_krd->layers[3].color = 12;
    colors_work_apply(&w);
    colors_work_free_brushes(&w);
    EXPECT_EQ(cur_krd->palette[0][0], 10);
    EXPECT_EQ(GetBkColor(cur_krv->dc), RGB(10, 255, 255));
    EXPECT_EQ(app->highlight_color, 9);
    EXPECT_EQ(cur_settings->current_color, 12);  // the current layer's colour
}

TEST_F(Palette, WithoutItsTemplateTheColoursCommandChangesNothing) {
    // No host instance is named here: the template cannot be found and nothing is shown.
    const auto before = std::vector<uint8_t>(&cur_krd->palette[0][0], &cur_krd->palette[0][0] + 768);
    colors_command();
    EXPECT_EQ(std::vector<uint8_t>(&cur_krd->palette[0][0], &cur_krd->palette[0][0] + 768), before);
    EXPECT_EQ(colors_dialog_work, nullptr);
    // So does a dialog opened by its number: its template cannot be found either.
    EXPECT_EQ(KroLaunchDialogBox(29), KRO_ERROR);  // the 3D grid size dialog
}

}  // namespace
