// Start-up and shutdown: the frame functions the host calls, the frame's saved place,
// the first drawing window, the tool bars, and the orderly end.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_edit.h"
#include "attributes/propfilter_dialog.h"
#include "attributes/propfilter_file.h"
#include "clipboard/clip_commands.h"
#include "core/dialog_numbers.h"
#include "core/window_ids.h"
#include "input/digitizer.h"
#include "input/idle_select.h"
#include "input/point3d.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/sim_keyboard.h"
#include "macro/macro_host.h"
#include "ole/ole_clipboard.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "macro/recording.h"
#include "win32.h"
#include "core/dialog_centre.h"
#include "shell/addon_menus.h"
#include "core/app_record.h"
#include "shell/defdwg.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "input/input_loop.h"
#include "shell/drawing_context.h"
#include "core/number_entry.h"
#include "input/digitizer.h"
#include "shell/dde.h"
#include "shell/cmdline.h"
#include "shell/left_over_files.h"
#include "shell/main_loop.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "shell/windows.h"
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "kr/driver.h"
#include "quillan.h"
#include "lumerk.h"
#include "ole/ole_startup.h"
#include "ole/ole_server_document.h"
#include "plot/plot_state.h"
#include "store/aux_types.h"
#include "files/file_commands.h"
#include "store/temp_names.h"
#include "exchange/binder.h"

namespace {

constexpr const char* kRegistryKey = "Software\\M Q R\\KORVELIN\\10.0";
// saved_frame_rect and save_frame_rect both go through these names by index, so the order top,
// bottom, left, right must stay the same in both.
constexpr const char* kWinLocNames[4] = {"WinLocTop", "WinLocBottom", "WinLocLeft", "WinLocRight"};

// What start-up keeps beside the application record.
int16_t saved_toolbar_switch = 0;
// Null until kr_init_applic loads them; help_cursor and void_cursor hand them out.
HCURSOR g_help_cursor, g_void_cursor;
bool g_started = false;  // kr_init_frame ran: kr_end has work to do
bool g_ended = false;    // kr_end ran for this start

// Falls back to the system arrow when the host program has no cursor of that name, so callers need
// no test of their own.
HCURSOR host_cursor(const char* name) {
    HCURSOR cursor = LoadCursor(app->host_instance, name);
    return cursor ? cursor : LoadCursor(HINSTANCE(), IDC_ARROW);
}

// Registers one window class for the host instance. `extra` reserves bytes in each window of the
// class, where the child windows keep the handles of their scroll bars.
bool register_class(const char* name, UINT style, int extra, WNDPROC proc, HICON icon) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hInstance = app->host_instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    // With the null brush Windows paints no background, so the window procedure has to cover the
    // whole area itself.
    wc.hbrBackground = HBRUSH(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

// The frame's place from the registry: false when a value is missing or the place is
// not a rectangle, so that the default place is used.
bool saved_frame_rect(RECT* out) {
    const int screen_w = GetSystemMetrics(SM_CXSCREEN);
    const int screen_h = GetSystemMetrics(SM_CYSCREEN);
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        char text[kPathSize];
        // One missing value is enough to give up the whole saved place. Text that is not a number
        // reads as 0.
        if (!reg_query_string(HKEY_LOCAL_MACHINE, kRegistryKey, kWinLocNames[i], text)) return false;
        v[i] = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    }
    int32_t top = v[0], bottom = v[1], left = v[2], right = v[3];
    // Each edge is brought back to the screen on its own. On a screen 1920 wide and 1080 high, a
    // left edge of -8 becomes 0 and a bottom edge of 1100 becomes 1080.
    if (top < 0 || top > screen_h) top = 0;
    if (bottom < 0 || bottom > screen_h) bottom = screen_h;
    if (left < 0 || left > screen_w) left = 0;
    if (right < 0 || right > screen_w) right = screen_w;
    // Edges that are valid one by one can still be crossed: left 1500 with right 1200 gives -300
    // and is refused.
    if (right - left < 0 || bottom - top < 0) return false;
    *out = RECT{left, top, right, bottom};
    return true;
}

// Must run while the frame window still exists, which is why kr_end calls it before DestroyWindow.
// A failure is silent and leaves the registry as it was.
void save_frame_rect() {
    RECT r;
    if (!app->frame_window || !GetWindowRect(app->frame_window, &r)) return;
    HKEY key;
    // The key the installer made; without it the place is not kept.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // In the order of kWinLocNames, not in the order of the RECT members.
    const int32_t values[4] = {r.top, r.bottom, r.left, r.right};
    for (int i = 0; i < 4; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", values[i]);
        // The size of a REG_SZ value includes the terminator, hence the + 1.
        RegSetValueEx(key, kWinLocNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                      static_cast<DWORD>(std::strlen(text) + 1));
    }
    RegCloseKey(key);
}

void free_shared_buffers() {
    mem_release(app->io_buffer);
    mem_release(app->hidden_line_record);
    mem_release(app->aux_work);
    mem_release(app->sql_statement);
}

// The user id names files: three letters or digits, never "ZRD" (the drawings' own
// extension).
int16_t user_id_refused(const char* id) {
    // The result is the number of the message to show, or 0 for an accepted id. The length is
    // tested first, so the comparison with "ZRD" below can read three characters.
    if (std::strlen(id) != 3) return 8800;
    for (const char* p = id; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))) return 8803;
    // Refuses every mix of upper and lower case, such as "zRd".
    if ((id[0] == 'z' || id[0] == 'Z') && (id[1] == 'r' || id[1] == 'R') && (id[2] == 'd' || id[2] == 'D'))
        return 8801;
    return 0;
}

void user_id_box(int32_t message) {
    char caption[kMessageBufferSize];
    // The caption gets its own copy before get_string is called again for the message, so the box
    // does not rely on two of its results being valid at once.
    str_copy_n(caption, get_string(1149), sizeof caption);
    MessageBox(app->frame_window, get_string(message), caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// The last text typed into the user id dialog.
char g_last_typed[4];

}  // namespace

// Returns 1 only for a string value that fits in kPathSize bytes; `buffer` must have room for that
// many. On every failure it returns 0 and leaves `buffer` untouched, so a caller's default
// survives.
int16_t reg_query_string(HKEY root, const char* key_path, const char* name, char* buffer) {
    HKEY key;
    if (RegOpenKeyEx(root, key_path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    char value[kPathSize] = "";
    DWORD size = sizeof value, type = 0;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return 0;
    // The registry does not guarantee that a stored string is terminated, so the last byte is
    // forced to zero before the copy.
    value[kPathSize - 1] = '\0';
    str_copy_n(buffer, value, kPathSize);
    return 1;
}

HCURSOR help_cursor() { return g_help_cursor; }
HCURSOR void_cursor() { return g_void_cursor; }

// First step of start-up: buffers, window classes, then the frame window, which is created but not
// shown. A return of 0 means one of these failed. The two flags are set before anything else, so
// kr_end does its work after a failed start too, and again after a new start.
extern "C" int16_t kr_init_frame(HINSTANCE instance, const char* title) {
    g_started = true;
    g_ended = false;
    if (!app_alloc_buffers()) return 0;
    app->host_instance = instance;
    // The children are redrawn in full when their size changes, receive double clicks and keep a
    // device context of their own.
    const UINT child_style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    // The classes must be registered before windows name them: the frame just below, the two child
    // classes in kr_create_window. The first one that fails ends the start.
    if (!register_class("KornFrame", 0, 0, kr_framewnd_proc, LoadIcon(instance, "KORVELIN")) ||
        !register_class("KornChild", child_style, kChildExtraBytes, kr_childwnd_proc, LoadIcon(instance, "krchild")) ||
        !register_class("KRMacChild", child_style, kChildExtraBytes, kr_childwnd_proc,
                        LoadIcon(instance, "macchild")))
        return 0;

    RECT r;
    // The default when no place was saved: Windows chooses the position, and the size is that of
    // the whole screen.
    int x = CW_USEDEFAULT, y = 0;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (saved_frame_rect(&r)) {
        x = r.left;
        y = r.top;
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    app->frame_window = CreateWindow("KornFrame", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width,
                                     height, HWND(), HMENU(), instance, nullptr);
    if (!app->frame_window) return 0;
    kr::driver_set_frame(app->frame_window);
    clip_register_formats();
    return 1;
}

// Loads the settings before the menus and paths that follow. Returns 0 only when the font file is
// missing, since the start cannot go on without it.
extern "C" int16_t kr_init_applic(int32_t) {
    program_dir_init();
    settings_locate_load();
    if (!app->embedded) {
        // The tool bars are switched off until kr_create_toolbar puts the old state back. An
        // embedded start leaves the switch alone, and saved_toolbar_switch then keeps its 0.
        saved_toolbar_switch = CTbrToolbarSwitch();
        CTbrSetToolbarSwitch(0);
    }
    addon_menu_read();
    rc_menu_read();

    // Twice the path size leaves room for the folder together with the file name.
    char font[2 * kPathSize];
    std::snprintf(font, sizeof font, "%s\\%s", app->fonts_folder, get_string(1148));
    if (!file_exists(font)) {
        MessageBeep(0);
        char caption[kMessageBufferSize];
        str_copy_n(caption, get_string(1149), sizeof caption);
        MessageBox(HWND(), get_string(12074), caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return 0;
    }
    help_paths_init(app->help_file);
    g_help_cursor = host_cursor("HelpCursor");
    g_void_cursor = host_cursor("VoidCursor");
    // kr_create_window lays out the scroll bars of a drawing window with these two sizes.
    app->vscroll_width = static_cast<int16_t>(GetSystemMetrics(SM_CXHTHUMB));
    app->hscroll_height = static_cast<int16_t>(GetSystemMetrics(SM_CYVTHUMB));
    return 1;
}

// Checks the user id, then takes hold of it by creating the log CADERR with the id as its
// extension. Every refusal shows a message, clears app->user_id and returns 0, so an empty id
// tells the callers that none is accepted yet.
int16_t error_log_open() {
    if (const int16_t refused = user_id_refused(app->user_id)) {
        MessageBeep(0);
        user_id_box(refused);
        app->user_id[0] = '\0';
        return 0;
    }
    // The log lies in the temporary folder, which must be the user's own.
    char folder[kPathSize];
    temp_folder_path(TEMP_FOLDER_TEMPORARY, folder);
    if (folder[0] == '\0') {
        char text[kMessageBufferSize + kPathSize];
        std::snprintf(text, sizeof text, "%s %s", get_string(8804), app->temp_folder);
        char caption[kMessageBufferSize];
        str_copy_n(caption, get_string(1149), sizeof caption);
        MessageBox(app->frame_window, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        app->user_id[0] = '\0';
        return 0;
    }
    char path[2 * kPathSize];
    std::snprintf(path, sizeof path, "%s\\CADERR.%s", folder, app->user_id);
    // The buffer is twice the path size so that a path that is too long arrives whole and can be
    // refused here, rather than being cut to another file's name.
    if (path[0] != '\0' && std::strlen(path) >= static_cast<size_t>(kPathSize)) {
        user_id_box(8801);
        app->user_id[0] = '\0';
        return 0;
    }
    // A log that this run opened earlier must be closed first, or its own hold on the file could
    // stop the removal below.
    if (app->error_log != nullptr) {
        text_fclose(static_cast<FILE*>(app->error_log));
        app->error_log = nullptr;
    }
    // Another user of the same id holds the log open: it cannot be removed.
    if (file_exists(path) && !DeleteFile(path)) {
        user_id_box(8801);
        app->user_id[0] = '\0';
        return 0;
    }
    FILE* log = text_fopen(path, kOpenCreate, kShareDenyNone, 0);
    if (log == nullptr) {
        user_id_box(8801);
        app->user_id[0] = '\0';
        return 0;
    }
    // kr_end closes the log, so it stays open, and the user id taken, for the whole run.
    app->error_log = log;
    // Holding the log, this run is the only one of its user id: what such a run left
    // behind and nobody holds is stale now.
    left_over_files_remove();
    return 1;
}

// The user id dialog. OK closes it only when error_log_open accepts the id; otherwise the message
// has been shown and the user can type again.
extern "C" INT_PTR CALLBACK TitleScreenDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Shows the last entry again when the dialog is opened anew. The control takes three
            // characters, the length that user_id_refused asks for.
            SetDlgItemText(dialog, 113, g_last_typed);
            SendDlgItemMessage(dialog, 113, EM_LIMITTEXT, 3, 0);
            SetFocus(GetDlgItem(dialog, 113));
            center_dialog(dialog);
            // FALSE tells Windows that the focus has been set here and must not be moved to the
            // first control.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK: {
                    char typed[8] = "";
                    GetDlgItemText(dialog, 113, typed, sizeof typed);
                    // Kept apart from app->user_id, because error_log_open clears that one when it
                    // refuses the id.
                    str_copy_n(g_last_typed, typed, sizeof g_last_typed);
                    str_copy_n(app->user_id, typed, sizeof app->user_id);
                    if (error_log_open()) {
                        EndDialog(dialog, IDOK);
                    } else {
                        SetFocus(GetDlgItem(dialog, 113));
                    }
                    return TRUE;
                }
                case IDCANCEL:
                    // Any result other than IDOK makes TitleScreen return 0.
                    EndDialog(dialog, 0);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

// Finds the user id in three places: one already set, the U option of the command line, and last
// the dialog. The dialog appears only when no id is left after error_log_open has checked it.
// Returns 0 when the user cancels, otherwise 1.
extern "C" int16_t TitleScreen(const char* command_line) {
    if (app->user_id[0] == '\0') {
        char value[1024];
        // The value ends at its first blank, as every option's does: "-UQA -D x" names
        // the user "QA", never "QA ".
        if (cmdline_option(command_line, 'U', value)) {
            char word[kCmdlineSize];
            cmdline_word(value, word, sizeof word);
            str_copy_n(app->user_id, word, sizeof app->user_id);
        }
    }
    // An embedded start takes the fixed id "OLE" in place of any other. It passes the check of
    // three letters, so no dialog is needed unless the log cannot be opened.
    if (app->embedded) str_copy_n(app->user_id, "OLE", sizeof app->user_id);
    if (app->user_id[0] != '\0' && !error_log_open()) app->user_id[0] = '\0';
    int16_t result = 1;
    if (app->user_id[0] == '\0')
        result = DialogBox(app->host_instance, "TITLE", app->frame_window, TitleScreenDlg) == IDOK ? 1 : 0;
    // What the dialog covered is painted again before the drawing window comes.
    if (app->frame_window) UpdateWindow(app->frame_window);
    if (app->mdi_client) UpdateWindow(app->mdi_client);
    return result;
}

// Creates a drawing or macro window inside the MDI client and returns it, or a null window on
// failure. For x, y, width and height, -1 means the default: Windows chooses the position, and the
// size is that of the MDI client. Drawing windows get their own scroll bars when these are
// switched on.
extern "C" HWND kr_create_window(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int16_t new_drawing, const char* path) {
    // Read before the window is created, so the choice of class and the later tests agree even if
    // the request changes meanwhile.
    const bool macro = app->macro_window_request != 0;
    RECT client{};
    if (app->mdi_client) GetWindowRect(app->mdi_client, &client);
    MDICREATESTRUCT mcs{};
    mcs.szClass = macro ? "KRMacChild" : "KornChild";
    mcs.szTitle = "";
    mcs.hOwner = HANDLE(app->host_instance.v);
    mcs.x = x == -1 ? CW_USEDEFAULT : x;
    mcs.y = y == -1 ? CW_USEDEFAULT : y;
    mcs.cx = width == -1 ? client.right - client.left : width;
    mcs.cy = height == -1 ? client.bottom - client.top : height;
    mcs.style = static_cast<DWORD>(style);
    // WM_MDICREATE creates the child before SendMessage returns, so the path and the two flags
    // must be in place first for the window procedure to find them.
    str_copy_n(app->pending_drawing_path, path ? path : "", kPathSize);
    app->new_drawing = new_drawing;
    app->child_created = 0;
    const HWND window(static_cast<uint32_t>(SendMessage(app->mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
    // A handle alone is not enough: child_created was cleared above and must have been set during
    // the creation.
    if (!window || !app->child_created) return HWND();
    if (!macro && app->scroll_bars_on) {
        // Cleared first, so that a bar that cannot be made below leaves 0 and not an old value.
        SetWindowLongPtr(window, kLongVScroll, 0);
        SetWindowLongPtr(window, kLongHScroll, 0);
        SetWindowLongPtr(window, kLongSizeBox, 0);
        RECT area;
        GetClientRect(window, &area);
        const int v = app->vscroll_width, h = app->hscroll_height;
        const int16_t steps = cur_krd ? cur_krd->scroll_positions : 0;
        // In an area of 800 by 600 with both bar sizes 17, the vertical bar starts at x 783 and is
        // 584 high, the horizontal one starts at y 583 and is 784 wide. The extra pixel lets each
        // overlap the edge of the size box at 783, 583.
        struct bar {
            DWORD style;
            int id;
            int x, y, w, h;
            int32_t message;
            int long_index;
        } bars[3] = {
            {SBS_VERT, 0, area.right - v, 0, v, area.bottom - h + 1, 8837, kLongVScroll},
            {0, 1, 0, area.bottom - h, area.right - v + 1, h, 8838, kLongHScroll},
            {SBS_SIZEBOX, 2, area.right - v, area.bottom - h, v, h, 8839, kLongSizeBox},
        };
        for (const bar& b : bars) {
            HWND made = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | b.style, b.x, b.y, b.w, b.h, window,
                                     HMENU(static_cast<uint32_t>(b.id)), app->host_instance, nullptr);
            if (!made) {
                // A missing bar is reported but does not undo the window; the other bars are still
                // tried.
                error_box(get_string(b.message));
                continue;
            }
            SetWindowLongPtr(window, b.long_index, static_cast<LONG_PTR>(made.v));
            // The size box has no range. The two real bars start in the middle, so a range of 100
            // puts the thumb at 50 and leaves room to scroll both ways.
            if (b.style != SBS_SIZEBOX) {
                SetScrollRange(made, SB_CTL, 0, steps, FALSE);
                SetScrollPos(made, SB_CTL, steps / 2, TRUE);
            }
        }
        if (krv* view = window_view(window)) view->repaint = 1;
        // The window had its size before the bars existed, so the size message is sent again for
        // the layout to take them into account.
        SendMessage(window, WM_SIZE, (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(area.right, area.bottom));
    }
    if (!app->ole_opening && !macro) olesrv_update_file_menu();
    return window;
}

extern "C" int32_t kr_create_toolbar() {
    // Undoes the switching off in kr_init_applic, so that function must have run before. If the
    // bars were off then, they stay off.
    if (saved_toolbar_switch == 1) CTbrSetToolbarSwitch(1);
    CTbrSetCurrentIni(app->ini_path);
    CTbrToolbarDisplay(101);
    menu_switch_2d3d(0);
    return digt_load(nullptr, 1);
}

// With `check` set, the command line is first examined for an embedded start, and -99 tells the
// host that this failed. An embedded run leaves its frame hidden and still returns 1.
extern "C" int32_t kr_show_frame(int32_t show, const char* command_line, int16_t check) {
    if (check) {
        char path[kPathSize] = "";
        if (!olesrv_check_embedding(command_line, path)) return -99;
    }
    if (!app->embedded) ShowWindow(app->frame_window, show);
    return 1;
}

// Does not return until app_run has ended, and then shuts everything down itself. A host that
// calls kr_end afterwards does no harm, since that second call returns at once.
extern "C" int32_t kr_start(const char* command_line) {
    coord_timer_set(1);
    app_run(command_line);
    kr_end();
    return 1;
}

extern "C" int32_t kr_end() {
    if (!g_started || g_ended) return 1;
    // Set before the work begins, so a call that comes back here during the shutdown, for instance
    // while the frame is destroyed, finds nothing to do.
    g_ended = true;
    // The layout has to be saved while the tool bars still exist, so saving comes before closing.
    // Without a settings path they are closed unsaved.
    if (CTbrToolbarHandle()) {
        // The bands as the user left them are there again at the next start.
        if (app->ini_path[0] != '\0') CTbrSaveToolbars(layout_path(app->ini_path).c_str());
        CTbrToolbarClose();
    }
    macro_record_at_exit();
    addon_menus_free();
    free_shared_buffers();
    propfilter_free();
    plot_free_printer();
    digt_unload();
    simkbd_stop();
    aux_types_free();
    if (app->macro_engine != nullptr) macro_engine_shutdown();
    coord_timer_set(0);
    clip_ole_shutdown();
    defdwg_save();
    // The place is read from the live frame window, so this must stay above DestroyWindow.
    save_frame_rect();
    // The frame is left alone when windows_ending is set or when the window is already gone.
    if (!app->windows_ending && IsWindow(app->frame_window)) DestroyWindow(app->frame_window);
    // The log is closed after the steps above. With it ends this run's hold on the user id, and
    // another run can take the same one.
    if (app->error_log != nullptr) {
        text_fclose(static_cast<FILE*>(app->error_log));
        app->error_log = nullptr;
    }
    optlib_free_all();
    return 1;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_31_fill{31, TitleScreenDlg};
}  // namespace
