// Placing raster images: the options dialog and the image object.
#include "ole/raster_image_place.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "symbols/symbol_interface.h"
#include "views/view_api.h"
#include "core/app_record.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "kro_record_types.h"
#include "lumerk.h"
#include "ole/cadaux.h"
#include "ole/raster_image.h"
#include "store/aux_records.h"

namespace {

// Asks for a raster image's insertion point, scales and layer, then builds the 124-byte image
// record and places one instance of it. raster_image_place runs the dialog, whose procedure fills
// a single static record that keeps its values for the next call. The name is added to that record
// after OK, and aux_create_image turns the whole into an aux object and an instance.
// aux_create_image also takes a caller's own placement and then uses no dialog. The current
// drawing and its settings must exist before anything is created.
constexpr int kInsertX = 1152, kInsertY = 1153, kScaleX = 1154, kScaleY = 1155, kLayer = 1156;

// The doubles sit at offsets such as 4, 12 and 28, which are not multiples of 8, so they are
// copied bytewise instead of being written through a double pointer.
void put_f64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }

// Shows the field's title above the reason, then returns the focus to the field with its whole
// text selected, so that the next typing replaces the wrong entry. The dialog stays open because
// read_fields then returns false.
void refuse(HWND dialog, int id, const char* text, int32_t title) {
    char box[200];
    std::snprintf(box, sizeof box, "%s\n%s", get_string(title), text);
    error_box(box);
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
}

// Reads the fields into the record; false (after saying which field is wrong) when one
// cannot be taken.
bool read_fields(HWND dialog, raster_placement* r) {
    char text[64];
    // The answers are gathered in locals and reach the record after the last check, so a refused
    // entry leaves the record exactly as it was.
    int32_t x = 0, y = 0;
    GetDlgItemText(dialog, kInsertX, text, sizeof text);
    if (KroStringtoDbu(text, &x) != KRO_OK) {
        refuse(dialog, kInsertX, get_string(1225), 1227);
        return false;
    }
    GetDlgItemText(dialog, kInsertY, text, sizeof text);
    if (KroStringtoDbu(text, &y) != KRO_OK) {
        refuse(dialog, kInsertY, get_string(1225), 1227);
        return false;
    }
    double scales[2];
    const int ids[2] = {kScaleX, kScaleY};
    for (int i = 0; i < 2; ++i) {
        GetDlgItemText(dialog, ids[i], text, sizeof text);
        char* end = nullptr;
        scales[i] = std::strtod(text, &end);
        // Written as a negated comparison so that NaN, which strtod accepts as text, is refused
        // together with zero and negative scales.
        if (end == text || !(scales[i] > 0)) {
            refuse(dialog, ids[i], get_string(1225), 1227);
            return false;
        }
    }
    GetDlgItemText(dialog, kLayer, text, sizeof text);
    char* end = nullptr;
    const long layer = std::strtol(text, &end, 10);
    if (end == text) {
        refuse(dialog, kLayer, get_string(1225), 1230);
        return false;
    }
    // The bounds are tested on the long, before the narrowing to int16_t: 65537 is refused here,
    // whereas after the cast it would pass as layer 1.
    if (layer < 1 || layer > 256) {
        char range[64];
        std::snprintf(range, sizeof range, "Out of range, must be %d through %d", 1, 256);
        refuse(dialog, kLayer, range, 1230);
        return false;
    }
    r->x = x, r->y = y;
    r->scale_x = scales[0], r->scale_y = scales[1];
    r->layer = static_cast<int16_t>(layer);
    return true;
}

}  // namespace

raster_placement& raster_placement_record() {
    // One record for the whole program run: it starts at the origin with scales of 1 on layer 1,
    // and later dialogs open with the last accepted answers.
    static raster_placement r{0, 0, 1.0, 1.0, 1, ""};
    return r;
}

extern "C" INT_PTR CALLBACK r_options_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    raster_placement& r = raster_placement_record();
    switch (message) {
        case WM_INITDIALOG: {
            char text[64];
            KroDbutoString(r.x, text);
            SetDlgItemText(dialog, kInsertX, text);
            KroDbutoString(r.y, text);
            SetDlgItemText(dialog, kInsertY, text);
            std::snprintf(text, sizeof text, "%.2lf", r.scale_x);
            SetDlgItemText(dialog, kScaleX, text);
            std::snprintf(text, sizeof text, "%.2lf", r.scale_y);
            SetDlgItemText(dialog, kScaleY, text);
            std::snprintf(text, sizeof text, "%d", r.layer);
            SetDlgItemText(dialog, kLayer, text);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // A refused field skips EndDialog, so the user can correct it and press OK again.
                if (read_fields(dialog, &r)) EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

int32_t aux_create_image(const raster_placement* placement, int16_t kind) {
    if (placement == nullptr || cur_krd == nullptr || cur_settings == nullptr) return KRO_ERROR;
    const bool linked = kind == KRO_FILE_RLC;
    uint8_t data[kImageBytes] = {};
    const int16_t subtype = linked ? kCadauxLinkedImage : kCadauxRasterImage;
    std::memcpy(data, &subtype, 2);
    data[2] = 1;
    put_f64(data + kImageScaleX, cur_settings->drawing_scale);
    put_f64(data + kImageScaleY, cur_settings->drawing_scale);
    put_f64(data + kImageResX, linked ? 0.0 : 300.0);
    put_f64(data + kImageResY, linked ? 0.0 : 300.0);
    // No short form of a long name exists here: a name that does not fit is refused.
    // A caller's name may fill its field without an end: it is read within the field.
    const size_t name_length = strnlen(placement->name, sizeof placement->name);
    // The longest name taken has 63 characters. The array was zeroed above, so the byte after the
    // copied name ends the string.
    if (name_length >= kImageNameSize) {
        error_box(get_string(12050));
        return KRO_ERROR;
    }
    std::memcpy(data + kImageName, placement->name, name_length);
    std::memcpy(data + kImageUnits, &cur_settings->points_per_unit, 4);
    const int32_t aux = aux_create_object("CADAUX", data, kImageBytes, linked ? 0 : AUX_NOCOLORS, 10);
    if (aux <= 0) return KRO_ERROR;
    const KRO_DDD_POINT at{placement->x, placement->y, 0};
    // The active layer is remembered across the placing call and put back, even when that call
    // fails, so the instance's layer does not become the drawing's active one.
    const int16_t layer = cur_settings->active_layer;
    const int32_t id = KroPutInstance1(aux, &at, placement->scale_x, placement->scale_y, 1.0, 0.0, 0.0, 0.0,
                                       KRO_TRUE, placement->layer);
    cur_settings->active_layer = layer;
    return id > 0 ? id : KRO_ERROR;
}

int32_t raster_image_place(int16_t kind, const char* name) {
    if (name == nullptr || name[0] == '\0') return -99;
    raster_placement& r = raster_placement_record();
    if (DialogBox(app->host_instance, "RASTER", app->frame_window, r_options_proc) != IDOK) return -99;
    // The copy is cut at 259 characters, which is still above the 63 that aux_create_image takes,
    // so an overlong name is refused there and is not stored shortened.
    std::snprintf(r.name, sizeof r.name, "%s", name);
    return aux_create_image(&r, kind) == KRO_ERROR ? -99 : 0;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_42_fill{42, r_options_proc};
}  // namespace
