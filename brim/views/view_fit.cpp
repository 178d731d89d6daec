// Fit, last view, the stored 2D and 3D views, the one-shot vertex display, the display
// modes of symbols, texts and attributes, and the display of reference drawings.
#include <cstdio>
#include <vector>

#include "display/redraw.h"
#include "display/view_extents.h"
#include "display/view_scroll.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "input/digitizer.h"
#include "quillan.h"
#include "lumerk.h"
#include "store/reference.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"

namespace {

// The numeric order counts: view_display_options treats each accepted id up to kGroupExtents as a
// symbol mode when it sends the check marks.
constexpr int16_t kSymbolAll = 640, kSymbolLayers = 641, kSymbolExtents = 642, kGroupExtents = 643;
constexpr int16_t kAttrHidden = 644, kAttrOnly = 645, kTextDisplay = 650;
constexpr int16_t kRefOn = 660, kRefOff = 661, kRefVisible = 662;

// Sends check marks: pairs of an id and its state, ended by -1.
void send_checks(const std::vector<std::pair<int16_t, int16_t>>& marks) {
    std::vector<int16_t> ids, states;
    for (const auto& [id, state] : marks) {
        ids.push_back(id);
        states.push_back(state);
    }
    // Both arrays need the end mark and must stay the same length, since an id and its state are
    // matched by position.
    ids.push_back(-1);
    states.push_back(-1);
    CTbrUpdateMenuBarChecked(ids.data(), states.data());
}

void send_symbol_checks(int16_t mode, int16_t id, int16_t old_mode) {
    std::vector<std::pair<int16_t, int16_t>> marks;
    // Modes 2 and 3 below send no mark for the other extents item, so leaving mode 4, where both
    // are checked, needs an extra one. With id 643 and old mode 4 the new mode is 2: 643 is
    // cleared here and 642 is set in the switch.
    if (id == kSymbolExtents && old_mode == 4 && mode == 3) marks.push_back({kSymbolExtents, 0});
    if (id == kGroupExtents && old_mode == 4 && mode == 2) marks.push_back({kGroupExtents, 0});
    switch (mode) {
        case 0: marks.insert(marks.end(), {{640, 1}, {641, 0}, {642, 0}, {643, 0}}); break;
        case 1: marks.insert(marks.end(), {{641, 1}, {640, 0}, {642, 0}, {643, 0}}); break;
        case 2: marks.insert(marks.end(), {{640, 0}, {641, 0}, {642, 1}}); break;
        case 3: marks.insert(marks.end(), {{640, 0}, {641, 0}, {643, 1}}); break;
        default: marks.insert(marks.end(), {{640, 0}, {641, 0}, {642, 1}, {643, 1}}); break;
    }
    send_checks(marks);
}

}  // namespace

void view_fit_extents() {
    // The extents must be worked out before they are read below, or the view would be fitted to
    // the old ones.
    drawing_recalc_extents();
    const int32_t* e = cur_settings->extents;
    view_show_whole(e[0], e[1], e[2], e[3]);
    redraw_views(0);
    view_set_scroll(3, -1);
}

void view_last() {
    const krv* v = cur_krv;
    // Without a last scale above 0 there is no view to go back to, and nothing is redrawn or
    // recorded. Written this way, the test also turns away a scale that is not a number.
    if (!(v->last_scale > 0)) return;
    view_set_scale_centre(v->last_scale, v->last_centre_x, v->last_centre_y);
    redraw_views(0);
    view_record_menu_entry(572);
}

int16_t view_store_recall(int16_t id, int16_t store) {
    // Both id ranges map to slots 0 to 8: 604 stores slot 4 and 624 recalls it.
    const int slot = store ? id - 600 : id - 620;
    if (slot < 0 || slot > 8) return -99;
    krv* v = cur_krv;
    if (store) {
        // The slot keeps the window as well as the scale and centre, but a recall sets the view
        // from the scale and centre alone.
        const view_slot2d value{v->world[kWorldLeft], v->world[kWorldBottom], v->world[kWorldRight],
                                v->world[kWorldTop],  v->scale,              v->centre_x,
                                v->centre_y};
        view_slot2d_set(cur_settings, slot, value);
    } else {
        const view_slot2d value = view_slot2d_get(cur_settings, slot);
        // This is tested before the view changes, so an undefined slot leaves the view and the
        // macro as they were. The message is left to the caller.
        if (!view_slot2d_defined(value)) return -99;
        view_set_scale_centre(value.scale, value.centre_x, value.centre_y);
        redraw_views(0);
    }
    view_record_menu_entry(id);
    return 0;
}

void view3d_store_recall(int16_t id, int16_t recall) {
    const int slot = recall ? id - 820 : id - 810;
    if (slot < 0 || slot > 8) return;
    if (!recall) {
        // The slot's present value is read first, so a field that view3d_params_get does not fill
        // keeps what the slot held.
        stored_view value = view_slot3d_get(cur_settings, slot);
        view3d_params_get(&value);
        view_slot3d_set(cur_settings, slot, value);
        view_record_menu_entry(id);
        return;
    }
    const stored_view value = view_slot3d_get(cur_settings, slot);
    // A projection of -1 marks a slot with no view in it. Unlike the 2D recall, this one shows the
    // message itself.
    if (value.projection == -1) {
        error_box(get_string(2028));
        return;
    }
    view3d_params_set(value);
    view_record_menu_entry(id);
    redraw_views(0);
}

void view_show_vertices() {
    // The flag is up only for this one redraw; left at 1, it would carry over into later ones.
    app->vertex_display = 1;
    redraw_views(1);
    app->vertex_display = 0;
    view_record_menu_entry(590);
}

void view_display_options(int16_t id) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    const int16_t old_mode = d->symbol_redraw;
    bool redraw = false;
    switch (id) {
        case kSymbolAll:
            d->symbol_redraw = 0;
            // Going back to mode 0 needs a redraw from a higher mode. Case kSymbolLayers likewise
            // redraws only when the old mode was above 1, so going from 0 to 1 changes no picture.
            redraw = old_mode > 0;
            break;
        case kSymbolLayers:
            d->symbol_redraw = 1;
            redraw = old_mode > 1;
            break;
        case kSymbolExtents: {
            // The table is indexed by the old mode and switches one of two choices: 2 is symbol
            // extents alone, 3 group extents alone and 4 both. Here 3 becomes 4, 4 becomes 3, and
            // 2 goes back to 0. The table for kGroupExtents mirrors it. An old mode outside 0 to 4
            // is left alone, as it would index past the table.
            static const int16_t next[5] = {2, 2, 0, 4, 3};
            if (old_mode >= 0 && old_mode <= 4) d->symbol_redraw = next[old_mode];
            break;
        }
        case kGroupExtents: {
            static const int16_t next[5] = {3, 3, 4, 0, 2};
            if (old_mode >= 0 && old_mode <= 4) d->symbol_redraw = next[old_mode];
            break;
        }
        case kAttrHidden:
            s->attribute_hidden = s->attribute_hidden ? 0 : 1;
            redraw = true;
            break;
        case kAttrOnly:
            s->attribute_only = s->attribute_only ? 0 : 1;
            redraw = true;
            break;
        case kTextDisplay:
            // A value other than 1 becomes 1, and only that change redraws.
            d->text_redraw = d->text_redraw == 1 ? 0 : 1;
            redraw = d->text_redraw == 1;
            break;
        default:
            return;
    }
    // The text item's mark is the reverse of its flag: it is checked when text_redraw is 0. The
    // other items show their state directly.
    if (id <= kGroupExtents)
        send_symbol_checks(d->symbol_redraw, id, old_mode);
    else if (id == kAttrHidden)
        send_checks({{id, s->attribute_hidden}});
    else if (id == kAttrOnly)
        send_checks({{id, s->attribute_only}});
    else
        send_checks({{id, static_cast<int16_t>(d->text_redraw == 0 ? 1 : 0)}});
    view_record_menu_entry(id);
    if (redraw) redraw_views(1);
}

void view_reference_command(int16_t id) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    if (id == kRefOn || id == kRefVisible) {
        // A ref_mode of 0 is off, 1 is on and 2 is visible. The stream is opened only when coming
        // from 0; between 1 and 2 it is already open and only the mode changes.
        if (s->ref_mode == 0) {
            const char* name = ref_stream_name();
            // The file number stays at -1 when there is no stream name or no such file, and the
            // mode then stays 0.
            int32_t file = -1;
            if (name[0] != '\0') {
                char path[2 * kPathSize];
                std::snprintf(path, sizeof path, "%s\\%s", app->work_folder, name);
                // Only a stream an attach has written is taken: none is made here.
                if (file_exists(path)) file = kropen(path, kOpenReadWrite, kShareDenyAll, 1);
            }
            if (file == kNoFile) {
                error_box(get_string(5209));
            } else {
                // The stream is held open in the drawing record until kRefOff closes it.
                d->ref_stream_file = file;
                s->ref_mode = id == kRefOn ? 1 : 2;
                redraw_views(1);
            }
        } else {
            s->ref_mode = id == kRefOn ? 1 : 2;
        }
        menu_update_state();
        view_record_menu_entry(id);
        return;
    }
    if (id != kRefOff) return;
    view_record_menu_entry(id);
    if (s->ref_mode != 0) {
        // The images are released while the stream is still open, and the mode is 0 before the
        // redraw, so the redraw runs with references off.
        ref_release_images();
        if (d->ref_stream_file != kNoFile) file_close(d->ref_stream_file);
        d->ref_stream_file = -1;
        s->ref_mode = 0;
        menu_update_state();
        redraw_views(1);
    } else if (d->ref_stream_file == kNoFile) {
        error_box(get_string(5209));
    }
}

// The tablet utility asks for the drawing to be fitted when it has done its work.
namespace {
// The object sits at namespace scope, so it is built with the program's static objects and no
// function here has to set it up.
notice_fill<> fit_after_tablet(digitizer_fit_view, view_fit_extents);
}  // namespace
