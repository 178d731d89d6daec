#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "shell/defdwg.h"
#include "core/menus.h"
#include "settings_fixture.h"

namespace {

class DefDwg : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        app->max_def_dwg = 4;
        defdwg_alloc();
        app->defdwg_menu_on = 1;
        std::strcpy(app->drawing_folder, "/plans");
    }
    static void add(const std::string& name, int16_t from_ini = 0) {
        char path[kPathSize];
        str_copy_n(path, name.c_str(), sizeof path);
        defdwg_add(path, from_ini);
    }
    static std::vector<std::string> list() {
        std::vector<std::string> out;
        for (int i = 0; i < app->defdwg_count; ++i) out.push_back(defdwg_entry(i));
        return out;
    }
    // The texts of the File menu's entries, in id order.
    static std::vector<std::string> menu() {
        std::vector<std::string> out;
        for (int16_t id = kDefDwgFirstId; id < kDefDwgFirstId + kDefDwgMax; ++id)
            for (const auto& e : ctbr_record::popup_entries(kDefDwgMenu))
                if (e.id == id) out.push_back(e.text);
        return out;
    }
};

TEST_F(DefDwg, NewestFirst) {
    for (const char* name : {"/plans/A.ZRD", "/plans/b.dwg", "/plans/c.dxf"}) add(name);
    EXPECT_EQ(list(), (std::vector<std::string>{"/plans/c.dxf", "/plans/b.dwg", "/plans/A.ZRD"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"&1 c.dxf", "&2 b.dwg", "&3 A.ZRD"}));

    // An entry already listed (here entry 3) moves to the top; the length stays.
    add("/plans/A.ZRD");
    EXPECT_EQ(list(), (std::vector<std::string>{"/plans/A.ZRD", "/plans/c.dxf", "/plans/b.dwg"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"&1 A.ZRD", "&2 c.dxf", "&3 b.dwg"}));

    // A full list of four drops its last entry for a new name; drawings outside the
    // drawing folder show their folder.
    add("/plans/d.zrd");
    add("/other/e.zrd");
    EXPECT_EQ(list(), (std::vector<std::string>{"/other/e.zrd", "/plans/d.zrd", "/plans/A.ZRD", "/plans/c.dxf"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"&1 /other/e.zrd", "&2 d.zrd", "&3 A.ZRD", "&4 c.dxf"}));
}

TEST_F(DefDwg, OnlyDrawingNamesEnter) {
    for (const char* name : {"a.zr", ".zrd", "plan.sym", "plan.zrdx", "notes.txt"}) add(name);
    EXPECT_TRUE(list().empty());
    add("p.zrd");
    EXPECT_EQ(list(), (std::vector<std::string>{"p.zrd"}));

    // Read from the INI file, names are appended while the list is not full.
    add("x.zrd", 1);
    add("p.zrd", 1);
    EXPECT_EQ(list(), (std::vector<std::string>{"p.zrd", "x.zrd"}));
}

TEST_F(DefDwg, ZeroLengthSwitchesTheListOff) {
    app->max_def_dwg = 0;
    add("/plans/a.zrd");
    EXPECT_TRUE(list().empty());
    std::strcpy(app->ini_path, path("k.ini").c_str());
    defdwg_save();
    const std::string text = read(path("k.ini"));
    EXPECT_NE(text.find("MaxDefDwg=0"), std::string::npos);
    EXPECT_EQ(text.find("defdwg1"), std::string::npos);
}

TEST_F(DefDwg, MissingFileCanBeRemoved) {
    write(path("kept.zrd"), "x");
    const std::string kept = path("kept.zrd");
    add(path("kept.zrd"));
    add(path("gone.zrd"));
    ASSERT_EQ(list().size(), 2u);

    answer(IDNO);
    EXPECT_EQ(defdwg_load(kDefDwgFirstId), -99);
    EXPECT_EQ(last_box().text, "File does not exist: " + path("gone.zrd") + "\n      Remove from list?");
    EXPECT_EQ(list().size(), 2u);

    answer(IDYES);
    EXPECT_EQ(defdwg_load(kDefDwgFirstId), -99);
    EXPECT_EQ(list(), (std::vector<std::string>{kept}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"&1 " + kept}));

    // An entry number past the list.
    answer(IDOK);
    EXPECT_EQ(defdwg_load(kDefDwgFirstId + 3), -99);
    EXPECT_EQ(last_box().text, "defdwg_load, invalid drawing number");

    // An existing file goes to the loader, which refuses what is no drawing.
    EXPECT_EQ(defdwg_load(kDefDwgFirstId), -99);
    EXPECT_EQ(kr::transcript_pane_text(9901), "Loading file: " + kept);
}

// The list names a drawing as spelled on disk, in any folder and with an extension in
// any case: where a folder holds both "Plan.ZRD" and "plan.zrd" they are two drawings,
// and the entry of each reaches the loader under its own name.
TEST_F(DefDwg, NamesAreKeptAsSpelledOnDisk) {
    const std::string folder = path("Site Plans");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string upper_ext = folder + "/Plan.ZRD";
    const std::string lower_ext = folder + "/plan.zrd";
    write(upper_ext, "x");
    write(lower_ext, "y");
    add(upper_ext);
    add(lower_ext);
    add(folder + "/Survey.DXF");
    EXPECT_EQ(list(), (std::vector<std::string>{folder + "/Survey.DXF", lower_ext, upper_ext}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"&1 " + folder + "/Survey.DXF", "&2 " + lower_ext, "&3 " + upper_ext}));

    // The loader refuses these files as no drawings; what counts is the name it was given.
    answer(IDOK);
    EXPECT_EQ(defdwg_load(kDefDwgFirstId + 2), -99);
    EXPECT_EQ(kr::transcript_pane_text(9901), "Loading file: " + upper_ext);
    EXPECT_EQ(defdwg_load(kDefDwgFirstId + 1), -99);
    EXPECT_EQ(kr::transcript_pane_text(9901), "Loading file: " + lower_ext);
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(DefDwg, SavedIntoTheIni) {
    std::strcpy(app->ini_path, path("k.ini").c_str());
    write(path("k.ini"), "[Def Dwg]\ndefdwg1=old1.zrd\ndefdwg2=old2.zrd\ndefdwg3=old3.zrd\n");
    add("/plans/new.zrd");
    app->max_def_dwg = 5;
    defdwg_save();
    const std::string text = read(path("k.ini"));
    EXPECT_NE(text.find("defdwg1=/plans/new.zrd"), std::string::npos);
    EXPECT_EQ(text.find("old"), std::string::npos);
    EXPECT_NE(text.find("MaxDefDwg=5"), std::string::npos);
    EXPECT_EQ(app->defdwg_list, nullptr);
}

TEST_F(DefDwg, LoweredLengthShortensTheMenu) {
    for (const char* name : {"a.zrd", "b.zrd", "c.zrd", "d.zrd"}) add(name);
    app->max_def_dwg = 2;
    defdwg_menu_clear();
    EXPECT_EQ(list(), (std::vector<std::string>{"d.zrd", "c.zrd"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"&1 d.zrd", "&2 c.zrd"}));
}

}  // namespace
