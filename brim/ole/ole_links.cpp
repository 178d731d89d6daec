// The links of a drawing's embedded objects: the link container the links dialogs work
// through, the check after a drawing is opened, and the redraw after an update.
#include "display/aux_draw.h"
#include "ole/cadaux.h"
#include "ole/ole_links.h"

#include <algorithm>
#include <cstring>

#include "api/api_scans.h"
#include "core/app_record.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/wait_cursor.h"
#include "display/drawers.h"
#include "kro_constants.h"
#include "ole/ole_client_site.h"
#include "ole/ole_container.h"
#include "ole/ole_container_makers.h"
#include "ole/ole_object_io.h"
#include "store/aux_records.h"
#include "store/object_header.h"
#include "store/store.h"
#include "win/oledlg.h"

namespace {

// Nonzero while ole_update_links runs. Its dialogs handle messages, which could lead to a second
// call before the first has ended.
int16_t g_checking = 0;

// The pointer returned carries a reference, so callers put it straight into a kr_com_ptr. A null
// object gives null, which lets the result of object_of be passed on unchecked.
template <typename T>
T* query(IUnknown* object, REFIID iid) {
    void* out = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, &out))) return nullptr;
    return static_cast<T*>(out);
}

// The link number the dialogs pass around is the table handle. A stale handle, or an entry with no
// bound object, gives null. The pointer is borrowed: the entry keeps the reference.
IUnknown* object_of(DWORD link) {
    const ole_entry* e = ole_entry_of(static_cast<int32_t>(link));
    return e != nullptr ? static_cast<IUnknown*>(e->object) : nullptr;
}

// A link whose source was cancelled still answers IOleLink but has no moniker, so it does not
// count here.
bool is_link_with_source(IUnknown* object) {
    kr_com_ptr<IOleLink> link(query<IOleLink>(object, IID_IOleLink));
    if (!link) return false;
    kr_com_ptr<IMoniker> source;
    return SUCCEEDED(link->GetSourceMoniker(source.out())) && source;
}

// A text in task memory for the dialogs, whole (never cut: a path cut short would be
// set back as another file's name).
LPSTR task_text(const std::string& text) {
    // Task memory, because the dialog that receives the text frees it with CoTaskMemFree. Null
    // when the allocation fails.
    auto* out = static_cast<LPSTR>(CoTaskMemAlloc(text.size() + 1));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The aux data object whose record holds this entry's handle.
int32_t aux_of_handle(int32_t handle) {
    // Restarts the scan of ole_next_object, whose position is shared, so this must not be called
    // from inside another loop over it. Gives 0 when no record holds the handle.
    ole_aux_record r{};
    for (int32_t id = ole_next_object(true, &r); id != KRO_ERROR; id = ole_next_object(false, &r))
        if (r.object == handle) return id;
    return 0;
}

// Serves the link dialogs. Apart from the list for the current walk it keeps no state about links:
// every method finds its object again from the handle, so an object freed while a dialog is open
// gives E_FAIL and not a dangling pointer.
struct link_container : IOleUILinkContainer {
    ULONG refs = 1;
    std::vector<int32_t> walk;
    size_t at = 0;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleUILinkContainer || iid == IID_KrContainerObject) {
            *out = static_cast<IOleUILinkContainer*>(this);
        } else if (iid == IID_IOleClientSite) {
            *out = ole_client_site();
        } else {
            return E_NOINTERFACE;
        }
        // Goes through the pointer handed out, since that may be the client site, whose count is
        // separate from this one.
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Never falls below 1, as the container is a static object.
    ULONG Release() override { return refs > 1 ? --refs : refs; }

    DWORD GetNextLink(DWORD link) override {
        // 0 starts a new walk; any other value just takes the next item and is not looked up. With
        // links 5 and 9 the calls GetNextLink(0), (5) and (9) return 5, 9 and 0.
        if (link == 0) {
            // The handles are gathered in one go because the dialog calls other methods between
            // two steps, and UpdateLink restarts the shared scan through aux_of_handle.
            walk.clear();
            at = 0;
            ole_aux_record r{};
            for (int32_t id = ole_next_object(true, &r); id != KRO_ERROR; id = ole_next_object(false, &r))
                if (r.subtype == kCadauxOle && is_link_with_source(object_of(static_cast<DWORD>(r.object))))
                    walk.push_back(r.object);
        }
        return at < walk.size() ? static_cast<DWORD>(walk[at++]) : 0;
    }
    HRESULT SetLinkUpdateOptions(DWORD link, DWORD option) override {
        kr_com_ptr<IOleLink> l(query<IOleLink>(object_of(link), IID_IOleLink));
        DWORD was = 0;
        // The old option is read first so that setting the same one again does not mark the
        // drawing as modified.
        if (!l || FAILED(l->GetUpdateOptions(&was))) return E_FAIL;
        const HRESULT hr = l->SetUpdateOptions(option);
        // The mode is kept with the object: the drawing has a change to save.
        const ole_entry* e = ole_entry_of(static_cast<int32_t>(link));
        if (SUCCEEDED(hr) && was != option && e != nullptr && e->drawing != nullptr) e->drawing->modified = 1;
        return hr;
    }
    HRESULT GetLinkUpdateOptions(DWORD link, DWORD* option) override {
        kr_com_ptr<IOleLink> l(query<IOleLink>(object_of(link), IID_IOleLink));
        return l ? l->GetUpdateOptions(option) : E_FAIL;
    }
    HRESULT SetLinkSource(DWORD link, LPSTR name, ULONG file_length, ULONG* eaten, BOOL validate) override {
        IUnknown* object = object_of(link);
        if (object == nullptr || name == nullptr) return E_FAIL;
        const std::u16string wide = kr_wide(name);
        kr_com_ptr<IMoniker> moniker;
        CLSID clsid = CLSID_NULL;
        // With validate the name is parsed, and the source is opened to learn its class. Without
        // it the moniker is built from the text alone, split at file_length, and the source need
        // not exist.
        if (validate) {
            kr_com_ptr<IBindCtx> bc;
            ULONG got = 0;
            if (SUCCEEDED(CreateBindCtx(0, bc.out())) &&
                SUCCEEDED(MkParseDisplayName(bc.get(), wide.c_str(), &got, moniker.out()))) {
                void* bound = nullptr;
                // Binding can open the source as a drawing in this process and change the current
                // view, so the view is noted before and put back after.
                krv* container_view = cur_krv;
                // A source that parses but cannot be bound is still set, with CLSID_NULL as its
                // class.
                if (SUCCEEDED(moniker->BindToObject(bc.get(), nullptr, IID_IOleObject, &bound))) {
                    kr_com_ptr<IOleObject> source(static_cast<IOleObject*>(bound));
                    if (FAILED(source->GetUserClassID(&clsid))) clsid = CLSID_NULL;
                    // The source was opened only to be checked: it closes again, so the
                    // container's drawing stays the one a Save writes.
                    source->Close(OLECLOSE_NOSAVE);
                }
                if (cur_krv != container_view)
                    if (view_node* back = view_node_of(container_view)) context_make_current(back);
            }
            // How many characters the parser took, so that the dialog can point at the place where
            // a name went wrong.
            if (eaten != nullptr) *eaten = got;
        } else {
            // For "/d/plan!Part" with a file_length of 7 the file part is "/d/plan", the separator
            // at index 7 is skipped, and the item is "Part" from index 8. A length beyond the end
            // is cut to the whole name.
            const std::u16string file_part = wide.substr(0, std::min<size_t>(file_length, wide.size()));
            if (FAILED(CreateFileMoniker(file_part.c_str(), moniker.out()))) return E_FAIL;
            // True only when something follows the separator: "/d/plan!" has 8 characters, which
            // is not more than 7 + 1, so it becomes a plain file moniker.
            if (wide.size() > file_part.size() + 1) {
                kr_com_ptr<IMoniker> item, composite;
                const std::u16string item_name = wide.substr(file_part.size() + 1);
                if (FAILED(CreateItemMoniker(u"!", item_name.c_str(), item.out())) ||
                    FAILED(CreateGenericComposite(moniker.get(), item.get(), composite.out())))
                    return E_FAIL;
                // detach hands the composite's reference over to `moniker`, so it is neither
                // released twice nor leaked.
                moniker.reset(composite.detach());
            }
            if (eaten != nullptr) *eaten = static_cast<ULONG>(wide.size());
        }
        void* got_link = nullptr;
        const HRESULT hr = object->QueryInterface(IID_IOleLink, &got_link);
        if (FAILED(hr)) return hr;
        kr_com_ptr<IOleLink> l(static_cast<IOleLink*>(got_link));
        // When parsing gave no moniker the link gets the plain text instead, so a source that
        // cannot be found now can still be stored by name.
        return moniker ? l->SetSourceMoniker(moniker.get(), clsid) : l->SetSourceDisplayName(wide.c_str());
    }
    HRESULT GetLinkSource(DWORD link, LPSTR* name, ULONG* file_length, LPSTR* full_type, LPSTR* short_type,
                          BOOL* available, BOOL* selected) override {
        // All outputs are set before the first return that can fail, so the dialog never reads or
        // frees an undefined pointer.
        if (available != nullptr) *available = TRUE;
        if (selected != nullptr) *selected = FALSE;
        if (name != nullptr) *name = nullptr;
        if (full_type != nullptr) *full_type = nullptr;
        if (short_type != nullptr) *short_type = nullptr;
        if (file_length != nullptr) *file_length = 0;
        IUnknown* object = object_of(link);
        if (object == nullptr) return E_FAIL;
        void* got = nullptr;
        HRESULT hr = object->QueryInterface(IID_IOleLink, &got);
        if (FAILED(hr)) return hr;
        kr_com_ptr<IOleLink> l(static_cast<IOleLink*>(got));
        kr_com_ptr<IMoniker> source;
        if (SUCCEEDED(l->GetSourceMoniker(source.out())) && source) {
            if (kr_com_ptr<IOleObject> ole{query<IOleObject>(object, IID_IOleObject)}) {
                LPOLESTR type = nullptr;
                if (full_type != nullptr && SUCCEEDED(ole->GetUserType(USERCLASSTYPE_FULL, &type)) && type) {
                    *full_type = task_text(kr_narrow(type));
                    // The server's string is ours to free; the dialog gets its own narrow copy.
                    CoTaskMemFree(type);
                }
                type = nullptr;
                if (short_type != nullptr && SUCCEEDED(ole->GetUserType(USERCLASSTYPE_SHORT, &type)) && type) {
                    *short_type = task_text(kr_narrow(type));
                    CoTaskMemFree(type);
                }
            }
            // The first component of a composite source is its file, and the length of that
            // component's display name becomes file_length. It is counted in wide characters, as
            // SetLinkSource counts when it splits the name again.
            kr_com_ptr<IMoniker> first, rest;
            kr_com_ptr<IBindCtx> bc;
            if (SUCCEEDED(kr_moniker_components(source.get(), first.out(), rest.out())) && first &&
                SUCCEEDED(CreateBindCtx(0, bc.out()))) {
                LPOLESTR part = nullptr;
                if (SUCCEEDED(first->GetDisplayName(bc.get(), nullptr, &part)) && part) {
                    if (file_length != nullptr) *file_length = static_cast<ULONG>(kr_wide_length(part));
                    CoTaskMemFree(part);
                }
            }
        }
        LPOLESTR display = nullptr;
        // The result of this call decides the method's own. A missing type name or file length
        // above does not make it fail.
        hr = l->GetSourceDisplayName(&display);
        if (SUCCEEDED(hr) && display != nullptr) {
            if (name != nullptr) *name = task_text(kr_narrow(display));
            CoTaskMemFree(display);
        }
        return hr;
    }
    HRESULT OpenLinkSource(DWORD link) override {
        IUnknown* object = object_of(link);
        if (object == nullptr) return E_FAIL;
        // The link's object is run first, so that the verb goes to a running object.
        OleRun(object);
        kr_com_ptr<IOleObject> ole(query<IOleObject>(object, IID_IOleObject));
        if (!ole) return E_FAIL;
        return ole->DoVerb(OLEIVERB_OPEN, nullptr, ole_client_site(), -1, app->frame_window, nullptr);
    }
    HRESULT UpdateLink(DWORD link, BOOL, BOOL) override {
        IUnknown* object = object_of(link);
        if (object == nullptr) return E_FAIL;
        void* got = nullptr;
        HRESULT hr = object->QueryInterface(IID_IOleObject, &got);
        if (FAILED(hr)) return hr;
        kr_com_ptr<IOleObject> ole(static_cast<IOleObject*>(got));
        hr = ole->IsUpToDate();
        // Anything but S_OK, a failed check included, leads to an update; only a link known to be
        // current is left alone.
        if (hr != S_OK) hr = ole->Update();
        // Looked up after Update, which can run server code, so an entry freed meanwhile is simply
        // not found. The picture is refreshed even after a failed update, but the object is saved
        // only after a good one.
        if (ole_entry* e = ole_entry_of(static_cast<int32_t>(link))) {
            ole_entry_refresh_picture(e);
            // The new picture is written with the drawing.
            if (SUCCEEDED(hr)) ole_entry_save(e);
        }
        // Comes last, so that the instances are drawn with the refreshed picture.
        if (const int32_t aux = aux_of_handle(static_cast<int32_t>(link)); aux > 0) ole_redraw_object_instances(aux);
        return hr;
    }
    HRESULT CancelLink(DWORD link) override {
        kr_com_ptr<IOleLink> l(query<IOleLink>(object_of(link), IID_IOleLink));
        if (!l) return E_FAIL;
        // A null moniker cuts the tie to the source. The object and its entry stay in the drawing,
        // but GetNextLink no longer lists it.
        l->SetSourceMoniker(nullptr, CLSID_NULL);
        return S_OK;
    }
};

link_container g_links;

}  // namespace

IOleUILinkContainer* ole_link_container() { return &g_links; }
// Gives the same static object as ole_link_container, so each caller shares one walk and one
// count.
IOleUILinkContainer* ole_link_container_new() { return &g_links; }

void ole_redraw_object_instances(int32_t aux_id) {
    if (cur_krd == nullptr) return;
    // The setting is forced to 1 only for this redraw and put back at the end, so the drawing
    // keeps its own value.
    const int16_t all = cur_krd->draw_all_views;
    cur_krd->draw_all_views = 1;
    KroObjScanInit(1);
    for (int32_t id = KroObjScan(); id != KRO_ERROR; id = KroObjScan()) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || h == nullptr || h->type != KIND_AUX) continue;
        // Several instances can show the same aux object, so the scan goes on after a match and
        // redraws each of them.
        const aux_instance_found found = aux_instance_find(h);
        if (found.record != nullptr && found.record->segid == aux_id) draw_obj_2d(h, -1);
    }
    cur_krd->draw_all_views = all;
}

int32_t ole_update_links() {
    // KRO_ERROR means only that a check is already under way. Links that could not be updated
    // still end in KRO_OK, after the user has been asked.
    if (g_checking) return KRO_ERROR;
    g_checking = 1;
    cursor_wait_begin();
    int count = 0;
    ole_aux_record r{};
    for (int32_t id = ole_next_object(true, &r); id != KRO_ERROR; id = ole_next_object(false, &r)) {
        if (r.subtype != kCadauxOle) continue;
        kr_com_ptr<IOleLink> l(query<IOleLink>(object_of(static_cast<DWORD>(r.object)), IID_IOleLink));
        DWORD option = 0;
        // Only links set to update automatically are counted; with three links of which one is
        // manual the count is 2. A count of 0 brings up no dialog at all.
        if (l && SUCCEEDED(l->GetUpdateOptions(&option)) && option == OLEUPDATE_ALWAYS) ++count;
    }
    // A false result means that some links were not updated. The user is told, and the edit dialog
    // opens only if the links button is chosen.
    if (count != 0 && !OleUIUpdateLinks(&g_links, app->frame_window, nullptr, count)) {
        if (OleUIPromptUser(IDD_CANNOTUPDATELINK, app->frame_window, "") == ID_PU_LINKS) {
            OLEUIEDITLINKS el{};
            el.cbStruct = sizeof el;
            el.hWndOwner = app->frame_window;
            el.lpOleUILinkContainer = &g_links;
            OleUIEditLinks(&el);
        }
    }
    // Clears the mark left by the load, so that ole_drawing_has_links answers false until the
    // drawing's objects are bound by a load again.
    if (cur_krd != nullptr) ole_objects_loaded_clear(cur_krd);
    cursor_wait_end();
    g_checking = 0;
    return KRO_OK;
}

// Drops the same mark without checking or updating anything.
void ole_forget_links() {
    if (cur_krd != nullptr) ole_objects_loaded_clear(cur_krd);
}

// Tells that the last load bound objects, not that any of them is a link; ole_update_links finds
// that out by its count.
bool ole_drawing_has_links() { return cur_krd != nullptr && ole_objects_loaded(cur_krd); }
