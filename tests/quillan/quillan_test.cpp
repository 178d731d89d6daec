#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "kr/files.h"
#include "lumerk.h"
#include "quillan_fixture.h"

std::vector<int> g_commands;
std::vector<int> g_status_clicks;
std::vector<std::string> g_macros;

// The core library's handlers, in the test program's place.
extern "C" int32_t KroProcessStatusMacroCommand(int16_t tool) {
    g_status_clicks.push_back(tool);
    return 0;
}
extern "C" int32_t KroRunMacro(const char* path) {
    g_macros.push_back(path ? path : "");
    return 0;
}

namespace {

LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND) {
        g_commands.push_back(LOWORD(wparam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

HWND QuillanTest::make_frame() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_proc;
        wc.lpszClassName = "QuillanTestFrame";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindow("QuillanTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, HWND(), HMENU(), HINSTANCE(),
                        nullptr);
}

namespace {

TEST_F(QuillanTest, TokenReaderKeepsQuotedSeparators) {
    char text[] = "  ENTRIES=5, \"a, b = c\" IDM_EXIT \"open";
    tbr.token_next = nullptr;
    std::vector<std::string> tokens;
    for (char* t = tbr_next_token(text); t; t = tbr_next_token(nullptr)) tokens.push_back(t);
    // A quote without its end is no token.
    EXPECT_EQ(tokens, (std::vector<std::string>{"ENTRIES", "5", "\"a, b = c", "IDM_EXIT"}));
}

TEST_F(QuillanTest, CommandNames) {
    EXPECT_EQ(CTbrGetIDMValue("IDM_EXIT"), 1203);
    EXPECT_EQ(CTbrGetIDMValue("idm_exit"), 1203);
    EXPECT_EQ(CTbrGetIDMValue("IDM_GRID_DISPLAY"), 521);
    EXPECT_EQ(CTbrGetIDMValue("IDM_WINDOWLIST"), 199);
    EXPECT_EQ(CTbrGetIDMValue("IDM_POINT"), 155);
    EXPECT_EQ(CTbrGetIDMValue("IDM_NO_SUCH"), -1);
}

TEST_F(QuillanTest, FirstBuildMakesTheBandsOnce) {
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    EXPECT_EQ(CTbrToolbarHandle(), 1);
    EXPECT_EQ(box_count(), 0u);
    // Menu records: bands follow the file, pop-ups know their depth and parent.
    EXPECT_EQ(tbr.menu_style, 2);
    EXPECT_EQ(control().menu_style(), 2);
    const std::string send = popup_band(172);
    ASSERT_FALSE(send.empty());
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        if (tbr.menus[i].id != 172) continue;
        EXPECT_EQ(tbr.menus[i].level, 2);
        EXPECT_EQ(control().band(tbr.menus[i].parent)->name, popup_band(170));
    }
    // The first pop-up tool takes id 8800, the separator after two pop-ups 8802.
    EXPECT_EQ(control().band(tbr.menu_band_2d)->tools[0].id, 8800);
    const tbar::Band& file = band(popup_band(170));
    ASSERT_EQ(file.tools.size(), 6u);
    EXPECT_EQ(file.tools[2].style, tbar::kSeparator);
    EXPECT_EQ(file.tools[2].id, 8801);
    EXPECT_EQ(file.tools[3].popup, send);
    EXPECT_EQ(file.tools[4].id, 1203);  // lower-case name
    EXPECT_EQ(band(send).tools[0].caption, "&Active, drawing=1");
    // Status and macro bars and the three tool bars.
    EXPECT_EQ(band("STATUS BAR").tools.size(), 17u);
    EXPECT_EQ(band("MACRO BAR").tools.size(), 8u);
    EXPECT_GE(tbr.first_bar_band, 1);
    EXPECT_EQ(tbr.bar_count, 3);
    EXPECT_EQ(control().band(tbr.selection_band)->name, "SELECTION");
    // The 2D bar and the 2D menu show.
    EXPECT_TRUE(band("BAR  1").visible);
    EXPECT_FALSE(band("BAR  2").visible);
    EXPECT_TRUE(band("MENU 2D").visible);
    const int bands = control().band_count();
    EXPECT_EQ(CTbrToolbarDisplay(101), 1);
    EXPECT_EQ(control().band_count(), bands);
    EXPECT_EQ(CTbrToolbarDisplay(104), 3);
    // The same definition again builds nothing.
    EXPECT_EQ(CTbrToolbarDisplay(102), 3);
}

TEST_F(QuillanTest, ToolBarsFromTheDefinition) {
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    const tbar::Band& draw = band("BAR  1");
    ASSERT_EQ(draw.tools.size(), 4u);
    EXPECT_EQ(draw.caption, "Draw");
    EXPECT_EQ(draw.tools[0].id, 1000);
    EXPECT_EQ(draw.tools[2].style, tbar::kSeparator);
    EXPECT_EQ(draw.tools[2].description, "gap");
    EXPECT_EQ(control().tool(0)->style, tbar::kButton);  // the gap's source is left a button
    EXPECT_EQ(draw.tools[3].id, 571);
    EXPECT_EQ(draw.mode, 1);
    EXPECT_EQ(band("BAR  2").mode, 2);
    // A macro box: id 8000 + its index, the macro's name upper-cased, run when asked.
    const tbar::Tool* run = control().tool(3);
    EXPECT_EQ(run->id, 8003);
    EXPECT_EQ(run->flags & 4, 4);
    EXPECT_EQ(CTbrRunToolbarMacro(8003), 1);
    EXPECT_EQ(g_macros, (std::vector<std::string>{"RUN.ZMX"}));
    EXPECT_EQ(CTbrRunToolbarMacro(1000), 3);
    // The switch follows the mode; switched off it changes nothing.
    app->mode_3d = 1;
    EXPECT_EQ(CTbrChangeToolbar(), 1);
    EXPECT_TRUE(band("BAR  2").visible);
    EXPECT_FALSE(band("BAR  1").visible);
    CTbrSetToolbarSwitch(0);
    app->mode_3d = 0;
    EXPECT_EQ(CTbrChangeToolbar(), 1);
    EXPECT_TRUE(band("BAR  2").visible);
    EXPECT_EQ(CTbrToolbarHide(), 1);
    EXPECT_FALSE(band("BAR  2").visible);
}

struct DefinitionCase {
    const char* name;
    std::string section;
    int32_t message;  // the message shown, 0 none
};

TEST_F(QuillanTest, FaultsOfTheDefinition) {
    const std::vector<DefinitionCase> cases = {
        {"no boxes, whatever the bars", "BoxCount=0\nBarCount=1\n", 1018},
        {"one bar", "BoxCount=1\nBarCount=1\n", 1019},
        {"a bar is missing", "BoxCount=1\nBarCount=2\nBar1=2D 1\n1=IDM_EXIT\n", 1021},
        {"a box number out of range", "BoxCount=1\nBarCount=2\nBar1=2D 2\nBar2=3D 1\n1=IDM_EXIT\n", 1020},
        {"only 2D bars", "BoxCount=1\nBarCount=2\nBar1=2D 1\nBar2=2d 1\n1=IDM_EXIT\n", 1022},
        {"a box is missing", "BoxCount=2\nBarCount=2\nBar1=2D 1\nBar2=3D 2\n1=IDM_EXIT\n", 1023},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTbrToolbarClose();
        write("k.ini", "[Tool Bar]\n" + c.section);
        kr::message_box_log_clear();
        answer(IDOK);
        EXPECT_EQ(CTbrToolbarDisplay(101), 3);
        ASSERT_EQ(box_count(), 1u);
        EXPECT_EQ(last_box_text(), get_string(c.message));
        // The menus and the status bar are there all the same.
        EXPECT_GE(tbr.status_band, 1);
        EXPECT_EQ(CTbrUpdateStatusBar(9901, "ready"), 1);
    }
}

TEST_F(QuillanTest, LongBarLinesAreBounded) {
    // 70 boxes on one bar: the record holds 66 entries; the rest is dropped with a message.
    std::string bar = "Bar1=2D";
    std::string boxes;
    for (int i = 1; i <= 70; ++i) {
        bar += " 1";
        boxes += std::to_string(i) + "=IDM_EXIT\n";
    }
    write("k.ini", "[Tool Bar]\nBoxCount=70\nBarCount=2\n" + bar + "\nBar2=3D 1\n" + boxes);
    answer(IDOK);
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    EXPECT_EQ(tbr.bars[0].count, 66);
    EXPECT_EQ(tbr.bars[0].entries[66], -1);
    ASSERT_EQ(box_count(), 1u);
    EXPECT_NE(last_box_text().find("too many buttons"), std::string::npos);
    EXPECT_EQ(band("BAR  1").tools.size(), 66u);
}

TEST_F(QuillanTest, MenuFileFaultsFallBackToTheBuiltInMenus) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"ENTRIES 0\nMENU 2D\n", 4407},
        {"MENU 2D \"x\"\n", 4407},
        // More records than announced, and nesting deeper than the band stack.
        {"ENTRIES 3\nMENU 2D BEGIN MENUITEM \"a\" IDM_EXIT MENUITEM \"b\" IDM_EXIT END\n", 4407},
        {"ENTRIES 90\nMENU 2D BEGIN" + [] {
             std::string s;
             for (int i = 0; i < 12; ++i) s += " POPUP \"p\" BEGIN";
             for (int i = 0; i < 12; ++i) s += " END";
             return s;
         }() + " END\n", 4407},
        {"", 4406},
        // Well formed, but no menu bar for 2D mode, the mode the frame starts in.
        {"ENTRIES 10\nMENU 3D BEGIN POPUP \"&File\" IDM_FILE_MENU BEGIN MENUITEM \"E&xit\" IDM_EXIT END END\n", 4409},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        CTbrToolbarClose();
        if (message == 4406) std::remove(path("KORVELIN.MNU").c_str());
        else write("KORVELIN.MNU", text);
        kr::message_box_log_clear();
        answer(IDOK);
        EXPECT_EQ(CTbrToolbarDisplay(101), 1);
        ASSERT_EQ(box_count(), 1u);
        std::string said = get_string(message == 4409 ? 4407 : message);
        if (message == 4409) said += get_string(4409);
        EXPECT_EQ(last_box_text(), said);
        // The shipped menus stand in: File has Exit.
        EXPECT_EQ(band(popup_band(170)).tools.back().id, 1203);
    }
}

TEST_F(QuillanTest, LongMenuFilesAreReadWhole) {
    // ENTRIES 8 gives a buffer of 640 bytes; the file is longer and still read to its end.
    std::string text = "ENTRIES 8\nMENU 2D BEGIN POPUP \"&File\" IDM_FILE_MENU BEGIN\n";
    text += std::string(700, ' ');
    text += "MENUITEM \"E&xit\" IDM_EXIT\nEND END\n";
    write("KORVELIN.MNU", text);
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    EXPECT_EQ(box_count(), 0u);
    EXPECT_EQ(band(popup_band(170)).tools.at(0).id, 1203);
}

TEST_F(QuillanTest, ClicksReachTheCoreLibrary) {
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    tbar::Tool none, pane, item;
    none.id = 0;
    pane.id = 9915;
    item.id = 1000;
    const int before = control().prepared();
    tbr_on_tool_click(none);
    EXPECT_EQ(control().prepared(), before + 1);
    EXPECT_TRUE(g_commands.empty());
    tbr_on_tool_click(pane);
    tbr_on_tool_click(item);
    EXPECT_EQ(g_status_clicks, (std::vector<int>{9915}));
    EXPECT_EQ(g_commands, (std::vector<int>{1000}));
    // A press on the line tool of the bar, as the mouse gives it.
    control().press(tbr.first_bar_band, 0);
    EXPECT_EQ(g_commands, (std::vector<int>{1000, 1000}));
}

TEST_F(QuillanTest, MenuUpdates) {
    const int16_t ids[] = {1203, -1}, off[] = {0};
    EXPECT_EQ(CTbrUpdateMenuBarEnabled(ids, off), 0);  // no menu records yet
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    control().reset_counts();
    // A list that begins with -1 changes nothing but redraws both menu bars.
    const int16_t empty[] = {-1};
    EXPECT_EQ(CTbrUpdateMenuBarEnabled(empty, off), 1);
    EXPECT_EQ(control().redraws(tbr.menu_band_2d), 1);
    EXPECT_EQ(control().redraws(tbr.menu_band_3d), 1);
    EXPECT_EQ(CTbrUpdateMenuBarEnabled(ids, off), 1);
    for (const tbar::Tool& t : band(popup_band(170)).tools) {
        if (t.id == 1203) {
            EXPECT_FALSE(t.enabled);
        }
    }
    const int16_t on[] = {1};
    EXPECT_EQ(CTbrUpdateMenuBarChecked(ids, on), 1);
    EXPECT_TRUE(tool(popup_band(170), "E&xit")->checked);
    EXPECT_EQ(CTbrUpdateMenuBarEnabled(ids, on), 1);
    // Data: an empty text and id 0 change nothing yet redraw.
    control().reset_counts();
    EXPECT_EQ(CTbrUpdateMenuBarData(1800, 0, ""), 1);
    EXPECT_EQ(control().redraws(control().find_band(popup_band(170))), 1);
    EXPECT_EQ(CTbrUpdateMenuBarData(1800, 1801, "Fresh"), 1);
    EXPECT_EQ(tool(popup_band(170), "Fresh")->id, 1801);
    // Entries: occurrence 1 is the 3D File menu; a second add renames.
    EXPECT_EQ(CTbrAddNewMenuEntry(170, 1, 1820, "one.zrd"), 1);
    EXPECT_EQ(CTbrAddNewMenuEntry(170, 1, 1820, "two.zrd"), 1);
    std::vector<int> found;  // entries 1820 in the File menus, 2D first
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        if (tbr.menus[i].type != 3 || tbr.menus[i].id != 170) continue;
        int n = 0;
        for (const tbar::Tool& t : control().band(tbr.menus[i].band)->tools) n += t.id == 1820;
        found.push_back(n);
    }
    const int found_2d = found.at(0), found_3d = found.at(1);
    EXPECT_EQ(found_2d, 0);
    EXPECT_EQ(found_3d, 1);
    EXPECT_EQ(CTbrModifyMenuEntry(170, 1820, "three.zrd"), 1);
    control().reset_counts();
    EXPECT_EQ(CTbrDeleteMenuEntry(999, 1820), 1);  // no such pop-up: nothing redrawn
    int redrawn = 0;
    for (int b = 0; b < control().band_count(); ++b) redrawn += control().redraws(b);
    EXPECT_EQ(redrawn, 0);
    EXPECT_EQ(CTbrDeleteMenuEntry(170, 1820), 1);
    // The macro switch greys the File entries above Exit only, and View's own tool.
    EXPECT_EQ(CTbrSwitchMacroMenu(0), 1);
    const tbar::Band& file = band(popup_band(170));
    EXPECT_FALSE(file.tools[0].enabled);
    EXPECT_TRUE(file.tools[4].enabled);  // Exit
    EXPECT_TRUE(file.tools[5].enabled);  // below Exit
    EXPECT_FALSE(control().band(tbr.menu_band_2d)->tools[1].enabled);  // View
    EXPECT_EQ(CTbrSwitchMacroMenu(1), 1);
    EXPECT_TRUE(file.tools[0].enabled);
    // The menu bars of the modes.
    EXPECT_EQ(CTbrSwitchMenu(1), 1);
    EXPECT_TRUE(band("MENU 3D").visible);
    EXPECT_FALSE(band("MENU 2D").visible);
}

TEST_F(QuillanTest, StatusMacroAndSelectionBars) {
    EXPECT_EQ(CTbrUpdateStatusBar(9901, "x"), 0);  // before the first build
    EXPECT_EQ(CTbrUpdateMacroBarVisible(1), 0);
    EXPECT_EQ(CTbrUpdateSelectionBarVisible(1), 0);
    write("k.ini", std::string("[System]\nStatusColor=off\n") + kTestBars);
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    EXPECT_EQ(CTbrUpdateStatusBar(9901, ""), 1);
    const tbar::Band& status = band("STATUS BAR");
    EXPECT_EQ(status.tools[0].caption, "   ");
    EXPECT_EQ(CTbrUpdateStatusBar(9907, "Task"), 1);
    EXPECT_EQ(status.tools[7].caption, "Task");
    EXPECT_EQ(status.tools[7].id, 9907);
    EXPECT_EQ(CTbrUpdateStatusColor(7, 0x00FF00), 1);
    EXPECT_EQ(status.tools[15].caption, "7");
    EXPECT_EQ(CTbrUpdateStatusBar(9999, "x"), 0);
    // The macro bar: an upper-case copy, the caller's text untouched; nine ids at most.
    const char* text = "break...";
    EXPECT_EQ(CTbrUpdateMacroBarText(9930, text), 1);
    EXPECT_STREQ(text, "break...");
    EXPECT_EQ(band("MACRO BAR").tools[0].caption, "BREAK...");
    int16_t ids[13], flags[13];
    for (int i = 0; i < 12; ++i) {
        ids[i] = static_cast<int16_t>(9930 + i % 8);
        flags[i] = static_cast<int16_t>(i < 8 ? 0 : 1);
    }
    ids[12] = -1;
    EXPECT_EQ(CTbrUpdateMacroBarEnabled(ids, flags), 1);
    EXPECT_TRUE(band("MACRO BAR").tools[0].enabled);   // the ninth id, 9930, enabled it again
    EXPECT_FALSE(band("MACRO BAR").tools[1].enabled);  // the tenth (9931) is past the nine
    // Selection bar: box, gap, box takes flags 1 and 2.
    const int16_t sel[] = {0, 1};
    EXPECT_EQ(CTbrUpdateSelectionToolEnable(sel), 1);
    EXPECT_FALSE(band("SELECTION").tools[0].enabled);
    EXPECT_TRUE(band("SELECTION").tools[2].enabled);
    EXPECT_EQ(CTbrUpdateSelectionToolState(1002), 1);
    EXPECT_FALSE(band("SELECTION").tools[0].checked);
    EXPECT_TRUE(band("SELECTION").tools[2].checked);
    EXPECT_EQ(CTbrUpdateSelectionBarVisible(1), 1);
    EXPECT_TRUE(band("SELECTION").visible);
}

// Every status pane holds what it shows: the colour swatch stays inside its pane, off the
// coordinate mode beside it, and no pane runs into the next one.
TEST_F(QuillanTest, StatusPanesHoldWhatTheyShow) {
    write("k.ini", std::string("[System]\n") + kTestBars);
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    CTbrUpdateStatusBar(9908, "Scl:1000.000");
    CTbrUpdateStatusBar(9914, "ABS");
    CTbrUpdateStatusColor(3, 0x00FF00);
    const tbar::Band& status = band("STATUS BAR");
    const tbar::Tool& swatch = status.tools[15];
    ASSERT_FALSE(swatch.picture.empty());
    std::vector<RECT> rects;
    for (int i = 0; i < static_cast<int>(status.tools.size()); ++i) {
        if (status.tools[static_cast<size_t>(i)].style == tbar::kSeparator) continue;
        rects.push_back(control().tool_rect(tbr.status_band, i));
    }
    ASSERT_EQ(rects.size(), 16u);
    for (size_t i = 1; i < rects.size(); ++i) EXPECT_LE(rects[i - 1].right, rects[i].left) << "pane " << i;
    const RECT colour = control().tool_rect(tbr.status_band, 15);
    EXPECT_GE(colour.right - colour.left, swatch.picture.width + 2);
    // The longest scale text fits its pane as well as "Prompt" text does in the first.
    const RECT scale = control().tool_rect(tbr.status_band, 8);
    EXPECT_GE(scale.right - scale.left, 12 * 5);
}

TEST_F(QuillanTest, LayoutSavedAndLoaded) {
    ASSERT_EQ(CTbrToolbarDisplay(101), 1);
    CTbrUpdateStatusBar(9907, "kept");
    const std::string layout = path("k.tbf");
    CTbrSaveToolbars(layout.c_str());
    std::vector<std::string> names;
    for (int i = 0; i < control().band_count(); ++i) names.push_back(control().band(i)->name);
    const int tools = control().tool_count();
    // Every tool's picture, pixel for pixel (the layout keeps 24 bits of each).
    auto pictures = [this] {
        std::vector<uint32_t> all;
        for (int i = 0; i < control().band_count(); ++i)
            for (const tbar::Tool& t : control().band(i)->tools) {
                all.push_back(static_cast<uint32_t>(t.picture.width));
                for (uint32_t v : t.picture.pixels) all.push_back(v & 0xFFFFFF);
            }
        return all;
    };
    const std::vector<uint32_t> drawn = pictures();
    ASSERT_GT(drawn.size(), static_cast<size_t>(tools));  // some tools have pictures
    CTbrToolbarClose();
    CTbrLoadToolbars(layout.c_str());
    EXPECT_EQ(CTbrToolbarHandle(), 1);
    std::vector<std::string> loaded;
    for (int i = 0; i < control().band_count(); ++i) loaded.push_back(control().band(i)->name);
    EXPECT_EQ(loaded, names);
    EXPECT_EQ(control().tool_count(), tools);
    EXPECT_TRUE(pictures() == drawn);
    EXPECT_EQ(band("STATUS BAR").tools[7].caption, "kept");
    EXPECT_EQ(tbr.bars[0].mode, kMode2D);
    EXPECT_EQ(tbr.bars[1].mode, kMode3D);
    EXPECT_EQ(tbr.bars[2].mode, 0);
    EXPECT_EQ(CTbrRunToolbarMacro(8003), 1);  // the macro tool came back with its tag
    // Saved again as it was loaded, the file is left alone (written at every exit); a
    // change is written.
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = read(layout);
    const uint64_t rewrites = kr::rewrite_count();
    CTbrSaveToolbars(layout.c_str());
    EXPECT_EQ(kr::rewrite_count(), rewrites);
    CTbrUpdateStatusBar(9907, "changed");
    CTbrSaveToolbars(layout.c_str());
    EXPECT_EQ(kr::rewrite_count(), rewrites + 1);
    EXPECT_NE(read(layout), saved);
    CTbrUpdateStatusBar(9907, "kept");
    CTbrSaveToolbars(layout.c_str());
    EXPECT_EQ(read(layout), saved);
    // A first build after the load does nothing; a new definition adds its bars behind.
    const int bands = control().band_count();
    EXPECT_EQ(CTbrToolbarDisplay(101), 1);
    EXPECT_EQ(control().band_count(), bands);
    // A damaged layout is refused with a message and changes nothing.
    write("bad.tbf", "KRVBANDS 1\nband\tx\n");
    answer(IDOK);
    CTbrLoadToolbars(path("bad.tbf").c_str());
    EXPECT_EQ(box_count(), 1u);
    EXPECT_EQ(control().band_count(), bands);
}

}  // namespace
