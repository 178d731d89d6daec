// Moving the text of a dimension made of plain objects, which rebuilds its parts around
// the new place, and deleting such a dimension. Both work on the part ids that the
// generator wrote into the caller's record, each in one undo step.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/dim_setup_record.h"
#include "core/api_address.h"
#include "core/drawing_records.h"
#include "core/recording.h"
#include "dimension/dimension.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "store/undo.h"

namespace {

// Moves the text of a finished dimension, or deletes the dimension, working from the caller's
// record. Both entry points test the type and the record's size before casting it. An edit derives
// a new radius, angle or lead from the wanted place, deletes the old parts, clears their ids and
// lets the emit functions draw into the same record; linear types go to dim_edit_linear instead.
// The current dimension setup steers where round text and its line meet. A recording_pause lives
// through each call, so recording resumes on whichever return is taken.
struct recording_pause {
    int16_t saved = 0;
    recording_pause() { macro_record_pause(&saved); }
    ~recording_pause() { macro_record_resume(saved); }
};

// The distance from the middle of the text to the line it stands above: with text_size 300 and
// text_offset 100 it is 250.
double clearance() {
    const dim_setup_record* s = dim_setup_current();
    return s->text_size / 2.0 + s->text_offset;
}

double block_width(const KRO_DIM_LTEXT* block) { return static_cast<double>(block->ext2.x) - block->ext1.x; }

// The corner of the text block centred on r that the line goes to, so that the whole
// block stands beyond the line.
KRO_DD_POINT corner_beyond(KRO_DD_POINT c, KRO_DD_POINT r, double m, const KRO_DIM_LTEXT* block) {
    const int32_t hw = static_cast<int32_t>(block_width(block) / 2);
    const int32_t hh = static_cast<int32_t>((static_cast<double>(block->ext2.y) - block->ext1.y) / 2);
    // Between 0 and 180 degrees the line comes from below, so the block's edge with the smaller y
    // is the one it meets; otherwise it is the edge with the larger y.
    const int32_t y = (m >= 0 && m <= 180) ? r.y - hh : r.y + hh;
    const KRO_DD_POINT left{r.x - hw, y}, right{r.x + hw, y};
    const double dl = dim_dir(c, left), dr = dim_dir(c, right);
    if (dl == dr) return right;
    // In the first and third quadrants the corner at the smaller direction keeps the block on one
    // side of the line, in the others the larger. With c at (0,0), r at (100,100), half sizes 10
    // and 5 and m 45, the corners (90,95) and (110,95) lie at about 46.5 and 40.8 degrees, so the
    // right one is taken.
    const bool smaller = m <= 90 || (m > 180 && m <= 270);
    if (smaller) return dl < dr ? left : right;
    return dl > dr ? left : right;
}

// The ids are members of a packed record a macro may hold anywhere: read and cleared
// byte by byte.
int16_t delete_ids(void* ids, int n) {
    auto* at = static_cast<uint8_t*>(ids);
    for (int i = 0; i < n; ++i) {
        int32_t id = 0;
        std::memcpy(&id, at + 4 * i, sizeof id);
        dim_part_delete(id, true);
        std::memset(at + 4 * i, 0, sizeof id);
    }
    return 0;
}

// The bytes of the dimension record of `type`, 0 for no such type.
size_t dimension_record_size(int16_t type) {
    switch (type) {
        case 1: case 2: case 5: return sizeof(KRO_LINEAR_DIMENSION);
        case 3: return sizeof(KRO_ANGULAR_DIMENSION);
        case 4: return sizeof(KRO_DIAMETRIC_DIMENSION);
        case 6: return sizeof(KRO_MARK_DIMENSION);
        case 7: return sizeof(KRO_LEADER_DIMENSION);
        case 8: return sizeof(KRO_RADIAL_DIMENSION);
        case 9: return sizeof(KRO_ORDINATE_DIMENSION);
        default: return 0;
    }
}

}  // namespace

// Gives the arc a new radius that suits text at n. The directions a1 and a2 are read before the
// end points change and are kept, so the measured angle stays the same. On -99 the radius, the end
// points and the text position are as before.
int16_t dim_edit_angular_text(KRO_ANGULAR_INFO* info, KRO_DD_POINT n) {
    const KRO_DD_POINT c = info->center;
    const double a1 = dim_dir(c, info->dpoints), a2 = dim_dir(c, info->dpoints_a);
    // Text is outside when it lies further round from the first end than the second end does: with
    // ends at 10 and 70 degrees, text at 100 gives 90 > 60 and so 1, text at 40 gives 30 and so 0.
    const int16_t outside = dim_sweep(a1, dim_dir(c, n)) > dim_sweep(a1, a2) ? 1 : 0;
    const KRO_DD_POINT p = dim_text_offset_across(&info->text, dim_dir(c, n), n, outside, true);
    if (p.x == c.x && p.y == c.y) return -99;
    int32_t r = 0;
    geo_distance_int(c.x, c.y, p.x, p.y, &r);
    if (r <= 0) return -99;
    info->radius = r;
    info->text_type = outside;
    info->text_position = n;
    info->dpoints = point_at_angle(c, a1, r);
    info->dpoints_a = point_at_angle(c, a2, r);
    return 0;
}

// Returns the angle, seen from centre c, at which the caller puts the line's end on the circle. It
// may also shift *n, so the caller must store n as the text position after this call, not before.
double dim_edit_round_text(KRO_DD_POINT c, int32_t r, KRO_DD_POINT* n, const KRO_DIM_LTEXT* block, bool radial) {
    const dim_setup_record* s = dim_setup_current();
    const bool outside = dim_dist(c, *n) > r;
    KRO_DD_POINT ref = *n;
    const bool across = radial && !outside && s->internal_rot == 5 && s->rad_int_text_loc == 1;
    if ((outside && s->external_rot == 5) || across) {
        const double toward = dim_side_of(c, *n) == 4 ? -1 : 1;
        // The line aims at the side of the block, not its middle: with n at (100,50), a width of
        // 40, a leader_length of 10 and toward 1, p is (120,50) and q is (130,50).
        const KRO_DD_POINT p{static_cast<int32_t>(n->x + toward * block_width(block) / 2), n->y};
        const KRO_DD_POINT q{static_cast<int32_t>(p.x + toward * s->leader_length), p.y};
        ref = (!outside || dim_steep(dim_dir(c, q))) ? q : p;
    }
    if (s->internal_pos == 2) {
        const double m = dim_dir(c, ref);
        const double h = clearance();
        const int16_t code = outside ? s->external_rot : s->internal_rot;
        // Turns a line direction by a right angle towards the upper side, so text stands above the
        // line whichever way it runs: 30 gives 120, and 200 gives 110.
        auto turn = [](double x) { return (x <= 90 || x >= 270) ? x + 90 : x - 90; };
        // The line first aims at a point h below the text. Its real direction from c then differs
        // a little from m, so the text is set again at right angles to that line, exactly h away.
        if (code == 7) {
            ref = point_at_angle(*n, turn(m) + 180, h);
            *n = point_at_angle(ref, turn(dim_dir(c, ref)), h);
        } else if (!outside && (!radial || s->rad_int_text_loc == 0)) {
            ref = corner_beyond(c, ref, m, block);
        } else {
            ref.y = static_cast<int32_t>(ref.y - h);
        }
    }
    // Here the text lies on the other side of the centre from the line's end, so the direction is
    // reversed: text at 30 degrees gives 210.
    if (radial && !outside && s->rad_int_text_loc == 1) return dim_dir(ref, c);
    return dim_dir(c, ref);
}

extern "C" int16_t KroDeleteDimension(int16_t type, void* record) {
    if (record == nullptr || cur_krd == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // The record's kind is the type's: a macro's variable of another kind is refused.
    const size_t size = dimension_record_size(type);
    if (size == 0 || !api_array_fits(record, 1, size)) return static_cast<int16_t>(KRO_ERROR);
    recording_pause pause;
    undo_begin_group();
    switch (type) {
        case 1:
        case 2:
        case 5: {
            auto* dim = static_cast<KRO_LINEAR_DIMENSION*>(record);
            dim_parts_delete_linear(&dim->objects);
            // A continuous dimension moved the drawing's chain on when it was made; the backups in
            // its record put the chain and last symbol back, so the next one continues from the
            // dimension before.
            if (type == 2) {
                cur_krd->dim_chain = dim->d_cont_bak;
                cur_krd->dim_last_symbol = dim->d_symsave_bak;
            }
            break;
        }
        // The counts are the numbers of 32-bit ids lying in a row from the named member. They must
        // follow the record's layout and agree with those in KroEditDimension.
        case 3: delete_ids(&static_cast<KRO_ANGULAR_DIMENSION*>(record)->objects.dimarc1, 13); break;
        case 4: delete_ids(&static_cast<KRO_DIAMETRIC_DIMENSION*>(record)->objects.internal_line1, 16); break;
        case 6: delete_ids(&static_cast<KRO_MARK_DIMENSION*>(record)->objects.center_mark, 6); break;
        case 7: delete_ids(&static_cast<KRO_LEADER_DIMENSION*>(record)->objects.leader_line, 6); break;
        case 8: delete_ids(&static_cast<KRO_RADIAL_DIMENSION*>(record)->objects.internal_line1, 15); break;
        case 9: delete_ids(&static_cast<KRO_ORDINATE_DIMENSION*>(record)->objects.leadline, 7); break;
        default: undo_end_group(); return static_cast<int16_t>(KRO_ERROR);
    }
    undo_end_group();
    return static_cast<int16_t>(KRO_OK);
}

extern "C" int16_t KroEditDimension(int16_t type, void* record, int32_t* xs, int32_t* ys, KRO_DD_POINT* location) {
    if (record == nullptr || location == nullptr || cur_krd == nullptr) return static_cast<int16_t>(KRO_ERROR);
    const size_t size = dimension_record_size(type);
    if (size == 0 || !api_array_fits(record, 1, size)) return static_cast<int16_t>(KRO_ERROR);
    recording_pause pause;
    // A copy, because the round types may shift the point; the caller's location stays unchanged.
    KRO_DD_POINT n = *location;
    switch (type) {
        case 1:
        case 2:
        case 5:
            return static_cast<int16_t>(dim_edit_linear(type, static_cast<KRO_LINEAR_DIMENSION*>(record), n));
        case 3: {
            auto* dim = static_cast<KRO_ANGULAR_DIMENSION*>(record);
            undo_begin_group();
            // Worked out on a copy, so a refused place leaves the record and the drawn parts as
            // they were.
            KRO_ANGULAR_INFO moved = dim->info;
            if (dim_edit_angular_text(&moved, n) != 0) {
                undo_end_group();
                return static_cast<int16_t>(KRO_ERROR);
            }
            dim->info = moved;
            delete_ids(&dim->objects.dimarc1, 13);
            dim_angular_emit(dim);
            break;
        }
        case 4: {
            auto* dim = static_cast<KRO_DIAMETRIC_DIMENSION*>(record);
            KRO_DIAMETRIC_INFO& info = dim->info;
            // The text is taken from its copy before dim_edit_round_text measures the block's
            // extents.
            info.text = info.textcopy;
            undo_begin_group();
            delete_ids(&dim->objects.internal_line1, 16);
            const KRO_DD_POINT c = dim->dim_pts_a;
            info.angle = dim_edit_round_text(c, info.radius, &n, &info.text, false);
            // The two ends lie opposite each other on the circle: an angle of 30 puts them at 30
            // and 210 degrees.
            info.dpoints = point_at_angle(c, info.angle, info.radius);
            info.dpoints_a = point_at_angle(c, info.angle + 180, info.radius);
            info.text_position = n;
            dim_diametric_emit(dim);
            break;
        }
        case 8: {
            auto* dim = static_cast<KRO_RADIAL_DIMENSION*>(record);
            KRO_RADIAL_INFO& info = dim->info;
            // Unlike the diametric case, just the first text is restored; the block's extents stay
            // those in info.text.
            info.text.text = info.textcopy.text;
            undo_begin_group();
            delete_ids(&dim->objects.internal_line1, 15);
            const KRO_DD_POINT c = dim->dim_pts_a;
            info.angle = dim_edit_round_text(c, info.radius, &n, &info.text, true);
            info.dpoints = point_at_angle(c, info.angle, info.radius);
            info.text_position = n;
            dim_radial_emit(dim);
            break;
        }
        case 9: {
            auto* dim = static_cast<KRO_ORDINATE_DIMENSION*>(record);
            // The record holds the number of points but not the points, so the caller must pass
            // both arrays; the new lead is made from them and not from location.
            if (xs == nullptr || ys == nullptr || dim->point_count < 2 || dim->point_count > 50)
                return static_cast<int16_t>(KRO_ERROR);
            undo_begin_group();
            delete_ids(&dim->objects.leadline, 7);
            const std::vector<int32_t> lead = dim_ordinate_lead(xs, ys, dim->point_count);
            const int32_t* lx = lead.data();
            // The vector holds all x values first, then all y values: with 3 points, y starts at
            // index 3.
            const int32_t* ly = lead.data() + dim->point_count;
            dim->objects.leadline = dim_polyline(lx, ly, dim->point_count, false);
            if (dim->objects.leadline == 0) {
                undo_end_group();
                return static_cast<int16_t>(KRO_ERROR);
            }
            dim->info.text = dim->info.textcopy;
            dim_ordinate_emit(dim, lx, ly);
            break;
        }
        default: return static_cast<int16_t>(KRO_ERROR);
    }
    undo_end_group();
    return static_cast<int16_t>(KRO_OK);
}
