// The menu items that need a selection: enabled while the current drawing has one,
// greyed while it has none.
#include <vector>

#include "shell/dispatch.h"
#include "core/drawing_records.h"
#include "store/osl.h"
#include "quillan.h"
#include "win32.h"
#include "ole/ole_commands.h"

namespace {

constexpr int16_t kNeedSelection[] = {
    1120, 1167, 1168, 1169, 1170, 1130, 1131, 1132, 1133, 1140, 1141, 1142, 1147, 1107, 1110, 1111,
    1113, 1114, 1115, 1220, 1164, 1165, 1830, 1831, 1109, 1112, 1160, 1093, 1171, 1180, 1184, 1163,
    1089, 1090, 2080, 2110, 2111, 2112, 2113, 2114, 2115, 2062, 2090, 2068, 2100, 2065, 2101, 2066,
    2180, 2120, 2067, 2064, 2124, 2140, 175,  174,  176,  181,  182,  1240,
};
// The attribute commands need a selection and an attribute database.
constexpr int16_t kNeedAttributes[] = {2162, 2163, 2164, 2165, 2161, 1217, 1227, 1228, 1211, 1208, 1210};

}  // namespace

void menu_enable_selection_cmds(int16_t empty) {
    if (!app->view_has_focus) return;
    const bool database = cur_settings != nullptr && cur_settings->db_name[0] != '\0';
    std::vector<int16_t> ids, flags;
    for (int16_t id : kNeedSelection) {
        ids.push_back(id);
        flags.push_back(empty ? 0 : 1);
    }
    for (int16_t id : kNeedAttributes) {
        ids.push_back(id);
        flags.push_back(!empty && database ? 1 : 0);
    }
    ids.push_back(-1);
    flags.push_back(0);
    CTbrUpdateMenuBarEnabled(ids.data(), flags.data());
}

void menus_selection_refresh() {
    if (!app->selection_changed) return;
    ole_object_menu_refresh();
    const bool empty = cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0;
    if (empty) app->pick_control = 0;
    // The items are sent only while a view has the focus; until one has, the change stays
    // pending, so that a new drawing's menus do not offer its selection commands live.
    if (!app->view_has_focus) return;
    app->selection_changed = 0;
    menu_enable_selection_cmds(empty ? 1 : 0);
}
