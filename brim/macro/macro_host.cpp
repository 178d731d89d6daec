#include "macro/macro_host.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/drawing_windows.h"
#include "core/key_poll.h"
#include "kr/driver.h"
#include "core/message_boxes.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "core/window_ids.h"
#include "kr/modules.h"
#include "kr/transcript.h"
#include "lumerk.h"
#include "quillan.h"
#include "macro/breakpoints.h"
#include "win32.h"
#include "macro/macro_bar.h"
#include "macro/macro_variables.h"
#include "macro/macro_windows.h"
#include "strings_lib.h"
#include "zml/zml.h"

KR_ORDINAL_EXPORTS(zml);

question<void*, const char*, const char*, int32_t> macro_function_resolver{};

namespace {

uint32_t g_engine = 0;
int16_t g_engine_started = 0;
macro_print_sink g_print = nullptr;
// The reports of the compile under way, when no output window shows them.
std::string* g_compile_output = nullptr;
// The first error the last compile reported (file, line, column and message).
std::string g_compile_error;
// The output window of the compile under way, and whether its first report still has to
// select its line in the source.
HWND g_output_target;
int16_t g_select_first_error = 0;
constexpr int kOutputEditorLong = 0;
constexpr int kOutputOwnerLong = 4;

// The engine's entry with `ordinal`, bound as an import by ordinal binds it.
template <typename F>
F entry(uint16_t ordinal) {
    for (const KrOrdinalExport* e = zml_ordinal_exports; e->ordinal != 0; ++e)
        if (e->ordinal == ordinal) return reinterpret_cast<F>(e->proc);
    return nullptr;
}

HWND output_window_for_run(macro_wnd_data* data);

// A macro's print line: the run's transcript keeps it, and a run from the editor shows it
// in its macro window's output window.
void on_print(const char* line, void*) {
    if (g_print) {
        g_print(line);
        return;
    }
    kr::transcript_print(line);
    macro_wnd_data* data = macro_windows.running ? macro_window_data(macro_windows.running) : nullptr;
    if (data == nullptr) return;
    if (HWND window = output_window_for_run(data)) {
        const std::string text = std::string(line) + "\r\n";
        macro_output_append(window, text.c_str());
    }
}

// Whether the last run showed a report of its own, so that its caller adds none.
bool g_run_reported = false;

void show_run_error(const char* text) {
    g_run_reported = true;
    ctx_main_window_error_box(text, std::string(get_string(8862)).c_str());
}

// A message's text, copied: the message table gives every text in one buffer.
std::string msg(int32_t id) { return get_string(id); }

// How often a run looks at the keyboard for Esc: often enough to answer at once, rarely
// enough that a tight loop hardly notices.
constexpr int32_t kEscapeEvery = 500;
// Runs under way (a macro may run another), and whether the user stopped them with Esc:
// an Esc stops every run of the nest, not only the innermost.
int32_t g_run_depth = 0;
bool g_user_stopped = false;

bool ask_abort(macro_wnd_data* data);

// The engine's interrupt check, installed once for every run (the debugger's callback
// comes and goes with its own runs, and a run from -M, Run Macro or a macro key has none).
int32_t escape_check(void*) {
    // What the user did meanwhile reaches the queue first: the run never waits for it.
    if (!g_user_stopped) kr::driver_poll();
    if (!g_user_stopped && key_poll() == 27)
        g_user_stopped = ask_abort(macro_windows.running ? macro_window_data(macro_windows.running) : nullptr);
    if (!g_user_stopped) return 0;
    // Stopped as the user stops a run, so that it ends without an error of its own.
    uint32_t context = 0;
    if (entry<int32_t (*)(uint32_t*)>(ZML_ORD_CURRENT_CONTEXT)(&context) == 0)
        entry<int32_t (*)(uint32_t)>(ZML_ORD_ABORT)(context);
    return 0;
}

// The limit on the statements one run takes, from the user's settings (0: none); read at
// every run, so a change of the INI counts at once.
uint32_t statement_limit() {
    if (app->ini_path[0] == '\0') return 0;
    const UINT limit = GetPrivateProfileInt("System", "MacroStatementLimit", 0, app->ini_path);
    return static_cast<int32_t>(limit) > 0 ? limit : 0;
}

}  // namespace

void macro_set_print_sink(macro_print_sink sink) { g_print = sink; }

uint32_t macro_engine_handle() { return g_engine; }

bool macro_run_reported() { return g_run_reported; }

void macro_engine_start() {
    if (g_engine_started) return;
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    entry<int32_t (*)(uint32_t*, void*)>(ZML_ORD_CREATE)(&g_engine, nullptr);
    entry<int32_t (*)(uint32_t, int32_t)>(ZML_ORD_SET_OPTION)(g_engine, 1);
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const int folder = s->macro_folder >= 0 && s->macro_folder < 8 ? s->macro_folder : 0;
    entry<int32_t (*)(uint32_t, const char*)>(ZML_ORD_SET_FOLDER)(g_engine, app->macro_folders[folder]);
    entry<int32_t (*)(uint32_t, ZmlOutputProc, void*)>(ZML_ORD_SET_OUTPUT)(g_engine, &on_print, nullptr);
    entry<int32_t (*)(uint32_t, ZmlInterruptProc, void*, int32_t)>(ZML_ORD_SET_INTERRUPT)(g_engine, &escape_check,
                                                                                         nullptr, kEscapeEvery);
    // Selection lists reach macros as handles.
    entry<int32_t (*)(uint32_t, ZmlResolveProc)>(ZML_ORD_SET_RESOLVER)(g_engine, [](const char* library, const char* name,
                                                                                    int32_t ordinal) -> void* {
        return macro_function_resolver.ask(nullptr, library, name, ordinal);
    });
    // The macro language: constants, then record types, then the functions.
    WNDCLASS wc{};
    wc.lpfnWndProc = &ZMLtxtproc;
    wc.hInstance = app->host_instance;
    wc.hIcon = LoadIcon(app->host_instance, "macchild");
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.cbWndExtra = 8;
    wc.lpszClassName = "ZMLtxtout";
    if (RegisterClass(&wc)) {
        zml_constants(g_engine);
        zml_types(g_engine);
        zml_prototypes(g_engine);
    }
    app->macro_engine = reinterpret_cast<void*>(static_cast<uintptr_t>(g_engine));
    g_engine_started = 1;
    SetCursor(old);
}

void macro_engine_shutdown() {
    if (!g_engine_started) return;
    entry<int32_t (*)(uint32_t)>(ZML_ORD_DESTROY)(g_engine);
    app->macro_engine = nullptr;
}

void macro_compiled_name(const char* source, char* out) {
    std::string s = source ? source : "";
    const size_t dot = s.find_last_of('.');
    const size_t sep = s.find_last_of("/\\");
    // A dot in a folder's name is not the file's extension.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) s.resize(dot);
    s += ".zmx";
    std::snprintf(out, 260, "%s", s.c_str());
}

HWND macro_output_editor(HWND window) {
    if (!IsWindow(window)) return HWND();
    return HWND(static_cast<uint32_t>(GetWindowLongPtr(window, kOutputEditorLong)));
}

void macro_output_set_owner(HWND window, HWND owner) {
    if (IsWindow(window)) SetWindowLongPtr(window, kOutputOwnerLong, static_cast<LONG_PTR>(owner.v));
}

HWND macro_output_window_create(const char* title) {
    if (!app->mdi_client) return HWND();
    MDICREATESTRUCT mcs{};
    mcs.szClass = "ZMLtxtout";
    mcs.szTitle = title;
    mcs.hOwner = HANDLE(app->host_instance.v);
    mcs.x = CW_USEDEFAULT;
    mcs.y = CW_USEDEFAULT;
    mcs.cx = 300;
    mcs.cy = 200;
    mcs.style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    return HWND(static_cast<uint32_t>(SendMessage(app->mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
}

namespace {

// The output window the running macro's lines go to: the one its window has (a compile's
// reports stay above them), else a new one named after the run.
HWND output_window_for_run(macro_wnd_data* data) {
    if (IsWindow(data->output_window)) return data->output_window;
    const char* name = std::strrchr(data->source_path, '/');
    if (const char* back = std::strrchr(data->source_path, '\\'); back != nullptr && (name == nullptr || back > name))
        name = back;
    char title[400];
    std::snprintf(title, sizeof title, "%s - %s", msg(8859).c_str(), name ? name + 1 : data->source_path);
    // The drawing the macro works on stays the active window.
    const HWND active(static_cast<uint32_t>(SendMessage(app->mdi_client, WM_MDIGETACTIVE, 0, 0)));
    data->output_window = macro_output_window_create(title);
    macro_output_set_owner(data->output_window, macro_windows.running);
    if (IsWindow(active) && active != data->output_window)
        SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(active.v), 0);
    return data->output_window;
}

}  // namespace

// Appends a text at the end of an output window.
void macro_output_append(HWND window, const char* text) {
    HWND editor = macro_output_editor(window);
    if (!editor) return;
    const int end = GetWindowTextLength(editor);
    SendMessage(editor, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessage(editor, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
}

extern "C" LRESULT CALLBACK ZMLtxtproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            RECT area;
            GetClientRect(window, &area);
            HWND editor = create_edit_window(window, kMdiClientId, &area);
            SetWindowLongPtr(window, kOutputEditorLong, static_cast<LONG_PTR>(editor.v));
            SendMessage(editor, EM_SETREADONLY, TRUE, 0);
            return 0;
        }
        case WM_DESTROY: {
            const HWND owner(static_cast<uint32_t>(GetWindowLongPtr(window, kOutputOwnerLong)));
            macro_wnd_data* data = macro_windows.active ? macro_active_data() : macro_window_data(owner);
            if (data != nullptr) {
                if (data->locals_window == window) {
                    data->locals_window = HWND();
                    data->flags &= ~kMacroLocalsOpen;
                    if (macro_windows.active) {
                        const int16_t ids[] = {9935, -1}, flags[] = {1, 0};
                        CTbrUpdateMacroBarEnabled(ids, flags);
                    }
                }
                if (data->globals_window == window) {
                    data->globals_window = HWND();
                    data->flags &= ~kMacroGlobalsOpen;
                    if (macro_windows.active) {
                        const int16_t ids[] = {9936, -1}, flags[] = {1, 0};
                        CTbrUpdateMacroBarEnabled(ids, flags);
                    }
                }
                if (data->output_window == window) data->output_window = HWND();
            }
            if (HWND editor = macro_output_editor(window)) DestroyWindow(editor);
            SetWindowLongPtr(window, kOutputEditorLong, 0);
            break;
        }
        case WM_SIZE:
            if (HWND editor = macro_output_editor(window)) MoveWindow(editor, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
            break;
        case WM_SETFOCUS:
            if (HWND editor = macro_output_editor(window)) SetFocus(editor);
            return 0;
        case EM_SETSEL:
        case EM_LINEINDEX:
        case EM_REPLACESEL:
            return SendMessage(macro_output_editor(window), message, wparam, lparam);
        case WM_MDIACTIVATE:
            GetAsyncKeyState(VK_ESCAPE);
            if (!macro_windows.running && HWND(static_cast<uint32_t>(lparam)) == window && !app->drawing_menus_greyed)
                macro_menu_switch(0);
            return 0;
    }
    return DefMDIChildProc(window, message, wparam, lparam);
}

extern "C" int32_t ZMLerrproc(int16_t type, int32_t, int16_t line, int32_t, const char* text) {
    if (type == 30 && g_compile_error.empty() && text != nullptr) g_compile_error = text;
    if ((!g_compile_output && !g_output_target) || (type != 30 && type != 20)) return 0;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s %s %d:  %s\r\n", msg(type == 30 ? 8929 : 8204).c_str(), msg(8930).c_str(),
                  line, text ? text : "");
    if (g_output_target)
        macro_output_append(g_output_target, buffer);
    else
        *g_compile_output += buffer;
    if (g_select_first_error) {
        editor_select_line(macro_window_editor(macro_windows.active), line - 1);
        g_select_first_error = 0;
    }
    return 0;
}

extern "C" int32_t ZMLimplproc(int32_t) { return 20; }

int32_t macro_compile(const char* source, HWND window, int16_t show) {
    macro_wnd_data* data = macro_window_data(window);
    if (data != nullptr && show && IsWindow(data->output_window)) {
        const std::string question = msg(8879) + "\n" + msg(8880);
        if (MessageBox(macro_windows.active, question.c_str(), msg(8857).c_str(),
                       MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDOK)
            return 1;
        mdi_destroy_window(data->output_window);
        data->output_window = HWND();
    }
    g_output_target = HWND();
    char compiled[260];
    macro_compiled_name(source, compiled);
    macro_engine_start();
    std::string output;
    g_compile_output = &output;
    if (data != nullptr && show) {
        g_select_first_error = 1;
        const char* name = std::strrchr(source, '/');
        char title[400];
        std::snprintf(title, sizeof title, "%s - %s", msg(8881).c_str(), name ? name + 1 : source);
        data->output_window = macro_output_window_create(title);
        macro_output_set_owner(data->output_window, window);
        g_output_target = data->output_window;
        if (g_output_target) UpdateWindow(g_output_target);
    }
    g_compile_error.clear();
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    const int32_t r = entry<int32_t (*)(uint32_t, const char*, const char*, ZmlErrProc, ZmlImplProc, int32_t, int32_t)>(
        ZML_ORD_COMPILE)(g_engine, source, compiled, &ZMLerrproc, &ZMLimplproc, 0, 0);
    g_compile_output = nullptr;
    g_select_first_error = 0;
    if (show && g_output_target) {
        const std::string tail = "\r\n" + msg(r ? 8976 : 8928) + "\r\n";
        macro_output_append(g_output_target, tail.c_str());
        if (r) MessageBeep(0);
    } else if (show && window) {
        // No output window could be made: the reports are told in one box.
        output += "\r\n" + msg(r ? 8976 : 8928) + "\r\n";
        MessageBox(window, output.c_str(), msg(8857).c_str(), MB_OK | MB_TASKMODAL);
    }
    SetCursor(old);
    if (g_output_target && IsIconic(g_output_target)) ShowWindow(g_output_target, SW_RESTORE);
    g_output_target = HWND();
    return r;
}

const char* macro_compile_error() { return g_compile_error.c_str(); }

std::string macro_compile_failure(int32_t id) {
    std::string text = msg(id);
    if (!g_compile_error.empty()) text += "\n" + g_compile_error;
    return text;
}

namespace {

// "Abort Run ?": true when the user stops the run (the abort flag is then set).
bool ask_abort(macro_wnd_data* data) {
    if (MessageBox(macro_windows.running ? macro_windows.running : app->frame_window, msg(8858).c_str(), msg(8859).c_str(),
                   MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDOK) {
        GetAsyncKeyState(VK_ESCAPE);
        return false;
    }
    if (data != nullptr) {
        data->flags |= kMacroAbort;
        data->flags &= ~kMacroPaused;
    }
    return true;
}

// One turn of the debugger's wait: the next message is handled; false when the program
// is ending.
bool wait_turn(macro_wnd_data* data) {
    MSG m;
    if (GetMessage(&m, HWND(), 0, 0) <= 0) {
        // The program ends: the macro stops, and the end is left for the main loop.
        PostQuitMessage(static_cast<int>(m.wParam));
        data->flags |= kMacroAbort;
        data->flags &= ~kMacroPaused;
        return false;
    }
    TranslateMessage(&m);
    if (m.message == WM_CHAR && m.wParam == VK_ESCAPE && ask_abort(data)) return true;
    DispatchMessage(&m);
    return true;
}

}  // namespace

extern "C" int32_t ZMLcallback(int32_t code) {
    uint32_t context = 0;
    ZML_POSITION position{};
    ZmlCurrentContext(&context);
    ZmlPosition(context, &position, sizeof position);
    if (macro_breakpoint_reapply_pending) {
        macro_breakpoints_reapply(position.module);
        macro_breakpoint_reapply_pending = 0;
    }
    macro_wnd_data* data = macro_windows.running ? macro_window_data(macro_windows.running) : nullptr;
    if (data == nullptr) {
        // A run without the debugger only looks for Esc.
        if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) && ask_abort(nullptr)) return ZML_STOPPED;
        return 0;
    }
    if (data->flags & kMacroAbort) return ZML_STOPPED;
    if (code != 0) {
        data->flags |= kMacroStepping | kMacroPaused;
        if (code == ZML_BREAK) code = 0;
    }
    if (data->flags & kMacroStepping) {
        if (data->flags & kMacroLocalsOpen) macro_variables_list(data->locals_window, 0);
        if (data->flags & kMacroGlobalsOpen) macro_variables_list(data->globals_window, 1);
        editor_select_line(macro_window_editor(macro_windows.running), position.line - 1);
    } else if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) && ask_abort(data)) {
        return ZML_STOPPED;
    }
    if (code != 0) {
        char text[300];
        std::snprintf(text, sizeof text, "%s", msg(8933).c_str());
        ZML_ERROR_INFO info{};
        if (ZmlErrorInfo(context, &info, sizeof info) == 0) {
            char proc[128] = "", engine_text[50] = "";
            ZmlProcedureName(g_engine, info.module, info.procedure, proc);
            ZmlErrorText(info.error, engine_text, sizeof engine_text);
            std::snprintf(text, sizeof text, "%s %d %s %s (%s %d) - %s", msg(8929).c_str(), info.error, msg(8931).c_str(),
                          proc, msg(8932).c_str(), info.line, engine_text);
        }
        MessageBox(macro_windows.running, text, msg(8859).c_str(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
    }
    while ((data->flags & kMacroPaused) && !app->playback_active && wait_turn(data)) {
    }
    if (IsWindow(app->macro_drawing_window)) SetFocus(app->macro_drawing_window);
    app->context_switch_pending = 0;
    if (data->flags & kMacroStepping) data->flags |= kMacroPaused;
    return (data->flags & kMacroAbort) ? ZML_STOPPED : 0;
}

int32_t macro_run_compiled(const char* compiled, int16_t from_window, macro_wnd_data* data) {
    macro_engine_start();
    if (!from_window) data = nullptr;
    GetAsyncKeyState(VK_ESCAPE);  // an Esc pressed before the run is forgotten
    g_run_reported = false;
    char text[400];
    uint32_t context = 0;
    int32_t r = entry<int32_t (*)(uint32_t, uint32_t*)>(ZML_ORD_CREATE_CONTEXT)(g_engine, &context);
    if (r) {
        std::snprintf(text, sizeof text, "%s %d", msg(8863).c_str(), r);
        show_run_error(text);
        return kMacroNotRun;
    }
    int32_t result = 0;
    if (g_run_depth++ == 0) g_user_stopped = false;
    entry<int32_t (*)(uint32_t, uint32_t, uint32_t)>(ZML_ORD_SET_LIMITS)(g_engine, statement_limit(), 0);
    entry<int32_t (*)(uint32_t, int16_t)>(ZML_ORD_ATTACH_WINDOW)(context, 0);
    if (entry<int32_t (*)(uint32_t, void*)>(ZML_ORD_ATTACH_FRAME)(context, nullptr) != 0) {
        result = kMacroNotRun;
    } else if (data != nullptr && (r = ZmlSetCallback(g_engine, &ZMLcallback, (data->flags & kMacroStepping) ? 1 : 100)) != 0) {
        std::snprintf(text, sizeof text, "%s %d", msg(8935).c_str(), r);
        show_run_error(text);
        data = nullptr;
        result = kMacroNotRun;
    } else {
        r = entry<int32_t (*)(uint32_t, const char*, const char*)>(ZML_ORD_RUN)(context, compiled, "");
        if (r != 0 && r != ZML_STOPPED) {
            ZML_ERROR_INFO info{};
            if (entry<int32_t (*)(uint32_t, ZML_ERROR_INFO*, int32_t)>(ZML_ORD_ERROR_INFO)(context, &info, sizeof info) != 0) {
                char engine_text[128];
                entry<int32_t (*)(int32_t, char*, int32_t)>(ZML_ORD_ERROR_TEXT)(r, engine_text, sizeof engine_text);
                std::snprintf(text, sizeof text, "%s %s", msg(8936).c_str(), engine_text);
                result = r;
            } else {
                char proc[128] = "", module[128] = "", engine_text[128] = "";
                entry<int32_t (*)(uint32_t, uint32_t, int32_t, char*)>(ZML_ORD_PROC_NAME)(g_engine, info.module,
                                                                                         info.procedure, proc);
                entry<int32_t (*)(int32_t, char*, int32_t)>(ZML_ORD_ERROR_TEXT)(info.error, engine_text, sizeof engine_text);
                if (info.module) {
                    entry<int32_t (*)(uint32_t, uint32_t, char*)>(ZML_ORD_MODULE_NAME)(g_engine, info.module, module);
                    std::snprintf(text, sizeof text, "%s %d %s %s:%s (%s %d) - %s", msg(8929).c_str(), info.error,
                                  msg(8931).c_str(), module, proc, msg(8932).c_str(), info.line, engine_text);
                } else {
                    std::snprintf(text, sizeof text, "%s %d %s %s (%s %d) - %s", msg(8929).c_str(), info.error,
                                  msg(8931).c_str(), proc, msg(8932).c_str(), info.line, engine_text);
                }
                result = info.error;
            }
            show_run_error(text);
        }
    }
    if (--g_run_depth == 0) g_user_stopped = false;
    const int32_t ended = entry<int32_t (*)(uint32_t)>(ZML_ORD_DESTROY_CONTEXT)(context);
    if (ended) {
        std::snprintf(text, sizeof text, "%s %d", msg(8937).c_str(), result);
        show_run_error(text);
    }
    GetAsyncKeyState(VK_ESCAPE);
    if (data != nullptr) {
        r = ZmlSetCallback(g_engine, nullptr, 0);
        if (r) {
            std::snprintf(text, sizeof text, "%s %d", msg(8938).c_str(), r);
            show_run_error(text);
        }
        if (IsWindow(data->locals_window)) mdi_destroy_window(data->locals_window);
        if (IsWindow(data->globals_window)) mdi_destroy_window(data->globals_window);
        SendMessage(macro_window_editor(macro_windows.running), EM_SCROLLCARET, 0, 0);
    }
    return result;
}
