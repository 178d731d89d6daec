// The exports that tie the parts together: the builds of CTbrToolbarDisplay, the band
// layout file, and the settings the core library hands over.
#include <cstring>
#include <string>

#include "quillan.h"
#include "tbr_state.h"

namespace {

int16_t build_new_definition(int16_t mode) {
    int16_t x0 = 0, b0 = 0;
    if (!tbr_toolbar_file_read(&x0, &b0)) return 3;
    tbr_build_bars(x0, b0, mode);
    return 1;
}

}  // namespace

extern "C" int16_t CTbrToolbarDisplay(int16_t which) {
    tbr_read_status_color();
    const int16_t mode = tbr_prog_mode();
    switch (which) {
        case 101:
            if (tbr.created) return 1;
            if (tbr.menus == nullptr && !tbr_menu_file_read()) return 3;
            if (!tbr_create_control()) return 3;
            // A first build that stopped at the definition file keeps its bands.
            if (!tbr_bands_built || tbr_control().band_count() == 0) {
                tbr_build_menu_bands();
                tbr_build_status_and_macro_bars();
                tbr_bands_built = true;
            }
            {
                // The status and macro bars are known even when no tool bar can be built.
                const int16_t bars = tbr.bar_count;
                tbr_classify_bands(false);
                tbr.bar_count = bars;
            }
            tbr.current_bar = -1;
            return build_new_definition(mode);
        case 102:
            if (!tbr_control_exists()) return 3;
            return build_new_definition(mode);
        case 103: return tbr_show_remembered_bar(mode);
        default: return 3;
    }
}

extern "C" void CTbrLoadToolbars(const char* path) {
    if (path == nullptr || !tbr_create_control()) return;
    tbar::Control& c = tbr_control();
    std::string error;
    if (!c.load_layout(path, &error)) {
        // The bands built from the menu and definition files stay.
        tbr_error_box(error.c_str());
        return;
    }
    c.recalc_layout();
    tbr.created = 1;
    tbr_bands_built = true;
    if (tbr.menus == nullptr && !tbr_menu_file_read()) return;
    const int bands = c.band_count();
    auto* bars = static_cast<bar_record*>(tbr_grow(tbr.bars, sizeof(bar_record) * static_cast<size_t>(tbr.bar_count),
                                                   sizeof(bar_record) * static_cast<size_t>(bands > 0 ? bands : 1)));
    if (bars == nullptr) return;
    tbr.bars = bars;
    for (int i = 0; i < bands; ++i) {
        tbr.bars[i] = bar_record{};
        tbr.bars[i].entries[0] = -1;
    }
    tbr_classify_bands(true);
}

extern "C" void CTbrSaveToolbars(const char* path) {
    if (path == nullptr || !tbr_control_exists()) return;
    std::string error;
    tbr_control().save_layout(path, &error);
}

extern "C" void CTbrSetCurrentIni(const char* name) {
    std::strncpy(tbr.ini_path, name ? name : "", sizeof tbr.ini_path - 1);
    tbr.ini_path[sizeof tbr.ini_path - 1] = '\0';
}

extern "C" int16_t CTbrSetToolbarSwitch(int16_t flag) {
    tbr.toolbar_switch = flag;
    return flag;
}

extern "C" int16_t CTbrToolbarSwitch() { return tbr.toolbar_switch; }

extern "C" int16_t CTbrToolbarIniUpdate(const char*) { return 1; }
