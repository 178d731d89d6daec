// The dimension setup sheet: seven pages over one working copy of a dimension setup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "dim_setup_layout.h"
#include "kro_records.h"
#include "ostrel_sheet.h"
#include "win32.h"

// Runs the sheet on the caller's record: 1 OK (the record rewritten from the working
// copy), 2 Cancel (the record untouched), 3 when the parent is no window, -1 when the
// sheet could not be made.
extern "C" int32_t CDlgDimensionSetup(void* setup, HWND parent);

// Services of the core library the sheet calls back.
extern "C" int16_t KroGetLayer(KRO_LAYER* out, int16_t layer);
extern "C" int16_t KroGetLSName(char* name, int16_t slot);
extern "C" int16_t KroGetFontName(char* name, int16_t slot);
extern "C" int16_t KroGetRGBColor(int16_t colour, uint8_t* red, uint8_t* green, uint8_t* blue);
extern "C" void KroGetDwgScale(double* scale);
extern "C" int32_t KroGetPntsPerUnit();
extern "C" int16_t KroGetScaledUnits();
// The layer's assigned colour (0: none); -1 for a layer the drawing has not.
extern "C" int16_t dim_layer_assigned_colour(int16_t layer);
// 1 when `name` is a readable 2D symbol file in `folder`, or (no folder) where markers
// are looked for; nothing is loaded into the drawing.
extern "C" int16_t dim_marker_symbol_found(const char* folder, const char* name);
// Loads a marker symbol from a folder into the drawing: 1, or 0 when it cannot.
extern "C" int16_t dim_marker_symbol_load(const char* folder, const char* name);
// The file chooser of dimension setup files on a record: mode 1 reads the chosen file
// into `setup`, 2 writes `setup` to it; 0 when the user cancels, else the reader's or
// writer's result (0 good).
extern "C" int16_t dim_setup_file_choose(int16_t mode, void* setup);

// ---- Shared by the pages --------------------------------------------------------------

// How a control edits the working copy.
enum class dim_ctl : uint8_t {
    radio,      // stores `value` in the int16 field
    check,      // 0 or 1 in the int16 field
    placement,  // a radio of the text placement: refused while the text is off
    off,        // "Off - No text": internal_pos 0 when checked
    length,     // int32 length, shown in the drawing's units
    tolerance,  // as length, with the tolerance message
    angle,      // double 0..360
    whole,      // int16 in [low, high]
    real,       // double in [low, high] (high below low: no upper bound)
    suffix,     // up to 20 characters, never refused
    prefix,     // one character or none
};

// The offset that names the page's own choice (the ordinate placement, the leader).
inline constexpr uint16_t kDimChoice = 0xFFFF;

struct dim_binding {
    int16_t id;
    dim_ctl kind;
    uint16_t offset;  // of the field in the record
    int16_t value;    // radios: the code stored
    double low, high;
    const char* message;  // shown when the box is refused
};

// A page's own state: the values its controls show, loaded from the working copy each
// time the page is shown and written back when it is left. The plain pages are their
// binding tables; the General and Text pages add their own controls.
struct dim_page : CPropertyPage {
    dim_page(int template_id, const char* caption) : CPropertyPage(template_id, caption) {}
    BOOL OnInitDialog(HWND page) override;
    BOOL OnSetActive(HWND page) override;
    BOOL OnKillActive(HWND page) override;
    const dim_binding* bindings = nullptr;
    int count = 0;
    int kind = 0;  // dim_page_kind
    dim_setup_record m;
    std::map<int, std::string> texts;  // boxes kept as text: lengths, suffixes, prefixes
    bool text_off = false;
    int16_t choice = -1;  // the ordinate placement or the leader choice; -1: none
};

enum dim_page_kind { kDimGeneral, kDimText, kDimLinear, kDimContBase, kDimOrdinate, kDimAngular, kDimOther };

// The seven pages, in the order of their tabs.
class CDimSetupGeneral : public dim_page {
public:
    CDimSetupGeneral();
    BOOL OnInitDialog(HWND page) override;
    BOOL OnSetActive(HWND page) override;
    BOOL OnKillActive(HWND page) override;
    bool OnCommand(HWND page, int id, int code) override;
    INT_PTR OnCtlColor(HWND page, WPARAM dc, LPARAM control) override;
};
class CDimSetupText : public dim_page {
public:
    CDimSetupText();
    BOOL OnInitDialog(HWND page) override;
    BOOL OnSetActive(HWND page) override;
    BOOL OnKillActive(HWND page) override;
    bool OnCommand(HWND page, int id, int code) override;
};
class CDimSetupLinear : public dim_page {
public:
    CDimSetupLinear();
};
class CDimSetupContBase : public dim_page {
public:
    CDimSetupContBase();
};
class CDimSetupOrdinate : public dim_page {
public:
    CDimSetupOrdinate();
};
class CDimSetupAngular : public dim_page {
public:
    CDimSetupAngular();
};
class CDimSetupOther : public dim_page {
public:
    CDimSetupOther();
};
// The class names of the pages in tab order.
extern const char* const kDimSetupPageClasses[7];

// Module-wide state of the sheet (one sheet at a time).
extern dim_setup_record dim_work;
extern dim_setup_record* dim_caller_record;
extern int32_t dim_units_per_unit;
extern double dim_point_factor;
extern int16_t dim_check_busy;

dim_page* dim_page_of(HWND page);
// The message, the focus back on the box with its text selected.
void dim_refuse(HWND page, int id, const char* message);
// Whether a box that lost the focus is to be checked now.
bool dim_check_wanted(HWND page);
// Reads a whole text as a number; false when it is none.
bool dim_read_double(const std::string& text, double* value);
bool dim_read_whole(const std::string& text, long* value);
std::string dim_box_text(HWND page, int id);

// The generic part of every page: loading, showing, checking and storing the bound
// controls. `changed` is false when the click or check was refused.
void dim_page_load(dim_page& p);
void dim_page_show(HWND page, dim_page& p);
void dim_page_show_radios(HWND page, dim_page& p);
bool dim_page_check(HWND page, dim_page& p, int id);
bool dim_page_click(HWND page, dim_page& p, int id);
void dim_page_store(dim_page& p);

// The pages' tables and their one procedure; the General and Text pages add their own
// controls.
INT_PTR CALLBACK dim_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
bool dim_page_leave(HWND page, LPARAM param);
void dim_general_init(HWND page, dim_page& p);
void dim_general_activate(HWND page, dim_page& p);
bool dim_general_command(HWND page, dim_page& p, int id, int code);
INT_PTR dim_general_colour(HWND page, dim_page& p, WPARAM wparam, LPARAM lparam);
void dim_general_store(dim_page& p);
void dim_text_init(HWND page, dim_page& p);
void dim_text_activate(HWND page, dim_page& p);
bool dim_text_command(HWND page, dim_page& p, int id, int code);
void dim_text_store(dim_page& p);

// Points of a TrueType size and back (the Text page's second view of the size).
int32_t dim_points_from_size(int32_t size, double factor);
int32_t dim_size_from_points(int32_t points, double factor);
