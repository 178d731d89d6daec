// Clicks on the status panes and the macro-bar tools, which the toolbar library hands
// to the core library.
#include "api/api_edit.h"
#include "input/point3d.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "shell/status_bar.h"
#include "shell/status_popups.h"
#include "input/input_commands.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "settings/layer_dialogs.h"
#include "settings/drawing_dialogs.h"
#include "symbols/symbol_files.h"
#include "query/properties.h"
#include "symbols/symbol_commands.h"
#include "win32.h"

namespace {

// The setup dialog of the running command at a page: 0 general, 1 angle, 2 weight,
// 3 separation, 4 scale, 5 rotation.
void setup_page(int16_t page) { cmd_setup_dialog(status_current_command(), 0, page); }

// Null without a drawing, a layer table or settings, or when the active layer lies outside 0 to
// kLayerCount - 1. The pane cases read null as a layer that assigns nothing, so the change goes
// ahead.
const layer_entry* current_layer() {
    if (cur_krd == nullptr || cur_krd->layers == nullptr || cur_settings == nullptr) return nullptr;
    const int16_t layer = cur_settings->active_layer;
    return layer >= 0 && layer < kLayerCount ? &cur_krd->layers[layer] : nullptr;
}

// A setting the current layer assigns cannot be changed from the status bar.
int32_t refuse(int32_t text, int32_t caption) {
    char title[kMessageBufferSize];
    // The caption is copied out before get_string is called again, so the two texts need not stay
    // valid in its result at the same time.
    str_copy_n(title, get_string(caption), sizeof title);
    MessageBox(HWND(), get_string(text), title, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    status_focus_view();
    return -99;
}

}  // namespace

// Handles a pane number here and passes any other number to the macro bar. A refused change
// returns early with refuse's code; every other path, a click that does nothing included, ends in
// KRO_OK.
extern "C" int32_t KroProcessStatusMacroCommand(int16_t tool) {
    const bool in_3d = app->mode_3d != 0;
    const layer_entry* layer = current_layer();
    switch (tool) {
        case kPaneMessage:
            break;
        case kPaneSelMode:
            status_pane_popup(PanePopup::SelectionMode);
            break;
        case kPaneJustify:
            setup_page(0);
            break;
        case kPaneSeparation:
            if (!in_3d) setup_page(3);
            break;
        case kPaneSpace:
            // Any nonzero value becomes 0, and 0 becomes 1. The refreshes below run even without a
            // drawing; the space pane then shows "D".
            if (cur_krd != nullptr) cur_krd->paper_space = cur_krd->paper_space ? 0 : 1;
            menu_update_state();
            status_space();
            status_separation();
            status_coords(" ");
            break;
        case kPaneCoords:
            coord_entry_keyboard();
            break;
        case kPaneCommand:
            // A hook set on the drawing takes the click in place of the setup dialog.
            if (cur_krd != nullptr && cur_krd->status_hook != nullptr) cur_krd->status_hook(tool);
            else setup_page(0);
            break;
        case kPaneScale:
            setup_page(4);
            break;
        case kPaneRotation:
            setup_page(5);
            break;
        case kPaneLineStyle:
            // Style 0 is a real assignment; only a negative number leaves the style free. Weight
            // follows the same rule.
            if (layer != nullptr && layer->style >= 0) return refuse(3231, 1105);
            setup_page(0);
            break;
        case kPaneAngle:
            // The pane shows the cursor lock in 3D and the snap angle in 2D, so the click opens
            // whichever is on display.
            if (in_3d) status_pane_popup(PanePopup::AngleLock);
            else setup_page(1);
            break;
        case kPaneWeight:
            if (layer != nullptr && layer->weight >= 0) return refuse(3232, 1106);
            setup_page(2);
            break;
        case kPaneSnap:
            status_pane_popup(PanePopup::Snap);
            break;
        case kPaneCoordMode:
            status_pane_popup(PanePopup::CoordinateMode);
            break;
        case kPaneColor:
            // Unlike style and weight, 0 means no assigned colour here, and any other value
            // refuses the change.
            if (layer != nullptr && layer->color != 0) return refuse(3230, 1101);
            if (cur_settings != nullptr) color_dialog_run(&cur_settings->current_color);
            status_color();
            break;
        case kPaneLayer:
            layer_number_dialog(0);
            // Refreshes more than the layer pane: bar_layer applies the layer's assignments, then
            // shows colour, style and weight again.
            status_layer();
            break;
        default:
            macro_bar_command(tool);
            break;
    }
    return KRO_OK;
}
