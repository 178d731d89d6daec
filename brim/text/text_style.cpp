// The text style chooser and the TrueType font chooser (template "TRUETYPE_FONT").
#include "text/text_style.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dim_setup_record.h"
#include "core/number_entry.h"
#include "core/status.h"
#include "fonts/stroke_font.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "text/text_settings.h"
#include "text/text_setup.h"

namespace {

// Lets the user pick a text style and carries the answer into the settings it belongs to.
// choose_text_style takes the branch: command 1074 works on the dimension setup, any other on the
// current text settings, and in both the text type picks the TrueType chooser or the stroke-font
// dialog. The chooser's dialog procedure reaches its record through the shared g_choice, which
// CdlgChooseTrueType sets before the dialog runs and puts back afterwards. Settings are written
// only on answer 1, so Cancel leaves them as they were.
constexpr int16_t kDimensionSetup = 1074;
// The justification buttons are addressed by adding 0 to 2 to kHLeft (110 to 112) and kVMiddle
// (113 to 115), so each group must keep consecutive identifiers in the template.
constexpr int kFace = 102, kSize = 103, kBold = 104, kItalic = 105, kUnderline = 106, kStrike = 107,
              kRotation = 108, kHLeft = 110, kVMiddle = 113;
// The largest font size the chooser takes, points.
constexpr int16_t kFontSizeMax = 1638;

// The dialog is started with a zero parameter, so this pointer is the procedure's one way to the
// record. While it is null the procedure handles no message.
KRO_TRUETYPE_INFO* g_choice = nullptr;

// Called once for each font found; returning 1 keeps the enumeration going, where 0 would end it.
// Repeated names are left for truetype_families to remove.
int CALLBACK add_family(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
    auto* names = reinterpret_cast<std::vector<std::string>*>(data);
    names->emplace_back(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
    return 1;
}


void chooser_init(HWND dialog, const KRO_TRUETYPE_INFO& info) {
    for (const std::string& name : truetype_families())
        SendDlgItemMessage(dialog, kFace, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // One byte longer than the record's field, so a name that fills the field still ends in a
    // zero.
    char face[sizeof info.fontname + 1] = {};
    std::memcpy(face, info.fontname, sizeof info.fontname);
    SetDlgItemText(dialog, kFace, face);
    dlg_set_long(dialog, kSize, info.fontsize);
    // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strike. A style of 5 checks
    // bold and underline.
    CheckDlgButton(dialog, kBold, (info.fontstyle & 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kItalic, (info.fontstyle & 2) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kUnderline, (info.fontstyle & 4) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kStrike, (info.fontstyle & 8) ? BST_CHECKED : BST_UNCHECKED);
    dlg_set_double(dialog, kRotation, info.rotation, 1);
    // A value outside the range checks no button at all; chooser_accept then supplies one if the
    // user leaves the group untouched.
    if (info.hjus >= 0 && info.hjus <= 2) CheckDlgButton(dialog, kHLeft + info.hjus, BST_CHECKED);
    // Vertical values start at 2, so 3 checks button 113 + 3 - 2 = 114.
    if (info.vjus >= 2 && info.vjus <= 4) CheckDlgButton(dialog, kVMiddle + info.vjus - 2, BST_CHECKED);
}

// Returns false to keep the dialog open. Face, size and rotation are all checked before the first
// write to the record, so a refused entry changes nothing in it.
bool chooser_accept(HWND dialog, KRO_TRUETYPE_INFO* info) {
    char face[64] = "";
    GetDlgItemText(dialog, kFace, face, sizeof face);
    if (face[0] == '\0') {
        SetFocus(GetDlgItem(dialog, kFace));
        return false;
    }
    int16_t size = 0;
    if (!dlg_get_short(dialog, kSize, 1, kFontSizeMax, &size, get_string(2210))) return false;
    double rotation = 0;
    if (!dlg_get_double(dialog, kRotation, -360, 360, 1, &rotation, get_string(2211))) return false;
    int16_t style = 0;
    if (IsDlgButtonChecked(dialog, kBold) == BST_CHECKED) style |= 1;
    if (IsDlgButtonChecked(dialog, kItalic) == BST_CHECKED) style |= 2;
    if (IsDlgButtonChecked(dialog, kUnderline) == BST_CHECKED) style |= 4;
    if (IsDlgButtonChecked(dialog, kStrike) == BST_CHECKED) style |= 8;
    // The record keeps 31 characters of a face name and its terminator.
    std::memset(info->fontname, 0, sizeof info->fontname);
    std::memcpy(info->fontname, face, std::min(std::strlen(face), sizeof info->fontname - 1));
    info->fontsize = size;
    info->fontstyle = style;
    // Negative angles are stored as their positive equal: -90 becomes 270 and -360 becomes 0,
    // while 360 stays 360.
    info->rotation = rotation < 0 ? rotation + 360 : rotation;
    // With no button of the group checked, the value the record came with stays.
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(dialog, kHLeft + i) == BST_CHECKED) info->hjus = static_cast<int16_t>(i);
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(dialog, kVMiddle + i) == BST_CHECKED) info->vjus = static_cast<int16_t>(2 + i);
    // Settings that never held a TrueType text have no justification yet; left and
    // bottom stand for one left unchosen, so that the choice can be made current.
    if (info->hjus < 0 || info->hjus > 2) info->hjus = 0;
    if (info->vjus < 2 || info->vjus > 4) info->vjus = 3;
    return true;
}

INT_PTR CALLBACK chooser_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    KRO_TRUETYPE_INFO* info = g_choice;
    if (info == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            chooser_init(dialog, *info);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // Entries go into a copy, which replaces the caller's record only once all of them
                // are accepted.
                KRO_TRUETYPE_INFO chosen = *info;
                if (chooser_accept(dialog, &chosen)) {
                    *info = chosen;
                    EndDialog(dialog, 1);
                }
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 2);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// The dimension text's style: TrueType in the font chooser, stroke-font text in the text
// setup dialog (settings only).
int32_t choose_dimension_style(HWND parent) {
    // Without a dimension setup there is nothing to edit, and the answer is the same as for
    // Cancel.
    dim_setup_record* setup = dim_setup_current();
    if (setup == nullptr) return 2;
    if (setup->text_type == 1) {
        KRO_TRUETYPE_INFO info{};
        KroGetTrueTypeInfo(&info);
        // The record starts from the current TrueType settings, which supply what is not taken
        // from the setup, such as the justification. Name, style, size and rotation are then
        // replaced by the setup's.
        std::memset(info.fontname, 0, sizeof info.fontname);
        std::memcpy(info.fontname, setup->truetype_name,
                    std::min(sizeof info.fontname - 1, strnlen(setup->truetype_name, sizeof setup->truetype_name)));
        info.fontstyle = setup->truetype_style;
        // The setup keeps its size in world units and the chooser shows points. Mode 0 converts
        // from world to points here, and mode 1 converts back after the dialog.
        int32_t world = setup->text_size;
        int16_t stored = info.fontsize;
        text_size_to_world(0, &world, &stored);
        info.fontsize = stored;
        info.rotation = setup->rotation_angle;
        const int32_t r = CdlgChooseTrueType(&info, parent);
        if (r != 1) return r;
        std::memset(setup->truetype_name, 0, sizeof setup->truetype_name);
        std::memcpy(setup->truetype_name, info.fontname, strnlen(info.fontname, sizeof info.fontname));
        setup->rotation_angle = info.rotation;
        setup->truetype_style = info.fontstyle;
        stored = info.fontsize;
        text_size_to_world(1, &world, &stored);
        setup->text_size = world;
        // The accepted font also becomes the current TrueType style, not only the dimension
        // text's.
        KroSetTrueTypeInfo(&info);
        return r;
    }
    KRO_TEXT_INFO text{};
    text.height = setup->text_size;
    text.char_sp = static_cast<int16_t>(setup->spacing_factor);
    text.rotation = setup->rotation_angle;
    text.width_factor = setup->text_width;
    // Justification and line spacing get fixed values for the dialog and are not copied back to
    // the setup.
    text.hjus = 0;
    text.vjus = 3;
    text.font = setup->text_font;
    text.slant = setup->text_slant;
    text.line_spacing = 0;
    bool given[kTextFields] = {};
    const int32_t r = text_setup_dialog(parent, &text, nullptr, 0, 2, given);
    if (r != 1) return r;
    // A field left empty leaves the setup's value as it was.
    if (given[kFieldHeight]) setup->text_size = text.height;
    if (given[kFieldRotation]) setup->rotation_angle = text.rotation;
    if (given[kFieldCharSp]) setup->spacing_factor = static_cast<uint16_t>(text.char_sp);
    if (given[kFieldWidth]) setup->text_width = text.width_factor;
    if (given[kFieldFont]) setup->text_font = text.font;
    if (given[kFieldSlant]) setup->text_slant = text.slant;
    return r;
}

}  // namespace

// The sort has to come before the unique call, which removes only equal neighbours.
std::vector<std::string> truetype_families() {
    std::vector<std::string> names;
    HDC dc = GetDC(HWND());
    LOGFONTA all{};
    // With this character set and an empty face name, Windows reports a family once for each
    // character set it supports, which is where the repeats come from.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &all, add_family, reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(HWND(), dc);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int32_t CdlgChooseTrueType(KRO_TRUETYPE_INFO* info, HWND parent) {
    if (info == nullptr) return 2;
    // The previous pointer is kept and restored, so a chooser opened while another is running does
    // not take away the outer one's record.
    KRO_TRUETYPE_INFO* outer = g_choice;
    g_choice = info;
    const INT_PTR r = DialogBoxParam(app->host_instance, "TRUETYPE_FONT", parent, chooser_proc, 0);
    g_choice = outer;
    // Any result other than 1 or -1 is reported as 2, so callers have just three answers to
    // handle.
    return r == 1 ? 1 : r == -1 ? -1 : 2;
}

int32_t choose_text_style(HWND parent, int16_t command) {
    if (command == kDimensionSetup) return choose_dimension_style(parent);
    if (KroGetTextType() == 1) {
        KRO_TRUETYPE_INFO info{};
        KroGetTrueTypeInfo(&info);
        const int32_t r = CdlgChooseTrueType(&info, parent);
        if (r == 1) KroSetTrueTypeInfo(&info);
        return r;
    }
    KRO_TEXT_INFO info{};
    KroGetTextInfo(&info);
    const int32_t r = text_setup_dialog(parent, &info, nullptr, 0, 2);
    if (r == 1) KroSetTextInfo(&info);
    return r;
}
