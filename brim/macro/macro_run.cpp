#include "macro/macro_run.h"

#include "core/recording.h"
#include "macro/dialog_journal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/object_queries.h"
#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "win32.h"
#include "macro/recording.h"
#include "macro/macro_host.h"
#include "macro/macro_windows.h"
#include "input/digitizer.h"

namespace {

macro_run_frame* g_top = nullptr;

// A file's modification time through the file layer's path rules; 0 when missing.
int64_t file_time(const std::string& path) {
    const std::string native = kr::path_native(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The whole journal file, or false when it is missing or empty (no error) or cannot be
// read (`failed`).
bool read_journal(const std::string& path, std::string& out, bool& failed) {
    failed = false;
    const std::string native = kr::path_native(path);
    if (native.empty()) return false;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed && !out.empty();
}

// Macros of the tablet menu run as any other; a run that failed has said why in its own
// box, so the tablet's "cannot open" is only for a file that did not run.
int32_t run_for_tablet(const char* path) {
    const int32_t r = KroRunMacro(path);
    return r == KRO_ERROR && macro_run_reported() ? KRO_ABORT : r;
}
question_fill<int32_t, const char*> tablet_macros(digitizer_run_macro, run_for_tablet);

}  // namespace

macro_run_frame* macro_run_top() { return g_top; }

extern "C" int32_t KroRunMacro(const char* path) {
    if (path == nullptr || *path == '\0') return KRO_ERROR;
    char drive[kPathSize], folder[kPathSize], name[kPathSize], extension[kPathSize];
    split_path(path, drive, folder, name, extension);
    std::string base = std::string(drive) + folder + name;
    std::string compiled = base + ".zmx";
    if (!file_exists(compiled.c_str())) {
        char found[kPathSize];
        const std::string file = std::string(name) + ".zmx";
        if (!macro_file_search(found, file.c_str())) return KRO_ERROR;
        base = std::string(found) + "\\" + name;
        compiled = base + ".zmx";
    }
    auto* frame = static_cast<macro_run_frame*>(std::calloc(1, sizeof(macro_run_frame)));
    if (frame == nullptr) return KRO_ERROR;
    frame->previous = g_top;
    g_top = frame;
    std::string journal;
    bool failed = false;
    if (read_journal(base + ".zmn", journal, failed)) {
        frame->journal = static_cast<uint8_t*>(std::malloc(journal.size()));
        if (frame->journal == nullptr) failed = true;
        else std::memcpy(frame->journal, journal.data(), journal.size());
        frame->journal_size = static_cast<uint32_t>(journal.size());
    }
    if (failed) {
        g_top = frame->previous;
        std::free(frame);
        return KRO_ERROR;
    }
    app->macro_running = 1;
    int16_t recording = 0;
    macro_record_pause(&recording);
    // The outermost run of a macro started from its editor window runs under the debugger.
    macro_wnd_data* editor = frame->previous == nullptr ? macro_window_data(macro_windows.running) : nullptr;
    const int32_t r = macro_run_compiled(compiled.c_str(), editor ? 1 : 0, editor);
    macro_record_resume(recording);
    // A playback the macro left running has nothing more to play from.
    journal_playback_stop();
    std::free(frame->journal);
    g_top = frame->previous;
    std::free(frame);
    if (g_top == nullptr) {
        app->macro_running = 0;
        macro_obj_info_release();  // the last long text a macro's object query kept
    }
    // A run that could not be made ran nothing: that is no success.
    return r == 0 ? KRO_OK : KRO_ERROR;
}

extern "C" int32_t KroCompileMacro(const char* path) {
    if (path == nullptr || *path == '\0') return KRO_ERROR;
    return macro_compile(path, HWND(), 0) == 0 ? KRO_OK : KRO_ERROR;
}

bool macro_playback_range(int32_t records, int32_t first, int32_t count, int32_t* start, int32_t* n) {
    if (first < 0 || count <= 0 || first >= records) return false;
    *start = first;
    *n = count > records - first ? records - first : count;
    return true;
}

int32_t macro_run_from_command_line(const char* path) {
    if (path == nullptr || *path == '\0') return KRO_ERROR;
    const std::string given = path;
    const size_t dot = given.find_last_of('.');
    if (dot != std::string::npos && strcasecmp(given.c_str() + dot, ".zml") == 0 && file_exists(path)) {
        char compiled[260];
        macro_compiled_name(path, compiled);
        if (file_time(compiled) < file_time(given) && macro_compile(path, HWND(), 0) != 0) {
            // The compiler's own words say what is wrong, not "cannot open".
            error_box(macro_compile_failure(2099).c_str());
            return KRO_ABORT;
        }
    }
    return KroRunMacro(path);
}

namespace {
// Key commands below the macro host run macro files through it.
const question_fill<int32_t, const char*> file_run_fill{macro_file_run, KroRunMacro};
}  // namespace
