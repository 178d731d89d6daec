// The text style chooser.
#include "text/text_style_choice.h"

#include "core/dim_setup_record.h"
#include "core/not_available.h"
#include "kro_records.h"
#include "text/text_setup.h"

int32_t choose_text_style(HWND parent, int16_t command) {
    dim_setup_record* s = dim_setup_current();
    if (command != 1074 || s == nullptr || s->text_type != 0) {
        // least form: the TrueType chooser and the current text style: not built yet.
        return not_available_yet(2);
    }
    KRO_TEXT_INFO info{};
    info.height = s->text_size;
    info.char_sp = static_cast<int16_t>(s->spacing_factor);
    info.rotation = s->rotation_angle;
    info.width_factor = s->text_width;
    info.hjus = 0;
    info.vjus = 3;
    info.font = s->text_font;
    info.slant = s->text_slant;
    info.line_spacing = 0;
    bool given[kTextFields] = {};
    const int32_t result = text_setup_dialog(parent, &info, nullptr, 0, 2, given);
    if (result != 1) return result;
    // A field left empty leaves the setup's value as it was.
    if (given[kFieldHeight]) s->text_size = info.height;
    if (given[kFieldRotation]) s->rotation_angle = info.rotation;
    if (given[kFieldCharSp]) s->spacing_factor = static_cast<uint16_t>(info.char_sp);
    if (given[kFieldWidth]) s->text_width = info.width_factor;
    if (given[kFieldFont]) s->text_font = info.font;
    if (given[kFieldSlant]) s->text_slant = info.slant;
    return result;
}
