// KroGenerateDimension: every dimension of the system is made here, whether a command,
// a macro or the associative library asks for it. The type picks the geometry; the parts
// are made inside one undo group, so that one Undo takes the whole dimension back; a
// successful call is recorded as macro source while recording is on.
#include <cstdio>
#include <cstring>

#include "dimension/dimension.h"
#include "dimension/dim_assoc.h"
#include "kra.h"
#include "core/dim_setup_record.h"
#include "core/recording.h"
#include "kro_records.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "strings_lib.h"

namespace {

// Checks a request for a dimension, hands it to the generator for its type and, when that succeeds
// while a macro is being recorded, writes macro source that would make the same dimension again.
// KroGenerateDimension pauses recording around the work, sends linear, continuous and baseline
// types to dim_generate_linear and the rest through dim_generate_other, then resumes recording for
// the writers. The writers set the record's members first and the call last, since a macro runs
// line by line. Associative objects for angular, diametric and radial dimensions are made after
// the geometry, and their failure fails the whole call.
constexpr int kMsgCreating = 12290;  // "Creating a dimension via a call to "
constexpr int kMsgCall = 12291;      // "KroGenerateDimension(type, dimension info)"

// The value is a long so that it matches the %ld in the formats; 32-bit coordinates are widened at
// the call. The formats bring their own line end.
void line(const char* format, const char* name, const char* member, long value) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, member, value);
    macro_write_line(text);
}

// "   name.member.x = 12 + starting_coords.x" (or the absolute form) and the same for y.
void record_point(const char* name, const char* member, KRO_DD_POINT p) {
    // Filled when coordinates are recorded relative to a start point. With p.x 150 and a start of
    // 100 the line ends in "50 + starting_coords.x", so the macro can be replayed elsewhere.
    int32_t start[3] = {0, 0, 0};
    if (macro_record_relative(start)) {
        line("   %s.%s.x = %ld + starting_coords.x\n", name, member, static_cast<long>(p.x) - start[0]);
        line("   %s.%s.y = %ld + starting_coords.y\n", name, member, static_cast<long>(p.y) - start[1]);
    } else {
        line("   %s.%s.x = %ld\n", name, member, p.x);
        line("   %s.%s.y = %ld\n", name, member, p.y);
    }
}

// Written in verbose macros alone. macro_record_relative is called here for its answer; the start
// values are not used.
void record_coordinate_comment() {
    if (!macro_rec.verbose) return;
    int32_t start[3];
    macro_write_comment(macro_record_relative(start) ? "   Generating Relative Coordinates"
                                                      : "   Generating Absolute Coordinates");
}

// The three points are those the caller gave, saved before generation, because the generator works
// on the record itself. The other values are read from the record as it stands afterwards.
void record_linear(int16_t type, const KRO_LINEAR_DIMENSION* dim, KRO_DD_POINT given1, KRO_DD_POINT given2,
                   KRO_DD_POINT given_b) {
    const char* name = type == 1 ? "dimension_linear" : type == 2 ? "dimension_cont" : "dimension_base";
    const char* constant = type == 1 ? "KRO_LINEAR" : type == 2 ? "KRO_CONTINUOUS" : "KRO_BASELINE";
    char text[256];
    record_coordinate_comment();
    record_point(name, "dim_pts", given1);
    record_point(name, "dim_pts_a", given2);
    record_point(name, "dim_pts_b", given_b);
    if (type == 2) {
        // These lines stand before the call in the macro, so at replay they read what the previous
        // continuous dimension left in the record. The order matters: prevdline must take the old
        // lastdline before the lines below overwrite it.
        macro_write_line("   dimension_cont.info.last_switched  = dimension_cont.info.switched\n");
        macro_write_line("   dimension_cont.info.prevdline.x = dimension_cont.info.lastdline.x\n");
        macro_write_line("   dimension_cont.info.prevdline.y = dimension_cont.info.lastdline.y\n");
        // The end of the dimension line that the chain goes on from depends on whether the
        // previous dimension was switched; the choice is made now and written as a fixed member
        // name.
        const char* from = dim->info.last_switched ? "dline" : "dline_a";
        for (const char* axis : {"x", "y"}) {
            std::snprintf(text, sizeof text, "   dimension_cont.info.lastdline.%s = dimension_cont.info.%s.%s\n", axis,
                          from, axis);
            macro_write_line(text);
        }
    }
    std::snprintf(text, sizeof text, "   %s.info.first_dim = %d\n", name, dim->info.first_dim ? 1 : 0);
    macro_write_line(text);
    // A continuous dimension hands on its second extension line, a baseline one its first, since
    // all baseline dimensions share that side. The id is copied before the call replaces the
    // objects.
    if (type == 2) macro_write_line("   dimension_cont.info.lastext_sid = dimension_cont.objects.extent_line2\n");
    if (type == 5) macro_write_line("   dimension_base.info.lastext_sid = dimension_base.objects.extent_line1\n");
    std::snprintf(text, sizeof text, "   i_ret = KroGenerateDimension(%s, %s, null_ptr, null_ptr)\n", constant, name);
    macro_write_line(text);
}

// Resumes macro recording on every way out of the generator.
struct recording_pause {
    int16_t saved = 0;
    recording_pause() { macro_record_pause(&saved); }
    ~recording_pause() { macro_record_resume(saved); }
};

}  // namespace

// Writes the text block of a leader as member assignments, for the macro to run before its
// KroGenerateDimension call. The block's first text is written with its string, position and
// height.
void dim_record_leader_text(const KRO_DIM_LTEXT* block) {
    char quoted[4 * 64 * 8];
    macro_record_text(block->text.str, quoted, sizeof quoted);
    // Larger than the quoted string by 96, room for the roughly 50 characters of member name,
    // quotes and chr$(0) around it, so a full string is not cut off.
    char text[sizeof quoted + 96];
    std::snprintf(text, sizeof text, "   dimension_leader.info.text.text.str = \"%s\"+chr$(0)\n", quoted);
    macro_write_line(text);
    std::snprintf(text, sizeof text, "   dimension_leader.info.text.text.position.x = %ld \n",
                  static_cast<long>(block->text.position.x));
    macro_write_line(text);
    std::snprintf(text, sizeof text, "   dimension_leader.info.text.text.position.y = %ld \n",
                  static_cast<long>(block->text.position.y));
    macro_write_line(text);
    std::snprintf(text, sizeof text, "   dimension_leader.info.text.text.height = %ld \n",
                  static_cast<long>(block->text.height));
    macro_write_line(text);
    // The other three texts are written with a height of 0 and nothing else, so values left in the
    // macro's record from an earlier leader do not keep their height.
    for (const char* member : {"text_a", "text_b", "text_c"}) {
        std::snprintf(text, sizeof text, "   dimension_leader.info.text.%s.height = 0 \n", member);
        macro_write_line(text);
    }
    const struct {
        const char* name;
        long value;
    } ext[4] = {{"ext1.x", block->ext1.x}, {"ext1.y", block->ext1.y}, {"ext2.x", block->ext2.x}, {"ext2.y", block->ext2.y}};
    for (const auto& e : ext) {
        std::snprintf(text, sizeof text, "   dimension_leader.info.text.%s = %ld \n", e.name, e.value);
        macro_write_line(text);
    }
}

// The object of an angular, radial or diametric dimension in associative mode: KRO_OK,
// or KRO_ERROR after the message.
int32_t dim_assoc_create(int16_t type, void* record) {
    KRO_DD_POINT at{};
    if (type == 3)
        at = static_cast<KRO_ANGULAR_DIMENSION*>(record)->arc_point;
    else if (type == 4)
        at = static_cast<KRO_DIAMETRIC_DIMENSION*>(record)->dim_pts;
    else if (type == 8)
        at = static_cast<KRO_RADIAL_DIMENSION*>(record)->dim_pts;
    else
        return KRO_ERROR;
    // Done before KraReset, which ends what KraInit began in dim_generate_other.
    if (dim_assoc_object(type, nullptr, record, at) == KRO_ERROR) return KRO_ERROR;
    KraReset();
    return KRO_OK;
}

namespace {

// The arguments xs and ys are macro source, not values: "null_ptr" for types without point arrays,
// or the first element of an array, such as "leader_xcoords(0)".
void record_call(const char* constant, const char* name, const char* xs, const char* ys) {
    char text[256];
    std::snprintf(text, sizeof text, "   i_ret = KroGenerateDimension(%s, %s, %s, %s)\n", constant, name, xs, ys);
    macro_write_line(text);
}

// A circle picked by the macro's pick: its point, the selection item and the call.
void record_picked(const char* name, const char* constant) {
    // The macro names c1, kr_osl and object1 must already be set by the recorded pick. The point
    // is written as c1 and not as numbers, so replaying the macro with another pick measures the
    // circle picked then.
    char text[160];
    std::snprintf(text, sizeof text, "   %s.dim_pts.x = c1.x\n", name);
    macro_write_line(text);
    std::snprintf(text, sizeof text, "   %s.dim_pts.y = c1.y\n", name);
    macro_write_line(text);
    // The item has to be read before its sid is used, and the list cleared after the call, so the
    // next pick starts with an empty list.
    macro_write_line("   i_ret = KroOslItem(kr_osl, 0, object1)\n");
    std::snprintf(text, sizeof text, "   %s.seg_id = object1.sid\n", name);
    macro_write_line(text);
    record_call(constant, name, "null_ptr", "null_ptr");
    macro_write_line("   KroOslClear(kr_osl)\n");
}

// Writes the source for the types that dim_generate_other makes. What has to be written differs:
// an angular dimension gets the bare call, a round one refers to the pick, and the types with
// point arrays fill those arrays first.
void record_other(int16_t type, void* record, const int32_t* xs, const int32_t* ys) {
    switch (type) {
        case 3: record_call("KRO_ANGULAR", "dimension_angular", "null_ptr", "null_ptr"); break;
        case 4: record_picked("dimension_diametric", "KRO_DIAMETRIC"); break;
        case 8: record_picked("dimension_radial", "KRO_RADIAL"); break;
        case 6: {
            const auto* dim = static_cast<const KRO_MARK_DIMENSION*>(record);
            record_coordinate_comment();
            // The point is written as coordinates, but the marked object still comes from the
            // selection list, so both the list item and its clearing are written too.
            record_point("dimension_mark", "dim_pts", dim->dim_pts);
            macro_write_line("   i_ret = KroOslItem(kr_osl, 0, object1)\n");
            macro_write_line("   dimension_mark.seg_id = object1.sid\n");
            record_call("KRO_MARK", "dimension_mark", "null_ptr", "null_ptr");
            macro_write_line("   KroOslClear(kr_osl)\n");
            break;
        }
        case 7: {
            const auto* dim = static_cast<const KRO_LEADER_DIMENSION*>(record);
            int32_t start[3] = {0, 0, 0};
            const bool relative = macro_record_relative(start);
            record_coordinate_comment();
            char text[160];
            // Without both arrays no coordinates are written. Each point gives an x line and then
            // a y line.
            for (int16_t i = 0; i < dim->point_count && xs && ys; ++i) {
                if (relative) {
                    // With xs[2] 500 and a start x of 200 this gives "leader_xcoords(2) = 300 +
                    // starting_coords.x".
                    std::snprintf(text, sizeof text, "   leader_xcoords(%hd) = %ld + starting_coords.x\n", i,
                                  static_cast<long>(xs[i]) - start[0]);
                    macro_write_line(text);
                    std::snprintf(text, sizeof text, "   leader_ycoords(%hd) = %ld + starting_coords.y\n", i,
                                  static_cast<long>(ys[i]) - start[1]);
                } else {
                    std::snprintf(text, sizeof text, "   leader_xcoords(%hd) = %ld\n", i, static_cast<long>(xs[i]));
                    macro_write_line(text);
                    std::snprintf(text, sizeof text, "   leader_ycoords(%hd) = %ld\n", i, static_cast<long>(ys[i]));
                }
                // Writes the y line of either branch; the x line was written inside the branch,
                // because both use the same buffer.
                macro_write_line(text);
            }
            std::snprintf(text, sizeof text, "   dimension_leader.point_count = %hd\n", dim->point_count);
            macro_write_line(text);
            // The macro's record may still hold the id of an earlier leader's line, so it is
            // cleared before the call.
            macro_write_line("   dimension_leader.objects.leader_line = 0 \n");
            record_call("KRO_LEADER", "dimension_leader", "leader_xcoords(0)", "leader_ycoords(0)");
            break;
        }
        case 9: {
            const auto* dim = static_cast<const KRO_ORDINATE_DIMENSION*>(record);
            int32_t start[3] = {0, 0, 0};
            const bool relative = macro_record_relative(start);
            record_coordinate_comment();
            record_point("dimension_ordinate", "origin_point", dim->origin_point);
            record_point("dimension_ordinate", "origin_point_a", dim->origin_point_a);
            record_point("dimension_ordinate", "dim_line_point", dim->dim_line_point);
            record_point("dimension_ordinate", "alignment_point", dim->alignment_point);
            char text[160];
            // Unlike the leader, all x values are written first and then all y values; axis picks
            // the array, the start value and the suffix together, so these three must stay in
            // step.
            for (int axis = 0; axis < 2 && xs && ys; ++axis)
                for (int16_t i = 0; i < dim->point_count; ++i) {
                    const long v = axis == 0 ? xs[i] : ys[i];
                    const char* array = axis == 0 ? "ordinate_xcoords" : "ordinate_ycoords";
                    if (relative)
                        std::snprintf(text, sizeof text, "   %s(%hd) = %ld + starting_coords.%s\n", array, i,
                                      v - start[axis], axis == 0 ? "x" : "y");
                    else
                        std::snprintf(text, sizeof text, "   %s(%hd) = %ld\n", array, i, v);
                    macro_write_line(text);
                }
            std::snprintf(text, sizeof text, "   dimension_ordinate.point_count = %hd\n", dim->point_count);
            macro_write_line(text);
            record_call("KRO_ORDINATE", "dimension_ordinate", "ordinate_xcoords(0)", "ordinate_ycoords(0)");
            break;
        }
        default: break;
    }
}

}  // namespace

// Returns KRO_OK or KRO_ERROR. A failed call writes no macro source of its own here. The record is
// both input and output: the generators fill in the part ids that KroEditDimension and
// KroDeleteDimension need later.
extern "C" int16_t KroGenerateDimension(int16_t type, void* record, int32_t* xs, int32_t* ys) {
    if (cur_krd == nullptr || record == nullptr) return static_cast<int16_t>(KRO_ERROR);
    int16_t recorded = 0;
    int32_t result = KRO_ERROR;
    {
        recording_pause pause;
        // Holds whether recording was on before the pause, which can no longer be asked once it is
        // paused.
        recorded = pause.saved;
        dim_marker_load();  // a missing marker only leaves the markers out
        if (type < 1 || type > 9) return static_cast<int16_t>(KRO_ERROR);
        if (type == 1 || type == 2 || type == 5) {
            auto* dim = static_cast<KRO_LINEAR_DIMENSION*>(record);
            // Copied first, because the generator may change the points in the record while the
            // macro has to show those the caller gave.
            const KRO_DD_POINT given1 = dim->dim_pts, given2 = dim->dim_pts_a, given_b = dim->dim_pts_b;
            result = dim_generate_linear(type, dim);
            if (result == KRO_OK && recorded) {
                // The macro lines have to be written with recording on again, so it is resumed
                // before the pause ends; the destructor then resumes it once more with the same
                // saved value.
                macro_record_resume(recorded);
                if (macro_rec.verbose) {
                    macro_write_comment(get_string(kMsgCreating));
                    macro_write_comment(get_string(kMsgCall));
                }
                record_linear(type, dim, given1, given2, given_b);
            }
        } else {
            // The earlier recording state is passed down because recording is paused here and the
            // leader generator needs to know it.
            result = dim_generate_other(type, record, xs, ys, recorded);
            if (result == KRO_OK && recorded) {
                macro_record_resume(recorded);
                if (macro_rec.verbose) {
                    macro_write_comment(get_string(kMsgCreating));
                    macro_write_comment(get_string(kMsgCall));
                }
                record_other(type, record, xs, ys);
            }
        }
    }
    return static_cast<int16_t>(result);
}

int32_t dim_generate_other(int16_t type, void* record, int32_t* xs, int32_t* ys, int16_t recorded) {
    // A setup given whole through the interface is checked here, where it is used.
    if (!dim_setup_sound(dim_setup_current())) return KRO_ERROR;
    // These three types get their associative object after the geometry, through dim_assoc_create;
    // the others made here do not.
    const bool assoc_object = type == 3 || type == 4 || type == 8;
    // The associative library is started before any geometry is made, and in associative mode
    // alone.
    if (assoc_object && dim_assoc_mode()) KraInit();
    int32_t result = KRO_ERROR;
    switch (type) {
        case 3: result = dim_generate_angular(static_cast<KRO_ANGULAR_DIMENSION*>(record)); break;
        case 4:
        // Diametric and radial dimensions share one generator, which needs the type to tell the
        // two records apart.
        case 8: result = dim_generate_round(type, record); break;
        case 6: result = dim_generate_mark(static_cast<KRO_MARK_DIMENSION*>(record)); break;
        case 7: result = dim_generate_leader(static_cast<KRO_LEADER_DIMENSION*>(record), xs, ys, recorded); break;
        case 9: result = dim_generate_ordinate(static_cast<KRO_ORDINATE_DIMENSION*>(record), xs, ys); break;
        default: return KRO_ERROR;
    }
    // The object is made just when the geometry succeeded and associative updating is on. Its
    // result replaces the generator's, so a failure here reaches the caller as KRO_ERROR and keeps
    // the call out of the macro.
    if (result == KRO_OK && assoc_object && dim_assoc_mode() && dim_assoc_update())
        result = dim_assoc_create(type, record);
    return result;
}
