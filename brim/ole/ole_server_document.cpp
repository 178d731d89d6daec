// The drawing served to a container as a document: the document record and its items,
// the class factory, attaching a document to its own drawing window, the notifications
// to its container, the File menu of server mode, Update and the Update question, and
// closing and releasing.
//
// Every document is bound to its own drawing: its interface objects act on that drawing
// whichever window is active, and its container partners (site and advise holders) are
// its own, so two containers never reach each other's drawing.
#include "ole/ole_server_document.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/drawing_context.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/drawing_windows.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "display/view_map.h"
#include "lumerk.h"
#include "ole/ole_drop_target.h"
#include "ole/ole_server_interfaces.h"
#include "ole/ole_startup.h"
#include "quillan.h"
#include "store/store.h"
#include "views/view_commands.h"
#include "win32.h"
#include "zrd/drawing_files.h"

namespace {

olesrv_render_table g_render{};
// Goes up in CreateInstance and in attach mode 0 and is not lowered when a document closes. A
// non-zero value therefore means that a drawing has been embedded at some time in this run, not
// that one is open now.
int16_t g_embedded_count = 0;

// The view record saved around the rendering of a linked area, and the mode it switched.
krv* g_saved_view = nullptr;
// The command id that switches the mode back after the rendering, or 0 when no switch was needed.
int g_switched_mode = 0;

}  // namespace

void olesrv_render_set(const olesrv_render_table& table) { g_render = table; }
const olesrv_render_table& olesrv_render() { return g_render; }

olesrv_doc* olesrv_doc_of(krd* drawing) {
    return drawing != nullptr ? static_cast<olesrv_doc*>(drawing->ole_document) : nullptr;
}

int16_t olesrv_embedded_count() { return g_embedded_count; }

void olesrv_class_id(CLSID* out) {
    if (out != nullptr) *out = CLSID_KorvelinDrawing;
}

// Gives the current drawing a document of kind 0. The result is also 1 when there is nothing to
// do: no current drawing, a document already in place, or ole_opening set, in which case the code
// that opens the window binds its own document to it. Only failed memory gives 0.
int16_t olesrv_doc_create() {
    if (app->ole_opening || cur_krd == nullptr) return 1;
    if (cur_krd->ole_document != nullptr) return 1;
    auto* doc = new (std::nothrow) olesrv_doc{};
    if (doc == nullptr) return 0;
    doc->drawing = cur_krd;
    cur_krd->ole_document = doc;
    cur_krd->server_state = 0;
    return 1;
}

HRESULT olesrv_objects_create() {
    olesrv_doc* doc = olesrv_doc_of(cur_krd);
    if (doc == nullptr) return E_FAIL;
    return olesrv_make_objects(doc);
}

namespace {

// The items borrow their object and drawing pointers, so only the records are deleted. The data
// object's reference belongs to the document's own field.
void free_items(olesrv_doc* doc) {
    while (doc->items != nullptr) {
        olesrv_item* next = doc->items->next;
        delete doc->items;
        doc->items = next;
    }
}

// Setting the field to null makes a second release of it do nothing, which lets free_document run
// on a document that was only partly filled.
template <typename T>
void release(T** p) {
    if (*p != nullptr) (*p)->Release();
    *p = nullptr;
}

void release_partners(olesrv_doc* doc) {
    release(&doc->site);
    release(&doc->ole_advise);
    release(&doc->data_advise);
}

// The document's objects are told it is gone and its references dropped.
void release_objects(olesrv_doc* doc) {
    // This has to come before the releases. A container may hold references that outlive them, and
    // such an object must find its document null, not a deleted record. A release can also destroy
    // the object, after which its field can no longer be reached to clear the back pointer.
    olesrv_objects_orphan(doc);
    release(&doc->data_object);
    release(&doc->ole_object);
    release(&doc->storage_persistence);
    release(&doc->file_persistence);
    release(&doc->drop_source);
    release(&doc->runnable);
    release(&doc->item_container);
    release(&doc->moniker);
}

// Zero stands for no entry in the running object table. The entry is withdrawn while the data
// object it names still exists, so free_document calls this before it releases the objects.
void revoke_registration(olesrv_doc* doc) {
    if (doc->registration == 0) return;
    IRunningObjectTable* table = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &table)) && table != nullptr) {
        table->Revoke(static_cast<DWORD>(doc->registration));
        table->Release();
    }
    doc->registration = 0;
}

void free_document(olesrv_doc* doc) {
    // The drawing is changed only while it still points back to this document, so a document bound
    // to it later keeps its place. A caller whose drawing is being freed sets doc->drawing to null
    // first, and then this step is skipped.
    if (doc->drawing != nullptr && doc->drawing->ole_document == doc) {
        doc->drawing->ole_document = nullptr;
        doc->drawing->server_state = 0;
    }
    revoke_registration(doc);
    release(&doc->stream);
    release(&doc->storage);
    release_objects(doc);
    release_partners(doc);
    free_items(doc);
    delete doc;
}

// The class factory: each new instance is a document of its own, not yet bound to a
// drawing; InitNew, Load (storage) or Load (file) give it its drawing window.
struct class_factory : IClassFactory {
    ULONG refs = 0;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_KrServerObject || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // The factory lives for the whole process.
    ULONG Release() override { return refs > 0 ? --refs : 0; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (outer != nullptr && iid != IID_IUnknown) return E_NOINTERFACE;
        auto* doc = new (std::nothrow) olesrv_doc{};
        if (doc == nullptr) return E_OUTOFMEMORY;
        // On failure some of the objects may already exist. free_document releases those and
        // passes over the null fields.
        if (FAILED(olesrv_make_objects(doc))) {
            free_document(doc);
            return E_OUTOFMEMORY;
        }
        doc->extent_known = 0;
        const HRESULT hr = doc->data_object->QueryInterface(iid, out);
        if (FAILED(hr)) {
            free_document(doc);
            return hr;
        }
        ++g_embedded_count;
        // Attach mode 1, which InitNew and Load (storage) go through, refuses a document of
        // another kind. Load (file) changes the kind to 1 after binding.
        doc->kind = 2;
        return hr;
    }
    HRESULT LockServer(BOOL) override {
        return E_NOTIMPL;  // deliberate: the server runs in this process, nothing to keep loaded
    }
};

class_factory g_factory;

}  // namespace

IClassFactory* olesrv_class_factory_get() { return &g_factory; }

// The new item goes to the head of the list, and the head is what olesrv_is_main_item compares
// with and what the rendering reads its area name from. The data object must exist already, since
// the item copies the pointer without a reference of its own.
int16_t olesrv_item_push_for(olesrv_doc* doc) {
    auto* item = new (std::nothrow) olesrv_item{};
    if (item == nullptr) return 0;
    item->object = doc->data_object;
    item->drawing = doc->drawing;
    item->kind = -1;
    item->next = doc->items;
    doc->items = item;
    return 1;
}

int16_t olesrv_item_push() {
    olesrv_doc* doc = olesrv_doc_of(cur_krd);
    return doc != nullptr ? olesrv_item_push_for(doc) : 0;
}

int16_t olesrv_is_main_item(olesrv_doc* doc, IUnknown* object) {
    if (doc == nullptr || doc->items == nullptr || object == nullptr) return 0;
    return doc->items->object == object ? 1 : 0;
}

// Binds a document to a drawing: the drawing's old document (a link source's, kind 0)
// gives way to it.
void olesrv_doc_bind(olesrv_doc* doc, krd* drawing) {
    // The old drawing is let go first, so two drawings never point at one document. With a null
    // drawing this is all that happens, apart from clearing the pointers: the document lives on
    // unbound.
    if (doc->drawing != nullptr && doc->drawing->ole_document == doc) {
        doc->drawing->ole_document = nullptr;
        doc->drawing->server_state = 0;
    }
    // Freeing the displaced document clears the drawing's ole_document and server_state, so it
    // must happen before the new values are stored below.
    if (drawing != nullptr && drawing->ole_document != nullptr && drawing->ole_document != doc)
        free_document(static_cast<olesrv_doc*>(drawing->ole_document));
    doc->drawing = drawing;
    for (olesrv_item* item = doc->items; item != nullptr; item = item->next) item->drawing = drawing;
    if (drawing != nullptr) {
        drawing->ole_document = doc;
        drawing->server_state = static_cast<int16_t>(doc->kind);
    }
}

// Mode 0 ends the making of an embedded document: a failed status frees doc, which the caller must
// not use afterwards, though the result is still 1. Mode 1 gives an embedded document its window
// and main item, and returns 0 when the kind is not 2, no window opens or memory runs out. Other
// modes do nothing and return 1.
int16_t olesrv_doc_attach_doc(olesrv_doc* doc, int16_t mode, HRESULT status) {
    if (mode == 0) {
        if (FAILED(status)) {
            free_document(doc);
            return 1;
        }
        ++g_embedded_count;
        doc->kind = 2;
        return 1;
    }
    if (mode != 1) return 1;
    if (doc->kind != 2) return 0;
    if (app->frame_window && IsIconic(app->frame_window)) ShowWindow(app->frame_window, SW_RESTORE);
    if (app->frame_window) PostMessage(app->frame_window, WM_COMMAND, 3004, 0);
    if (doc->drawing == nullptr) {
        const int16_t opening = app->ole_opening;
        // While this flag is set olesrv_doc_create makes no document, so the new drawing is free
        // for the bind below. The earlier value is put back, not 0, because the call may be nested
        // in another opening.
        app->ole_opening = 1;
        const int opened = dwg_open_window(" ");
        app->ole_opening = opening;
        if (!opened || cur_krd == nullptr) return 0;
        olesrv_doc_bind(doc, cur_krd);
    }
    if (doc->items == nullptr && !olesrv_item_push_for(doc)) return 0;
    doc->drawing->server_state = static_cast<int16_t>(doc->kind);
    return 1;
}

int16_t olesrv_doc_attach(int16_t mode, HRESULT status) {
    olesrv_doc* doc = olesrv_doc_of(cur_krd);
    return doc != nullptr ? olesrv_doc_attach_doc(doc, mode, status) : 0;
}

// Sends one numbered notification to the document's own partners. A partner the container never
// supplied is passed over, so callers need not test for it.
void olesrv_notify(olesrv_doc* doc, int16_t notification) {
    if (doc == nullptr) return;
    const olesrv_doc& p = *doc;
    switch (notification) {
        case 0:
            if (p.ole_advise != nullptr) p.ole_advise->SendOnSave();
            break;
        case 1:
            if (p.ole_advise != nullptr) p.ole_advise->SendOnClose();
            break;
        case 2:
            if (p.ole_advise != nullptr) p.ole_advise->SendOnRename(nullptr);
            break;
        case 3:
            if (p.site != nullptr) p.site->SaveObject();
            break;
        case 4:
            // With flags 0 the holder fetches the data through GetData on the data object for the
            // sinks that want it, so this call can come back into the document before it returns.
            if (p.data_advise != nullptr) p.data_advise->SendOnDataChange(doc->data_object, 0, 0);
            break;
        case 5:
            if (p.site != nullptr) p.site->OnShowWindow(TRUE);
            break;
        case 6:
            if (p.site != nullptr) p.site->OnShowWindow(FALSE);
            break;
        case 7:
            if (p.site != nullptr) p.site->ShowObject();
            break;
        default: break;
    }
}

void olesrv_update_file_menu() {
    // The menus name Save and Update as the menu file has them until a container first
    // embeds a drawing in this run; from then on the File menu follows server mode.
    if (g_embedded_count == 0) return;
    CTbrUpdateMenuBarData(1803, 1804, std::string(get_string(9078)).c_str());
    // The two ids trade places: 1801 gives way to 1802 in server mode, and 1802 to 1801 when the
    // current drawing is not an embedded one. Running it again after each change of mode or window
    // keeps the menu right.
    if (olesrv_doc_of(cur_krd) != nullptr && cur_krd->server_state == 2)
        CTbrUpdateMenuBarData(1801, 1802, std::string(get_string(9076)).c_str());
    else
        CTbrUpdateMenuBarData(1802, 1801, std::string(get_string(9077)).c_str());
    const int16_t ids[] = {static_cast<int16_t>(app->mode_3d ? 2300 : 1300), -1};
    const int16_t flags[] = {1};
    CTbrUpdateMenuBarEnabled(ids, flags);
}

// The container is sent the drawing: data changed, the site saves, saved.
void olesrv_send_update(olesrv_doc* doc) {
    // The state is cleared last. While the site saves, a container that asks IsDirty still gets
    // S_OK for a changed drawing and so stores it; cleared earlier, the answer would be S_FALSE.
    olesrv_notify(doc, 4);
    olesrv_notify(doc, 3);
    olesrv_notify(doc, 0);
    doc->state = 0;
}

void olesrv_drawing_saved(krd* drawing) {
    olesrv_doc* doc = olesrv_doc_of(drawing);
    if (doc == nullptr || drawing->server_state == 2) return;
    olesrv_notify(doc, 4);
    olesrv_notify(doc, 0);
    doc->state = 0;
}

int32_t olesrv_update_container() {
    olesrv_doc* doc = olesrv_doc_of(cur_krd);
    if (doc == nullptr) return 0;
    // Records whether the drawing is now shown in 3D (3) or 2D (2), the same values an area name
    // begins with.
    if (doc->items != nullptr) doc->items->kind = app->mode_3d ? 3 : 2;
    olesrv_update_file_menu();
    olesrv_send_update(doc);
    return 0;
}

// Only state 1 leads to a question. A clean document, one already closing and a null one all
// answer 1, which callers treat like any answer other than 2, the cancel.
int16_t olesrv_ask_update_doc(olesrv_doc* doc) {
    if (doc == nullptr || doc->state != 1) return 1;
    char text[600];
    std::snprintf(text, sizeof text, "%s %s?", std::string(get_string(9080)).c_str(), doc->title);
    const int answer = yes_no_cancel_box(text, IDYES);
    if (answer == IDCANCEL) return 2;
    if (answer == IDYES) {
        olesrv_send_update(doc);
        return 6;
    }
    return 7;
}

int32_t olesrv_ask_update() { return olesrv_ask_update_doc(olesrv_doc_of(cur_krd)); }

namespace {

bool other_view_open() {
    // True when the current view is not the drawing's only one. With views A and B, A current has
    // B after it, and B current is not the first; with A alone both tests fail.
    return cur_krd != nullptr && cur_krv != nullptr &&
           (dwg_view_next(cur_krd, nullptr) != cur_krv || dwg_view_next(cur_krd, cur_krv) != nullptr);
}

// Asks, tells the container the document closes, and closes the document: 2 on Cancel.
int32_t close_document(int16_t id, bool* only_view) {
    *only_view = id != 1807 && other_view_open();
    // Another view still shows the drawing, so its document stays served and nobody is asked. Id
    // 1807 skips this test and closes the document whatever views there are.
    if (*only_view) return 1;
    olesrv_doc* doc = olesrv_doc_of(cur_krd);
    if (doc == nullptr) return 1;
    if (olesrv_ask_update_doc(doc) == 2) return 2;
    // State 2 is set before the container hears of it: olesrv_mark_dirty leaves it alone, and a
    // Close that comes back during the notifications finds nothing to update.
    doc->state = 2;
    olesrv_notify(doc, 6);
    olesrv_notify(doc, 1);
    olesrv_doc_close_interfaces(doc);
    return 1;
}

}  // namespace

int32_t olesrv_close_doc_and_drawing(int16_t id) {
    bool only_view = false;
    if (close_document(id, &only_view) == 2) return 2;
    if (only_view) {
        drawing_close_files(0);
        return 1;
    }
    krd* closing = cur_krd;
    drawing_close_files(1);
    // The pointer is only compared, never followed, because the drawing may have been freed.
    // Finding it still in the list means the close did not go through; its document has been
    // released by then.
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == closing) return -98;
    return 1;
}

// The result is 1 both when the document was closed and when it was kept for another view.
int32_t olesrv_close_doc(int16_t id) {
    bool only_view = false;
    return close_document(id, &only_view);
}

void olesrv_doc_close_interfaces(olesrv_doc* doc) {
    if (doc != nullptr) free_document(doc);
}

void olesrv_release_document(void* document) {
    auto* doc = static_cast<olesrv_doc*>(document);
    if (doc == nullptr) return;
    doc->drawing = nullptr;  // the drawing is being freed: nothing of it is touched
    free_document(doc);
}

void olesrv_mark_dirty(void* document) {
    auto* doc = static_cast<olesrv_doc*>(document);
    // Only a clean document becomes changed, so a late change cannot turn a closing one (2) back
    // into one that asks for an update.
    if (doc != nullptr && doc->state == 0) doc->state = 1;
}

bool ole_link_view_info(const char* name, int16_t* kind, int16_t* width, int16_t* height, int32_t rect[4]) {
    if (name == nullptr) return false;
    int k = 0, w = 0, h = 0;
    long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // All seven numbers are needed. "2 640 480 0 0 1000 800" gives a 2D area of 640 by 480 pixels
    // over the rectangle 0, 0 to 1000, 800. A name with fewer numbers fails, and the output
    // arguments keep their old values.
    if (std::sscanf(name, " %d %d %d %ld%ld%ld%ld", &k, &w, &h, &x1, &y1, &x2, &y2) != 7) return false;
    if (k != 2 && k != 3) return false;
    // The size comes from another program: a picture no larger than the screen, never
    // empty or negative.
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    *kind = static_cast<int16_t>(k);
    *width = static_cast<int16_t>(w < 1 ? 1 : w > screen_w ? screen_w : w);
    *height = static_cast<int16_t>(h < 1 ? 1 : h > screen_h ? screen_h : h);
    const auto clamp32 = [](long v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    rect[0] = clamp32(x1), rect[1] = clamp32(y1), rect[2] = clamp32(x2), rect[3] = clamp32(y2);
    return true;
}

// Call it with mode 0 before rendering and mode 1 after, with the same view current, since the
// saved record is copied back into cur_krv. When mode 0 sets nothing up, no record is kept and
// mode 1 does nothing. An embedded drawing is left as it is.
void olesrv_item_view(olesrv_doc* doc, int16_t mode) {
    if (doc == nullptr || doc->kind == 2) return;
    if (mode == 0) {
        if (doc->items == nullptr || doc->items->name[0] == '\0' || cur_krv == nullptr) return;
        int16_t kind = 0, width = 0, height = 0;
        int32_t rect[4];
        if (!ole_link_view_info(doc->items->name, &kind, &width, &height, rect)) return;
        if (g_saved_view == nullptr) g_saved_view = static_cast<krv*>(std::malloc(sizeof(krv)));
        if (g_saved_view == nullptr) return;
        std::memcpy(static_cast<void*>(g_saved_view), cur_krv, sizeof(krv));
        cur_krv->width = width;
        cur_krv->height = height;
        g_switched_mode = 0;
        // The switch is given the id of the mode being left: 1300 goes from 2D to 3D, and 2300
        // goes back. The opposite id is kept for the restore.
        if (!app->mode_3d && kind == 3) {
            switch_2d_3d_mode(1300);
            g_switched_mode = 2300;
        } else if (app->mode_3d && kind == 2) {
            switch_2d_3d_mode(2300);
            g_switched_mode = 1300;
        }
        view_set_window(rect[0], rect[1], rect[2], rect[3]);
        return;
    }
    if (g_saved_view == nullptr) return;
    std::memcpy(static_cast<void*>(cur_krv), g_saved_view, sizeof(krv));
    std::free(g_saved_view);
    g_saved_view = nullptr;
    if (g_switched_mode != 0) switch_2d_3d_mode(g_switched_mode);
    g_switched_mode = 0;
}

void ole_drop_target_register(HWND window) { RegisterDragDrop(window, ole_drop_target_object()); }

void ole_drop_target_revoke(HWND window) { RevokeDragDrop(window); }

namespace {
void document_release(krd* drawing) {
    if (drawing->ole_document == nullptr) return;
    olesrv_release_document(drawing->ole_document);
    // Cleared here because olesrv_release_document cuts the document off from the drawing first,
    // so free_document does not touch this field.
    drawing->ole_document = nullptr;
}
const drawing_part document_part{0, nullptr, 20, document_release};
const drawing_part_registration document_registration{&document_part};
}  // namespace

namespace {
const notice_fill<void*> document_changed_fill{store_embedded_document_changed, olesrv_mark_dirty};
}  // namespace

namespace {
const notice_fill<> mode_switched_fill{mode_switched, olesrv_update_file_menu};
}  // namespace
