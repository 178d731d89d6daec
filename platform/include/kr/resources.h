// Module resources: the compiled form of a module's resource script.
//
// krrc turns a script (host/korvelin.rc, ostrel/ostrel.rc, ...) into one ResourceTable of
// constant records, linked into the module and registered under the module's name when
// the module loads. The windows task builds dialogs, menus, accelerator tables, icons and
// cursors from these records; FindResource, LoadResource and LoadString (win/resource.h)
// read the same tables. Texts are Windows-1252, as everywhere inside the system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace kr {

// One control of a dialog template. Positions and sizes are dialog units.
struct DialogControl {
    const char* class_name;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a custom class
    const char* text;        // the caption ("" when none)
    uint16_t text_id;        // non-zero when the caption is a resource number (an ICON control's icon)
    uint32_t id;             // the control id; IDC_STATIC (-1) is 0xFFFF in a DIALOG, 0xFFFFFFFF in a DIALOGEX
    int16_t x, y, cx, cy;
    uint32_t style;          // WS_CHILD | WS_VISIBLE and the styles of the statement, as the script resolved them
    uint32_t ex_style;
    uint32_t help_id;        // DIALOGEX only
};

struct DialogTemplate {
    bool extended;           // DIALOGEX
    uint32_t style;
    uint32_t ex_style;
    int16_t x, y, cx, cy;
    uint32_t help_id;        // DIALOGEX only
    const char* caption;     // "" when none
    const char* menu_name;   // the MENU statement by name, or nullptr
    uint16_t menu_id;        // ...or by number (0 when none)
    const char* class_name;  // the CLASS statement, or nullptr
    const char* font_face;   // the FONT statement, or nullptr (then DS_SETFONT is clear)
    int16_t font_size;       // points
    uint16_t font_weight;    // DIALOGEX only (0 otherwise)
    uint8_t font_italic;     // DIALOGEX only
    uint8_t font_charset;    // DIALOGEX only (1, DEFAULT_CHARSET, otherwise)
    const DialogControl* controls;
    uint16_t control_count;
};

// One item of a menu: a command, a separator or a popup with its own items.
struct MenuItem {
    const char* text;        // "" for a separator
    uint16_t id;             // the command id (0 for popups and separators)
    uint32_t flags;          // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED (INACTIVE), MF_CHECKED,
                             // MF_MENUBARBREAK, MF_MENUBREAK, MF_HELP
    const MenuItem* items;   // a popup's items, in order
    uint16_t item_count;
};

struct MenuTemplate {
    const MenuItem* items;   // the menu bar, or the popups of a context-menu resource
    uint16_t item_count;
};

// One accelerator: the ACCEL record of Win32.
struct AccelEntry {
    uint8_t flags;           // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
    uint16_t key;            // a virtual key (FVIRTKEY) or a character code
    uint16_t cmd;
};

struct AccelTable {
    const AccelEntry* entries;
    uint16_t count;
};

// A resource of the table other than a string. Types and names are numbers (the
// MAKEINTRESOURCE form) or strings; a string name is matched without regard to case.
struct ResourceEntry {
    uint16_t type_id;        // RT_DIALOG, RT_MENU, RT_ACCELERATOR, RT_GROUP_ICON, RT_GROUP_CURSOR,
                             // RT_BITMAP, RT_RCDATA or a numbered custom type; 0 with type_name
    const char* type_name;   // a custom type named by a string ("GXLAYOUT"), else nullptr
    uint16_t name_id;        // the name as a number, or 0 with `name`
    const char* name;        // the name as a string, or nullptr
    const void* record;      // DialogTemplate, MenuTemplate or AccelTable; nullptr for data
    const uint8_t* data;     // the bytes of icons and cursors (the .ico/.cur file), bitmaps (the
                             // packed DIB: the .bmp without its file header), RCDATA and custom types
    uint32_t size;           // byte count of `data`
};

struct StringEntry {
    uint16_t id;
    const char* text;
};

struct ResourceTable {
    const ResourceEntry* entries;
    uint32_t entry_count;
    const StringEntry* strings;  // sorted by id
    uint32_t string_count;
};

// ---- Registration (the compiled table does this when its module loads) -----------
// Registers `table` under a module base name ("KORVELIN", "OSTREL"); a later table of
// the same name replaces the earlier one until it is unregistered.
void resources_register(const char* module, const ResourceTable* table);
void resources_unregister(const ResourceTable* table);

// ---- Lookup ---------------------------------------------------------------------
// The table of a module by its base name (without regard to case), or nullptr.
const ResourceTable* module_resources_by_name(const char* module);
// The table of a loaded module (through module_base_name), or nullptr.
const ResourceTable* module_resources(HMODULE module);

// `name` and `type` take the Win32 forms: a string, "#123", or MAKEINTRESOURCE(n).
const ResourceEntry* find_resource(const ResourceTable* table, LPCSTR name, LPCSTR type);
const DialogTemplate* find_dialog(const ResourceTable* table, LPCSTR name);
const MenuTemplate* find_menu(const ResourceTable* table, LPCSTR name);
const AccelTable* find_accelerators(const ResourceTable* table, LPCSTR name);
// The text of string `id`, or nullptr when the table has none.
const char* find_string(const ResourceTable* table, UINT id);
// LoadString over a table: copies string `id` cut to buffer_max - 1 characters and ended
// by a NUL; returns the characters copied (0, with an empty buffer, when there is none).
int load_string(const ResourceTable* table, UINT id, LPSTR buffer, int buffer_max);
// The HRSRC of an entry (the same handle on every call), as FindResource returns it.
HRSRC resource_handle(const ResourceEntry* entry);

// ---- Icons and cursors ----------------------------------------------------------
// One image of an icon or cursor, decoded.
struct IconImage {
    int32_t width = 0, height = 0;
    int32_t hotspot_x = 0, hotspot_y = 0;  // cursors; 0 for icons
    // 0xAARRGGBB, straight alpha, rows from the top. A transparent pixel has alpha 0.
    std::vector<uint32_t> pixels;
    // 1 for each pixel that inverts the screen under it (the AND mask set over a
    // non-black colour); empty when the image has none.
    std::vector<uint8_t> invert;
};

struct IconGroup {
    bool cursor = false;
    std::vector<IconImage> images;  // in the order of the file
};

// Decodes the bytes of an .ico or .cur file (images stored as DIBs of 1, 4, 8, 24 or 32
// bits). Returns false, with the reason in `error`, for anything malformed or unsupported;
// it never reads outside the bytes it is given.
bool decode_icon_file(const uint8_t* data, size_t size, IconGroup* out, std::string* error);
// The image that fits a width and height best: an exact size, else the smallest larger
// one, else the largest; nullptr when the group has no image.
const IconImage* icon_best_image(const IconGroup& group, int width, int height);

// The decoded icon or cursor `name` of a table (decoded once, kept with the table), or
// nullptr when the table has none by that name.
const IconGroup* find_icon(const ResourceTable* table, LPCSTR name);
const IconGroup* find_cursor(const ResourceTable* table, LPCSTR name);

}  // namespace kr
