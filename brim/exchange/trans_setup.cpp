// The setup dialogs of a translation ("DWGLOAD" and "DWGSAVE") over working copies of the
// option records; their save buttons write the copy into the user's options file.
#include "exchange/trans_setup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "exchange/trans_entries.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace {

// The records hold flags as 1 and 0 (as the options file gives them); a record from the
// developer interface may hold KRO_TRUE and KRO_FALSE.
bool on(int16_t v) { return v == 1 || v == KRO_TRUE; }
// Differs from on() for values that are neither a yes nor a no: 5 counts as set here and as not
// set there. Most boxes of the export dialog use this test, the import dialog uses on().
bool not_off(int16_t v) { return v != 0 && v != KRO_FALSE; }

// What the dialog procedures work on between preparation and take-back. Both directions share
// kind, analysis, drawit_offered and section, so only one dialog can be prepared at a time; the
// two option copies are separate.
struct setup_state {
    trans_load_options load{};
    trans_save_options save{};
    int16_t kind = kRunDxf;
    int16_t analysis = 0;          // import: the file has paper space; export: styles by layer
    int32_t smu[4] = {1, 1, 1, 1};  // recommended and largest n: model space, paper space
    bool drawit_offered = true;
    const char* section = kTrnDxfLoad;
    bool load_prepared = false, save_prepared = false;
};
// The dialogs are started with a zero parameter, so this single instance is how the prepare
// functions pass them their data.
setup_state g;

bool dwg_run(int16_t kind) { return kind == kRunDwg || kind == kRunDwgBatch; }

// A dialog opened by number, with no translation preparing it, edits the DXF options in
// use; either way its save button writes the section of its own direction.
void load_unprepared_defaults() {
    if (!g.load_prepared) {
        g.kind = kRunDxf;
        g.analysis = 0;
        // With every limit at 1 there is no analysis to choose from, and the sizes shown for a
        // file do not carry over from an earlier run.
        for (int32_t& n : g.smu) n = 1;
        g.drawit_offered = true;
        g.load = trans_dxf_load_options;
    }
    // Set again even for a prepared run, since the section may still be that of the other
    // direction.
    g.section = dwg_run(g.kind) ? kTrnDwgLoad : kTrnDxfLoad;
}

void save_unprepared_defaults() {
    // A prepared copy must survive the dialog's start; only a dialog opened without preparation is
    // filled from the process-wide DXF record.
    if (!g.save_prepared) {
        g.kind = kRunDxf;
        g.analysis = 0;
        g.drawit_offered = true;
        g.save = trans_dxf_save_options;
    }
    g.section = dwg_run(g.kind) ? kTrnDwgSave : kTrnDxfSave;
}

void check(HWND d, int id, bool v) { CheckDlgButton(d, id, v ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void enable(HWND d, int id, bool v) { EnableWindow(GetDlgItem(d, id), v ? TRUE : FALSE); }
void focus_all(HWND d, int id) {
    SetFocus(GetDlgItem(d, id));
    // The range 0 to -1 selects the whole text, so the next key typed replaces the refused or old
    // value.
    SendDlgItemMessage(d, id, EM_SETSEL, 0, -1);
}

// ---- The import dialog --------------------------------------------------------------------

constexpr int kSymbolFolder = 114, kSymbolPath = 115, kSmallestUnit = 126, kPaperSpace = 127;

void show_symbol_folder(HWND d) {
    // The index goes straight into symbol_folders, so a value outside 0 to 15 falls back to the
    // first folder.
    const int i = g.load.symbol_lib >= 0 && g.load.symbol_lib < 16 ? g.load.symbol_lib : 0;
    SetDlgItemText(d, kSymbolPath, app->symbol_folders[i]);
}

// Without current settings there is no unit format to ask, and the decimal form is used.
bool fraction_form() { return cur_settings != nullptr && !lengths_decimal(cur_settings); }

// The smallest unit as 1 / n: "1 / n" in the fraction form, else its decimal value with
// as many decimals as it needs (at most 14).
void show_smallest_unit(HWND d) {
    char text[64];
    const int32_t n = g.load.rec_smu > 0 ? g.load.rec_smu : 1;
    if (fraction_form()) {
        std::snprintf(text, sizeof text, "1 / %-14ld", static_cast<long>(n));
    } else {
        // The value is first printed with all 14 decimals so that its trailing zeros can be
        // counted. For n = 8 the text is 0.12500000000000, the count drops from 14 to 3, and the
        // second print gives 0.125. For n = 1 it drops to 0 and gives 1.
        std::snprintf(text, sizeof text, "%.14f", 1.0 / n);
        int decimals = 14;
        const char* point = std::strchr(text, '.');
        // point[decimals] is the digit at that decimal place, as the point itself is at index 0;
        // without a point the full 14 decimals stay.
        if (point != nullptr) {
            while (decimals > 0 && point[decimals] == '0') --decimals;
        }
        std::snprintf(text, sizeof text, "%.*f", decimals, 1.0 / n);
    }
    SetDlgItemText(d, kSmallestUnit, text);
}

void smallest_unit_refused(HWND d, const char* low, const char* high) {
    char text[2 * kMessageBufferSize];
    std::snprintf(text, sizeof text, " %s, %s - %s", get_string(9060), low, high);
    MessageBox(HWND(), text, get_string(3376), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    // The focus returns to the box after the message is closed, so the user can correct the value
    // in the dialog that is still open.
    focus_all(d, kSmallestUnit);
}

// Reads the smallest unit back into rec_smu: false (with the message) when out of range.
bool read_smallest_unit(HWND d) {
    char text[81] = "";
    GetDlgItemText(d, kSmallestUnit, text, sizeof text);
    // A limit of zero or less would make the division for the lowest value meaningless, so it
    // counts as 1.
    const long largest = g.load.max_smu > 0 ? g.load.max_smu : 1;
    char low[32], high[32];
    if (fraction_form()) {
        const char* slash = std::strchr(text, '/');
        char* end = nullptr;
        // Only what follows the slash is read, and a text without a slash is taken as n itself: "1
        // / 8" and "8" both give 8.
        const long n = std::strtol(slash != nullptr ? slash + 1 : text, &end, 10);
        if (end == (slash != nullptr ? slash + 1 : text) || n < 1 || n > largest) {
            std::snprintf(low, sizeof low, "%d", 1);
            std::snprintf(high, sizeof high, "%ld", largest);
            smallest_unit_refused(d, low, high);
            return false;
        }
        g.load.rec_smu = static_cast<int32_t>(n);
        return true;
    }
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    const double lowest = 1.0 / static_cast<double>(largest);
    // The small slack admits a limit that was rounded when shown: for a largest n of 3 the text
    // 0.33333333333333 lies just below 1/3 and must still pass. Writing the test as a negation
    // also refuses a value that is not a number, for which both comparisons are false.
    if (end == text || !(v >= lowest * (1 - 1e-12) && v <= 1.0)) {
        std::snprintf(low, sizeof low, "%.14f", lowest);
        std::snprintf(high, sizeof high, "%.14f", 1.0);
        smallest_unit_refused(d, low, high);
        return false;
    }
    // The record keeps the whole number n, so the typed value moves to the nearest 1 / n: 0.125
    // gives 8, and 0.3 gives 3 because 1 / 0.3 is 3.33.
    g.load.rec_smu = static_cast<int32_t>(std::lround(1.0 / v));
    if (g.load.rec_smu < 1) g.load.rec_smu = 1;
    return true;
}

void load_init(HWND d) {
    trans_load_options& o = g.load;
    // The current settings decide the symbol folder here, not the record the dialog was prepared
    // with. It is set before the box is filled, because filling the box raises EN_CHANGE, and
    // symbol_folder_changed then reads the same number back.
    o.symbol_lib = cur_settings != nullptr && cur_settings->symbol_folder >= 0 && cur_settings->symbol_folder < 16
                       ? cur_settings->symbol_folder
                       : 0;
    SetDlgItemInt(d, kSymbolFolder, static_cast<UINT>(o.symbol_lib + 1), FALSE);
    show_symbol_folder(d);
    enable(d, kSymbolPath, false);
    enable(d, kPaperSpace, trans_answer_yes(g.analysis));
    check(d, kPaperSpace, trans_answer_yes(g.analysis) && o.nPaperSpace == 1);
    CheckRadioButton(d, 100, 101, on(o.safe) ? 100 : 101);
    // A set bit in layer means an unchecked box: layer 2 shows 102 checked and 103 unchecked,
    // layer 0 shows both checked.
    check(d, 102, (o.layer & 1) == 0);
    check(d, 103, (o.layer & 2) == 0);
    CheckRadioButton(d, 104, 105, o.pline_width == 1 ? 105 : 104);
    // The three buttons stand for pline_arc 0 to 2 in order; a value outside that range shows as
    // 2, which is also the default of the options file.
    CheckRadioButton(d, 107, 109, 107 + (o.pline_arc >= 0 && o.pline_arc <= 2 ? o.pline_arc : 2));
    CheckRadioButton(d, 110, 111, on(o.pline_curves) ? 111 : 110);
    check(d, 113, on(o.recreate_syms));
    enable(d, kSymbolFolder, on(o.recreate_syms));
    check(d, 119, on(o.drawit));
    // Batch runs do not offer this choice; the box still shows the record's value but cannot be
    // changed.
    enable(d, 119, g.drawit_offered);
    check(d, 120, on(o.define_fontnames));
    check(d, 121, on(o.debug));
    check(d, 122, on(o.log));
    CheckRadioButton(d, 124, 125, o.mode == 2 ? 125 : 124);
    CheckRadioButton(d, 129, 130, o.solids_2d == 1 ? 130 : 129);
    show_smallest_unit(d);
    center_dialog(d);
}

// The dialog's answers go into the record as KRO_TRUE and KRO_FALSE because the record is handed
// on to the translator as it is; on() and not_off() read these back as well as 1 and 0.
int16_t flag(bool v) { return static_cast<int16_t>(v ? KRO_TRUE : KRO_FALSE); }

// The symbol folder number typed so far: taken when it is 1 to 16, else put back.
void symbol_folder_changed(HWND d) {
    char text[16] = "";
    GetDlgItemText(d, kSymbolFolder, text, sizeof text);
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // The whole text has to be a number. The check runs at each keystroke, so typing 12 first
    // takes folder 1 and then folder 12, while 17 is refused at its second digit and the box
    // returns to 1.
    if (end != text && *end == '\0' && n >= 1 && n <= 16) {
        g.load.symbol_lib = static_cast<int16_t>(n - 1);
        show_symbol_folder(d);
        return;
    }
    if (text[0] == '\0') return;  // being retyped
    char range[64];
    std::snprintf(range, sizeof range, " %s, %d - %d", get_string(9060), 1, 16);
    MessageBox(HWND(), range, get_string(3218), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    // Writing the box raises EN_CHANGE again, but symbol_lib holds the last accepted folder, so
    // the nested call accepts it and shows no second message.
    SetDlgItemInt(d, kSymbolFolder, static_cast<UINT>(g.load.symbol_lib + 1), FALSE);
    focus_all(d, kSymbolFolder);
}

// Each click goes into the working copy at once; only the smallest unit waits for OK. True tells
// the dialog procedure that the control was handled.
bool load_command(HWND d, int id, int code) {
    trans_load_options& o = g.load;
    switch (id) {
        case 100: case 101: o.safe = flag(id == 100); return true;
        // Checking the box clears bit 0 and unchecking sets it, leaving the other bit alone: from
        // layer 3, checking 102 gives 2.
        case 102: o.layer = static_cast<int16_t>(checked(d, 102) ? o.layer & ~1 : o.layer | 1); return true;
        case 103: o.layer = static_cast<int16_t>(checked(d, 103) ? o.layer & ~2 : o.layer | 2); return true;
        // Consecutive control ids carry the value, so 104 gives 0 and 105 gives 1. Renumbering the
        // dialog's controls would change what is stored.
        case 104: case 105: o.pline_width = static_cast<int16_t>(id - 104); return true;
        case 107: case 108: case 109: o.pline_arc = static_cast<int16_t>(id - 107); return true;
        case 110: case 111: o.pline_curves = flag(id == 111); return true;
        case 113:
            o.recreate_syms = flag(checked(d, 113));
            enable(d, kSymbolFolder, on(o.recreate_syms));
            // The box has just been enabled above, which has to come first because a disabled
            // control cannot take the focus.
            if (on(o.recreate_syms)) focus_all(d, kSymbolFolder);
            return true;
        case kSymbolFolder:
            // Other notifications of the box, such as gaining or losing the focus, are accepted
            // without reading the text.
            if (code == EN_CHANGE) symbol_folder_changed(d);
            return true;
        case 119: o.drawit = flag(checked(d, 119)); return true;
        case 120: o.define_fontnames = flag(checked(d, 120)); return true;
        case 121: o.debug = flag(checked(d, 121)); return true;
        case 122: o.log = flag(checked(d, 122)); return true;
        case 124: case 125: o.mode = static_cast<int16_t>(id == 124 ? 1 : 2); return true;
        case kPaperSpace:
            o.nPaperSpace = flag(checked(d, kPaperSpace));
            o.rec_smu = g.smu[o.nPaperSpace == 1 ? 2 : 0];
            o.max_smu = g.smu[o.nPaperSpace == 1 ? 3 : 1];
            show_smallest_unit(d);
            return true;
        case 129: case 130: o.solids_2d = static_cast<int16_t>(id - 129); return true;
        case 131: {
            char path[kPathSize];
            // The dialog stays open after saving. The smallest unit has no key in the options
            // file, so it is neither read back nor checked here.
            trn_user_path(path, sizeof path);
            trn_write_load(path, g.section, o);
            return true;
        }
        case IDOK:
            // A refused value leaves the dialog open with nothing handed over. When it is
            // accepted, the translator gets its options before the dialog ends.
            if (!read_smallest_unit(d)) return true;
            trans_set_load_options(dwg_run(g.kind), &o);
            EndDialog(d, 1);
            return true;
        case IDCANCEL:
            // The import was already prepared by the analysis, so the translator is told to drop
            // it; the export dialog has no such call.
            trans_cancel_load(dwg_run(g.kind));
            EndDialog(d, 0);
            return true;
        default: return false;
    }
}

// ---- The export dialog --------------------------------------------------------------------

constexpr int kPrecision = 120;

// Decimal places have a meaning only for an ASCII DXF file, so a DWG run disables the whole group
// and a binary DXF run only the precision controls. It has to be called again whenever nType
// changes.
void save_format_group(HWND d) {
    const bool dxf = !dwg_run(g.kind);
    const bool ascii = g.save.nType != 1;
    for (const int id : {117, 118, 119}) enable(d, id, dxf);
    enable(d, kPrecision, dxf && ascii);
    enable(d, 121, dxf && ascii);
}

void save_init(HWND d) {
    const trans_save_options& o = g.save;
    // The box has the opposite sense of the field: it is checked when hidden objects are exported
    // too, which is visible_only off.
    check(d, 100, !not_off(o.visible_only));
    CheckRadioButton(d, 101, 102, on(o.no_2d) ? 102 : 101);
    check(d, 103, not_off(o.color_convert));
    check(d, 104, not_off(o.linestyle_convert));
    enable(d, 104, g.analysis != KRO_FALSE);
    check(d, 105, not_off(o.reload_syms));
    check(d, 106, not_off(o.sym_ext));
    check(d, 107, not_off(o.debug));
    check(d, 109, not_off(o.log));
    check(d, 110, not_off(o.nPaperSpace));
    // Versions 10 to 14 map to buttons 111 to 115; 15, and also any value out of range, selects
    // the last one, 116.
    CheckRadioButton(d, 111, 116, o.nVersion >= 10 && o.nVersion <= 14 ? 111 + (o.nVersion - 10) : 116);
    if (!dwg_run(g.kind)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", o.nPrecision);
        SetDlgItemText(d, kPrecision, text);
        CheckRadioButton(d, 118, 119, o.nType == 1 ? 119 : 118);
    }
    save_format_group(d);
    check(d, 123, not_off(o.layer_tag));
    CheckRadioButton(d, 124, 125, not_off(o.references) ? 124 : 125);
    center_dialog(d);
}

// The decimal places of an ASCII DXF run into the working copy: false (the box put back,
// a beep, the focus in it) when they lie outside 0 to 16.
bool read_precision(HWND d) {
    // Where the box is disabled its text is not read, so whatever stands in it cannot block OK or
    // saving.
    if (dwg_run(g.kind) || g.save.nType == 1) return true;
    char text[32] = "";
    GetDlgItemText(d, kPrecision, text, sizeof text);
    char* end = nullptr;
    const long places = std::strtol(text, &end, 10);
    if (end == text || places < 0 || places > 16) {
        // The text buffer is reused to put back the last accepted number.
        std::snprintf(text, sizeof text, "%d", g.save.nPrecision);
        SetDlgItemText(d, kPrecision, text);
        MessageBeep(MB_OK);
        focus_all(d, kPrecision);
        return false;
    }
    g.save.nPrecision = static_cast<int16_t>(places);
    return true;
}

bool save_command(HWND d, int id) {
    trans_save_options& o = g.save;
    switch (id) {
        case 100: o.visible_only = flag(!checked(d, 100)); return true;
        case 101: case 102:
            // Both fields are written from one click, so they stay opposites as trn_read_save
            // leaves them.
            o.no_2d = flag(id == 102);
            o.no_3d = flag(id == 101);
            return true;
        case 103: o.color_convert = flag(checked(d, 103)); return true;
        case 104: o.linestyle_convert = flag(checked(d, 104)); return true;
        case 105: o.reload_syms = flag(checked(d, 105)); return true;
        case 106: o.sym_ext = flag(checked(d, 106)); return true;
        case 107: o.debug = flag(checked(d, 107)); return true;
        case 109: o.log = flag(checked(d, 109)); return true;
        case 110: o.nPaperSpace = flag(checked(d, 110)); return true;
        case 111: case 112: case 113: case 114: case 115: case 116:
            // The reverse of the mapping in save_init: button 111 gives version 10 and 116 gives
            // 15.
            o.nVersion = static_cast<int16_t>(10 + id - 111);
            return true;
        case 118:
            o.nType = 0;
            // The precision box may have been disabled by the binary choice, so the group is
            // updated before the focus moves there.
            save_format_group(d);
            focus_all(d, kPrecision);
            return true;
        case 119:
            o.nType = 1;
            save_format_group(d);
            return true;
        case 123: o.layer_tag = flag(checked(d, 123)); return true;
        case 124: case 125: o.references = flag(id == 124); return true;
        case 126: {
            // The decimal places typed so far are saved too (they are otherwise taken at OK).
            if (!read_precision(d)) return true;
            char path[kPathSize];
            trn_user_path(path, sizeof path);
            trn_write_save(path, g.section, o);
            return true;
        }
        case IDOK:
            if (!read_precision(d)) return true;
            trans_set_save_options(dwg_run(g.kind), &o);
            EndDialog(d, 1);
            return true;
        case IDCANCEL:
            // The working copy keeps its edits; the caller learns from the result 0 not to take
            // them.
            EndDialog(d, 0);
            return true;
        default: return false;
    }
}

HWND owner() { return app->frame_window; }

}  // namespace

void trans_setup_prepare_load(int16_t kind, int16_t has_paper, const int32_t analysis[4], const trans_load_options& record) {
    g.kind = kind;
    g.analysis = has_paper;
    // Missing or non-positive analysis values become 1, so that they can serve as divisors and as
    // the upper limit of the range check.
    for (int i = 0; i < 4; ++i) g.smu[i] = analysis != nullptr && analysis[i] > 0 ? analysis[i] : 1;
    g.drawit_offered = kind == kRunDwg || kind == kRunDxf;
    g.load = record;
    g.section = dwg_run(kind) ? kTrnDwgLoad : kTrnDxfLoad;
    // Tells the dialog's start to keep this copy instead of loading the DXF defaults. The flag
    // holds until trans_setup_run_load clears it.
    g.load_prepared = true;
}

void trans_setup_prepare_save(int16_t kind, int16_t styles_by_layer, const trans_save_options& record) {
    g.kind = kind;
    g.analysis = styles_by_layer;
    g.drawit_offered = kind == kRunDwg || kind == kRunDxf;
    g.save = record;
    g.section = dwg_run(kind) ? kTrnDwgSave : kTrnDxfSave;
    g.save_prepared = true;
}

// Copies whatever the working copy holds, after Cancel too, so the run's result has to be checked
// first.
void trans_setup_take_load(trans_load_options* record) { *record = g.load; }
void trans_setup_take_save(trans_save_options* record) { *record = g.save; }

int trans_setup_run_load() {
    const INT_PTR r = DialogBoxParam(app->host_instance, "DWGLOAD", owner(), dwg_load_setup_Dlg, 0);
    // The preparation serves one run; left set, a dialog opened later by number would show this
    // run's options again.
    g.load_prepared = false;
    return r == 1 ? 1 : 0;
}

int trans_setup_run_save() {
    const INT_PTR r = DialogBoxParam(app->host_instance, "DWGSAVE", owner(), dwg_save_setup_Dlg, 0);
    g.save_prepared = false;
    // Only the 1 passed to EndDialog at OK counts, so a dialog that could not be created (-1) is
    // reported like a Cancel.
    return r == 1 ? 1 : 0;
}

extern "C" INT_PTR CALLBACK dwg_load_setup_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The working copy has to be complete before load_init, which fills the controls from it.
        load_unprepared_defaults();
        load_init(dialog);
        return TRUE;
    }
    // The low word is the control's id and the high word its notification code, which load_command
    // needs to tell a text change from other events.
    if (message == WM_COMMAND) return load_command(dialog, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    return FALSE;
}

extern "C" INT_PTR CALLBACK dwg_save_setup_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        save_unprepared_defaults();
        save_init(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND) return save_command(dialog, LOWORD(wparam)) ? TRUE : FALSE;
    return FALSE;
}

namespace {
// The setup dialogs as macros open them by number.
const dialog_number_fill dialog_61_fill{61, dwg_save_setup_Dlg};
const dialog_number_fill dialog_62_fill{62, dwg_load_setup_Dlg};
}  // namespace
