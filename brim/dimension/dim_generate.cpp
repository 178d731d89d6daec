// KroGenerateDimension: every dimension of the system is made here, whether a command,
// a macro or the associative library asks for it. The type picks the geometry; the parts
// are made inside one undo group, so that one Undo takes the whole dimension back; a
// successful call is recorded as macro source while recording is on.
#include <cstdio>
#include <cstring>

#include "dimension/dimension.h"
#include "core/not_available.h"
#include "core/recording.h"
#include "kro_records.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "strings_lib.h"

namespace {

constexpr int kMsgCreating = 12290;  // "Creating a dimension via a call to "
constexpr int kMsgCall = 12291;      // "KroGenerateDimension(type, dimension info)"

void line(const char* format, const char* name, const char* member, long value) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, member, value);
    macro_write_line(text);
}

// "   name.member.x = 12 + starting_coords.x" (or the absolute form) and the same for y.
void record_point(const char* name, const char* member, KRO_DD_POINT p) {
    int32_t start[3] = {0, 0, 0};
    if (macro_record_relative(start)) {
        line("   %s.%s.x = %ld + starting_coords.x\n", name, member, static_cast<long>(p.x) - start[0]);
        line("   %s.%s.y = %ld + starting_coords.y\n", name, member, static_cast<long>(p.y) - start[1]);
    } else {
        line("   %s.%s.x = %ld\n", name, member, p.x);
        line("   %s.%s.y = %ld\n", name, member, p.y);
    }
}

void record_coordinate_comment() {
    if (!macro_rec.verbose) return;
    int32_t start[3];
    macro_write_comment(macro_record_relative(start) ? "   Generating Relative Coordinates"
                                                      : "   Generating Absolute Coordinates");
}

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
        macro_write_line("   dimension_cont.info.last_switched  = dimension_cont.info.switched\n");
        macro_write_line("   dimension_cont.info.prevdline.x = dimension_cont.info.lastdline.x\n");
        macro_write_line("   dimension_cont.info.prevdline.y = dimension_cont.info.lastdline.y\n");
        const char* from = dim->info.last_switched ? "dline" : "dline_a";
        for (const char* axis : {"x", "y"}) {
            std::snprintf(text, sizeof text, "   dimension_cont.info.lastdline.%s = dimension_cont.info.%s.%s\n", axis,
                          from, axis);
            macro_write_line(text);
        }
    }
    std::snprintf(text, sizeof text, "   %s.info.first_dim = %d\n", name, dim->info.first_dim ? 1 : 0);
    macro_write_line(text);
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

void dim_record_leader_text(const KRO_DIM_LTEXT* block) {
    char quoted[4 * 64 * 8];
    macro_record_text(block->text.str, quoted, sizeof quoted);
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

extern "C" int16_t KroGenerateDimension(int16_t type, void* record, int32_t* xs, int32_t* ys) {
    (void)xs;
    (void)ys;
    if (cur_krd == nullptr || record == nullptr) return static_cast<int16_t>(KRO_ERROR);
    int16_t recorded = 0;
    int32_t result = KRO_ERROR;
    {
        recording_pause pause;
        recorded = pause.saved;
        dim_marker_load();  // a missing marker only leaves the markers out
        if (type < 1 || type > 9) return static_cast<int16_t>(KRO_ERROR);
        if (type == 1 || type == 2 || type == 5) {
            auto* dim = static_cast<KRO_LINEAR_DIMENSION*>(record);
            const KRO_DD_POINT given1 = dim->dim_pts, given2 = dim->dim_pts_a, given_b = dim->dim_pts_b;
            result = dim_generate_linear(type, dim);
            if (result == KRO_OK && recorded) {
                macro_record_resume(recorded);
                if (macro_rec.verbose) {
                    macro_write_comment(get_string(kMsgCreating));
                    macro_write_comment(get_string(kMsgCall));
                }
                record_linear(type, dim, given1, given2, given_b);
            }
        } else {
            result = dim_generate_other(type, record, xs, ys);
        }
    }
    return static_cast<int16_t>(result);
}

// least form: angular, radial, diametric, centre-mark, leader and ordinate dimensions
// come with their geometry; they are refused.
int32_t dim_generate_other(int16_t, void*, int32_t*, int32_t*) { return not_available_yet(KRO_ERROR); }
