// The context of a drawing: its records and parts, the view switches, and the temporary
// context in which reference drawings and translations are read.
#include "core/drawing_context.h"

#include <cstdio>
#include <cstring>

#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/view_slots.h"
#include "kro_constants.h"
#include "lumerk.h"

notice<> drawing_contents_discarded{};

namespace {

int next_number = 1;  // the drawing number dwg_number_next hands out next (1-99)

constexpr int kViewSwitchDepth = 4;

struct saved_context {
    krv* view;
    krd* drawing;
    settings_record* settings;
    krdlist* entry;
};

saved_context view_stack[kViewSwitchDepth];
int16_t view_stack_draw_all[kViewSwitchDepth];
int view_stack_top = -1;
bool shown_8823 = false, shown_8824 = false;

// The temporary context and the context it stands in front of.
struct temp_context_state {
    bool active = false;
    krv* view = nullptr;
    krd* drawing = nullptr;
    settings_record* settings = nullptr;
    saved_context outer{};
};
temp_context_state temp;

bool number_in_use(int number) {
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing != nullptr && e->drawing->drawing_number == number) return true;
    return false;
}

// What dwg_init allocates, freed again.
void free_drawing_blocks(krd* d) {
    mem_release(d->layers);
    mem_release(d->layer_names.bytes);
    mem_release(d->texture_settings);
    mem_release(d->previous_selection);
    mem_release(d->grid_settings);
    mem_release(d->glyph_buffer);
}

}  // namespace

int dwg_number_next() {
    // A number an open drawing still has would give the new drawing its temporary
    // files: skip it.
    for (int tries = 0; tries < 99; ++tries) {
        const int number = next_number;
        next_number = next_number >= 99 ? 1 : next_number + 1;
        if (!number_in_use(number)) return number;
    }
    return 0;
}

int dwg_init(krd* d, int number) {
    *d = krd_template;
    d->layers = static_cast<layer_entry*>(mem_alloc(kLayerCount * sizeof(layer_entry)));
    d->layer_names = layer_name_table{static_cast<char*>(mem_alloc(kLayerCount * kLayerNameSize)), kLayerNameSize};
    d->layer_name_size = kLayerNameSize;
    d->layer_count = kLayerCount;
    d->texture_settings = static_cast<int32_t*>(mem_alloc(kTextureSettingsWords * sizeof(int32_t)));
    d->grid_settings = static_cast<int32_t*>(mem_alloc(kGridSettingsWords * sizeof(int32_t)));
    d->glyph_buffer = static_cast<uint8_t*>(mem_alloc(kGlyphBufferSize));
    if (!d->layers || !d->layer_names || !d->texture_settings || !d->grid_settings ||
        !d->glyph_buffer) {
        free_drawing_blocks(d);
        return 0;
    }
    d->texture_settings[0] = 100;
    d->texture_settings[1] = 0;
    d->grid_settings[0] = KRO_FALSE;
    std::snprintf(d->number_text, sizeof d->number_text, "%d", number);
    d->drawing_number = static_cast<int16_t>(number);
    d->undo = nullptr;
    d->mode_3d = app->mode_3d;
    // The selection list, the layers' names, the store, the undo log and the reference
    // table are the parts of the areas that own them.
    if (!drawing_parts_make(d, number)) {
        free_drawing_blocks(d);
        return 0;
    }
    return 1;
}

void dwg_free(krd* d) {
    if (d == nullptr) return;
    // The parts first (fonts, document, lock and references, file blocks, selection
    // lists, undo log, store), then what the record holds itself.
    drawing_parts_release(d);
    mem_release(d->ref_stream_buffer);
    free_drawing_blocks(d);
    // A store its owner did not release is released here, so nothing outlives the record.
    mem_release(d->slots);
    for (build_buffer& b : d->build) {
        mem_free(b.data);
        b = build_buffer{};
    }
    mem_free(d);
}

view_node* view_node_of(const krv* view) {
    for (view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view == view) return n;
    return nullptr;
}

void context_make_current(view_node* node) {
    cur_krv = node->view;
    cur_entry = node->entry;
    cur_krd = node->entry->drawing;
    cur_settings = node->entry->settings;
}

int kr_viewswitch(krv* view) {
    if (view_stack_top >= kViewSwitchDepth - 1) {
        if (!shown_8823) error_box(get_string(8823));
        shown_8823 = true;
        return 0;
    }
    view_node* node = view_node_of(view);
    if (node == nullptr) {
        if (!shown_8824) error_box(get_string(8824));
        shown_8824 = true;
        return 0;
    }
    ++view_stack_top;
    view_stack[view_stack_top] = saved_context{cur_krv, cur_krd, cur_settings, cur_entry};
    context_make_current(node);
    view_stack_draw_all[view_stack_top] = cur_krd->draw_all_views;
    cur_krd->draw_all_views = 0;
    return 1;
}

int kr_viewrestore() {
    if (view_stack_top < 0 || view_stack_top > kViewSwitchDepth - 1) {
        error_box(get_string(8825));
        return 0;
    }
    if (cur_krd != nullptr) cur_krd->draw_all_views = view_stack_draw_all[view_stack_top];
    const saved_context& s = view_stack[view_stack_top--];
    cur_krv = s.view;
    cur_krd = s.drawing;
    cur_settings = s.settings;
    cur_entry = s.entry;
    return 1;
}

int kr_viewswitch_depth() { return view_stack_top; }

int kr_temp_contextswitch(krv* view) {
    if (app->context_switch_pending) {
        error_box(get_string(8832));
        return 0;
    }
    view_node* node = view_node_of(view);
    if (node == nullptr) {
        error_box(get_string(8833));
        return 0;
    }
    context_make_current(node);
    app->mode_3d = cur_krd->mode_3d ? 1 : 0;
    return 1;
}

int temp_context_new() {
    // One temporary context at a time: a second would lose the way back.
    if (temp.active) return 0;
    temp.outer = saved_context{cur_krv, cur_krd, cur_settings, cur_entry};
    auto* s = static_cast<settings_record*>(mem_alloc(sizeof(settings_record)));
    auto* d = static_cast<krd*>(mem_alloc(sizeof(krd)));
    auto* v = static_cast<krv*>(mem_alloc(sizeof(krv)));
    auto restore = [&]() {
        cur_krv = temp.outer.view;
        cur_krd = temp.outer.drawing;
        cur_settings = temp.outer.settings;
        cur_entry = temp.outer.entry;
    };
    if (s == nullptr || d == nullptr || v == nullptr) {
        mem_free(s);
        mem_free(d);
        mem_free(v);
        return 0;
    }
    settings_from_template(s);
    cur_settings = s;
    cur_krd = d;
    if (!dwg_init(d, 0)) {
        mem_free(s);
        mem_free(d);
        mem_free(v);
        restore();
        return 0;
    }
    str_copy_n(d->file_name, get_string(8425), kPathSize);
    std::strncat(d->file_name, ":0", kPathSize - std::strlen(d->file_name) - 1);
    s->open_time = time_minutes_now();
    view_from_template(v);
    cur_krv = v;
    cur_entry = nullptr;  // the temporary context is not an open drawing
    temp.active = true;
    temp.view = v;
    temp.drawing = d;
    temp.settings = s;
    app->context_valid = 1;
    return 1;
}

extern "C" int32_t kr_tempdelete() {
    if (!temp.active) return 1;
    // The temporary records are released as the current context, whatever is current now.
    cur_krv = temp.view;
    cur_krd = temp.drawing;
    cur_settings = temp.settings;
    cur_entry = nullptr;
    drawing_contents_discarded.send();
    dwg_free(temp.drawing);
    mem_free(temp.settings);
    mem_free(temp.view);
    cur_krv = temp.outer.view;
    cur_krd = temp.outer.drawing;
    cur_settings = temp.outer.settings;
    cur_entry = temp.outer.entry;
    temp = temp_context_state{};
    // Valid again as far as the context that is current again is.
    app->context_valid = cur_krd != nullptr ? 1 : 0;
    return 1;
}

void temp_context_get(krv** view, krd** drawing, settings_record** settings) {
    *view = temp.outer.view;
    *drawing = temp.outer.drawing;
    *settings = temp.outer.settings;
}

namespace {
// A discarded drawing keeps no stored views (between its lists and its pages).
const notice_fill<> discarded_views_fill{drawing_contents_discarded, [] { view_slots_clear(cur_settings); }, 20};
}  // namespace
