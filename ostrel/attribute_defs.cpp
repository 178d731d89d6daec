// The attribute definitions dialog: a symbol's text attribute definitions in one grid,
// edited in the caller's records. New and Delete end the dialog with a private code; the
// export changes the block and shows the dialog again within the same call.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../outside/grid/grid.h"
#include "attribute_dialogs.h"
#include "lumerk.h"
#include "kro_constants.h"
#include "ostrel_frame.h"

// Shows a symbol's text attribute definitions in a grid and edits them directly in the caller's
// records. CDlgAssignAttributes runs the modal dialog in a loop: the grid checks each cell and
// writes it to its record, the dialog procedure ends with a code, and the loop adds or removes a
// record and shows the dialog again. Placing a row returns to the caller, who may call again to
// continue. The backup taken on the first call outlives such returns, so that Cancel can undo the
// whole sequence. The record block may move when it grows, so its address is read again from the
// set.
extern "C" int16_t KroGetFontName(char* name, int16_t slot);

namespace {

constexpr int kGridId = 2109, kSymbolId = 1009, kNewId = 3;
constexpr int kNotifyPlace = 0x385, kNotifyDelete = 0x386;
constexpr int kTextMax = 31;
// Limits the summed length of the collected font names, each counted with one extra byte.
constexpr size_t kFontListMax = 32000;
// The order is relied on: kD to kC must stay adjacent and in step with the bits arrays in fill and
// cell_click, and the widths, titles and tips in fill are indexed by these values.
enum Col { kNum = 0, kName, kDesc, kDefault, kType, kX, kY, kRot, kD, kP, kE, kC, kFont, kHeight, kJust, kClr, kClrNum, kCols };

// The position of a choice is the number stored in the record, here in sFieldType and below in
// ssJustification, so reordering the texts would change the meaning of existing records.
const char* const kTypeChoices[] = {"AlphaNumeric", "Currency", "Numeric"};
const char* const kJustChoices[] = {"Left", "Right", "Center"};

// The backup of a sequence of calls, taken on its first call.
struct attr_defs_backup {
    std::vector<KRO_ATTRIBUTE_DISPLAY> records;
    int16_t count = 0;
};
// Shared by the process and present only between a first call and the OK, Cancel or failure that
// closes the sequence. A return for placing a row leaves it in place.
std::unique_ptr<attr_defs_backup> g_backup;

// A text field of a caller's record, which may lack its zero.
std::string field_string(const char (&slot)[32]) { return std::string(slot, strnlen(slot, sizeof slot)); }

// Clearing the slot first and copying at most 31 bytes keeps a zero at the end and leaves no
// remains of a longer earlier text.
void copy_text(char (&slot)[32], const std::string& text) {
    std::memset(slot, 0, sizeof slot);
    std::memcpy(slot, text.data(), std::min<size_t>(text.size(), kTextMax));
}

// Every field but the size and the spare word.
void copy_definition(KRO_ATTRIBUTE_DISPLAY* to, const KRO_ATTRIBUTE_DISPLAY& from) {
    // The destination's own two values are saved before the whole-record assignment overwrites
    // them, then put back.
    const int16_t size = to->sCbsize, pad = to->sPad;
    *to = from;
    to->sCbsize = size;
    to->sPad = pad;
}

// The integer a text begins with (after blanks); false for a text without one.
bool leading_integer(const std::string& text, long* out) {
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // No digits consumed or a value too large for long leaves out untouched. Text after the number
    // is ignored, so the height cell's own display, such as \"12  points\", reads back as 12.
    if (end == s || errno == ERANGE) return false;
    *out = v;
    return true;
}

int font_callback(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
    auto* list = reinterpret_cast<std::vector<std::string>*>(data);
    const std::string face = font->lfFaceName;
    size_t length = 0;
    for (const std::string& f : *list) length += f.size() + 1;
    // Returning 1 lets the enumeration go on, so a name that is empty, too long or beyond the
    // total limit is skipped without ending the search for others.
    if (face.empty() || face.size() > 32 || length + face.size() >= kFontListMax) return 1;
    // Windows can report the same family once per character set; only its first appearance is
    // kept.
    for (const std::string& f : *list)
        if (f == face) return 1;
    list->push_back(face);
    return 1;
}

// The five stroke-font slots, then every installed TrueType family.
std::vector<std::string> font_list() {
    std::vector<std::string> list;
    // The slots must come first and take exactly positions 0 to 4: font_index and store_choice
    // treat a position below 5 as a slot number and a higher one as a face name.
    for (int16_t slot = 0; slot < 5; ++slot) {
        char name[64] = {};
        KroGetFontName(name, slot);
        list.emplace_back(name);
    }
    HDC dc = GetDC(HWND());
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &all, font_callback, reinterpret_cast<LPARAM>(&list), 0);
    ReleaseDC(HWND(), dc);
    return list;
}

// The grid edits the caller's array in place and keeps no copy of the records. count, records and
// fonts have to be set before fill, which reads them to build the rows.
class AssignAttrGrid : public krgrid::GridWnd {
public:
    int count = 0;    // rows shown
    int current = 0;  // the record a row action names
    KRO_ATTRIBUTE_DISPLAY* records = nullptr;
    std::vector<std::string> fonts;

    // Rows 0 and 1 are headings, so row 2 is records[0]; callers must rule out r below 2 first.
    KRO_ATTRIBUTE_DISPLAY& record(int r) { return records[r - 2]; }

    // A negative sFont means the font is named by szFaceType. The search starts at 5 to pass over
    // the slots; a face that is not in the list shows as slot 0 while the record keeps its name.
    int font_index(const KRO_ATTRIBUTE_DISPLAY& d) const {
        if (d.sFont >= 0) return d.sFont;
        for (size_t i = 5; i < fonts.size(); ++i)
            if (fonts[i] == field_string(d.szFaceType)) return static_cast<int>(i);
        return 0;
    }

    // The sign of sFont decides how wrSize is read: points for a named face, a drawing length for
    // a slot. This must be called again whenever either field changes.
    void show_height(int r) {
        const KRO_ATTRIBUTE_DISPLAY& d = record(r);
        set_value(r, kHeight, d.sFont < 0 ? std::to_string(d.wrSize) + "  points" : dlg_length_text(d.wrSize));
    }
    void show_colour(int r) {
        const int16_t c = record(r).sColor;
        style(r, kClr).background = dlg_palette_colour(c);
        set_value(r, kClrNum, std::to_string(c));
    }

    void fill() {
        begin_batch();
        // Two heading rows are added to the record count, so three definitions make five rows.
        set_counts(count + 2, kCols);
        set_headers(2, 1);
        static const int widths[kCols] = {24, 80, 100, 80, 80, 60, 60, 50, 18, 18, 18, 18, 90, 70, 60, 24, 30};
        for (int c = 0; c < kCols; ++c) set_col_width(c, widths[c]);
        static const char* top[kCols] = {"", "Attribute definition", "", "", "", "Positioning", "", "",
                                          "Properties", "", "", "", "Text Definition", "", "", "", ""};
        static const char* head[kCols] = {"", "Identifier", "Description", "Defalut value", "Value type",
                                           "X offset", "Y offset", "Rotation", "D", "P", "E", "C",
                                           "Font", "Height", "Justification", "Color", ""};
        static const char* tips[kCols] = {"", "Attribute identifier or name", "Attribute description or prompt",
                                          "Attribute default value", "Attribute type",
                                          "X offset relative to symbol base", "Y offset relative to symbol base",
                                          "Rotation of Text",
                                          "If X display this attribute on drawing, otherwisw hide it",
                                          "If X prompt for user entry of this attribute, other wise always use default",
                                          "If X allow user to edit this attribute",
                                          "If X double check entered value for this attribute", "Font for text",
                                          "Height for text", "Text justification", "Text color",
                                          "Text color number"};
        for (int c = 0; c < kCols; ++c) {
            style(0, c).value = top[c];
            style(0, c).kind = krgrid::CellKind::Header;
            style(1, c).value = head[c];
            style(1, c).kind = krgrid::CellKind::Header;
        }
        // The spans join the group titles over their columns: four for the definition, three for
        // positioning, four for the flags and five for the text. They must be altered together
        // with Col.
        set_span(0, kName, 1, 4);
        set_span(0, kX, 1, 3);
        set_span(0, kD, 1, 4);
        set_span(0, kFont, 1, 5);
        set_span(1, kClr, 1, 2);
        std::vector<std::string> types(std::begin(kTypeChoices), std::end(kTypeChoices));
        std::vector<std::string> justs(std::begin(kJustChoices), std::end(kJustChoices));
        for (int r = 2; r < count + 2; ++r) {
            const KRO_ATTRIBUTE_DISPLAY& d = record(r);
            for (int c = 1; c < kCols; ++c) style(r, c).tip = tips[c];
            style(r, kNum).value = std::to_string(r - 1);
            for (int c : {kName, kDesc, kDefault}) {
                style(r, c).kind = krgrid::CellKind::Edit;
                style(r, c).max_length = kTextMax;
            }
            style(r, kName).value = field_string(d.szName);
            style(r, kDesc).value = field_string(d.szDescription);
            style(r, kDefault).value = field_string(d.szDefaultValue);
            style(r, kType).kind = krgrid::CellKind::ComboBox;
            style(r, kType).choices = types;
            // Combo cells hold the position of the choice as text, not its wording; check_cell
            // turns it back with atoi.
            style(r, kType).value = std::to_string(d.sFieldType);
            style(r, kX).kind = krgrid::CellKind::EditButton;
            style(r, kX).value = dlg_length_text(d.wrPosition.x);
            style(r, kY).kind = krgrid::CellKind::Edit;
            style(r, kY).value = dlg_length_text(d.wrPosition.y);
            style(r, kRot).kind = krgrid::CellKind::Edit;
            style(r, kRot).align = krgrid::Align::Right;
            char rotation[32];
            std::snprintf(rotation, sizeof rotation, "%.7g", d.fRotation);
            style(r, kRot).value = rotation;
            static const int16_t bits[4] = {ATTR_DISPLAY, ATTR_PROMPT, ATTR_EDIT, ATTR_CHECK};
            for (int i = 0; i < 4; ++i) {
                style(r, kD + i).kind = krgrid::CellKind::CheckBox;
                style(r, kD + i).value = (d.sFlags & bits[i]) ? "1" : "0";
            }
            style(r, kFont).kind = krgrid::CellKind::ComboBox;
            style(r, kFont).choices = fonts;
            style(r, kFont).value = std::to_string(font_index(d));
            style(r, kHeight).kind = krgrid::CellKind::Edit;
            show_height(r);
            style(r, kJust).kind = krgrid::CellKind::ComboBox;
            style(r, kJust).choices = justs;
            style(r, kJust).value = std::to_string(d.ssJustification);
            style(r, kClrNum).kind = krgrid::CellKind::EditButton;
            style(r, kClrNum).align = krgrid::Align::Right;
            show_colour(r);
        }
        end_batch();
    }

protected:
    // Returns false so that a check can show the message and reject the entry in one statement.
    bool refuse(const char* message) {
        KroPutErrorMsg(message);
        set_warning_shown();
        return false;
    }

    // current is set before sending because SendMessage runs the dialog procedure at once, and
    // that copies current and ends the dialog before this call returns.
    void notify(int r, int code) {
        current = r - 2;
        SendMessage(GetParent(window()), WM_COMMAND, MAKEWPARAM(kGridId, code), static_cast<LPARAM>(window().v));
    }

    // True accepts the entry and false rejects it. Each case validates before it writes, so a
    // refused text leaves the record as it was. Heading rows are accepted without touching a
    // record.
    bool check_cell(int r, int col, const std::string& text) override {
        if (r < 2) return true;
        KRO_ATTRIBUTE_DISPLAY& d = record(r);
        switch (col) {
            case kName: {
                // Clearing the name is the way to ask for deletion; the record itself is removed
                // later by the loop in CDlgAssignAttributes.
                if (text.empty()) {
                    notify(r, kNotifyDelete);
                    return true;
                }
                // The name is cut to its stored length before comparing, so two long names that
                // differ only after 31 characters count as equal. An unchanged name returns early,
                // otherwise the loop would find the row's own record and refuse it.
                const std::string name = text.substr(0, kTextMax);
                if (name == field_string(d.szName)) return true;
                for (int i = 0; i < count; ++i)
                    if (name == field_string(records[i].szName)) return refuse("Name must be unique, please reenter");
                copy_text(d.szName, name);
                return true;
            }
            case kDesc: copy_text(d.szDescription, text); return true;
            case kDefault: {
                // The allowed characters depend on the type the record has at this moment.
                if (const char* why = attr_value_type_error(d.sFieldType, text)) return refuse(why);
                copy_text(d.szDefaultValue, text);
                return true;
            }
            case kX:
            case kY: {
                int32_t v = 0;
                if (!dlg_read_length(text, &v)) return refuse("Coordinate value is out of range, please reenter");
                // The pointer to member selects x or y, so both columns share one check. The cell
                // is then rewritten in the standard length format.
                d.wrPosition.*(col == kX ? &KRO_DD_POINT::x : &KRO_DD_POINT::y) = v;
                set_value(r, col, dlg_length_text(v));
                return true;
            }
            case kRot: {
                const char* s = text.c_str();
                char* end = nullptr;
                const double a = std::strtod(s, &end);
                while (end != s && (*end == ' ' || *end == '\t')) ++end;
                // The whole text must be one number, with blanks allowed after it. Zero is
                // accepted, 360 is not, and the finite test keeps out the infinities and NaN that
                // strtod can read.
                if (end == s || *end != 0 || !std::isfinite(a) || a < 0 || a >= 360) {
                    return refuse("Angle must be between 0 and 360 degrees, please reenter");
                }
                // Narrowing can round up: 359.99999999 becomes 360 as a float, and the next line
                // brings it down to about 359.99997.
                d.fRotation = static_cast<float>(a);
                // A value just below 360 must not become 360 in single precision.
                if (d.fRotation >= 360.0f) d.fRotation = std::nextafter(360.0f, 0.0f);
                return true;
            }
            case kHeight: {
                // The font decides the unit, as in show_height: a slot takes a drawing length, a
                // named face a whole number of points above zero.
                if (d.sFont >= 0) {
                    int32_t v = 0;
                    if (!dlg_read_length(text, &v)) {
                        return refuse("Text height is out of range, please reenter it in drawing units");
                    }
                    d.wrSize = v;
                } else {
                    long v = 0;
                    if (!leading_integer(text, &v) || v <= 0 || v > INT32_MAX) {
                        return refuse("Text height is out of range, please reenter it in points");
                    }
                    d.wrSize = static_cast<int32_t>(v);
                }
                show_height(r);
                return true;
            }
            case kClrNum: {
                long v = 0;
                if (!leading_integer(text, &v) || v < 1 || v > 255) {
                    return refuse("Color value is out of range, please reenter");
                }
                d.sColor = static_cast<int16_t>(v);
                show_colour(r);
                return true;
            }
            case kType:
            case kJust:
            case kFont: store_choice(r, col, std::atoi(text.c_str())); return true;
            default: return true;
        }
    }

    // An index outside the choices is ignored. With fonts, 0 to 4 is stored as the slot and the
    // face name is cleared; 5 and above stores the name and sets sFont to -1. The height cell is
    // then refreshed because its unit may have changed.
    void store_choice(int r, int col, int index) {
        KRO_ATTRIBUTE_DISPLAY& d = record(r);
        if (col == kType && index >= 0 && index <= 2) d.sFieldType = static_cast<int16_t>(index);
        if (col == kJust && index >= 0 && index <= 2) d.ssJustification = static_cast<int16_t>(index);
        if (col == kFont && index >= 0 && static_cast<size_t>(index) < fonts.size()) {
            if (index > 4) {
                d.sFont = -1;
                copy_text(d.szFaceType, fonts[index]);
            } else {
                d.sFont = static_cast<int16_t>(index);
                std::memset(d.szFaceType, 0, sizeof d.szFaceType);
            }
            show_height(r);
        }
    }

    void cell_click(int r, int col) override {
        // Only the four flag columns act here; the test also keeps col - kD within 0 to 3 for the
        // bits array.
        if (r < 2 || col < kD || col > kC) return;
        static const int16_t bits[4] = {ATTR_DISPLAY, ATTR_PROMPT, ATTR_EDIT, ATTR_CHECK};
        KRO_ATTRIBUTE_DISPLAY& d = record(r);
        // The grid has turned the box over already; the record follows it.
        if (value(r, col) == "1") d.sFlags = static_cast<int16_t>(d.sFlags | bits[col - kD]);
        else d.sFlags = static_cast<int16_t>(d.sFlags & ~bits[col - kD]);
    }

    void cell_button(int r, int col) override {
        if (r < 2) return;
        if (col == kX) {
            notify(r, kNotifyPlace);
            return;
        }
        if (col != kClrNum) return;
        KRO_ATTRIBUTE_DISPLAY& d = record(r);
        // The chooser works on a local copy, so a colour outside 1 to 255 is refused with the
        // record still holding the old one.
        int16_t c = d.sColor;
        XKroChooseColor(&c);
        if (c < 1 || c > 255) {
            refuse("Color value is out of range, please reenter");
            return;
        }
        d.sColor = c;
        show_colour(r);
    }
};

// Carries data between the loop and the dialog procedure. A new one is made for each showing, so
// the grid starts fresh, while the edits survive in the records it points to.
struct assign_dialog {
    int count = 0;
    int current = 0;
    int16_t call_flag = DLG_FIRST_CALL;
    KRO_ATTRIBUTE_DISPLAY* records = nullptr;
    std::string symbol;
    AssignAttrGrid grid;
};

INT_PTR CALLBACK assign_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // This is null until WM_INITDIALOG has stored the pointer. Messages can arrive earlier, which
    // is why WM_COMMAND tests it.
    auto* d = reinterpret_cast<assign_dialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<assign_dialog*>(lparam);
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            AssignAttrGrid& g = d->grid;
            g.count = d->count;
            g.current = d->current;
            g.records = d->records;
            if (!g.attach(GetDlgItem(dialog, kGridId))) {
                EndDialog(dialog, DLG_FAILED);
                return TRUE;
            }
            SetDlgItemText(dialog, kSymbolId, d->symbol.c_str());
            g.fonts = font_list();
            g.fill();
            return TRUE;
        }
        case WM_COMMAND: {
            if (d == nullptr) return FALSE;
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id == kGridId && (code == kNotifyPlace || code == kNotifyDelete)) {
                // The row is copied before the dialog ends because the loop reads d.current once
                // DialogBoxParam has returned.
                d->current = d->grid.current;
                EndDialog(dialog, code == kNotifyPlace ? DLG_ROW_BUTTON : DLG_ROW_DELETE);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            switch (id) {
                case IDOK:
                    // A cell still being edited is checked first; a refusal keeps the dialog.
                    if (!d->grid.end_edit()) return TRUE;
                    d->current = d->grid.current;
                    EndDialog(dialog, DLG_OK);
                    return TRUE;
                case kNewId: {
                    // The edit of the current cell is kept before the rows move.
                    if (!d->grid.end_edit()) return TRUE;
                    const int row = d->grid.current_row();
                    // Turns the grid row into a record index; with no record row selected, -1
                    // tells the loop to append at the end.
                    d->current = row >= 2 ? row - 2 : -1;
                    EndDialog(dialog, DLG_ROW_NEW);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, DLG_CANCEL); return TRUE;
                default: return FALSE;
            }
        }
        default: return FALSE;
    }
}

// Replaces any earlier backup. An empty set is backed up too, with no records, so that restoring
// it brings the count back to 0.
void take_backup(const attr_display_set* set) {
    g_backup = std::make_unique<attr_defs_backup>();
    g_backup->count = set->count;
    if (set->records != nullptr && set->count > 0) g_backup->records.assign(set->records, set->records + set->count);
}

void restore_backup(attr_display_set* set) {
    // The caller must have checked that a backup exists.
    const attr_defs_backup& b = *g_backup;
    // The block may have shrunk below the backed-up count through Delete: grow it back.
    const size_t need = std::max<size_t>(1, b.records.size()) * sizeof(KRO_ATTRIBUTE_DISPLAY);
    HGLOBAL block = GlobalHandle(set->records);
    if (block && GlobalSize(block) < need) {
        // The block is unlocked first so that the reallocation is free to move it. Either way it
        // is locked again and the pointer refreshed; on failure the old block remains valid at its
        // old size.
        GlobalUnlock(block);
        if (HGLOBAL grown = GlobalReAlloc(block, need, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
            set->records = static_cast<KRO_ATTRIBUTE_DISPLAY*>(GlobalLock(grown));
        } else {
            set->records = static_cast<KRO_ATTRIBUTE_DISPLAY*>(GlobalLock(block));
        }
    }
    const size_t room = block ? GlobalSize(GlobalHandle(set->records)) / sizeof(KRO_ATTRIBUTE_DISPLAY) : b.records.size();
    // If the block could not grow, only the records that fit are restored and the count is set to
    // match.
    const size_t n = std::min(room, b.records.size());
    for (size_t i = 0; i < n; ++i) copy_definition(&set->records[i], b.records[i]);
    set->count = static_cast<int16_t>(n);
}

// Grows the block by one record; false when it cannot grow.
bool grow_block(attr_display_set* set, int n) {
    HGLOBAL block = GlobalHandle(set->records);
    if (!block) return false;
    // n is the present number of records, so with 3 the block must hold 4. A block that is already
    // large enough is kept and just locked again.
    const size_t need = static_cast<size_t>(n + 1) * sizeof(KRO_ATTRIBUTE_DISPLAY);
    GlobalUnlock(block);
    HGLOBAL grown = need > GlobalSize(block) ? GlobalReAlloc(block, need, GMEM_MOVEABLE | GMEM_ZEROINIT) : block;
    // The pointer is refreshed even on failure, since the block was unlocked above; callers must
    // not keep an address from before the call.
    set->records = static_cast<KRO_ATTRIBUTE_DISPLAY*>(GlobalLock(grown ? grown : block));
    return grown != HGLOBAL();
}

}  // namespace

const char* attr_value_type_error(int16_t type, const std::string& text) {
    // Types 1 and 2 take their permitted characters from the message table; other types accept any
    // text. get_string returns one shared buffer, so allowed must be used up before the next
    // lookup.
    const char* allowed = type == 1 ? get_string(1014) : type == 2 ? get_string(1016) : nullptr;
    if (allowed == nullptr) return nullptr;
    for (char ch : text)
        if (ch == 0 || std::strchr(allowed, ch) == nullptr) return "Entered Value is wrong type, please reenter";
    return nullptr;
}

// Returns the code that ended the dialog, and for OK or placing a row also sets current to a
// record index if the pointer is given. The records must lie in a global memory block for New to
// work, because growing looks up its handle. The address and count in the set may both have
// changed on return.
extern "C" int32_t CDlgAssignAttributes(attr_display_set* set, const char* symbol, int16_t* current,
                                        int16_t existing, int16_t flag, HWND parent) {
    if (set == nullptr || set->records == nullptr) return DLG_FAILED;
    int n = set->count;
    if (n <= 0 && existing) return DLG_FAILED;
    // Every first call keeps a backup, so that Cancel undoes the edits, New and Delete of
    // a new set as well as of an existing one.
    if (flag == DLG_FIRST_CALL) take_backup(set);
    if (parent && !IsWindow(parent)) {
        if (flag == DLG_FIRST_CALL) g_backup.reset();
        return DLG_FAILED;
    }
    int index = 0;
    int16_t call_flag = DLG_FIRST_CALL;
    for (;;) {
        assign_dialog d;
        // An empty set still shows one row, so the block must have room for one record even when
        // the count is 0.
        d.count = std::max(n, 1);
        d.current = index;
        d.call_flag = call_flag;
        d.records = set->records;
        d.symbol = symbol ? symbol : "";
        const INT_PTR result = DialogBoxParam(ostrel_instance(), MAKEINTRESOURCE(111), parent, assign_proc,
                                              reinterpret_cast<LPARAM>(&d));
        call_flag = DLG_REPEAT_CALL;
        const int32_t low = static_cast<int32_t>(result & 0xFFFF);
        index = d.current;
        // The one row shown for an empty set is its first record once the user named it
        // (or chose to place it): OK, New and the position button keep what was typed.
        if (n == 0 && (low == DLG_OK || low == DLG_ROW_NEW || low == DLG_ROW_BUTTON) &&
            (low == DLG_ROW_BUTTON || set->records[0].szName[0] != '\0')) {
            n = 1;
            set->count = 1;
        }
        if (low == DLG_ROW_DELETE) {
            // Removing the last record of an existing set needs a confirmation and then closes the
            // dialog as OK with a count of 0. For a new set the request just shows the dialog
            // again.
            if (n <= 1) {
                if (!existing) continue;
                if (MessageBox(parent, "Do you want to delete all attributes?", get_string(1149),
                               MB_YESNO | MB_ICONQUESTION) != IDYES) {
                    continue;
                }
                set->count = 0;
                if (current) *current = 0;
                g_backup.reset();
                return DLG_OK;
            }
            if (index >= 0 && index < n) {
                // Closes the gap by moving the later records down: with n = 4 and index = 1 two
                // records move. For the last record the length is 0.
                std::memmove(&set->records[index], &set->records[index + 1],
                             static_cast<size_t>(n - index - 1) * sizeof(KRO_ATTRIBUTE_DISPLAY));
                --n;
                set->count = static_cast<int16_t>(n);
            }
            index = 0;
            continue;
        }
        if (low == DLG_ROW_NEW) {
            // Growing comes before r is taken below, because the block may move. The limit keeps
            // the new count within its int16 field.
            if (n >= INT16_MAX || !grow_block(set, n)) {
                KroPutErrorMsg(get_string(12002));
                continue;
            }
            KRO_ATTRIBUTE_DISPLAY* r = set->records;
            if (index >= 0 && index < n) {
                // The records from index on move up by one, so the selected one now exists twice;
                // the upper copy becomes the new definition, keeping its settings but losing its
                // name. With n = 4 and index = 1 three records move. Without a selection a zeroed
                // record is added at the end.
                std::memmove(&r[index + 1], &r[index], static_cast<size_t>(n - index) * sizeof(KRO_ATTRIBUTE_DISPLAY));
                std::memset(r[index].szName, 0, sizeof r[index].szName);
            } else {
                std::memset(&r[n], 0, sizeof r[n]);
            }
            ++n;
            set->count = static_cast<int16_t>(n);
            continue;
        }
        if (low == DLG_CANCEL || low == DLG_FAILED) {
            // The records were edited in place, so cancelling has to write the backup over them.
            if (g_backup) restore_backup(set);
            g_backup.reset();
            return low;
        }
        if (current) *current = static_cast<int16_t>(index);
        // Any other code reaching this point keeps the backup, so a later repeat call can still
        // cancel back to the state before the first one.
        if (low == DLG_OK) g_backup.reset();
        return low;
    }
}
