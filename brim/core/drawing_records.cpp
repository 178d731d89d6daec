// The drawing records: templates, creation, initialisation and release.
#include "core/drawing_records.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "core/settings_ini.h"
#include "kr/clock.h"
#include "kro_constants.h"
#include "lumerk.h"

// Holds the pointers of the current context and the three templates from which settings, drawings
// and views start. The templates get built-in values at load, and can later take over the state of
// a live record through the copy functions. Copying out of a template takes the whole record,
// while copying into the drawing or view template leaves out what belongs to one drawing, file or
// window.
krd* cur_krd = nullptr;
settings_record* cur_settings = nullptr;
krv* cur_krv = nullptr;
krdlist* cur_entry = nullptr;

settings_record settings_template;
krd krd_template;
krv krv_template;

namespace {

// Built-in defaults, before the program settings fill the templates.
struct templates_at_load {
    // Runs during static initialisation. The templates are defined above in the same file, so they
    // are already constructed when this fills them.
    templates_at_load() { records_templates_reset(); }
} templates_at_load_instance;

}  // namespace

void view3d_defaults(krv* view) {
    view->projection = 1;
    view->eye[0] = view->eye[1] = 0;
    view->eye[2] = 1;
    view->focal[0] = view->focal[1] = view->focal[2] = 0;
    view->up[0] = view->up[2] = 0.0;
    view->up[1] = 1.0;
    // Agrees with the points set above: from (0, 0, 1) to (0, 0, 0) the distance is 1.
    view->eye_distance = 1.0;
    view->cone = 60;
    view->plane_adjust = 1;
    // Looking down z with y up: the orientation is the identity, and so is its product
    // with the axonometric projection (whose depth column is dropped when projecting).
    std::memset(view->orient, 0, sizeof view->orient);
    for (int i = 0; i < 4; ++i) view->orient[i][i] = 1.0;
    std::memset(view->proj, 0, sizeof view->proj);
    view->proj[0][0] = view->proj[1][1] = 1.0;
    std::memcpy(view->combined, view->proj, sizeof view->combined);
}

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
    // Zero would read as a held handle, so the empty state has to be set after the record is
    // cleared.
    krd_template.lock_handle = -1;
    krd_template.ref_stream_file = -1;
    krd_template.building_id = kNoObject;
    krd_template.symbol_save_enable = 1;
    dim_setup_defaults(&krd_template.dim_setup);

    krv_template = krv{};
    // Must follow the clearing of the record, which would wipe the matrices.
    view3d_defaults(&krv_template);
    krv_template.int_scale = 1;
    krv_template.scale = 1.0;
    krv_template.scale_min = 1.0;
    krv_template.scale_max = 1.0;  // the first resize sets it from the world

    // The program settings' built-in values (grids, fonts, line styles, colours...).
    settings_template_defaults();
}

// Reads the template's grid and smallest scale, so both must be set before the call. A grid of 96
// by 4800 gives 4800 / 48 = 100 world units per pixel. A grid of 40 divides to 0 and is raised to
// the smallest scale, or at least to 1.
void view_template_start_scale() {
    constexpr int32_t kGridPixels = 48;
    krv& v = krv_template;
    const int32_t step = std::max(v.grid_x, v.grid_y);
    const int32_t scale = std::max<int32_t>(step / kGridPixels, static_cast<int32_t>(v.scale_min));
    v.int_scale = std::max<int32_t>(scale, 1);
    v.scale = v.int_scale;
}

void settings_from_template(settings_record* record) { *record = settings_template; }
void settings_to_template(const settings_record* record) { settings_template = *record; }
// Overwrites the window and device context handles too, so a view gets its own after this call.
void view_from_template(krv* view) { *view = krv_template; }

void dwg_to_template(const krd* drawing) {
    // The plain copy brings along the drawing's pointers and handles, which the lines below clear.
    // Without that, a drawing started from the template would share blocks with this one and
    // release them a second time. A new owning field in krd needs its own line here.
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
    t.osl_holders = nullptr;
    t.ole_document = nullptr;
    t.grid_settings = nullptr;
    t.undo = nullptr;
    t.redo = nullptr;
    t.app_data = nullptr;
    t.ref_stream_buffer = nullptr;
    t.ref_table = nullptr;
    // Goes to 0 together with the table pointer, so the size never promises entries behind a null
    // table.
    t.ref_table_size = 0;
    t.page_index = nullptr;
    for (build_buffer& b : t.build) b = build_buffer{};
    t.symattr_list = nullptr;
    t.pen = HPEN();
    for (kept_pen& k : t.kept_pens) k = kept_pen{};
    // Cleared with the pen and the kept pens, since it says that the current pen is one of them.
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

// Copies field by field, unlike dwg_to_template, so the template never takes over a view's window,
// device contexts or bitmap. A new field of krv that later views should inherit has to be added
// here.
void view_to_template(const krv* view) {
    krv& t = krv_template;
    std::memcpy(t.view_state, view->view_state, sizeof t.view_state);
    // The whole-number scale and the exact one travel together, with their bounds, so that they
    // still agree in a new view.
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
    // view_template_start_scale works from this grid, so calling it afterwards replaces the scale
    // copied above.
    t.grid_x = view->grid_x;
    t.grid_y = view->grid_y;
    t.grid_offset_x = view->grid_offset_x;
    t.grid_offset_y = view->grid_offset_y;
    t.grid2d_display = view->grid2d_display;
    t.grid3d = view->grid3d;
    t.grid3d_display = view->grid3d_display;
}

// The division drops the started minute: 119 seconds give 1.
int32_t time_minutes_now() { return static_cast<int32_t>(kr::clock_unix_seconds() / 60); }






// Frees nothing: the handles held before are simply overwritten, so a caller borrowing a live view
// must keep them and put them back. The scale, the centre and the world window stay as they were
// and must be made to suit the new size separately.
void view_aim_at_dc(krv* view, HDC dc, int16_t width, int16_t height) {
    view->dc = dc;
    view->dc2 = HDC();
    view->offscreen = HBITMAP();
    // Forgets which contexts were last given a raster operation, so the remembered mode is not
    // taken to hold for the new one.
    view->rop_dc = view->rop_dc2 = HDC();
    view->minimised = 0;
    view->width = width;
    view->height = height;
}
