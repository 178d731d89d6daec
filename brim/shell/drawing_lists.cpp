// The lists of open drawings and views as windows open and close: adding, renumbering
// and removing entries, and the release of a drawing with its last window.
#include "shell/drawing_context.h"

#include "api/api_edit.h"
#include "shell/dde.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "win32.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "display/gdi_layer.h"
#include "kr_frame.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/macro_windows.h"
#include "ole/ole_server_document.h"
#include "quillan.h"
#include "display/view_state.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "core/settings_ini.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "input/rubber_band.h"
#include "shell/windows.h"

namespace {

// Keeps the chain of open drawings, the chain of all views, and inside each drawing entry a second
// chain of its own views. A new drawing is linked first and then gets its first view; closing runs
// the other way, kr_delkrv taking each view out of both chains before shell_dwg_remove frees the
// drawing. Window numbers follow the order of a drawing's own chain. The cur_ globals point into
// these records, so a removal also clears those that would be left dangling.
int count_views(const krdlist* e) {
    int n = 0;
    for (const dwg_view_entry* v = e->views; v != nullptr; v = v->next) ++n;
    return n;
}

// Numbers the windows of a drawing: 0 for a single window, else 1, 2 ... in window
// order; titles are renewed where the number changed.
void renumber_views(krdlist* e) {
    // With windows 1, 2 and 3, closing the second turns 3 into 2 and leaves 1 alone. Closing one
    // of two leaves a single window with number 0, which drops the number from its title.
    const int n = count_views(e);
    int number = 1;
    for (dwg_view_entry* v = e->views; v != nullptr; v = v->next, ++number) {
        const int16_t want = static_cast<int16_t>(n == 1 ? 0 : number);
        if (v->view->view_number != want) {
            v->view->view_number = want;
            view_set_title(e->drawing, v->view);
        }
    }
}

// Called just before the view is freed, so that none of these globals keeps a pointer to it.
void forget_view(const krv* view) {
    if (cur_krv == view) cur_krv = nullptr;
    if (app->saved_view == view) app->saved_view = nullptr;
    if (app->pending_view == view) app->pending_view = nullptr;
    // A switch to a view that is gone is no longer pending.
    if (app->pending_switch_view == view) {
        app->pending_switch_view = nullptr;
        app->context_switch_pending = 0;
    }
}

}  // namespace

// Takes over the drawing, settings and view only when it returns 1; after a 0 the caller still
// owns and frees them.
int dwg_list_add(krd* drawing, settings_record* settings, krv* view) {
    auto* e = static_cast<krdlist*>(mem_alloc(sizeof(krdlist)));
    if (e == nullptr) return 0;
    e->drawing = drawing;
    e->settings = settings;
    if (dwg_list_tail)
        dwg_list_tail->next = e;
    else
        dwg_list_head = e;
    dwg_list_tail = e;
    krdlist* const prev_entry = cur_entry;
    // view_list_add below attaches the view to cur_entry, so the new entry has to be current
    // before that call.
    cur_entry = e;

    const bool macro_editing = app->macro_window_request != 0;
    // The menus are switched only when their present state does not fit the kind of window being
    // opened.
    if (app->drawing_menus_greyed && !macro_editing)
        macro_menu_switch(1);
    else if (!app->drawing_menus_greyed && macro_editing)
        macro_menu_switch(0);
    if (drawing->draw_all_views) {
        const int16_t ids[] = {IDM_WINDOW_DRAW, -1}, on[] = {1};
        CTbrUpdateMenuBarChecked(ids, on);
    }
    // States pair with ids by position and -1 ends the ids: a drawing enables 672 and 677 and
    // disables 678, 679 and 1844, a macro window does the reverse.
    const int16_t macro_ids[] = {672, 677, 678, 679, 1844, -1};
    const int16_t e_on = macro_editing ? 0 : 1, e_off = macro_editing ? 1 : 0;
    const int16_t states[] = {e_on, e_on, e_off, e_off, e_off};
    CTbrUpdateMenuBarEnabled(macro_ids, states);
    dde_notify(IDM_DDE_MENU, drawing);
    if (view_list_add(view)) return 1;
    // The window could not be listed: the drawing is not listed either.
    if (dwg_list_head == e) {
        dwg_list_head = dwg_list_tail = nullptr;
    } else {
        // The chain has no backward links, so the entry before e is searched for from the head to
        // become the tail again.
        krdlist* p = dwg_list_head;
        while (p->next != e) p = p->next;
        p->next = nullptr;
        dwg_list_tail = p;
    }
    cur_entry = prev_entry;
    mem_free(e);
    return 0;
}

int view_list_add(krv* view) {
    if (cur_entry == nullptr) return 0;
    auto* node = static_cast<view_node*>(mem_alloc(sizeof(view_node)));
    auto* own = static_cast<dwg_view_entry*>(mem_alloc(sizeof(dwg_view_entry)));
    // Both nodes are obtained before either chain is touched, so a failure leaves the lists as
    // they were.
    if (node == nullptr || own == nullptr) {
        mem_free(node);
        mem_free(own);
        return 0;
    }
    node->view = view;
    node->entry = cur_entry;
    if (view_list_tail)
        view_list_tail->next = node;
    else
        view_list_head = node;
    view_list_tail = node;
    own->view = view;
    // Appending at the end keeps the chain in the order of opening, which the numbering relies on.
    dwg_view_entry** link = &cur_entry->views;
    while (*link) link = &(*link)->next;
    *link = own;

    const int n = count_views(cur_entry);
    if (n == 1) {
        view->view_number = 0;
    } else {
        // The first window had number 0 until now. The second window makes it 1 and takes 2
        // itself; a third takes 3 and leaves the others unchanged.
        if (n == 2) {
            cur_entry->views->view->view_number = 1;
            view_set_title(cur_entry->drawing, cur_entry->views->view);
        }
        view->view_number = static_cast<int16_t>(n);
    }
    view_set_title(cur_entry->drawing, view);
    return 1;
}

// Frees the view along with its two list nodes, so the caller must not use it after a 1. A 0 means
// the view was not listed and nothing was freed. With keep_numbers set the remaining windows keep
// their numbers and titles.
int kr_delkrv(krv* view, int keep_numbers) {
    view_node* prev = nullptr;
    view_node* node = view_list_head;
    while (node != nullptr && node->view != view) {
        prev = node;
        node = node->next;
    }
    if (node == nullptr) return 0;
    if (prev)
        prev->next = node->next;
    else
        view_list_head = node->next;
    if (view_list_tail == node) view_list_tail = prev;
    krdlist* e = node->entry;
    for (dwg_view_entry** link = &e->views; *link != nullptr; link = &(*link)->next)
        if ((*link)->view == view) {
            dwg_view_entry* own = *link;
            *link = own->next;
            mem_free(own);
            break;
        }
    // The window handle is read from the view, so this comes before the view is freed.
    ole_drop_target_revoke(view->window);
    forget_view(view);
    mem_free(view);
    mem_free(node);
    if (!keep_numbers) renumber_views(e);
    return 1;
}

int shell_dwg_remove(krdlist* entry) {
    krdlist* prev = nullptr;
    krdlist* e = dwg_list_head;
    while (e != nullptr && e != entry) {
        prev = e;
        e = e->next;
    }
    if (e == nullptr) {
        error_box(get_string(8820));
        return 0;
    }
    if (prev)
        prev->next = e->next;
    else
        dwg_list_head = e->next;
    if (dwg_list_tail == e) dwg_list_tail = prev;
    if (dwg_list_head == nullptr) {
        lists_reset();
        cur_krd = nullptr;
        cur_settings = nullptr;
        cur_krv = nullptr;
    } else if (cur_entry == e) {
        cur_entry = nullptr;
        cur_krd = nullptr;
        cur_settings = nullptr;
    }
    for (dwg_view_entry* v = e->views; v != nullptr;) {
        dwg_view_entry* next = v->next;
        mem_free(v);
        v = next;
    }
    // The pens are released through the drawing record, so this has to come before dwg_free.
    drawing_pens_release(e->drawing);
    dwg_free(e->drawing);
    mem_free(e->settings);
    mem_free(e);
    return 1;
}

int shell_open_new_view(const char* path) {
    krdlist* e = dwg_entry_named(path, false);
    // DWG and DXF drawings are stored without their extension, so "plan.dwg" and "plan.dxf" are
    // both named "plan"; the file type tells them apart.
    if (e == nullptr || e->drawing->file_type != drawing_path_type(path)) return 0;
    krdlist* const prev = cur_entry;
    // For a further window dwg_create adds the view to cur_entry, so the entry found is made
    // current before the window is created and the former one is put back if that fails.
    cur_entry = e;
    cur_krd = e->drawing;
    cur_settings = e->settings;
    app->pending_drawing_path[0] = '\0';
    if (!kr_create_window(0, -1, -1, -1, -1, 0, "")) {
        cur_entry = prev;
        cur_krd = prev ? prev->drawing : nullptr;
        cur_settings = prev ? prev->settings : nullptr;
        return 0;
    }
    return 1;
}

