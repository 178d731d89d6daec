// The embedding commands: inserting and converting objects, links, the object menus.
#include "win32.h"
#include "ole/ole_commands.h"

#include <cstring>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "input/input_loop.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "ole/cadaux.h"
#include "ole/ole_api.h"
#include "ole/ole_client_site.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_container.h"
#include "ole/ole_create.h"
#include "ole/ole_links.h"
#include "ole/ole_object_io.h"
#include "store/osl_interface.h"
#include "quillan.h"
#include "win/oledlg.h"

int16_t ole_insert_wait_loop() {
    ole_insert_wait = 1;
    while (ole_insert_wait) {
        int32_t x = 0, y = 0;
        int16_t button = 0, key = 0, command = 0;
        const int16_t event = msg_loop_wait(&x, &y, &button, &key, &command);
        if (!ole_insert_wait) break;
        if (event == kEventMove || event == kEventNone || (event == kEventPick && button == 1)) continue;
        MessageBeep(MB_ICONSTOP);
        const std::string text = get_string(1159);
        const std::string caption = get_string(1149);
        if (MessageBox(app->frame_window, text.c_str(), caption.c_str(), MB_ICONSTOP | MB_OKCANCEL) == IDCANCEL) {
            ole_insert_wait = 0;
            return 2;
        }
    }
    return 1;
}

namespace {

// The OLE dialogs' hook answers UINT: the centring hook is called through its own type.
UINT CALLBACK centre_only_ole_hook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return static_cast<UINT>(CenterOnlyHook(dialog, message, wparam, lparam));
}

}  // namespace

int32_t ole_insert_object(int16_t) {
    if (app->mode_3d) return 0;
    char file[260] = "";
    OLEUIINSERTOBJECT io{};
    io.cbStruct = sizeof io;
    io.dwFlags = IOF_SELECTCREATENEW | IOF_DISABLEDISPLAYASICON | IOF_HIDECHANGEICON;
    io.hWndOwner = app->frame_window;
    io.lpfnHook = centre_only_ole_hook;
    io.lpszFile = file;
    io.cchFile = sizeof file;
    // A new drawing of our own is no object to embed in a drawing: it would take over the
    // program while it waits, and could be neither drawn in nor closed.
    const CLSID own = ole_drawing_class();
    io.cClsidExclude = 1;
    io.lpClsidExclude = &own;
    if (OleUIInsertObject(&io) != OLEUI_OK) return 0;
    const int16_t kind = (io.dwFlags & IOF_SELECTCREATENEW) ? kOleFromClass
                         : (io.dwFlags & IOF_CHECKLINK)     ? kOleLinkToFile
                                                            : kOleFromFile;
    ole_source source;
    source.clsid = io.clsid;
    source.file = file;
    int32_t handle = 0;
    if (ole_create_object(kind, source, &handle) != 0) return 0;
    if (kind == kOleFromClass && ole_insert_wait_loop() == 2) {
        ole_entry_free(handle);
        return 0;
    }
    int32_t size[2] = {0, 0};
    if (ole_object_extent(handle, size) == 0) {
        ole_entry_free(handle);
        return 0;
    }
    const double box[3] = {static_cast<double>(size[0]), static_cast<double>(size[1]), 0.0};
    int32_t at[2] = {0, 0};
    double scales[3];
    if (gr_place_box(get_string(3174), box, at, scales) != KRO_OK) {
        ole_entry_free(handle);
        return 0;
    }
    ole_place_object(handle, size, at, scales[0], scales[1]);
    return 0;
}

int32_t ole_convert_to_static(int16_t) {
    if (yes_no_box(get_string(1241), 1) == 0) return 0;
    KRO_OSL_OBJECT item{};
    if (KroOslItem(nullptr, 0, &item) != static_cast<int16_t>(KRO_OK)) return 0;
    KroEditConvert(item.sid);
    return 0;
}

int32_t ole_edit_links_dialog() {
    OLEUIEDITLINKS el{};
    el.cbStruct = sizeof el;
    el.hWndOwner = app->frame_window;
    el.lpfnHook = centre_only_ole_hook;
    el.lpOleUILinkContainer = ole_link_container();
    return static_cast<int32_t>(OleUIEditLinks(&el));
}

namespace {

constexpr int16_t kObjectEntry = 1269;  // the Edit menu's entry of the selected object

// The first selected object's entry when it is an aux instance of an embedded or linked
// object (CADAUX subtype 7), else null.
ole_entry* selected_entry() {
    if (cur_krd == nullptr || app->mode_3d) return nullptr;
    KRO_OSL_OBJECT item{};
    if (KroOslItem(nullptr, 0, &item) != static_cast<int16_t>(KRO_OK)) return nullptr;
    ole_aux_record r{};
    if (ole_instance_record(item.sid, &r) <= 0 || r.subtype != kCadauxOle) return nullptr;
    return ole_entry_of(r.object);
}

}  // namespace

// The object's entry is there for an object that has verbs to run: a static picture has
// none.
void ole_object_menu_refresh() {
    const int kind = ole_entry_kind(selected_entry());
    const int16_t ids[] = {kObjectEntry, -1};
    const int16_t flags[] = {static_cast<int16_t>(kind != 0 && kind != 1 ? 1 : 0)};
    CTbrUpdateMenuBarEnabled(ids, flags);
}

void* ole_selected_object() {
    ole_entry* entry = selected_entry();
    return entry != nullptr && entry->state == kOleLive ? entry->object : nullptr;
}

void ole_link_menu_refresh() { ole_object_menu_refresh(); }

bool ole_object_add_verbs(void* object, HMENU menu, int16_t first_verb, int16_t convert) {
    if (object == nullptr) return false;
    void* got = nullptr;
    if (FAILED(static_cast<IUnknown*>(object)->QueryInterface(IID_IOleObject, &got)) || got == nullptr) return false;
    kr_com_ptr<IOleObject> ole(static_cast<IOleObject*>(got));
    // Only what is still an embedded or linked object can be made a picture.
    ole_entry* entry = selected_entry();
    const bool convertible = entry != nullptr && entry->object == object && ole_entry_kind(entry) > 1;
    HMENU popup{};
    const UINT last = static_cast<UINT>(first_verb) + 9;
    return OleUIAddVerbMenu(ole.get(), nullptr, menu, 0, static_cast<UINT>(first_verb), last, convertible ? TRUE : FALSE,
                            static_cast<UINT>(convert), &popup) != FALSE;
}
