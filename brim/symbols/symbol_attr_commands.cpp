// The value dialog of symbol text attributes (at placement and by the edit command), the
// edit command and the attribute report.
#include "symbols/symbol_attr_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/drawing_windows.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "core/scale_text.h"
#include "display/redraw.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kr/files.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_interface.h"
#include "views/view_commands.h"
#include "win32.h"

namespace {

// Set while the symbol is placed in the window of a text-location pick: its instance asks
// for no values.
bool g_pick_guard = false;

constexpr int kSymbolName = 1000, kAttrName = 1001, kDescription = 1002, kValue = 1003, kOffsetX = 1005,
              kOffsetY = 1006;

// Shared by symattr_edit_entry, which owns it on its stack for as long as the modal dialog runs,
// and entry_proc, which gets its address as the init parameter. The offsets and the text are
// working copies, so a cancelled dialog leaves the caller's values untouched.
struct entry_state {
    const char* symbol;
    const KRO_ATTRIBUTE_DISPLAY* def;
    int32_t offsets[2];
    char text[kSymAttrTextArea];
};

// The length is bounded by the array size, because a field filled to its last byte has no
// terminator to stop at.
std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

INT_PTR CALLBACK entry_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* st = reinterpret_cast<entry_state*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            st = reinterpret_cast<entry_state*>(lparam);
            // Later messages find the state through DWLP_USER. Until this line has run the pointer
            // is null, so the WM_COMMAND branch relies on it.
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            const KRO_ATTRIBUTE_DISPLAY d = *st->def;
            SetDlgItemText(dialog, kSymbolName, st->symbol);
            SetDlgItemText(dialog, kAttrName, field(d.szName, sizeof d.szName).c_str());
            SetDlgItemText(dialog, kDescription, field(d.szDescription, sizeof d.szDescription).c_str());
            // The limit counts characters without the terminator, so one byte of the area stays
            // free for it.
            SendDlgItemMessage(dialog, kValue, EM_LIMITTEXT, kSymAttrTextArea - 1, 0);
            SetDlgItemText(dialog, kValue, st->text);
            char text[64];
            KroDbutoString(st->offsets[0], text);
            SetDlgItemText(dialog, kOffsetX, text);
            KroDbutoString(st->offsets[1], text);
            SetDlgItemText(dialog, kOffsetY, text);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            if (LOWORD(wparam) == IDOK) {
                char value[kSymAttrTextArea] = {}, x[64] = {}, y[64] = {};
                GetDlgItemText(dialog, kValue, value, sizeof value);
                GetDlgItemText(dialog, kOffsetX, x, sizeof x);
                GetDlgItemText(dialog, kOffsetY, y, sizeof y);
                const KRO_ATTRIBUTE_DISPLAY d = *st->def;
                // The checks run in the order value, offsets, confirmation, so the question is put
                // just for an entry that would otherwise be accepted. Each refusal returns without
                // EndDialog, which keeps the dialog open with what was typed.
                if (!symattr_value_fits(d.sFieldType, value)) {
                    error_box(get_string(1017));
                    SetFocus(GetDlgItem(dialog, kValue));
                    return TRUE;
                }
                int32_t dx = 0, dy = 0;
                if (KroStringtoDbu(x, &dx) != KRO_OK || KroStringtoDbu(y, &dy) != KRO_OK) {
                    error_box(get_string(1008));
                    SetFocus(GetDlgItem(dialog, kOffsetX));
                    return TRUE;
                }
                if ((d.sFlags & kSymAttrConfirm) && !yes_no_box(get_string(1011), 1)) {
                    SetFocus(GetDlgItem(dialog, kValue));
                    return TRUE;
                }
                // Both buffers are kSymAttrTextArea bytes and value was zeroed beforehand, so the
                // whole area is copied with its terminator.
                std::memcpy(st->text, value, sizeof value);
                st->offsets[0] = dx;
                st->offsets[1] = dy;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

std::string master_name_of(const object_header* instance) { return symattr_instance_symbol(instance); }

// The value dialog as placement asks it.
int prompt_at_placement(object_id instance, const KRO_ATTRIBUTE_DISPLAY* def, int32_t* offsets, char* text) {
    object_header* h = nullptr;
    // An instance that cannot be read gives an empty symbol name, and the dialog is still asked.
    const std::string symbol = obj_get(instance, &h) == 0 ? master_name_of(h) : "";
    return symattr_edit_entry(symbol.c_str(), def, offsets, text);
}

// Ties prompt_at_placement to symattr_prompt during static initialisation, so placement reaches
// this dialog without naming it.
const question_fill<int, object_id, const KRO_ATTRIBUTE_DISPLAY*, int32_t*, char*> prompt_fill{symattr_prompt,
                                                                                              prompt_at_placement};

}  // namespace

bool symattr_value_fits(int16_t field_type, const char* value) {
    // A null set means any text is accepted. The test looks at characters one by one and not at
    // the number as a whole: "-5" suits type 2 but not type 1, "$12.50" suits type 1 but not type
    // 2, and an empty value suits every type.
    const char* allowed = field_type == 1 ? " 0123456789.,$" : field_type == 2 ? " 0123456789.,+-" : nullptr;
    if (allowed == nullptr) return true;
    for (const char* p = value; *p; ++p)
        if (std::strchr(allowed, *p) == nullptr) return false;
    return true;
}

int symattr_edit_entry(const char* symbol, const KRO_ATTRIBUTE_DISPLAY* def, int32_t offsets[2], char* text) {
    // During a location pick the symbol is placed just to be looked at. The answer is the same as
    // Cancel, given before any dialog is opened.
    if (g_pick_guard) return -1;
    entry_state st{symbol, def, {offsets[0], offsets[1]}, {}};
    std::snprintf(st.text, sizeof st.text, "%s", text);
    const INT_PTR r = DialogBoxParam(app->host_instance, "SYMBOL_TEXT_ENTRY", app->frame_window, &entry_proc,
                                     reinterpret_cast<LPARAM>(&st));
    // Besides Cancel this also covers a dialog that could not be created, as DialogBoxParam then
    // returns 0 or -1.
    if (r != IDOK) return -1;
    offsets[0] = st.offsets[0];
    offsets[1] = st.offsets[1];
    // The whole area is copied, so the caller's text buffer must hold at least kSymAttrTextArea
    // bytes, however short the value is.
    std::memcpy(text, st.text, sizeof st.text);
    return 0;
}

int symattr_pick_location(const char* folder, const char* name, int32_t point[2], int zoom,
                           const int32_t* frame) {
    if (cur_krd == nullptr || name == nullptr) return 0;
    krv* const before = cur_krv;
    // Success is also judged by the current view having changed. Without that test the symbol
    // could be placed in the user's own drawing, and the close at the end would take the user's
    // window.
    if (dwg_new_window() != 0 || cur_krv == nullptr || cur_krv == before || cur_settings == nullptr) {
        error_box(get_string(2402));
        return 0;
    }
    krv* const picker = cur_krv;
    cur_settings->attribute_display = 1;
    // Must be set before KroPutInstance, whose placement could otherwise open the value dialog
    // through prompt_at_placement, and it is cleared again on the one path that leads out from
    // here.
    g_pick_guard = true;
    int picked = 0;
    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, folder, name, KRO_TRUE);
    const KRO_DDD_POINT origin{0, 0, 0};
    // Placed at the origin with scale 1 and no rotation, so a picked point can be used directly as
    // a position relative to the symbol's insertion point.
    if (master != KRO_ERROR && KroPutInstance(master, &origin, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, KRO_FALSE) != KRO_ERROR) {
        if (zoom)
            view_fit_extents();
        else
            redraw_views(0);
        if (frame != nullptr) rband_add(302, frame[0], frame[1], 1, frame[2], frame[3], 1);
        int32_t x = 0, y = 0;
        int16_t response = 0;
        // Any other response leaves point as the caller passed it and picked at 0.
        if (gr_getpoint(get_string(5166), &x, &y, &response) == 0 && response == kResponsePick) {
            point[0] = x;
            point[1] = y;
            picked = 1;
        }
        if (frame != nullptr) rband_clear();
    }
    g_pick_guard = false;
    // The window's drawing is a scratch one: it goes without a question.
    if (cur_krd != nullptr) cur_krd->modified = 0;
    // Closes the view remembered at the start, on success and on failure alike.
    kr_closewindow(picker, 1);
    if (!picked) error_box(get_string(2402));
    return picked;
}

std::string symattr_report_text() {
    std::string out;
    for (object_id id : symattr_node_instances()) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || h->type != KIND_SYMBOL || (h->app_flags & APP_ATTRIBUTES) == 0) continue;
        std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
        if (symattr_master_defs(instance_master(h), nullptr, &defs) != 0) continue;
        // The header is fetched again because reading the master's definitions goes through the
        // store in between, and the earlier pointer is not relied on across that.
        if (obj_get(id, &h) != 0) continue;
        out += master_name_of(h);
        for (size_t i = 0; i < defs.size(); ++i) {
            const KRO_ATTRIBUTE_DISPLAY d = defs[i];
            std::string value;
            symattr_value(h, static_cast<int>(i), nullptr, &value);
            // Definition i names value i of the instance. A master VALVE with the definitions SIZE
            // and TAG, valued 50 and V1, gives the line VALVE,SIZE,50,TAG,V1.
            out += "," + field(d.szName, sizeof d.szName) + "," + value;
        }
        out += "\r\n";
    }
    return out;
}

std::string symattr_report_path() {
    if (cur_krd == nullptr) return "";
    std::string path = cur_krd->file_name;
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot counts as the start of an extension only after the last slash: "C:\jobs\plan.zrd"
    // becomes "C:\jobs\plan.TXT", while "C:\jobs.old\plan" keeps its folder and becomes
    // "C:\jobs.old\plan.TXT". A drawing without a file name gives an empty path, on which the
    // command stops.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path.empty() ? "" : path + ".TXT";
}

int32_t symattr_report_cmd() {
    if (symattr_node_count() == 0) {
        error_box("No Symbol Text Attributes to report on");
        return 0;
    }
    const std::string path = symattr_report_path();
    if (path.empty()) return 0;
    // The report is the file's whole content: an earlier, longer report leaves no tail.
    const std::string text = symattr_report_text();
    kr::rewrite_file(path.c_str(), text.data(), text.size());
    return 0;
}

std::string symattr_instance_symbol(const object_header* instance) {
    object_header* m = nullptr;
    master_view v;
    if (obj_get(instance_master(instance), &m) != 0 || !master_of(m, &v)) return "";
    return v.name;
}

std::vector<int32_t> symattr_selected_objects() {
    std::vector<int32_t> ids;
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return ids;
    // The scan position belongs to the selection list itself, so a scan has to start with a reset
    // and must not be interleaved with another one of the same list.
    osl_scan_reset(cur_krd->selection);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(cur_krd->selection, &id, &vcount) == 0)
        if (vcount == 0) ids.push_back(id);
    return ids;
}

int32_t symattr_edit_cmd() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0) return 0;
    // The ids are copied out first, so the loop below does not depend on the list's scan position
    // while dialogs run and objects are changed.
    const std::vector<int32_t> ids = symattr_selected_objects();
    int16_t saved = 0;
    macro_record_pause(&saved);
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Every change made by the command falls into one undo group. The loop is left only by break
    // or by running out, so the group is closed and the macro recording resumed in each case.
    undo_begin_group();
    bool changed = false;
    for (int32_t e : ids) {
        // An abort ends the loop, but entries already changed stay changed and are still marked
        // and redrawn below.
        if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) break;
        object_header* h = nullptr;
        if (obj_get(e, &h) != 0 || h->type != KIND_SYMBOL || (h->app_flags & APP_ATTRIBUTES) == 0) continue;
        std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
        if (symattr_master_defs(instance_master(h), nullptr, &defs) != 0) continue;
        const std::string symbol = master_name_of(h);
        for (size_t i = 0; i < defs.size(); ++i) {
            if ((defs[i].sFlags & kSymAttrEditable) == 0) continue;
            // Read afresh for each definition, since the dialog and symattr_set_entry of the
            // previous round may have touched the store.
            if (obj_get(e, &h) != 0) break;
            int32_t offsets[2] = {0, 0};
            std::string value;
            if (symattr_value(h, static_cast<int>(i), offsets, &value) == 0) break;
            char text[kSymAttrTextArea] = {};
            std::snprintf(text, sizeof text, "%s", value.c_str());
            int32_t moved[2] = {offsets[0], offsets[1]};
            // Cancel skips this one definition; the next editable one is still asked.
            if (symattr_edit_entry(symbol.c_str(), &defs[i], moved, text) != 0) continue;
            // OK with nothing altered stores nothing, so it neither marks the drawing as modified
            // nor causes a redraw.
            if (value != text || moved[0] != offsets[0] || moved[1] != offsets[1]) {
                if (symattr_set_entry(e, static_cast<int>(i), moved, text) == 0) changed = true;
            }
        }
    }
    undo_end_group();
    SetCursor(old);
    macro_record_resume(saved);
    if (changed) {
        cur_krd->modified = 1;
        redraw_views(1);
    }
    return 0;
}

int symattr_defs_write_file(const char* folder, const char* name, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
    if (cur_settings == nullptr || name == nullptr || defs.empty()) return -99;
    symlib_file f;
    if (symlib_open(folder, name, 2, &f) != 0 || !f.current_layout()) {
        error_box(get_string(7165));
        return -99;
    }
    // Two records give 60 + 2 x 160 = 380. The header line has four digits for this length, so 62
    // records (9980) still fit and 63 (10140) are refused.
    const int length = 60 + kSymAttrRecordBytes * static_cast<int>(defs.size());
    char header[48];
    // The line must come out at exactly kSymHeaderBytes. A smallest unit of more than seven digits
    // or a design unit of more than two would widen it and shift everything behind it, so a
    // different length is refused.
    if (std::snprintf(header, sizeof header, "Vers:2D 20.0 %4hd %7ld %2hd \r\n\x1a", static_cast<short>(length),
                      static_cast<long>(f.smallest_unit), static_cast<short>(f.design_unit)) != kSymHeaderBytes ||
        length > 9999)
        return -99;
    // The old header length marks where the old definitions end and the symbol's own data begins;
    // from there on the file is carried over byte for byte.
    const size_t rest = static_cast<size_t>(f.header_length);
    if (f.bytes.size() < rest) return -99;
    std::vector<uint8_t> out(header, header + kSymHeaderBytes);
    // Zeroed first, so the bytes between the three values set below are written as zeros.
    uint8_t head[kSymAttrHeadBytes] = {};
    const int16_t subtype = kSymAttrSubtype, count = static_cast<int16_t>(defs.size());
    const double unit = static_cast<double>(f.smallest_unit);
    std::memcpy(head, &subtype, 2);
    std::memcpy(head + 12, &unit, 8);
    std::memcpy(head + 24, &count, 2);
    out.insert(out.end(), head, head + sizeof head);
    const auto* records = reinterpret_cast<const uint8_t*>(defs.data());
    // Records go out as they lie in memory, which requires sizeof(KRO_ATTRIBUTE_DISPLAY) to equal
    // kSymAttrRecordBytes.
    out.insert(out.end(), records, records + defs.size() * kSymAttrRecordBytes);
    out.insert(out.end(), f.bytes.begin() + static_cast<ptrdiff_t>(rest), f.bytes.end());
    char path[kPathSize];
    // A path that would be cut short is refused, as the shortened name could denote another file.
    if (std::snprintf(path, sizeof path, "%s%s%s", folder ? folder : "", folder && folder[0] ? "\\" : "", name) >=
        static_cast<int>(sizeof path))
        return -99;
    // The new library takes the old one's place only when it is whole: a failed write
    // leaves the old file as it was, never cut short.
    if (!kr::rewrite_file(path, out.data(), out.size())) {
        error_box(get_string(7162));
        return -99;
    }
    return 0;
}
