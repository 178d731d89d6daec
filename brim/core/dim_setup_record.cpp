// The built-in dimension setup.
#include "core/dim_setup_record.h"
#include "core/api_address.h"
#include "core/drawing_records.h"
#include "kro_constants.h"

#include <cstring>

namespace {
// A text field filled with the text and zeros after it.
void set_text(char* field, int capacity, const char* text) {
    // The text must be shorter than the field: strncpy writes no closing zero once the text fills
    // the capacity. "SLASH.SYM" needs 10 bytes with its zero, "Times New Roman" 16.
    std::memset(field, 0, capacity);
    std::strncpy(field, text, capacity);
}
}  // namespace


void dim_setup_defaults(dim_setup_record* s) {
    // Clearing the whole record first gives every field not named below a zero, whatever the
    // memory held before.
    std::memset(s, 0, sizeof *s);
    set_text(s->marker_symbol, sizeof s->marker_symbol, "SLASH.SYM");
    s->dimens_layer = 2;
    s->dimens_color = 2;
    s->orientation = 5;
    s->selection_mode = 1;
    s->marker_scale = 1.0;
    s->tolerance = 1024;
    s->extens_offset = 1024;
    s->extens_extens = 12288;
    s->extens_length = 1024;
    s->stagger_dist = 49152;
    s->extern_length = 4048;
    s->internal_pos = 2;
    s->external_pos = 4;
    s->text_size = 12288;
    s->internal_rot = 7;
    s->external_rot = 7;
    s->text_width = 1.0;
    s->leader_length = 2048;
    s->text_scale = 1.0;
    s->text_decimals = 3;
    s->text_denominator = 1024;
    s->toler_text_size = 1.0;
    s->au_units = 5;
    s->au_scale = 1.0;
    s->au_decimals = 3;
    s->au_denominator = 1024;
    s->dia_prefix = '|';
    s->rad_prefix = 'R';
    s->angular_format = 17;
    s->ord_text_align = 9;
    s->center_mark = 14;
    s->mark_size = 24576;
    s->text_offset = 12288;
    set_text(s->truetype_name, sizeof s->truetype_name, "Times New Roman");
    s->length_fix_ext = 50000;
    s->max_stagger = 99;
}

// The pointer leads into the drawing record or the template, not to a copy: writing through it
// changes that setup, and it must not be kept after the drawing is freed.
dim_setup_record* dim_setup_current() { return cur_krd ? &cur_krd->dim_setup : &krd_template.dim_setup; }

extern "C" int16_t KroGetDimSetup(void* setup) {
    // Without a drawing this fails, although dim_setup_current would answer with the template's
    // setup.
    if (setup == nullptr || cur_krd == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // A macro's variable smaller than the setup gets nothing.
    return static_cast<int16_t>(api_record_write(setup, *dim_setup_current()) ? KRO_OK : KRO_ERROR);
}

bool dim_setup_sound(const dim_setup_record* setup) {
    // Both ends are included: 1 and 255 pass, 0 and 256 do not. A record that was only zeroed is
    // refused, while the built-in layer 2 passes.
    return setup != nullptr && setup->dimens_layer >= 1 && setup->dimens_layer <= 255;
}
