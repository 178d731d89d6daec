// The text setup dialog: the format of stroke-font text (and, for a new or reworded
// text, its words) on the templates "TEXT" and "EDIT_TEXT_SETUP".
#include "text/text_setup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_attr_edit.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "text/spell.h"

namespace {

constexpr int kText = 180, kHeight = 171, kRotation = 174, kCharSp = 175, kWidth = 176, kSlant = 177,
              kLineSpacing = 179, kFont0 = 160, kFontName0 = 155, kHLeft = 168, kVTop = 165, kSample = 183,
              kSpell = 187, kSpellStatus = 188, kNoReword = 186;

struct TextDialog {
    KRO_TEXT_INFO rec{};
    char* buffer = nullptr;
    int32_t size = 0;
    int32_t purpose = 0;
    bool given[kTextFields]{};
};
TextDialog* g_dialog = nullptr;

// Horizontal codes 0, 1, 2 on buttons 168, 169, 170; vertical 4, 3, 2 on 165, 166, 167.
int hjus_button(int16_t h) { return kHLeft + h; }
int vjus_button(int16_t v) { return kVTop + (4 - v); }

std::string item_text(HWND dialog, int item) {
    char text[512] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    return text;
}

bool blank(HWND dialog, int item) {
    for (char c : item_text(dialog, item))
        if (c != ' ') return false;
    return true;
}

// The stroke-font texts of the current selection: the first gives the fields, every
// further one whose value differs clears that field's flag. False when there is none.
bool fields_from_selection(TextDialog& t) {
    osl* list = osl_current_selection();
    if (list == nullptr) return false;
    const osl_scan_keep kept(list);
    KroOslScanInit(list);
    int32_t id = 0;
    int16_t vcount = 0;
    bool first = true;
    while (KroOslScan(list, &id, &vcount) == KRO_OK) {
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) != KRO_OK || kind != KRO_TEXT) continue;
        KRO_TEXT_BUFFER b{};
        if (KroObjInfo(id, &b) != KRO_OK) continue;
        const KRO_TEXT_INFO r{b.height, b.char_sp, b.rotation, b.width_factor, b.hjus, b.vjus, b.font, b.slant,
                              t.rec.line_spacing};
        if (first) {
            t.rec = r;
            first = false;
            continue;
        }
        if (r.height != t.rec.height) t.given[kFieldHeight] = false;
        if (r.char_sp != t.rec.char_sp) t.given[kFieldCharSp] = false;
        if (r.rotation != t.rec.rotation) t.given[kFieldRotation] = false;
        if (r.width_factor != t.rec.width_factor) t.given[kFieldWidth] = false;
        if (r.hjus != t.rec.hjus) t.given[kFieldHJus] = false;
        if (r.vjus != t.rec.vjus) t.given[kFieldVJus] = false;
        if (r.font != t.rec.font) t.given[kFieldFont] = false;
        if (r.slant != t.rec.slant) t.given[kFieldSlant] = false;
    }
    return !first;
}

void show_fields(HWND dialog, const TextDialog& t) {
    char text[80];
    if (t.given[kFieldHeight]) {
        format_length(t.rec.height, text);
        SetDlgItemText(dialog, kHeight, text);
    }
    if (t.given[kFieldRotation]) {
        double r = std::fmod(t.rec.rotation, 360.0);
        if (r < 0) r += 360.0;
        std::snprintf(text, sizeof text, "%.1lf", r);
        SetDlgItemText(dialog, kRotation, text);
    }
    if (t.given[kFieldCharSp]) {
        std::snprintf(text, sizeof text, "%.4lf", t.rec.char_sp * 0.0001);
        SetDlgItemText(dialog, kCharSp, text);
    }
    if (t.given[kFieldWidth]) {
        std::snprintf(text, sizeof text, "%.3lf", t.rec.width_factor);
        SetDlgItemText(dialog, kWidth, text);
    }
    if (t.given[kFieldSlant]) {
        std::snprintf(text, sizeof text, "%d", t.rec.slant);
        SetDlgItemText(dialog, kSlant, text);
    }
    std::snprintf(text, sizeof text, "%.3lf", t.rec.line_spacing);
    SetDlgItemText(dialog, kLineSpacing, text);
    if (t.given[kFieldFont] && t.rec.font >= 0 && t.rec.font <= 4) CheckDlgButton(dialog, kFont0 + t.rec.font, BST_CHECKED);
    if (t.given[kFieldHJus] && t.rec.hjus >= 0 && t.rec.hjus <= 2) CheckDlgButton(dialog, hjus_button(t.rec.hjus), BST_CHECKED);
    if (t.given[kFieldVJus] && t.rec.vjus >= 2 && t.rec.vjus <= 4) CheckDlgButton(dialog, vjus_button(t.rec.vjus), BST_CHECKED);
    if (cur_settings != nullptr)
        for (int i = 0; i < 5; ++i) SetDlgItemText(dialog, kFontName0 + i, cur_settings->font_names[i]);
}

// The radio buttons of a group: the value of the checked one, or -1 when none is.
int checked_of(HWND dialog, int first, int count) {
    for (int i = 0; i < count; ++i)
        if (IsDlgButtonChecked(dialog, first + i) == BST_CHECKED) return i;
    return -1;
}

// Checks one field: true when it is valid (or left empty where that is allowed, which
// clears its flag when `accepting`).
bool check_field(HWND dialog, TextDialog& t, int item, bool accepting) {
    const bool optional = t.purpose == 1 || t.purpose == 2;
    if (optional && blank(dialog, item) && item != kLineSpacing) {
        if (accepting) {
            const int field = item == kHeight     ? kFieldHeight
                              : item == kRotation ? kFieldRotation
                              : item == kCharSp   ? kFieldCharSp
                              : item == kWidth    ? kFieldWidth
                                                  : kFieldSlant;
            t.given[field] = false;
        }
        return true;
    }
    const int32_t world_max = cur_krd != nullptr ? cur_krd->max_x : INT32_MAX;
    switch (item) {
        case kHeight: {
            int32_t v = 0;
            if (!dlg_get_length(dialog, item, kTextHeightMin, world_max, &v, get_string(2210))) return false;
            t.rec.height = v;
            t.given[kFieldHeight] = true;
            return true;
        }
        case kRotation: {
            double v = 0;
            if (!dlg_get_double(dialog, item, 0, 360, 1, &v, get_string(2211))) return false;
            t.rec.rotation = v;
            t.given[kFieldRotation] = true;
            return true;
        }
        case kCharSp: {
            double v = 0;
            if (!dlg_get_double(dialog, item, 0, 3, 4, &v, get_string(2217))) return false;
            t.rec.char_sp = static_cast<int16_t>(std::lround(v * 10000.0));
            t.given[kFieldCharSp] = true;
            return true;
        }
        case kWidth: {
            double v = 0;
            if (!dlg_get_double(dialog, item, 0.5, 3, 3, &v, get_string(2216))) return false;
            t.rec.width_factor = v;
            t.given[kFieldWidth] = true;
            return true;
        }
        case kSlant: {
            int16_t v = 0;
            if (!dlg_get_short(dialog, item, -45, 45, &v, get_string(2214))) return false;
            t.rec.slant = v;
            t.given[kFieldSlant] = true;
            return true;
        }
        case kLineSpacing: {
            double v = 0;
            if (!dlg_get_double(dialog, item, 0, 9, 3, &v, get_string(3779))) return false;
            t.rec.line_spacing = v;
            return true;
        }
        default: return true;
    }
}

bool accept(HWND dialog, TextDialog& t) {
    for (int item : {kHeight, kRotation, kCharSp, kWidth, kSlant, kLineSpacing})
        if (!check_field(dialog, t, item, true)) return false;
    const int font = checked_of(dialog, kFont0, 5);
    t.given[kFieldFont] = font >= 0;
    if (font >= 0) t.rec.font = static_cast<int16_t>(font);
    const int h = checked_of(dialog, kHLeft, 3);
    t.given[kFieldHJus] = h >= 0;
    if (h >= 0) t.rec.hjus = static_cast<int16_t>(h);
    const int v = checked_of(dialog, kVTop, 3);
    t.given[kFieldVJus] = v >= 0;
    if (v >= 0) t.rec.vjus = static_cast<int16_t>(4 - v);
    if (t.purpose == 0 || t.purpose == 3) {
        // A new or reworded text needs every field.
        for (bool g : t.given)
            if (!g) return false;
        if (t.buffer != nullptr && t.size > 0) GetDlgItemText(dialog, kText, t.buffer, t.size);
    }
    return true;
}

}  // namespace

INT_PTR CALLBACK textdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    TextDialog* t = g_dialog;
    if (t == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            if (t->purpose == 0 || t->purpose == 3) {
                SendDlgItemMessage(dialog, kText, EM_LIMITTEXT, static_cast<WPARAM>(t->size > 0 ? t->size - 1 : 0), 0);
                SetDlgItemText(dialog, kText, t->buffer != nullptr ? t->buffer : "");
            }
            if (t->purpose == 3) SetDlgItemText(dialog, kNoReword, "");
            CheckDlgButton(dialog, 185, BST_CHECKED);
            show_fields(dialog, *t);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (HIWORD(wparam) == EN_KILLFOCUS) {
                // Towards OK or Cancel the check runs there (or not at all).
                const HWND to = GetFocus();
                if (to != GetDlgItem(dialog, IDOK) && to != GetDlgItem(dialog, IDCANCEL))
                    check_field(dialog, *t, id, false);
                return TRUE;
            }
            if (id == kSpell) {
                spell_check_control(dialog, GetDlgItem(dialog, kText));
                SetDlgItemText(dialog, kSpellStatus, get_string(1242));
                return TRUE;
            }
            if (id == IDOK) {
                if (accept(dialog, *t)) {
                    status_refresh_all();
                    EndDialog(dialog, 0);
                }
                return TRUE;
            }
            if (id == IDCANCEL) {
                status_refresh_all();
                EndDialog(dialog, -99);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int32_t text_setup_dialog(HWND parent, KRO_TEXT_INFO* record, char* buffer, int32_t size, int32_t purpose,
                          bool given[kTextFields]) {
    if (record == nullptr || purpose < 0 || purpose > 3) return 2;
    TextDialog t;
    t.rec = *record;
    t.buffer = buffer;
    t.size = size;
    t.purpose = purpose;
    for (bool& g : t.given) g = true;
    if (purpose == 1 && !fields_from_selection(t)) {
        KroPutErrorMsg(get_string(1205));
        return 2;
    }
    TextDialog* outer = g_dialog;
    g_dialog = &t;
    const char* name = purpose == 0 || purpose == 3 ? "TEXT" : "EDIT_TEXT_SETUP";
    const INT_PTR r = DialogBoxParam(app->host_instance, name, parent, textdlg, 0);
    g_dialog = outer;
    if (r == -1) return -1;
    if (r != 0) return 2;
    *record = t.rec;
    if (given != nullptr)
        for (int i = 0; i < kTextFields; ++i) given[i] = t.given[i];
    return 1;
}
