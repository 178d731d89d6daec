// The menu bands' state: the 2D/3D switch, the checked and enabled commands, the mail
// commands and the File menu's send item.
#include "shell/menus.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "api/api_edit.h"
#include "files/mail.h"
#include "core/recording.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "attributes/propfilter_file.h"
#include "attributes/attribute_commands.h"
#include "shell/addon_menus.h"
#include "shell/defdwg.h"
#include "shell/dispatch.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "ole/ole_commands.h"
#include "store/undo.h"

namespace {

// Ids and flags collected for one CTbrUpdateMenuBar* call.
struct MenuFlags {
    // The two lists run in parallel: flags[i] belongs to ids[i], so both must grow together.
    std::vector<int16_t> ids, flags;
    void add(int16_t id, bool on) {
        ids.push_back(id);
        flags.push_back(on ? 1 : 0);
    }
    // The toolbar call gets no count, so an entry with id -1 closes the list. That entry stays in
    // the lists afterwards, which is why a MenuFlags is filled and sent once.
    void send_checked() {
        ids.push_back(-1);
        flags.push_back(0);
        CTbrUpdateMenuBarChecked(ids.data(), flags.data());
    }
    void send_enabled() {
        ids.push_back(-1);
        flags.push_back(0);
        CTbrUpdateMenuBarEnabled(ids.data(), flags.data());
    }
};


}  // namespace

// The add-on items, accelerators and default drawing entries are put in order first, and the last
// call switches to the band of the mode.
void menus_switch_2d3d(int16_t mode) {
    const auto* items = static_cast<const addon_menu_item*>(app->addon_menu_items);
    for (int i = 0; items && i < app->addon_menu_count; ++i) {
        // Deleting by id before adding keeps a repeated switch from listing the same add-on twice.
        // A null item array skips the loop.
        CTbrDeleteMenuEntry(kAddonPopup, items[i].id);
        CTbrAddNewMenuEntry(kAddonPopup, items[i].mode, items[i].id, items[i].text);
    }
    mapi_menu_state();
    if (app->drawing_menus_greyed) macro_menu_switch(1);
    menu_accelerators_load(mode);
    // While defdwg_menu_on is 0 there is nothing to remove. Once it is set, every further switch
    // takes the old entries out before building them again.
    if (app->defdwg_menu_on) defdwg_menu_remove();
    app->defdwg_menu_on = 1;
    defdwg_menu_build();
    menu_update_state();
    menu_enable_selection_cmds(1);
    ole_link_menu_refresh();
    CTbrSwitchMenu(mode);
}

// The list goes out in a call of its own. When menus_update_state runs this after its own enabled
// list, this one decides the ids that both contain: 677, 678, 679 and 1844.
void menu_enable_group(int16_t flag) {
    MenuFlags m;
    for (int16_t id : {677, 673, 1845, 1846, 678, 679, 1844}) m.add(id, flag != 0);
    m.send_enabled();
}

// Collects all check marks and sends them in one call, then does the same for the enabled
// commands. Drawing, settings and view may each be null; the ids that depend on a missing one are
// left out, so this call does not change them.
void menus_update_state() {
    MenuFlags checked;
    const krd* d = cur_krd;
    const settings_record* s = cur_settings;
    if (d != nullptr) {
        checked.add(404, d->draw_all_views != 0);
        // The sense is turned round here: 650 is checked while text_redraw is 0.
        checked.add(650, d->text_redraw == 0);
        if (s != nullptr) {
            checked.add(644, s->attribute_hidden != 0);
            checked.add(645, s->attribute_only != 0);
            // References on (1), off (0) or visible (2): the one that holds is checked.
            checked.add(660, s->ref_mode == 1);
            checked.add(661, s->ref_mode == 0);
            checked.add(662, s->ref_mode == 2);
        }
        // The symbol redraw mode checks one of 640-643; mode 4 checks both 642 and 643.
        const int16_t mode = d->symbol_redraw;
        // Mode 1 checks 641 and sends 640, 642 and 643 unchecked. A mode outside 0 to 4 sends none
        // of the four.
        if (mode >= 0 && mode <= 4) {
            for (int16_t id = 640; id <= 643; ++id) {
                const bool on = (mode < 4 && id == 640 + mode) || (mode == 4 && (id == 642 || id == 643));
                checked.add(id, on);
            }
        }
    }
    checked.add(675, macro_rec.verbose != 0);
    checked.add(576, app->selection_flash > 0);
    checked.add(573, app->scroll_bars_on != 0);
    checked.add(405, app->selection_bar_visible != 0);
    checked.add(406, CTbrToolbarSwitch() != 0);
    checked.add(574, app->bitmap_redraw != 0);
    checked.add(670, macro_rec.saved != 0);
    if (cur_krv != nullptr) {
        checked.add(575, d != nullptr && d->paper_space != 0);
        if (app->mode_3d) checked.add(561, s != nullptr && s->grid3d_filter != 0);
        else checked.add(521, cur_krv->grid2d_display != 0);
        // The 3D grid of the view: on (1), off (0) or its axes only (2).
        checked.add(721, cur_krv->grid3d_display == 1);
        checked.add(722, cur_krv->grid3d_display == 0);
        checked.add(723, cur_krv->grid3d_display == 2);
    }
    checked.send_checked();

    // Without a view the check marks are already sent, but the enabled list and the undo menu are
    // not touched. Only the macro file commands are greyed, and only while macro_rec.saved is set.
    if (cur_krv == nullptr) {
        if (macro_rec.saved) menu_enable_group(0);
        return;
    }
    MenuFlags enabled;
    if (app->macro_menus_on) {
        macro_menu_switch(0);
    } else {
        // A macro window and a drawing window enable opposite sets: 678, 679 and 1844 for the
        // first, 672 and 677 for the second.
        const bool editor = cur_krv->macro_window != 0;
        for (int16_t id : {678, 679, 1844}) enabled.add(id, editor);
        for (int16_t id : {672, 677}) enabled.add(id, !editor);
    }
    const bool database = s != nullptr && s->db_name[0] != '\0';
    enabled.add(1850, attrdb_can_sql() != KRO_OK && database);
    const bool digitizer = app->digitizer_name[0] != '\0';
    // In 2D, 2203 is live when either of its two commands 1841 and 1842 is. In 3D, 1842 is greyed,
    // 2203 follows the digitizer name alone and 1841 is not sent.
    if (app->mode_3d == 0) {
        const bool utility = app->digitizer_poll_state != 0;
        enabled.add(1842, utility);
        enabled.add(1841, digitizer);
        enabled.add(2203, utility || digitizer);
    } else {
        enabled.add(1842, false);
        enabled.add(2203, digitizer);
    }
    enabled.send_enabled();
    // While recording, the macro file commands stay greyed, also those enabled above.
    if (macro_rec.saved) menu_enable_group(0);
    undo_update_menu();
}

// Send Active, Send All and their menu are live wherever a send can go: the outbox or
// the mail program the user's settings name (the mail library's own rules).
void mapi_menu_state() {
    const bool can_send = mail_can_send();
    MenuFlags m;
    for (int16_t id : {172, 1814, 1815}) m.add(id, can_send);
    m.send_enabled();
}

void menus_send_title() {
    // The four bytes beyond kPathSize leave room for the three dots and the terminator after a
    // path of full length. With neither a macro window nor a drawing the item reads just "...".
    char text[kPathSize + 4] = "";
    if (cur_krv != nullptr && cur_krv->macro_window) str_copy_n(text, macro_window_source(cur_krv), kPathSize);
    else if (cur_krd != nullptr) str_copy_n(text, cur_krd->file_name, kPathSize);
    std::strcat(text, "...");
    CTbrModifyMenuEntry(172, 1814, text);
}

// The 3D kinds are listed one by one because they are not simply the 2D kind plus 100: 102 shares
// submenu 1 with kind 5, while kind 2 has none.
int context_menu_submenu(int16_t kind) {
    switch (kind) {
        case 1: case 3: case 4: case 8: case 15: case 101: case 108:
            return 0;
        case 5: case 102:
            return 1;
        case 6: case 7: case 106: case 107:
            return 2;
        case 12: case 14: case 112:
            return 3;
        default:
            return -1;
    }
}

// The group commands lie four above the symbol ones: 1110 becomes 1114 for kind 7, and 2065
// becomes 2069 for kind 107. Other values pass unchanged, also the 0 of a dismissed menu.
int16_t context_menu_command(int16_t kind, int16_t chosen) {
    if (kind == 7 && (chosen == 1110 || chosen == 1111)) return static_cast<int16_t>(chosen + 4);
    if (kind == 107 && (chosen == 2065 || chosen == 2066)) return static_cast<int16_t>(chosen + 4);
    return chosen;
}


namespace {
// The menus answer the menu notices of the areas below the shell.
struct notices_registration {
    // Runs during static initialisation, before the program's main function. The functions are
    // given by position, so their order must match the members of menu_notices.
    notices_registration() {
        menu_notices_set(menu_notices{menus_update_state, menus_switch_2d3d, menus_send_title, menus_context_menu,
                                      menus_selection_refresh, [](char* path) { defdwg_add(path, 0); },
                                      defdwg_menu_entries_clear});
    }
} registration;
}  // namespace
