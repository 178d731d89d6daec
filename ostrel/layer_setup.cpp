// The layer properties dialog: every layer but layer 0 in one grid, edited in working
// rows and handed back to the caller on OK, Open and Save.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../outside/grid/grid.h"
#include "layer_setup.h"
#include "ostrel_frame.h"

namespace {

// The caller's layer entry, as the drawing holds it.
struct dlg_layer_entry {
    // Lengths and elevations are 32-bit integers here; the grid shows them through dlg_length_text
    // and reads them back through dlg_read_length.
    int32_t base, top;
    int16_t data, colour, style, weight, locked, visible, selectable, spare;
};
// The caller's table arrives as a void pointer and is cast to this type, so the layout has to
// match byte for byte: two 4-byte and eight 2-byte fields make 24. Adding or widening a field
// would shift every later entry.
static_assert(sizeof(dlg_layer_entry) == 24);

// One layer while it is being edited. The height exists only here: it is derived from base and top
// on loading and is not written back, so each edit of one of the three has to bring another into
// line. A style or weight of -1 means none is set and shows as an empty cell.
struct layer_grid_row {
    int32_t base = 0, top = 0, height = 0;
    int16_t data = 0, colour = 0, style = -1, weight = -1, locked = 0, visible = 1, selectable = 1;
    std::string name;
};

// These ids must match the controls of dialog template 103.
constexpr int kGridId = 1001, kSaveId = 1007, kOpenId = 1008;

// top - base held in 32 bits: a difference beyond them is cut to the nearest end.
int32_t span(int64_t base, int64_t top) {
    // For example, base -2000000000 and top 2000000000 differ by 4000000000, which is returned as
    // 2147483647. The parameters are 64 bits wide so that the subtraction itself cannot overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(top - base, INT32_MIN, INT32_MAX));
}
// The grid's column numbers. The width, heading and tip tables in fill() are indexed by them, so a
// new column has to be added at the same position in all three.
enum Col { kNum = 0, kName, kAct, kVis, kSel, kClr, kClrNum, kStl, kWt, kLck, kData, kBase, kTop, kHt, kCols };
// One marker for the active layer, at start and after a click alike.
constexpr const char* kActiveMark = "*******";

// The backup of a sequence of calls, taken on its first call.
struct layer_dlg_backup {
    int16_t header[4];
    std::vector<dlg_layer_entry> entries;
    std::vector<char> names;
};
// There is a single backup, so only one sequence of calls can be under way at a time. OK and
// Cancel both release it, while Open and Save leave it for the next call.
std::unique_ptr<layer_dlg_backup> g_backup;

// Any nonzero value counts as set; a cleared switch shows as a blank cell.
std::string yes(int16_t v) { return v ? "YES" : ""; }

// Shows the working rows and applies edits to them directly, redrawing the affected cells after
// each change. Grid rows 0 and 1 are headings, so layer n sits in grid row n + 1 and handlers
// ignore rows below 2. The switch edits keep two rules: hiding a layer also makes it unselectable,
// and making it selectable also shows it; and the active layer is never hidden, made unselectable
// or locked. `rows`, `count` and `active` must be set before fill() runs.
class LayerSetupGrid : public krgrid::GridWnd {
public:
    int16_t active = 1;
    // Counts layer 0 as well, so the layers shown are 1 to count - 1.
    int count = 0;
    std::vector<layer_grid_row>* rows = nullptr;

    // Grid row 2 gives element 1, which is layer 1. Passing a heading row would reach the unused
    // element 0 or fall before the start of the vector.
    layer_grid_row& row_of(int r) { return (*rows)[r - 1]; }

    void show_colour(int r) {
        const int16_t c = row_of(r).colour;
        // Colour 0 means none is assigned: the swatch turns white and the number cell stays empty.
        style(r, kClr).background = c > 0 ? dlg_palette_colour(c) : RGB(255, 255, 255);
        set_value(r, kClrNum, c > 0 ? std::to_string(c) : "");
    }
    void show_number(int r, int col, int16_t v) { set_value(r, col, v >= 0 ? std::to_string(v) : ""); }
    void show_switches(int r) {
        const layer_grid_row& row = row_of(r);
        set_value(r, kVis, yes(row.visible));
        set_value(r, kSel, yes(row.selectable));
        set_value(r, kLck, yes(row.locked));
    }
    void show_lengths(int r) {
        const layer_grid_row& row = row_of(r);
        set_value(r, kBase, dlg_length_text(row.base));
        set_value(r, kTop, dlg_length_text(row.top));
        set_value(r, kHt, dlg_length_text(row.height));
    }

    void fill() {
        begin_batch();
        // With count 4 the grid has rows 0 to 4: two headings and layers 1, 2 and 3. With count 1
        // only the headings remain.
        set_counts(count + 1, kCols);
        set_headers(2, 1);
        static const int widths[kCols] = {30, 120, 48, 30, 30, 22, 34, 30, 30, 30, 34, 56, 56, 56};
        for (int c = 0; c < kCols; ++c) set_col_width(c, widths[c]);
        static const char* top[kCols] = {"Layer", "", "Act", "Vis", "Sel", "Clr", "", "Stl", "Wt", "Lck", "Data",
                                          "3D Extrusion", "", ""};
        for (int c = 0; c < kCols; ++c) {
            style(0, c).value = top[c];
            style(0, c).kind = krgrid::CellKind::Header;
            style(1, c).kind = krgrid::CellKind::Header;
        }
        style(1, kNum).value = "#";
        style(1, kName).value = "Name";
        style(1, kBase).value = "Base";
        style(1, kTop).value = "Top";
        style(1, kHt).value = "Ht";
        // The last two arguments are the rows and columns covered. "Layer" stretches over the
        // number and name columns and "3D Extrusion" over base, top and height, each with its own
        // captions in row 1; the other headings take both rows.
        set_span(0, kNum, 1, 2);
        set_span(0, kBase, 1, 3);
        for (int c : {kAct, kVis, kSel, kStl, kWt, kLck, kData}) set_span(0, c, 2, 1);
        set_span(0, kClr, 2, 2);
        static const char* tips[kCols] = {"Layer Number", "Layer Name", "Active Layer", "Is Layer Visible?",
                                          "Is Layer Selectable?", "Layer Color", "Layer Color Number", "Line Style",
                                          "Line Weight", "Is Layer Locked?", "Data On Layer?",
                                          "Base for extruded objects", "Top for extruded objects",
                                          "Height of extruded objects"};
        // The upper bound is inclusive because grid row `count` holds the last layer, count - 1.
        for (int r = 2; r <= count; ++r) {
            const layer_grid_row& row = row_of(r);
            for (int c = 0; c < kCols; ++c) style(r, c).tip = tips[c];
            style(r, kNum).value = std::to_string(r - 1);
            style(r, kNum).bold = true;
            style(r, kName).kind = krgrid::CellKind::Edit;
            style(r, kName).value = row.name;
            style(r, kAct).value = r - 1 == active ? kActiveMark : "";
            style(r, kAct).align = krgrid::Align::Center;
            style(r, kClrNum).kind = krgrid::CellKind::EditButton;
            style(r, kClrNum).align = krgrid::Align::Right;
            style(r, kStl).kind = krgrid::CellKind::EditButton;
            style(r, kStl).align = krgrid::Align::Right;
            style(r, kWt).kind = krgrid::CellKind::Edit;
            style(r, kWt).align = krgrid::Align::Right;
            for (int c : {kBase, kTop, kHt}) {
                style(r, c).kind = krgrid::CellKind::Edit;
                style(r, c).align = krgrid::Align::Right;
            }
            style(r, kData).value = yes(row.data);
            show_switches(r);
            show_colour(r);
            show_number(r, kStl, row.style);
            show_number(r, kWt, row.weight);
            show_lengths(r);
        }
        end_batch();
    }

protected:
    // Returns false in every case, so that a check can report the message and reject the text in
    // one return statement.
    bool refuse(const char* message) {
        KroPutErrorMsg(message);
        set_warning_shown();
        return false;
    }

    // A number typed into the colour, style or weight cell: empty means `empty`, anything
    // that is no whole number in range is refused with the column's message.
    bool read_small(const std::string& text, int16_t empty, int lo, int hi, const char* message, int16_t* out) {
        // Leading spaces are skipped, and text made only of spaces counts as empty. For a style, a
        // blank cell therefore stores -1, while "16" is refused and leaves the row's old value in
        // place, because `out` is written only after the range check.
        size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) {
            *out = empty;
            return true;
        }
        int32_t v = 0;
        if (!dlg_read_integer(text.c_str() + start, &v) || v < lo || v > hi) return refuse(message);
        *out = static_cast<int16_t>(v);
        return true;
    }

    bool check_cell(int r, int col, const std::string& text) override {
        if (r < 2) return true;
        // Each case stores the value first and then redraws the cell from the row, so the user
        // sees the value as stored: a colour typed as 0 turns blank, as does a style of -1.
        layer_grid_row& row = row_of(r);
        switch (col) {
            case kName: row.name = text; return true;
            case kClrNum:
                if (!read_small(text, 0, 0, 255, "Color value is out of range, please reenteer", &row.colour)) {
                    return false;
                }
                show_colour(r);
                return true;
            case kStl:
                if (!read_small(text, -1, -1, 15, "Line Style value is out of range, please reenteer", &row.style)) {
                    return false;
                }
                show_number(r, kStl, row.style);
                return true;
            case kWt:
                if (!read_small(text, -1, -1, 127, "Line Weight value is out of range, please reenteer",
                                &row.weight)) {
                    return false;
                }
                show_number(r, kWt, row.weight);
                return true;
            case kBase:
            case kTop:
            case kHt: {
                int32_t v = 0;
                if (!dlg_read_length(text, &v)) {
                    return refuse("Coordinate value is out of range, please reenteer");
                }
                // A new base or top leaves the other elevation alone and recalculates the height:
                // with base 100 and top 400, typing 150 as base gives height 250.
                if (col == kBase) row.base = v, row.height = span(row.base, row.top);
                else if (col == kTop) row.top = v, row.height = span(row.base, row.top);
                else row.height = v, row.top = span(0, int64_t{row.base} + row.height);
                show_lengths(r);
                return true;
            }
            default: return false;
        }
    }

    void cell_button(int r, int col) override {
        if (r < 2) return;
        layer_grid_row& row = row_of(r);
        if (col == kClrNum) {
            // The chooser works on a local copy that starts at the current colour; a result of
            // zero or below is stored as 0, no colour.
            int16_t c = row.colour;
            XKroChooseColor(&c);
            row.colour = c > 0 ? c : 0;
            show_colour(r);
        } else if (col == kStl) {
            int16_t s = row.style;
            XKroChooseLinestyle(&s);
            row.style = s;
            show_number(r, kStl, s);
        }
    }

    void cell_click(int r, int col) override {
        if (r < 2) return;
        const int n = r - 1;
        layer_grid_row& row = row_of(r);
        switch (col) {
            case kAct:
                // Clicking the layer that is already active leaves its switches as they are.
                if (n == active) return;
                // The old mark has to be cleared while `active` still names the previous layer;
                // its grid row is active + 1.
                set_value(active + 1, kAct, "");
                set_value(r, kAct, kActiveMark);
                active = static_cast<int16_t>(n);
                // The new active layer is forced visible, selectable and unlocked, which the other
                // switch edits then preserve.
                row.visible = row.selectable = 1;
                row.locked = 0;
                break;
            case kVis:
                // Showing a layer does not make it selectable again, but hiding it clears both
                // switches. On the active layer a click can only turn visibility on.
                if (!row.visible) row.visible = 1;
                else if (n != active) row.visible = row.selectable = 0;
                break;
            case kSel:
                if (!row.selectable) row.selectable = row.visible = 1;
                else if (n != active) row.selectable = 0;
                break;
            case kLck:
                if (row.locked) row.locked = 0;
                else if (n == active) {
                    KroPutErrorMsg("Can not lock currently active layer");
                    return;
                } else {
                    row.locked = 1;
                }
                break;
            default: return;
        }
        // One click can change several switches of the row, so all three cells are redrawn.
        show_switches(r);
    }

    // A click on the heading of a switch column sets the whole column at once, in the direction
    // opposite to the state of one reference layer. The other columns are left to the grid's
    // normal handling.
    bool column_pick(int col) override {
        if (col != kVis && col != kSel && col != kLck) return true;
        // Without a layer row there is nothing to switch, and the move to row 2 below would have
        // no target.
        if (count < 2) return true;
        // The active layer cannot be switched off, so as a reference it would ask for "off" on
        // each click and the column could never be turned back on. When layer 1 is active, layer 2
        // decides instead, provided there is one.
        const int ref = active == 1 && count > 2 ? 2 : 1;
        // Copied by value because the loop changes the reference row too; with a reference, the
        // rows after it would see the new state and be switched the other way.
        const layer_grid_row reference = (*rows)[ref];
        begin_batch();
        for (int n = 1; n < count; ++n) {
            layer_grid_row& row = (*rows)[n];
            const bool others = n != active;
            if (col == kVis) {
                if (!reference.visible) row.visible = 1;
                else if (others) row.visible = row.selectable = 0;
            } else if (col == kSel) {
                if (!reference.selectable) row.selectable = row.visible = 1;
                else if (others) row.selectable = 0;
            } else {
                if (reference.locked) row.locked = 0;
                else if (others) row.locked = 1;
            }
            show_switches(n + 1);
        }
        end_batch();
        move_to(2, col);
        return true;
    }

    // Copies the value of the cell where the drag began to all cells it passed over. Unlike
    // column_pick, switches take the anchor's state rather than its opposite: dragging from a
    // locked layer locks the others, though not the active one. Columns without a case, such as
    // the active mark and the data flag, are left unchanged.
    bool drag_end(int r0, int c0, int r1, int c1) override {
        if (c0 != c1) {
            KroPutErrorMsg("Multiple column selection is not allowed");
            return false;
        }
        // A drag that touches the headings is accepted but changes nothing.
        if (std::min(r0, r1) < 2) return true;
        const layer_grid_row anchor = row_of(r0);
        begin_batch();
        // The drag may run upwards, so the range is put in order here while the anchor stays the
        // row where it started.
        for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) {
            layer_grid_row& row = row_of(r);
            const bool others = r - 1 != active;
            switch (c0) {
                case kName: row.name = anchor.name; set_value(r, kName, row.name); break;
                case kVis:
                    if (anchor.visible) row.visible = 1;
                    else if (others) row.visible = row.selectable = 0;
                    break;
                case kSel:
                    if (anchor.selectable) row.selectable = row.visible = 1;
                    else if (others) row.selectable = 0;
                    break;
                case kLck:
                    if (!anchor.locked) row.locked = 0;
                    else if (others) row.locked = 1;
                    break;
                case kClrNum: row.colour = anchor.colour; show_colour(r); break;
                case kStl: row.style = anchor.style; show_number(r, kStl, row.style); break;
                case kWt: row.weight = anchor.weight; show_number(r, kWt, row.weight); break;
                case kBase: row.base = anchor.base; row.height = row.top - row.base; show_lengths(r); break;
                case kTop: row.top = anchor.top; row.height = row.top - row.base; show_lengths(r); break;
                case kHt: row.height = anchor.height; row.top = row.base + row.height; show_lengths(r); break;
                default: break;
            }
            show_switches(r);
        }
        end_batch();
        return true;
    }

    // Open and Save take the edit as OK does, so that a typed value is not lost.
    bool check_on_leaving_to(HWND to) override {
        // No window gives id 0, which matches none of the three buttons. Cancel is left out as
        // well, since its edits are dropped anyway.
        const int id = to ? GetDlgCtrlID(to) : 0;
        return id == IDOK || id == kSaveId || id == kOpenId;
    }
};

// Everything one open dialog needs. The window keeps a pointer to this object and the grid a
// pointer to `rows`, so it must stay at the same address until the window is gone. `grid` is
// declared after `rows` and is therefore destroyed first.
struct layer_dialog {
    int16_t active;
    int count;
    std::vector<layer_grid_row> rows;
    LayerSetupGrid grid;
};

// Serves both the modal and the modeless dialog. The layer_dialog arrives with WM_INITDIALOG and
// is kept in DWLP_USER for later messages. Each button ends the dialog with its own code, and the
// caller of the modal dialog decides from that code what to write back.
INT_PTR CALLBACK layer_setup_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* d = reinterpret_cast<layer_dialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            d = reinterpret_cast<layer_dialog*>(lparam);
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            if (!d->grid.attach(GetDlgItem(dialog, kGridId))) {
                EndDialog(dialog, DLG_FAILED);
                return TRUE;
            }
            // The grid gets its data before fill(), which reads all three fields.
            d->grid.active = d->active;
            d->grid.count = d->count;
            d->grid.rows = &d->rows;
            d->grid.fill();
            return TRUE;
        case WM_COMMAND:
            // Messages can arrive before WM_INITDIALOG, when no state is stored yet. The second
            // test drops control notifications other than button clicks.
            if (d == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK:
                    // A cell still being edited is checked first; a refusal keeps the dialog.
                    if (!d->grid.end_edit()) return TRUE;
                    // The grid keeps its own copy of the active layer, so a click on another layer
                    // reaches the dialog state only here.
                    d->active = d->grid.active;
                    EndDialog(dialog, DLG_OK);
                    return TRUE;
                // The cell being edited is not checked, so Cancel works even while it holds text
                // that would be refused.
                case IDCANCEL: EndDialog(dialog, DLG_CANCEL); return TRUE;
                case kOpenId:
                    if (!d->grid.end_edit()) return TRUE;
                    EndDialog(dialog, DLG_NEXT);
                    return TRUE;
                case kSaveId:
                    if (!d->grid.end_edit()) return TRUE;
                    EndDialog(dialog, DLG_PREVIOUS);
                    return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// The working rows of layers 1 .. count - 1 from the caller's tables.
void load_rows(layer_dialog* d, const int16_t* header, const dlg_layer_entry* entries, const char* names) {
    // header[0] is the number of layers including layer 0, header[1] the active layer and
    // header[3] the bytes per name slot. `entries` and `names` must both hold header[0] items.
    const int count = header[0], name_size = header[3];
    d->active = header[1];
    d->count = count;
    d->rows.assign(count, layer_grid_row{});  // row 0 stays empty
    for (int n = 1; n < count; ++n) {
        const dlg_layer_entry& e = entries[n];
        layer_grid_row& row = d->rows[n];
        row.base = e.base;
        row.top = e.top;
        row.height = span(e.base, e.top);  // a damaged file's elevations may lie far apart
        row.data = e.data;
        row.colour = e.colour;
        row.style = e.style;
        row.weight = e.weight;
        row.locked = e.locked;
        row.visible = e.visible;
        row.selectable = e.selectable;
        // Names lie in fixed slots one after another: with 32-byte slots, layer 3 starts at byte
        // 96.
        const char* slot = names + static_cast<size_t>(n) * name_size;
        // The length is bounded because a name that fills its slot has no terminating zero.
        row.name.assign(slot, strnlen(slot, name_size));
    }
}

}  // namespace

// Opens the same dialog without a modal loop and hands its state to the caller, who passes both to
// layer_setup_close. Edits stay in that state; nothing is written back to the tables given here.
HWND layer_setup_open(const int16_t* header, const void* entries, const char* names, HWND parent, void** state) {
    // Allocated on the heap because the window goes on using it after this function returns.
    auto* d = new layer_dialog;
    load_rows(d, header, static_cast<const dlg_layer_entry*>(entries), names);
    HWND dialog = CreateDialogParam(ostrel_instance(), MAKEINTRESOURCE(103), parent, layer_setup_proc,
                                    reinterpret_cast<LPARAM>(d));
    // When no window was made, the state is freed here and the caller receives null for both.
    if (!dialog) {
        delete d;
        d = nullptr;
    }
    *state = d;
    return dialog;
}

void layer_setup_close(HWND dialog, void* state) {
    // The window goes first, since its procedure and grid still point into the state. A window
    // that has already been destroyed is skipped, and deleting a null state does nothing.
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    delete static_cast<layer_dialog*>(state);
}

// Shows the layers of `entries` (header[0] of them, layer 0 left out) in the grid.
extern "C" int32_t CDlgViewLayerSetup(int16_t* header, void* entries_in, char* names, int16_t flag, HWND parent) {
    auto* entries = static_cast<dlg_layer_entry*>(entries_in);
    const int count = header[0];
    const int name_size = header[3];
    // The name size must be at least 1 because the copy back reserves one byte of each slot for
    // the terminating zero.
    if (count < 1 || name_size < 1) return DLG_FAILED;
    const size_t names_bytes = static_cast<size_t>(count) * name_size;
    if (flag == DLG_FIRST_CALL) {
        g_backup = std::make_unique<layer_dlg_backup>();
        std::memcpy(g_backup->header, header, sizeof g_backup->header);
        g_backup->entries.assign(entries, entries + count);
        g_backup->names.assign(names, names + names_bytes);
    }
    // A null parent is accepted; only a handle that is no longer a window is turned away.
    if (parent && !IsWindow(parent)) {
        // Nothing was shown: a backup taken for this call is of no further use.
        if (flag == DLG_FIRST_CALL) g_backup.reset();
        return DLG_FAILED;
    }
    layer_dialog d;
    load_rows(&d, header, entries, names);
    const INT_PTR result = DialogBoxParam(ostrel_instance(), MAKEINTRESOURCE(103), parent, layer_setup_proc,
                                          reinterpret_cast<LPARAM>(&d));
    const int32_t low = static_cast<int32_t>(result & 0xFFFF);
    if (low == DLG_CANCEL) {
        // On the first call nothing has been written to the tables yet, so dropping the working
        // rows is enough. On a later call they already hold the edits of earlier rounds, and the
        // backup has to be copied over them.
        if (flag != DLG_FIRST_CALL && g_backup) {
            header[1] = g_backup->header[1];
            std::memcpy(entries, g_backup->entries.data(), g_backup->entries.size() * sizeof(dlg_layer_entry));
            std::memcpy(names, g_backup->names.data(), std::min(names_bytes, g_backup->names.size()));
        }
        g_backup.reset();
        return low;
    }
    if (low == DLG_FAILED) return low;
    // Only OK hands the active layer back; Open and Save keep the caller's.
    if (low == DLG_OK) header[1] = d.active;
    // Layer 0 is not shown and keeps its entry and name. The data flag is display only and is not
    // copied back either.
    for (int n = 1; n < count; ++n) {
        const layer_grid_row& row = d.rows[n];
        dlg_layer_entry& e = entries[n];
        e.base = row.base;
        e.top = row.top;
        e.colour = row.colour;
        e.style = row.style;
        e.weight = row.weight;
        e.locked = row.locked;
        e.visible = row.visible;
        e.selectable = row.selectable;
        char* slot = names + static_cast<size_t>(n) * name_size;
        // Clearing the slot first removes the rest of a longer old name and supplies the
        // terminating zero. With 32-byte slots a 40-character name is cut to 31.
        std::memset(slot, 0, name_size);
        std::memcpy(slot, row.name.data(), std::min<size_t>(row.name.size(), name_size - 1));
    }
    // OK ends the sequence. After Open or Save the backup stays, so that a later Cancel can still
    // undo everything.
    if (low == DLG_OK) g_backup.reset();
    return low;
}
