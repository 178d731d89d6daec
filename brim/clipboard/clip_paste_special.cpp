// Paste Special: the dialog that names the clipboard's formats this program pastes and
// what each becomes, and the three paste commands.
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/message_boxes.h"
#include "core/wait_cursor.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "clipboard/clip_api.h"
#include "clipboard/clip_paste_special.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"
#include "win32.h"

namespace {

constexpr int kFormats = 1270;
constexpr int kPaste = 1271;
constexpr int kLink = 1272;
constexpr int kResult = 1273;

// The dialog's entries: the clipboard format, the name shown and the result text (one
// message, or two joined).
struct Entry {
    int index;  // in the table of clipboard formats
    int name;
    int result;
    int result_more;
};
constexpr Entry kEntries[] = {
    {0, 9100, 9101, 0},     // native objects
    {1, 9082, 9082, 0},     // 2D vectors
    {6, 9098, 9099, 0},     // an embedded drawing ("Embed Source")
    {2, 9083, 9092, 9093},  // a metafile picture
    {3, 9084, 9094, 9095},  // a bitmap
    {4, 9085, 9096, 0},     // Rich Text Format
    {5, 9086, 9097, 0},     // plain text
};

// The user type of an embedded drawing, which the two texts of its entry name.
constexpr int kEmbedSourceIndex = 6;

std::string with_type(int id) {
    const std::string format = get_string(id);  // the table hands out one buffer
    const std::string type = get_string(9103);
    char text[200];
    std::snprintf(text, sizeof text, format.c_str(), type.c_str());
    return text;
}

std::string name_text(const Entry& e) { return e.index == kEmbedSourceIndex ? with_type(e.name) : get_string(e.name); }

std::string result_text(const Entry& e) {
    if (e.index == kEmbedSourceIndex) return with_type(e.result);
    std::string text = get_string(e.result);  // the table hands out one buffer
    if (e.result_more != 0) text += get_string(e.result_more);
    return text;
}

std::vector<Entry> g_offered;
int g_chosen = -1;
bool g_link_offered = false;  // the clipboard holds a link source this drawing can link to
bool g_linked = false;        // the user chose to paste it as a link

UINT format_of(const Entry& e) { return static_cast<UINT>(app->clipboard_formats[e.index]); }

void show_result(HWND dialog) {
    const LRESULT row = SendDlgItemMessage(dialog, kFormats, LB_GETCURSEL, 0, 0);
    const bool valid = row >= 0 && static_cast<size_t>(row) < g_offered.size();
    SetDlgItemText(dialog, kResult, valid ? result_text(g_offered[static_cast<size_t>(row)]).c_str() : "");
    const bool linked = g_link_offered && IsDlgButtonChecked(dialog, kLink) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, IDOK), valid || linked ? TRUE : FALSE);
}

INT_PTR CALLBACK paste_special_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            for (const Entry& e : g_offered)
                SendDlgItemMessage(dialog, kFormats, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name_text(e).c_str()));
            SendDlgItemMessage(dialog, kFormats, LB_SETCURSEL, 0, 0);
            CheckDlgButton(dialog, kPaste, BST_CHECKED);
            // Only a link source can be linked, in a 2D drawing.
            EnableWindow(GetDlgItem(dialog, kLink), g_link_offered ? TRUE : FALSE);
            show_result(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == kFormats || id == kPaste || id == kLink) show_result(dialog);
            if (id == IDOK) {
                g_linked = g_link_offered && IsDlgButtonChecked(dialog, kLink) == BST_CHECKED;
                if (g_linked) {
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                g_chosen = static_cast<int>(SendDlgItemMessage(dialog, kFormats, LB_GETCURSEL, 0, 0));
                if (g_chosen < 0 || static_cast<size_t>(g_chosen) >= g_offered.size()) return TRUE;
                EndDialog(dialog, IDOK);
            }
            if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace

int32_t clip_paste_special_dialog(int16_t* link, UINT* format) {
    *link = 0;
    *format = 0;
    g_offered.clear();
    for (const Entry& e : kEntries) {
        // Projected lines, pictures, bitmaps and texts belong to 2D drawings.
        if (app->mode_3d && e.index != 0) continue;
        if (format_of(e) != 0 && IsClipboardFormatAvailable(format_of(e))) g_offered.push_back(e);
    }
    g_link_offered = !app->mode_3d && clip_link_available();
    g_linked = false;
    if (g_offered.empty() && !g_link_offered) return kPasteFailed;
    g_chosen = -1;
    const INT_PTR answer = DialogBox(app->host_instance, "PASTESPECIAL", app->frame_window, paste_special_proc);
    if (answer == -1) return kPasteFailed;
    if (answer != IDOK) return -1;
    if (g_linked) {
        *link = 1;
        return 0;
    }
    *format = format_of(g_offered[static_cast<size_t>(g_chosen)]);
    return g_chosen;
}

int32_t edit_paste_cmd(int16_t id) {
    int32_t result = kPasteFailed;
    if (id == IDM_CLIP_PASTE) {
        if (const HWND edit = clip_focus_edit_control()) {
            // The text control pastes the clipboard's text itself.
            cursor_wait_begin();
            SendMessage(edit, WM_PASTE, 0, 0);
            cursor_wait_end();
            return 0;
        }
        result = clip_paste_data(clip_best_format(), false, nullptr, nullptr);
    } else if (id == IDM_CLIP_PASTE_SPECIAL) {
        int16_t link = 0;
        UINT format = 0;
        const int32_t chosen = clip_paste_special_dialog(&link, &format);
        if (chosen == -1) return 0;  // cancelled
        if (chosen >= 0 && link)
            result = clip_paste_link(false, nullptr, nullptr);
        else if (chosen >= 0)
            result = format == static_cast<UINT>(app->clipboard_formats[kEmbedSourceIndex])
                         ? clip_paste_embed_source(false, nullptr, nullptr)
                         : clip_paste_data(format, false, nullptr, nullptr);
    } else if (id == IDM_CLIP_PASTE_LINK) {
        result = clip_paste_link(false, nullptr, nullptr);
    }
    if (result == kPasteFailed) error_box(get_string(1150));
    return result == KRO_OK ? 0 : -99;
}
