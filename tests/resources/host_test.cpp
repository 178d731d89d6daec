// The host's resources: everything the core library loads from the module KORVELIN by
// name, with the control ids and menu orders it relies on, and keys that leave a drawing
// window its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "kr/resources.h"
#include "kro_constants.h"
#include "win32.h"

namespace {

const kr::ResourceTable* host() {
    const kr::ResourceTable* t = kr::module_resources_by_name("KORVELIN");
    EXPECT_NE(t, nullptr);
    return t;
}

bool has_control(const kr::DialogTemplate* d, uint32_t id, const char* cls) {
    for (uint16_t i = 0; i < d->control_count; ++i)
        if (d->controls[i].id == id && std::strcmp(d->controls[i].class_name, cls) == 0) return true;
    return false;
}

// The command ids of a menu's first popup, in order.
std::vector<int> first_popup_ids(const char* name) {
    const kr::MenuTemplate* m = kr::find_menu(host(), name);
    EXPECT_NE(m, nullptr) << name;
    if (m == nullptr || m->item_count == 0) return {};
    std::vector<int> ids;
    const kr::MenuItem& popup = m->items[0];
    for (uint16_t i = 0; i < popup.item_count; ++i) ids.push_back(popup.items[i].id);
    return ids;
}

void collect_commands(const kr::MenuItem* items, uint16_t count, std::vector<int>& out) {
    for (uint16_t i = 0; i < count; ++i) {
        if (items[i].flags & MF_POPUP) collect_commands(items[i].items, items[i].item_count, out);
        else if (!(items[i].flags & MF_SEPARATOR)) out.push_back(items[i].id);
    }
}

// 2D-only commands are 1000-1799, 3D-only ones 2000-2799.
bool usable_in(int id, bool three_d) {
    return three_d ? !(id >= 1000 && id <= 1799) : !(id >= 2000 && id <= 2799);
}

}  // namespace

TEST(HostResources, EveryDialogWithItsControls) {
    const int kOk = IDOK, kCancel = IDCANCEL;
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> controls;
    } cases[] = {
        {"TITLE", {{113, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"ABOUTBOX", {{1088, "STATIC"}, {1089, "STATIC"}, {1090, "STATIC"}, {1091, "STATIC"}, {kOk, "BUTTON"}}},
        {"OPENABORT", {{400, "STATIC"}, {405, "STATIC"}, {408, "STATIC"}, {kCancel, "BUTTON"}}},
        {"GET_INTEGER", {{401, "EDIT"}, {420, "STATIC"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"GET_STRING", {{10, "STATIC"}, {11, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_ABSXY", {{101, "EDIT"}, {102, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_RELXY", {{101, "EDIT"}, {102, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_POLARXY", {{104, "EDIT"}, {105, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_ABSXYZ", {{101, "EDIT"}, {102, "EDIT"}, {103, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_RELXYZ", {{101, "EDIT"}, {102, "EDIT"}, {103, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_OFFSET", {{101, "EDIT"}, {102, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"COORDINATE_3DOFFSET", {{101, "EDIT"}, {102, "EDIT"}, {103, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"HOME_KEY", {{1024, "BUTTON"}, {1025, "BUTTON"}, {1026, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"STEPSIZEXY", {{101, "EDIT"}, {102, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"STEPSIZEXYZ", {{101, "EDIT"}, {102, "EDIT"}, {103, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"KEYLIST", {{101, "LISTBOX"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"PASSWORD", {{1152, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"FILEOPENEX", {{1039, "BUTTON"}, {1040, "BUTTON"}, {1041, "BUTTON"}, {1042, "BUTTON"}, {1080, "STATIC"}}},
        {"FILESAVEEX", {{1041, "BUTTON"}}},
        {"FILE_FIND", {{1120, "LISTBOX"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"RASTER",
         {{1152, "EDIT"}, {1153, "EDIT"}, {1154, "EDIT"}, {1155, "EDIT"}, {1156, "EDIT"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"LOADFONTEX", {{1120, "LISTBOX"}, {kOk, "BUTTON"}, {kCancel, "BUTTON"}}},
        {"OS_PROPERTIES", {{kOk, "BUTTON"},   {kCancel, "BUTTON"}, {1258, "BUTTON"},  {500, "BUTTON"},  {502, "BUTTON"},
                           {504, "BUTTON"},  {507, "BUTTON"},     {506, "LISTBOX"},  {508, "BUTTON"},  {511, "BUTTON"},
                           {510, "LISTBOX"}, {512, "BUTTON"},     {513, "BUTTON"},   {514, "LISTBOX"}, {515, "BUTTON"},
                           {517, "BUTTON"},  {526, "BUTTON"},     {527, "BUTTON"},   {528, "LISTBOX"}, {529, "BUTTON"},
                           {530, "BUTTON"},  {531, "BUTTON"},     {532, "BUTTON"},   {533, "BUTTON"}}},
        {"OS_PROP_COLOR", {{kOk, "BUTTON"}, {10, "BUTTON"}}},
        {"OS_PROP_COLOR2", {{kOk, "BUTTON"}, {11, "BUTTON"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kr::DialogTemplate* d = kr::find_dialog(host(), c.name);
        ASSERT_NE(d, nullptr);
        for (auto [id, cls] : c.controls) EXPECT_TRUE(has_control(d, id, cls)) << id << " " << cls;
        // Two controls with one id would make the dialog read the wrong one.
        std::set<uint32_t> seen;
        for (uint16_t i = 0; i < d->control_count; ++i)
            if (d->controls[i].id != 0xFFFF) {
                EXPECT_TRUE(seen.insert(d->controls[i].id).second) << d->controls[i].id;
            }
    }
}

TEST(HostResources, RangesOfControls) {
    const kr::ResourceTable* t = host();
    struct Case {
        const char* dialog;
        int first, last;
        const char* cls;
    } cases[] = {
        {"OS_PROPERTIES", 107, 121, "STATIC"},     // swatches of colours 1-15
        {"OS_PROPERTIES", 142, 156, "BUTTON"},     // check boxes of colours 1-15
        {"OS_PROPERTIES", 430, 445, "BUTTON"},     // line styles 0-15
        {"OS_PROP_COLOR", 122, 241, "STATIC"},     // swatches of colours 16-135
        {"OS_PROP_COLOR", 1122, 1241, "BUTTON"},   // check boxes of colours 16-135
        {"OS_PROP_COLOR2", 242, 361, "STATIC"},
        {"OS_PROP_COLOR2", 1242, 1361, "BUTTON"},
        {"LOADFONTEX", 1056, 1060, "BUTTON"},      // the slots
        {"LOADFONTEX", 1153, 1157, "EDIT"},        // their file names
        {"LOADFONTEX", 1092, 1096, "STATIC"},      // their samples
    };
    for (const Case& c : cases) {
        const kr::DialogTemplate* d = kr::find_dialog(t, c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        for (int id = c.first; id <= c.last; ++id) EXPECT_TRUE(has_control(d, id, c.cls)) << c.dialog << " " << id;
    }
    // The colour check boxes carry their colour's number.
    const kr::DialogTemplate* page = kr::find_dialog(t, "OS_PROP_COLOR2");
    for (uint16_t i = 0; i < page->control_count; ++i)
        if (page->controls[i].id >= 1242 && page->controls[i].id <= 1361) {
            EXPECT_EQ(std::to_string(page->controls[i].id - 1106), page->controls[i].text);
        }
}

TEST(HostResources, PaneMenusInTheirOrder) {
    std::vector<int> osl;
    for (int id = 155; id <= 168; ++id) osl.push_back(id);
    EXPECT_EQ(first_popup_ids("OSL"), osl);
    // By 2D snap mode 0-16 (ids 211-225 set the mode pairs, 210 off, 226 automatic).
    EXPECT_EQ(first_popup_ids("SNAP"),
              (std::vector<int>{210, 211, 212, 213, 215, 214, 216, 218, 217, 219, 220, 221, 222, 223, 224, 225, 226}));
    // By 3D snap mode 0-6: off, grid, vertex, intersection, midpoint, node, line.
    EXPECT_EQ(first_popup_ids("SNAP3D"), (std::vector<int>{210, 211, 212, 213, 215, 218, 217}));
    EXPECT_EQ(first_popup_ids("CSYS2D"), (std::vector<int>{200, 201, 202, 203}));
    EXPECT_EQ(first_popup_ids("CSYS3D"), (std::vector<int>{200, 201}));
    EXPECT_EQ(first_popup_ids("LOCKED"), (std::vector<int>{204, 205, 206}));
}

TEST(HostResources, ContextMenus) {
    struct Case {
        const char* name;
        bool three_d;
        std::vector<int> must_have;  // per popup
    } cases[] = {
        {"B2MENUS", false, {IDM_EDIT_DELETE, IDM_EDIT_TEXT_WORDS, IDM_SYMBOL_EXPAND_TOP, IDM_EDIT_ASSOC_MEASURE}},
        {"B2MENUS3D", true, {IDM_EDIT3_DELETE, IDM_EDIT3_FACETYPE, IDM_SYMBOL3_EXPAND_TOP, IDM_EDIT3_DELETE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kr::MenuTemplate* m = kr::find_menu(host(), c.name);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->item_count, 4);  // one popup per group of object kinds
        for (uint16_t p = 0; p < 4; ++p) {
            ASSERT_TRUE(m->items[p].flags & MF_POPUP);
            std::vector<int> ids;
            collect_commands(m->items[p].items, m->items[p].item_count, ids);
            EXPECT_NE(std::find(ids.begin(), ids.end(), c.must_have[p]), ids.end()) << p;
            for (int id : ids) EXPECT_TRUE(usable_in(id, c.three_d)) << id;
        }
    }
    // On a group the core library turns the symbol expand commands into the group ones.
    std::vector<int> symbol;
    const kr::MenuTemplate* m = kr::find_menu(host(), "B2MENUS");
    collect_commands(m->items[2].items, m->items[2].item_count, symbol);
    EXPECT_NE(std::find(symbol.begin(), symbol.end(), IDM_SYMBOL_EXPAND_ALL), symbol.end());
}

TEST(HostResources, AcceleratorsLeaveDrawingKeysAlone) {
    for (const char* name : {"Korvelin_2D", "Korvelin_3D"}) {
        SCOPED_TRACE(name);
        const kr::AccelTable* a = kr::find_accelerators(host(), name);
        ASSERT_NE(a, nullptr);
        bool repeat = false;
        for (uint16_t i = 0; i < a->count; ++i) {
            const kr::AccelEntry& e = a->entries[i];
            SCOPED_TRACE(e.key);
            repeat = repeat || e.cmd == IDM_EDIT_REPEAT;
            EXPECT_TRUE(usable_in(e.cmd, std::strcmp(name, "Korvelin_3D") == 0)) << e.cmd;
            bool modified = e.flags & (FCONTROL | FALT);
            // Plain characters form key commands in a drawing window; F1-F10, the arrows,
            // Home, End, Insert, Delete, Esc and Backspace are its own; Ctrl+D and Ctrl+T
            // start the digitizer.
            EXPECT_TRUE(e.flags & FVIRTKEY);
            if (!modified) {
                EXPECT_TRUE(e.key >= VK_F11 && e.key <= VK_F12);
            }
            EXPECT_FALSE(e.key >= VK_F1 && e.key <= VK_F10);
            EXPECT_FALSE((e.flags & FCONTROL) && (e.key == 'D' || e.key == 'T'));
        }
        EXPECT_TRUE(repeat);
    }
}

TEST(HostResources, IconsAndCursors) {
    for (const char* name : {"KORVELIN", "krchild", "macchild"}) {
        const kr::IconGroup* g = kr::find_icon(host(), name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_FALSE(g->cursor);
        const kr::IconImage* big = kr::icon_best_image(*g, 32, 32);
        const kr::IconImage* small = kr::icon_best_image(*g, 16, 16);
        ASSERT_TRUE(big && small) << name;
        EXPECT_EQ(big->width, 32);
        EXPECT_EQ(small->width, 16);
    }
    struct Case {
        const char* name;
        int hot_x, hot_y;
    } cursors[] = {{"HelpCursor", 0, 0}, {"VoidCursor", 15, 15}};
    for (const Case& c : cursors) {
        const kr::IconGroup* g = kr::find_cursor(host(), c.name);
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_TRUE(g->cursor);
        ASSERT_EQ(g->images.size(), 1u);
        EXPECT_EQ(g->images[0].hotspot_x, c.hot_x);
        EXPECT_EQ(g->images[0].hotspot_y, c.hot_y);
        // The hot spot is on the drawn shape, where the user expects the pick.
        EXPECT_NE(g->images[0].pixels[c.hot_y * g->images[0].width + c.hot_x] >> 24, 0u) << c.name;
    }
}

TEST(HostResources, TitleStrings) {
    const kr::ResourceTable* t = host();
    for (UINT id : {16u, 32u, 48u, 64u, 80u, 96u, 97u}) EXPECT_NE(kr::find_string(t, id), nullptr) << id;
    // The about box shows 48 in eleven characters and 16 and 32 in 51; the title and the
    // about box take the first nine characters of 96.
    EXPECT_LE(std::strlen(kr::find_string(t, 48)), 11u);
    EXPECT_LE(std::strlen(kr::find_string(t, 16)), 51u);
    EXPECT_LE(std::strlen(kr::find_string(t, 32)), 51u);
    EXPECT_EQ(std::string(kr::find_string(t, 96)).substr(0, 9), "Korvelin ");
    // The title reads 97, 98, ... until one is missing: the run must end.
    UINT id = 97;
    while (kr::find_string(t, id)) ++id;
    EXPECT_LT(id, 110u);
}

// The core library finds the host's resources through the instance handle it is given;
// in a test program the program module stands in for the host.
TEST(HostResources, ThroughTheModuleHandle) {
    HINSTANCE host_module = GetModuleHandle(NULL);
    ASSERT_TRUE(host_module);
    EXPECT_EQ(kr::module_resources(host_module), host());
    EXPECT_EQ(GetModuleHandle("KORVELIN"), host_module);

    char buf[64];
    ASSERT_GT(LoadString(host_module, 96, buf, sizeof buf), 9);
    EXPECT_EQ(std::string(buf).substr(0, 9), "Korvelin ");
    EXPECT_EQ(LoadString(host_module, 95, buf, sizeof buf), 0);

    for (auto [name, type] : {std::pair{"TITLE", RT_DIALOG}, {"B2MENUS", RT_MENU}, {"Korvelin_2D", RT_ACCELERATOR},
                              {"KORVELIN", RT_GROUP_ICON}, {"VoidCursor", RT_GROUP_CURSOR}})
        EXPECT_TRUE(FindResource(host_module, name, type)) << name;
    EXPECT_FALSE(FindResource(host_module, "TITLE", RT_MENU));

    // An icon's bytes through the Win32 calls are its .ico file.
    HRSRC icon = FindResource(host_module, "krchild", RT_GROUP_ICON);
    DWORD size = SizeofResource(host_module, icon);
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(host_module, icon)));
    ASSERT_NE(bytes, nullptr);
    kr::IconGroup g;
    std::string error;
    EXPECT_TRUE(kr::decode_icon_file(bytes, size, &g, &error)) << error;

    // A library module without resources has none.
    HMODULE lib = LoadLibrary("LUMERK.DLL");
    ASSERT_TRUE(lib);
    EXPECT_EQ(kr::module_resources(lib), nullptr);
    EXPECT_FALSE(FindResource(lib, "TITLE", RT_DIALOG));
    FreeLibrary(lib);
}
