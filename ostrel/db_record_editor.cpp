// The database record editor: the fields of the attribute library's current record for
// one drawing object, with the values the user fills typed in place. Position fields
// follow the object's reference point; OK writes the changed values field by field.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../brim/store/object_header.h"
#include "../outside/grid/grid.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "ostrel_frame.h"
#include "pellor/pellor.h"

// Lets the user edit the current record of one object and writes it back as a unit.
// CDlgEditDbAttributes runs the modal dialog on a record_dialog that lives on its stack. On
// opening, fill reads each field into a grid row and notes position fields that no longer match
// the object; on OK, write_fields checks the typed cells, saves the record and puts the changes
// field by field, restoring it if one is refused. The record must already be current in the
// library, since fields are read and written by number alone.
extern "C" int16_t KroObjHeader(int32_t id, object_header* header);

namespace {

constexpr int kGridId = 1002, kHeadingId = 1005, kSkipId = 1006;
enum Col { kNum = 0, kClass, kField, kType, kValue, kCols };

// On failure point is left untouched, and fill then shows the stored positions.
bool reference_point(int32_t id, int32_t point[3]) {
    object_header h{};
    if (KroObjHeader(id, &h) != KRO_OK) return false;
    point[0] = h.pos_x;
    point[1] = h.pos_y;
    point[2] = h.pos_z;
    return true;
}

bool position_class(int16_t flag) { return flag == KRO_DB_XPOS || flag == KRO_DB_YPOS || flag == KRO_DB_ZPOS; }

std::string field_text(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Compares text, not numbers: "0100" and "100" count as different, so such a position is rewritten
// on OK.
bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

struct record_dialog {
    int32_t handle = 0;
    // A nonzero skip enables the Skip button; a nonzero key_switch opens key fields for typing and
    // makes the caller's key buffer an output.
    int16_t mode = 0, fields = 0, skip = 0, key_switch = 0;
    int32_t id = 0;
    // key stays empty until write_fields has succeeded.
    std::string heading, key;
    std::vector<int16_t> classes;
    // Position fields whose stored value differs from the object's reference point.
    std::vector<std::pair<int16_t, std::string>> moved;
    krgrid::GridWnd grid;
};

// Meant to run once for a dialog, since each run appends to moved.
void fill(HWND dialog, record_dialog* d) {
    krgrid::GridWnd& g = d->grid;
    g.begin_batch();
    g.set_counts(d->fields + 1, kCols);
    g.set_headers(1, 1);
    static const int widths[kCols] = {24, 36, 120, 36, 300};
    for (int c = 0; c < kCols; ++c) g.set_col_width(c, widths[c]);
    static const char* head[kCols] = {"", "Class", "Field", "Type ", "Value "};
    static const char* tips[kCols] = {"", "Field Class(key,position,symbol,skip)", "Field Name",
                                      "Field Type(C,N,D,L,M,' ')", "Field Value"};
    for (int c = 0; c < kCols; ++c) {
        g.style(0, c).value = head[c];
        g.style(0, c).kind = krgrid::CellKind::Header;
        for (int r = 0; r <= d->fields; ++r) g.style(r, c).tip = tips[c];
    }
    d->classes.assign(d->fields + 1, 0);
    int32_t point[3] = {};
    const bool have_point = reference_point(d->id, point);
    for (int16_t i = 1; i <= d->fields; ++i) {
        KRO_DB_FLD f{};
        // A field the library cannot give shows empty, never a stale buffer.
        if (KroDbGetField(d->handle, 0, i, &f) != KRO_OK) f = KRO_DB_FLD{};
        std::string data = field_text(f.data, sizeof f.data);
        if (position_class(f.flag) && have_point) {
            // Picks 0, 1 or 2 for X, Y or Z, matching the order reference_point fills.
            const int32_t v = point[f.flag == KRO_DB_XPOS ? 0 : f.flag == KRO_DB_YPOS ? 1 : 2];
            const std::string now = std::to_string(v);
            // Shown as the object stands; written only when the user accepts (OK).
            if (!same_ignoring_case(now, data)) {
                data = now;
                // Keeps the plain decimal number for the library, while the cell below shows it
                // formatted by dlg_length_text. The cell's text is therefore never written back.
                d->moved.push_back({i, now});
            }
        }
        d->classes[i] = f.flag;
        const char* cls = f.flag == KRO_DB_SKIP   ? "*"
                          : f.flag == KRO_DB_KEY  ? "Key"
                          : f.flag == KRO_DB_XPOS ? " X "
                          : f.flag == KRO_DB_YPOS ? " Y "
                          : f.flag == KRO_DB_SYM  ? "Sym"
                          : f.flag == KRO_DB_ZPOS ? " Z "
                                                  : " ";
        // The cast to unsigned char matters: toupper is undefined for negative char values.
        const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type[0])));
        g.style(i, kNum).value = std::to_string(i);
        g.style(i, kClass).value = cls;
        g.style(i, kField).value = field_text(f.name, sizeof f.name);
        // strchr also finds the terminating zero, so an empty type needs the second test to show
        // as a blank.
        g.style(i, kType).value = std::strchr("CDLMN", t) != nullptr && t != 0 ? std::string(1, t) : " ";
        krgrid::CellStyle& v = g.style(i, kValue);
        if (position_class(f.flag)) {
            v.value = dlg_length_text(static_cast<int32_t>(std::atol(data.c_str())));
        } else {
            v.value = data;
        }
        // Ordinary, required and macro fields can be typed, and key fields when key_switch is set.
        // Position, symbol and skip fields stay static, and write_fields passes them over by that
        // same cell kind.
        const bool typed = f.flag == 0 || f.flag == KRO_DB_REQ || f.flag == KRO_DB_MACRO ||
                           (f.flag == KRO_DB_KEY && d->key_switch);
        v.kind = typed ? krgrid::CellKind::Edit : krgrid::CellKind::Static;
        v.bold = typed;
        v.max_length = std::max<int>(f.maxlen, 0);
    }
    g.end_batch();
    (void)dialog;
}

// OK: every typed field is checked first; only when all pass are the changed values (and
// the positions refreshed at opening) written, so a refused field leaves the record as it
// was. A write the library refuses puts the record back and keeps the dialog.
bool write_fields(record_dialog* d) {
    std::vector<std::pair<int16_t, std::string>> writes;
    // Collected locally and handed to d->key only at the end, so a refused write does not change
    // the key reported.
    std::string key = d->key;
    for (int16_t i = 1; i <= d->fields; ++i) {
        const krgrid::CellStyle& cell = d->grid.style(i, kValue);
        if (cell.kind != krgrid::CellKind::Edit) continue;
        const std::string text = cell.value;
        KRO_DB_FLD f{};
        // A field that cannot be read is neither checked nor written.
        if (KroDbGetField(d->handle, 0, i, &f) != KRO_OK) continue;
        const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type[0])));
        // Only the characters are tested, not their arrangement: "-12.5" passes, "1,5" is refused
        // at the comma. An empty text passes.
        if (t == 'N' || t == 'L') {
            for (char ch : text) {
                if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != ' ' && ch != '-' && ch != '.') {
                    char message[128];
                    std::snprintf(message, sizeof message, "Error in Field: %d %s", i, text.c_str());
                    KroPutErrorMsg(message);
                    // Takes the user to the refused field; nothing has been written yet.
                    d->grid.move_to(i, kValue);
                    return false;
                }
            }
        }
        // Compared with the record as it stands now, so untouched fields cause no write.
        if (text != field_text(f.data, sizeof f.data)) writes.push_back({i, text});
        // Taken whether or not the key was changed, so the caller also receives an unchanged key.
        if (f.flag == KRO_DB_KEY) key = text;
    }
    // Positions go before the typed values. Each is inserted at the front, so moved fields 3 and 4
    // are written as 4, then 3. They cannot clash with typed entries, because position cells are
    // static.
    for (const auto& m : d->moved) writes.insert(writes.begin(), m);
    // Has to precede the first write: the restore below relies on it to undo the fields already
    // put.
    PellorSaveRecord(d->handle);
    for (const auto& [i, text] : writes) {
        const int16_t rc = KroDbPutField(d->handle, i, text.c_str());
        if (rc != KRO_OK) {
            // Takes back every earlier write of this attempt. The typed texts and moved stay as
            // they are, so the next OK tries the whole set again.
            PellorRestoreRecord(d->handle);
            char message[160];
            std::snprintf(message, sizeof message, "Error in Field: %d %s", i, text.c_str());
            KroPutErrorMsg(message);
            d->grid.move_to(i, kValue);
            return false;
        }
    }
    d->key = key;
    return true;
}

INT_PTR CALLBACK record_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* d = reinterpret_cast<record_dialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            d = reinterpret_cast<record_dialog*>(lparam);
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            SetDlgItemText(dialog, kHeadingId, ("Database: " + d->heading).c_str());
            SetWindowText(dialog, d->mode == 0 ? "Attribute Assign" : d->mode == 1 ? "Attribute Copy" : "Attribute Edit");
            // Attaching comes before fill, which works on the grid; without a grid the dialog
            // closes at once.
            if (!d->grid.attach(GetDlgItem(dialog, kGridId))) {
                EndDialog(dialog, DLG_FAILED);
                return TRUE;
            }
            fill(dialog, d);
            EnableWindow(GetDlgItem(dialog, kSkipId), d->skip != 0);
            return TRUE;
        case WM_COMMAND:
            if (d == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK:
                    // The order matters: write_fields reads the cells' stored values, so the open
                    // cell must be settled first. If either step fails, the dialog stays open.
                    if (!d->grid.end_edit()) return TRUE;
                    if (!write_fields(d)) return TRUE;
                    EndDialog(dialog, DLG_OK);
                    return TRUE;
                case kSkipId: EndDialog(dialog, DLG_NEXT); return TRUE;
                case IDCANCEL: EndDialog(dialog, DLG_CANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

extern "C" int32_t CDlgEditDbAttributes(int32_t handle, int16_t mode, int16_t fields, int16_t skip,
                                        int16_t key_switch, int32_t id, const char* database,
                                        const char* attribute_database, char* key, HWND parent) {
    if (parent && !IsWindow(parent)) return DLG_FAILED;
    record_dialog d;
    d.handle = handle;
    d.mode = mode;
    // A negative count becomes 0, which leaves just the heading row.
    d.fields = std::max<int16_t>(fields, 0);
    d.skip = skip;
    d.key_switch = key_switch;
    d.id = id;
    d.heading = std::string(database ? database : "") + ":" + (attribute_database ? attribute_database : "");
    const INT_PTR result = DialogBoxParam(ostrel_instance(), MAKEINTRESOURCE(105), parent, record_proc,
                                          reinterpret_cast<LPARAM>(&d));
    int32_t low = static_cast<int32_t>(result & 0xFFFF);
    // Without key_switch the caller's buffer is not touched. With it, any result but OK returns an
    // empty key, so an old one is not mistaken for an answer.
    if (key_switch && key != nullptr) {
        // A key field is at most 40 characters; the caller's buffer holds one.
        const std::string k = low == DLG_OK ? d.key : std::string();
        // Needs a buffer of 41 bytes. A key of 5 characters copies 6 bytes with its zero; one of
        // 50 copies 41, and the next line turns the last of them into the terminator.
        std::memcpy(key, k.c_str(), std::min<size_t>(k.size(), 40) + 1);
        key[std::min<size_t>(k.size(), 40)] = 0;
    }
    // The Skip button's result is renamed for the caller, and a grid that could not be attached
    // counts as a cancel. DLG_FAILED from the window check at the top is returned unchanged.
    if (low == DLG_NEXT) low = DLG_SKIPPED;
    else if (low == DLG_FAILED) low = DLG_CANCEL;
    return low;
}
