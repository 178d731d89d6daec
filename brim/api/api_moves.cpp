// The interface's moves, rotations and instance changes of single objects: each changes
// the store record, writes its undo record and draws the object again.
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/api_address.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "api/api_builders.h"
#include "api/api_record.h"
#include "store/assoc_records.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/transform.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "core/app_record.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "core/drawing_records.h"
#include "core/status.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"
#include "kro_constants.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/vertex_layout.h"
#include "store/assoc_records.h"

int16_t assoc_update_deferred = 0;

namespace {

constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);

object_header* live(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 ? h : nullptr;
}

// After an edit: the change notice, the object drawn in the mode, and the associative
// objects that measure it regenerated.
int16_t edited(int32_t id, int16_t mode) {
    object_header* h = live(id);
    if (h == nullptr) return kError;
    obj_mark_modified(h);
    KroEditDraw(id, mode);
    assoc_update_modified();
    return kOk;
}

// The absolute points some kinds keep in their data: the arc's start and end, the
// ellipse's four points. Offsets of the other kinds move with the reference point.
struct absolute_points {
    int first_word = 0;  // body word of the first x
    int count = 0;
    int stride = 2;      // words per point
};

absolute_points absolute_points_of(const object_header* h) {
    const int words = (h->bytecn - kObjHeaderBytes) / 4;
    if (h->type == KIND_ARC && words >= 5) return {1, 2, 2};
    if (h->type == KIND_ELLIPSE && words >= 12) return {0, 4, 3};
    return {};
}

// The byte address of line-set vertex i's offsets.
uint8_t* vertex_address(object_header* h, const vertex_layout& v, int i) {
    const uint8_t* e = v.entries + i * v.stride + (v.stride == 14 ? 2 : 0);
    return obj_data(h) + (e - obj_data(h));
}

// Rotates a record of the kinds whose geometry is points about a centre; false, and
// nothing changed, when a point would leave the world.
bool rotate_record(object_header* h, int32_t cx, int32_t cy, double angle) {
    int32_t px = h->pos_x, py = h->pos_y;
    if (geo_rotate_point(&px, &py, cx, cy, angle) != 0) return false;
    std::vector<int32_t> points;  // new absolute x, y of the other points
    vertex_layout v{};
    const bool lineset = h->type == KIND_LINESET && lineset_layout_of(h, &v);
    if (lineset) {
        for (int i = 0; i < v.count; ++i) {
            int32_t dx, dy, dz;
            vertex_offsets(v, i, &dx, &dy, &dz);
            int32_t x = static_cast<int32_t>(int64_t{h->pos_x} + dx), y = static_cast<int32_t>(int64_t{h->pos_y} + dy);
            if (geo_rotate_point(&x, &y, cx, cy, angle) != 0) return false;
            points.push_back(x);
            points.push_back(y);
        }
    }
    const absolute_points a = absolute_points_of(h);
    auto* body = reinterpret_cast<uint8_t*>(obj_data(h));
    for (int i = 0; i < a.count; ++i) {
        int32_t x = read_i32(body + 4 * (a.first_word + i * a.stride));
        int32_t y = read_i32(body + 4 * (a.first_word + i * a.stride + 1));
        if (geo_rotate_point(&x, &y, cx, cy, angle) != 0) return false;
        points.push_back(x);
        points.push_back(y);
    }
    size_t k = 0;
    if (lineset) {
        for (int i = 0; i < v.count; ++i, k += 2) {
            uint8_t* e = vertex_address(h, v, i);
            const int32_t dx = static_cast<int32_t>(int64_t{points[k]} - px);
            const int32_t dy = static_cast<int32_t>(int64_t{points[k + 1]} - py);
            std::memcpy(e, &dx, 4);
            std::memcpy(e + 4, &dy, 4);
        }
    }
    for (int i = 0; i < a.count; ++i, k += 2) {
        std::memcpy(body + 4 * (a.first_word + i * a.stride), &points[k], 4);
        std::memcpy(body + 4 * (a.first_word + i * a.stride + 1), &points[k + 1], 4);
    }
    h->pos_x = px;
    h->pos_y = py;
    return true;
}

// Moves an object, logged with sub-kind 8 (dx, dy) or 9 (dx, dy, dz).
// Moves an object in place through the transform engine, logged with sub-kind 8
// (dx, dy) or 9 (dx, dy, dz); a move that cannot be made changes and logs nothing.
int16_t move_object(int32_t id, int32_t dx, int32_t dy, int32_t dz, int sub_kind, int16_t mode, bool erase = true) {
    object_header* h = live(id);
    if (h == nullptr) return kError;
    if (h->type == KIND_ASSOC && dz == 0) {
        const int32_t displacement[3] = {dx, dy, dz};
        undo_log_change(id, sub_kind, displacement, nullptr);
        KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
        if ((h = live(id)) == nullptr || !assoc_move_record(h, dx, dy)) return kError;
        return edited(id, mode);
    }
    if (erase) KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    if ((h = live(id)) == nullptr) return kError;
    const int r = sub_kind == UNDO_MOVE_2D ? obj_record_move_2d(h, dx, dy) : obj_record_move_3d(h, dx, dy, dz);
    if (r != 0) {
        if (erase) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kError;
    }
    const int32_t displacement[3] = {dx, dy, dz};
    undo_log_change(id, sub_kind, displacement, nullptr);
    KroEditDraw(id, mode);
    return kOk;
}

// After a single edit: the associative objects it changed follow, unless a list edit
// runs the update once at its end; attached data shows in every view.
int32_t rotate_object(int32_t id, const KRO_DD_POINT* centre, double angle, int16_t mode);

void after_single_edit(bool attached) {
    if (assoc_update_deferred != 0) return;
    assoc_update_modified();
    if (attached) redraw_views(1);
}

// A copy moved by (dx, dy, dz) on a layer (-1: the object's own), drawn in the mode:
// its id, or KRO_ERROR.
int32_t copy_object(int32_t id, int32_t dx, int32_t dy, int32_t dz, int16_t layer, int16_t mode, bool three_d) {
    // An associative object is made anew over copies of what it measures (a list copy);
    // a copy of its body alone would share its record and references with the original.
    const object_header* h = live(id);
    if (h == nullptr || h->type == KIND_ASSOC) return KRO_ERROR;
    object_id made = 0;
    const int on = layer == -1 ? 0 : layer;
    const int r = three_d ? obj_dup_move_3d(id, dx, dy, dz, on, &made) : obj_dup_move_2d(id, dx, dy, on, &made);
    if (r != 0 || made <= 0) return KRO_ERROR;
    KroEditDraw(made, mode);
    return made;
}

// The copy with its checks and its recorded line.
int32_t duplicate(int32_t id, int32_t dx, int32_t dy, int32_t dz, int16_t layer, int16_t mode, bool three_d) {
    char word[24];
    if (live(id) == nullptr || !draw_mode_word(mode, word, sizeof word)) return KRO_ERROR;
    if (layer != -1 && (layer < 1 || layer > 255)) return KRO_ERROR;
    const int32_t made = copy_object(id, dx, dy, dz, layer, mode, three_d);
    if (made == KRO_ERROR) return KRO_ERROR;
    if (three_d)
        api_record_call(12206, 12207, 487, {id, dx, dy, dz, layer, word});
    else
        api_record_call(12208, 12209, 489, {id, dx, dy, layer, word});
    return made;
}

}  // namespace

extern "C" {

int16_t edit_move_2d(int32_t id, int32_t dx, int32_t dy, int16_t mode, bool erase) {
    object_header* h = live(id);
    if (h == nullptr) return kError;
    const bool attached = (h->app_flags & APP_ATTRIBUTES) != 0;
    const int16_t r = move_object(id, dx, dy, 0, UNDO_MOVE_2D, mode, erase);
    if (r == kOk) after_single_edit(attached);
    return r;
}

int32_t edit_dup_2d(int32_t id, int32_t dx, int32_t dy, int16_t mode) {
    return live(id) == nullptr ? KRO_ERROR : copy_object(id, dx, dy, 0, -1, mode, false);
}

int16_t KroEditMove(int32_t id, int32_t dx, int32_t dy, int16_t mode) {
    char word[24];
    if (!draw_mode_word(mode, word, sizeof word)) return kError;
    return edit_move_2d(id, dx, dy, mode, true);
}

int16_t KroEdit3DMove(int32_t id, int32_t dx, int32_t dy, int32_t dz, int16_t mode) {
    char word[24];
    if (live(id) == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    const int16_t r = move_object(id, dx, dy, dz, UNDO_MOVE_3D, mode);
    if (r == kOk) api_record_call(12204, 12205, 486, {id, dx, dy, dz, word});
    return r;
}

int32_t KroEditScale(int32_t id, double sx, double sy, int16_t mode) {
    char word[24];
    object_header* h = live(id);
    // A factor of 0 would flatten the object to a line or a point that no later scale
    // can bring back.
    if (h == nullptr || !draw_mode_word(mode, word, sizeof word) || sx == 0.0 || sy == 0.0 || !std::isfinite(sx) ||
        !std::isfinite(sy))
        return KRO_ERROR;
    const int32_t x = h->pos_x, y = h->pos_y;
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    undo_begin_group();
    const object_id scaled = obj_scale_about_2d(id, x, y, sx, sy);
    undo_end_group();
    if (scaled == kStoreOff) {
        KroEditDraw(id, mode);
        return KRO_ERROR;
    }
    KroEditDraw(scaled, mode);
    return scaled;
}

int32_t KroEditDup(int32_t id, int32_t dx, int32_t dy, int16_t layer, int16_t mode) {
    return duplicate(id, dx, dy, 0, layer, mode, false);
}

int32_t KroEdit3DDup(int32_t id, int32_t dx, int32_t dy, int32_t dz, int16_t layer, int16_t mode) {
    return duplicate(id, dx, dy, dz, layer, mode, true);
}

// Points, circles, line sets, arcs and ellipses keep their id (their old shape goes to
// the undo log as the turn); texts and instances turn through the rotate engine.
int32_t KroEditRotate(int32_t id, const KRO_DD_POINT* centre, double angle, int16_t mode) {
    char word[24];
    if (live(id) == nullptr || centre == nullptr || !draw_mode_word(mode, word, sizeof word)) return KRO_ERROR;
    const int32_t r = rotate_object(id, centre, angle, mode);
    if (r != KRO_ERROR) after_single_edit(false);
    return r;
}

}  // extern "C"

namespace {

int32_t rotate_object(int32_t id, const KRO_DD_POINT* centre, double angle, int16_t mode) {
    object_header* h = live(id);
    if (h == nullptr || centre == nullptr || !std::isfinite(angle)) return KRO_ERROR;
    const int k = h->type;
    // A scanned raster image turns its picture in its data (undo and redo come here).
    if (k == KIND_AUX_DATA) {
        if (!store_aux_data_turned.ask(false, id, angle)) return KRO_ERROR;
        obj_mark_modified(nullptr);
        return id;
    }
    const bool plain_points =
        k == KIND_NODE || k == KIND_CIRCLE || k == KIND_LINESET || k == KIND_ARC || k == KIND_ELLIPSE;
    // Texts, instances and every other kind turn through the rotate engine (an aux
    // instance showing a raster image turns its picture); it logs what undo and redo need.
    if (!plain_points && k != KIND_ASSOC) {
        KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
        undo_begin_group();
        const object_id turned = obj_rotate_2d(id, centre->x, centre->y, angle);
        undo_end_group();
        if (turned == kStoreOff) {
            KroEditDraw(id, mode);
            return KRO_ERROR;
        }
        return edited(turned, mode) == kOk ? turned : KRO_ERROR;
    }
    if (k == KIND_ASSOC) {
        KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
        const object_id turned = obj_rotate_2d(id, centre->x, centre->y, angle);
        if (turned == kStoreOff) {
            KroEditDraw(id, mode);
            return KRO_ERROR;
        }
        return edited(turned, mode) == kOk ? turned : KRO_ERROR;
    }
    std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    // The user hears of a turn the world cannot hold, as from the rotate engine.
    if (!rotate_record(reinterpret_cast<object_header*>(copy.data()), centre->x, centre->y, angle)) {
        error_box(get_string(3084));
        return KRO_ERROR;
    }
    const int32_t at[2] = {centre->x, centre->y};
    int32_t turn[2];
    std::memcpy(turn, &angle, sizeof turn);
    undo_log_change(id, UNDO_ROTATE_2D, at, turn);
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    if ((h = live(id)) == nullptr) return KRO_ERROR;
    std::memcpy(h, copy.data(), copy.size());
    obj_recalc_extents(id);
    return edited(id, mode) == kOk ? id : KRO_ERROR;
}

}  // namespace

extern "C" {

int16_t KroEdit3DRotate(int32_t id, const KRO_DDD_POINT* centre, const double* angles, int16_t mode) {
    char word[24];
    if (live(id) == nullptr || centre == nullptr || angles == nullptr || !draw_mode_word(mode, word, sizeof word))
        return kError;
    // The three angles are a record a macro may hold anywhere: read by value.
    if (!api_array_fits(angles, 3, sizeof *angles)) return kError;
    const int32_t base[3] = {centre->x, centre->y, centre->z};
    double turn[3];
    std::memcpy(turn, angles, sizeof turn);
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    if (obj_rotate_3d(id, base, turn) != 0) {
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kError;
    }
    undo_log_change(id, UNDO_ROTATE_3D, base, reinterpret_cast<const int32_t*>(turn));
    KroEditDraw(id, mode);
    return kOk;
}

// The instance is scaled about its own reference point and then turned about it by the
// scale and rotate engines, which compose the placement and measure the instance again;
// the one undo record holds the placement before the call. A turn refused after the scale
// puts the placement back, so a failure changes nothing.
int16_t KroEditInstance(int32_t id, double x_scale, double y_scale, double rotation) {
    if (!(x_scale > 0.0) || !(y_scale > 0.0) || !(rotation >= 0.0) || !std::isfinite(x_scale) ||
        !std::isfinite(y_scale) || !std::isfinite(rotation))
        return kError;
    object_header* h = live(id);
    if (h == nullptr || (h->type != KIND_SYMBOL && h->type != KIND_GROUP && h->type != KIND_AUX) ||
        h->bytecn < kObjHeaderBytes + 32)
        return kError;
    int32_t old[6];
    std::memcpy(old, obj_data(h), 16);
    std::memcpy(old + 4, obj_data(h) + 24, 8);
    const int32_t x = h->pos_x, y = h->pos_y;
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    undo_off();
    object_id now = obj_scale_about_2d(id, x, y, x_scale, y_scale);
    if (now != kStoreOff) {
        const object_id turned = obj_rotate_2d(now, x, y, rotation);
        if (turned == kStoreOff && (h = live(now)) != nullptr) {
            std::memcpy(obj_data(h), old, 16);
            std::memcpy(obj_data(h) + 24, old + 4, 8);
            obj_recalc_extents(now);
        }
        now = turned;
    }
    undo_on();
    if (now == kStoreOff) {
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kError;
    }
    undo_log_change(now, UNDO_INSTANCE_2D, nullptr, old);
    return edited(now, static_cast<int16_t>(KRO_OBJECT_COLOR));
}

// The new scales and rotations are composed into the stored placement and the rotate
// engine, turning by nothing about the reference point, measures the instance again.
// The undo record holds the placement before the call.
int16_t KroEdit3DInstance(int32_t id, double x_scale, double y_scale, double z_scale, double x_rotation,
                          double y_rotation, double z_rotation) {
    const double scales[3] = {x_scale, y_scale, z_scale};
    const double turns[3] = {x_rotation, y_rotation, z_rotation};
    for (int k = 0; k < 3; ++k)
        if (!(scales[k] > 0.0) || !(turns[k] >= 0.0) || !std::isfinite(scales[k]) || !std::isfinite(turns[k]))
            return kError;
    object_header* h = live(id);
    if (h == nullptr || (h->type != KIND_SYMBOL_3D && h->type != KIND_GROUP_3D && h->type != KIND_AUX_3D) ||
        h->bytecn < kObjHeaderBytes + 48)
        return kError;
    int32_t old[12];
    std::memcpy(old, obj_data(h), sizeof old);
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    double s[3], a[3];
    std::memcpy(s, obj_data(h), sizeof s);
    std::memcpy(a, obj_data(h) + 24, sizeof a);
    geo_scale_rotate_points_3d(&s[0], &s[1], &s[2], &a[0], &a[1], &a[2], scales[0], scales[1], scales[2], turns[0],
                               turns[1], turns[2]);
    std::memcpy(obj_data(h), s, sizeof s);
    std::memcpy(obj_data(h) + 24, a, sizeof a);
    const int32_t base[3] = {h->pos_x, h->pos_y, h->pos_z};
    const double none[3] = {0.0, 0.0, 0.0};
    if (obj_rotate_3d(id, base, none) != 0) {
        if ((h = live(id)) != nullptr) std::memcpy(obj_data(h), old, sizeof old);
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return kError;
    }
    undo_log_change(id, UNDO_INSTANCE_3D, nullptr, old);
    return edited(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
}

}  // extern "C"
