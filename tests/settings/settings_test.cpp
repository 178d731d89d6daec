/*
 * Checks how INI text becomes settings and how settings become INI text again. Reading fills the
 * global app record and the templates for settings, drawing and view; the current drawing takes
 * the values over when the last argument of ini_read_settings is 1. Writing goes the other way:
 * the templates first take the current drawing's values, then the file is made. Because these
 * records are global, the table tests put the defaults back before each case. The remaining tests
 * cover finding the INI file, resolving folders, switching files and the layer defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/drawing_records.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "settings_fixture.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports
#include "store/layer_file.h"

namespace {

// Adds the step the table tests repeat: put the text into a scratch file and read it with the last
// argument at 0, so that no open drawing is needed.
class Settings : public SettingsTest {
protected:
    // Reads an INI file holding the given lines.
    void read_ini(const std::string& text, int16_t startup = 0) {
        // The same scratch file is overwritten on every call, so a case sees its own lines and
        // none of an earlier case.
        const std::string file = path("read.ini");
        write(file, text);
        ini_read_settings(file.c_str(), startup, 0);
    }
};

// One row of the read table. The check in holds runs after the read, so it has to look at the live
// records and not at values taken while the table was built; name labels a failure.
struct ReadCase {
    const char* name;
    std::string ini;
    std::function<bool()> holds;
};

TEST_F(Settings, ReadTable) {
    // References and not copies: the lambdas below capture them while the table is built, but look
    // through them only after the defaults are reset and the case's file is read.
    const settings_record& s = settings_template;
    const krd& d = krd_template;
    // Long enough for the reader to refuse it as a folder; Sym3 then still holds the program
    // folder.
    const std::string sixty(60, 'x');
    // Each row pairs INI text with the state it must leave. Some values depend on others:
    // Weight=0.5 with PntScalPerUnit=2048 is stored as 0.5 * 2048 = 1024. With MacroLibs=0 0 1 1
    // the active folder 1 is off, so the first one that is on, index 2, takes its place. With all
    // SymbolLibs at 0, the first is switched on and made active, whatever ActiveSymLib says.
    const std::vector<ReadCase> cases = {
        {"KeyInputLen above 80 gives 3", "[System]\nKeyInputLen=100\n", [] { return app->key_input_len == 3; }},
        {"KeyInputLen below 2 gives 3", "[System]\nKeyInputLen=1\n", [] { return app->key_input_len == 3; }},
        {"KeyInputLen in range", "[System]\nKeyInputLen=50\n", [] { return app->key_input_len == 50; }},
        {"relative polar, any case", "[System]\nCoordinateSystem=relative polar\n",
         [&] { return s.coord_system == 2 && s.coord_units == 1; }},
        {"polar alone is absolute polar", "[System]\nCoordinateSystem=Polar\n",
         [&] { return s.coord_system == 3 && s.coord_units == 0; }},
        {"relative cartesian", "[System]\nCoordinateSystem=RELATIVE CARTESIAN\n",
         [&] { return s.coord_system == 1 && s.coord_units == 1; }},
        {"OpenFileType DWG in capitals", "[System]\nOpenFileType=DWG\n", [] { return app->open_file_type == 1; }},
        {"OpenFileType outside the list", "[System]\nOpenFileType=xyz\n", [] { return app->open_file_type == -1; }},
        {"a 60-character folder is ignored", "[Path]\nSym3=" + sixty + "\n",
         [] { return std::strcmp(app->symbol_folders[3], app->program_folder) == 0; }},
        {"2DGridX of three numbers changes three spacings",
         "[Grid]\n2DGridX=10 20 30\n",
         [&] {
             // The first index is the preset, the second the axis. Three numbers set x of presets
             // 0 to 2; preset 3 keeps its default x of 8192, and y of preset 0 stays at 1024.
             return s.grid2d_presets[0][0] == 10 && s.grid2d_presets[1][0] == 20 && s.grid2d_presets[2][0] == 30 &&
                    s.grid2d_presets[3][0] == 8192 && s.grid2d_presets[0][1] == 1024;
         }},
        {"ACTGRID reaches the view", "[Grid]\nACTGRID=100 200\nGridOffset=5 6\n",
         [&] {
             // One key feeds two records: the active grid goes to the settings template and also
             // to the view template, and the two must agree.
             return s.grid_x == 100 && s.grid_y == 200 && krv_template.grid_x == 100 && krv_template.grid_offset_y == 6;
         }},
        {"RightMouseMenu ACTIVATE", "[System]\nRightMouseMenu=Activate\n", [] { return app->right_mouse_menu == 3; }},
        {"RightMouseMenu OFF", "[System]\nRightMouseMenu=off\n", [] { return app->right_mouse_menu == 0; }},
        {"RightMouseMenu other", "[System]\nRightMouseMenu=maybe\n", [] { return app->right_mouse_menu == 1; }},
        {"all SymbolLibs off switches folder 1 on",
         "[System]\nSymbolLibs=0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nActiveSymLib=5\n",
         [&] { return s.symbol_folder_search[0] == 1 && s.symbol_folder == 0; }},
        {"an inactive folder gives way to the first one on",
         "[System]\nMacroLibs=0 0 1 1\nActiveMacroLib=1\n", [&] { return s.macro_folder == 2; }},
        {"XYMaxSize", "[System]\nXYMaxSize=5000 6000\n",
         [&] { return d.max_x == 5000 && d.max_y == 6000 && d.min_x == -5000 && d.min_y == -6000; }},
        {"ReferenceFileIncrement below 1", "[System]\nReferenceFileIncrement=0\n",
         [] { return app->reference_file_increment == 1; }},
        {"ScrollBy negative is ignored", "[System]\nScrollBy=-3\n", [&] { return d.scroll_step == 5; }},
        {"Weight in points", "[System]\nPntScalPerUnit=2048\nWeight=0.5\n",
         [&] { return s.points_per_unit == 2048 && s.default_weight == 1024.0; }},
        {"PaperScale", "[System]\nPaperScale=1:48\n", [&] { return s.drawing_scale == 48.0; }},
        {"a PaperScale that is no scale", "[System]\nPaperScale=wide\n", [&] { return s.drawing_scale == 1.0; }},
        {"PaperUnits", "[System]\nPaperUnits=CMETER\n", [&] { return s.paper_units == 5; }},
        {"NodeType", "[System]\nNodeType=KRO_NODE_SQUARES\n", [&] { return s.node_type == 3; }},
        {"DisplayOrder", "[System]\nDisplayOrder=backward\n",
         [] { return app->display_order == DISPLAY_ORDER_BACKWARD; }},
        {"ForceAssociativeNodes", "[System]\nForceAssociativeNodes=yes\n", [&] { return s.force_assoc_nodes == 1; }},
        {"a switch is ON in any case", "[System]\nOslBar=on\nBitmap=no\n",
         [] { return app->selection_bar_visible == 1 && app->bitmap_redraw == 0; }},
        {"an empty value leaves the default", "[System]\nHighlightColor=\nCursorColor=\n",
         [&] { return app->highlight_color == 3 && s.cursor_color == 3; }},
        {"a text without digits reads 0", "[System]\nGridColor=blue\n", [&] { return s.grid_color == 0; }},
        {"ScreenUnit with feet and inches is the display format", "[System]\nScreenUnit=3\n",
         [&] { return s.display_format == 3; }},
        {"a digitizer name that is no plain name is refused", "[System]\nDigitizer=../evil\n",
         [] { return app->digitizer_name[0] == '\0'; }},
        {"colours go to the application and the drawing template", "[Colors]\n3=1 2 3\n",
         [&] {
             // The colour key is used directly as the index, so 3= fills entry 3. The components
             // are kept separately in base_colors and palette, and once more packed by RGB in
             // colors; a change to one form has to reach the others.
             return app->base_colors[3][0] == 1 && app->base_colors[3][2] == 3 && d.palette[3][1] == 2 &&
                    d.colors[3] == RGB(1, 2, 3);
         }},
        {"3D grids", "[3DGrid2]\nSpacing=7 8 9\nAxis=2\n[ActGrid3D]\nOrigin=1 2 3\nDisplay=0\n",
         [&] {
             // The section number is one above the array index, so [3DGrid2] fills grids3d[1]. The
             // active grid has slot 10 of the same array, and its origin and display switch go to
             // the view template as well.
             return s.grids3d[1].spacing.z == 9 && s.grids3d[1].minor_axis == 2 && s.grids3d[10].origin.y == 2 &&
                    krv_template.grid3d.origin.z == 3 && krv_template.grid3d_display == 0;
         }},
        {"fonts and line styles", "[Font]\n2=OTHER.FNT\n[Linestype]\n16=DASH\n",
         [&] {
             // Font and line style keys count from one, unlike the colour keys: 2= lands in
             // font_names[1] and 16= in line_style_names[15].
             return std::strcmp(s.font_names[1], "OTHER.FNT") == 0 && std::strcmp(s.line_style_names[15], "DASH") == 0;
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a value set by one case would still stand in the next, and the cases that
        // expect an ignored key to leave the default would depend on their place in the table.
        settings_defaults_reset();
        read_ini(c.ini);
        EXPECT_TRUE(c.holds());
    }
}

// These cases read with startup set to 1. They check the limits on what is taken: a MaxDefDwg of
// 12 is cut to 9, while -2 is ignored and leaves 4; the user id abcd is cut to abc, while ../ is
// refused whole and leaves both id fields empty.
TEST_F(Settings, StartupKeys) {
    struct Case {
        const char* name;
        const char* ini;
        std::function<bool()> holds;
    };
    const std::vector<Case> cases = {
        {"MaxDefDwg above 9", "[System]\nMaxDefDwg=12\n", [] { return app->max_def_dwg == 9; }},
        {"MaxDefDwg negative is ignored", "[System]\nMaxDefDwg=-2\n", [] { return app->max_def_dwg == 4; }},
        {"the user id is three characters", "[System]\nUserID=abcd\n",
         [] { return std::strcmp(app->user_id, "abc") == 0 && std::strcmp(app->ini_user_id, "abc") == 0; }},
        {"a user id that could steer a path is refused", "[System]\nUserID=../\n",
         [] { return app->user_id[0] == '\0' && app->ini_user_id[0] == '\0'; }},
        {"plot logging needs a log path", "[System]\nPlotLogging=On\n", [] { return app->plot_logging == 0; }},
        {"plot logging on by default with a log path", "[Files]\nPlotLogPath=/tmp/PLOT.LOG\n",
         [] { return app->plot_logging == 1; }},
        {"the default drawing list stops at the first missing key",
         "[System]\nMaxDefDwg=3\n[Def Dwg]\ndefdwg1=A.zrd\ndefdwg2=b.dwg\ndefdwg4=d.zrd\n",
         [] {
             // Keys 1, 2 and 4 are given with room for three entries. Reading stops at the missing
             // defdwg3, so d.zrd does not enter although a place is free, and the list keeps the
             // order of the file.
             return app->defdwg_count == 2 && std::strcmp(defdwg_entry(0), "A.zrd") == 0 &&
                    std::strcmp(defdwg_entry(1), "b.dwg") == 0;
         }},
        {"the font folder is resolved", "[Path]\nFont=FONTS\n",
         [] { return std::string(app->fonts_folder) == std::string(app->program_folder) + "/FONTS"; }},
        {"a font missing from the font folder becomes CAD.FNT", "[Font]\n3=NOSUCH.FNT\n",
         [] { return std::strcmp(settings_template.font_names[2], "CAD.FNT") == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_defaults_reset();
        // The drawing list and the user id are cleared by hand as well. Otherwise the abc of one
        // case would still be there when the next one expects a refused id to leave the field
        // empty.
        mem_release(app->defdwg_list);
        app->user_id[0] = '\0';
        read_ini(c.ini, 1);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(Settings, ReadingAppliesToTheCurrentDrawingOnlyWhenAsked) {
    ASSERT_NE(open_new_drawing(), nullptr);
    const std::string file = path("apply.ini");
    write(file, "[System]\nGridColor=9\nNestedSnap=ON\nAttributeDisplay=ON\n[Linestype]\n2=phantom\n");
    ini_read_settings(file.c_str(), 0, 0);
    EXPECT_EQ(settings_template.grid_color, 9);
    // With the last argument at 0 the template has the new colour 9 while the open drawing keeps
    // its 2.
    EXPECT_EQ(cur_settings->grid_color, 2);
    EXPECT_EQ(cur_krd->nested_snap, 0);
    // The attribute display is the current drawing's own setting.
    EXPECT_EQ(cur_settings->attribute_display, 1);
    // The same file again, now with the last argument at 1, so the values go on from the templates
    // into the open drawing.
    ini_read_settings(file.c_str(), 0, 1);
    EXPECT_EQ(cur_settings->grid_color, 9);
    EXPECT_EQ(cur_krd->nested_snap, 1);
    // A changed line style is loaded into the drawing's slot under its upper-case name.
    EXPECT_STREQ(cur_settings->line_style_names[1], "PHANTOM");
    // Reading also makes the file the current INI, the one ini_write_settings takes foreign
    // sections from.
    EXPECT_STREQ(app->ini_path, file.c_str());
}

// A round trip: values are set in the current drawing and in app, written out, wiped by closing
// the drawings and resetting the defaults, then read back. The values chosen should differ from
// the defaults, since a key lost by the writer or the reader shows up only as a default coming
// back.
TEST_F(Settings, WriteThenReadBack) {
    ASSERT_NE(open_new_drawing(), nullptr);
    settings_record& s = *cur_settings;
    s.coord_system = 2;
    s.coord_units = 1;
    s.grid_x = 4096;
    s.grid2d_presets[9][1] = 777;
    s.grids3d[4].extent.z = 12345;
    s.grids3d[10].minor_axis = 2;
    s.points_per_unit = 2048;
    // The weight is stored multiplied by points_per_unit: 0.25 * 2048 = 512. The file has it as
    // 0.2500, and reading multiplies again, so it returns as 512 only if PntScalPerUnit makes the
    // trip too.
    s.default_weight = 0.25 * 2048;
    s.drawing_scale = 48;
    s.paper_units = 5;
    s.node_type = 2;
    s.force_assoc_nodes = 1;
    s.symbol_folder_search[2] = 1;
    std::strcpy(s.font_names[4], "CAD.FNT");
    std::strcpy(s.line_style_names[5], "DASHDOT");
    cur_krd->palette[6][0] = 17;
    cur_krd->max_x = 500000;
    cur_krd->scroll_positions = 42;
    app->right_mouse_menu = 3;
    app->display_order = DISPLAY_ORDER_FORWARD;
    app->open_file_type = 2;
    app->key_input_len = 12;
    app->edit_properties[4] = 1;
    app->default_layer_color = 7;
    std::strcpy(app->ini_user_id, "kr7");
    app->max_def_dwg = 6;

    const std::string file = path("round.ini");
    // Queued before the call, because the box takes its answer from the queue while
    // ini_write_settings is still running.
    answer(IDNO);  // no toolbar layout file
    ASSERT_EQ(ini_write_settings(file.c_str()), 0);
    EXPECT_EQ(last_box().text, "Create a ToolBar File?");
    EXPECT_EQ(ctbr_record::ini_updated(), file);
    const std::string text = read(file);
    EXPECT_NE(text.find("RightMouseMenu=ACTIVATE"), std::string::npos);
    EXPECT_NE(text.find("CoordinateSystem=RELATIVE POLAR"), std::string::npos);
    EXPECT_NE(text.find("Weight=0.2500"), std::string::npos);
    // Only grid_x was changed above; the second number is the y spacing the drawing already had.
    EXPECT_NE(text.find("ActGrid=4096 24576"), std::string::npos);
    EXPECT_NE(text.find("2DGridx="), std::string::npos);
    // The templates took the current drawing's values.
    EXPECT_EQ(settings_template.grid_x, 4096);

    // Both steps are needed before reading back, or the values checked below could be left over
    // from the write, which has just copied them into the templates.
    close_all_drawings();
    settings_defaults_reset();
    // Read with startup set, as in the StartupKeys cases, because the user id and MaxDefDwg are
    // among the values checked.
    ini_read_settings(file.c_str(), 1, 0);
    const settings_record& t = settings_template;
    EXPECT_EQ(t.coord_system, 2);
    EXPECT_EQ(t.coord_units, 1);
    EXPECT_EQ(t.grid_x, 4096);
    EXPECT_EQ(t.grid2d_presets[9][1], 777);
    EXPECT_EQ(t.grids3d[4].extent.z, 12345);
    EXPECT_EQ(t.grids3d[10].minor_axis, 2);
    EXPECT_EQ(t.points_per_unit, 2048);
    EXPECT_DOUBLE_EQ(t.default_weight, 512.0);
    EXPECT_DOUBLE_EQ(t.drawing_scale, 48.0);
    EXPECT_EQ(t.paper_units, 5);
    EXPECT_EQ(t.node_type, 2);
    EXPECT_EQ(t.force_assoc_nodes, 1);
    EXPECT_EQ(t.symbol_folder_search[2], 1);
    EXPECT_STREQ(t.line_style_names[5], "DASHDOT");
    EXPECT_EQ(krd_template.palette[6][0], 17);
    EXPECT_EQ(krd_template.max_x, 500000);
    EXPECT_EQ(krd_template.scroll_positions, 42);
    EXPECT_EQ(app->right_mouse_menu, 3);
    EXPECT_EQ(app->display_order, DISPLAY_ORDER_FORWARD);
    EXPECT_EQ(app->open_file_type, 2);
    EXPECT_EQ(app->key_input_len, 12);
    EXPECT_EQ(app->edit_properties[4], 1);
    EXPECT_EQ(app->default_layer_color, 7);
    // The id was put into ini_user_id, which is the field that gets written; reading at startup
    // brings it back in user_id.
    EXPECT_STREQ(app->user_id, "kr7");
    EXPECT_EQ(app->max_def_dwg, 6);
    // Folders were written as resolved and read back the same.
    EXPECT_STREQ(app->fonts_folder, (std::string(app->program_folder) + "/FONTS").c_str());
}

// Sections the settings code does not write itself, such as [Printer PDF], must survive a save.
// Three targets are tried: another file, the current file under a different letter case, and a
// save whose source file is missing.
TEST_F(Settings, WritingKeepsTheSectionsOfTheCurrentFile) {
    const std::string current = home_ + "/korvelin.ini";
    ASSERT_EQ(system(("mkdir -p '" + home_ + "'").c_str()), 0);
    write(current, "[Printer PDF]\nPaper=A4\n[System]\nUndo=0\n");
    ini_read_settings(current.c_str(), 0, 0);
    EXPECT_EQ(app->undo_switch, 0);

    // Into another file: the current file's sections come along.
    const std::string other = path("other.ini");
    // A target that already exists is replaced and not merged: its own [Stale] section is gone
    // afterwards.
    write(other, "[Stale]\nx=1\n");
    answer(IDNO);
    ASSERT_EQ(ini_write_settings(other.c_str()), 0);
    std::string text = read(other);
    EXPECT_NE(text.find("[Printer PDF]"), std::string::npos);
    EXPECT_EQ(text.find("[Stale]"), std::string::npos);

    // Into the current file, whatever the letter case of its name: no copy onto itself,
    // the foreign section stays once.
    const std::string same = home_ + "/KORVELIN.INI";
    answer(IDYES);
    ASSERT_EQ(ini_write_settings(same.c_str()), 0);
    text = read(current);
    // The first and the last occurrence being at the same place shows that the section was not
    // doubled.
    EXPECT_EQ(text.find("[Printer PDF]"), text.rfind("[Printer PDF]"));
    EXPECT_NE(text.find("Undo=0"), std::string::npos);
    // Yes to the toolbar question saves the layout beside the INI file, under the name as passed
    // in, with .tbf in place of its extension.
    EXPECT_EQ(ctbr_record::saved_layout(), home_ + "/KORVELIN.tbf");

    // A current file that cannot be copied: the disk error, nothing written.
    std::strcpy(app->ini_path, path("gone.ini").c_str());
    // One answer is enough here: the save stops at the failed copy, before the toolbar question,
    // so the error box is the only one to open.
    answer(IDOK);
    EXPECT_EQ(ini_write_settings(path("never.ini").c_str()), -99);
    EXPECT_EQ(last_box().text, "Disk/memory error");
    EXPECT_FALSE(exists(path("never.ini")));
}

// A first start in two steps. settings_locate_load finds no INI, warns and loads the shipped
// values; ini_create_default, called separately, then writes the user's own file. A second start
// must find that file without a warning.
TEST_F(Settings, MissingIniIsMadeFromTheShippedDefault) {
    answer(IDOK);
    EXPECT_EQ(settings_locate_load(), 1);
    EXPECT_EQ(last_box().caption, "KORVELIN");
    EXPECT_EQ(last_box().text, "WARNING: Unable to find KORVELIN.INI, new file created.");
    EXPECT_EQ(last_box().type & MB_SYSTEMMODAL, static_cast<UINT>(MB_SYSTEMMODAL));
    // The path stays empty after the shipped values are loaded, so they do not become the current
    // INI; the path is set only once ini_create_default has made the file.
    EXPECT_STREQ(app->ini_path, "");
    // The shipped values: what the program writes goes below the per-user folder.
    EXPECT_STREQ(app->temp_folder, (home_ + "/tmp").c_str());
    EXPECT_STREQ(app->work_folder, (home_ + "/work").c_str());
    EXPECT_STREQ(app->drawing_folder, (home_ + "/drawings").c_str());

    // ini_create_default opens a box too, answered here with No.
    answer(IDNO);
    ini_create_default();
    const std::string made = home_ + "/korvelin.ini";
    EXPECT_STREQ(app->ini_path, made.c_str());
    const std::string text = read(made);
    EXPECT_NE(text.find("[3rd Party (korvelin.ini)]"), std::string::npos);
    EXPECT_NE(text.find("TempFile=" + home_ + "/tmp"), std::string::npos);
    EXPECT_NE(text.find("KeyInputLen=3"), std::string::npos);

    // The next start finds it.
    app->ini_path[0] = '\0';
    // The count is taken before the second start, so an unchanged count afterwards proves that the
    // warning did not come up again.
    const size_t boxes = box_count();
    EXPECT_EQ(settings_locate_load(), 1);
    EXPECT_EQ(box_count(), boxes);
    EXPECT_STREQ(app->ini_path, made.c_str());
}

TEST_F(Settings, RegistryNamesTheFolderOfTheIni) {
    const std::string folder = path("shared");
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    write(folder + "/korvelin.ini", "[System]\nHighlightColor=9\n");
    write(folder + "/korvelin.tbf", "layout");
    HKEY key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\M Q R\\KORVELIN\\10.0", 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "IniPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                            static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(settings_locate_load(), 1);
    EXPECT_STREQ(app->ini_path, (folder + "/korvelin.ini").c_str());
    EXPECT_EQ(app->highlight_color, 9);
    EXPECT_EQ(ctbr_record::loaded_layout(), folder + "/korvelin.tbf");
}

TEST_F(Settings, PathResolve) {
    // Has to come before program_folder is copied, since most of the expected results are built
    // from it.
    program_dir_init();
    const std::string program = app->program_folder;
    ASSERT_EQ(system(("mkdir -p '" + dir_ + "/abs' '" + program + "/FONTS'").c_str()), 0);
    // Only the leading and the last separator become backslashes; those inside dir_ stay as they
    // are, so the case also covers a path that mixes both kinds.
    const std::string backslashed = "\\" + dir_.substr(1) + "\\abs";
    struct Case {
        std::string in, out;
    };
    // The fallback is the program folder: empty text, a missing folder and a server path all end
    // there. A variable counts only as a whole name, so $KORVELIN_HOMEWORK is not read as
    // $KORVELIN_HOME followed by WORK. A missing folder below $KORVELIN_HOME is created, whereas
    // NOSUCH is not.
    const std::vector<Case> cases = {
        {".", program},
        {"", program},
        {"FONTS", program + "/FONTS"},
        {".\\FONTS", program + "/FONTS"},
        {"NOSUCH", program},                        // a folder that does not exist
        {dir_ + "/abs", dir_ + "/abs"},             // absolute folders stay as they are
        {backslashed, backslashed},                 // in either separator
        {"\\\\server\\share\\cad", program},        // not the program folder prefixed to it
        {"FONTS/../FONTS", program + "/FONTS"},     // ".." counts from the program folder
        {"$KORVELIN_HOME/work", home_ + "/work"},  // made when missing
        {"$KORVELIN_HOMEWORK", program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // path_resolve writes its result over its input, so it gets a writable buffer of full path
        // size and not the case's own string.
        char folder[kPathSize];
        str_copy_n(folder, c.in.c_str(), sizeof folder);
        path_resolve(folder);
        EXPECT_EQ(std::string(folder), c.out);
    }
}

TEST_F(Settings, LoadSettingsFileAndSwitchIni) {
    ASSERT_NE(open_new_drawing(), nullptr);
    answer(IDOK);
    EXPECT_EQ(settings_load_file(path("none.ini").c_str(), 1), -99);
    EXPECT_EQ(last_box().caption, "Cannot load");
    EXPECT_EQ(last_box().text, path("none.ini"));

    const std::string file = path("load.ini");
    write(file, "[System]\nGridColor=6\nTrapFactor=7\nOslBar=ON\n[Font]\n1=NOSUCH.FNT\n");
    write(path("load.tbf"), "layout");
    // The one box expected is the question about the toolbar file. Yes loads load.tbf, which has
    // the INI file's name and folder.
    answer(IDYES);
    EXPECT_EQ(settings_load_file(file.c_str(), 1), 0);
    EXPECT_EQ(last_box().text, "Load a ToolBar File?");
    EXPECT_EQ(ctbr_record::loaded_layout(), path("load.tbf"));
    EXPECT_EQ(cur_settings->grid_color, 6);
    EXPECT_EQ(app->pick_aperture, 7);
    EXPECT_EQ(ctbr_record::selection_bar_visible(), 1);
    // NOSUCH.FNT cannot be found, so the drawing gets CAD.FNT in its place.
    EXPECT_STREQ(cur_settings->font_names[0], "CAD.FNT");

    // Switching to another program INI file of the INI folder.
    EXPECT_EQ(ini_switch("nosuch.ini"), -99);
    ASSERT_EQ(system(("mkdir -p '" + home_ + "'").c_str()), 0);
    write(home_ + "/second.ini", "[System]\nCursorType=2\n[3rd Party (korvelin.ini)]\nSurvey = survey 2D\n");
    std::strcpy(app->ini_path, (home_ + "/korvelin.ini").c_str());
    // Only the last part of the name counts: the folder C:\elsewhere is dropped, and second.ini is
    // found in the INI folder.
    EXPECT_EQ(ini_switch("C:\\elsewhere\\second.ini"), 0);
    EXPECT_STREQ(app->ini_path, (home_ + "/second.ini").c_str());
    EXPECT_EQ(app->cursor_type, 2);
    // The one line in the 3rd Party section makes one add-on menu.
    EXPECT_EQ(app->addon_menu_count, 1);
    EXPECT_EQ(ctbr_record::current_ini(), home_ + "/second.ini");
}

// Values other than the defaults are put in first, so that a call that does nothing is noticed.
// Layer names are built from the index, from Layer 3 to Layer 255. The current colour also goes
// back, from 9 to 1, although it is kept in cur_settings and the call is given only the krd.
TEST_F(Settings, LayerDefaults) {
    ASSERT_NE(open_new_drawing(), nullptr);
    cur_settings->current_color = 9;
    std::strcpy(cur_krd->layer_names[3], "walls");
    cur_krd->layers[3].color = 4;
    layers_default_names(cur_krd);
    EXPECT_STREQ(cur_krd->layer_names[3], "Layer 3");
    EXPECT_STREQ(cur_krd->layer_names[255], "Layer 255");
    EXPECT_EQ(cur_krd->layers[3].color, 0);
    EXPECT_EQ(cur_krd->layers[3].style, -1);
    EXPECT_EQ(cur_krd->layers[3].visible, 1);
    EXPECT_EQ(cur_settings->current_color, 1);
}

}  // namespace
