// The TrueType text editor on the template "TRUETYPE_TEXT": a plain text in one font.
// A text made elsewhere with several formats is shown in the font of its first run; while
// that font is left as shown, its formats are kept and only the words typed change.
#include "text/ttext_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/app_record.h"
#include "kr/fonts.h"
#include "core/dialog_centre.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "text/rtf.h"
#include "text/text_style.h"
#include "text/truetype.h"

namespace {

constexpr int kText = 101, kFace = 102, kSize = 103, kBold = 104, kItalic = 105, kUnderline = 106, kStrike = 107,
              kRotation = 108, kHLeft = 110, kVMiddle = 113, kHeight = 116;
constexpr int kMsgHeightOnDrawing = 1329;

struct Editor {
    KRO_TRUETYPE_INFO* info;
    KRO_TRUETYPE_DEFN* defn;
    std::string text;  // as shown
    std::string rtf;   // the text's own RTF (empty for a new text)
    char face[33];     // the font as shown
    int16_t size, style;
};
Editor* g_editor = nullptr;

std::string block_text(int32_t handle) {
    if (handle == 0) return {};
    HGLOBAL h(static_cast<uint32_t>(handle));
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (p == nullptr) return {};
    std::string s(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
    return s;
}

// The plain text without the paragraph end after its last line.
std::string trimmed_plain(const std::string& rtf) {
    std::string plain = ttext_plain_of_rtf(rtf);
    if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\r\n") == 0) plain.resize(plain.size() - 2);
    return plain;
}

// The text's own RTF with the words changed from `shown` to `typed` inside their runs, or
// false when the change cannot be made there (a line added or removed).
bool respelled(const std::string& rtf, const std::string& shown, const std::string& typed, std::string& out) {
    size_t head = 0;
    while (head < shown.size() && head < typed.size() && shown[head] == typed[head]) ++head;
    size_t tail = 0;
    while (tail < shown.size() - head && tail < typed.size() - head &&
           shown[shown.size() - 1 - tail] == typed[typed.size() - 1 - tail])
        ++tail;
    out = rtf;
    return rtf_replace_plain(out, head, shown.size() - head - tail, typed.substr(head, typed.size() - head - tail)) ==
           kRtfOk;
}

bool face_installed(const char* face) {
    for (const std::string& family : truetype_families())
        if (strcasecmp(family.c_str(), face) == 0) return true;
    return kr::font_face_is_the_same(face);
}

// The size in points is a height on paper; what it makes on the drawing (through the
// drawing's units per inch and its drawing scale, and the text's own y scale) is shown
// beside it, so that a size too small to see at the drawing's scale shows as such.
void show_height(HWND dialog, const Editor& e) {
    char text[80] = "";
    long points = 0;
    char typed[16] = "";
    GetDlgItemText(dialog, kSize, typed, sizeof typed);
    const double upi = ttext_units_per_inch();
    if (std::sscanf(typed, "%ld", &points) == 1 && points > 0 && upi > 0) {
        const double scale = e.defn->scale_y > 0 ? e.defn->scale_y : 1.0;
        const double height = std::round(static_cast<double>(points) / 72.0 * upi * scale);
        if (height < 2e9) {
            char length[64] = "";
            format_length(static_cast<int32_t>(height), length);
            std::snprintf(text, sizeof text, "%s %s", get_string(kMsgHeightOnDrawing), length);
        }
    }
    SetDlgItemText(dialog, kHeight, text);
}

void init(HWND dialog, Editor& e) {
    SetDlgItemText(dialog, kText, e.text.c_str());
    char* face = e.face;
    std::memset(face, 0, sizeof e.face);
    std::memcpy(face, e.info->fontname, sizeof e.face - 1);
    e.size = e.info->fontsize;
    e.style = e.info->fontstyle;
    SetDlgItemText(dialog, kFace, face);
    dlg_set_long(dialog, kSize, e.info->fontsize);
    const int16_t style = e.info->fontstyle;
    CheckDlgButton(dialog, kBold, (style & 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kItalic, (style & 2) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kUnderline, (style & 4) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kStrike, (style & 8) ? BST_CHECKED : BST_UNCHECKED);
    dlg_set_double(dialog, kRotation, e.defn->rotation, 1);
    if (e.defn->hjus >= 0 && e.defn->hjus <= 2) CheckDlgButton(dialog, kHLeft + e.defn->hjus, BST_CHECKED);
    if (e.defn->vjus >= 2 && e.defn->vjus <= 4) CheckDlgButton(dialog, kVMiddle + e.defn->vjus - 2, BST_CHECKED);
    show_height(dialog, e);
}

bool accept(HWND dialog, Editor& e) {
    char face[64] = "";
    GetDlgItemText(dialog, kFace, face, sizeof face);
    if (face[0] == '\0') {
        SetFocus(GetDlgItem(dialog, kFace));
        return false;
    }
    if ((e.rtf.empty() || std::strcmp(face, e.face) != 0) && !face_installed(face)) {
        // The font layer would draw a similar face without a word: the person decides.
        const std::string text = std::string(get_string(1327)) + "\n" + face;
        if (yes_no_box(text.c_str(), 0) == 0) {
            SetFocus(GetDlgItem(dialog, kFace));
            return false;
        }
    }
    int16_t size = 0;
    if (!dlg_get_short(dialog, kSize, 1, 1638, &size, get_string(2210))) return false;
    double rotation = 0;
    if (!dlg_get_double(dialog, kRotation, -360, 360, 1, &rotation, get_string(2211))) return false;
    std::string text(8192, '\0');
    GetDlgItemText(dialog, kText, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    if (ttext_blank(text)) {
        // A text that shows nothing could be neither seen nor picked.
        error_box(get_string(1328));
        SetFocus(GetDlgItem(dialog, kText));
        return false;
    }
    int16_t style = 0;
    if (IsDlgButtonChecked(dialog, kBold) == BST_CHECKED) style |= 1;
    if (IsDlgButtonChecked(dialog, kItalic) == BST_CHECKED) style |= 2;
    if (IsDlgButtonChecked(dialog, kUnderline) == BST_CHECKED) style |= 4;
    if (IsDlgButtonChecked(dialog, kStrike) == BST_CHECKED) style |= 8;
    KRO_TRUETYPE_DEFN& d = *e.defn;
    std::memset(d.fontname, 0, sizeof d.fontname);
    std::memcpy(d.fontname, face, std::min(std::strlen(face), sizeof d.fontname - 1));
    d.fontsize = size;
    d.fontstyle = style;
    d.rotation = rotation;
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(dialog, kHLeft + i) == BST_CHECKED) d.hjus = static_cast<int16_t>(i);
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(dialog, kVMiddle + i) == BST_CHECKED) d.vjus = static_cast<int16_t>(2 + i);
    // The font as shown: the text keeps its own formats, and words typed go into the runs
    // they stand in. A changed font, or lines added or removed, write the text anew in the
    // one font.
    const bool same_font = std::strcmp(face, e.face) == 0 && size == e.size && style == e.style;
    std::string rtf;
    if (!(same_font && !e.rtf.empty() && respelled(e.rtf, e.text, text, rtf)) &&
        ttext_write_rtf(text, d, rtf) != kRtfOk)
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rtf.size() + 1);
    if (!block) return false;
    if (void* p = GlobalLock(block); p != nullptr) {
        std::memcpy(p, rtf.data(), rtf.size());
        GlobalUnlock(block);
    }
    if (d.strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(d.strhdl)));
    d.strhdl = static_cast<int32_t>(block.v);
    d.texttype = KRO_TRUETYPE_RTF;
    std::memcpy(e.info->fontname, d.fontname, sizeof e.info->fontname);
    e.info->fontsize = size;
    e.info->fontstyle = style;
    e.info->rotation = rotation < 0 ? rotation + 360 : rotation;
    e.info->hjus = d.hjus;
    e.info->vjus = d.vjus;
    return true;
}

INT_PTR CALLBACK editor_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    Editor* e = g_editor;
    if (e == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            init(dialog, *e);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == kSize && HIWORD(wparam) == EN_CHANGE) {
                show_height(dialog, *e);
                return TRUE;
            }
            if (LOWORD(wparam) == IDOK) {
                if (accept(dialog, *e)) EndDialog(dialog, 1);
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

}  // namespace

int32_t CdlgEditTextTrueType(KRO_TRUETYPE_INFO* info, KRO_TRUETYPE_DEFN* defn, HWND owner) {
    if (info == nullptr || defn == nullptr) return 2;
    Editor e{info, defn, {}, {}, {}, 0, 0};
    const std::string rtf = defn->strhdl != 0 ? block_text(defn->strhdl) : std::string();
    if (!rtf.empty()) e.text = defn->texttype == KRO_TRUETYPE_RTF ? trimmed_plain(rtf) : rtf;
    if (!rtf.empty() && defn->texttype == KRO_TRUETYPE_RTF) e.rtf = rtf;
    Editor* outer = g_editor;
    g_editor = &e;
    const INT_PTR r = DialogBoxParam(app->host_instance, "TRUETYPE_TEXT", owner, editor_proc, 0);
    g_editor = outer;
    return r == 1 ? 1 : 2;
}
