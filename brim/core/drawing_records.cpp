// The drawing records: templates, creation, initialisation and release.
#include "core/drawing_records.h"

#include <cstdio>
#include <cstring>

#include "display/least_display_services.h"
#include "display/stroke_font.h"
#include "display/view3d_orient.h"
#include "shell/least_frame_services.h"
#include "core/memory.h"
#include "core/settings_ini.h"
#include "input/osl.h"
#include "kr/clock.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/least_ole_services.h"
#include "store/drawing_files.h"
#include "store/least_store_services.h"
#include "store/store.h"
#include "store/store_internal.h"
#include "zrd/zrd.h"

krd* cur_krd = nullptr;
settings_record* cur_settings = nullptr;
krv* cur_krv = nullptr;
krdlist* cur_entry = nullptr;

settings_record settings_template;
krd krd_template;
krv krv_template;

namespace {

int next_number = 1;     // the drawing number dwg_create hands out next (1-99)
int untitled_count = 1;  // the first new drawing is "Untitled", later ones "Untitled2" ...

// Built-in defaults, before the program settings fill the templates.
struct templates_at_load {
    templates_at_load() { records_templates_reset(); }
} templates_at_load_instance;

bool number_in_use(int number) {
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing != nullptr && e->drawing->drawing_number == number) return true;
    return false;
}

void free_registered_lists(krd* d) {
    for (osl_reg_node* node = d->registered; node != nullptr;) {
        osl_reg_node* next = node->next;
        osl_delete(node->list);
        mem_free(node);
        node = next;
    }
    d->registered = nullptr;
}

// What dwg_init allocates, freed again.
void free_drawing_blocks(krd* d) {
    mem_release(d->layers);
    mem_release(d->layer_names.bytes);
    mem_release(d->texture_settings);
    osl_delete(d->selection);
    d->selection = nullptr;
    mem_release(d->previous_selection);
    mem_release(d->grid_settings);
    mem_release(d->glyph_buffer);
}

// The drawing's own name: the pending path with its extension of four characters cut,
// or "Untitled" with the untitled counter from the second untitled drawing on.
void name_new_drawing(krd* d) {
    const char* pending = app->pending_drawing_path;
    if (pending[0] != '\0') {
        str_copy_n(d->file_name, pending, kPathSize);
        const size_t len = std::strlen(d->file_name);
        if (len >= 4 && d->file_name[len - 4] == '.') d->file_name[len - 4] = '\0';
        return;
    }
    char name[kPathSize];
    str_copy_n(name, get_string(8425), sizeof name);
    if (untitled_count > 1) std::snprintf(name + std::strlen(name), 16, "%d", untitled_count);
    untitled_count++;
    str_copy_n(d->file_name, name, kPathSize);
}

}  // namespace

void records_templates_reset() {
    std::memset(&settings_template, 0, sizeof settings_template);
    settings_template.current_color = 1;
    settings_template.points_per_unit = 1024;
    settings_template.drawing_scale = 1.0;
    settings_template.text_slant = 45;
    settings_template.text_width = 100;
    settings_template.id_counter = 1;
    const char* const fonts[5] = {"CAD.FNT", "ROMAN.FNT", "ITALICS.FNT", "SCRIPT.FNT", "SIMPLEX.FNT"};
    for (int i = 0; i < 5; ++i) str_copy_n(settings_template.font_names[i], fonts[i], kPathSize);

    krd_template = krd{};
    krd_template.max_x = krd_template.max_y = 1000000000;
    krd_template.min_x = krd_template.min_y = -1000000000;
    krd_template.file_type = 1;
    krd_template.layer_name_size = kLayerNameSize;
    krd_template.layer_count = kLayerCount;
    krd_template.lock_handle = -1;
    krd_template.ref_stream_file = -1;
    krd_template.building_id = kNoObject;
    krd_template.symbol_save_enable = 1;
    dim_setup_defaults(&krd_template.dim_setup);

    krv_template = krv{};
    view3d_defaults(&krv_template);
    krv_template.int_scale = 1;
    krv_template.scale = 1.0;
    krv_template.scale_min = 1.0;
    krv_template.scale_max = 1.0;  // the first resize sets it from the world

    // The program settings' built-in values (grids, fonts, line styles, colours...).
    settings_template_defaults();
}

void settings_from_template(settings_record* record) { *record = settings_template; }
void settings_to_template(const settings_record* record) { settings_template = *record; }
void view_from_template(krv* view) { *view = krv_template; }

void dwg_to_template(const krd* drawing) {
    krd_template = *drawing;
    krd& t = krd_template;
    // Nothing that belongs to one drawing stays in the template.
    t.fonts = nullptr;
    t.glyph_buffer = nullptr;
    t.layers = nullptr;
    t.layer_names = layer_name_table{};
    t.selection = nullptr;
    t.previous_selection = nullptr;
    t.pages = nullptr;
    t.slots = nullptr;
    t.texture_settings = nullptr;
    t.aux_state = nullptr;
    t.registered = nullptr;
    t.ole_document = nullptr;
    t.grid_settings = nullptr;
    t.undo = nullptr;
    t.redo = nullptr;
    t.app_data = nullptr;
    t.ref_stream_buffer = nullptr;
    t.ref_table = nullptr;
    t.ref_table_size = 0;
    t.page_index = nullptr;
    for (build_buffer& b : t.build) b = build_buffer{};
    t.symattr_list = nullptr;
    t.pen = HPEN();
    for (kept_pen& k : t.kept_pens) k = kept_pen{};
    t.pen_kept = 0;
    std::memset(t.font_cache, 0, sizeof t.font_cache);
    t.file_name[0] = '\0';
    t.ref_stream_file = -1;
    t.lock_handle = -1;
    t.lock_path[0] = '\0';
    // Nor what belongs to its file.
    t.short_name[0] = '\0';
    t.password_hash[0] = '\0';
    t.read_only = 0;
    t.modified = 0;
    t.attributes_changed = 0;
    t.server_state = 0;
}

void view_to_template(const krv* view) {
    krv& t = krv_template;
    std::memcpy(t.view_state, view->view_state, sizeof t.view_state);
    t.int_scale = view->int_scale;
    t.scale = view->scale;
    t.scale_min = view->scale_min;
    t.scale_max = view->scale_max;
    t.pair1[0] = view->pair1[0];
    t.pair1[1] = view->pair1[1];
    std::memcpy(t.orient, view->orient, sizeof t.orient);
    std::memcpy(t.proj, view->proj, sizeof t.proj);
    std::memcpy(t.combined, view->combined, sizeof t.combined);
    std::memcpy(t.eye, view->eye, sizeof t.eye);
    std::memcpy(t.focal, view->focal, sizeof t.focal);
    std::memcpy(t.up, view->up, sizeof t.up);
    t.projection = view->projection;
    t.perspective_half_size = view->perspective_half_size;
    // The values the matrices were made from go with them.
    t.eye_distance = view->eye_distance;
    t.fore_plane = view->fore_plane;
    t.back_plane = view->back_plane;
    t.cone = view->cone;
    t.plane_adjust = view->plane_adjust;
    t.oblique_angle = view->oblique_angle;
    t.oblique_scale = view->oblique_scale;
    t.grid_x = view->grid_x;
    t.grid_y = view->grid_y;
    t.grid_offset_x = view->grid_offset_x;
    t.grid_offset_y = view->grid_offset_y;
    t.grid2d_display = view->grid2d_display;
    t.grid3d = view->grid3d;
    t.grid3d_display = view->grid3d_display;
}

int32_t time_minutes_now() { return static_cast<int32_t>(kr::clock_unix_seconds() / 60); }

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
    d->selection = osl_new(kOslHighlighted);
    d->grid_settings = static_cast<int32_t*>(mem_alloc(kGridSettingsWords * sizeof(int32_t)));
    d->glyph_buffer = static_cast<uint8_t*>(mem_alloc(kGlyphBufferSize));
    if (!d->layers || !d->layer_names || !d->texture_settings || !d->selection || !d->grid_settings ||
        !d->glyph_buffer) {
        free_drawing_blocks(d);
        return 0;
    }
    d->texture_settings[0] = 100;
    d->texture_settings[1] = 0;
    d->grid_settings[0] = KRO_FALSE;
    layers_default_names(d);
    std::snprintf(d->number_text, sizeof d->number_text, "%d", number);
    d->drawing_number = static_cast<int16_t>(number);
    if (store_new() == -99) {
        store_free_pages(d);
        free_drawing_blocks(d);
        return 0;
    }
    d->undo = nullptr;
    d->mode_3d = app->mode_3d;
    if (number > 0) undo_open_log();
    return 1;
}

void dwg_free(krd* d) {
    if (d == nullptr) return;
    if (d->fonts != nullptr) {
        stroke_font_state_free(d->fonts);
        d->fonts = nullptr;
    }
    if (d->ole_document != nullptr) {
        olesrv_release_document(d->ole_document);
        d->ole_document = nullptr;
    }
    // However the drawing went (a window closed on its own too), its lock goes with it.
    drawing_lock_release(&d->lock_handle, d->lock_path);
    ref_table_free(d);
    zrd_drawing_free(d);
    mem_release(d->ref_stream_buffer);
    free_registered_lists(d);
    free_drawing_blocks(d);
    undo_close_log(d);
    // A store its owner did not release is released here, so nothing outlives the record.
    mem_release(d->slots);
    for (build_buffer& b : d->build) {
        mem_free(b.data);
        b = build_buffer{};
    }
    store_free_pages(d);
    mem_free(d);
}

int dwg_create(HWND window) {
    krd* const prev_krd = cur_krd;
    settings_record* const prev_settings = cur_settings;
    krv* const prev_krv = cur_krv;
    krdlist* const prev_entry = cur_entry;
    const bool new_drawing = app->new_drawing != 0;
    krd* d = nullptr;
    settings_record* s = nullptr;
    krv* v = nullptr;
    bool initialised = false;

    auto fail = [&]() {
        mem_free(v);
        if (initialised) {
            cur_krd = d;
            cur_settings = s;
            dwg_free(d);
        } else {
            mem_free(d);
        }
        mem_free(s);
        cur_krd = prev_krd;
        cur_settings = prev_settings;
        cur_krv = prev_krv;
        cur_entry = prev_entry;
        app->context_valid = 0;
        return 0;
    };

    if (new_drawing) {
        const int number = dwg_number_next();
        if (number == 0) return fail();
        s = static_cast<settings_record*>(mem_alloc(sizeof(settings_record)));
        d = static_cast<krd*>(mem_alloc(sizeof(krd)));
        if (s == nullptr || d == nullptr) return fail();
        settings_from_template(s);
        cur_settings = s;
        cur_krd = d;
        if (!dwg_init(d, number)) return fail();
        initialised = true;
        name_new_drawing(d);
        ref_table_init(-1);
        s->open_time = time_minutes_now();
    } else if (cur_entry == nullptr) {
        return fail();
    }
    v = static_cast<krv*>(mem_alloc(sizeof(krv)));
    if (v == nullptr) return fail();
    view_from_template(v);
    v->window = window;
    cur_krv = v;
    if (new_drawing ? !dwg_list_add(d, s, v) : !view_list_add(v)) return fail();
    ole_drop_target_register(window);
    app->context_valid = 1;
    app->selection_changed = 1;
    menu_update_state();
    return 1;
}

int app_alloc_buffers() {
    app->io_buffer = static_cast<uint8_t*>(mem_alloc(kIoBufferSize));
    app->hidden_line_record = hidden_line_record_alloc();
    app->aux_work = static_cast<aux_work_record*>(mem_alloc(sizeof(aux_work_record)));
    app->sql_statement = static_cast<char*>(mem_alloc(kSqlStatementSize));
    lists_reset();
    if (!app->io_buffer || !app->hidden_line_record || !app->aux_work || !app->sql_statement) {
        mem_release(app->io_buffer);
        mem_release(app->hidden_line_record);
        mem_release(app->aux_work);
        mem_release(app->sql_statement);
        return 0;
    }
    app->sql_statement[0] = '\0';
    return 1;
}

void view_aim_at_dc(krv* view, HDC dc, int16_t width, int16_t height) {
    view->dc = dc;
    view->dc2 = HDC();
    view->offscreen = HBITMAP();
    view->rop_dc = view->rop_dc2 = HDC();
    view->minimised = 0;
    view->width = width;
    view->height = height;
}
