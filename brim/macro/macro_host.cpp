#include "macro/macro_host.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/app_record.h"
#include "frame/message_boxes.h"
#include "frame/drawing_records.h"
#include "frame/settings_record.h"
#include "kr/modules.h"
#include "lumerk.h"
#include "macro/least_frame_macro.h"
#include "strings_lib.h"
#include "zml/zml.h"

KR_ORDINAL_EXPORTS(zml);

namespace {

uint32_t g_engine = 0;
int16_t g_engine_started = 0;
macro_print_sink g_print = nullptr;
// The reports of the compile under way (the output window's text while there is none).
std::string* g_compile_output = nullptr;

// The engine's entry with `ordinal`, bound as an import by ordinal binds it.
template <typename F>
F entry(uint16_t ordinal) {
    for (const KrOrdinalExport* e = zml_ordinal_exports; e->ordinal != 0; ++e)
        if (e->ordinal == ordinal) return reinterpret_cast<F>(e->proc);
    return nullptr;
}

void on_print(const char* line, void*) {
    if (g_print) g_print(line);
}

void show_run_error(const char* text) { ctx_main_window_error_box(text, std::string(get_string(8862)).c_str()); }

// A message's text, copied: the message table gives every text in one buffer.
std::string msg(int32_t id) { return get_string(id); }

}  // namespace

void macro_set_print_sink(macro_print_sink sink) { g_print = sink; }

uint32_t macro_engine_handle() { return g_engine; }

void macro_engine_start() {
    if (g_engine_started) return;
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    entry<int32_t (*)(uint32_t*, void*)>(ZML_ORD_CREATE)(&g_engine, nullptr);
    entry<int32_t (*)(uint32_t, int32_t)>(ZML_ORD_SET_OPTION)(g_engine, 1);
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const int folder = s->macro_folder >= 0 && s->macro_folder < 8 ? s->macro_folder : 0;
    entry<int32_t (*)(uint32_t, const char*)>(ZML_ORD_SET_FOLDER)(g_engine, app->macro_folders[folder]);
    entry<int32_t (*)(uint32_t, ZmlOutputProc, void*)>(ZML_ORD_SET_OUTPUT)(g_engine, &on_print, nullptr);
    // The macro language: constants, then record types, then the functions.
    zml_constants(g_engine);
    zml_types(g_engine);
    zml_prototypes(g_engine);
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

extern "C" int32_t ZMLerrproc(int16_t type, int32_t, int16_t line, int32_t, const char* text) {
    if (!g_compile_output || (type != 30 && type != 20)) return 0;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s %s %d:  %s\r\n", msg(type == 30 ? 8929 : 8204).c_str(), msg(8930).c_str(),
                  line, text ? text : "");
    *g_compile_output += buffer;
    return 0;
}

extern "C" int32_t ZMLimplproc(int32_t) { return 20; }

int32_t macro_compile(const char* source, HWND window, int16_t show) {
    char compiled[260];
    macro_compiled_name(source, compiled);
    macro_engine_start();
    // least form: the compiler output window comes with the macro editor windows; the
    // reports are collected and, with show, told in one box.
    std::string output;
    g_compile_output = &output;
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    const int32_t r = entry<int32_t (*)(uint32_t, const char*, const char*, ZmlErrProc, ZmlImplProc, int32_t, int32_t)>(
        ZML_ORD_COMPILE)(g_engine, source, compiled, &ZMLerrproc, &ZMLimplproc, 0, 0);
    SetCursor(old);
    g_compile_output = nullptr;
    if (show && window) {
        output += "\r\n";
        output += msg(r ? 8976 : 8928);
        output += "\r\n";
        MessageBox(window, output.c_str(), msg(8857).c_str(), MB_OK | MB_TASKMODAL);
    }
    return r;
}

extern "C" int32_t ZMLcallback(int32_t code) {
    // least form: stepping, breakpoints and the debugger's wait come with the macro
    // editor windows; a run with the callback goes on unless Esc asks to stop it.
    (void)code;
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
        if (MessageBox(app->frame_window, msg(8858).c_str(), msg(8859).c_str(), MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) ==
            IDOK)
            return ZML_STOPPED;
        GetAsyncKeyState(VK_ESCAPE);
    }
    return 0;
}

int32_t macro_run_compiled(const char* compiled, int16_t from_window, macro_wnd_data* data) {
    (void)data;
    macro_engine_start();
    GetAsyncKeyState(VK_ESCAPE);  // an Esc pressed before the run is forgotten
    char text[400];
    uint32_t context = 0;
    int32_t r = entry<int32_t (*)(uint32_t, uint32_t*)>(ZML_ORD_CREATE_CONTEXT)(g_engine, &context);
    if (r) {
        std::snprintf(text, sizeof text, "%s %d", msg(8863).c_str(), r);
        show_run_error(text);
        return kMacroNotRun;
    }
    int32_t result = 0;
    entry<int32_t (*)(uint32_t, int16_t)>(ZML_ORD_ATTACH_WINDOW)(context, 0);
    if (entry<int32_t (*)(uint32_t, void*)>(ZML_ORD_ATTACH_FRAME)(context, nullptr) != 0) {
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
    const int32_t ended = entry<int32_t (*)(uint32_t)>(ZML_ORD_DESTROY_CONTEXT)(context);
    if (ended) {
        std::snprintf(text, sizeof text, "%s %d", msg(8937).c_str(), result);
        show_run_error(text);
    }
    GetAsyncKeyState(VK_ESCAPE);
    (void)from_window;
    return result;
}
