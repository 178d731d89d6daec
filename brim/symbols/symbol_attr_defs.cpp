// The definition editor of symbol text attributes and the symbol attributes command.
#include "symbols/symbol_attr_defs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "core/settings_record.h"
#include "display/redraw.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/attribute_display_api.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attr_list.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_dialogs.h"
#include "symbols/symbol_files.h"
#include "text/text_style.h"
#include "win32.h"

namespace {

constexpr int kSymbolName = 1000, kName = 1001, kDescription = 1002, kValue = 1003, kFieldType = 1004, kX = 1005,
              kY = 1006, kRotation = 1007, kPick = 1008, kFont = 1009, kSize = 1010, kJustification = 1011,
              kColour = 1012, kSwatch = 1013, kHidden = 1014, kNotEditable = 1015, kConfirm = 1016, kNotAsked = 1017,
              kPrevious = 1018, kNew = 1019, kNext = 1020, kStore = 1021, kDelete = 1022;
// The font list holds these slots first and the TrueType faces after them, so list line n from 5
// upwards stands for faces[n - 5].
constexpr int kStrokeSlots = 5;

std::string text_of(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

std::string message(int id) { return std::string(get_string(id)); }

// A name without a folder is taken to lie in the active symbol folder. Otherwise the last slash of
// either kind separates the two and belongs to neither: "C:\lib\bolt" gives "C:\lib" and "bolt".
void split(const char* path, std::string* folder, std::string* name) {
    const std::string p = path;
    const size_t slash = p.find_last_of("/\\");
    if (slash == std::string::npos) {
        *folder = sym_active_folder();
        *name = p;
    } else {
        *folder = p.substr(0, slash);
        *name = p.substr(slash + 1);
    }
}

bool whole_number(const std::string& s, long* out) {
    char* end = nullptr;
    // Reads "12", "12  points" and "12 " as 12, and refuses an empty field or "12 mm". The output
    // is written on success alone. A number too large for long is clamped by strtol, and the
    // callers' range tests then refuse it.
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str()) return false;
    while (*end == ' ') ++end;
    // TrueType sizes are shown with their unit after them.
    if (std::strncmp(end, "points", 6) == 0) end += 6;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    *out = v;
    return true;
}

bool length_of(const std::string& s, int32_t* out) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
    // An empty field is refused here and does not reach the conversion.
    return !s.empty() && KroStringtoDbu(buffer, out) == KRO_OK;
}

// ---- The editor --------------------------------------------------------------------

struct editor {
    std::string name;
    // Holds at least one record while the dialog is up, with shown below its size: the handlers
    // index records[shown] without a test, and Delete clears the last record in place for that
    // reason.
    std::vector<KRO_ATTRIBUTE_DISPLAY> records;
    size_t shown = 0;
    bool fresh = false;  // the new-record state: the first record is still to be completed
    // Runs parallel to the font list after the stroke slots. Whatever is added to one must be
    // added to the other at the same place.
    std::vector<std::string> faces;
};

// The way the dialog procedure finds its editor, since the dialog is opened without an init
// parameter. symattr_defs_edit sets it around each opening.
editor* g_editor = nullptr;

KRO_ATTRIBUTE_DISPLAY empty_record() {
    // With all flags zero a new record comes up with hidden, not editable and not asked ticked and
    // confirm clear, because those three boxes show the absence of their bit.
    KRO_ATTRIBUTE_DISPLAY d{};
    d.sCbsize = kSymAttrRecordBytes;
    return d;
}

void enable_buttons(HWND dialog, const editor& e) {
    // Written as shown + 1 because the size is unsigned and subtracting from it could wrap. In the
    // new-record state all four buttons stay off until Store has accepted the first record.
    const bool last = e.shown + 1 >= e.records.size();
    EnableWindow(GetDlgItem(dialog, kPrevious), !e.fresh && e.shown > 0);
    EnableWindow(GetDlgItem(dialog, kNext), !e.fresh && !last);
    EnableWindow(GetDlgItem(dialog, kNew), !e.fresh);
    EnableWindow(GetDlgItem(dialog, kDelete), !e.fresh);
}

void show_size(HWND dialog, int font_index, int32_t size) {
    char text[64];
    // Stroke sizes are lengths in the drawing's units, TrueType sizes whole points. The word after
    // the number is accepted again by whole_number when the field is read back.
    if (font_index < kStrokeSlots)
        KroDbutoString(size, text);
    else
        std::snprintf(text, sizeof text, "%d  points", static_cast<int>(size));
    SetDlgItemText(dialog, kSize, text);
}

void show_record(HWND dialog, editor* e) {
    const KRO_ATTRIBUTE_DISPLAY d = e->records[e->shown];
    SetDlgItemText(dialog, kName, text_of(d.szName, sizeof d.szName).c_str());
    SetDlgItemText(dialog, kDescription, text_of(d.szDescription, sizeof d.szDescription).c_str());
    SetDlgItemText(dialog, kValue, text_of(d.szDefaultValue, sizeof d.szDefaultValue).c_str());
    // Clamped so that a stored type outside 0 to 2 still selects a line of the list.
    SendDlgItemMessage(dialog, kFieldType, CB_SETCURSEL, static_cast<WPARAM>(std::clamp<int>(d.sFieldType, 0, 2)), 0);
    char text[64];
    KroDbutoString(d.wrPosition.x, text);
    SetDlgItemText(dialog, kX, text);
    KroDbutoString(d.wrPosition.y, text);
    SetDlgItemText(dialog, kY, text);
    std::snprintf(text, sizeof text, "%6.2lf", static_cast<double>(d.fRotation));
    SetDlgItemText(dialog, kRotation, text);
    int font = std::clamp<int>(d.sFont, 0, kStrokeSlots - 1);
    // A slot of -1 means a TrueType font known by its face name.
    if (d.sFont == -1) {
        const std::string face = text_of(d.szFaceType, sizeof d.szFaceType);
        auto it = std::find(e->faces.begin(), e->faces.end(), face);
        if (it == e->faces.end()) {
            // A face this machine lacks stays choosable, so that OK keeps it.
            e->faces.push_back(face);
            SendDlgItemMessage(dialog, kFont, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
            // Taken anew because push_back may move the vector's elements and leave the old
            // iterator dangling.
            it = e->faces.end() - 1;
        }
        font = kStrokeSlots + static_cast<int>(it - e->faces.begin());
    }
    SendDlgItemMessage(dialog, kFont, CB_SETCURSEL, static_cast<WPARAM>(font), 0);
    show_size(dialog, font, d.wrSize);
    SendDlgItemMessage(dialog, kJustification, CB_SETCURSEL,
                       static_cast<WPARAM>(std::clamp<int>(d.ssJustification, 0, 2)), 0);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(d.sColor));
    SetDlgItemText(dialog, kColour, text);
    // Three of the four boxes are worded the other way round from their flags; confirm alone is
    // ticked when its bit is set. read_fields returns the boxes as shown, and the flags are turned
    // back when a record is made of them.
    CheckDlgButton(dialog, kHidden, (d.sFlags & kSymAttrShown) ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kNotAsked, (d.sFlags & kSymAttrAsk) ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kNotEditable, (d.sFlags & kSymAttrEditable) ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kConfirm, (d.sFlags & kSymAttrConfirm) ? BST_CHECKED : BST_UNCHECKED);
    enable_buttons(dialog, *e);
}

std::string item(HWND dialog, int id) {
    char text[260] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

int selection(HWND dialog, int id) {
    const LRESULT sel = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // With nothing selected the list answers with a negative value, which is read as the first
    // line.
    return sel < 0 ? 0 : static_cast<int>(sel);
}

symattr_def_fields read_fields(HWND dialog, const editor& e) {
    symattr_def_fields f;
    f.name = item(dialog, kName);
    f.description = item(dialog, kDescription);
    f.value = item(dialog, kValue);
    f.x = item(dialog, kX);
    f.y = item(dialog, kY);
    f.rotation = item(dialog, kRotation);
    f.size = item(dialog, kSize);
    f.colour = item(dialog, kColour);
    f.field_type = selection(dialog, kFieldType);
    const int font = selection(dialog, kFont);
    // The reverse of show_record: a line below kStrokeSlots is the slot itself, any other becomes
    // -1 together with the face name.
    f.font_slot = font < kStrokeSlots ? font : -1;
    if (font >= kStrokeSlots && static_cast<size_t>(font - kStrokeSlots) < e.faces.size())
        f.face = e.faces[static_cast<size_t>(font - kStrokeSlots)];
    f.justification = selection(dialog, kJustification);
    f.hidden = IsDlgButtonChecked(dialog, kHidden) == BST_CHECKED;
    f.not_asked = IsDlgButtonChecked(dialog, kNotAsked) == BST_CHECKED;
    f.not_editable = IsDlgButtonChecked(dialog, kNotEditable) == BST_CHECKED;
    f.confirm = IsDlgButtonChecked(dialog, kConfirm) == BST_CHECKED;
    return f;
}

// The swatch shows the palette colour of the number as typed; a number out of the palette
// leaves it in the dialog's own colour.
INT_PTR swatch_brush(HWND dialog) {
    // Static because the control is painted with the brush after this function has returned it.
    // The previous one is deleted when the next is made, so at most one exists at a time.
    static HBRUSH brush = HBRUSH();
    long colour = -1;
    if (cur_krd == nullptr || !whole_number(item(dialog, kColour), &colour) || colour < 0 || colour > 255) return FALSE;
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(cur_krd->colors[colour]);
    return static_cast<INT_PTR>(brush.v);
}

// The checks of OK and Store: true with the record on show replaced.
bool store_fields(HWND dialog, editor* e) {
    std::vector<KRO_ATTRIBUTE_DISPLAY> others;
    // The record on show is left out, as it would otherwise clash with its own name.
    for (size_t i = 0; i < e->records.size(); ++i)
        if (i != e->shown) others.push_back(e->records[i]);
    KRO_ATTRIBUTE_DISPLAY made{};
    int focus = 0;
    const int refused = symattr_defs_check(read_fields(dialog, *e), e->records[e->shown], others, &made, &focus);
    // The refusal code is also the number of its message string, and focus is the control to
    // correct. A name already in use (1007) gets a second message.
    if (refused != 0) {
        error_box(message(refused).c_str());
        if (refused == 1007) error_box(message(3064).c_str());
        SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    // Replaced only once every check has passed, so a refused entry leaves the stored record as it
    // was. Leaving the new-record state changes which buttons apply; Store refreshes them, while
    // OK closes the dialog.
    e->records[e->shown] = made;
    e->fresh = false;
    return true;
}

// The editor opened by number, with no symbol behind it: one blank record, kept by no one.
editor g_unowned;

INT_PTR CALLBACK symattr_def_dlgproc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Opened by number, the dialog has no editor prepared. The second test is needed because
    // g_editor keeps pointing at g_unowned after such a dialog has closed; the next one then
    // starts from a blank record again.
    if (msg == WM_INITDIALOG && (g_editor == nullptr || g_editor == &g_unowned)) {
        g_unowned = editor{};
        g_unowned.records.push_back(empty_record());
        g_unowned.fresh = true;
        g_editor = &g_unowned;
    }
    editor* e = g_editor;
    // Messages arriving before an editor is set are left to the default handling.
    if (e == nullptr) return FALSE;
    switch (msg) {
        case WM_INITDIALOG: {
            SetDlgItemText(dialog, kSymbolName, e->name.c_str());
            for (int id : {kName, kDescription, kValue}) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 31, 0);
            // The lines must be added in the order of the stored values 0, 1 and 2, as the
            // selected line number is the field type. The same goes for the justifications below.
            for (int m : {1012, 1013, 1015})
                SendDlgItemMessage(dialog, kFieldType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(message(m).c_str()));
            for (int m : {523, 524, 522})
                SendDlgItemMessage(dialog, kJustification, CB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>(message(m).c_str()));
            for (int i = 0; i < kStrokeSlots; ++i) {
                std::string slot = cur_settings != nullptr ? text_of(cur_settings->font_names[i], 260) : "";
                // A slot without a name is listed by its number counted from 1, so the third one
                // appears as "3".
                if (slot.empty()) slot = std::to_string(i + 1);
                SendDlgItemMessage(dialog, kFont, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(slot.c_str()));
            }
            // Fetched at every opening, also when the editor comes back from a pick, because the
            // new dialog starts with an empty font list and faces has to match it.
            e->faces = truetype_families();
            for (const std::string& face : e->faces)
                SendDlgItemMessage(dialog, kFont, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
            show_record(dialog, e);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            // The message comes for the static controls of the dialog in general; just the swatch
            // gets a brush of its own.
            if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) == kSwatch) return swatch_brush(dialog);
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kColour:
                    // Setting the text from show_record raises EN_CHANGE as well, so the swatch
                    // also follows a change of record. Invalidating it makes Windows ask for its
                    // brush again.
                    if (HIWORD(wparam) == EN_CHANGE) InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
                    return TRUE;
                case kFont:
                    // The size field follows the kind of font chosen.
                    if (HIWORD(wparam) == CBN_SELCHANGE) {
                        const KRO_ATTRIBUTE_DISPLAY d = e->records[e->shown];
                        const int font = selection(dialog, kFont);
                        // The stored size is shown as long as the kind of font stays the same. On
                        // a change of kind it would be in the wrong unit, so a TrueType font
                        // starts at 12 points and a stroke font at 0, which symattr_defs_check
                        // refuses until a real length is typed.
                        show_size(dialog, font, font < kStrokeSlots ? (d.sFont >= 0 ? d.wrSize : 0) : (d.sFont < 0 ? d.wrSize : 12));
                    }
                    return TRUE;
                case kPick:
                    // The editor closes while the location is picked and opens again on the
                    // same record, holding what was typed.
                    e->records[e->shown] = symattr_defs_take(read_fields(dialog, *e), e->records[e->shown]);
                    // The button's id is the dialog result, by which symattr_defs_edit knows to
                    // run the pick and open the editor again.
                    EndDialog(dialog, kPick);
                    return TRUE;
                case kPrevious:
                    // The fields are not read on the way: what was typed into this record and not
                    // yet stored is replaced by the neighbour's values.
                    if (e->shown > 0) --e->shown;
                    show_record(dialog, e);
                    return TRUE;
                case kNext:
                    e->shown = e->shown + 1 < e->records.size() ? e->shown + 1 : 0;
                    show_record(dialog, e);
                    return TRUE;
                case kNew: {
                    if (e->records.size() >= kSymAttrMaxDefs) {
                        error_box(message(3140).c_str());
                        return TRUE;
                    }
                    // The new record takes over everything from the last one but its name, which
                    // saves entering font, size and colour again. Store and OK refuse it with its
                    // name still blank.
                    KRO_ATTRIBUTE_DISPLAY d = e->records.back();
                    d.sCbsize = kSymAttrRecordBytes;
                    std::memset(d.szName, 0, sizeof d.szName);
                    e->records.push_back(d);
                    e->shown = e->records.size() - 1;
                    show_record(dialog, e);
                    return TRUE;
                }
                case kStore:
                    if (store_fields(dialog, e)) enable_buttons(dialog, *e);
                    return TRUE;
                case kDelete:
                    if (e->records.size() <= 1) {
                        // The only record is cleared instead of removed, so that records[shown]
                        // stays valid. Its size field becomes 0 too and is set again by
                        // symattr_defs_check.
                        std::memset(&e->records[0], 0, sizeof e->records[0]);
                        e->fresh = true;
                        e->shown = 0;
                    } else {
                        e->records.erase(e->records.begin() + static_cast<ptrdiff_t>(e->shown));
                        // Normally the following record moves into the gap and is shown next.
                        // After deleting the last of three, shown is 2 with two records left, so
                        // it steps back to 1.
                        if (e->shown >= e->records.size()) e->shown = e->records.size() - 1;
                    }
                    show_record(dialog, e);
                    return TRUE;
                case IDOK:
                    // Checks and takes the record on show; a refusal keeps the dialog open.
                    if (store_fields(dialog, e)) EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

// Answers 2 for a symbol with definitions, 1 for one flagged as having a list instead, 0 for
// neither and -99 when the file cannot be opened. A master already in the drawing decides without
// the file being opened, and its id is handed back; otherwise the id is 0.
int symattr_defs_status(const char* path, int dims, object_id* master) {
    if (master != nullptr) *master = 0;
    std::string folder, name;
    split(path, &folder, &name);
    object_header* m = nullptr;
    const int found = dims == 3 ? sym3_find_master(PAGE_SYMBOLS_3D, 0, name.c_str(), &m)
                                : sym_find_master(PAGE_SYMBOLS, 0, name.c_str(), &m);
    if (found == 0 && m != nullptr) {
        if (master != nullptr) *master = m->segid;
        if (m->app_flags & APP_ATTRIBUTES) return 2;
        int16_t list_flag = 0;
        // Copied bytewise because the flag lies at offset 2 of raw object data, which need not be
        // aligned for a direct read.
        std::memcpy(&list_flag, obj_data(m) + 2, 2);
        return list_flag != 0 ? 1 : 0;
    }
    symlib_file f;
    if (symlib_open(folder.c_str(), name.c_str(), dims, &f) != 0) {
        const std::string why = symlib_last_message();
        error_box(why.empty() ? (message(7165)).c_str() : why.c_str());
        return -99;
    }
    return f.block_kind == 2 ? 2 : f.block_kind == 1 ? 1 : 0;
}

int symattr_defs_read(const char* path, object_id master, std::vector<KRO_ATTRIBUTE_DISPLAY>* defs) {
    defs->clear();
    if (master != 0) {
        const int rc = symattr_master_defs(master, nullptr, defs);
        // The code -96 means that the master has no definitions, which for a reader is an empty
        // list and not an error.
        return rc == -96 ? 0 : rc;
    }
    std::string folder, name;
    split(path, &folder, &name);
    symlib_file f;
    if (symlib_open(folder.c_str(), name.c_str(), 2, &f) != 0) return -99;
    // A file without a definition block is likewise a success with an empty list.
    if (f.block_kind != 2 || f.block_start <= 0 || f.header_length <= f.block_start) return 0;
    const size_t start = static_cast<size_t>(f.block_start);
    const size_t bytes = static_cast<size_t>(f.header_length - f.block_start);
    // The lengths come from the file's own header, so they are compared with the bytes really read
    // before anything is copied.
    if (start + bytes > f.bytes.size() || bytes < static_cast<size_t>(kSymAttrHeadBytes)) return -99;
    // The count follows from the block's length, not from the count stored in its head. A header
    // length of 380, as written for two records, leaves 320 bytes after the 60 fixed ones, and 320
    // / 160 gives 2.
    const size_t count = (bytes - kSymAttrHeadBytes) / kSymAttrRecordBytes;
    defs->resize(count);
    if (count > 0) std::memcpy(defs->data(), f.bytes.data() + start + kSymAttrHeadBytes, count * kSymAttrRecordBytes);
    return 0;
}

int symattr_defs_check(const symattr_def_fields& f, const KRO_ATTRIBUTE_DISPLAY& shown,
                       const std::vector<KRO_ATTRIBUTE_DISPLAY>& others, KRO_ATTRIBUTE_DISPLAY* out, int* focus) {
    // Starting from the record on show carries over any member the dialog has no field for. The
    // first check that fails returns its message number and sets focus; out is written at the very
    // end, after all have passed.
    KRO_ATTRIBUTE_DISPLAY d = shown;
    d.sCbsize = kSymAttrRecordBytes;
    // Cut to what the record can hold with a terminator before it is compared, so that two names
    // differing only beyond that point count as the same.
    const std::string name = f.name.substr(0, sizeof d.szName - 1);
    if (name.empty() || name[0] == ' ') {
        *focus = kName;
        return 1006;
    }
    // An unchanged name is not compared with the others, so a record can be stored again without
    // its name being questioned.
    if (name != text_of(shown.szName, sizeof shown.szName)) {
        for (const KRO_ATTRIBUTE_DISPLAY& o : others) {
            const KRO_ATTRIBUTE_DISPLAY other = o;
            if (name == text_of(other.szName, sizeof other.szName)) {
                *focus = kName;
                return 1007;
            }
        }
    }
    // A length or angle left as shown keeps its stored value: the field shows it only to
    // the drawing's precision, and looking at a record must not move its text.
    auto shown_length = [](int32_t v) {
        char text[64];
        KroDbutoString(v, text);
        return std::string(text);
    };
    int32_t x = 0, y = 0;
    if (f.x == shown_length(shown.wrPosition.x)) {
        x = shown.wrPosition.x;
    } else if (!length_of(f.x, &x)) {
        *focus = kX;
        return 1008;
    }
    if (f.y == shown_length(shown.wrPosition.y)) {
        y = shown.wrPosition.y;
    } else if (!length_of(f.y, &y)) {
        *focus = kX;
        return 1008;
    }
    char* end = nullptr;
    const double rotation = std::strtod(f.rotation.c_str(), &end);
    while (end != nullptr && *end == ' ') ++end;
    // Written as a negated range so that "nan", which strtod accepts, is refused too. Both -360
    // and 360 are allowed.
    if (end == f.rotation.c_str() || *end != '\0' || !(rotation >= -360.0 && rotation <= 360.0)) {
        *focus = kRotation;
        return 3084;
    }
    char shown_rotation[64];
    std::snprintf(shown_rotation, sizeof shown_rotation, "%6.2lf", static_cast<double>(shown.fRotation));
    // A stored 33.3333 is shown as " 33.33"; if the field still reads exactly so, 33.3333 is kept
    // and not rounded to 33.33. The format here must match the one in show_record.
    const float angle = f.rotation == shown_rotation ? shown.fRotation : static_cast<float>(rotation);
    int32_t size = 0;
    if (f.font_slot >= 0) {
        // The stored size can be kept only if the record already had a stroke font, since a
        // TrueType record holds points in the same member.
        if (shown.sFont >= 0 && f.size == shown_length(shown.wrSize))
            size = shown.wrSize;
        else if (!length_of(f.size, &size))
            size = 0;
        // A stroke text must be at least 7 database units high. A length that could not be read
        // was set to 0 above and is refused here as well.
        if (size <= 6) {
            *focus = kSize;
            return 1009;
        }
    } else {
        long points = 0;
        if (!whole_number(f.size, &points) || points <= 0 || points > 32767) {
            *focus = kSize;
            return 1009;
        }
        size = static_cast<int32_t>(points);
    }
    long colour = -1;
    if (!whole_number(f.colour, &colour) || colour < 0 || colour > 255) {
        *focus = kColour;
        return 1010;
    }
    const std::string value = f.value.substr(0, sizeof d.szDefaultValue - 1);
    // Tested after the cut, on the text that will really be stored.
    if ((f.field_type == 1 || f.field_type == 2) && !symattr_value_fits(static_cast<int16_t>(f.field_type), value.c_str())) {
        *focus = kValue;
        return 1017;
    }
    // Each text area is cleared before the copy. As the strings were cut to one less than the
    // area, a terminator remains and no rest of a longer old text stays behind.
    std::memset(d.szName, 0, sizeof d.szName);
    std::memcpy(d.szName, name.data(), name.size());
    const std::string description = f.description.substr(0, sizeof d.szDescription - 1);
    std::memset(d.szDescription, 0, sizeof d.szDescription);
    std::memcpy(d.szDescription, description.data(), description.size());
    std::memset(d.szDefaultValue, 0, sizeof d.szDefaultValue);
    std::memcpy(d.szDefaultValue, value.data(), value.size());
    d.sFieldType = static_cast<int16_t>(std::clamp(f.field_type, 0, 2));
    d.wrPosition = KRO_DD_POINT{x, y};
    d.fRotation = angle;
    d.wrSize = size;
    d.sColor = static_cast<int16_t>(colour);
    d.sFont = static_cast<int16_t>(f.font_slot >= 0 ? f.font_slot : -1);
    // A stroke font stores an empty face name, so no face of an earlier TrueType choice lingers in
    // the record.
    const std::string face = f.font_slot >= 0 ? std::string() : f.face.substr(0, sizeof d.szFaceType - 1);
    std::memset(d.szFaceType, 0, sizeof d.szFaceType);
    std::memcpy(d.szFaceType, face.data(), face.size());
    d.ssJustification = static_cast<int16_t>(std::clamp(f.justification, 0, 2));
    // Built up from nothing, so the four boxes alone decide the flags and any other bit of the old
    // record is dropped.
    int16_t flags = 0;
    if (!f.hidden) flags |= kSymAttrShown;
    if (!f.not_asked) flags |= kSymAttrAsk;
    if (!f.not_editable) flags |= kSymAttrEditable;
    if (f.confirm) flags |= kSymAttrConfirm;
    d.sFlags = flags;
    *out = d;
    return 0;
}

KRO_ATTRIBUTE_DISPLAY symattr_defs_take(const symattr_def_fields& f, const KRO_ATTRIBUTE_DISPLAY& shown) {
    // Unlike symattr_defs_check this refuses nothing, because the user is on the way to a pick and
    // not finished. A position, size, rotation or colour that cannot be read keeps its old value,
    // and the full check follows at Store or OK.
    KRO_ATTRIBUTE_DISPLAY d = shown;
    auto put = [](char* to, size_t size, const std::string& text) {
        std::memset(to, 0, size);
        std::memcpy(to, text.data(), std::min(text.size(), size - 1));
    };
    put(d.szName, sizeof d.szName, f.name);
    put(d.szDescription, sizeof d.szDescription, f.description);
    put(d.szDefaultValue, sizeof d.szDefaultValue, f.value);
    d.sFieldType = static_cast<int16_t>(std::clamp(f.field_type, 0, 2));
    d.ssJustification = static_cast<int16_t>(std::clamp(f.justification, 0, 2));
    int32_t length = 0;
    char shown_text[64];
    KroDbutoString(shown.wrPosition.x, shown_text);
    // The same rule as in the check: a field still reading as it was shown keeps the exact stored
    // length.
    if (f.x != shown_text && length_of(f.x, &length)) d.wrPosition.x = length;
    KroDbutoString(shown.wrPosition.y, shown_text);
    if (f.y != shown_text && length_of(f.y, &length)) d.wrPosition.y = length;
    std::snprintf(shown_text, sizeof shown_text, "%6.2lf", static_cast<double>(shown.fRotation));
    char* end = nullptr;
    const double rotation = std::strtod(f.rotation.c_str(), &end);
    // Infinity and nan are turned away, as they could not be shown sensibly on return. The range
    // of 360 degrees is left to the later check.
    if (f.rotation != shown_text && end != f.rotation.c_str() && std::isfinite(rotation))
        d.fRotation = static_cast<float>(rotation);
    const bool stroke = f.font_slot >= 0;
    d.sFont = static_cast<int16_t>(stroke ? f.font_slot : -1);
    put(d.szFaceType, sizeof d.szFaceType, stroke ? std::string() : f.face);
    long number = 0;
    if (stroke) {
        KroDbutoString(shown.wrSize, shown_text);
        // When the record had a TrueType font before, the typed size is converted in any case,
        // since the old number was in points and comparing it as a length would mean nothing.
        if ((shown.sFont < 0 || f.size != shown_text) && length_of(f.size, &length)) d.wrSize = length;
    } else if (whole_number(f.size, &number) && number > 0 && number <= 32767) {
        d.wrSize = static_cast<int32_t>(number);
    }
    if (whole_number(f.colour, &number) && number >= 0 && number <= 255) d.sColor = static_cast<int16_t>(number);
    int16_t flags = 0;
    if (!f.hidden) flags |= kSymAttrShown;
    if (!f.not_asked) flags |= kSymAttrAsk;
    if (!f.not_editable) flags |= kSymAttrEditable;
    if (f.confirm) flags |= kSymAttrConfirm;
    d.sFlags = flags;
    return d;
}

int symattr_defs_store_master(object_id master, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
    std::vector<KRO_ATTRIBUTE_DISPLAY> had;
    int rc = symattr_master_defs(master, nullptr, &had);
    if (rc == -96) {
        // A master without definitions gets an empty list first, so that its instances
        // take their values now, as they would at its next load.
        std::vector<object_id> instances = sym_instances_of(master);
        // The master goes in by address, so symattr_defs_apply below works with whatever id the
        // call leaves there.
        rc = symattr_add_record_list(&master, {}, &instances);
    }
    return rc == 0 ? symattr_defs_apply(master, defs) : -99;
}

// Runs the editor on a copy of the definitions; the file and the drawing are touched only after
// OK. Returns 0 when stored, -1 on Cancel and -99 on a failure. The last parameter is not used.
int symattr_defs_edit(const char* path, object_id master, int) {
    editor e;
    std::string folder;
    split(path, &folder, &e.name);
    if (symattr_defs_read(path, master, &e.records) != 0) {
        error_box(message(7165).c_str());
        return -99;
    }
    if (e.records.empty()) {
        e.records.push_back(empty_record());
        e.fresh = true;
    }
    // Put back after each dialog, so that an editor already running when this one is opened finds
    // its own state again.
    editor* outer = g_editor;
    INT_PTR r = kPick;
    // Each turn is one opening of the dialog. The records and the index shown live in e, outside
    // the dialog, which is why it can close for a pick and come back on the same record.
    while (r == kPick) {
        g_editor = &e;
        r = DialogBoxParam(app->host_instance, "SYMBOL_TEXT_ATTR", app->frame_window, &symattr_def_dlgproc, 0);
        g_editor = outer;
        int32_t at[2] = {0, 0};
        // A pick that fails or is broken off leaves the position as it was, and the editor opens
        // again all the same.
        if (r == kPick && symattr_pick_location(folder.c_str(), e.name.c_str(), at, 1, nullptr) == 1) {
            e.records[e.shown].wrPosition = KRO_DD_POINT{at[0], at[1]};
        }
    }
    if (r != IDOK) return -1;
    // The library file is written before the master in the drawing is changed, so a failed write
    // leaves the drawing as it was.
    if (symattr_defs_write_file(folder.c_str(), e.name.c_str(), e.records) != 0) return -99;
    // A master id of 0 means the symbol is not in the drawing, and then the file alone is updated.
    if (master != 0) {
        if (symattr_defs_store_master(master, e.records) != 0) return -99;
        if (cur_krd != nullptr) cur_krd->modified = 1;
        redraw_views(1);
    }
    return 0;
}

bool symattr_choose_file(int dims, std::string* chosen) {
    // One folder each for 2D and 3D, remembered as long as the program runs. The first use starts
    // in the active symbol folder.
    static char last_folder[2][kPathSize];
    char* start = last_folder[dims == 3 ? 1 : 0];
    if (start[0] == '\0') std::snprintf(start, kPathSize, "%s", sym_active_folder());
    std::string filter, pattern, def_ext;
    // These strings and the title have to outlive the dialog call, because the OPENFILENAME holds
    // plain pointers into them.
    sym_dialog_filter(dims, &filter, &pattern, &def_ext);
    const std::string title = message(1236);
    char path[kPathSize] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = start;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = def_ext.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileName(&ofn)) return false;
    std::string folder, name;
    split(path, &folder, &name);
    // Reached after a successful choice only, so a cancelled dialog does not change where the next
    // one starts.
    std::snprintf(start, kPathSize, "%s", folder.c_str());
    *chosen = path;
    return true;
}

int32_t sym_attributes_cmd(int16_t id) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    const int dims = id == 2063 ? 3 : 2;
    // Definitions cached from an earlier run of the command are dropped before a new symbol is
    // chosen.
    cur_krd->attr_defs = attr_def_cache{};
    // Comes back to the file dialog after each symbol, so several can be handled in a row.
    // Cancelling the file dialog or a symbol that cannot be opened ends the command.
    for (;;) {
        std::string path;
        if (!symattr_choose_file(dims, &path)) return 0;
        object_id master = 0;
        const int status = symattr_defs_status(path.c_str(), dims, &master);
        if (status == -99) return 0;
        // Existing definitions go to the editor whatever the settings say. A symbol with neither
        // kind goes there when attribute_display is on; otherwise it joins those with status 1 and
        // gets dialog 59, once its definitions have been read.
        if (status == 2 || (status == 0 && cur_settings->attribute_display != 0)) {
            symattr_defs_edit(path.c_str(), master, status);
        } else {
            if (sym_read_attr_defs(path.c_str(), 0) != 0) continue;
            KroLaunchDialogBox(59);
        }
    }
}

namespace {
// The definition editor as macros open it by number.
const dialog_number_fill dialog_60_fill{60, symattr_def_dlgproc};
}  // namespace
