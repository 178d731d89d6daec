// The attribute text dialog (host template "ATTR_TEXT", dialog 2) and the placing of the
// chosen field values as text lines.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "api/api_settings.h"
#include "attributes/attr_view_delete.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "input/point_input.h"
#include "input/prompted.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "pellor/pellor.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "text/text_commands.h"
#include "text/text_settings.h"
#include "text/truetype.h"

namespace {

// Lets the user pick fields of one database record and places their values in the drawing as text.
// attr_text_dialog resets g_run, launches the dialog and copies the chosen field numbers out;
// attr_text_place later fetches those fields again by number and creates one TrueType text or one
// stroke-font text per value. The record must be current on the handle during both calls, because
// fields are fetched by number alone. g_truetype links the two steps: the button pressed in the
// dialog decides how the placing is done.
constexpr int kAvailable = 103, kChosen = 106, kAdd = 104, kRemove = 105, kAddAll = 107;
constexpr int kStroke = 110, kTrueType = 111, kSkip = 119;
// Also the length of the caller's array: attr_text_dialog copies this many bytes into it, so it
// must change together with the 128 in the declarations.
constexpr int kMaxFields = 128;

// What the dialog works on while it runs.
struct text_run {
    int16_t count = 0;
    int32_t handle = 0;
    int32_t id = 0;
    int16_t several = 0;
    // Field numbers in the order chosen, one byte each, so 1 to 255. A zero ends the list, but a
    // full list has no zero, so readers must also stop at kMaxFields.
    uint8_t fields[kMaxFields] = {};
};
text_run g_run;
// Stroke-font (0) or TrueType (1) text: kept for the program's run.
int16_t g_truetype = 0;

bool position_field(int16_t flag) { return flag == KRO_DB_XPOS || flag == KRO_DB_YPOS || flag == KRO_DB_ZPOS; }

// The length is bounded because the data may fill its array without a terminator. A position field
// holds a whole number as text, which is converted for display; text that is no number converts as
// 0.
std::string value_text(const KRO_DB_FLD& f) {
    std::string v(f.data, strnlen(f.data, sizeof f.data));
    if (position_field(f.flag)) {
        char text[64] = {};
        KroDbutoString(static_cast<int32_t>(std::atol(v.c_str())), text);
        v = text;
    }
    return v;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Filling the list also writes to the database: a position field that no longer matches the object
// is updated, whichever button later closes the dialog.
void fill_available(HWND dialog) {
    object_header* h = nullptr;
    const bool have = obj_get(g_run.id, &h) == 0;
    for (int16_t i = 1; i <= g_run.count; ++i) {
        KRO_DB_FLD f{};
        if (KroDbGetField(g_run.handle, 0, i, &f) != KRO_OK) continue;
        // The record shows the object's present position.
        if (position_field(f.flag) && have) {
            const int32_t v = f.flag == KRO_DB_XPOS ? h->pos_x : f.flag == KRO_DB_YPOS ? h->pos_y : h->pos_z;
            char now[32];
            std::snprintf(now, sizeof now, "%ld", static_cast<long>(v));
            // The record is written only when the number differs. The local copy is changed too,
            // so value_text below sees the new number without a second fetch.
            if (strcasecmp(now, f.data) != 0) {
                KroDbPutField(g_run.handle, i, now);
                std::snprintf(f.data, sizeof f.data, "%s", now);
            }
        }
        const std::string v = value_text(f);
        if (v.empty() || blank(v)) continue;
        char line[96];
        // Blank fields are left out, so a line's index says nothing about its field and the number
        // has to travel in the line. Field 7 holding "Steel" becomes "Steel" padded to 40 columns,
        // a tab, then "7" padded to 3.
        std::snprintf(line, sizeof line, "%-40s\t%-3d", v.c_str(), i);
        SendDlgItemMessage(dialog, kAvailable, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
}

std::string line_of(HWND list, int index) {
    const LRESULT n = SendMessage(list, LB_GETTEXTLEN, index, 0);
    if (n < 0) return "";
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence one extra character
    // here, cut off again afterwards.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

void move_line(HWND dialog, int from, int to) {
    HWND source = GetDlgItem(dialog, from), target = GetDlgItem(dialog, to);
    const LRESULT at = SendMessage(source, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) {
        error_box(get_string(2402));
        return;
    }
    // Only the chosen list has a limit, since g_run.fields has one slot per line; moving a line
    // back is not restricted.
    if (to == kChosen && SendMessage(target, LB_GETCOUNT, 0, 0) >= kMaxFields) return;
    const std::string text = line_of(source, static_cast<int>(at));
    SendMessage(target, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(source, LB_DELETESTRING, at, 0);
}

void store_fields(HWND dialog) {
    HWND chosen = GetDlgItem(dialog, kChosen);
    // Clearing first leaves a zero after the last chosen field, which ends the list.
    std::memset(g_run.fields, 0, sizeof g_run.fields);
    const int n = static_cast<int>(SendMessage(chosen, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n && i < kMaxFields; ++i) {
        const std::string text = line_of(chosen, i);
        // The last tab is the one fill_available wrote before the number, so a tab inside the
        // value itself does no harm.
        const size_t tab = text.rfind('\t');
        const int number = tab == std::string::npos ? 0 : std::atoi(text.c_str() + tab + 1);
        g_run.fields[i] = static_cast<uint8_t>(number > 0 && number < 256 ? number : 0);
    }
}

// The values of the fields chosen, in order; an empty value is a single blank.
std::vector<std::string> values_of(int32_t handle, const uint8_t fields[kMaxFields]) {
    std::vector<std::string> values;
    for (int i = 0; i < kMaxFields && fields[i] != 0; ++i) {
        KRO_DB_FLD f{};
        std::string v;
        if (KroDbGetField(handle, 0, fields[i], &f) == KRO_OK) v = value_text(f);
        // A field that is empty or cannot be fetched still gets an entry, so the lines after it
        // keep their places.
        values.push_back(v.empty() ? " " : v);
    }
    return values;
}

}  // namespace

extern "C" INT_PTR CALLBACK AttrTextDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            fill_available(dialog);
            CheckRadioButton(dialog, kStroke, kTrueType, g_truetype ? kTrueType : kStroke);
            // Skip moves on to the next object, so it is offered only when more than one is
            // selected.
            ShowWindow(GetDlgItem(dialog, kSkip), g_run.several ? SW_SHOW : SW_HIDE);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kAdd: move_line(dialog, kAvailable, kChosen); return TRUE;
                case kRemove: move_line(dialog, kChosen, kAvailable); return TRUE;
                case kAddAll: {
                    HWND source = GetDlgItem(dialog, kAvailable);
                    // The limit is tested here as well as in move_line: with a full list move_line
                    // returns without moving anything, and the loop would never end.
                    while (SendMessage(source, LB_GETCOUNT, 0, 0) > 0 &&
                           SendDlgItemMessage(dialog, kChosen, LB_GETCOUNT, 0, 0) < kMaxFields) {
                        SendMessage(source, LB_SETCURSEL, 0, 0);
                        move_line(dialog, kAvailable, kChosen);
                    }
                    return TRUE;
                }
                case kStroke:
                // Takes effect at once, so the choice is kept even when the dialog is then
                // cancelled.
                case kTrueType: g_truetype = LOWORD(wparam) == kTrueType ? 1 : 0; return TRUE;
                case IDOK:
                    // Only OK stores the fields; after Cancel or Skip the list stays all zero, as
                    // attr_text_dialog reset it.
                    store_fields(dialog);
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, 2); return TRUE;
                case kSkip: EndDialog(dialog, kSkip); return TRUE;
                default: return TRUE;
            }
        default: return FALSE;
    }
}

namespace {

// The values as one TrueType text of the current TrueType settings, a line each, placed
// where the user picks its origin: 0 (also after Esc), or -99.
int32_t place_truetype(const std::vector<std::string>& values) {
    constexpr size_t kTextBytes = 32640;
    std::string joined;
    for (const std::string& v : values) {
        // The 2 counts the newline and the final terminator. With 32630 bytes joined, a value of 8
        // still fits (32640) and one of 9 does not; from there on the values are dropped, never
        // cut in the middle.
        if (joined.size() + v.size() + 2 > kTextBytes) break;
        joined += v;
        joined += '\n';
    }
    auto defn = std::make_unique<KRO_TRUETYPE_DEFN>();
    std::memset(defn.get(), 0, sizeof *defn);
    KRO_TRUETYPE_INFO info{};
    KroGetTrueTypeInfo(&info);
    defn->layer = KroGetActLayer();
    defn->color = KroGetCurColor();
    defn->scale_x = defn->scale_y = 1.0;
    defn->rotation = info.rotation;
    defn->hjus = info.hjus;
    defn->vjus = info.vjus;
    defn->texttype = KRO_TRUETYPE_TEXT;
    // One byte less than the array is copied, so the zero from the memset stays as terminator.
    std::memcpy(defn->fontname, info.fontname, sizeof defn->fontname - 1);
    defn->fontsize = info.fontsize;
    defn->fontstyle = info.fontstyle;
    // The extra byte, zeroed by GMEM_ZEROINIT, terminates the text.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, joined.size() + 1);
    if (!text) return -99;
    if (void* p = GlobalLock(text); p != nullptr) {
        std::memcpy(p, joined.data(), joined.size());
        GlobalUnlock(text);
    }
    defn->strhdl = static_cast<int32_t>(text.v);
    int32_t result = -99;
    // The layout has to succeed before the cursor is made from the definition; a failure leaves
    // result at -99 and no point is asked for.
    if (ttext_layout_program(defn.get()) == 0) {
        ttext_make_cursor(*defn);
        KRO_DD_POINT at{0, 0};
        int16_t button = 0, menu = 0;
        const bool picked = KroGetPoint(get_string(3781), &at, &button, &menu) == KRO_OK && button == 1;
        // Removed before the outcome is looked at, so the cursor goes whether or not a point was
        // picked.
        KroDeleteCursor();
        if (!picked) {
            result = 0;
        } else {
            defn->position = at;
            if (KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), defn.get(), static_cast<int16_t>(KRO_TRUE)) !=
                KRO_ERROR)
                result = 0;
        }
    }
    // As the TrueType text command does: a text that could not be made is said so.
    if (result != 0) KroPutErrorMsg(get_string(1323));
    // The definition carries this handle in strhdl, so the block may be freed only after the
    // create call.
    GlobalFree(text);
    return result;
}

}  // namespace

int32_t attr_text_dialog(int16_t count, int32_t handle, uint8_t fields[128], int32_t id, int16_t several) {
    g_run = text_run{};
    g_run.count = count;
    g_run.handle = handle;
    g_run.id = id;
    g_run.several = several;
    // WM_INITDIALOG reads g_run during this call, so the state must be complete before the launch.
    const int32_t result = KroLaunchDialogBox(KRO_DB_ATTR_TEXT);
    std::memcpy(fields, g_run.fields, kMaxFields);
    return result;
}

int32_t attr_text_place(int32_t handle, const uint8_t fields[128], int32_t x, int32_t y) {
    // Refusing an empty list here guarantees at least one value, which at.front() and at.back()
    // below rely on.
    if (fields == nullptr || fields[0] == 0 || cur_krd == nullptr) return 0;
    const std::vector<std::string> values = values_of(handle, fields);
    if (g_truetype) return place_truetype(values);
    KRO_TEXT_INFO info{};
    KroGetTextInfo(&info);
    // Settings a drawing never set take the plain defaults of a text.
    if (info.height < 2) info.height = 2;
    // Written as a negated range so that a NaN, which fails both comparisons, also becomes 1.0.
    if (!(info.width_factor >= 0.5 && info.width_factor <= 3.0)) info.width_factor = 1.0;
    if (info.hjus < 0 || info.hjus > 2) info.hjus = 0;
    if (info.vjus < 2 || info.vjus > 4) info.vjus = 2;
    if (info.font < 0 || info.font > 4) info.font = 0;
    info.slant = static_cast<int16_t>(std::clamp<int>(info.slant, -45, 45));
    // Each line below the one before it, turned with the text.
    const double step = (info.line_spacing + 1.0) * info.height;
    const double angle = info.rotation * M_PI / 180.0;
    std::vector<KRO_DD_POINT> at(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // With height 10 and spacing 1 the step is 20: at rotation 0 the second line lies at (x, y
        // - 20), at 90 degrees at (x + 20, y).
        at[i].x = x + static_cast<int32_t>(std::lround(step * static_cast<double>(i) * std::sin(angle)));
        at[i].y = y - static_cast<int32_t>(std::lround(step * static_cast<double>(i) * std::cos(angle)));
    }
    // The block's middle: half way between the first and the last insertion points.
    const KRO_WORLD_RECT block{std::min(at.front().x, at.back().x), std::max(at.front().y, at.back().y),
                               std::max(at.front().x, at.back().x), std::min(at.front().y, at.back().y)};
    // One group holds all the lines, and each return below has to close it.
    undo_begin_group();
    int32_t px = 0, py = 0;
    int16_t key = 0;
    const std::string prompt = get_string(3033);
    if (gr_getpoint(prompt.c_str(), &px, &py, &key) != 0 || key == 27) {
        undo_end_group();
        return 0;
    }
    // Shifts the block so that its middle lands on the picked point; the starting x and y cancel
    // out apart from rounding. Lines at (100, 200) and (100, 180) have their middle at (100, 190);
    // a pick at (500, 300) gives dx 400 and dy 110, so they go to (500, 310) and (500, 290).
    const int32_t dx = px - (block.left + block.right) / 2, dy = py - (block.top + block.bottom) / 2;
    for (size_t i = 0; i < values.size(); ++i) {
        KRO_TEXT_DEFN d{};
        d.position.x = at[i].x + dx;
        d.position.y = at[i].y + dy;
        d.layer = KroGetActLayer();
        d.color = KroGetCurColor();
        d.height = info.height;
        d.char_sp = info.char_sp;
        d.rotation = info.rotation;
        d.width_factor = info.width_factor;
        d.hjus = info.hjus;
        d.vjus = info.vjus;
        d.font = info.font;
        d.slant = info.slant;
        std::snprintf(d.string, sizeof d.string, "%s", values[i].c_str());
        // Measured after the copy, so the length matches the text even when snprintf had to cut
        // it.
        d.length = static_cast<int16_t>(std::strlen(d.string));
        // Lines created before a failure are not taken back here; they stay in the group that is
        // closed below.
        if (KroObjCreate(KRO_2D_TEXT, &d, KRO_TRUE) == KRO_ERROR) {
            std::string text = get_string(3000);
            text += get_string(308);
            error_box(text.c_str());
            undo_end_group();
            return -99;
        }
    }
    undo_end_group();
    return 0;
}

namespace {
// The launch does not name the dialog procedure; this static entry pairs it with dialog number 2.
const dialog_number_fill text_fill{2, AttrTextDlg};
}  // namespace
