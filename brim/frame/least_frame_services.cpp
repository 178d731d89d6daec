// Frame services the drawing records call, in their least forms: the menus, the status
// bar, the program settings' layer defaults, the windows and the clock come with their
// own parts.
#include "frame/least_frame_services.h"

#include <cstdio>

#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "lumerk.h"

// least form: the menu state refresh comes with the menus.
void menu_update_state() {}

// least form: the frame's title comes with the menus and windows.
void menu_send_title() {}

// least form: the selection-dependent menu entries come with the dispatcher.
void sel_menu_refresh() {}

// least form: the status panes come with the status bar.
void status_refresh_all() {}

// least form: the layer file named by the INI key LayerFile is not read yet; every
// layer gets the defaults that apply when it is missing.
void layers_default_names(krd* drawing) {
    if (drawing->layers != nullptr && drawing->layer_names != nullptr) {
        char word[kLayerNameSize];
        str_copy_n(word, get_string(13041), sizeof word);
        const int count = drawing->layer_count < kLayerCount ? drawing->layer_count : kLayerCount;
        for (int layer = 1; layer < count; ++layer) {
            drawing->layers[layer] = layer_entry{0, 0, 0, 0, -1, -1, 0, 1, 1, 0};
            char name[2 * kLayerNameSize];
            std::snprintf(name, sizeof name, "%s %hd", word, static_cast<int16_t>(layer));
            str_copy_n(drawing->layer_names[layer], name, kLayerNameSize);
        }
    }
    if (cur_settings != nullptr) cur_settings->current_color = 1;
}

// least form: the cursor is drawn once views can draw.
void cursor_draw(int32_t, int32_t) {}

// least form: drawing windows come with the MDI windows; no window can be made yet.
HWND kr_create_window(int32_t, int32_t, int32_t, int32_t, int32_t, int16_t, const char*) { return HWND(); }

// least form: the MDI child is destroyed (and its device contexts reset) with the MDI
// windows.
void mdi_destroy_window(HWND) {}

// least form: the ten saved-view slots are emptied with the nested view commands.
void view_slots_clear(settings_record*) {}

// least form: the DDE library is loaded by name with the optional libraries.
void dde_notify(int16_t, void*) {}

// least form: the wait cursor comes with the window system.
void cursor_wait_begin() {}

// least form: the wait cursor comes with the window system.
void cursor_wait_end() {}
