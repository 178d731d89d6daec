// The font slot dialog. Names are kept whole (a stroke-font name may be as long as any
// file name), in the spelling they were typed in, and joined to the fonts folder with the
// platform's separator.
#include "settings/font_slots.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dialog_centre.h"
#include "display/draw_interface.h"
#include "fonts/stroke_font.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "core/number_entry.h"
#include "lumerk.h"

namespace {

// Lets the user assign a stroke font to each of five slots, by typing a name or picking one from a
// list, with a drawn sample beside each slot. font_load_command copies the current names into
// g_kept and then runs LoadFontDlg, which relies on that copy for cancelling and for detecting
// changes. Names from the edits and the list pass through take_name, which writes to the context
// at once, so samples show a choice before OK. OK therefore only settles the last edit and marks
// the drawing modified, while Cancel writes the kept names back.
constexpr int kSlots = 5;
constexpr int kPath = 260;
constexpr int kRadio = 1056;   // 1056-1060
// Each group of ids runs in slot order, so a slot is the id minus the group's base: edit 1155 is
// slot 2, as are radio 1058 and sample 1094.
constexpr int kEdit = 1153;    // 1153-1157
constexpr int kSample = 1092;  // 1092-1096
constexpr int kList = 1120;
constexpr const char* kSampleText = "AaBbCc 0123";

int g_slot = 0;                  // the slot chosen last (kept between runs)
char g_kept[kSlots][kPath];      // the names as they were when the dialog opened
bool g_refusing = false;         // a refused name is being put back: no second check

void font_box(HWND owner, const std::string& text) {
    MessageBox(owner, text.c_str(), get_string(3786), MB_OK | MB_ICONSTOP);
}

std::string edit_text(HWND dialog, int slot) {
    char text[kPath] = {};
    GetDlgItemText(dialog, kEdit + slot, text, sizeof text);
    return text;
}

void choose_slot(HWND dialog, int slot) {
    g_slot = slot;
    CheckRadioButton(dialog, kRadio, kRadio + kSlots - 1, kRadio + slot);
}

void redraw_sample(HWND dialog, int slot) { InvalidateRect(GetDlgItem(dialog, kSample + slot), nullptr, TRUE); }

// The slot takes the name when it loads; otherwise it gets back `fallback`, its edit and
// sample show that, and "Not a valid font" is said. True when the name was taken.
bool take_name(HWND dialog, int slot, const std::string& name, const char* fallback) {
    // The name is tried on the file before the slot changes, so a refused name never reaches the
    // context.
    if (font_slot_name_loads(name.c_str())) {
        ctx_set_font_name(slot, name.c_str());
        SetDlgItemText(dialog, kEdit + slot, name.c_str());
        redraw_sample(dialog, slot);
        return true;
    }
    ctx_set_font_name(slot, fallback);
    // The message box takes the focus from the edit, which can send EN_KILLFOCUS while this call
    // is still running. The flag makes the handler ignore that, and it must stay set until the
    // focus is back in the edit.
    g_refusing = true;
    SetDlgItemText(dialog, kEdit + slot, fallback);
    redraw_sample(dialog, slot);
    font_box(dialog, get_string(3787));
    SetFocus(GetDlgItem(dialog, kEdit + slot));
    g_refusing = false;
    return false;
}

// The sample of a slot, drawn with its font over the control's background. A slot whose
// font is missing says so and falls back to the default font.
void draw_sample(HWND dialog, HWND control, HDC dc, int slot) {
    RECT r{};
    GetClientRect(control, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (!font_slot_name_loads(ctx_font_name(slot))) {
        font_box(dialog, std::string(get_string(3553)) + ctx_font_name(slot));
        ctx_set_font_name(slot, get_string(1148));
        SetDlgItemText(dialog, kEdit + slot, get_string(1148));
    }
    const int32_t unit = ctx_view_scale();
    const int height = r.bottom - r.top;
    // Without a positive scale or height the text would have no usable size, so only the
    // background is painted.
    if (unit <= 0 || height <= 0) return;
    // The text is 60 percent of the control's height, multiplied by the view scale: a height of 20
    // with a scale of 50 gives 600. It is then drawn from x 4 at half height, matching the middle
    // justification.
    if (stroke_text_setup(kSampleText, 1.0, 0.6 * height * unit, 0.0, kJustLeft, kJustMiddle, 0.0,
                          static_cast<int16_t>(slot), 0) == 0) {
        const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        stroke_text_draw_dc(dc, 4, height / 2);
        SelectObject(dc, old);
    }
    // The text being drawn in the drawing takes its own slot again.
    if (cur_settings != nullptr) stroke_font_load(cur_settings->font_slot);
}

void list_fonts(HWND dialog) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    // The error code forms keep a missing or unreadable folder from throwing. An error ends the
    // loop, and the names found so far are still listed.
    for (fs::directory_iterator it(ctx_fonts_folder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const std::string name = it->path().filename().string();
        // The ending is compared without regard to case, so "A.FNT" is listed; a file named just
        // ".fnt" is too short and is left out.
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".fnt") == 0) names.push_back(name);
    }
    for (const std::string& name : names)
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

bool all_kept() {
    // Comparing contents rather than noting edits means that a name changed and then changed back
    // counts as no change. A fallback set by draw_sample does count.
    for (int i = 0; i < kSlots; ++i)
        if (std::strcmp(ctx_font_name(i), g_kept[i]) != 0) return false;
    return true;
}

void restore_kept() {
    for (int i = 0; i < kSlots; ++i) ctx_set_font_name(i, g_kept[i]);
}

}  // namespace

bool font_slot_name_loads(const char* name) {
    // Only a plain file name that fits with its terminator is accepted. Separators and colons
    // would lead out of the fonts folder; ".." is refused anywhere, so "a..b.fnt" fails too.
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= static_cast<size_t>(kStrokeFontNameSize) ||
        std::strpbrk(name, "/\\:") != nullptr || std::strstr(name, "..") != nullptr)
        return false;
    char path[2 * kPath + 2];
    std::snprintf(path, sizeof path, "%s/%s", ctx_fonts_folder(), name);
    FILE* f = text_fopen(path, kOpenRead, kShareDenyNone, 0);
    if (f == nullptr) return false;
    // Room for the header and data as 16-bit words, two bytes each. A longer file is read only up
    // to this size, and a shorter one is judged by the parser from the count in `got`.
    std::vector<uint8_t> bytes(2 * (2 + 256 + kStrokeWordsRead));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    // The parse goes into local storage, so testing a name leaves the loaded fonts untouched.
    stroke_font_slot slot{};
    std::vector<uint16_t> words(kStrokeSlotWords);
    return stroke_font_parse(bytes.data(), got, &slot, words.data()) == 0;
}

extern "C" INT_PTR CALLBACK LoadFontDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            for (int i = 0; i < kSlots; ++i) {
                SendDlgItemMessage(dialog, kEdit + i, EM_LIMITTEXT, kPath - 1, 0);
                SetDlgItemText(dialog, kEdit + i, ctx_font_name(i));
            }
            choose_slot(dialog, g_slot);
            list_fonts(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC: {
            const HWND control(static_cast<uint32_t>(lparam));
            const int slot = GetDlgCtrlID(control) - kSample;
            // Other static controls keep their default colours; only ids 1092 to 1096 are samples.
            if (slot < 0 || slot >= kSlots) return FALSE;
            draw_sample(dialog, control, HDC(static_cast<uint32_t>(wparam)), slot);
            // The hollow brush keeps the control from erasing the sample just drawn.
            return static_cast<INT_PTR>(GetStockObject(NULL_BRUSH).v);
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const int note = HIWORD(wparam);
            if (id >= kRadio && id < kRadio + kSlots && note == BN_CLICKED) {
                choose_slot(dialog, id - kRadio);
                return TRUE;
            }
            if (id >= kEdit && id < kEdit + kSlots) {
                const int slot = id - kEdit;
                if (note == EN_SETFOCUS) choose_slot(dialog, slot);
                // A name typed into a slot is checked when the box is left.
                if (note == EN_KILLFOCUS && !g_refusing) {
                    const std::string typed = edit_text(dialog, slot);
                    if (typed != ctx_font_name(slot)) {
                        // The old name is held in its own string because take_name overwrites the
                        // slot and may need this text afterwards.
                        const std::string before = ctx_font_name(slot);
                        take_name(dialog, slot, typed, before.c_str());
                    }
                }
                return TRUE;
            }
            if (id == kList && (note == LBN_SELCHANGE || note == LBN_DBLCLK)) {
                const LRESULT sel = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
                char name[kPath] = {};
                // LB_GETTEXT takes no buffer size, so the length is checked first. A negative
                // selection means that nothing is selected.
                if (sel < 0 || SendDlgItemMessage(dialog, kList, LB_GETTEXTLEN, sel, 0) >= kPath) return TRUE;
                SendDlgItemMessage(dialog, kList, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(name));
                // A refused list choice goes back to the name from when the dialog opened, whereas
                // a refused typed name goes back to the one just before it.
                const bool taken = take_name(dialog, g_slot, name, g_kept[g_slot]);
                // Posted rather than sent, so that OK is handled after this notification has
                // returned.
                if (taken && note == LBN_DBLCLK) PostMessage(dialog, WM_COMMAND, IDOK, 0);
                return TRUE;
            }
            if (id == IDOK) {
                // Pressing Enter can bring OK while the edit still has the focus, so its text may
                // not have been checked yet. A refused name leaves the dialog open.
                const std::string typed = edit_text(dialog, g_slot);
                if (typed != ctx_font_name(g_slot)) {
                    const std::string before = ctx_font_name(g_slot);
                    if (!take_name(dialog, g_slot, typed, before.c_str())) return TRUE;
                }
                if (!all_kept()) {
                    KroRedraw();
                    if (cur_krd != nullptr) cur_krd->modified = 1;
                }
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                restore_kept();
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int32_t font_load_command() {
    if (cur_settings == nullptr) return 0;
    char path[2 * kPath + 2];
    std::snprintf(path, sizeof path, "%s/%s", ctx_fonts_folder(), get_string(1148));
    // The default font must exist before the dialog opens, since draw_sample falls back to it for
    // a slot whose font is missing.
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        font_box(app->frame_window, std::string(get_string(3553)) + path);
        return 0;
    }
    for (int i = 0; i < kSlots; ++i) str_copy_n(g_kept[i], ctx_font_name(i), kPath);
    const INT_PTR result = DialogBox(app->host_instance, "LOADFONTEX", app->frame_window, LoadFontDlg);
    // Cancel and a dialog that could not be created both give 0.
    return result == IDOK ? 1 : 0;
}
