// The attribute values dialog: the values of one placed symbol beside their definitions,
// edited in working rows and written into the caller's value records unless cancelled.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../outside/grid/grid.h"
#include "attribute_dialogs.h"
#include "lumerk.h"
#include "kro_constants.h"
#include "ostrel_frame.h"

namespace {

// Edits a placed symbol's attribute values in working copies and puts them into the caller's byte
// block unless the dialog is cancelled or fails. CDlgEditAttributes walks the block into slots,
// copies each record into a value_row and runs the modal dialog; edit_proc hands those rows to
// EditAttrGrid, which checks typed cells and stores the accepted ones. The placing button ends the
// dialog with DLG_ROW_BUTTON, so one editing session can span several calls. g_backup carries the
// values seen at the DLG_FIRST_CALL call through that session, and a cancel in a later call writes
// them back.
constexpr int kGridId = 1002, kSymbolId = 1009;
constexpr int kNotifyPlace = 0x385;
constexpr int kValueMax = 32;
enum Col { kNum = 0, kValueDesc, kValue, kX, kY, kIdent, kType, kD, kP, kE, kC, kCols };

// Working copy of one record. The grid changes only this, so a cancelled first call has nothing to
// undo in the caller's block.
struct value_row {
    int32_t x = 0, y = 0;
    std::string value;
    int16_t type = 0, flags = 0;
    // One character fewer than this fits: a slot of 11 takes 10 characters, a slot of 1 only the
    // empty text.
    int slot = 0;  // bytes of the caller's text slot, its zero included
};

// One value record in the caller's block.
struct value_slot {
    // Points into the caller's block, so it is valid only while that block stays where it is.
    uint8_t* at;
    int16_t size;
};

// Puts the number together byte by byte, low byte first, so the record needs no alignment: 10 27
// 00 00 (hex) reads as 10000.
int32_t read_i32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
// Writes the byte order read_i32 expects. The unsigned copy keeps the shifts well defined for
// negative offsets.
void write_i32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// The records of the block, each walked by its own slot size; a record with a slot below
// one byte ends the walk, since no later record can be found after it.
std::vector<value_slot> value_slots(uint8_t* values, int n) {
    std::vector<value_slot> slots;
    uint8_t* p = values + kAttrValueBlockHead;
    for (int i = 0; i < n; ++i) {
        // The size is a signed 16-bit number, low byte first, so a stored 0x8000 or above comes
        // out negative and ends the walk just as 0 does.
        const auto size = static_cast<int16_t>(p[8] | p[9] << 8);
        if (size < 1) break;
        slots.push_back(value_slot{p, size});
        // A wrong step here would misread every later record: the next one starts right after this
        // record's head and its full slot, however short the text in it is.
        p += kAttrValueHead + static_cast<size_t>(size);
    }
    return slots;
}

// Stops at the first zero or at the slot's end, so a slot filled without a terminator is not read
// past.
std::string slot_text(const value_slot& s) {
    const char* text = reinterpret_cast<const char*>(s.at + kAttrValueHead);
    return std::string(text, strnlen(text, static_cast<size_t>(s.size)));
}

void write_slot(const value_slot& s, int32_t x, int32_t y, const std::string& text) {
    write_i32(s.at, x);
    write_i32(s.at + 4, y);
    char* slot = reinterpret_cast<char*>(s.at + kAttrValueHead);
    // Clearing the whole slot first removes the tail of a longer old text and supplies the
    // terminator. The copy then takes at most size - 1 bytes; value_slots lets no size below 1
    // through, so that subtraction cannot wrap.
    std::memset(slot, 0, static_cast<size_t>(s.size));
    std::memcpy(slot, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(s.size) - 1));
}

struct value_backup {
    int32_t x, y;
    std::string text;
};
// Outlives a single call on purpose: it is filled on DLG_FIRST_CALL, kept while results are
// DLG_ROW_BUTTON, and dropped on OK, cancel or failure. There is one for the whole process, so two
// sessions cannot overlap.
std::unique_ptr<std::vector<value_backup>> g_backup;


class EditAttrGrid : public krgrid::GridWnd {
public:
    int count = 0;
    int current = 0;
    int16_t mode = 0;
    const KRO_ATTRIBUTE_DISPLAY* definitions = nullptr;
    std::vector<value_row>* rows = nullptr;

    // Grid row 0 is the heading, so row 1 maps to rows[0]. Callers must rule out row 0 first.
    value_row& row_of(int r) { return (*rows)[r - 1]; }

    void fill() {
        begin_batch();
        set_counts(count + 1, kCols);
        set_headers(1, 1);
        static const int widths[kCols] = {24, 120, 110, 60, 60, 90, 80, 18, 18, 18, 18};
        for (int c = 0; c < kCols; ++c) set_col_width(c, widths[c]);
        static const char* head[kCols] = {"", "Description", "Value", "X Offset", "Y Offset", "Field Identifier",
                                           "Field Type", "Attr Flags", "", "", ""};
        static const char* tips[kCols] = {"", "Attribute description or prompt", "Current value of attribute",
                                          "Current X offset from defined position",
                                          "Current Y offset from defined position",
                                          "Attribute field identifier or name", "Attribute field type",
                                          "Attribute display flag", "Attribute prompt flag", "Attribute edit flag",
                                          "Attribute check flag"};
        for (int c = 0; c < kCols; ++c) {
            style(0, c).value = head[c];
            style(0, c).kind = krgrid::CellKind::Header;
        }
        // The four flag columns share the one heading "Attr Flags"; their own headings are empty,
        // and the tips tell them apart.
        set_span(0, kD, 1, 4);
        static const char* types[3] = {"AlphaNumeric", "Currency", "Numeric"};
        for (int r = 1; r <= count; ++r) {
            const KRO_ATTRIBUTE_DISPLAY& d = definitions[r - 1];
            const value_row& row = row_of(r);
            for (int c = 1; c < kCols; ++c) style(r, c).tip = tips[c];
            style(r, kNum).value = std::to_string(r);
            style(r, kValueDesc).value = std::string(d.szDescription, strnlen(d.szDescription, 32));
            krgrid::CellStyle& v = style(r, kValue);
            v.value = row.value;
            // The same limit is applied again in check_cell, and the two must agree: a slot of 20
            // allows 19 characters, a slot of 40 is held to kValueMax.
            v.max_length = std::min(kValueMax, row.slot - 1);
            if (attr_value_editable(mode, d.sFlags)) {
                v.kind = krgrid::CellKind::Edit;
                // Bold marks the cells opened by modes 1 to 3. In other modes every value is
                // editable, so nothing is singled out.
                v.bold = mode >= 1 && mode <= 3;
            } else {
                v.kind = krgrid::CellKind::Static;
            }
            style(r, kX).kind = krgrid::CellKind::EditButton;
            style(r, kX).bold = true;
            style(r, kX).value = dlg_length_text(row.x);
            style(r, kY).kind = krgrid::CellKind::Edit;
            style(r, kY).bold = true;
            style(r, kY).value = dlg_length_text(row.y);
            style(r, kIdent).value = std::string(d.szName, strnlen(d.szName, 32));
            // A type outside 0 to 2 shows as blank instead of indexing past the table.
            style(r, kType).value = d.sFieldType >= 0 && d.sFieldType <= 2 ? types[d.sFieldType] : "";
            static const int16_t bits[4] = {ATTR_DISPLAY, ATTR_PROMPT, ATTR_EDIT, ATTR_CHECK};
            for (int i = 0; i < 4; ++i) {
                style(r, kD + i).kind = krgrid::CellKind::CheckBox;
                style(r, kD + i).read_only = true;
                // The boxes mirror the definition and cannot be changed here: flags of 5 tick the
                // display and edit boxes only.
                style(r, kD + i).value = (d.sFlags & bits[i]) ? "1" : "0";
            }
        }
        end_batch();
    }

protected:
    // Returns false so that check_cell can report and reject in one statement. The grid is told
    // that a message has already been shown.
    bool refuse(const char* message) {
        KroPutErrorMsg(message);
        set_warning_shown();
        return false;
    }

    bool check_cell(int r, int col, const std::string& typed) override {
        if (r < 1) return true;
        value_row& row = row_of(r);
        if (col == kValue) {
            // The slot holds what it holds: a longer text is cut to it.
            const std::string text = typed.substr(0, static_cast<size_t>(std::min(kValueMax, row.slot - 1)));
            // Comes before the type check and the question, so leaving a cell unchanged neither
            // asks anything nor rejects an old value that does not suit its type.
            if (text == row.value) {
                set_value(r, col, text);
                return true;
            }
            if (const char* why = attr_value_type_error(row.type, text)) return refuse(why);
            if ((row.flags & ATTR_CHECK) &&
                MessageBox(GetParent(window()), "Do you want to change this value?", get_string(1149),
                           MB_YESNO | MB_ICONQUESTION) != IDYES) {
                // Declining is not an error: the old text goes back into the cell and the edit is
                // accepted as finished.
                set_value(r, col, row.value);
                return true;
            }
            row.value = text;
            set_value(r, col, text);
            return true;
        }
        if (col == kX || col == kY) {
            int32_t v = 0;
            // The row is assigned only after the text has been read, so a refused coordinate
            // leaves the old offset in place.
            if (!dlg_read_length(typed, &v)) {
                return refuse("Coordinate value is out of range, please reenteer");
            }
            (col == kX ? row.x : row.y) = v;
            set_value(r, col, dlg_length_text(v));
            return true;
        }
        return true;
    }

    void cell_button(int r, int col) override {
        if (r < 1 || col != kX) return;
        current = r - 1;
        // SendMessage runs edit_proc before it returns, so current must be set first; edit_proc
        // copies it when it ends the dialog. Clicking row 3 hands over index 2.
        SendMessage(GetParent(window()), WM_COMMAND, MAKEWPARAM(kGridId, kNotifyPlace),
                    static_cast<LPARAM>(window().v));
    }
};

struct edit_dialog {
    int count = 0;
    int current = 0;
    int16_t mode = 0;
    const KRO_ATTRIBUTE_DISPLAY* definitions = nullptr;
    std::vector<value_row> rows;
    std::string symbol;
    EditAttrGrid grid;
};

INT_PTR CALLBACK edit_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* d = reinterpret_cast<edit_dialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<edit_dialog*>(lparam);
            // Later messages find the dialog's state through this pointer. It refers to a local of
            // CDlgEditAttributes, which lives until the modal dialog has closed.
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            EditAttrGrid& g = d->grid;
            g.count = d->count;
            g.current = d->current;
            g.mode = d->mode;
            g.definitions = d->definitions;
            g.rows = &d->rows;
            if (!g.attach(GetDlgItem(dialog, kGridId))) {
                EndDialog(dialog, DLG_FAILED);
                return TRUE;
            }
            SetDlgItemText(dialog, kSymbolId, d->symbol.c_str());
            g.fill();
            return TRUE;
        }
        case WM_COMMAND: {
            if (d == nullptr) return FALSE;
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            // Tested before the BN_CLICKED filter below, which would otherwise drop this
            // notification.
            if (id == kGridId && code == kNotifyPlace) {
                d->current = d->grid.current;
                EndDialog(dialog, DLG_ROW_BUTTON);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            if (id == IDOK) {
                // The open cell must be settled before the rows are used; when end_edit returns
                // false, the dialog stays open.
                if (!d->grid.end_edit()) return TRUE;
                d->current = d->grid.current;
                EndDialog(dialog, DLG_OK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, DLG_CANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

}  // namespace

// With flags 5 (display and edit), mode 1 gives false, mode 2 true, mode 3 false and mode 0 true.
bool attr_value_editable(int16_t mode, int16_t flags) {
    switch (mode) {
        case 1: return (flags & ATTR_PROMPT) != 0;
        case 2: return (flags & ATTR_EDIT) != 0;
        case 3: return (flags & ATTR_PROMPT) && (flags & ATTR_EDIT);
        default: return true;
    }
}

extern "C" int32_t CDlgEditAttributes(const attr_display_set* definitions, uint8_t* values, const char* symbol,
                                      int16_t* current, int16_t mode, int16_t flag, HWND parent) {
    if (definitions == nullptr || values == nullptr) return DLG_FAILED;
    const int n = definitions->records ? std::max<int>(definitions->count, 0) : 0;
    const std::vector<value_slot> slots = value_slots(values, n);
    // Fewer slots than definitions means the walk stopped early. Nothing has been written or
    // backed up at this point.
    if (static_cast<int>(slots.size()) != n) return DLG_FAILED;
    if (flag == DLG_FIRST_CALL) {
        g_backup = std::make_unique<std::vector<value_backup>>();
        for (const value_slot& s : slots) g_backup->push_back(value_backup{read_i32(s.at), read_i32(s.at + 4), slot_text(s)});
    }
    if (parent && !IsWindow(parent)) {
        if (flag == DLG_FIRST_CALL) g_backup.reset();
        return DLG_FAILED;
    }
    edit_dialog d;
    d.count = n;
    d.mode = mode;
    d.definitions = definitions->records;
    d.symbol = symbol ? symbol : "";
    for (int i = 0; i < n; ++i) {
        const KRO_ATTRIBUTE_DISPLAY& def = definitions->records[i];
        d.rows.push_back(value_row{read_i32(slots[i].at), read_i32(slots[i].at + 4), slot_text(slots[i]),
                                   def.sFieldType, def.sFlags, slots[i].size});
    }
    const INT_PTR result = DialogBoxParam(ostrel_instance(), MAKEINTRESOURCE(106), parent, edit_proc,
                                          reinterpret_cast<LPARAM>(&d));
    const int32_t low = static_cast<int32_t>(result & 0xFFFF);
    if (low == DLG_CANCEL || low == DLG_FAILED) {
        // A first call changed only working rows, so there is nothing to put back. Later calls
        // follow a write of earlier edits, which this undoes for offsets and texts alike.
        if (flag != DLG_FIRST_CALL && g_backup) {
            for (size_t i = 0; i < slots.size() && i < g_backup->size(); ++i) {
                const value_backup& b = (*g_backup)[i];
                write_slot(slots[i], b.x, b.y, b.text);
            }
        }
        g_backup.reset();
        return low;
    }
    // Also runs for DLG_ROW_BUTTON, so edits made before placing an attribute are in the caller's
    // records when the next call reads them again.
    for (int i = 0; i < n; ++i) write_slot(slots[i], d.rows[i].x, d.rows[i].y, d.rows[i].value);
    if (current) *current = static_cast<int16_t>(d.current);
    if (low == DLG_OK) g_backup.reset();
    return low;
}
