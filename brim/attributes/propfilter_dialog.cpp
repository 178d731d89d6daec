// The object selection properties dialog: the property filter shown in its controls, the
// controls stored back into the filter on OK and the filter applied at once; ".sel" files
// loaded into and saved from the controls. Files go through the same reader and writer as
// the interface's, so a file saved here is read the same way everywhere.
#include "attributes/propfilter_dialog.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_settings.h"
#include "attributes/object_keys.h"
#include "attributes/propfilter.h"
#include "attributes/propfilter_file.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"

namespace {

// The colour and style boxes have consecutive ids: colour 15 is control 142 + 14 = 156, and style
// 15 is control 430 + 15 = 445.
constexpr int kColourBox = 142, kMoreColours = 1258, kStyleBox = 430;
constexpr int kColour = 500, kColourInv = 502, kLayer = 504, kLayerInv = 507, kLayers = 506;
constexpr int kType = 508, kTypeInv = 511, kTypes = 510, kKey = 512, kKeyInv = 513, kKeys = 514;
constexpr int kStyle = 515, kStyleInv = 517, kWeight = 526, kWeightInv = 527, kWeights = 528;
constexpr int kAdd = 529, kFilter = 530, kClear = 531, kLoad = 532, kSave = 533;
// Each colour page has 120 boxes in a row: 1122 to 1241 on the first, 1242 to 1361 on the second.
// The two button ids are also the results with which a page closes.
constexpr int kNextPage = 10, kPreviousPage = 11, kPage1Box = 1122, kPage2Box = 1242;

// The position in these tables is the switch index that type_index_2d and type_index_3d return, so
// tables and functions must be reordered together.
const int kNames2d[9] = {12080, 12081, 12082, 12083, 12084, 12078, 12085, 12086, 12077};
const int kNames3d[5] = {12080, 12083, 12087, 12085, 12086};

// The dialog's working copy: the record, the keys, the colours of the colour pages and
// all 128 weights.
struct working {
    // Its weight list has room for 127 entries only, and its key list word stays 0; the two
    // members below hold the full weights and the key texts.
    KRO_PROPERTY_FILTER record{};
    // Kept without trailing blanks. prop_key_count in the record must equal the size of this
    // vector when the filter is handed over.
    std::vector<std::string> keys;
    std::bitset<128> weights;
    // Set while the dialog is open, so that os_properties_run does not start a second one on the
    // same working copy.
    bool running = false;
};
working g_work;
// Folder and name of the file chosen last, offered again the next time within the same run of the
// program.
std::string g_folder, g_name;

bool on(int16_t v) { return v == KRO_TRUE; }
int16_t sw(bool b) { return b ? KRO_TRUE : KRO_FALSE; }
bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void check(HWND d, int id, bool b) { CheckDlgButton(d, id, b ? BST_CHECKED : BST_UNCHECKED); }

// The same four names that propfilter_test asks for before it compares keys, so the key controls
// are enabled just where the key criterion has an effect.
bool drawing_has_keys() {
    return cur_krd != nullptr && cur_settings != nullptr && cur_krd->file_name[0] != '\0' &&
           cur_krd->short_name[0] != '\0' && cur_settings->db_name[0] != '\0';
}

int type_count() { return app->mode_3d ? 5 : 9; }

void fill_lists(HWND d) {
    char text[64];
    const int layers = cur_krd != nullptr ? cur_krd->layer_count : 0;
    // Layer 0 gets no row, so row 0 is layer 1. Layer 3 becomes row 2, and 2 is also the number
    // the filter stores and tests.
    for (int n = 1; n < layers; ++n) {
        const char* name = cur_krd->layer_names ? cur_krd->layer_names[n] : "";
        std::snprintf(text, sizeof text, "%3d\t%-16s", n, name);
        SendDlgItemMessage(d, kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    for (int i = 0; i < type_count(); ++i) {
        const std::string name = get_string(app->mode_3d ? kNames3d[i] : kNames2d[i]);
        SendDlgItemMessage(d, kTypes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // Row number and weight are the same here, which show and store depend on.
    for (int w = 0; w < 128; ++w) {
        std::snprintf(text, sizeof text, "%3d", w);
        SendDlgItemMessage(d, kWeights, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    for (int16_t s = 0; s < 16; ++s) {
        char name[40] = {};
        // A style without a name leaves the text that its box already has.
        if (KroGetLSName(name, s) == KRO_OK && name[0] != '\0') SetDlgItemText(d, kStyleBox + s, name);
    }
    const bool keys = drawing_has_keys();
    EnableWindow(GetDlgItem(d, kKey), keys);
    EnableWindow(GetDlgItem(d, kKeyInv), keys);
    EnableWindow(GetDlgItem(d, kKeys), keys);
    // Without keys the list stays empty and the walk through the drawing is saved.
    if (!keys) return;
    std::vector<std::string> seen;
    // The walk has to begin at the first object, and the selectable setting must be taken back
    // after it, since it is not tied to this loop.
    app->walk_restart = 1;
    walk_filter_selectable(1);
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        if (!(h->app_flags & APP_DB_KEY)) continue;
        char key[256] = {};
        KroDbGetKey(h->segid, key);
        // Keys are padded to 15 characters in the rows, so every comparison or read of a row goes
        // through trimmed().
        std::snprintf(text, sizeof text, "%-15s", key);
        SendDlgItemMessage(d, kKeys, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    walk_filter_selectable(0);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string list_text(HWND list, int i) {
    char text[128] = {};
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    return text;
}

void select_key(HWND d, const std::string& key) {
    HWND list = GetDlgItem(d, kKeys);
    const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    // The loop does not stop at the first match: each object with a key adds its own row, so the
    // same text may stand in the list more than once and all its rows are marked.
    for (int i = 0; i < n; ++i)
        if (trimmed(list_text(list, i)) == trimmed(key)) SendMessage(list, LB_SETSEL, TRUE, i);
}

// The controls from the working copy.
void show(HWND d) {
    // The add and filter radio buttons are not touched here, so loading a file leaves the user's
    // choice between them as it is.
    const KRO_PROPERTY_FILTER& f = g_work.record;
    check(d, kColour, on(f.prop_color));
    check(d, kColourInv, on(f.prop_color_inv));
    // The main dialog shows only colours 1 to 15. The other 240 stay in the record and are reached
    // through the colour pages.
    for (int c = 1; c <= 15; ++c) check(d, kColourBox + c - 1, on(f.prop_color_buttons.field[c - 1]));
    check(d, kStyle, on(f.prop_line_style));
    check(d, kStyleInv, on(f.prop_line_style_inv));
    for (int s = 0; s < 16; ++s) check(d, kStyleBox + s, on(f.prop_line_style_list.field[s]));
    check(d, kLayer, on(f.prop_layer));
    check(d, kLayerInv, on(f.prop_layer_inv));
    // Row -1 with FALSE clears the whole list first; without it, marks from an earlier filter
    // would stay beside the new ones.
    SendDlgItemMessage(d, kLayers, LB_SETSEL, FALSE, -1);
    // The count may come from a file, so the size of the list limits the loop as well.
    for (int i = 0; i < f.prop_layer_count && i < 256; ++i)
        SendDlgItemMessage(d, kLayers, LB_SETSEL, TRUE, f.prop_layer_list.field[i]);
    const bool in_3d = app->mode_3d != 0;
    check(d, kType, on(in_3d ? f.prop_3D_obj : f.prop_2D_obj));
    check(d, kTypeInv, on(in_3d ? f.prop_3D_obj_inv : f.prop_2D_obj_inv));
    SendDlgItemMessage(d, kTypes, LB_SETSEL, FALSE, -1);
    for (int i = 0; i < type_count(); ++i)
        if (on(in_3d ? f.prop_3D_obj_types.field[i] : f.prop_2D_obj_types.field[i]))
            SendDlgItemMessage(d, kTypes, LB_SETSEL, TRUE, i);
    check(d, kWeight, on(f.prop_weight));
    check(d, kWeightInv, on(f.prop_weight_inv));
    SendDlgItemMessage(d, kWeights, LB_SETSEL, FALSE, -1);
    // Read from the full set and not from the record's list, which cannot hold the last weight
    // when all are chosen.
    for (int w = 0; w < 128; ++w)
        if (g_work.weights.test(static_cast<size_t>(w))) SendDlgItemMessage(d, kWeights, LB_SETSEL, TRUE, w);
    // The key controls are left alone when the drawing has no keys; their list is empty then.
    if (drawing_has_keys()) {
        check(d, kKey, on(f.prop_key));
        check(d, kKeyInv, on(f.prop_key_inv));
        SendDlgItemMessage(d, kKeys, LB_SETSEL, FALSE, -1);
        for (const std::string& k : g_work.keys) select_key(d, k);
    }
}

// The working copy from the controls.
void store(HWND d) {
    // The record is changed in place and not rebuilt, because the colour switches from 16 upwards
    // have no control in this dialog and must survive.
    KRO_PROPERTY_FILTER& f = g_work.record;
    f.prop_filter_add = sw(checked(d, kAdd));
    f.prop_color = sw(checked(d, kColour));
    f.prop_color_inv = sw(checked(d, kColourInv));
    for (int c = 1; c <= 15; ++c) f.prop_color_buttons.field[c - 1] = sw(checked(d, kColourBox + c - 1));
    f.prop_line_style = sw(checked(d, kStyle));
    f.prop_line_style_inv = sw(checked(d, kStyleInv));
    for (int s = 0; s < 16; ++s) f.prop_line_style_list.field[s] = sw(checked(d, kStyleBox + s));
    f.prop_layer = sw(checked(d, kLayer));
    f.prop_layer_inv = sw(checked(d, kLayerInv));
    int16_t n = 0;
    const int layers = static_cast<int>(SendDlgItemMessage(d, kLayers, LB_GETCOUNT, 0, 0));
    // The row number goes into the list as it is, which is the layer number less one. LB_GETSEL
    // gives a negative value on error, hence the test for greater than 0.
    for (int i = 0; i < layers && n < 256; ++i)
        if (SendDlgItemMessage(d, kLayers, LB_GETSEL, i, 0) > 0) f.prop_layer_list.field[n++] = static_cast<int16_t>(i);
    f.prop_layer_count = n;
    const bool in_3d = app->mode_3d != 0;
    // Both type tables are cleared first, so that no switches remain from the mode that is not in
    // use.
    for (int i = 0; i < 9; ++i) f.prop_2D_obj_types.field[i] = KRO_FALSE;
    for (int i = 0; i < 5; ++i) f.prop_3D_obj_types.field[i] = KRO_FALSE;
    if (in_3d) {
        f.prop_3D_obj = sw(checked(d, kType));
        f.prop_3D_obj_inv = sw(checked(d, kTypeInv));
        // The criterion of the other mode is switched off as well; the record then describes the
        // current mode only.
        f.prop_2D_obj = f.prop_2D_obj_inv = KRO_FALSE;
    } else {
        f.prop_2D_obj = sw(checked(d, kType));
        f.prop_2D_obj_inv = sw(checked(d, kTypeInv));
        f.prop_3D_obj = f.prop_3D_obj_inv = KRO_FALSE;
    }
    for (int i = 0; i < type_count(); ++i) {
        const int16_t v = sw(SendDlgItemMessage(d, kTypes, LB_GETSEL, i, 0) > 0);
        if (in_3d)
            f.prop_3D_obj_types.field[i] = v;
        else
            f.prop_2D_obj_types.field[i] = v;
    }
    f.prop_weight = sw(checked(d, kWeight));
    f.prop_weight_inv = sw(checked(d, kWeightInv));
    g_work.weights.reset();
    n = 0;
    for (int w = 0; w < 128; ++w) {
        if (SendDlgItemMessage(d, kWeights, LB_GETSEL, w, 0) <= 0) continue;
        g_work.weights.set(static_cast<size_t>(w));
        // With all 128 weights selected the list takes 0 to 126 and the count becomes 127, while
        // weight 127 is kept in the set alone.
        if (n < 127) f.prop_weight_list.field[n++] = static_cast<int16_t>(w);
    }
    f.prop_weight_count = n;
    f.prop_key = sw(checked(d, kKey));
    f.prop_key_inv = sw(checked(d, kKeyInv));
    g_work.keys.clear();
    HWND list = GetDlgItem(d, kKeys);
    const int keys = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    // The padding added by fill_lists is taken off again, so the key is kept as the user knows it.
    for (int i = 0; i < keys; ++i)
        if (SendMessage(list, LB_GETSEL, i, 0) > 0) g_work.keys.push_back(trimmed(list_text(list, i)));
    // KroSetPropertyFilterKey accepts only indexes below this count, so it must be right before
    // the record is handed over.
    f.prop_key_count = static_cast<int16_t>(g_work.keys.size());
    f.prop_key_list = 0;
}

void clear_all(HWND d) {
    // The choice between adding and filtering is not part of what is cleared.
    const int16_t add = g_work.record.prop_filter_add;
    KRO_PROPERTY_FILTER cleared = *propfilter_current();
    std::memset(&cleared, 0, sizeof cleared);
    g_work.record = cleared;
    KRO_PROPERTY_FILTER& f = g_work.record;
    f.prop_filter_add = add;
    // The switches are set to KRO_FALSE by name, so that clearing does not depend on that constant
    // being the zero left by memset.
    f.prop_color = f.prop_color_inv = f.prop_line_style = f.prop_line_style_inv = KRO_FALSE;
    f.prop_layer = f.prop_layer_inv = f.prop_2D_obj = f.prop_2D_obj_inv = KRO_FALSE;
    f.prop_3D_obj = f.prop_3D_obj_inv = f.prop_weight = f.prop_weight_inv = KRO_FALSE;
    f.prop_key = f.prop_key_inv = KRO_FALSE;
    for (int i = 0; i < 255; ++i) f.prop_color_buttons.field[i] = KRO_FALSE;
    for (int i = 0; i < 16; ++i) f.prop_line_style_list.field[i] = KRO_FALSE;
    for (int i = 0; i < 9; ++i) f.prop_2D_obj_types.field[i] = KRO_FALSE;
    for (int i = 0; i < 5; ++i) f.prop_3D_obj_types.field[i] = KRO_FALSE;
    g_work.keys.clear();
    g_work.weights.reset();
    show(d);
}

}  // namespace

// `path` must have room for kPathSize bytes. On cancel or failure the result is -99, and neither
// `path` nor the remembered folder and name change.
int propfilter_file_dialog(char* path, HWND owner, int save) {
    if (g_folder.empty()) g_folder = app->drawing_folder;
    if (g_name.empty()) g_name = "*.sel";
    // The system expects pairs of zero-terminated texts, closed by one more zero. The two pushed
    // zeros end the label and the pattern, and the terminator of c_str() is the closing one.
    std::string filter = get_string(1743);
    filter.push_back('\0');
    filter += get_string(1843);
    filter.push_back('\0');
    const std::string ext = get_string(1643);
    char file[kPathSize] = {};
    // The buffer goes in with the last name, or "*.sel" the first time, and comes back with the
    // full path.
    std::snprintf(file, sizeof file, "%s", g_name.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = g_folder.c_str();
    ofn.lpstrDefExt = ext.c_str();
    // OFN_NOCHANGEDIR keeps the program's current directory as it was. The hook set below is
    // called only because OFN_ENABLEHOOK is among the flags.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_EXPLORER |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ofn.lpfnHook = &CenterParentHook;
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return -99;
    std::snprintf(path, kPathSize, "%s", file);
    const std::string p = file;
    // Either slash counts as a separator: "C:\sets\walls.sel" leaves "C:\sets" as the folder and
    // "walls.sel" as the name.
    const size_t sep = p.find_last_of("/\\");
    g_folder = sep == std::string::npos ? "" : p.substr(0, sep);
    g_name = sep == std::string::npos ? p : p.substr(sep + 1);
    return 0;
}

int propfilter_file_read(HWND dialog, const char* path) {
    KRO_PROPERTY_FILTER& f = g_work.record;
    // The file goes into the working copy only; the current filter changes when the user presses
    // OK.
    propfilter_read_file(path, &f);
    g_work.weights.reset();
    for (int i = 0; i < f.prop_weight_count && i < 127; ++i) {
        const int w = f.prop_weight_list.field[i];
        if (w >= 0 && w < 128) g_work.weights.set(static_cast<size_t>(w));
    }
    char key[32] = {};
    // The record's list cannot carry a 128th weight, so the last one is asked for directly in the
    // file. It counts only when the entry reads ON, in upper or lower case.
    if (GetPrivateProfileString("Weight", "Weight_127", "", key, sizeof key, path) > 0 && strcasecmp(key, "ON") == 0)
        g_work.weights.set(127);
    g_work.keys.clear();
    if (drawing_has_keys()) {
        // The keys must be numbered without a gap from Key_0: the first missing or empty entry
        // ends the reading, and later ones are not looked at.
        for (int16_t i = 0;; ++i) {
            char k[16] = {};
            if (KroGetPropertyFilterKey(i, k, path) != KRO_OK) break;
            g_work.keys.push_back(k);
        }
    }
    show(dialog);
    return 0;
}

int propfilter_file_write(HWND dialog, const char* path) {
    // The controls are read first, so that the file gets what the user sees and not the state from
    // when the dialog was opened.
    store(dialog);
    // The writer takes the path alone, so the working copy is put in the current filter's place
    // for the call. Record, keys and weights are three separate stores: all of them are saved,
    // replaced and put back, and a return between these steps would leave the unconfirmed filter
    // in force.
    const KRO_PROPERTY_FILTER kept = *propfilter_current();
    const std::vector<std::string> kept_keys = propfilter_keys();
    const std::bitset<128> kept_weights = propfilter_weights();
    *propfilter_current() = g_work.record;
    propfilter_keys() = g_work.keys;
    propfilter_set_weights(g_work.weights);
    const int32_t rc = propfilter_write_keys(path);
    *propfilter_current() = kept;
    propfilter_keys() = kept_keys;
    propfilter_set_weights(kept_weights);
    // The writer's result is given back only after the old filter is in place again, so a failed
    // write restores it too.
    return rc;
}

namespace {

INT_PTR CALLBACK colour_page_proc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
    // The first colour of the page, 16 or 136, is stored with the window by WM_INITDIALOG, because
    // each message is a separate call. It has no meaning before that.
    const int first = static_cast<int>(GetWindowLongPtr(d, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtr(d, DWLP_USER, lparam);
            const int base = static_cast<int>(lparam);
            // Box i stands for colour base + i, whose switch is one lower. On the first page box 0
            // is colour 16, switch 15; on the second, box 119 is colour 255, switch 254.
            for (int i = 0; i < 120; ++i)
                check(d, base == 16 ? kPage1Box + i : kPage2Box + i, on(g_work.record.prop_color_buttons.field[base + i - 1]));
            center_dialog(d);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            // Turning the page stores its boxes just as OK does, since the window is closed and
            // the other page opened anew.
            if (id == IDOK || id == kNextPage || id == kPreviousPage) {
                for (int i = 0; i < 120; ++i)
                    g_work.record.prop_color_buttons.field[first + i - 1] =
                        sw(checked(d, first == 16 ? kPage1Box + i : kPage2Box + i));
                EndDialog(d, id);
                return TRUE;
            }
            // Cancel drops only the changes on the page being shown; a page left before by one of
            // the two page buttons has already been stored.
            if (id == IDCANCEL) {
                EndDialog(d, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

void colour_pages(HWND owner) {
    int page = 1;
    while (page != 0) {
        const INT_PTR r = DialogBoxParam(app->host_instance, page == 1 ? "OS_PROP_COLOR" : "OS_PROP_COLOR2", owner,
                                         colour_page_proc, page == 1 ? 16 : 136);
        // A negative result means that the page could not be opened, and it ends the loop like OK
        // and Cancel do.
        if (r == IDOK || r == IDCANCEL || r < 0) page = 0;
        else if (r == kNextPage) page = 2;
        else if (r == kPreviousPage) page = 1;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK os_properties_dlg_proc(HWND d, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // The lists have to be filled before show runs, because show marks rows that must
            // already exist.
            fill_lists(d);
            CheckRadioButton(d, kAdd, kFilter, kAdd);
            // Each opening starts with adding, whatever the filter in force had; the radio button
            // and the working copy are set alike.
            g_work.record.prop_filter_add = KRO_TRUE;
            // With nothing selected there is nothing to filter down, so only adding is offered.
            if (KroOslCount(osl_current_selection()) <= 0) {
                EnableWindow(GetDlgItem(d, kAdd), TRUE);
                EnableWindow(GetDlgItem(d, kFilter), FALSE);
            }
            show(d);
            center_dialog(d);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kAdd: g_work.record.prop_filter_add = KRO_TRUE; return TRUE;
                case kFilter: g_work.record.prop_filter_add = KRO_FALSE; return TRUE;
                case kClear: clear_all(d); return TRUE;
                case kLoad: {
                    char path[kPathSize] = {};
                    if (propfilter_file_dialog(path, d, 0) == 0) propfilter_file_read(d, path);
                    return TRUE;
                }
                case kSave: {
                    char path[kPathSize] = {};
                    if (propfilter_file_dialog(path, d, 1) == 0) propfilter_file_write(d, path);
                    return TRUE;
                }
                case kMoreColours:
                    // Takes over the main controls before the pages open. The pages then write
                    // colours 16 to 255 only, so neither side overwrites the other's switches.
                    store(d);
                    colour_pages(d);
                    return TRUE;
                case IDOK: {
                    store(d);
                    if (propfilter_current() == nullptr) {
                        EndDialog(d, IDCANCEL);
                        return TRUE;
                    }
                    // This call must come first: it empties all keys and rebuilds the weights from
                    // the list of 127. The full weight set and the key texts are therefore set
                    // after it; in the other order they would be lost.
                    KroSetPropertyFilterInfo(&g_work.record, nullptr);
                    propfilter_set_weights(g_work.weights);
                    for (size_t i = 0; i < g_work.keys.size(); ++i)
                        KroSetPropertyFilterKey(static_cast<int16_t>(i), g_work.keys[i].c_str(), nullptr);
                    EndDialog(d, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

void os_properties_run() {
    if (g_work.running || app == nullptr) return;
    g_work.running = true;
    // Record, keys and weights are fetched separately, because the record carries neither the key
    // texts nor the 128th weight. Working on a copy is what lets Cancel leave the current filter
    // unchanged.
    KroGetPropertyFilterInfo(&g_work.record, nullptr);
    g_work.keys = propfilter_keys();
    g_work.weights = propfilter_weights();
    const INT_PTR r = DialogBoxParam(app->host_instance, "OS_PROPERTIES", app->frame_window, os_properties_dlg_proc, 0);
    // The filter is applied only after the dialog has closed with OK; by then the dialog procedure
    // has made the working copy the current filter.
    if (r == IDOK) {
        if (g_work.record.prop_filter_add == KRO_FALSE)
            KroPropFilterFilter(osl_current_selection());
        else
            KroPropFilterAdd(osl_current_selection());
        // Posted and not sent, so the command waits in the message queue and is not handled inside
        // this call.
        PostMessage(app->frame_window, WM_COMMAND, 3002, 0);
    }
    g_work.keys.clear();
    // Reset on the way out after OK and Cancel alike; if it stayed set, the dialog could not be
    // opened again.
    g_work.running = false;
}
