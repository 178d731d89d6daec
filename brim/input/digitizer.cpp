// The digitizer.
#include "input/digitizer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "digitizer/digitizer.h"
#include "input/input_loop.h"
#include "input/rubber_band.h"
#include "input/sim_keyboard.h"
#include "kro_constants.h"
#include "lumerk.h"

// Binds a tablet driver library at run time and turns its reports into picks, moves, macros and
// key strings. digt_load loads the library, opens a template and starts the device; digt_start
// then either notes the two message numbers the driver gave or sets a timer, and digt_poll does
// the reading. digitizer_poll_state steers the polls: 1 is ready, 2 means the last report was
// delivered as an event, 3 means a tablet macro runs. digt_unload resets all of this and frees the
// library.
question<int32_t, const char*> digitizer_run_macro;
notice<> digitizer_fit_view;

namespace {

constexpr int32_t kMsgCannotOpenMacro = 2115;
constexpr int32_t kMsgNoMemory = 3140;
constexpr int32_t kMsgCannotSaveDtf = 8413;
constexpr int32_t kMsgCannotLoadDriver = 8423;
constexpr int32_t kMsgCannotLoadDtf = 8502;
constexpr int32_t kMsgDigitizerAccess = 8508;
constexpr int32_t kMsgNotDigitizerMode = 8510;

HMODULE g_driver;
UINT_PTR g_timer;
std::string g_library;  // the driver library last loaded or tried
std::string g_failure;  // why the driver's last call failed, as the driver tells it

// Entries are looked up at each call: a driver that lacks one has failed that call.
template <typename F>
F entry(uint16_t ordinal) {
    // Null stands both for no driver and for a missing ordinal, so one test in the caller covers
    // both. The cast is unchecked: F has to match the entry.
    if (!g_driver) return nullptr;
    return reinterpret_cast<F>(GetProcAddress(g_driver, MAKEINTRESOURCE(ordinal)));
}

void stop_timer() {
    if (g_timer != 0) KillTimer(HWND(), g_timer);
    g_timer = 0;
}

// The template's name as the drawing keeps it: in the settings template and in the
// current drawing's settings.
void record_dtf(const char* name) {
    // digt_unload blanks the settings template's copy only; the current drawing keeps the name
    // recorded here.
    std::snprintf(settings_template.dtf_file, sizeof settings_template.dtf_file, "%s", name);
    if (cur_settings != nullptr) std::snprintf(cur_settings->dtf_file, sizeof cur_settings->dtf_file, "%s", name);
}

// Takes the driver's word on why its last call failed, before it is unloaded.
void note_failure() {
    // The old reason is dropped first, so when the driver gives no account g_failure is empty and
    // failure_box falls back to the thing named.
    g_failure.clear();
    if (auto why = entry<digt_error_fn>(DIGT_ORD_ERROR)) {
        char text[kDigtTextSize] = {};
        if (why(text) == 0) {
            text[kDigtTextSize - 1] = '\0';
            g_failure = text;
        }
    }
}

// A message followed by what failed: the driver's own account when it gave one, else
// the thing named.
void failure_box(int32_t message, const std::string& what) {
    const std::string cause = !g_failure.empty() ? g_failure : what;
    error_box(msg_append(message, (": " + cause).c_str()));
}

// The driver library that could not be loaded, and why (digt_load_library notes it).
void library_box() { error_box(msg_append(kMsgCannotLoadDriver, (": " + g_failure).c_str())); }

// The driver lacks a call or a call failed: the box names the driver (and the cause, when
// it gave one).
void fail_access() {
    // The order matters: the error entry can only be asked while the library is loaded, and
    // g_library and g_failure outlive digt_unload, so the box can still name the cause.
    note_failure();
    const std::string driver = g_library.empty() ? std::string("no digitizer driver") : g_library;
    digt_unload();
    failure_box(kMsgDigitizerAccess, driver);
}

// The cursor is erased before a tablet event moves it, when the last one left it drawn.
void erase_cursor(bool due) {
    if (!due || cur_krd == nullptr) return;
    cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y);
}

// Polls that arrive while the macro runs find state 3 and drop what they read; state 1 at the end
// opens the tablet again. A name with a slash is taken as the path. Otherwise the folder comes
// from macro_file_search or, failing that, from the active macro folder: C:\M and GRID give
// C:\M\GRID.
void run_tablet_macro(const char* name, bool erase) {
    erase_cursor(erase);
    app->digitizer_poll_state = 3;
    char path[kPathSize] = {};
    if (std::strchr(name, '\\') != nullptr || std::strchr(name, '/') != nullptr) {
        std::snprintf(path, sizeof path, "%s", name);
    } else {
        char folder[kPathSize] = {};
        if (!macro_file_search(folder, name) && cur_settings != nullptr) {
            const int16_t active = cur_settings->macro_folder;
            if (active >= 0 && active < 8) std::snprintf(folder, sizeof folder, "%s", app->macro_folders[active]);
        }
        std::snprintf(path, sizeof path, "%s\\%s", folder, name);
    }
    if (digitizer_run_macro.ask(KRO_ERROR, path) == KRO_ERROR) error_box(msg_append(kMsgCannotOpenMacro, path));
    app->digitizer_poll_state = 1;
}

void type_key_string(const char* text, bool erase) {
    if (text[0] == '\0') return;
    const size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) {
        KroPutErrorMsg(get_string(kMsgNoMemory));
        return;
    }
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    erase_cursor(erase);
    simkbd_start(block, 0);
}

// A point beyond the drawing is pulled to its edge: x 1200 with max_x 1000 becomes 1000. A report
// with a button replaces whatever event is pending; a plain move is stored only when none is, so
// it cannot overwrite an event not yet handled.
void deliver_position(int32_t x, int32_t y, int16_t buttons, bool erase) {
    const krd* d = cur_krd;
    if (d != nullptr) {
        x = x < d->min_x ? d->min_x : x > d->max_x ? d->max_x : x;
        y = y < d->min_y ? d->min_y : y > d->max_y ? d->max_y : y;
    }
    if (buttons != 0) {
        app->event_key = 0;
        app->button_state = 0;
        app->event_kind = kEventPick;
        // The pick carries the tablet's position: the point input reads it unconverted
        // while the poll state says a tablet pick was delivered.
        app->event_x = x;
        app->event_y = y;
        app->event_button = buttons == 1 ? 1 : 2;
        app->digitizer_poll_state = 2;
    } else if (app->event_kind == kEventNone) {
        app->event_kind = kEventMove;
        app->event_x = x;
        app->event_y = y;
        app->digitizer_poll_state = 2;
    }
    erase_cursor(erase);
}

}  // namespace

// A driver already loaded is kept, even if the name has changed since. The name is edited in
// place: the last dot and what follows are cut and the rest is capitalised, so tablet.drv becomes
// TABLET and the file loaded is TABLET.DLL.
int32_t digt_load_library() {
    if (g_driver) return 0;
    char* name = app->digitizer_name;
    if (name[0] == '\0') {
        g_library.clear();
        g_failure = "no digitizer is named in the settings";
        return -99;
    }
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    char file[sizeof app->digitizer_name + 4];
    std::snprintf(file, sizeof file, "%s.DLL", name);
    g_library = file;
    g_failure.clear();
    g_driver = LoadLibrary(file);
    if (!g_driver) {
        const DWORD code = GetLastError();
        g_failure = g_library + (code == ERROR_MOD_NOT_FOUND    ? ", no such library in the program folder"
                                 : code == ERROR_BAD_EXE_FORMAT ? ", a file that cannot be loaded as a library"
                                                                : ", not a name a library can have");
        // With the name blanked, a later call stops at the empty-name test and does not try the
        // same library again.
        name[0] = '\0';
        return -99;
    }
    return 0;
}

// The name is copied to a local buffer because digt_unload blanks the settings template it may
// come from. An empty name ends mode 1 quietly with -99; in other modes it fails in digt_open_dtf
// and shows a box.
int32_t digt_load(const char* dtf, int16_t mode) {
    char name[kDigtNameSize + 1] = {};
    if (mode == 1) {
        menu_update_state();
        if (settings_template.dtf_file[0] == '\0') return -99;
        str_copy_n(name, settings_template.dtf_file, sizeof name);  // names are cut to 64
    } else if (dtf != nullptr) {
        str_copy_n(name, dtf, sizeof name);
    }
    if (digt_load_library() != 0) {
        library_box();
        digt_unload();
        return -99;
    }
    // Each failure names what failed and why, as far as the driver tells it: the template
    // (missing, unreadable, not a template) or the device it names (absent, not a device,
    // busy, refused).
    const int32_t opened = digt_open_dtf(name);
    if (opened == kDigtNoDevice) {
        failure_box(kMsgDigitizerAccess, g_library);
        return -99;
    }
    if (opened != 0) {
        failure_box(kMsgCannotLoadDtf, name[0] != '\0' ? name : "no tablet template is named");
        return -99;
    }
    return 0;
}

// The driver has to open the template before digt_start. The name is recorded last, from the
// driver's own output and only after both succeed. On failure note_failure comes before
// digt_unload, since it asks the loaded library.
int32_t digt_open_dtf(const char* dtf) {
    if (digt_load_library() != 0) {
        digt_unload();
        return -99;
    }
    auto open = entry<digt_open_fn>(DIGT_ORD_OPEN);
    char out[kDigtOutNameSize] = {};
    g_failure.clear();
    if (open == nullptr || dtf == nullptr || dtf[0] == '\0' || open(dtf, out) != 0) {
        if (open != nullptr && dtf != nullptr && dtf[0] != '\0') note_failure();
        digt_unload();
        return -99;
    }
    if (digt_start() != 0) {
        note_failure();
        digt_unload();
        return kDigtNoDevice;
    }
    out[kDigtOutNameSize - 1] = '\0';
    record_dtf(out);
    return 0;
}

// A mode of 0 from the driver means it reports through the two messages it gave (state 1); any
// other mode means it is read by timer (state 2), and the message numbers are zeroed.
int32_t digt_start() {
    auto start = entry<digt_start_fn>(DIGT_ORD_START);
    int16_t first = 0, second = 0, mode = 0;
    if (start == nullptr || start(app->frame_window, &first, &second, &mode) != 0) return -99;
    // digt_device_setup can restart a device that already has a timer, and g_timer holds only one
    // id.
    stop_timer();
    app->digitizer_poll_state = 1;
    if (mode == 0) {
        app->digitizer_state = 1;
        app->digitizer_messages[0] = first;
        app->digitizer_messages[1] = second;
    } else {
        app->digitizer_state = 2;
        app->digitizer_messages[0] = app->digitizer_messages[1] = 0;
        // With no window given, Windows picks the timer id itself and returns it; stop_timer needs
        // that id. The interval is 10 ms.
        g_timer = SetTimer(HWND(), 0, 10, digt_timer_proc);
        if (g_timer == 0) {
            fail_access();
            return -99;
        }
    }
    menu_update_state();
    return 0;
}

int32_t digt_save_dtf(const char* name) {
    auto save = entry<digt_save_fn>(DIGT_ORD_SAVE);
    if (app->digitizer_state == 0 || save == nullptr || name == nullptr) return -99;
    char out[kDigtOutNameSize] = {};
    if (save(name, out) == -99) return -99;
    out[kDigtOutNameSize - 1] = '\0';
    record_dtf(out);
    return 0;
}

int32_t digt_save_dtf_cmd(const char* name) {
    if (app->digitizer_state == 0) {
        error_box(get_string(kMsgNotDigitizerMode));
        return -99;
    }
    if (!g_driver) {
        fail_access();
        return -99;
    }
    if (digt_save_dtf(name) != 0) {
        error_box(get_string(kMsgCannotSaveDtf));
        return -99;
    }
    return 0;
}

void digt_stop_notice() {
    menu_update_state();
    if (auto stop = entry<digt_stop_fn>(DIGT_ORD_STOP)) stop(app->frame_window);
}

// The stop and close entries have to run before FreeLibrary, after which their addresses are
// invalid. Without a driver this only resets the state, so it can follow a failure that has
// already unloaded.
void digt_unload() {
    app->digitizer_state = 0;
    app->digitizer_poll_state = 0;
    app->digitizer_messages[0] = app->digitizer_messages[1] = 0;
    settings_template.dtf_file[0] = '\0';
    stop_timer();
    if (g_driver) {
        digt_stop_notice();
        if (auto close = entry<digt_close_fn>(DIGT_ORD_CLOSE)) close();
        FreeLibrary(g_driver);
        g_driver = HMODULE();
    }
    menu_update_state();
}

int32_t digt_device_setup(int16_t) {
    if (digt_load_library() != 0) {
        library_box();
        return -99;
    }
    digt_stop_notice();
    auto setup = entry<digt_setup_fn>(DIGT_ORD_SETUP);
    if (setup == nullptr) {
        fail_access();
        return -99;
    }
    char dtf[kDigtNameSize] = {};
    str_copy_n(dtf, settings_template.dtf_file, sizeof dtf);
    const int32_t status = setup(app->digitizer_state != 0 ? 1 : 0, dtf, app->help_file);
    dtf[kDigtNameSize - 1] = '\0';
    // Only the low 16 bits count: a status of 0x10000 is 0 here. A zero, or a start that fails,
    // unloads the driver, even one that was running before the setup.
    if ((status & 0xFFFF) != 0 && digt_start() == 0) {
        record_dtf(dtf);
        return 0;
    }
    digt_unload();
    return -99;
}

// 3D mode or a missing utility entry gives a box but leaves the driver loaded. The view is fitted
// only when the utility returns 0, while the command returns 0 either way.
int32_t digt_utility(int16_t) {
    if (app->digitizer_state == 0) {
        error_box(get_string(kMsgNotDigitizerMode));
        return -99;
    }
    auto utility = entry<digt_utility_fn>(DIGT_ORD_UTILITY);
    if (app->mode_3d != 0 || utility == nullptr) {
        g_failure.clear();
        failure_box(kMsgDigitizerAccess, app->mode_3d != 0 ? "the digitizer utility works in 2D mode only"
                                                          : g_library + " has no utility");
        return -99;
    }
    if (utility() == 0) digitizer_fit_view.send();
    return 0;
}

void digt_frame_message(WPARAM wparam, LPARAM lparam) {
    if (app->digitizer_state == 0) {
        error_box(get_string(kMsgNotDigitizerMode));
        return;
    }
    auto frame = entry<digt_frame_fn>(DIGT_ORD_FRAME);
    if (frame == nullptr) {
        fail_access();
        return;
    }
    frame(wparam, lparam);
}

void digt_poll(WPARAM wparam, LPARAM lparam) {
    if (app->help_mode != 0 || cur_krd == nullptr) return;
    if (app->digitizer_state == 0) {
        digt_unload();
        return;
    }
    auto poll = entry<digt_poll_fn>(DIGT_ORD_POLL);
    if (poll == nullptr) {
        fail_access();
        return;
    }
    char text[kDigtTextSize] = {};
    int16_t buttons = 0;
    int32_t x = 0, y = 0;
    const int16_t state = app->digitizer_poll_state;
    if (state == 3 || state == 4) {
        // A macro or a key string is under way: the driver is kept reading, and what it
        // reports meanwhile is dropped.
        buttons = 1;
        poll(wparam, lparam, text, &buttons, &x, &y);
        return;
    }
    // State 2 is read before the reset to 1, because it tells that the previous report was
    // delivered and its cursor has to be erased. State 5 is left alone, and positions are dropped
    // while it lasts.
    const bool erase = state == 2;
    if (state != 5) app->digitizer_poll_state = 1;
    const int16_t result = poll(wparam, lparam, text, &buttons, &x, &y);
    text[kDigtTextSize - 1] = '\0';
    const bool waiting = input_loop_waiting();
    bool redraw = false;
    switch (result) {
        case DIGT_POLL_MACRO:
            // Macros and positions are taken only while the input loop waits; otherwise the cursor
            // is drawn at its last place. Key strings go through either way.
            if (waiting) run_tablet_macro(text, erase);
            else redraw = true;
            break;
        case DIGT_POLL_KEYS: type_key_string(text, erase); break;
        case DIGT_POLL_POSITION:
            if (app->digitizer_poll_state == 5) break;
            if (!waiting) redraw = true;
            else if (app->mode_3d == 0) deliver_position(x, y, buttons, erase);
            break;
        case DIGT_FAILED: digt_unload(); break;
        default: break;
    }
    if (redraw && cur_krd != nullptr) cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y, 1);
}

void CALLBACK digt_timer_proc(HWND, UINT, UINT_PTR, DWORD) { digt_poll(0, 0); }
