// The developer interface's textures: an area bounded by a selection list, a line
// texture along a segment, and an area bounded by one object. Each call sets the
// drawing's texture settings for itself and gives them back.
#include "textures/texture_interface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_create.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/draw_interface.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/assoc_records.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"
#include "textures/texture_build.h"
#include "textures/texture_objects.h"
#include "textures/texture_tables.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int kMsgCannotCreate = 3000, kMsgCannotWrite = 3001, kMsgCannotClose = 3002, kMsgText = 308;

// The texture settings and command id a call changes, given back when it ends.
struct saved_texture_settings {
    int16_t spaceing, aspacing, angle, command;
    int32_t alspacing;
    saved_texture_settings() {
        const int16_t* t = cur_settings->texture_settings;
        spaceing = t[0], aspacing = t[1], angle = t[2];
        alspacing = cur_settings->texture_value;
        command = app->current_command;
    }
    // This is no destructor: every return after the object is built has to call it first, or the
    // call's own settings stay in the drawing.
    void restore() const {
        int16_t* t = cur_settings->texture_settings;
        t[0] = spaceing, t[1] = aspacing, t[2] = angle;
        cur_settings->texture_value = alspacing;
        app->current_command = command;
    }
};

// The spacing fields from a mode; the recorded constant (the settings' own for a mode
// out of range), copied out of the shared string buffer.
std::string set_mode(int16_t mode, bool line_only) {
    int16_t* t = cur_settings->texture_settings;
    // An area mode fills two slots: slot 0 says whether the spacing is even (0) or not (1), slot 1
    // holds the mode itself. Mode 2 for an area gives 1 and 2. For a line only 0 and 1 are in
    // range, and slot 1 is left alone. Callers must save the slots before calling.
    if (mode >= 0 && mode <= (line_only ? 1 : 2)) {
        t[0] = mode == 0 ? 0 : 1;
        if (!line_only) t[1] = mode;
    } else {
        mode = line_only ? t[0] : t[1];
    }
    return get_macro_string(mode == 1 ? 443 : mode == 2 ? 442 : 444);
}

void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[400];
    // Nothing is written when formatting gives 0 or less, so a line that cannot be formatted is
    // left out of the macro.
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

void record_load_line() {
    const texture_current* c = texture_current_get();
    // The names go between quotes: written so that they read back as they are.
    char folder[600], file[64];
    // If either name cannot be quoted into its buffer the whole load line is skipped, since a line
    // with half its names would not read back.
    if (macro_quote_text(c->symbol_folder, folder, sizeof folder) < 0 || macro_quote_text(c->symbol_file, file, sizeof file) < 0)
        return;
    record(558, {"KRO_2D_SYMBOL", folder, file, "KRO_TRUE"});
}

void record_points(KRO_DD_POINT c1, KRO_DD_POINT c2) {
    // Relative recording writes each coordinate as an offset from the recording's start point, and
    // uses its own line templates (80 to 84) in place of the absolute ones (71 to 75).
    if (macro_rec.relative) {
        record(80, {macro_offset(c1.x, macro_rec.start_x)});
        record(81, {macro_offset(c1.y, macro_rec.start_y)});
        record(83, {macro_offset(c2.x, macro_rec.start_x)});
        record(84, {macro_offset(c2.y, macro_rec.start_y)});
    } else {
        record(71, {c1.x});
        record(72, {c1.y});
        record(74, {c2.x});
        record(75, {c2.y});
    }
}

void verbose(std::initializer_list<int32_t> ids) {
    if (!macro_rec.verbose) return;
    for (int32_t id : ids) macro_write_comment(get_string(id));
}

void report(int first, int second) {
    char text[160];
    std::snprintf(text, sizeof text, "%s%s\n", std::string(get_string(first)).c_str(), second ? std::string(get_string(second)).c_str() : "");
    KroPutMsg(text);
}

// The generation record kept with an associative area texture.
void gen_record_fill(uint8_t* g, int32_t master, int16_t mode, int32_t spacing, double angle_hundredths,
                     KRO_DD_POINT origin, KRO_DD_POINT dense) {
    // The fields are packed without gaps at offsets 0, 4, 6, 10 and 18, 34 bytes in all, which is
    // the size of the caller's buffer. They are copied with memcpy because offsets such as 6 and
    // 10 are not aligned for their types. A change of layout has to change both places.
    std::memcpy(g, &master, 4);
    std::memcpy(g + 4, &mode, 2);
    std::memcpy(g + 6, &spacing, 4);
    std::memcpy(g + 10, &angle_hundredths, 8);
    const int32_t points[4] = {origin.x, origin.y, dense.x, dense.y};
    std::memcpy(g + 18, points, 16);
}

// The associative area texture object (kind 14) over the primitives just generated.
int16_t make_assoc_texture(osl* list, const uint8_t* generation, KRO_DD_POINT origin) {
    const kro_pen kept = kro_pen_current();
    uint8_t body[14] = {};
    // The record first: making its aux object moves the store's position of the next object.
    if (KraCreate(body, 10, list, generation) != 2) {
        report(kMsgCannotWrite, kMsgText);
        kro_pen_restore(kept);
        return kError;
    }
    int32_t aux = 0;
    // The id of the aux object sits at byte 4 of the body. It is kept so that the failures below
    // can remove that object, which would otherwise stay behind with no texture using it.
    std::memcpy(&aux, body + 4, sizeof aux);
    app->current_point[0] = origin.x;
    app->current_point[1] = origin.y;
    app->current_point[2] = 0;
    int32_t t = 0;
    if (obj_begin_checked(KIND_ASSOC, cur_settings->active_layer, PAGE_LAYER, &t) != 0) {
        report(kMsgCannotCreate, kMsgText);
        KraClear(body);
        obj_remove(aux);
        kro_pen_restore(kept);
        return kError;
    }
    if (obj_append_data(t, body, sizeof body) != 0) {
        report(kMsgCannotWrite, kMsgText);
        // The object has already been begun here, so it is closed before its record and aux object
        // are cleared away.
        obj_end(t, 0, 0, 0);
        KraClear(body);
        obj_remove(aux);
        kro_pen_restore(kept);
        return kError;
    }
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0 || id <= 0) {
        report(kMsgCannotClose, 0);
        kro_pen_restore(kept);
        return kError;
    }
    // Only an object that was closed with a valid id reaches this point, so the undo log and
    // assoc_last_made do not receive an id of 0.
    undo_log_create(id);
    assoc_last_made = id;
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    kro_pen_restore(kept);
    return kOk;
}

}  // namespace

// The call checks its input, puts its values into the drawing's settings where the builder reads
// them, builds with recording paused, and then wraps the result in an associative object if that
// mode is on. One set of macro lines is written at the end, and only on success.
extern "C" int16_t KroObjTexture(osl* list, int32_t master, int16_t mode, int32_t spacing, double angle,
                                 const KRO_DD_POINT* origin, const KRO_DD_POINT* dense) {
    if (cur_settings == nullptr || cur_krd == nullptr || origin == nullptr || dense == nullptr) return kError;
    // A row spacing below 0 is no spacing (0 is one drawing unit).
    if (angle < 0 || angle > 180 || spacing < 0) return kError;
    texture_current_get()->hatch = master == 0 ? 1 : 0;
    const saved_texture_settings saved;
    const std::string mode_word = set_mode(mode, false);
    // Degrees become whole hundredths with the rest cut off: 45.678 is stored as 4567. The limit
    // of 180 checked above gives 18000, which still fits in 16 bits.
    cur_settings->texture_settings[2] = static_cast<int16_t>(std::trunc(angle * 100));
    cur_settings->texture_value = spacing;
    app->current_command = static_cast<int16_t>(IDM_TEXTURE_AREA);
    // The replacement is stored in list itself because make_assoc_texture below needs the same
    // list that the ids came from.
    if (list == nullptr) list = osl_current_selection();
    const std::vector<object_id> ids = texture_list_ids(list);
    if (ids.empty()) {
        saved.restore();
        return kError;
    }
    const bool assoc = cur_settings->assoc_mode == 1;
    // KraInit has to come before the build and KraCreate after it, as the record is made over what
    // the build generated.
    if (assoc) KraInit();
    int16_t paused = 0;
    // With recording paused, the objects made inside the build do not write macro lines of their
    // own. The value in paused goes back to macro_record_resume, on failure as well.
    macro_record_pause(&paused);
    const int built = area_texture_build(ids, master, *origin, *dense);
    int16_t result = built == 0 ? kOk : kError;
    // With the update switch at any value but 1 the build's primitives are left as they are and no
    // second associative object is made round them.
    if (result == kOk && assoc && assoc_update_switch == 1) {
        uint8_t generation[34];
        gen_record_fill(generation, master, mode, spacing, std::trunc(angle * 100), *origin, *dense);
        result = make_assoc_texture(list, generation, *origin);
    }
    macro_record_resume(paused);
    if (result == kOk && macro_rec.recording) {
        // Hatching has no symbol, so there is no load line to record for master 0.
        if (master != 0) record_load_line();
        verbose({12326, 12327});
        record_points(*origin, *dense);
        record(445, {mode_word.c_str(), spacing, angle});
    }
    saved.restore();
    return result;
}

extern "C" int16_t KroLineTexture(const KRO_DD_POINT* first, const KRO_DD_POINT* second, int32_t master, int16_t mode) {
    if (cur_settings == nullptr || cur_krd == nullptr || first == nullptr || second == nullptr) return kError;
    // Only slot 0 is saved here, because set_mode with line_only true writes no other slot and
    // this call changes no further texture setting.
    const int16_t spaceing = cur_settings->texture_settings[0];
    const std::string mode_word = set_mode(mode, true);
    int16_t paused = 0;
    macro_record_pause(&paused);
    // The list may be null; the builder then places its copies without noting their ids.
    const int built = line_texture_build(master, *first, *second, true, texture_made_list());
    macro_record_resume(paused);
    if (built != 0) {
        cur_settings->texture_settings[0] = spaceing;
        return kError;
    }
    if (macro_rec.recording) {
        verbose({12328, 12329});
        record_load_line();
        record_points(*first, *second);
        record(447, {mode_word.c_str()});
    }
    cur_settings->texture_settings[0] = spaceing;
    return kOk;
}

// This works like KroObjTexture on a single id, without the associative part. The angle comes in
// hundredths already, so it is stored and recorded unscaled, and 18000 is the same limit as 180
// degrees there.
extern "C" int16_t KroEditTexture(int32_t id, int32_t master, int16_t mode, int32_t spacing, int16_t angle,
                                  const KRO_DD_POINT* origin, const KRO_DD_POINT* dense) {
    if (cur_settings == nullptr || cur_krd == nullptr || origin == nullptr || dense == nullptr || spacing < 0)
        return kError;
    const saved_texture_settings saved;
    const std::string mode_word = set_mode(mode, false);
    if (angle < 0 || angle > 18000) {
        saved.restore();
        return kError;
    }
    cur_settings->texture_settings[2] = angle;
    cur_settings->texture_value = spacing;
    app->current_command = static_cast<int16_t>(IDM_TEXTURE_PHANTOM);
    object_header* h = nullptr;
    // The header is fetched only to make sure that the id exists before anything is built.
    if (obj_get(id, &h) != 0) {
        saved.restore();
        return kError;
    }
    int16_t paused = 0;
    macro_record_pause(&paused);
    const int built = area_texture_build({id}, master, *origin, *dense);
    macro_record_resume(paused);
    if (built != 0) {
        saved.restore();
        return kError;
    }
    if (macro_rec.recording) {
        verbose({12330, 12331, 12332});
        record_load_line();
        record_points(*origin, *dense);
        record(446, {mode_word.c_str(), spacing, angle});
        record(559, {});
    }
    saved.restore();
    return kOk;
}

namespace {
// The pointer is borrowed: whoever sets a list must keep it alive, and set null before the list
// goes away.
std::vector<object_id>* g_made = nullptr;
}

std::vector<object_id>* texture_made_list() { return g_made; }
void texture_made_list_set(std::vector<object_id>* list) { g_made = list; }

namespace {

// The list arrives untyped and is cast back, so the associative library must pass an osl.
// Regeneration then runs through the same checks and settings handling as a direct call.
int16_t regenerate(void* list, int32_t master, int16_t mode, int32_t spacing, double angle, const KRO_DD_POINT* origin,
                   const KRO_DD_POINT* second) {
    return KroObjTexture(static_cast<osl*>(list), master, mode, spacing, angle, origin, second);
}

// The associative library regenerates area textures through this library's generator.
struct assoc_texture_hooks {
    // Registration happens in a constructor of a static object, so it runs during static
    // initialisation with no explicit call. The order among source files is not fixed there, so
    // this must not come to depend on another file's static objects.
    assoc_texture_hooks() { KraSetTextureGenerator(&regenerate); }
};
const assoc_texture_hooks hooks;

}  // namespace
