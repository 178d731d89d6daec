// Creating and releasing the context of a drawing: its records, its store, its lists
// and its undo log, made when its first window opens and freed when its last closes.
#include "shell/drawing_context.h"

#include <cstdio>
#include <cstring>
#include "core/memory.h"
#include "core/menus.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "lumerk.h"
#include "win32.h"
#include "ole/ole_server_document.h"
#include "store/layer_file.h"

namespace {

// Builds the records behind a drawing window, and the work buffers in app. dwg_create makes a
// drawing, its settings and a view when app->new_drawing is set, or only a further view on
// cur_entry when it is not, and enters them in the lists through dwg_list_add or view_list_add. It
// moves the cur_ globals along as it goes and puts the former ones back on failure. The counter
// below is never set back here, so untitled numbers are not reused.
int untitled_count = 1;  // the first new drawing is "Untitled", later ones "Untitled2" ...

// The drawing's own name: the pending path with its extension of four characters cut,
// or "Untitled" with the untitled counter from the second untitled drawing on.
void name_new_drawing(krd* d) {
    const char* pending = app->pending_drawing_path;
    if (pending[0] != '\0') {
        str_copy_n(d->file_name, pending, kPathSize);
        const size_t len = std::strlen(d->file_name);
        // Only a dot exactly four places from the end is cut: "plan.dwg" becomes "plan", while
        // "plan.json" keeps its ending.
        if (len >= 4 && d->file_name[len - 4] == '.') d->file_name[len - 4] = '\0';
        return;
    }
    char name[kPathSize];
    str_copy_n(name, get_string(8425), sizeof name);
    // With the counter at 1 the bare name stands; the next call finds 2 and appends it. A drawing
    // named from a pending path has returned above and uses up no number.
    if (untitled_count > 1) std::snprintf(name + std::strlen(name), 16, "%d", untitled_count);
    untitled_count++;
    str_copy_n(d->file_name, name, kPathSize);
}

}  // namespace

int dwg_create(HWND window) {
    krd* const prev_krd = cur_krd;
    settings_record* const prev_settings = cur_settings;
    krv* const prev_krv = cur_krv;
    krdlist* const prev_entry = cur_entry;
    const bool new_drawing = app->new_drawing != 0;
    krd* d = nullptr;
    settings_record* s = nullptr;
    krv* v = nullptr;
    bool initialised = false;

    // Until dwg_create returns 1 it owns the records it made. The drawing goes through dwg_free
    // only once dwg_init has succeeded; before that it is a bare block.
    auto fail = [&]() {
        mem_free(v);
        if (initialised) {
            cur_krd = d;
            cur_settings = s;
            dwg_free(d);
        } else {
            mem_free(d);
        }
        mem_free(s);
        cur_krd = prev_krd;
        cur_settings = prev_settings;
        cur_krv = prev_krv;
        cur_entry = prev_entry;
        app->context_valid = 0;
        return 0;
    };

    if (new_drawing) {
        const int number = dwg_number_next();
        if (number == 0) return fail();
        s = static_cast<settings_record*>(mem_alloc(sizeof(settings_record)));
        d = static_cast<krd*>(mem_alloc(sizeof(krd)));
        if (s == nullptr || d == nullptr) return fail();
        settings_from_template(s);
        cur_settings = s;
        cur_krd = d;
        if (!dwg_init(d, number)) return fail();
        initialised = true;
        name_new_drawing(d);
        s->open_time = time_minutes_now();
    } else if (cur_entry == nullptr) {
        return fail();
    }
    v = static_cast<krv*>(mem_alloc(sizeof(krv)));
    if (v == nullptr) return fail();
    view_from_template(v);
    v->window = window;
    cur_krv = v;
    // Once listed, d and s are freed by shell_dwg_remove and v by kr_delkrv. A 0 means that
    // nothing stayed listed, so fail may free them.
    if (new_drawing ? !dwg_list_add(d, s, v) : !view_list_add(v)) return fail();
    ole_drop_target_register(window);
    app->context_valid = 1;
    app->selection_changed = 1;
    menu_update_state();
    return 1;
}


int app_alloc_buffers() {
    app->io_buffer = static_cast<uint8_t*>(mem_alloc(kIoBufferSize));
    app->hidden_line_record = hidden_line_record_alloc();
    app->aux_work = static_cast<aux_work_record*>(mem_alloc(sizeof(aux_work_record)));
    app->sql_statement = static_cast<char*>(mem_alloc(kSqlStatementSize));
    lists_reset();
    // The four results are tested together, so a single failure gives back the other blocks too.
    if (!app->io_buffer || !app->hidden_line_record || !app->aux_work || !app->sql_statement) {
        mem_release(app->io_buffer);
        mem_release(app->hidden_line_record);
        mem_release(app->aux_work);
        mem_release(app->sql_statement);
        return 0;
    }
    app->sql_statement[0] = '\0';
    return 1;
}

