// Changes to the menus while the program runs: greyed and checked commands, renamed and
// renumbered items, user entries in pop-ups, the 2D/3D menu bars and the menus greyed
// while a macro runs. A menu record's parent band and position address its tool; a
// pop-up record's own band holds the pop-up's tools.
#include "quillan.h"
#include "tbr_state.h"

namespace {

// Gives null when the band is gone or the position is outside it, so callers test the result. The
// pointer leads into the band's tool vector and must not be kept while tools are added or removed.
tbar::Tool* record_tool(const menu_record& r) {
    tbar::Band* b = tbr_control().band(r.parent);
    if (b == nullptr || r.position < 0 || r.position >= static_cast<int>(b->tools.size())) return nullptr;
    return &b->tools[static_cast<size_t>(r.position)];
}

void redraw_menu_bars() {
    tbar::Control& c = tbr_control();
    if (tbr.menu_band_2d >= 0) c.redraw_band(tbr.menu_band_2d);
    if (tbr.menu_band_3d >= 0) c.redraw_band(tbr.menu_band_3d);
}

// The two arrays run in parallel and only ids needs an end mark, -1; flags must be at least as
// long. With either array null nothing is changed, but the bars are redrawn and the result is
// still 1.
int16_t update_flags(const int16_t* ids, const int16_t* flags, bool checked) {
    if (tbr.menus == nullptr || tbr.menu_count == 0) return 0;
    for (int k = 0; ids != nullptr && flags != nullptr && ids[k] != -1; ++k) {
        for (int16_t i = 0; i < tbr.menu_count; ++i) {
            // Every record is searched for each id, so a command that stands in both the 2D and
            // the 3D menus changes in both. Types above 3 are menu bars, BEGIN and END, which have
            // no tool.
            if (tbr.menus[i].id != ids[k] || tbr.menus[i].type > 3) continue;
            if (tbar::Tool* t = record_tool(tbr.menus[i])) (checked ? t->checked : t->enabled) = flags[k] != 0;
        }
    }
    redraw_menu_bars();
    return 1;
}

}  // namespace

extern "C" int16_t CTbrUpdateMenuBarEnabled(const int16_t* ids, const int16_t* flags) {
    return update_flags(ids, flags, false);
}

extern "C" int16_t CTbrUpdateMenuBarChecked(const int16_t* ids, const int16_t* flags) {
    return update_flags(ids, flags, true);
}

extern "C" int16_t CTbrUpdateMenuBarData(int16_t id, int16_t new_id, const char* text) {
    if (tbr.menus == nullptr || tbr.menu_count == 0) return 0;
    int last = -1;
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        menu_record& r = tbr.menus[i];
        if (r.id != id || r.type > 3) continue;
        tbar::Tool* t = record_tool(r);
        // A null or empty text keeps the caption; this differs from CTbrModifyMenuEntry, where
        // null empties it.
        if (text != nullptr && text[0] != '\0' && t != nullptr) t->caption = text;
        if (new_id > 0) {
            if (t != nullptr) t->id = new_id;
            // The record has to follow the tool: later updates look the command up in the records
            // and would not find the new id otherwise.
            r.id = new_id;
        }
        last = i;
    }
    if (last >= 0) tbr_control().redraw_band(tbr.menus[last].parent);
    return 1;
}

// A negative occurrence means every pop-up with this id; otherwise it counts from 0, so 1 picks
// the second one, for instance the 3D menu's copy. An entry already there under the id is renamed,
// not added twice. New entries get no menu record: CTbrDeleteMenuEntry and CTbrModifyMenuEntry
// find them by searching the band, CTbrUpdateMenuBarEnabled does not.
extern "C" int16_t CTbrAddNewMenuEntry(int16_t popup, int16_t occurrence, int16_t id, const char* text) {
    if (tbr.menus == nullptr || tbr.menu_count == 0) return 0;
    tbar::Control& c = tbr_control();
    const std::string caption = text ? text : "";
    int count = 0, last = -1;
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        if (r.id != popup || r.type != 3) continue;
        const bool selected = occurrence < 0 || occurrence == count;
        // Counted before the skip, so that pop-ups not chosen still move the number on.
        ++count;
        if (!selected) continue;
        tbar::Band* b = c.band(r.band);
        if (b == nullptr) continue;
        tbar::Tool* found = nullptr;
        for (tbar::Tool& t : b->tools)
            if (t.id == id) found = &t;
        if (found == nullptr) found = c.band_add_tool(r.band, id, caption);
        if (found != nullptr) found->caption = caption;
        last = r.band;
    }
    if (last >= 0) c.redraw_band(last);
    return 1;
}

extern "C" int16_t CTbrDeleteMenuEntry(int16_t popup, int16_t id) {
    if (tbr.menus == nullptr || tbr.menu_count == 0) return 0;
    tbar::Control& c = tbr_control();
    int last = -1;
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        if (r.id != popup || r.type != 3) continue;
        if (tbar::Band* b = c.band(r.band)) {
            // Runs backwards because each removal moves the later tools down by one; going
            // forwards would step over the neighbour of a removed tool.
            for (int k = static_cast<int>(b->tools.size()) - 1; k >= 0; --k)
                if (b->tools[static_cast<size_t>(k)].id == id) c.band_remove_tool(r.band, k);
            last = r.band;
        }
    }
    if (last >= 0) c.redraw_band(last);
    return 1;
}

// The result is 1 even when no entry has the id; 0 means only that there are no menus.
extern "C" int16_t CTbrModifyMenuEntry(int16_t popup, int16_t id, const char* text) {
    if (tbr.menus == nullptr || tbr.menu_count == 0) return 0;
    tbar::Control& c = tbr_control();
    int last = -1;
    bool any = false;
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        if (r.id != popup || r.type != 3) continue;
        last = r.band;
        if (tbar::Band* b = c.band(r.band)) {
            for (tbar::Tool& t : b->tools) {
                if (t.id != id) continue;
                t.caption = text ? text : "";
                any = true;
            }
        }
    }
    if (any && last >= 0) c.redraw_band(last);
    return 1;
}

// Shows one bar and hides the other, 0 for 2D and any other value for 3D. The layout is
// recalculated last, when both flags are in place.
extern "C" int16_t CTbrSwitchMenu(int16_t flag) {
    tbar::Control& c = tbr_control();
    if (tbar::Band* b = c.band(c.find_band("MENU 2D"))) b->visible = flag == 0;
    if (tbar::Band* b = c.band(c.find_band("MENU 3D"))) b->visible = flag != 0;
    c.recalc_layout();
    return 1;
}

// A flag of 0 greys the menus and any other value enables them again. Which tools are touched
// depends on the pop-up's id in its record, not on the id of its tool.
extern "C" int16_t CTbrSwitchMacroMenu(int16_t flag) {
    tbar::Control& c = tbr_control();
    const bool on = flag != 0;
    for (int16_t i = 0; tbr.menus != nullptr && i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        // Only pop-ups directly in a menu bar are handled; deeper ones are reached through their
        // tool in the parent's band.
        if (r.type != 3 || r.level != 1) continue;
        tbar::Band* b = c.band(r.band);
        switch (r.id) {
            case 170:  // the File menu: the entries above Exit
                // Stops at the first tool with id 1203; in a menu without it, all the entries are
                // switched.
                for (size_t k = 0; b != nullptr && k < b->tools.size() && b->tools[k].id != 1203; ++k)
                    b->tools[k].enabled = on;
                break;
            case 173:  // Edit and Utility: all of them
            case 183:
                for (size_t k = 0; b != nullptr && k < b->tools.size(); ++k) b->tools[k].enabled = on;
                break;
            case 194:  // Window: only New Window
                for (size_t k = 0; b != nullptr && k < b->tools.size(); ++k)
                    if (b->tools[k].id == 402) b->tools[k].enabled = on;
                break;
            case 195: break;  // Help stays as it is
            default:
                // Any other menu is switched as a whole, through its own tool in the menu bar; its
                // entries keep their state.
                if (tbar::Tool* t = record_tool(r)) t->enabled = on;
                break;
        }
    }
    return 1;
}
