// The dialog manager's records: templates as the window layer reads them, the state of a
// dialog window, and the dialogs a script drives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kr/resources.h"
#include "kr/script.h"
#include "user/window.h"

namespace kr {

struct ControlLayout {
    std::string class_name;
    std::string text;
    uint16_t text_id = 0;  // a caption given as a resource number (an icon)
    uint32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;
    DWORD ex_style = 0;
    std::vector<uint8_t> data;  // creation data of a template in memory
};

struct DialogLayout {
    DWORD style = 0;
    DWORD ex_style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx and cy are the client area's
    std::string caption;
    std::string menu_name;
    uint16_t menu_id = 0;
    std::string class_name;  // empty: "#32770"
    bool has_font = false;
    std::string font_face;
    int font_size = 0;  // points
    std::vector<ControlLayout> controls;
};

// A template of a module's resources, as a layout.
DialogLayout dialog_layout_from_resource(const DialogTemplate& t);
// A template in memory (DLGTEMPLATE or DLGTEMPLATEEX bytes); false when it is malformed.
bool dialog_layout_from_memory(const void* bytes, DialogLayout* out);

// The dialog base units of a template's font (the system font's without one).
SIZE dialog_base_units(const DialogLayout& layout);

struct DialogState : WindowData {
    SIZE base{8, 16};           // dialog base units
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND owner_disabled;        // the owner this modal dialog disabled
    HWND saved_focus;           // the control that had the focus when it was deactivated
    int default_id = 0;         // DM_SETDEFID; 0: none
    std::string name;           // the template's name ("" when given by number or from memory)
    int number = 0;             // the template's number
};

DialogState* dialog_state(HWND hwnd);

// Makes a dialog window and its controls and sends WM_INITDIALOG; NULL when a part of it
// could not be made.
HWND dialog_create(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param, bool modal,
                   const std::string& name, int number);
// A modal dialog: made, then run in a loop of its own until EndDialog, its owner
// disabled meanwhile; in a headless run the script's `dialog` block for `script_name`
// (the template's name, or its number as MAKEINTRESOURCE) drives it. Answers the
// dialog's result (-1 when it could not be made) and destroys it.
INT_PTR dialog_box(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param,
                   LPCSTR script_name);

// The dialogs whose controls a script's dialog block acts on, innermost last: the
// dialog and the windows whose children are its controls, searched in order.
struct ScriptedDialog {
    HWND dialog;
    std::vector<HWND> roots;
    std::string name;
    int number = 0;
};
void scripted_dialog_push(ScriptedDialog d);
void scripted_dialog_pop();
const ScriptedDialog* scripted_dialog_current();

// The focus of a dialog moves to `control` as Tab or a click moves it: the default push
// button follows, and an edit control's text is selected.
void dialog_focus_control(HWND dialog, HWND control);
// The first ancestor of `hwnd` (or itself) that is a dialog of the dialog manager.
HWND dialog_of(HWND hwnd);

// Carries out a line of a dialog block (set, check, select, click, press, expect dialog)
// on the dialog that waits for it; answers 0 or the run's exit status with the reason.
int dialog_script_line(const ScriptCommand& c, std::string* error);

void dialogs_reset();

}  // namespace kr
