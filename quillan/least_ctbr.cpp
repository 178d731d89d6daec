// Quillan's exports that the core library calls, in their least forms: no menu file is
// parsed and no band exists until the toolbar library is built. The exports keep what
// they are told, so that their callers can be checked, and the status panes go to the
// transcript of a headless run.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kr/transcript.h"
#include "least_ctbr.h"

namespace {

struct State {
    int16_t toolbar_switch = 1;
    std::string ini;
    std::string loaded, saved, ini_updated;
    std::map<int16_t, int> enabled, checked;
    std::vector<ctbr_least::MenuEntry> entries;
    int menu_3d = -1;
    int selection_bar = -1;
    int32_t color_value = -1;
};

State& state() {
    static State s;
    return s;
}

void record_flags(std::map<int16_t, int>& into, const int16_t* ids, const int16_t* flags) {
    if (ids == nullptr || flags == nullptr) return;
    for (int i = 0; ids[i] != -1; ++i) into[ids[i]] = flags[i] ? 1 : 0;
}

}  // namespace

// least form: the toolbar switch is kept; no tool bar exists to show.
extern "C" int32_t CTbrSetToolbarSwitch(int16_t on) {
    state().toolbar_switch = on;
    return 1;
}

// least form: answers the switch kept by CTbrSetToolbarSwitch.
extern "C" int16_t CTbrToolbarSwitch() { return state().toolbar_switch; }

// least form: the path is kept; Quillan's INI sections are not read yet.
extern "C" int32_t CTbrSetCurrentIni(const char* path) {
    state().ini = path ? path : "";
    return 1;
}

// least form: Quillan's INI sections are not written yet; the path is kept.
extern "C" int32_t CTbrToolbarIniUpdate(const char* path) {
    state().ini_updated = path ? path : "";
    return 1;
}

// least form: no menu file or toolbar definition is read; nothing can be built.
extern "C" int32_t CTbrToolbarDisplay(int16_t) { return 3; }

// least form: no tool bar is shown.
extern "C" int32_t CTbrToolbarHide() { return 1; }

// least form: the toolbar control is not made yet.
extern "C" int32_t CTbrToolbarHandle() { return 0; }

// least form: the toolbar control is not made yet.
extern "C" int32_t CTbrToolbarClose() { return 1; }

// least form: band layouts are not read yet; the path is kept.
extern "C" int32_t CTbrLoadToolbars(const char* path) {
    state().loaded = path ? path : "";
    return 0;
}

// least form: band layouts are not written yet; the path is kept.
extern "C" int32_t CTbrSaveToolbars(const char* path) {
    state().saved = path ? path : "";
    return 0;
}

// least form: no tool bar holds macro tools yet.
extern "C" int32_t CTbrRunToolbarMacro(int16_t) { return 3; }

// least form: the status band is not drawn yet; the text goes to the transcript.
extern "C" int32_t CTbrUpdateStatusBar(int32_t pane, const char* text) {
    kr::transcript_status(pane, text ? text : "");
    return 1;
}

// least form: the colour pane shows the colour number as text (no swatch yet).
extern "C" int32_t CTbrUpdateStatusColor(int32_t color, int32_t value) {
    state().color_value = value;
    kr::transcript_status(9915, std::to_string(color).c_str());
    return 1;
}

// least form: menus come with the toolbar library; the flags are kept.
extern "C" int32_t CTbrUpdateMenuBarEnabled(const int16_t* ids, const int16_t* flags) {
    record_flags(state().enabled, ids, flags);
    return 0;
}

// least form: menus come with the toolbar library; the flags are kept.
extern "C" int32_t CTbrUpdateMenuBarChecked(const int16_t* ids, const int16_t* flags) {
    record_flags(state().checked, ids, flags);
    return 0;
}

// least form: menus come with the toolbar library; the entry is kept.
extern "C" int32_t CTbrAddNewMenuEntry(int16_t popup, int16_t occurrence, int16_t id, const char* text) {
    const bool in_2d = occurrence != 1, in_3d = occurrence != 0;
    auto& entries = state().entries;
    bool found = false;
    for (auto& e : entries) {
        if (e.popup != popup || e.id != id) continue;
        if ((in_2d && e.in_2d) || (in_3d && e.in_3d)) {
            e.text = text ? text : "";
            found = true;
        }
    }
    if (!found) entries.push_back({popup, id, text ? text : "", in_2d, in_3d});
    return 0;
}

// least form: menus come with the toolbar library; the text is kept.
extern "C" int32_t CTbrModifyMenuEntry(int16_t popup, int16_t id, const char* text) {
    for (auto& e : state().entries)
        if (e.popup == popup && e.id == id) e.text = text ? text : "";
    return 0;
}

// least form: menus come with the toolbar library; the entry is forgotten.
extern "C" int32_t CTbrDeleteMenuEntry(int16_t popup, int16_t id) {
    auto& entries = state().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const ctbr_least::MenuEntry& e) { return e.popup == popup && e.id == id; }),
                  entries.end());
    return 0;
}

// least form: the menu bands come with the toolbar library; the mode is kept.
extern "C" int32_t CTbrSwitchMenu(int16_t flag) {
    state().menu_3d = flag ? 1 : 0;
    return 0;
}

// least form: no tool bar is shown yet.
extern "C" int32_t CTbrChangeToolbar() { return 0; }

// least form: menus come with the toolbar library.
extern "C" int32_t CTbrSwitchMacroMenu(int16_t) { return 0; }

// least form: the selection band comes with the toolbar library; the flag is kept.
extern "C" int32_t CTbrUpdateSelectionBarVisible(int16_t flag) {
    state().selection_bar = flag ? 1 : 0;
    return 0;
}

namespace ctbr_least {

void reset() { state() = State{}; }

int enabled(int16_t id) {
    auto it = state().enabled.find(id);
    return it == state().enabled.end() ? -1 : it->second;
}

int checked(int16_t id) {
    auto it = state().checked.find(id);
    return it == state().checked.end() ? -1 : it->second;
}

std::vector<MenuEntry> popup_entries(int16_t popup) {
    std::vector<MenuEntry> out;
    for (auto& e : state().entries)
        if (e.popup == popup) out.push_back(e);
    return out;
}

int menu_3d() { return state().menu_3d; }
std::string current_ini() { return state().ini; }
std::string loaded_layout() { return state().loaded; }
std::string saved_layout() { return state().saved; }
std::string ini_updated() { return state().ini_updated; }
int selection_bar_visible() { return state().selection_bar; }
int32_t status_color_value() { return state().color_value; }

}  // namespace ctbr_least
