// The dimension setup sheet: the export, the working copy, the controls every page binds
// to the record in the same way, and the General page.
//
// Each page loads its values from the working copy whenever it is shown and writes them
// back when it is left (or OK is pressed on it), so several pages may show one field and
// the page left last decides. A box is checked when it loses the focus; a refused box
// keeps the focus and leaves the page's value as it was. The caller's record changes
// only on OK: Save File writes the working copy, Load File reads into it, and a marker
// symbol picked from a folder is loaded into the drawing only when the sheet is accepted.
#include "dim_setup_sheet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "ostrel_frame.h"
#include "ostrel_sheet.h"

extern "C" int16_t KroGetPaths(char* buffer, int16_t kind, int16_t index);

// The working copy all the pages share. CDlgDimensionSetup fills it from the caller's record and
// copies it back on OK. It is a single global, so one sheet can run at a time.
dim_setup_record dim_work;
dim_setup_record* dim_caller_record = nullptr;
// Drawing points in one unit, read anew for each sheet; also the largest denominator accepted as
// an accuracy.
int32_t dim_units_per_unit = 1;
// The drawing height that counts as 100 in the points box: points per unit times the drawing
// scale.
double dim_point_factor = 1.0;
// Nonzero while dim_refuse shows its message and moves the focus; dim_check_wanted then says no.
int16_t dim_check_busy = 0;

namespace {

constexpr int kLayerBox = 2111, kLayerList = 2110, kColourBox = 2112, kSwatch = 2114, kWeightBox = 2115;
// 2189 and 2190 are unit radios on the Text page. There is no clash, because dim_general_command
// sees only the General page's messages.
constexpr int kStyleBox = 2118, kStyleList = 2119, kSymbolBox = 2116, kBrowse = 2117, kLoadFile = 2189,
              kSaveFile = 2190;
constexpr const char* kColourByLayer = "color is assigned by the layer and can not be changed";
constexpr const char* kBadSymbol = "Entered symbol name is invalid, Please correct";
constexpr const char* kTextOff = "Can not set text placement while text is turned off.";

// The folder a marker symbol was browsed from, loaded from there when the sheet is
// accepted with that name; empty for a name found where markers are looked for.
std::string marker_folder, marker_from_folder;
// Owned here. The system paints with the brush after the colour message has returned, so it lives
// until paint_swatch replaces it or the sheet ends.
HBRUSH swatch_brush = HBRUSH();

// Null for a control without a row, such as a list or a box that its page handles itself.
const dim_binding* binding_of(const dim_page& p, int id) {
    for (int i = 0; i < p.count; ++i)
        if (p.bindings[i].id == id) return &p.bindings[i];
    return nullptr;
}

int16_t* i16(dim_setup_record& r, uint16_t offset) { return reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&r) + offset); }
int32_t* i32(dim_setup_record& r, uint16_t offset) { return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&r) + offset); }
char* text_field(dim_setup_record& r, uint16_t offset) { return reinterpret_cast<char*>(&r) + offset; }

// Copied byte by byte, so the offset needs no particular alignment and the field's declared type
// does not matter. The offset is not checked: kDimChoice must be caught before a call.
int16_t get16(dim_setup_record& r, uint16_t offset) {
    int16_t v;
    std::memcpy(&v, i16(r, offset), 2);
    return v;
}
void put16(dim_setup_record& r, uint16_t offset, int16_t v) { std::memcpy(i16(r, offset), &v, 2); }
double get_double(dim_setup_record& r, uint16_t offset) {
    double v;
    std::memcpy(&v, text_field(r, offset), 8);
    return v;
}
void put_double(dim_setup_record& r, uint16_t offset, double v) { std::memcpy(text_field(r, offset), &v, 8); }

// The one real control whose field is 16 bits wide. Treated like the others, it would read and
// write 8 bytes and run into the fields after it.
constexpr uint16_t kSpacing = offsetof(dim_setup_record, spacing_factor);

// A real field's value; the character spacing is kept in ten-thousandths.
double real_of(dim_setup_record& r, uint16_t offset) {
    // A stored 12500 is shown as 1.25.
    if (offset == kSpacing) return r.spacing_factor * 0.0001;
    return get_double(r, offset);
}
// The way back from real_of: 1.25 is stored as 12500. The limit of 3 in kText gives 30000 at most,
// which fits the unsigned 16 bits; a higher limit would have to stay below 6.5536.
void put_real(dim_setup_record& r, uint16_t offset, double v) {
    if (offset == kSpacing) {
        r.spacing_factor = static_cast<uint16_t>(v * 10000.0);
        return;
    }
    put_double(r, offset, v);
}

// Fifteen digits show 0.1 as "0.1" and not with the tail of its binary form, and print whole
// numbers without a decimal point.
std::string number_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

// ---- Shared by the pages --------------------------------------------------------------

dim_page* dim_page_of(HWND page) { return reinterpret_cast<dim_page*>(GetWindowLongPtr(page, DWLP_USER)); }

// Reads at most 79 characters; a longer text is cut there.
std::string dim_box_text(HWND page, int id) {
    char text[80] = {};
    GetDlgItemText(page, id, text, sizeof text);
    return text;
}

void dim_refuse(HWND page, int id, const char* message) {
    // The message and the change of focus can each make a box lose the focus. Without the flag
    // that would start another check, and another message, from inside this one.
    dim_check_busy = 1;
    KroPutErrorMsg(message);
    HWND box = GetDlgItem(page, id);
    SetFocus(box);
    // The whole text is selected, so typing replaces the refused value.
    SendMessage(box, EM_SETSEL, 0, -1);
    dim_check_busy = 0;
}

bool dim_check_wanted(HWND page) {
    (void)page;
    // Focus changes made by dim_refuse itself are not the user leaving a box.
    if (dim_check_busy) return false;
    HWND to = GetFocus();
    // Leaving for another program, or for Cancel, checks nothing.
    return to && GetDlgCtrlID(to) != IDCANCEL;
}

// Reads a whole text as one number, with blanks allowed around it. On failure *value is left
// alone.
bool dim_read_double(const std::string& text, double* value) {
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    if (*s == 0) return false;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    // Refuses a text with no number at its start, one out of range, and the words "inf" and "nan",
    // which strtod accepts.
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // "1.5 " passes, "1.5x" does not.
    if (*end != 0) return false;
    *value = v;
    return true;
}

bool dim_read_whole(const std::string& text, long* value) {
    int32_t v = 0;
    if (!dlg_read_integer(text.c_str(), &v)) return false;
    *value = v;
    return true;
}

// Takes the whole working copy into the page. Numbers then live in p.m, while lengths, suffixes
// and prefixes live in p.texts as text; p.m keeps the loaded lengths for dim_page_store to compare
// with. Texts without a binding are lost here, so a page that has some must set them afterwards.
void dim_page_load(dim_page& p) {
    p.m = dim_work;
    p.texts.clear();
    for (int i = 0; i < p.count; ++i) {
        const dim_binding& b = p.bindings[i];
        switch (b.kind) {
            case dim_ctl::length:
            case dim_ctl::tolerance: {
                int32_t v;
                std::memcpy(&v, i32(p.m, b.offset), 4);
                p.texts[b.id] = dlg_length_text(v);
                break;
            }
            // A suffix that fills its 20 characters is read correctly even with no zero after it.
            case dim_ctl::suffix: p.texts[b.id] = std::string(text_field(p.m, b.offset), strnlen(text_field(p.m, b.offset), 20)); break;
            case dim_ctl::prefix: {
                // A prefix is one character, and a zero means none and shows as an empty box.
                const char c = *text_field(p.m, b.offset);
                p.texts[b.id] = c ? std::string(1, c) : std::string();
                break;
            }
            default: break;
        }
    }
    p.text_off = p.m.internal_pos == 0;
    p.choice = -1;
    if (p.kind == kDimOrdinate) {
        // internal_rot 5 comes before the alignment: with 5 and an alignment of 9 the choice is 5,
        // with 7 and 9 it is 9. With neither 5 nor an alignment of 9 or 10 the choice stays -1 and
        // no button is checked.
        if (p.m.internal_rot == 5) {
            p.choice = 5;
        } else if (p.m.ord_text_align == 9 || p.m.ord_text_align == 10) {
            p.choice = p.m.ord_text_align;
        }
    } else if (p.kind == kDimOther) {
        // Here text that is turned off comes before both the rotation and the alignment.
        if (p.m.internal_pos == 0) {
            p.choice = 0;
        } else if (p.m.internal_rot == 5) {
            p.choice = 5;
        } else if (p.m.ord_text_align == 10 || p.m.ord_text_align == 9) {
            p.choice = p.m.ord_text_align;
        }
    }
}

// Sets all the buttons from the page's values and not from their present state, so after a click
// it also clears the other buttons of the same field.
void dim_page_show_radios(HWND page, dim_page& p) {
    for (int i = 0; i < p.count; ++i) {
        const dim_binding& b = p.bindings[i];
        bool on = false;
        switch (b.kind) {
            case dim_ctl::radio:
            case dim_ctl::placement:
                // kDimChoice is a mark and not an offset, so it must be told apart before get16 is
                // reached.
                on = (b.offset == kDimChoice ? p.choice : get16(p.m, b.offset)) == b.value;
                break;
            // A nonzero value is a bit mask: a field of 5 shows the box for 4 checked and the one
            // for 2 unchecked.
            case dim_ctl::check: on = b.value ? (get16(p.m, b.offset) & b.value) != 0 : get16(p.m, b.offset) != 0; break;
            case dim_ctl::off: on = p.text_off; break;
            default: continue;
        }
        CheckDlgButton(page, b.id, on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Fills the boxes from the page, lengths and texts from p.texts and numbers from p.m. The texts
// must therefore have been loaded.
void dim_page_show(HWND page, dim_page& p) {
    for (int i = 0; i < p.count; ++i) {
        const dim_binding& b = p.bindings[i];
        switch (b.kind) {
            case dim_ctl::length:
            case dim_ctl::tolerance:
            case dim_ctl::suffix:
            case dim_ctl::prefix: SetDlgItemText(page, b.id, p.texts[b.id].c_str()); break;
            case dim_ctl::angle:
            case dim_ctl::real: SetDlgItemText(page, b.id, number_text(real_of(p.m, b.offset)).c_str()); break;
            case dim_ctl::whole: SetDlgItemText(page, b.id, std::to_string(get16(p.m, b.offset)).c_str()); break;
            default: break;
        }
    }
    dim_page_show_radios(page, p);
}

// Takes one box into the page, not into the working copy. False means a message was shown and the
// focus put back; a control with no row counts as good.
bool dim_page_check(HWND page, dim_page& p, int id) {
    const dim_binding* b = binding_of(p, id);
    if (b == nullptr) return true;
    const std::string text = dim_box_text(page, id);
    switch (b->kind) {
        case dim_ctl::length:
        case dim_ctl::tolerance: {
            // A text that is no length would be lost when the page is left: refused now.
            int32_t v = 0;
            if (text.empty() || !dlg_read_length(text, &v)) {
                dim_refuse(page, id, b->kind == dim_ctl::tolerance ? "Entered tolerance value is invalid, Please correct"
                                                                   : "Entered length is invalid, Please correct");
                return false;
            }
            // The text is kept and not the number, so that dim_page_store can tell whether the
            // user changed it.
            p.texts[id] = text;
            return true;
        }
        case dim_ctl::angle: {
            double v = 0;
            if (!dim_read_double(text, &v) || v < 0 || v > 360) {
                dim_refuse(page, id, "Entered angle is invalid, Please correct");
                return false;
            }
            put_double(p.m, b->offset, v);
            return true;
        }
        case dim_ctl::whole: {
            long v = 0;
            // Both bounds are inclusive: a line weight may be 0 or 127. The tables keep them
            // within 16 bits, which the cast below relies on.
            if (!dim_read_whole(text, &v) || v < b->low || v > b->high) {
                dim_refuse(page, id, b->message);
                return false;
            }
            put16(p.m, b->offset, static_cast<int16_t>(v));
            return true;
        }
        case dim_ctl::real: {
            double v = 0;
            // A high bound below the low one switches the upper test off. marker_scale with its
            // high of -1 takes 5000, while toler_text_size with a high of 10 refuses 10.5.
            if (!dim_read_double(text, &v) || v < b->low || (b->high >= b->low && v > b->high)) {
                dim_refuse(page, id, b->message);
                return false;
            }
            put_real(p.m, b->offset, v);
            return true;
        }
        case dim_ctl::suffix: p.texts[id] = text.substr(0, 20); return true;
        case dim_ctl::prefix:
            // Cleared before the test, so after a refusal the page holds an empty prefix, unlike
            // the other kinds, which keep their last value.
            p.texts[id].clear();
            if (text.size() > 1) {
                dim_refuse(page, id, "Only 1 character allowed for prefix, Please correct");
                return false;
            }
            p.texts[id] = text;
            return true;
        default: return true;
    }
}

// Puts a click into the page. False means the control has no row, is of a kind that clicks do not
// change, or is a placement while text is turned off.
bool dim_page_click(HWND page, dim_page& p, int id) {
    const dim_binding* b = binding_of(p, id);
    if (b == nullptr) return false;
    const bool checked = IsDlgButtonChecked(page, id) == BST_CHECKED;
    switch (b->kind) {
        case dim_ctl::placement:
            if (p.text_off) {
                KroPutErrorMsg(kTextOff);
                // The button may already show itself as checked, so the old state is drawn again.
                dim_page_show_radios(page, p);
                return false;
            }
            [[fallthrough]];
        case dim_ctl::radio:
            if (b->offset == kDimChoice)
                p.choice = b->value;
            else
                put16(p.m, b->offset, b->value);
            // Several buttons can share one field or the choice, so they are all set again and not
            // just the one clicked.
            dim_page_show_radios(page, p);
            return true;
        case dim_ctl::check: {
            const int16_t old = get16(p.m, b->offset);
            // With a mask only its own bit changes: from 5, unchecking 4 leaves 1 and checking 2
            // gives 7. With a value of 0 the field becomes plainly 0 or 1.
            put16(p.m, b->offset, b->value ? static_cast<int16_t>(checked ? old | b->value : old & ~b->value) : checked);
            return true;
        }
        // Only the flag changes. The placement in p.m is kept, so turning text back on before the
        // page is left brings it back.
        case dim_ctl::off: p.text_off = checked; return true;
        default: return false;
    }
}

// Writes only the fields this page has rows for, although p.m is a whole record. Copying p.m back
// would undo what other pages have stored since it was loaded.
void dim_page_store(dim_page& p) {
    for (int i = 0; i < p.count; ++i) {
        const dim_binding& b = p.bindings[i];
        switch (b.kind) {
            case dim_ctl::radio:
            case dim_ctl::placement:
            case dim_ctl::check:
            case dim_ctl::whole:
                // Buttons that share a field write the same value several times. Choice rows have
                // no field and are dealt with at the end.
                if (b.offset != kDimChoice) put16(dim_work, b.offset, get16(p.m, b.offset));
                break;
            case dim_ctl::angle:
            case dim_ctl::real: put_real(dim_work, b.offset, real_of(p.m, b.offset)); break;
            case dim_ctl::length:
            case dim_ctl::tolerance: {
                // The box shows the length in the drawing's display units, which may round it
                // (a text size of 14 units is 0" in feet and inches): a text left as it was
                // shown keeps the stored length.
                int32_t v = 0;
                std::memcpy(&v, i32(p.m, b.offset), 4);
                // The comparison has to come first, because a successful read replaces the loaded
                // length in v. A text that cannot be read also leaves the stored length as it was.
                if (p.texts[b.id] != dlg_length_text(v) && dlg_read_length(p.texts[b.id], &v))
                    std::memcpy(i32(dim_work, b.offset), &v, 4);
                break;
            }
            case dim_ctl::suffix: {
                char* field = text_field(dim_work, b.offset);
                // Twenty characters and a zero; clearing all of them removes the tail of a longer
                // suffix.
                std::memset(field, 0, 21);
                std::memcpy(field, p.texts[b.id].data(), std::min<size_t>(p.texts[b.id].size(), 20));
                break;
            }
            case dim_ctl::prefix: *text_field(dim_work, b.offset) = p.texts[b.id].empty() ? 0 : p.texts[b.id][0]; break;
            case dim_ctl::off: break;
        }
    }
    // Pages without the text-off button, such as General and Text, must not touch internal_pos at
    // the end.
    bool has_off = false;
    for (int i = 0; i < p.count; ++i) has_off = has_off || p.bindings[i].kind == dim_ctl::off;
    if (p.kind == kDimOrdinate) {
        // 0 means text off. If it was off when the page was loaded and is now on, there is no
        // earlier placement to return to, so 1 is used; any other placement is kept.
        dim_work.internal_pos = p.text_off ? 0 : p.m.internal_pos == 0 ? 1 : p.m.internal_pos;
        if (p.choice == 5) {
            dim_work.internal_rot = 5;
        } else if (dim_work.internal_rot == 5) {
            // Another choice cannot leave internal_rot at 5, or dim_page_load would pick 5 again
            // the next time the page is shown.
            dim_work.internal_rot = 7;
        }
        if (p.choice == 9 || p.choice == 10) dim_work.ord_text_align = p.choice;
        return;
    }
    if (p.kind == kDimOther) {
        if (p.choice == 5) {
            dim_work.internal_rot = 5;
        } else if (p.choice == 9 || p.choice == 10) {
            dim_work.ord_text_align = p.choice;
            // Overrides what the placement rows wrote above, so that the next load finds the
            // alignment and not the 5.
            dim_work.internal_rot = 7;
        }
    }
    // Comes after the loop, which has already written internal_pos from p.m; the text-off flag
    // must win over that value.
    if (has_off) dim_work.internal_pos = p.text_off ? 0 : p.m.internal_pos != 0 ? p.m.internal_pos : 1;
}

bool dim_page_leave(HWND page, LPARAM param) {
    // OK asks every page made; only the one shown has not been left already.
    if (!IsWindowVisible(page)) return true;
    // The parameter is the page pointer given to the sheet in CDlgDimensionSetup. Save File calls
    // this too, to bring the working copy up to date.
    return reinterpret_cast<dim_page*>(param)->OnKillActive(page) != FALSE;
}

// The symbol is kept as text on the page with no binding, so it is stored separately. All 12
// characters may be used, with no zero after them.
void dim_general_store(dim_page& p) {
    std::memset(dim_work.marker_symbol, 0, sizeof dim_work.marker_symbol);
    std::memcpy(dim_work.marker_symbol, p.texts[kSymbolBox].data(), std::min<size_t>(p.texts[kSymbolBox].size(), 12));
}

// ---- The General page -----------------------------------------------------------------

namespace {

// Erasing makes the control ask for its colour again, and paint_swatch reads it from p.m, so the
// new colour must be set before this is called.
void swatch_repaint(HWND page) { InvalidateRect(GetDlgItem(page, kSwatch), nullptr, TRUE); }

void general_show(HWND page, dim_page& p) {
    dim_page_show(page, p);
    SetDlgItemText(page, kSymbolBox, p.texts[kSymbolBox].c_str());
    // Layers count from 1 and rows from 0: layer 1 is row 0, layer 255 is row 254. Line styles
    // count from 0 and need no shift.
    SendDlgItemMessage(page, kLayerList, CB_SETCURSEL, p.m.dimens_layer - 1, 0);
    SendDlgItemMessage(page, kStyleList, CB_SETCURSEL, p.m.dim_line_style, 0);
    swatch_repaint(page);
}

// The page's values from the working copy; the layer's own colour wins unless the
// record is taken as it is (after Load File).
void general_load(dim_page& p, bool layer_rule) {
    // Must come first, since it clears the texts and with them the symbol name.
    dim_page_load(p);
    p.texts[kSymbolBox] = std::string(p.m.marker_symbol, strnlen(p.m.marker_symbol, 12));
    const int16_t colour = dim_layer_assigned_colour(p.m.dimens_layer);
    // A value above 0 means the layer has a colour of its own. It goes into the page only, and
    // reaches the working copy when the page is stored.
    if (layer_rule && colour > 0) p.m.dimens_color = colour;
}

// The common step for a typed layer and one picked from the list. The layer box is left to the
// caller, and a layer without a colour of its own keeps the present one.
void layer_chosen(HWND page, dim_page& p, int16_t layer) {
    p.m.dimens_layer = layer;
    SendDlgItemMessage(page, kLayerList, CB_SETCURSEL, layer - 1, 0);
    const int16_t colour = dim_layer_assigned_colour(layer);
    if (colour > 0) {
        p.m.dimens_color = colour;
        SetDlgItemText(page, kColourBox, std::to_string(colour).c_str());
        swatch_repaint(page);
    }
}

bool check_layer(HWND page, dim_page& p) {
    long v = 0;
    if (!dim_read_whole(dim_box_text(page, kLayerBox), &v) || v < 1 || v > 255) {
        dim_refuse(page, kLayerBox, "Entered layer number is invalid, Please correct");
        return false;
    }
    // An unchanged number does nothing. Passing through the box after Load File thus keeps the
    // colour from the file, even if the layer assigns another.
    if (v != p.m.dimens_layer) layer_chosen(page, p, static_cast<int16_t>(v));
    return true;
}

bool check_colour(HWND page, dim_page& p) {
    long v = 0;
    if (!dim_read_whole(dim_box_text(page, kColourBox), &v) || v < 1 || v > 255) {
        dim_refuse(page, kColourBox, "Entered color number is invalid, Please correct");
        return false;
    }
    // Tested before the layer rule, so that leaving the box untouched brings up no message.
    if (v == p.m.dimens_color) return true;
    if (dim_layer_assigned_colour(p.m.dimens_layer) > 0) {
        KroPutErrorMsg(kColourByLayer);
        // The box gets its old colour back and is not held, since no other number could be
        // accepted while the layer decides.
        SetDlgItemText(page, kColourBox, std::to_string(p.m.dimens_color).c_str());
        return false;
    }
    p.m.dimens_color = static_cast<int16_t>(v);
    swatch_repaint(page);
    return true;
}

bool check_style(HWND page, dim_page& p) {
    long v = 0;
    if (!dim_read_whole(dim_box_text(page, kStyleBox), &v) || v < 0 || v > 15) {
        dim_refuse(page, kStyleBox, "Entered line style is invalid, Please correct");
        return false;
    }
    p.m.dim_line_style = static_cast<int16_t>(v);
    SendDlgItemMessage(page, kStyleList, CB_SETCURSEL, v, 0);
    return true;
}

// Folder, name and extension of a typed or chosen path.
void split_path(const std::string& path, std::string* folder, std::string* name) {
    // Takes either kind of slash: "sym/ARROW.SYM" gives the folder "sym" and the name "ARROW", and
    // a bare "ARROW" gives an empty folder.
    const size_t slash = path.find_last_of("/\\");
    *folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Looked for in the last part only, so a dot in a folder's name is not taken for the start of
    // an extension.
    const size_t dot = base.find_last_of('.');
    *name = dot == std::string::npos ? base : base.substr(0, dot);
}

// The marker name the record keeps: the name and ".SYM" in 12 characters. A longer name
// cannot be kept whole, so it is refused rather than cut into another file's name.
bool marker_name(const std::string& name, std::string* out) {
    // Eight letters and ".SYM" fill the 12 characters exactly, which is why the name is read back
    // with strnlen.
    if (name.empty() || name.size() > 8) return false;
    *out = name + ".SYM";
    return true;
}

bool check_symbol(HWND page, dim_page& p) {
    std::string folder, name, marker;
    split_path(dim_box_text(page, kSymbolBox), &folder, &name);
    // An extension that was typed is dropped and ".SYM" put in its place. Nothing on the page or
    // in the remembered folder changes until the marker has been found.
    if (!marker_name(name, &marker) ||
        !dim_marker_symbol_found(folder.empty() ? nullptr : folder.c_str(), marker.c_str())) {
        dim_refuse(page, kSymbolBox, kBadSymbol);
        return false;
    }
    p.texts[kSymbolBox] = marker;
    marker_folder = folder;
    // A name typed without a folder empties this, so a marker browsed for earlier is no longer
    // loaded on OK.
    marker_from_folder = folder.empty() ? std::string() : marker;
    SetDlgItemText(page, kSymbolBox, marker.c_str());
    return true;
}

void browse_symbol(HWND page, dim_page& p) {
    std::string filter = get_string(1735);
    // The dialog wants pairs of texts, each ended by a zero, with one more zero after the last.
    // The zeros are pushed singly because appending a C string would stop at them.
    filter.push_back('\0');
    filter += get_string(1835);
    filter.push_back('\0');
    filter.push_back('\0');
    char file[260] = {};
    std::snprintf(file, sizeof file, "%s", p.texts[kSymbolBox].c_str());
    char folder[260] = {};
    KroGetPaths(folder, 2, 0);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = page;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "Symbol File";
    ofn.lpstrDefExt = "SYM";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    bool good = false;
    if (GetOpenFileName(&ofn)) {
        std::string chosen_folder, name, marker;
        split_path(file, &chosen_folder, &name);
        if (marker_name(name, &marker)) {
            p.texts[kSymbolBox] = marker;
            good = dim_marker_symbol_found(chosen_folder.c_str(), marker.c_str()) != 0;
            if (good) {
                // Remembered only for a marker that was found there; nothing is loaded into the
                // drawing until OK.
                marker_folder = chosen_folder;
                marker_from_folder = marker;
            }
        }
    }
    SetDlgItemText(page, kSymbolBox, p.texts[kSymbolBox].c_str());
    if (!good) dim_refuse(page, kSymbolBox, "Chosen symbol name is invalid, Please correct");
}

void choose_colour(HWND page, dim_page& p) {
    if (dim_layer_assigned_colour(p.m.dimens_layer) > 0) {
        KroPutErrorMsg(kColourByLayer);
        return;
    }
    int16_t colour = p.m.dimens_color;
    XKroChooseColor(&colour);
    // A result outside 1 to 255 is ignored, and the box is then written with the colour the page
    // already had.
    if (colour >= 1 && colour <= 255) p.m.dimens_color = colour;
    SetDlgItemText(page, kColourBox, std::to_string(p.m.dimens_color).c_str());
    swatch_repaint(page);
}

INT_PTR paint_swatch(HDC dc, dim_page& p) {
    uint8_t r = 0, g = 0, b = 0;
    KroGetRGBColor(p.m.dimens_color, &r, &g, &b);
    // The previous brush can go now, because the control is about to get a new one in its place.
    if (swatch_brush) DeleteObject(swatch_brush);
    swatch_brush = CreateSolidBrush(RGB(r, g, b));
    // The background colour matches the brush, so anything the control draws as text background
    // blends in.
    SetBkColor(dc, RGB(r, g, b));
    return static_cast<INT_PTR>(swatch_brush.v);
}

// Called once for each page window, from dim_general_init. The rows must keep their order, since
// layer and style are worked out from the row index.
void fill_lists(HWND page) {
    for (int layer = 1; layer <= 255; ++layer) {
        // Cleared for each layer, so a name from the one before cannot show up in this row.
        KRO_LAYER l{};
        KroGetLayer(&l, static_cast<int16_t>(layer));
        char row[64];
        std::snprintf(row, sizeof row, "%d - %s", layer, l.name);
        SendDlgItemMessage(page, kLayerList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
    // Sixteen styles, 0 to 15, the same range check_style accepts.
    for (int16_t style = 0; style < 16; ++style) {
        char name[64] = {}, row[96];
        KroGetLSName(name, style);
        std::snprintf(row, sizeof row, "%d - %s", style, name);
        SendDlgItemMessage(page, kStyleList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
}

}  // namespace

bool dim_general_command(HWND page, dim_page& p, int id, int code) {
    if (code == EN_KILLFOCUS) {
        // Answering true also stops dim_page_proc from making the check that is not wanted.
        if (!dim_check_wanted(page)) return true;
        switch (id) {
            case kLayerBox: check_layer(page, p); return true;
            case kColourBox: check_colour(page, p); return true;
            case kStyleBox: check_style(page, p); return true;
            case kSymbolBox: check_symbol(page, p); return true;
            // Boxes with nothing beyond their row, such as the line weight, go on to the shared
            // check.
            default: return false;
        }
    }
    if (id == kLayerList && code == CBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessage(page, kLayerList, CB_GETCURSEL, 0, 0);
        if (sel >= 0) {
            layer_chosen(page, p, static_cast<int16_t>(sel + 1));
            // Set here because layer_chosen updates the list and the colour but not the box.
            SetDlgItemText(page, kLayerBox, std::to_string(sel + 1).c_str());
        }
        return true;
    }
    if (id == kStyleList && code == CBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessage(page, kStyleList, CB_GETCURSEL, 0, 0);
        if (sel >= 0) {
            p.m.dim_line_style = static_cast<int16_t>(sel);
            SetDlgItemText(page, kStyleBox, std::to_string(sel).c_str());
        }
        return true;
    }
    // The swatch is a static control and reports its own click code. Radios and other buttons
    // leave by the default below and are handled in dim_page_click.
    if (code != BN_CLICKED && !(id == kSwatch && code == STN_CLICKED)) return false;
    switch (id) {
        case kSwatch: choose_colour(page, p); return true;
        case kBrowse: browse_symbol(page, p); return true;
        case kLoadFile:
            // The file is read into the working copy: the caller's record and the
            // drawing's setup change only when the sheet is accepted.
            if (dim_setup_file_choose(1, &dim_work) == 1) {
                // False keeps the colour read from the file, even if its layer would assign
                // another.
                general_load(p, false);
                // The marker named in the file did not come from the folder browsed before, so it
                // must not be loaded from there on OK.
                marker_from_folder.clear();
                general_show(page, p);
            }
            return true;
        case kSaveFile:
            // The page's edits are still in the page and have to reach the working copy first, or
            // the file would be written without them.
            dim_page_leave(page, reinterpret_cast<LPARAM>(&p));
            dim_setup_file_choose(2, &dim_work);
            return true;
        default: return false;
    }
}

// The lists are filled first, since general_show selects rows in them.
void dim_general_init(HWND page, dim_page& p) {
    fill_lists(page);
    general_load(p, true);
    general_show(page, p);
}

// The layer rule is applied again on each showing. The lists already have their rows and are not
// filled a second time.
void dim_general_activate(HWND page, dim_page& p) {
    general_load(p, true);
    general_show(page, p);
}

INT_PTR dim_general_colour(HWND page, dim_page& p, WPARAM wparam, LPARAM lparam) {
    (void)page;
    HWND control = HWND(static_cast<uint32_t>(lparam));
    // FALSE leaves the other static controls with their default colours.
    if (GetDlgCtrlID(control) != kSwatch) return FALSE;
    return paint_swatch(HDC(static_cast<uint32_t>(wparam)), p);
}

// ---- The export ------------------------------------------------------------------------

int32_t dim_points_from_size(int32_t size, double factor) {
    // A factor of zero or less gives 0 points and avoids the division.
    if (factor <= 0) return 0;
    // Rounds to the nearest point. With a factor of 1200, a size of 144 is 12 points: 144 / 1200 *
    // 100 + 0.5 is 12.5, cut to 12.
    return static_cast<int32_t>(size / factor * 100.0 + 0.5);
}

int32_t dim_size_from_points(int32_t points, double factor) {
    // Adding 50 before the division by 100 rounds to the nearest unit: 12 points at 1200 give
    // 14450 * 0.01, or 144.5, cut to 144.
    return static_cast<int32_t>((points * factor + 50.0) * 0.01);
}

// Runs the sheet on the caller's record. Returns DLG_OK, DLG_CANCEL, DLG_FAILED for a missing
// record or a parent that is no window, or -1 if the pages or the sheet could not be made. The
// record is written only in the first case.
extern "C" int32_t CDlgDimensionSetup(void* setup, HWND parent) {
    if (setup == nullptr || !IsWindow(parent)) return DLG_FAILED;
    dim_caller_record = static_cast<dim_setup_record*>(setup);
    std::memcpy(&dim_work, setup, sizeof dim_work);
    dim_units_per_unit = KroGetPntsPerUnit();
    double scale = 1.0;
    KroGetDwgScale(&scale);
    // Set before the sheet runs, because the Text page converts heights as soon as it is shown.
    dim_point_factor = dim_units_per_unit * scale;
    dim_check_busy = 0;
    // These globals outlast a sheet, so a marker browsed for in an earlier one must be forgotten.
    marker_folder.clear();
    marker_from_folder.clear();
    // The pages are made by their class names, as an add-on's sheet would make them.
    CPropertyPage* pages[7] = {};
    dlg_sheet_page sheet_pages[7];
    bool made = true;
    for (int i = 0; i < 7; ++i) {
        const CRuntimeClass* c = dlg_runtime_class(kDimSetupPageClasses[i]);
        pages[i] = c != nullptr ? c->CreateObject() : nullptr;
        // The array starts out null, so after a break the loop that deletes the pages can still
        // run over all seven.
        if (pages[i] == nullptr) {
            made = false;
            break;
        }
        // The cast to dim_page comes before the number is made, because dim_page_proc and
        // dim_page_leave turn it back into exactly that type.
        sheet_pages[i] = dlg_sheet_page{pages[i]->m_template, pages[i]->m_caption, dim_page_proc,
                                        reinterpret_cast<LPARAM>(static_cast<dim_page*>(pages[i])), dim_page_leave};
    }
    const INT_PTR result = made ? dlg_run_sheet(parent, "DIMSETUP", "Dimension Setup", sheet_pages, 7, 0) : -1;
    // Only after the sheet has ended, since the page windows hold these pointers while it runs.
    for (CPropertyPage* page : pages) delete page;
    if (swatch_brush) {
        DeleteObject(swatch_brush);
        swatch_brush = HBRUSH();
    }
    if (result == -1) return -1;
    if (result != IDOK) return DLG_CANCEL;
    // Past this point the caller has the accepted values. The browsed marker is loaded only if the
    // record still names it; a name typed or read from a file since then makes the two differ.
    std::memcpy(setup, &dim_work, sizeof dim_work);
    // A marker picked from a folder of its own is found later by name once loaded.
    if (!marker_from_folder.empty() &&
        marker_from_folder == std::string(dim_work.marker_symbol, strnlen(dim_work.marker_symbol, 12)))
        dim_marker_symbol_load(marker_folder.c_str(), marker_from_folder.c_str());
    return DLG_OK;
}
