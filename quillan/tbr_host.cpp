// The host of the toolbar control: the library's state, the control made inside the
// main window, the bands told apart by name, and the control's events, a clicked tool
// becoming a command of the core library.
#include <cstdlib>
#include <cstring>

#include "kro_constants.h"
#include "kr/modules.h"
#include "lumerk.h"
#include "quillan.h"
#include "tbr_state.h"

// The core library's services, bound when the library loads.
extern "C" int16_t KroGetProgMode();
extern "C" int32_t KroGetWindowHandle();
extern "C" int16_t KroGetPaths(char* buffer, int16_t kind, int16_t index);
extern "C" int32_t KroRunMacro(const char* path);
extern "C" int32_t KroProcessStatusMacroCommand(int16_t tool);

// Band indices count from 0, so -1 marks a band or bar that is not there; a zero in these fields
// would point at the first one.
tbr_state tbr = [] {
    tbr_state s{};
    s.status_color = 1;
    s.menu_band_2d = s.menu_band_3d = -1;
    s.status_band = s.macro_band = s.first_bar_band = s.selection_band = -1;
    s.current_bar = s.last_bar_2d = s.last_bar_3d = -1;
    return s;
}();

bool tbr_bands_built = false;

namespace {

// Made at the first use and ended by CTbrToolbarClose, never by the end of the process,
// when the window layer it would take its windows from has gone.
tbar::Control* g_control = nullptr;

}  // namespace

// The first call allocates the control object and hooks up its click handler, but makes no window;
// that happens in tbr_create_control. Since merely asking creates the object, code that just wants
// to know whether the control is there uses tbr_control_exists.
tbar::Control& tbr_control() {
    if (!g_control) {
        g_control = new tbar::Control;
        g_control->on_click = tbr_on_tool_click;
    }
    return *g_control;
}

// Object and window are tested together: between the first tbr_control() and a successful create()
// there is an object without a window, and that counts as no control.
bool tbr_control_exists() { return g_control != nullptr && IsWindow(g_control->window()); }

int16_t tbr_prog_mode() { return KroGetProgMode(); }
// The handle arrives as a signed 32-bit number. Going through uint32_t first keeps a wider HWND
// from being filled with sign bits: 0x80001234 stays that value and does not become
// 0xFFFFFFFF80001234.
HWND tbr_main_window() { return HWND(static_cast<uint32_t>(KroGetWindowHandle())); }
int16_t tbr_run_macro(const char* path) { return static_cast<int16_t>(KroRunMacro(path)); }
int32_t tbr_status_command(int16_t id) { return KroProcessStatusMacroCommand(id); }

// An empty string is the answer when the core library returns anything but KRO_OK.
std::string tbr_path(int16_t kind) {
    char buffer[260] = "";
    if (KroGetPaths(buffer, kind, 0) != KRO_OK) return "";
    return buffer;
}

std::string tbr_message(int32_t id) { return get_string(id); }

// Blocks until the user answers. With no owner window, MB_TASKMODAL is what disables the thread's
// other top-level windows meanwhile. A null text is shown as an empty one.
void tbr_error_box(const char* text) {
    MessageBeep(0);
    std::string shown = text ? text : "";
    // The cut takes the tail, so a message built as text plus file name loses the end of the name
    // first.
    if (shown.size() > 277) shown.resize(277);
    const std::string caption = tbr_message(1149);
    MessageBox(HWND(), shown.c_str(), caption.c_str(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

// The block comes back zero-filled. A request for 0 bytes asks for 1, so a null result always
// means that memory ran out.
void* tbr_alloc(size_t bytes) { return std::calloc(1, bytes ? bytes : 1); }

// Works like realloc but clears the added part: growing from 100 to 160 bytes zeroes bytes 100 to
// 159. Passing 0 as old_bytes therefore wipes the whole block, which tbr_menu_text_read relies on.
// On failure the result is null and the old block is still allocated and unchanged.
void* tbr_grow(void* block, size_t old_bytes, size_t new_bytes) {
    void* grown = std::realloc(block, new_bytes ? new_bytes : 1);
    if (grown == nullptr) return nullptr;
    if (new_bytes > old_bytes) std::memset(static_cast<char*>(grown) + old_bytes, 0, new_bytes - old_bytes);
    return grown;
}

void tbr_free(void* block) { std::free(block); }

// Colour is on unless the entry says OFF, in upper or lower case; a missing file, section or key
// gives the empty default and leaves it at 1.
void tbr_read_status_color() {
    tbr.status_color = 1;
    char value[2048] = "";
    GetPrivateProfileString("System", "StatusColor", "", value, sizeof value, tbr.ini_path);
    if (strcasecmp(value, "OFF") == 0) tbr.status_color = 0;
}

bool tbr_create_control() {
    // This function does not set tbr.created itself. Until that is set elsewhere, a repeated call
    // runs through the steps again, and the tbr_control_exists test below keeps it from making a
    // second window.
    if (tbr.created) return true;
    tbr.main_window = tbr_main_window();
    if (!IsWindow(tbr.main_window)) return false;
    tbr_read_status_color();
    tbar::Control& c = tbr_control();
    if (!tbr_control_exists() && !c.create(tbr.main_window, kControlId)) return false;
    c.set_created(true);
    c.set_menu_style(tbr.menu_style);
    // Slot i takes message 4300 + i, so the 46 slots use messages 4300 to 4345.
    for (int i = 0; i <= 45; ++i) c.set_custom_text(i, tbr_message(4300 + i));
    return true;
}

// Finds the bands again by name, since their indices are positions in the control. With after_load
// set it also records each bar's mode and the two menu bands; without it those keep their earlier
// values, which is why the reset below leaves the menu bands out.
void tbr_classify_bands(bool after_load) {
    tbar::Control& c = tbr_control();
    tbr.status_band = tbr.macro_band = tbr.first_bar_band = tbr.selection_band = -1;
    // Entry 0 is reserved for "BAR  1", so counting starts at 1 even before that band is met. The
    // bands "BAR  1", "BAR  2" and "SELECTION" get entries 0, 1 and 2 and leave bar_count at 3.
    tbr.bar_count = 1;
    // The range test matters when there is no "BAR  1": a single band "BAR  2" would be entry 1
    // with a band count of 1, and that write is dropped.
    auto bar_mode = [&](int16_t bar, int16_t mode) {
        if (after_load && bar >= 0 && bar < c.band_count() && tbr.bars != nullptr) tbr.bars[bar].mode = mode;
    };
    for (int i = 0; i < c.band_count(); ++i) {
        const tbar::Band* b = c.band(i);
        const std::string& name = b->name;
        const int16_t mode = b->mode == 2 ? kMode3D : kMode2D;
        if (name == "STATUS BAR") {
            tbr.status_band = static_cast<int16_t>(i);
        } else if (name == "MACRO BAR") {
            tbr.macro_band = static_cast<int16_t>(i);
        } else if (name == "BAR  1") {
            // The exact name has to be tested before the five-character prefix below, which it
            // also matches; otherwise this bar would be numbered like the others.
            tbr.first_bar_band = static_cast<int16_t>(i);
            bar_mode(0, mode);
        } else if (name.compare(0, 5, "BAR  ") == 0) {
            // The entry follows the order of the bands in the control, not the number in the name.
            bar_mode(tbr.bar_count, mode);
            ++tbr.bar_count;
        } else if (name == "SELECTION") {
            tbr.selection_band = static_cast<int16_t>(i);
            // The selection bar is given mode 0 whatever its band says.
            bar_mode(tbr.bar_count, 0);
            ++tbr.bar_count;
        } else if (after_load && name == "MENU 2D") {
            tbr.menu_band_2d = static_cast<int16_t>(i);
        } else if (after_load && name == "MENU 3D") {
            tbr.menu_band_3d = static_cast<int16_t>(i);
        }
    }
}

// A click: status and macro bar tools go to the core library's own handler, every other
// command to the main window as WM_COMMAND, at once.
void tbr_on_tool_click(const tbar::Tool& tool) {
    // The id is copied first, and the tool is not read again once before_click or a command has
    // run.
    const int32_t id = tool.id;
    tbr_control().before_click();
    // The low 16 bits alone make the command: 0x10000 is dropped here, while 0x10005 goes on as 5.
    if ((id & 0xFFFF) == 0) return;
    const int16_t id16 = static_cast<int16_t>(id & 0xFFFF);
    // Ids above 32767 are negative by now and so miss this range. The uint16_t cast in the
    // WM_COMMAND branch restores them: 40000 becomes -25536 and then 40000 again.
    if (id16 >= 9901 && id16 <= 9937) {
        tbr_status_command(id16);
        return;
    }
    HWND main = IsWindow(tbr.main_window) ? tbr.main_window : tbr_main_window();
    if (IsWindow(main)) SendMessage(main, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id16), 0), 0);
}

// Despite the name, the result is the created flag, not a window handle.
extern "C" int16_t CTbrToolbarHandle() { return tbr.created; }

// May be called twice: the pointers are cleared as their blocks are freed, and the result is 1
// either way. With tbr.menus null, the menu update exports that test it return 0 from then on.
extern "C" int16_t CTbrToolbarClose() {
    tbr_free_tables();
    if (tbr.menus != nullptr) tbr_free(tbr.menus);
    tbr.menus = nullptr;
    tbr.menu_count = 0;
    // A first build that stopped at the definition file made the control too.
    if (tbr_control_exists()) tbr_control().destroy();
    // Tested again after destroy(): if the window is still alive, the object and its band indices
    // are kept. An object that never had a window is deleted here too.
    if (!tbr_control_exists() && g_control) {
        // The bands went with the control: a later first build starts afresh.
        delete g_control;
        g_control = nullptr;
        tbr_bands_built = false;
        tbr.definition_path[0] = '\0';
        tbr.menu_band_2d = tbr.menu_band_3d = -1;
        tbr.status_band = tbr.macro_band = tbr.first_bar_band = tbr.selection_band = -1;
        tbr.current_bar = tbr.last_bar_2d = tbr.last_bar_3d = -1;
    }
    tbr.created = 0;
    return 1;
}

// Quillan serves no class of its own.
extern "C" int32_t DllGetClassObject(const void*, const void*, void** object) {
    // COM callers expect a null interface pointer whenever the call fails.
    if (object != nullptr) *object = nullptr;
    return static_cast<int32_t>(0x80040111);  // CLASS_E_CLASSNOTAVAILABLE
}

extern "C" int32_t DllCanUnloadNow() { return tbr.created ? 1 : 0; }  // S_FALSE while the control lives

extern "C" int32_t DllRegisterServer() { return 0; }

// The exports by ordinal, in the alphabetical order of their names.
KR_ORDINAL_EXPORTS(quillan) = {
    {1, "CTbrAddNewMenuEntry", reinterpret_cast<void*>(&CTbrAddNewMenuEntry)},
    {2, "CTbrChangeToolbar", reinterpret_cast<void*>(&CTbrChangeToolbar)},
    {3, "CTbrDeleteMenuEntry", reinterpret_cast<void*>(&CTbrDeleteMenuEntry)},
    {4, "CTbrGetIDMValue", reinterpret_cast<void*>(&CTbrGetIDMValue)},
    {5, "CTbrLoadToolbars", reinterpret_cast<void*>(&CTbrLoadToolbars)},
    {6, "CTbrModifyMenuEntry", reinterpret_cast<void*>(&CTbrModifyMenuEntry)},
    {7, "CTbrRunToolbarMacro", reinterpret_cast<void*>(&CTbrRunToolbarMacro)},
    {8, "CTbrSaveToolbars", reinterpret_cast<void*>(&CTbrSaveToolbars)},
    {9, "CTbrSetCurrentIni", reinterpret_cast<void*>(&CTbrSetCurrentIni)},
    {10, "CTbrSetToolbarSwitch", reinterpret_cast<void*>(&CTbrSetToolbarSwitch)},
    {11, "CTbrSwitchMacroMenu", reinterpret_cast<void*>(&CTbrSwitchMacroMenu)},
    {12, "CTbrSwitchMenu", reinterpret_cast<void*>(&CTbrSwitchMenu)},
    {13, "CTbrToolbarClose", reinterpret_cast<void*>(&CTbrToolbarClose)},
    {14, "CTbrToolbarDisplay", reinterpret_cast<void*>(&CTbrToolbarDisplay)},
    {15, "CTbrToolbarHandle", reinterpret_cast<void*>(&CTbrToolbarHandle)},
    {16, "CTbrToolbarHide", reinterpret_cast<void*>(&CTbrToolbarHide)},
    {17, "CTbrToolbarIniUpdate", reinterpret_cast<void*>(&CTbrToolbarIniUpdate)},
    {18, "CTbrToolbarSwitch", reinterpret_cast<void*>(&CTbrToolbarSwitch)},
    {19, "CTbrUpdateMacroBarEnabled", reinterpret_cast<void*>(&CTbrUpdateMacroBarEnabled)},
    {20, "CTbrUpdateMacroBarText", reinterpret_cast<void*>(&CTbrUpdateMacroBarText)},
    {21, "CTbrUpdateMacroBarVisible", reinterpret_cast<void*>(&CTbrUpdateMacroBarVisible)},
    {22, "CTbrUpdateMenuBarChecked", reinterpret_cast<void*>(&CTbrUpdateMenuBarChecked)},
    {23, "CTbrUpdateMenuBarData", reinterpret_cast<void*>(&CTbrUpdateMenuBarData)},
    {24, "CTbrUpdateMenuBarEnabled", reinterpret_cast<void*>(&CTbrUpdateMenuBarEnabled)},
    {25, "CTbrUpdateSelectionBarVisible", reinterpret_cast<void*>(&CTbrUpdateSelectionBarVisible)},
    {26, "CTbrUpdateSelectionToolEnable", reinterpret_cast<void*>(&CTbrUpdateSelectionToolEnable)},
    {27, "CTbrUpdateSelectionToolState", reinterpret_cast<void*>(&CTbrUpdateSelectionToolState)},
    {28, "CTbrUpdateStatusBar", reinterpret_cast<void*>(&CTbrUpdateStatusBar)},
    {29, "CTbrUpdateStatusColor", reinterpret_cast<void*>(&CTbrUpdateStatusColor)},
    {30, "DllCanUnloadNow", reinterpret_cast<void*>(&DllCanUnloadNow)},
    {31, "DllGetClassObject", reinterpret_cast<void*>(&DllGetClassObject)},
    {32, "DllRegisterServer", reinterpret_cast<void*>(&DllRegisterServer)},
    {0, nullptr, nullptr},
};
