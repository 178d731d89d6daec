// The text setup dialog: the format of stroke-font text (and, for a new or reworded
// text, its words) on the templates "TEXT" and "EDIT_TEXT_SETUP".
#include "text/text_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_attr_edit.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "fonts/stroke_font.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "text/spell.h"
#include "text/text_settings.h"

namespace {

constexpr int kText = 180, kHeight = 171, kRotation = 174, kCharSp = 175, kWidth = 176, kSlant = 177,
              kLineSpacing = 179, kFont0 = 160, kFontName0 = 155, kHLeft = 168, kVTop = 165, kSample = 183,
              kSpell = 187, kSpellStatus = 188, kNoReword = 186, kScaled = 184, kUnscaled = 185;

// The sample's text, and the share of the sample control it fills.
constexpr const char* kSampleText = "aA";
constexpr double kSampleFill = 0.8;

struct TextDialog {
    KRO_TEXT_INFO rec{};
    char* buffer = nullptr;
    int32_t size = 0;
    int32_t purpose = 0;
    bool given[kTextFields]{};
    int16_t saved_space = 0;  // the drawing's scaled-length switch before the dialog
    int sample_font = 0;      // the slot the sample shows
    // The height as last shown, so that switching the form back and forth does not
    // round it through the shown digits.
    std::string shown_height_text;
    int32_t shown_height = 0;
};
TextDialog* g_dialog = nullptr;

// Whether the dialog shows sizes scaled by the drawing scale: taken from the drawing at
// the first opening, then the user's last choice for the rest of the run.
int g_sizes_scaled = -1;

bool sizes_scaled() { return g_sizes_scaled == 1; }

// The drawing's scaled-length switch, which the length formatting and parsing follow.
void set_scaled_lengths(bool scaled) {
    if (cur_krd != nullptr) cur_krd->paper_space = scaled ? 1 : 0;
}

void restore_scaled_lengths(const TextDialog& t) {
    if (cur_krd != nullptr) cur_krd->paper_space = t.saved_space;
}

double drawing_scale() { return cur_settings != nullptr ? cur_settings->drawing_scale : 1.0; }

// The decimal digits a scale needs (48 none, 2.5 one), at most 10.
int32_t scale_decimals(double scale) {
    double v = std::fabs(scale);
    for (int32_t d = 0; d < 10; ++d) {
        if (std::fabs(v - std::round(v)) < 1e-9 * (1.0 + std::fabs(v))) return d;
        v *= 10.0;
    }
    return 10;
}

// The smallest height the dialog takes: 6 drawing units, or while sizes are shown
// scaled, the whole part of the drawing scale plus 1 (6 while that part is below 7).
int32_t height_minimum() {
    if (!sizes_scaled()) return kTextHeightMin;
    const double whole = std::floor(drawing_scale());
    return whole < 7 ? kTextHeightMin : static_cast<int32_t>(std::min(whole + 1, 2147483647.0));
}

// The height as a length in the current form; scaled sizes get at least as many decimal
// places as the drawing scale has digits, so that no scaled size rounds away.
void show_height(HWND dialog, TextDialog& t, int32_t height) {
    char text[80];
    if (sizes_scaled() && cur_settings != nullptr) {
        const int32_t kept = cur_settings->display_precision;
        cur_settings->display_precision = std::max(kept, scale_decimals(drawing_scale()));
        format_length(height, text);
        cur_settings->display_precision = kept;
    } else {
        format_length(height, text);
    }
    SetDlgItemText(dialog, kHeight, text);
    t.shown_height_text = text;
    t.shown_height = height;
}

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

void show_fields(HWND dialog, TextDialog& t) {
    char text[80];
    if (t.given[kFieldHeight]) show_height(dialog, t, t.rec.height);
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
            // The range is told in the places the field shows.
            const int32_t kept = cur_settings != nullptr ? cur_settings->display_precision : 0;
            if (sizes_scaled() && cur_settings != nullptr)
                cur_settings->display_precision = std::max(kept, scale_decimals(drawing_scale()));
            const bool valid = dlg_get_length(dialog, item, height_minimum(), world_max, &v, get_string(2210)) != 0;
            if (cur_settings != nullptr) cur_settings->display_precision = kept;
            if (!valid) return false;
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
        // A new or reworded text needs every field: the radio buttons are the only ones
        // that can be left empty here, so the user is told to choose them.
        for (bool g : t.given)
            if (!g) {
                const std::string text = get_string(1324);  // the table hands out one buffer
                MessageBox(dialog, text.c_str(), get_string(2206), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
                return false;
            }
        if (t.buffer != nullptr && t.size > 0) GetDlgItemText(dialog, kText, t.buffer, t.size);
    }
    return true;
}

// The sizes shown scaled or in drawing units: the switch follows, and a height in the
// field is shown again in the new form.
void choose_size_form(HWND dialog, TextDialog& t, bool scaled) {
    int32_t height = 0;
    bool has_height = false;
    if (!blank(dialog, kHeight)) {
        if (!t.shown_height_text.empty() && item_text(dialog, kHeight) == t.shown_height_text) {
            height = t.shown_height;
            has_height = true;
        } else {
            has_height = dlg_get_length_quiet(dialog, kHeight, INT32_MIN, INT32_MAX, &height) != 0;
        }
    }
    g_sizes_scaled = scaled ? 1 : 0;
    set_scaled_lengths(scaled);
    if (has_height) show_height(dialog, t, height);
    else if (t.given[kFieldHeight] && blank(dialog, kHeight)) show_height(dialog, t, t.rec.height);
}

// The sample "aA" in the chosen slot's font, centred in the control and filling 80 percent
// of it, with the current text settings put back afterwards. Nothing is drawn when the
// slot's font file is missing.
void draw_sample(HWND control, HDC dc, const TextDialog& t) {
    RECT r{};
    GetClientRect(control, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int32_t unit = ctx_view_scale();
    const int slot = t.sample_font;
    const bool present = cur_settings != nullptr && slot >= 0 && slot <= 4 &&
                         GetFileAttributes((std::string(ctx_fonts_folder()) + "/" + cur_settings->font_names[slot]).c_str()) !=
                             INVALID_FILE_ATTRIBUTES;
    if (present && unit > 0 && width > 2 && height > 2) {
        // Measured once at a trial size, then set again at the size that fills the box.
        const double trial = static_cast<double>(height) * unit;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (stroke_text_setup(kSampleText, 1.0, trial, 0.0, kJustCentre, kJustMiddle, 0.0, static_cast<int16_t>(slot),
                              0) == 0) {
            stroke_text_box(&x1, &y1, &x2, &y2);
            const double bw = std::max(1, std::abs(x2 - x1)), bh = std::max(1, std::abs(y2 - y1));
            const double fit = std::min(kSampleFill * width / bw, kSampleFill * height / bh);
            if (stroke_text_setup(kSampleText, 1.0, trial * fit, 0.0, kJustCentre, kJustMiddle, 0.0,
                                  static_cast<int16_t>(slot), 0) == 0) {
                stroke_text_box(&x1, &y1, &x2, &y2);
                // The ink box's middle goes to the control's middle.
                const int32_t cx = (r.left + r.right) / 2 - (x1 + x2) / 2;
                const int32_t cy = (r.top + r.bottom) / 2 - (y1 + y2) / 2;
                stroke_text_draw_dc(dc, cx, cy);
            }
        }
        if (cur_settings != nullptr) stroke_font_load(cur_settings->font_slot);
    }
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
}

}  // namespace

namespace {
// The dialog opened by number, with no command behind it: a copy of the current text
// settings that nothing takes back.
TextDialog g_unowned;
}  // namespace

INT_PTR CALLBACK textdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG && (g_dialog == nullptr || g_dialog == &g_unowned)) {
        g_unowned = TextDialog{};
        KroGetTextInfo(&g_unowned.rec);
        g_unowned.purpose = 2;
        for (bool& g : g_unowned.given) g = true;
        if (g_sizes_scaled < 0) g_sizes_scaled = cur_krd != nullptr && cur_krd->paper_space ? 1 : 0;
        g_dialog = &g_unowned;
    }
    TextDialog* t = g_dialog;
    if (t == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            if (t->purpose == 0 || t->purpose == 3) {
                SendDlgItemMessage(dialog, kText, EM_LIMITTEXT, static_cast<WPARAM>(t->size > 0 ? t->size - 1 : 0), 0);
                SetDlgItemText(dialog, kText, t->buffer != nullptr ? t->buffer : "");
            }
            if (t->purpose == 3) {
                SetDlgItemText(dialog, kNoReword, "");
                // A placed stroke-font text is one line: Enter ends the dialog there.
                const HWND edit = GetDlgItem(dialog, kText);
                SetWindowLongPtr(edit, GWL_STYLE, GetWindowLongPtr(edit, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_WANTRETURN));
            }
            t->saved_space = cur_krd != nullptr ? cur_krd->paper_space : 0;
            set_scaled_lengths(sizes_scaled());
            CheckDlgButton(dialog, sizes_scaled() ? kScaled : kUnscaled, BST_CHECKED);
            t->sample_font = t->given[kFieldFont] && t->rec.font >= 0 && t->rec.font <= 4 ? t->rec.font : 0;
            show_fields(dialog, *t);
            center_dialog(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC: {
            const HWND control(static_cast<uint32_t>(lparam));
            if (GetDlgCtrlID(control) != kSample) return FALSE;
            draw_sample(control, HDC(static_cast<uint32_t>(wparam)), *t);
            return static_cast<INT_PTR>(GetStockObject(NULL_BRUSH).v);
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id >= kFont0 && id <= kFont0 + 4 && HIWORD(wparam) == BN_CLICKED) {
                // The font names stand between the buttons and end their group, so the
                // one chosen is made the only one checked here.
                CheckRadioButton(dialog, kFont0, kFont0 + 4, id);
                t->sample_font = id - kFont0;
                InvalidateRect(GetDlgItem(dialog, kSample), nullptr, TRUE);
                return TRUE;
            }
            if ((id == kScaled || id == kUnscaled) && HIWORD(wparam) == BN_CLICKED) {
                choose_size_form(dialog, *t, id == kScaled);
                return TRUE;
            }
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
                    restore_scaled_lengths(*t);
                    status_refresh_all();
                    EndDialog(dialog, 0);
                }
                return TRUE;
            }
            if (id == IDCANCEL) {
                restore_scaled_lengths(*t);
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
    if (g_sizes_scaled < 0) g_sizes_scaled = cur_krd != nullptr && cur_krd->paper_space ? 1 : 0;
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

namespace {
// The text setup as macros open it by number, on either template.
const dialog_number_fill dialog_70_fill{70, textdlg};
const dialog_number_fill dialog_76_fill{76, textdlg};
}  // namespace
