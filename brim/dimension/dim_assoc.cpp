// Associative dimensions on the core side: switches, the setup's exchange with the
// associative library, the kind-14 object of a chain, and KroObjDimension.
#include "dimension/dim_assoc.h"
#include "core/api_address.h"
#include "dimension/dim_commands.h"
#include <string>

#include <cstdio>
#include <cstring>
#include <vector>

#include "api/api_create.h"
#include "core/dim_setup_record.h"
#include "core/recording.h"
#include "dimension/assoc_edits.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "dimension/dimension.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/assoc_records.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"

namespace {

// Turns the points of an object list into a chain of linear dimensions or a row of ordinates, and
// stores the result as one associative object when that mode is on. KroObjDimension orders the
// points and generates each dimension; in associative mode the primitives gather in the
// associative library until dim_assoc_object writes them as a KIND_ASSOC object. The mode, the
// update switch and the current setup are shared state that steers this path. Objects built during
// static initialisation connect the store and the associative library to these functions.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
// dim_collect_points is not told the size of the array it fills, so this must not be less than the
// number of points it can write.
constexpr int kMaxChainPoints = 50;
constexpr int kMsgCannotCreate = 3000, kMsgCannotWrite = 3001, kMsgCannotClose = 3002, kMsgText = 308;
constexpr int kTemplateObjDimension = 375;

// A second number of 0 leaves the second text out. The std::string temporaries live until snprintf
// returns, which keeps both pointers valid, and a message too long for the buffer is cut short.
void report(int first, int second) {
    char text[160];
    std::snprintf(text, sizeof text, "%s%s\n", std::string(get_string(first)).c_str(), second ? std::string(get_string(second)).c_str() : "");
    status_msg(text);
}

// Holds macro recording paused for the length of a scope. The destructor hands back the saved
// state, so early returns resume it too.
struct recording_pause {
    int16_t saved = 0;
    recording_pause() { macro_record_pause(&saved); }
    ~recording_pause() { macro_record_resume(saved); }
};

// The measurable points of a list: line-set vertices (the selected ones, or all), and the
// reference points of circles, arcs, nodes and ellipses. False when an object cannot be
// read or the count is out of range.
bool collect_points(osl* list, std::vector<KRO_DD_POINT>* out) {
    KRO_DD_POINT points[kMaxChainPoints];
    int16_t count = 0;
    if (dim_collect_points(list, points, &count) != 0) return false;
    out->assign(points, points + count);
    return true;
}

// An id of 0 or below stands for a part that was not made and is skipped, which lets callers pass
// whole sets of ids unchecked.
void add_created(osl* created, int32_t id) {
    if (id <= 0) return;
    KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(created, &item, 0);
}

void add_parts(osl* created, const KRO_LINEAR_OBJS& o) {
    for (int32_t id : {o.extent_line1, o.extent_line2, o.dimension_line1, o.dimension_line2, o.symbol_1, o.symbol_2,
                       o.text, o.text_a, o.text_b, o.text_c})
        add_created(created, id);
}

// Has the shape dim_auto_ordinates wants for its callback: the untyped pointer is the `created`
// list passed along with it.
void add_ids(const int32_t ids[7], void* created) {
    for (int i = 0; i < 7; ++i) add_created(static_cast<osl*>(created), ids[i]);
}

// KroObjDimension's row of ordinates of the list's points.
int16_t obj_dimension_ordinates(osl* list, KRO_AUTO_ORDINATE_DIMENSION* dim, osl* created);

}  // namespace

// With the switch off, KroObjDimension still generates in associative mode but stores no
// associative object.
bool dim_assoc_update() { return assoc_update_switch == 1; }

// Returns the new object's id or KRO_ERROR. The object takes its layer and pen from the current
// setup, and each way out puts the caller's pen back. `references` are the objects it depends on;
// `generation` is passed to KraCreate untyped, so it must suit the type.
int32_t dim_assoc_object(int16_t type, osl* references, const void* generation, KRO_DD_POINT position) {
    const dim_setup_record* s = dim_setup_current();
    const kro_pen kept = kro_pen_current();
    kro_pen_apply(s->dimens_layer, s->dim_line_style, s->dim_line_width, s->dimens_color);
    uint8_t body[14] = {};
    // The record first: making its aux object moves the store's position of the next object.
    if (KraCreate(body, type, references, generation) != 2) {
        report(kMsgCannotWrite, kMsgText);
        kro_pen_restore(kept);
        return KRO_ERROR;
    }
    app->current_point[0] = position.x;
    app->current_point[1] = position.y;
    app->current_point[2] = 0;
    int32_t t = 0;
    object_id id = 0;
    int32_t aux = 0;
    // The id of the aux object made by KraCreate lies at byte 4 of the body. It is read now
    // because the error paths below must remove that object as well as clear the body; memcpy
    // avoids any demand on alignment.
    std::memcpy(&aux, body + 4, sizeof aux);
    if (obj_begin_checked(KIND_ASSOC, s->dimens_layer, PAGE_LAYER, &t) != 0) {
        report(kMsgCannotCreate, kMsgText);
        KraClear(body);
        obj_remove(aux);
        kro_pen_restore(kept);
        return KRO_ERROR;
    }
    // From here an object is open, so a failure must first close it with obj_end before the body
    // and the aux object are dropped.
    if (obj_append_data(t, body, sizeof body) != 0) {
        report(kMsgCannotWrite, kMsgText);
        obj_end(t, 0, 0, 0);
        KraClear(body);
        obj_remove(aux);
        kro_pen_restore(kept);
        return KRO_ERROR;
    }
    if (obj_end_and_draw(t, &id, 1, 0) != 0 || id <= 0) {
        report(kMsgCannotClose, 0);
        kro_pen_restore(kept);
        return KRO_ERROR;
    }
    // Undo and assoc_last_made learn of the object only once it is stored with a valid id.
    undo_log_create(id);
    assoc_last_made = id;
    kro_pen_restore(kept);
    return id;
}

extern "C" {

// Any value but 0 or 1 is refused and leaves the setting as it was.
int16_t KroSetAssocMode(int16_t mode) {
    if (cur_settings == nullptr || (mode != 0 && mode != 1)) return kError;
    cur_settings->assoc_mode = mode;
    return kOk;
}

// Without settings the answer is the error code, so a caller must compare it with 0 and 1 and not
// use it as a plain truth value.
int16_t KroGetAssocMode() { return cur_settings != nullptr ? cur_settings->assoc_mode : kError; }

int16_t KroSetAssocUpdate(int16_t on) {
    if (on != 0 && on != 1) return kError;
    assoc_update_switch = on;
    return kOk;
}

int16_t KroSetDimSetup(const void* setup) {
    if (setup == nullptr || cur_krd == nullptr) return kError;
    // Read into a local copy first, so a record that cannot be read leaves the current setup
    // untouched.
    dim_setup_record copy;
    if (!api_record_read(copy, setup)) return kError;
    // A setup from outside may name anything as its marker: only a plain file name stays
    // (and nothing after it: the record goes into drawing files byte for byte).
    char name[13] = {};
    dim_marker_name_clean(copy.marker_symbol, name);
    // Copies all 13 bytes, not just up to the terminator: behind a name of 5 letters the other 8
    // bytes are overwritten too.
    std::memcpy(copy.marker_symbol, name, sizeof name);
    *dim_setup_current() = copy;
    return kOk;
}

// Type 2 makes a continuous chain, 5 a baseline chain and 9 ordinates. A null list means the
// drawing's selection, while `created` must be given. The record is working storage: its points
// are overwritten for each dimension, and dim_pts gets the caller's location back at the end.
int16_t KroObjDimension(osl* list, int16_t type, void* record, osl* created) {
    if (cur_krd == nullptr || record == nullptr) return kError;
    const bool assoc = dim_assoc_mode();
    // Comes before any generation, since the object stored at the end is made from the primitives
    // gathered in between.
    if (assoc) KraInit();
    if (type == 9) return obj_dimension_ordinates(list, static_cast<KRO_AUTO_ORDINATE_DIMENSION*>(record), created);
    int16_t recorded = 0;
    int16_t result = kError;
    {
        recording_pause pause;
        // Kept outside the block because the pause ends with it. The macro line further down can
        // only be written once recording has resumed, and it stands for the whole chain in place
        // of its single dimensions.
        recorded = pause.saved;
        dim_marker_load();
        if (created == nullptr) return kError;
        if (type != 2 && type != 5) return kError;
        osl* from = list != nullptr ? list : cur_krd->selection;
        std::vector<KRO_DD_POINT> pts;
        if (from == nullptr || KroOslCount(from) <= 0 || !collect_points(from, &pts)) return kError;
        auto* dim = static_cast<KRO_LINEAR_DIMENSION*>(record);
        const KRO_DD_POINT location = dim->dim_pts;
        const dim_setup_record* s = dim_setup_current();
        // Orientation 5 measures along 0 degrees and 6 along 90; any other value uses the setup's
        // rotation angle.
        const double direction = s->orientation == 5 ? 0 : s->orientation == 6 ? 90 : s->rotation_angle;
        int16_t switched = 0;
        const int n = dim_chain_order(pts.data(), static_cast<int>(pts.size()), direction, location, true, &switched);
        // One dimension is made between points, so n points give n - 1 of them and fewer than two
        // give none.
        if (n < 2) return kError;

        undo_begin_group();
        bool ok = true;
        for (int i = 1; i < n && ok; ++i) {
            KRO_LINEAR_INFO& info = dim->info;
            const bool first = i == 1;
            if (first) {
                info.angle = direction;
                info.first_dim = 1;
            } else {
                info.first_dim = 0;
                // Carries the previous dimension's results over before dim_generate_linear
                // replaces them. prevdline must take the old lastdline before the next line sets a
                // new one.
                info.last_switched = info.switched;
                info.prevdline = info.lastdline;
                if (type == 2) info.lastdline = info.last_switched ? info.dline : info.dline_a;
                // A continuous chain shares the second extension line of the dimension before it;
                // a baseline chain shares the first, which belongs to the common base point.
                info.lastext_sid = type == 2 ? dim->objects.extent_line2 : dim->objects.extent_line1;
                if (type == 5) info.lastdline = info.dline;
            }
            // Points P0, P1, P2 give P0-P1 and P1-P2 in a continuous chain, but P0-P1 and P0-P2 in
            // a baseline chain. There each later dimension is also placed from the previous
            // dimension line instead of the caller's location.
            dim->dim_pts = type == 5 ? pts[0] : pts[static_cast<size_t>(i - 1)];
            dim->dim_pts_a = pts[static_cast<size_t>(i)];
            if (first || type == 5) dim->dim_pts_b = type == 5 && !first ? info.dline : location;
            ok = dim_generate_linear(type, dim) == KRO_OK;
            // The library reports success as 2, not as KRO_OK. In associative mode the single
            // parts stay out of `created`, which receives the associative object instead.
            if (ok && assoc && KraAddGeometryPrimitive(&info.dline, &info.dline_a) != 2) ok = false;
            if (ok && !assoc) add_parts(created, dim->objects);
        }
        // The chain ends here: its pending merged line is drawn now, not by a later call.
        if (ok && type == 2) {
            const int32_t last = dim_chain_flush();
            add_created(created, last);
            if (last > 0) dim->objects.lastext_sid = last;
        }
        // Reset after a failed loop as well, so the next call does not start inside this chain.
        cur_krd->dim_chain.mode = 0;
        undo_end_group();
        dim->dim_pts = location;
        if (!ok) return kError;
        if (assoc && dim_assoc_update()) {
            const int32_t id = dim_assoc_object(type, from, &location, location);
            if (id == KRO_ERROR) return kError;
            add_created(created, id);
        }
        result = kOk;
    }
    // Reached only on success, since each failure above has already returned. The template is
    // filled with the type's name and the name of the record field to pass.
    if (recorded) {
        if (macro_rec.verbose)
            macro_write_comment(
                "Creating a dimension via a call to KroObjGenerateDimension(osl, type, dimension info, created objects)");
        char line[200];
        std::snprintf(line, sizeof line, get_macro_string(kTemplateObjDimension),
                      type == 2 ? "KRO_CONTINUOUS" : "KRO_BASELINE",
                      type == 2 ? "dimension_auto_cont.dim_pts.x" : "dimension_auto_base.dim_pts.x");
        macro_write_line(line);
    }
    return result;
}

}  // extern "C"

namespace {

// KroObjCreate's associative dimension: a continuous chain's object over the drawing's
// selection at the record's position, on its layer and in its colour, made from the
// current primitive list.
int32_t assoc_dimension_from_record(const KRO_ASSOCDIMENSION_DEFN* d) {
    if (cur_krd == nullptr || d == nullptr) return KRO_ERROR;
    dim_setup_record* s = dim_setup_current();
    // dim_assoc_object takes layer and colour from the setup, so the record's values are put there
    // for the one call and the whole setup is restored whether it succeeds or not.
    const dim_setup_record kept = *s;
    s->dimens_layer = d->layer;
    s->dimens_color = d->color;
    int16_t recording = 0;
    macro_record_pause(&recording);
    const KRO_DD_POINT at = d->position;
    const int32_t id = dim_assoc_object(2, cur_krd->selection, &at, at);
    macro_record_resume(recording);
    *s = kept;
    return id;
}
// A namespace-scope object: its constructor runs during static initialisation and hands the
// function over without a call from elsewhere.
const question_fill<int32_t, const KRO_ASSOCDIMENSION_DEFN*> assoc_create_fill(api_assoc_dimension_create,
                                                                               assoc_dimension_from_record);

// The store reaches associative bodies through the associative library.
struct assoc_registration {
    // Entries are matched by position, so their order must follow the fields of assoc_entries; two
    // functions of the same signature could change places without a compile error. C++ sets no
    // order between the static initialisers of different source files, so those must not rely on
    // these tables being filled.
    assoc_registration() { assoc_library = assoc_entries{KraExtents, KraClear, KraMirror, KraEditProperties, KraLoad, KraDelete, KraDraw,
                                      KroUpdateModifiedAssocObjects, KraMove, KraRotate, KraHit, KraDuplicate,
                                      KraTextState};
        kra_set_dimension_calls(kra_dimension_calls{KroObjDimension, KroSetDimSetup, KroSetAssocUpdate,
                                                    KroSetAssocMode, KroGetAssocMode, KroGenerateDimension});
    }
} registration;
}  // namespace

namespace {

// Expects to be entered through KroObjDimension, which has checked the drawing and the record and
// run KraInit. It goes the same way as the chains, but dim_auto_ordinates makes the whole row in
// one call. dim_pts is the origin the points are ordered from, and a single point is not refused
// here.
int16_t obj_dimension_ordinates(osl* list, KRO_AUTO_ORDINATE_DIMENSION* dim, osl* created) {
    int16_t recorded = 0;
    {
        recording_pause pause;
        recorded = pause.saved;
        dim_marker_load();
        if (created == nullptr) return kError;
        osl* from = list != nullptr ? list : cur_krd->selection;
        std::vector<KRO_DD_POINT> pts;
        if (from == nullptr || KroOslCount(from) <= 0 || !collect_points(from, &pts)) return kError;
        const dim_setup_record* s = dim_setup_current();
        const double direction = s->orientation == 5 ? 0 : s->orientation == 6 ? 90 : s->rotation_angle;
        int16_t switched = 0;
        const int n =
            dim_chain_order(pts.data(), static_cast<int>(pts.size()), direction, dim->dim_pts, true, &switched);
        dim->info.num_points = static_cast<int16_t>(n);
        undo_begin_group();
        // The group is closed before the result is tested, so a failed row does not leave it open.
        const bool ok = dim_auto_ordinates(dim, pts.data(), n, direction, add_ids, created);
        undo_end_group();
        if (!ok) return kError;
        if (dim_assoc_mode() && dim_assoc_update()) {
            // The record gives the associative library the origin and the row's point.
            const int32_t id = dim_assoc_object(9, from, &dim->dim_pts, dim->dim_pts_a);
            if (id == KRO_ERROR) return kError;
            add_created(created, id);
        }
    }
    // As with the chains, written after the pause has ended and only for a row that succeeded.
    if (recorded) {
        if (macro_rec.verbose)
            macro_write_comment(
                "Creating a dimension via a call to KroObjGenerateDimension(osl, type, dimension info, created objects)");
        char line[200];
        std::snprintf(line, sizeof line, get_macro_string(kTemplateObjDimension), "KRO_ORDINATE",
                      "dimension_auto_ord.dim_pts.x");
        macro_write_line(line);
    }
    return kOk;
}

}  // namespace
