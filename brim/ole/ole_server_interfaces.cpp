// The interface objects of a served drawing. Each object keeps the document it was made
// for and acts on that document's drawing (made current for the call and put back
// after), whichever drawing window is active.
#include "ole/ole_server_interfaces.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "lumerk.h"
#include "ole/ole_server_document.h"
#include "ole/ole_startup.h"
#include "zrd/drawing_files.h"
#include "quillan.h"
#include "win32.h"

// The name comes from the string table. Registering the same name again yields the same number, so
// the functions can be called for each comparison and nothing is cached.
CLIPFORMAT olesrv_native_format() {
    return static_cast<CLIPFORMAT>(RegisterClipboardFormat(std::string(get_string(9081)).c_str()));
}
CLIPFORMAT olesrv_embed_source_format() { return static_cast<CLIPFORMAT>(RegisterClipboardFormat("Embed Source")); }

namespace {

const OLECHAR kContents[] = u"CONTENTS";
const OLECHAR kUserType[] = u"Korvelin Objects";
// Share-exclusive is the mode in which compound storage lets a stream inside it be opened, so both
// creating and opening the stream use it.
constexpr DWORD kStreamMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

CLIPFORMAT format_named(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name)); }

// The document's drawing made current for one call.
struct doc_context {
    bool switched = false;
    bool ok = false;
    // Test ok after making one of these: it stays false when the document has no drawing, the
    // drawing has no view, or the switch fails. A drawing that is current already needs no switch,
    // and then nothing is restored.
    explicit doc_context(olesrv_doc* doc) {
        if (doc == nullptr || doc->drawing == nullptr) return;
        if (doc->drawing == cur_krd) {
            ok = true;
            return;
        }
        krv* view = dwg_view_next(doc->drawing, nullptr);
        if (view == nullptr || !kr_viewswitch(view)) return;
        switched = true;
        // The switch itself may succeed and still leave another drawing current. Then ok is false,
        // but switched is set, so the destructor undoes it.
        ok = cur_krd == doc->drawing;
    }
    ~doc_context() {
        // Runs on every way out of the call, early returns included, so the person's active
        // drawing is current again when the container gets its answer.
        if (switched) kr_viewrestore();
    }
};

// The common part through which olesrv_objects_orphan reaches the back pointer without knowing the
// interface. Its virtual destructor lets Release delete the complete object.
struct part_base {
    olesrv_doc* doc = nullptr;
    virtual ~part_base() = default;
};

// The answer of every object: itself for IUnknown, the private identifier and its own
// interface; the document's object for the document's other interfaces.
HRESULT doc_query(olesrv_doc* doc, IUnknown* self, REFIID own, REFIID own2, REFIID iid, void** out) {
    // Takes the asking object's document as an argument, null once the document has closed. After
    // that the object still answers for its own interfaces, but not for its former siblings.
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    IUnknown* answer = nullptr;
    // Each object answers itself for IUnknown, so the objects of one document have different
    // IUnknown pointers. olesrv_is_main_item relies on pointers, and it is the data object's that
    // counts. The second own identifier lets both persistence objects answer IPersist themselves.
    if (iid == IID_IUnknown || iid == IID_KrServerObject || iid == own || iid == own2) {
        answer = self;
    } else if (doc != nullptr) {
        if (iid == IID_IDataObject) answer = doc->data_object;
        else if (iid == IID_IOleObject) answer = doc->ole_object;
        else if (iid == IID_IPersistStorage || iid == IID_IPersist) answer = doc->storage_persistence;
        else if (iid == IID_IPersistFile) answer = doc->file_persistence;
        else if (iid == IID_IDropSource) answer = doc->drop_source;
        else if (iid == IID_IRunnableObject) answer = doc->runnable;
        else if (iid == IID_IOleItemContainer) answer = doc->item_container;
    }
    // Outside the document test, so the factory is given out even by an object whose document has
    // closed.
    if (iid == IID_IClassFactory) answer = olesrv_class_factory_get();
    if (answer == nullptr) return E_NOINTERFACE;
    answer->AddRef();
    *out = answer;
    return S_OK;
}

template <typename Iface>
struct part : Iface, part_base {
    ULONG refs = 0;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG left = --refs;
        // The document's field holds one reference and containers hold the others, so the object
        // goes with whichever is released last. It may outlive its document, which is why the
        // methods test doc for null.
        if (left == 0) delete this;
        return left;
    }
};

// The whole drawing as a native block: every object with the layers and settings.
bool native_block(std::vector<uint8_t>* block) {
    // The extents are asked for only because the call requires the array; they are not used. The
    // drawing must be current already, so callers make a doc_context first.
    int32_t extents[6];
    return olesrv_render().native_all != nullptr && olesrv_render().native_all(block, extents);
}

HRESULT write_stream(IStream* stream, const std::vector<uint8_t>& block) {
    // The stream is rewound and cut to the new length before writing. Without SetSize, 900 bytes
    // written over 1200 would leave 300 old ones behind, and Load, which reads as many bytes as
    // the stream reports, would take them as part of the block.
    HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = stream->SetSize(ULARGE_INTEGER{block.size()});
    ULONG done = 0;
    if (SUCCEEDED(hr)) hr = stream->Write(block.data(), static_cast<ULONG>(block.size()), &done);
    // A write that reports success but stores fewer bytes counts as failed, so a shortened block
    // is not taken for a saved drawing.
    return SUCCEEDED(hr) && done == block.size() ? S_OK : STG_E_WRITEFAULT;
}

HGLOBAL global_copy(const std::vector<uint8_t>& block) {
    // The memory is movable, as receivers of a TYMED_HGLOBAL medium expect, and passes to the one
    // who asked. A null handle means that nothing is left allocated.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, block.size());
    if (!g) return g;
    void* p = GlobalLock(g);
    if (p == nullptr) {
        GlobalFree(g);
        return HGLOBAL{};
    }
    std::memcpy(p, block.data(), block.size());
    GlobalUnlock(g);
    return g;
}

// ---- IDataObject ----------------------------------------------------------------------
struct data_object : part<IDataObject> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return doc_query(doc, static_cast<IDataObject*>(this), IID_IDataObject, IID_IDataObject, iid, out);
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        if (doc == nullptr) return E_UNEXPECTED;
        // The data object counts only while it is the head item's object. A document without an
        // item has nothing to render yet, so GetData refuses.
        if (!olesrv_is_main_item(doc, static_cast<IDataObject*>(this))) return DV_E_FORMATETC;
        if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_FORMATETC;
        // Kept to the end of the method, because the pictures and the native block are both taken
        // from whatever drawing is current.
        doc_context context(doc);
        if (!context.ok) return E_UNEXPECTED;
        *medium = STGMEDIUM{};
        if (doc->runnable != nullptr) doc->runnable->Run(nullptr);
        // Asking for the data changes nothing: the document stays as changed as it was,
        // so the Update question is still asked.
        if (format->cfFormat == CF_BITMAP || format->cfFormat == CF_METAFILEPICT) {
            // Sets the current view to the linked area's size, rectangle and mode. The matching
            // call with 1 below must be reached before any return, or the person's view would stay
            // changed.
            olesrv_item_view(doc, 0);
            int32_t rect[4];
            const int32_t* area = nullptr;
            int16_t kind = 0, w = 0, h = 0;
            // Only a linked drawing can be cut down to an area. An embedded one, or a name that
            // does not parse, leaves area null, which means the drawing's own extents.
            if (doc->kind != 2 && doc->items != nullptr && ole_link_view_info(doc->items->name, &kind, &w, &h, rect))
                area = rect;
            if (format->cfFormat == CF_BITMAP) {
                HBITMAP bitmap = olesrv_render().bitmap != nullptr ? olesrv_render().bitmap(area) : HBITMAP{};
                medium->tymed = TYMED_GDI;
                medium->hBitmap = bitmap;
            } else {
                HGLOBAL picture = olesrv_render().picture != nullptr ? olesrv_render().picture(area) : HGLOBAL{};
                medium->tymed = TYMED_MFPICT;
                medium->hMetaFilePict = picture;
            }
            // Restored before the result is looked at, so a failed rendering leaves the view as it
            // was too.
            olesrv_item_view(doc, 1);
            if (!medium->hBitmap && !medium->hMetaFilePict) {
                medium->tymed = TYMED_NULL;
                return E_FAIL;
            }
        } else if (format->cfFormat != olesrv_native_format()) {
            return DV_E_FORMATETC;
        }
        std::vector<uint8_t> block;
        HRESULT status = S_OK;
        // When the document has a stream, a request for a picture also writes the native block
        // there, so that the stored drawing matches the picture the container receives. A linked
        // file has no stream, and then the block is built only if the native format was asked for.
        if ((doc->stream != nullptr || format->cfFormat == olesrv_native_format()) && native_block(&block) &&
            !block.empty()) {
            if (doc->stream != nullptr) {
                // A failed write does not stop the data from being delivered: the error goes to
                // the log and back as the status, with the medium still filled in.
                status = write_stream(doc->stream, block);
                if (FAILED(status) && olesrv_render().log_error != nullptr)
                    olesrv_render().log_error("GetData: the drawing could not be written into its container's storage");
            }
            if (format->cfFormat == olesrv_native_format()) {
                medium->tymed = TYMED_HGLOBAL;
                medium->hGlobal = global_copy(block);
                if (!medium->hGlobal) return E_OUTOFMEMORY;
            }
        } else if (format->cfFormat == olesrv_native_format()) {
            return E_FAIL;
        }
        return status;
    }
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        if (doc == nullptr) return E_NOTIMPL;  // deliberate: a closed document has no data
        if (!olesrv_is_main_item(doc, static_cast<IDataObject*>(this))) return DV_E_FORMATETC;
        const bool storage_format =
            format->cfFormat == olesrv_embed_source_format() || format->cfFormat == format_named("Embedded Object");
        // The caller supplies the storage in the medium, so a missing one is refused here, like a
        // format that is not delivered into a storage.
        if (!storage_format || format->tymed != TYMED_ISTORAGE || medium->pstg == nullptr) return DV_E_FORMATETC;
        medium->tymed = TYMED_ISTORAGE;
        medium->pUnkForRelease = nullptr;
        // The class and the format name are written before the contents, since Load checks the
        // format first and refuses a storage that lacks it.
        HRESULT hr = WriteClassStg(medium->pstg, CLSID_KorvelinDrawing);
        if (SUCCEEDED(hr)) hr = WriteFmtUserTypeStg(medium->pstg, format->cfFormat, kUserType);
        if (SUCCEEDED(hr)) hr = doc->storage_persistence->Save(medium->pstg, FALSE);
        // The null storage means that this was a copy: the document goes on using its own storage
        // and stream, not the caller's.
        if (SUCCEEDED(hr)) doc->storage_persistence->SaveCompleted(nullptr);
        return hr;
    }
    HRESULT QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_INVALIDARG;
        if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_FORMATETC;
        const CLIPFORMAT f = format->cfFormat;
        DWORD needed = 0;
        if (f == CF_METAFILEPICT) needed = TYMED_MFPICT;
        else if (f == CF_BITMAP) needed = TYMED_GDI;
        else if (f == olesrv_native_format() || f == format_named(std::string(get_string(9082)).c_str()) ||
                 f == format_named("Rich Text Format") || f == CF_TEXT || f == format_named("Object Descriptor"))
            needed = TYMED_HGLOBAL;
        else if (f == olesrv_embed_source_format() || f == format_named("Embedded Object"))
            needed = TYMED_ISTORAGE;
        // The format decides the one kind of medium it can come in, and the caller's tymed may
        // combine several. CF_BITMAP asked for with TYMED_GDI and TYMED_HGLOBAL together passes;
        // with TYMED_HGLOBAL alone it gives S_FALSE.
        return needed != 0 && (format->tymed & needed) ? S_OK : S_FALSE;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out == nullptr) return E_INVALIDARG;
        // A null target device together with this result says that the rendering does not differ
        // between devices, so a container can keep one for all of them.
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
        if (release && format != nullptr && medium != nullptr && format->cfFormat == 0 &&
            (format->dwAspect & DVASPECT_CONTENT) && medium->tymed == TYMED_HGLOBAL)
            ReleaseStgMedium(medium);
        return DV_E_FORMATETC;
    }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: containers ask for formats by name
    }
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override {
        if (doc == nullptr) return E_UNEXPECTED;
        // The holder is made at the first request and then belongs to the document, which uses it
        // in olesrv_notify and releases it on closing.
        if (doc->data_advise == nullptr && FAILED(CreateDataAdviseHolder(&doc->data_advise))) return E_OUTOFMEMORY;
        return doc->data_advise->Advise(static_cast<IDataObject*>(this), format, flags, sink, connection);
    }
    HRESULT DUnadvise(DWORD connection) override {
        if (doc == nullptr || doc->data_advise == nullptr) return E_FAIL;
        const HRESULT hr = doc->data_advise->Unadvise(connection);
        doc->data_advise->Release();
        doc->data_advise = nullptr;
        return hr;
    }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
        if (doc == nullptr || doc->data_advise == nullptr) return E_FAIL;
        return doc->data_advise->EnumAdvise(out);
    }
};

// ---- IOleObject -----------------------------------------------------------------------
struct ole_object : part<IOleObject> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return doc_query(doc, static_cast<IOleObject*>(this), IID_IOleObject, IID_IOleObject, iid, out);
    }
    HRESULT SetClientSite(IOleClientSite* site) override {
        if (doc == nullptr) return E_UNEXPECTED;
        // The new site is referenced before the old one is released. If a container passes the
        // same site again, the opposite order could destroy it in between.
        if (site != nullptr) site->AddRef();
        if (doc->site != nullptr) doc->site->Release();
        doc->site = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: the site is not handed back
    }
    HRESULT SetHostNames(LPCOLESTR app_name, LPCOLESTR object_name) override {
        if (doc == nullptr) return E_UNEXPECTED;
        // Only an embedded drawing takes its title from the container. A linked one keeps the file
        // path that Load gave it, which the Update question shows.
        if (doc->drawing != nullptr && doc->drawing->server_state == 2) {
            std::string object = kr_narrow(object_name);
            if (object.size() > 80) object.resize(80);
            // A container that names nothing still gets a question that names something.
            if (object.find_first_not_of(' ') == std::string::npos) object = get_string(8425);
            // With the object name "Plan" the title is "KORVELIN - ", the string 9074 and "Plan".
            // The name was cut to 80 characters, so the title's 260 bytes leave room for the rest,
            // and snprintf would cut what did not fit.
            std::snprintf(doc->title, sizeof doc->title, "%s - %s %s", "KORVELIN",
                          std::string(get_string(9074)).c_str(), object.c_str());
            krv* view = dwg_view_next(doc->drawing, nullptr);
            if (view != nullptr && view->window) SetWindowText(view->window, doc->title);
        }
        std::string container = kr_narrow(app_name);
        if (container.size() > 80) container.resize(80);
        str_copy_n(doc->container, container.c_str(), sizeof doc->container);
        return S_OK;
    }
    // The options differ in what becomes of the window. The two saving options only send or offer
    // the update and leave the drawing open; closing without a save removes an embedded drawing's
    // window, or that of a linked file which Load opened itself. A linked file that was open
    // before stays open.
    HRESULT Close(DWORD option) override {
        if (doc == nullptr) return S_OK;
        if (option == OLECLOSE_SAVEIFDIRTY) {
            if (doc->state == 1) olesrv_send_update(doc);
        } else if (option == OLECLOSE_PROMPTSAVE) {
            if (olesrv_ask_update_doc(doc) == 2) return OLE_E_PROMPTSAVECANCELLED;
        } else if (option == OLECLOSE_NOSAVE && doc->kind == 1 && doc->opened_here) {
            // The document is freed inside this call and doc is null afterwards, so nothing but
            // the return may follow. The container's own reference keeps this object alive until
            // then.
            close_opened_drawing(doc);
        } else if (option == OLECLOSE_NOSAVE && doc->kind == 2) {
            close_embedded_window(doc);
        }
        return S_OK;
    }
    // The container closes its embedded drawing (it has taken what it wanted of it): the
    // drawing's window goes without a question, and the view current before stays so.
    static void close_embedded_window(olesrv_doc* d) {
        krd* drawing = d->drawing;
        krv* view = drawing != nullptr ? dwg_view_next(drawing, nullptr) : nullptr;
        view_node* node = view != nullptr ? view_node_of(view) : nullptr;
        // The window is looked up before anything is told or freed. Without a view nothing is
        // closed here, and the document stays.
        if (node == nullptr) return;
        // The view to return to is remembered only if it is another one, since the embedded
        // drawing's own view is about to disappear.
        krv* back = cur_krv != view ? cur_krv : nullptr;
        // As state 2 the document has no pending changes to offer, so a Close from the container
        // during the two notifications neither sends nor asks for an update.
        d->state = 2;
        olesrv_notify(d, 6);
        olesrv_notify(d, 1);
        // Freed before the window is closed, while the drawing still exists, so that its
        // ole_document is already null when the drawing goes.
        olesrv_doc_close_interfaces(d);  // d is gone from here on
        // Clearing the flag is what lets the window go without a question about saving. The
        // container has had its chance to store the drawing.
        drawing->modified = 0;
        context_make_current(node);
        drawing_close_files(1);
        // The remembered view is looked up afresh, because closing may have removed it too; only a
        // view that still has a node is made current.
        if (view_node* again = back != nullptr ? view_node_of(back) : nullptr) context_make_current(again);
    }
    // A drawing file opened only to be read for a container (Insert Object from a file,
    // a link's update) is closed again, unchanged, and the view it was opened from made
    // current: nothing of it stays behind as a window.
    static void close_opened_drawing(olesrv_doc* d) {
        krd* drawing = d->drawing;
        krv* opener = d->opener_view;
        krv* view = drawing != nullptr ? dwg_view_next(drawing, nullptr) : nullptr;
        // A drawing that somebody has changed since it was opened stays open with its document, so
        // a container that is done with it cannot throw that work away.
        if (view == nullptr || drawing->modified) return;
        d->state = 2;
        olesrv_notify(d, 6);
        olesrv_notify(d, 1);
        olesrv_doc_close_interfaces(d);  // d is gone from here on
        view_node* node = view_node_of(view);
        if (node == nullptr) return;
        context_make_current(node);
        drawing_close_files(1);
        if (view_node* back = opener != nullptr ? view_node_of(opener) : nullptr) context_make_current(back);
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override {
        // The arguments are not used. The full moniker is asked from the site, so a container has
        // to set its site before this call has an effect; without a site the call succeeds and
        // does nothing.
        if (doc == nullptr) return E_UNEXPECTED;
        if (doc->site == nullptr) return S_OK;
        IMoniker* full = nullptr;
        HRESULT hr = doc->site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, &full);
        if (FAILED(hr)) return hr;
        if (full == nullptr) return E_FAIL;
        // Something is already running under this moniker, so no second entry is made and the
        // document keeps the moniker it had. The reference from the site is dropped.
        if (full->IsRunning(nullptr, nullptr, nullptr) == S_OK) {
            full->Release();
            return S_OK;
        }
        if (doc->moniker != nullptr) doc->moniker->Release();
        // The reference that came from the site passes to the document, which releases it on
        // closing.
        doc->moniker = full;
        hr = register_running(doc);
        if (doc->ole_advise != nullptr) doc->ole_advise->SendOnRename(full);
        return hr;
    }
    static HRESULT register_running(olesrv_doc* d) {
        IRunningObjectTable* table = nullptr;
        HRESULT hr = GetRunningObjectTable(0, &table);
        if (FAILED(hr)) return hr;
        DWORD cookie = 0;
        // Flags 0 make a weak registration: the table does not keep the data object alive, so the
        // entry has to be revoked before the document is freed.
        hr = table->Register(0, d->data_object, d->moniker, &cookie);
        // This code counts as success, so it must be tested before SUCCEEDED. Register has made a
        // second entry beside the existing one; it is withdrawn again, and the document's
        // registration is left unset by it.
        if (hr == MK_S_MONIKERALREADYREGISTERED) table->Revoke(cookie);
        else if (SUCCEEDED(hr)) d->registration = static_cast<int32_t>(cookie);
        table->Release();
        return hr;
    }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (doc == nullptr) return E_UNEXPECTED;
        // The document's own moniker comes first, with a reference added for the caller. Only a
        // document without one asks its site.
        if (doc->moniker != nullptr) {
            doc->moniker->AddRef();
            *out = doc->moniker;
            return S_OK;
        }
        if (doc->site == nullptr) return E_NOTIMPL;  // deliberate: without a site there is no container moniker
        doc->site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, out);
        // The pointer decides, not the site's status, so the caller never gets S_OK together with
        // a null moniker.
        return *out != nullptr ? S_OK : E_FAIL;
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override {
        return E_NOTIMPL;  // deliberate: objects are not made from data here
    }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: copies go through the container
    }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override;
    HRESULT EnumVerbs(void** out) override {
        if (out != nullptr) *out = nullptr;
        // Tells OLE to list the verbs from the registry, so the verbs registered there have to
        // match the cases DoVerb handles.
        return OLE_S_USEREG;
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = CLSID_KorvelinDrawing;
        return S_OK;
    }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: the registry names the type
    }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }  // deliberate: the size follows the drawing
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }  // deliberate: the container measures the picture
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override {
        if (doc == nullptr) return E_UNEXPECTED;
        // Made at the first request, as in DAdvise. Until then olesrv_notify has no holder and
        // leaves out the save, close and rename notices.
        if (doc->ole_advise == nullptr) {
            const HRESULT hr = CreateOleAdviseHolder(&doc->ole_advise);
            if (FAILED(hr)) return hr;
        }
        return doc->ole_advise->Advise(sink, connection);
    }
    HRESULT Unadvise(DWORD connection) override {
        if (doc == nullptr || doc->ole_advise == nullptr) return E_FAIL;
        const HRESULT hr = doc->ole_advise->Unadvise(connection);
        doc->ole_advise->Release();
        doc->ole_advise = nullptr;
        return hr;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: nobody lists advise connections
    }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }  // deliberate: the registry holds the status
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }  // deliberate: drawings keep their own colours
};

// The drawing window sized to the stored drawing's shape and centred in the client.
void size_window(olesrv_doc* doc, krv* view, bool primary) {
    int width = 0, height = 0;
    if (doc->kind == 2 && doc->extent_known && doc->width > 0 && doc->height > 0) {
        // Fits the stored shape into the view. With a view of 800 by 600, a drawing of 400 by 200
        // gives 800 * 200 / 400 = 400, which fits, so the size is 800 by 400. A drawing of 200 by
        // 400 gives 1600, too high, so the height is 600 and the width 600 * 200 / 400 = 300. The
        // products are taken in 64 bits because drawing units can be large.
        const int64_t fit_h = static_cast<int64_t>(view->width) * doc->height / doc->width;
        if (fit_h <= view->height) {
            width = view->width;
            height = static_cast<int>(fit_h);
        } else {
            height = view->height;
            width = static_cast<int>(static_cast<int64_t>(view->height) * doc->width / doc->height);
        }
    } else if (doc->kind != 2 && doc->items != nullptr) {
        int16_t kind = 0, w = 0, h = 0;
        int32_t rect[4];
        // A linked area brings its own pixel size. A name that does not parse leaves both values
        // 0, and the window is not moved.
        if (ole_link_view_info(doc->items->name, &kind, &w, &h, rect)) width = w, height = h;
    }
    if (width <= 0 || height <= 0 || !app->mdi_client) return;
    // The size so far is that of the picture; the scroll bar measures added here make room for the
    // window's own parts around it, one more in height for the primary verb.
    width += 2 * GetSystemMetrics(SM_CXHTHUMB);
    height += (primary ? 4 : 3) * GetSystemMetrics(SM_CYVTHUMB);
    RECT client{};
    GetClientRect(app->mdi_client, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    int x = (cw - width) / 2, y = (ch - height) / 2;
    // A window larger than the client is cut to it and starts at 0. In a client 1000 wide, a width
    // of 1200 would be centred at -100 and becomes 1000 at 0, while a width of 600 stays centred
    // at 200.
    if (width > cw) width = cw, x = 0;
    if (height > ch) height = ch, y = 0;
    MoveWindow(view->window, x, y, width, height, TRUE);
}

HRESULT ole_object::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) {
    // Both the primary and the show verb bring up the frame and the drawing's window; opening only
    // shows the window and runs the object. The site passed in the call is not used: the
    // notifications go to the one from SetClientSite.
    if (doc == nullptr || doc->drawing == nullptr) return E_UNEXPECTED;
    krv* view = dwg_view_next(doc->drawing, nullptr);
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW: {
            // Posted, not sent, so the command is handled only after the container's call has gone
            // back to the message loop.
            if (app->frame_window) PostMessage(app->frame_window, WM_COMMAND, 3004, 0);
            if (app->frame_window && IsIconic(app->frame_window)) ShowWindow(app->frame_window, SW_RESTORE);
            // GetData refuses a document without its main item, so one is supplied before the
            // container is told that the object is shown.
            if (doc->items == nullptr) olesrv_item_push_for(doc);
            const bool embedded = doc->drawing->server_state == 2;
            if (view != nullptr && app->mdi_client) {
                // An embedded drawing's window is restored from a maximized or minimized state
                // first, since it is about to be sized to the stored drawing.
                if (embedded) {
                    SendMessage(app->mdi_client, WM_MDIRESTORE, static_cast<WPARAM>(view->window.v), 0);
                    if (app->frame_window) PostMessage(app->frame_window, WM_COMMAND, 571, 0);
                }
                if (verb == OLEIVERB_SHOW || embedded)
                    SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(view->window.v), 0);
            }
            app->embedded = 0;
            if (!CTbrToolbarHandle() && CTbrToolbarSwitch()) {
                CTbrSetCurrentIni(app->ini_path);
                CTbrToolbarDisplay(101);
            }
            if (view != nullptr) size_window(doc, view, verb == OLEIVERB_PRIMARY);
            olesrv_update_file_menu();
            // Must succeed before the container hears that the object is visible, so a failure
            // here returns without either notification.
            if (doc->runnable == nullptr || FAILED(doc->runnable->Run(nullptr))) return E_OUTOFMEMORY;
            // The container is first asked to bring the object into view and then told that its
            // window is open, which it can mark in its own document.
            olesrv_notify(doc, 7);
            olesrv_notify(doc, 5);
            if (app->frame_window) {
                SetForegroundWindow(app->frame_window);
                ShowWindow(app->frame_window, SW_SHOW);
                BringWindowToTop(app->frame_window);
            }
            if (view != nullptr) {
                ShowWindow(view->window, SW_SHOW);
                SetFocus(view->window);
            }
            return S_OK;
        }
        case OLEIVERB_OPEN:
            if (doc->runnable == nullptr || FAILED(doc->runnable->Run(nullptr))) return E_OUTOFMEMORY;
            if (view != nullptr) {
                ShowWindow(view->window, SW_SHOW);
                SetFocus(view->window);
            }
            olesrv_notify(doc, 7);
            olesrv_notify(doc, 5);
            return S_OK;
        case OLEIVERB_HIDE: olesrv_notify(doc, 6); return S_OK;
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_INPLACEACTIVATE: return S_OK;
        default: return OLEOBJ_S_INVALIDVERB;
    }
}

// ---- IPersistStorage --------------------------------------------------------------------
struct storage_persistence : part<IPersistStorage> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return doc_query(doc, static_cast<IPersistStorage*>(this), IID_IPersistStorage, IID_IPersist, iid, out);
    }
    HRESULT GetClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = CLSID_KorvelinDrawing;
        return S_OK;
    }
    HRESULT IsDirty() override { return doc != nullptr && doc->state == 1 ? S_OK : S_FALSE; }
    // Takes over the caller's reference to the stream but adds its own to the storage. A caller
    // must not release the stream afterwards.
    void keep(IStorage* storage, IStream* stream) {
        // Referenced before the old one is released, so being given the same storage again does
        // not drop its last reference.
        if (storage != nullptr) storage->AddRef();
        if (doc->stream != nullptr) doc->stream->Release();
        if (doc->storage != nullptr) doc->storage->Release();
        doc->storage = storage;
        doc->stream = stream;
    }
    // The document must be of kind 2, as CreateInstance leaves it; otherwise the attach below
    // returns 0 and the call fails. The stream is created first and kept, so that GetData and a
    // Save into the same storage have a place to write.
    HRESULT InitNew(IStorage* storage) override {
        if (storage == nullptr) return E_POINTER;
        if (doc == nullptr) return E_UNEXPECTED;
        IStream* stream = nullptr;
        HRESULT hr = storage->CreateStream(kContents, STGM_CREATE | kStreamMode, 0, 0, &stream);
        if (FAILED(hr)) return hr;
        keep(storage, stream);
        hr = WriteFmtUserTypeStg(storage, olesrv_native_format(), kUserType);
        if (!olesrv_doc_attach_doc(doc, 1, S_OK)) return E_OUTOFMEMORY;
        return hr;
    }
    HRESULT Load(IStorage* storage) override {
        if (storage == nullptr) return E_POINTER;
        if (doc == nullptr) return E_UNEXPECTED;
        CLIPFORMAT format = 0;
        LPOLESTR type = nullptr;
        HRESULT hr = ReadFmtUserTypeStg(storage, &format, &type);
        // The type name is allocated by the call and only the format is needed. Freeing a null
        // pointer does nothing, so this also holds when the read failed.
        CoTaskMemFree(type);
        // The two formats are the ones this code itself writes: the native one in InitNew and
        // Save, and Embed Source in GetDataHere. Contents marked with another name are refused
        // before the stream is touched.
        if (FAILED(hr) || (format != olesrv_native_format() && format != olesrv_embed_source_format())) return E_FAIL;
        IStream* stream = nullptr;
        if (FAILED(storage->OpenStream(kContents, nullptr, kStreamMode, 0, &stream))) return STG_E_READFAULT;
        STATSTG stat{};
        hr = stream->Stat(&stat, STATFLAG_NONAME);
        std::vector<uint8_t> block;
        // Checked before the resize, so a damaged size cannot ask for gigabytes of memory, and the
        // length still fits the 32-bit count that Read takes.
        if (SUCCEEDED(hr) && stat.cbSize.QuadPart > 0x7FFFFFFFu) hr = STG_E_DOCFILECORRUPT;
        if (SUCCEEDED(hr)) {
            block.resize(static_cast<size_t>(stat.cbSize.QuadPart));
            ULONG got = 0;
            hr = stream->Read(block.data(), static_cast<ULONG>(block.size()), &got);
            // Fewer bytes than the stream reported would leave zeros at the end of the block, so a
            // short read fails instead of being pasted.
            if (SUCCEEDED(hr) && got != block.size()) hr = STG_E_READFAULT;
        }
        if (FAILED(hr)) {
            stream->Release();
            return hr;
        }
        // Both values have to be taken now: the attach binds a drawing, and the window it opens
        // becomes the current view. They tell discard_window whether there is a window to remove
        // and where to go back to.
        const bool window_made = doc->drawing == nullptr;
        krv* opener = cur_krv;
        if (!olesrv_doc_attach_doc(doc, 1, S_OK)) {
            stream->Release();
            return E_OUTOFMEMORY;
        }
        // The stream is handed over to the document here. The earlier failures release it
        // themselves, the later ones leave it to the document.
        keep(storage, stream);
        bool pasted = true;
        {
            // The block ends the context before a refused drawing is thrown away, so the previous
            // view is restored while the window it switched to still exists.
            doc_context context(doc);
            if (!context.ok) return E_UNEXPECTED;
            // An empty stream, as InitNew leaves it until the first save, is a valid empty
            // drawing: nothing is pasted and the load succeeds.
            if (!block.empty()) {
                const auto& render = olesrv_render();
                pasted = render.paste_native != nullptr && render.paste_native(block.data(), block.size());
                double size[3] = {0, 0, 0};
                if (pasted && render.native_size != nullptr &&
                    render.native_size(block.data(), block.size(), size) == 0) {
                    doc->width = static_cast<int32_t>(size[0]);
                    doc->height = static_cast<int32_t>(size[1]);
                    // size_window divides by the width, so the size is used only when both
                    // measures are positive. Fractions are cut off: a width of 0.4 becomes 0 and
                    // counts as unknown.
                    doc->extent_known = doc->width > 0 && doc->height > 0 ? 1 : 0;
                }
            }
        }
        if (!pasted) {
            // A block that cannot be pasted is refused, and the window made for it goes
            // again: an empty drawing left current would be what the next Save writes.
            if (window_made) discard_window(doc, opener);
            return STG_E_DOCFILECORRUPT;
        }
        // What was loaded is the container's drawing as it stands: nothing to update.
        doc->state = 0;
        return S_OK;
    }
    static void discard_window(olesrv_doc* d, krv* opener) {
        krd* drawing = d->drawing;
        // Unbound first. A drawing that is freed releases the document it still points to, and
        // here the container goes on holding this one after the failed load.
        olesrv_doc_bind(d, nullptr);
        krv* view = drawing != nullptr ? dwg_view_next(drawing, nullptr) : nullptr;
        view_node* node = view != nullptr ? view_node_of(view) : nullptr;
        if (node == nullptr) return;
        drawing->modified = 0;  // nothing of the person's is in it
        context_make_current(node);
        drawing_close_files(1);
        if (view_node* back = opener != nullptr ? view_node_of(opener) : nullptr) context_make_current(back);
    }
    // With same false it writes a new stream into the given storage and leaves the document's own
    // stream alone; SaveCompleted decides which storage is used from then on. The state is not
    // cleared here but in olesrv_send_update, once the container has been told.
    HRESULT Save(IStorage* storage, BOOL same) override {
        if (doc == nullptr) return E_UNEXPECTED;
        IStream* stream = nullptr;
        if (!same) {
            if (storage == nullptr) return E_POINTER;
            HRESULT hr = storage->CreateStream(kContents, STGM_CREATE | kStreamMode, 0, 0, &stream);
            if (FAILED(hr)) return hr;
            hr = WriteFmtUserTypeStg(storage, olesrv_native_format(), kUserType);
            if (FAILED(hr)) {
                stream->Release();
                return hr;
            }
        } else {
            if (doc->stream == nullptr) return E_POINTER;
            stream = doc->stream;
            // The extra reference balances the Release at the end, which both branches share.
            // Without it the document's own stream would be gone after the first save.
            stream->AddRef();
        }
        std::vector<uint8_t> block;
        // Stands as the result when the drawing cannot be made current or no block can be made, so
        // that the container does not take an unwritten stream for a saved one.
        HRESULT hr = STG_E_WRITEFAULT;
        {
            doc_context context(doc);
            if (context.ok && native_block(&block)) hr = write_stream(stream, block);
        }
        stream->Release();
        return hr;
    }
    HRESULT SaveCompleted(IStorage* storage) override {
        // A null storage keeps the current one, as after the copy in GetDataHere. Otherwise the
        // document moves to the given storage, and if its stream does not open, the old storage
        // and stream stay in use.
        if (storage == nullptr || doc == nullptr) return S_OK;
        IStream* stream = nullptr;
        const HRESULT hr = storage->OpenStream(kContents, nullptr, kStreamMode, 0, &stream);
        if (FAILED(hr)) return hr;
        keep(storage, stream);
        return S_OK;
    }
    HRESULT HandsOffStorage() override { return S_OK; }
};

// ---- IPersistFile -----------------------------------------------------------------------
krd* drawing_of_window(HWND window) {
    // Goes from the window to the drawing through the list of views; null when the window belongs
    // to no view or its node has no entry.
    for (view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view != nullptr && n->view->window == window && n->entry != nullptr) return n->entry->drawing;
    return nullptr;
}

struct file_persistence : part<IPersistFile> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return doc_query(doc, static_cast<IPersistFile*>(this), IID_IPersistFile, IID_IPersist, iid, out);
    }
    HRESULT GetClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = CLSID_KorvelinDrawing;
        return S_OK;
    }
    HRESULT IsDirty() override { return doc != nullptr && doc->state == 1 ? S_OK : S_FALSE; }
    // Turns the document into one that serves a linked file. It uses the file's window if there is
    // one, or else opens the file, then binds the document, registers the file's moniker and marks
    // the document clean.
    HRESULT Load(LPCOLESTR name, DWORD) override {
        if (doc == nullptr) return E_UNEXPECTED;
        std::string path = kr_narrow(name);
        // The path has to fit the title's 260 bytes with its closing zero, so 259 characters are
        // the most it accepts.
        if (path.empty() || path.size() >= 260) return E_FAIL;
        if (app->frame_window && IsIconic(app->frame_window)) ShowWindow(app->frame_window, SW_RESTORE);
        HWND window{};
        krd* drawing = nullptr;
        const int open = dwg_find_open(path.c_str(), &window);
        if (open == 2) return E_FAIL;
        // Remembered before the file is opened, because opening makes the new window current.
        // close_opened_drawing goes back to this view.
        krv* opener = cur_krv;
        if (open == 1) {
            drawing = drawing_of_window(window);
        } else {
            if (!file_exists(path.c_str()) || olesrv_render().open_file == nullptr) return E_FAIL;
            int16_t saved = 0;
            // The opening is the container's doing, not the person's, so it is kept out of a macro
            // being recorded. The resume has to run whether or not the file opened.
            macro_record_pause(&saved);
            const int16_t opening = app->ole_opening;
            // Keeps olesrv_doc_create from giving the opened drawing a document of its own, as
            // this one is bound to it below. The earlier value is put back for nested openings.
            app->ole_opening = 1;
            const int32_t opened = olesrv_render().open_file(path.c_str());
            app->ole_opening = opening;
            macro_record_resume(saved);
            if (opened) drawing = cur_krd;
        }
        if (drawing == nullptr) return E_FAIL;
        olesrv_doc_bind(doc, drawing);
        // Only a window opened by this call may be closed again by Close without a save; one that
        // was open before belongs to the person.
        doc->opened_here = open == 1 ? 0 : 1;
        doc->opener_view = open == 1 ? nullptr : opener;
        // Without its item the document cannot be rendered: the load fails.
        if (doc->items == nullptr && !olesrv_item_push_for(doc)) return E_OUTOFMEMORY;
        doc->kind = 1;
        // The bind copied the kind the document had until now, which is 2 for one from the class
        // factory, so both the kind and the drawing's state have to be set to 1 here.
        drawing->server_state = 1;
        if (doc->moniker != nullptr) doc->moniker->Release();
        doc->moniker = nullptr;
        // A failure to make or register the moniker does not fail the load: the drawing is served,
        // but others cannot find it in the running object table by its file.
        if (SUCCEEDED(CreateFileMoniker(name, &doc->moniker))) ole_object::register_running(doc);
        // Linking changes nothing of the drawing: the document is clean until the drawing
        // changes (a changed one asked "Update ?" at every close, naming nothing). The
        // question names the linked file.
        doc->state = 0;
        str_copy_n(doc->title, path.c_str(), sizeof doc->title);
        olesrv_notify(doc, 2);
        return S_OK;
    }
    HRESULT Save(LPCOLESTR, BOOL) override {
        return E_NOTIMPL;  // deliberate: the drawing is saved by its own commands
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: an embedded drawing has no file
    }
};

// ---- IDropSource, IRunnableObject, IOleItemContainer ------------------------------------
struct drop_source : part<IDropSource> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return doc_query(doc, static_cast<IDropSource*>(this), IID_IDropSource, IID_IDropSource, iid, out);
    }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        // The drag goes on while the left button is held and ends in a drop when it is released.
        // Escape is tested first, so it cancels even if the button goes up at the same moment.
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

struct runnable_object : part<IRunnableObject> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return doc_query(doc, static_cast<IRunnableObject*>(this), IID_IRunnableObject, IID_IRunnableObject, iid,
                         out);
    }
    HRESULT GetRunningClass(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = CLSID_KorvelinDrawing;
        return S_OK;
    }
    HRESULT Run(IBindCtx*) override { return S_OK; }
    BOOL IsRunning() override { return TRUE; }
    HRESULT LockRunning(BOOL lock, BOOL last) override {
        // An external lock holds the object as a container's reference would, so a lock has to be
        // matched by an unlock before the object can go.
        return CoLockObjectExternal(static_cast<IRunnableObject*>(this), lock, last);
    }
    HRESULT SetContainedObject(BOOL) override { return S_OK; }
};

struct item_container : part<IOleItemContainer> {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Answered here because doc_query takes only two own identifiers and does not know the
        // base interface IOleContainer.
        if (iid == IID_IOleContainer) {
            if (out == nullptr) return E_POINTER;
            AddRef();
            *out = static_cast<IOleItemContainer*>(this);
            return S_OK;
        }
        return doc_query(doc, static_cast<IOleItemContainer*>(this), IID_IOleItemContainer, IID_IOleItemContainer,
                         iid, out);
    }
    HRESULT ParseDisplayName(IBindCtx*, LPOLESTR name, ULONG* eaten, IMoniker** out) override {
        if (out != nullptr) *out = nullptr;
        if (eaten != nullptr) *eaten = 0;
        // An item name has to begin with the separator, the same "!" that CreateItemMoniker is
        // given below.
        if (name == nullptr || name[0] != '!') return MK_E_SYNTAX;
        std::u16string item;
        for (const OLECHAR* p = name + 1; *p != 0 && *p != '!'; ++p) item.push_back(*p);
        // The count includes the leading separator, so the caller continues at the next one:
        // "!abc!d" gives the item "abc" and 4 characters eaten.
        if (eaten != nullptr) *eaten = static_cast<ULONG>(item.size() + 1);
        return CreateItemMoniker(u"!", item.c_str(), out);
    }
    HRESULT EnumObjects(DWORD, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: items are found by name
    }
    HRESULT LockContainer(BOOL) override { return S_OK; }
    HRESULT GetObject(LPOLESTR item, DWORD, IBindCtx*, REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (doc == nullptr || doc->items == nullptr) return MK_E_NOOBJECT;
        std::string name = kr_narrow(item);
        // The asked area is stored in the main item, where GetData and size_window read it. There
        // is one name for the document, so a later request replaces the area of an earlier one.
        str_copy_n(doc->items->name, name.c_str(), sizeof doc->items->name);
        IUnknown* object = doc->items->object;
        OleRun(object);
        // The caller gets the document's data object whatever the name says. A name that is no
        // area is not refused here; GetData then renders the whole drawing.
        return object->QueryInterface(iid, out);
    }
    HRESULT GetObjectStorage(LPOLESTR, IBindCtx*, REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: items have no storage of their own
    }
    HRESULT IsRunning(LPOLESTR) override { return S_OK; }
};

template <typename T, typename Iface>
bool make_part(olesrv_doc* doc, Iface** field) {
    auto* made = new (std::nothrow) T;
    if (made == nullptr) return false;
    // Set before the query, because doc_query works on this pointer.
    made->doc = doc;
    void* kept = nullptr;
    // A new object starts with a count of 0, and this query gives it its first reference, the one
    // the document's field holds. On failure there is no reference to release, so the object is
    // deleted directly.
    if (FAILED(made->QueryInterface(IID_KrServerObject, &kept))) {
        delete made;
        return false;
    }
    *field = static_cast<Iface*>(static_cast<IUnknown*>(kept));
    return true;
}

// A cast across the object, from its interface to the common part, which needs run-time type
// information. It gives null for an object that was not made from part.
part_base* base_of(IUnknown* object) { return object != nullptr ? dynamic_cast<part_base*>(object) : nullptr; }

}  // namespace

HRESULT olesrv_make_objects(olesrv_doc* doc) {
    if (doc == nullptr) return E_FAIL;
    // Each asked for the private identifier answers itself as IUnknown: the field takes
    // the object's own interface.
    bool ok = true;
    // Only empty fields are filled, so calling this again for the same document keeps the objects
    // containers already hold. After a failure the remaining ones are not tried, and those already
    // made stay in their fields for the caller to free.
    if (doc->data_object == nullptr) ok = ok && make_part<data_object>(doc, &doc->data_object);
    if (doc->ole_object == nullptr) ok = ok && make_part<ole_object>(doc, &doc->ole_object);
    if (doc->storage_persistence == nullptr) ok = ok && make_part<storage_persistence>(doc, &doc->storage_persistence);
    if (doc->file_persistence == nullptr) ok = ok && make_part<file_persistence>(doc, &doc->file_persistence);
    if (doc->drop_source == nullptr) ok = ok && make_part<drop_source>(doc, &doc->drop_source);
    if (doc->runnable == nullptr) ok = ok && make_part<runnable_object>(doc, &doc->runnable);
    if (doc->item_container == nullptr) ok = ok && make_part<item_container>(doc, &doc->item_container);
    return ok ? S_OK : E_FAIL;
}

void olesrv_objects_orphan(olesrv_doc* doc) {
    if (doc == nullptr) return;
    IUnknown* objects[] = {doc->data_object, doc->ole_object,   doc->storage_persistence, doc->file_persistence,
                           doc->drop_source, doc->runnable,     doc->item_container};
    // Cuts the seven objects off from the document without releasing them. It has to run while the
    // document's references still keep them alive, so it comes before the releases.
    for (IUnknown* o : objects)
        if (part_base* b = base_of(o)) b->doc = nullptr;
}

// Null both for an object of another kind and for one whose document has closed.
olesrv_doc* olesrv_doc_of_object(IUnknown* object) {
    part_base* b = base_of(object);
    return b != nullptr ? b->doc : nullptr;
}
