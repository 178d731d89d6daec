// The current 3D view, 3D snap and stored 3D grids for macros and add-ons: thin forms
// over the view commands, which keep the view's fields consistent.
#include "api/api_accessors_3d.h"

#include <cmath>
#include <cstring>

#include "display/proj3d.h"
#include "views/view3d.h"
#include "display/view3d_orient.h"
#include "views/view_commands.h"
#include "display/view_state.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "input/snap3d.h"
#include "kro_constants.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Gives the current view only when the program is in 3D mode and a view exists, so callers need a
// single null test for both conditions.
krv* view_3d() { return app->mode_3d && cur_krv != nullptr ? cur_krv : nullptr; }

// Both ranges include their ends, and the ids between them are refused: 749 passes, 750 to 759 do
// not, 760 passes.
bool grid_recall_command(int16_t id) { return (id >= 740 && id <= 749) || (id >= 760 && id <= 779); }

}  // namespace

extern "C" {

// Reads the current view directly instead of through view_3d(), so it also reports while the
// program is in 2D mode. The record is zeroed first, so a caller without a view gets zeros, not
// leftovers.
void KroGet3DInformation(KRO_3D_INFO* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    const krv* v = cur_krv;
    if (v == nullptr) return;
    info->eye = {v->eye[0], v->eye[1], v->eye[2]};
    info->focal = {v->focal[0], v->focal[1], v->focal[2]};
    info->foreplane = v->fore_plane;
    info->backplane = v->back_plane;
    info->cone_of_vis = v->cone;
    info->plane_adj = static_cast<int16_t>(v->plane_adjust ? KRO_TRUE : KRO_FALSE);
    info->obliq_ang = v->oblique_angle;
    info->obliq_scale = v->oblique_scale;
    // The walk steps are regrouped: walk_distance holds x and y of the eye and then of the focal
    // point, while the z steps sit apart in walk_forward, eye first. KroSet3DInformation must
    // mirror this layout.
    info->eye_linear = {v->walk_distance[0], v->walk_distance[1], v->walk_forward[0]};
    info->foc_linear = {v->walk_distance[2], v->walk_distance[3], v->walk_forward[1]};
    info->eye_radial = {v->walk_angle[0], v->walk_angle[1]};
    info->foc_radial = {v->walk_angle[2], v->walk_angle[3]};
    info->eye_movetype = {v->walk_angle_mode[0], v->walk_angle_mode[1]};
    info->foc_movetype = {v->walk_angle_mode[2], v->walk_angle_mode[3]};
}

// Every check comes before the first write to the view, so a refused record leaves it as it was.
int16_t KroSet3DInformation(KRO_3D_INFO* info) {
    krv* v = view_3d();
    if (info == nullptr || v == nullptr) return kError;
    if (info->plane_adj != KRO_TRUE && info->plane_adj != KRO_FALSE) return kError;
    if (info->eye.x == info->focal.x && info->eye.y == info->focal.y && info->eye.z == info->focal.z) return kError;
    // The ranges the VIEW3D dialog takes.
    const auto in = [](double x, double lo, double hi) { return std::isfinite(x) && x >= lo && x <= hi; };
    // The plane distances are tested only when plane adjustment is off: a foreplane of 0 is
    // refused with KRO_FALSE but accepted with KRO_TRUE. The isfinite test in the helper also
    // turns away NaN.
    if (info->cone_of_vis < 5 || info->cone_of_vis > 170 || (info->plane_adj == KRO_FALSE && (info->foreplane < 1 || info->backplane < 1)) ||
        !in(info->obliq_ang, 0, 360) || !in(info->obliq_scale, 0, 1) || !in(info->eye_radial.x, -360, 360) ||
        !in(info->eye_radial.y, -360, 360) || !in(info->foc_radial.x, -360, 360) || !in(info->foc_radial.y, -360, 360))
        return kError;
    const int32_t eye[3] = {info->eye.x, info->eye.y, info->eye.z};
    const int32_t focal[3] = {info->focal.x, info->focal.y, info->focal.z};
    std::memcpy(v->eye, eye, sizeof v->eye);
    std::memcpy(v->focal, focal, sizeof v->focal);
    v->fore_plane = info->foreplane;
    v->back_plane = info->backplane;
    v->cone = info->cone_of_vis;
    v->plane_adjust = info->plane_adj == KRO_TRUE ? 1 : 0;
    v->oblique_angle = info->obliq_ang;
    v->oblique_scale = info->obliq_scale;
    v->walk_distance[0] = info->eye_linear.x;
    v->walk_distance[1] = info->eye_linear.y;
    v->walk_forward[0] = info->eye_linear.z;
    v->walk_distance[2] = info->foc_linear.x;
    v->walk_distance[3] = info->foc_linear.y;
    v->walk_forward[1] = info->foc_linear.z;
    v->walk_angle[0] = info->eye_radial.x;
    v->walk_angle[1] = info->eye_radial.y;
    v->walk_angle[2] = info->foc_radial.x;
    v->walk_angle[3] = info->foc_radial.y;
    // Any non-zero mode is stored as 1, so a 5 passed in reads back as 1.
    v->walk_angle_mode[0] = info->eye_movetype.x ? 1 : 0;
    v->walk_angle_mode[1] = info->eye_movetype.y ? 1 : 0;
    v->walk_angle_mode[2] = info->foc_movetype.x ? 1 : 0;
    v->walk_angle_mode[3] = info->foc_movetype.y ? 1 : 0;
    // Rebuild the orientation and projection from the new fields.
    stored_view s{};
    // This must follow the assignments above, since the parameters are collected from the view and
    // then set again.
    view3d_params_get(&s);
    view3d_params_set(s);
    return kOk;
}

void KroView3DFromTo(KRO_DDD_POINT* station, KRO_DDD_POINT* focal, double factor, int16_t projection) {
    if (station == nullptr || focal == nullptr || view_3d() == nullptr || projection < 0 || projection > 2) return;
    // Written as a negated comparison so that NaN, which fails every comparison, also falls back
    // to the command's own factor; isfinite catches infinity.
    if (!(factor > 0) || !std::isfinite(factor)) factor = view3d_from_to_factor();
    view_set_projection_kind(projection, 1);
    const int32_t s[3] = {station->x, station->y, station->z};
    const int32_t f[3] = {focal->x, focal->y, focal->z};
    view3d_from_to(s, f, factor);
}

// The snap works in place on a local result, so both arguments may name the same record, and
// snapped is left untouched on failure.
int16_t KroObj3DSnap(KRO_DDD_POINT* point, KRO_DDD_POINT* snapped) {
    if (point == nullptr || snapped == nullptr || view_3d() == nullptr) return kError;
    pick3d_result r;
    r.point[0] = point->x;
    r.point[1] = point->y;
    r.point[2] = point->z;
    r.valid = 1;
    r.projected = static_cast<int16_t>(view_project_3d_point(r.point, &r.view_x, &r.view_y) == 0);
    // A point that does not project never reaches the snap, because the test stops at the first
    // failure.
    if (!r.projected || obj_snap3d(&r) != 0) return kError;
    *snapped = {r.point[0], r.point[1], r.point[2]};
    return kOk;
}

void KroRecall3DGrid(int16_t command, KRO_DDD_POINT* point) {
    if (!grid_recall_command(command) || view_3d() == nullptr) return;
    const int32_t at[3] = {point ? point->x : 0, point ? point->y : 0, point ? point->z : 0};
    // A missing point is passed on as null, not as the origin; the zeros in the array are only
    // filler.
    grid_command_3d(command, point != nullptr ? at : nullptr);
}
}
