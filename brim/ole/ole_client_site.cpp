// The container's client site and advise sink.
#include "ole/ole_client_site.h"

#include <cstdio>

#include "core/drawing_records.h"
#include "display/redraw.h"
#include "ole/ole_container_makers.h"
#include "ole/ole_container.h"
#include "ole/ole_object_io.h"

int16_t ole_insert_wait = 0;

namespace {

IUnknown* g_current = nullptr;

// The entry whose live object is this one.
ole_entry* entry_holding(IUnknown* object) {
    ole_entry* found = nullptr;
    ole_entries_each([&](int32_t, ole_entry* e) {
        if (found == nullptr && e->object == object) found = e;
    });
    return found;
}

// An object's server changed what it shows: every live object's picture is taken anew
// (the sink is shared and is not told which one) and the drawing drawn again.
void pictures_changed() {
    ole_entries_each([](int32_t, ole_entry* e) {
        if (e->object == nullptr) return;
        // Which object changed is not told: none is taken as saved any longer.
        e->bytes_current = false;
        ole_entry_refresh_picture(e);
    });
    if (cur_krd != nullptr) redraw_views(1);
}

struct client_site : IOleClientSite {
    ULONG refs = 1;  // the process holds it
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return refs > 1 ? --refs : refs; }
    HRESULT SaveObject() override {
        if (ole_save_current_object() != 1) return S_FALSE;
        ole_insert_wait = 0;
        return S_OK;
    }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: the container names no monikers of its objects
    }
    HRESULT GetContainer(IOleContainer** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL show) override {
        if (!show) ole_insert_wait = 0;
        return S_OK;
    }
    HRESULT RequestNewObjectLayout() override {
        return E_NOTIMPL;  // deliberate: the container takes no layout requests
    }
};

struct advise_sink : IAdviseSink2 {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return refs > 1 ? --refs : refs; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override {
        ole_entries_each([](int32_t, ole_entry* e) { e->bytes_current = false; });
    }
    void OnViewChange(DWORD, LONG) override {
        ole_insert_wait = 0;
        pictures_changed();
    }
    void OnRename(IMoniker*) override {}
    void OnSave() override { pictures_changed(); }
    void OnClose() override {
        ole_insert_wait = 0;
        pictures_changed();
    }
    void OnLinkSrcChange(IMoniker*) override { ole_insert_wait = 0; }
};

client_site g_site;
advise_sink g_sink;

HRESULT client_site::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_KrContainerObject || iid == IID_IOleClientSite)
        *out = static_cast<IOleClientSite*>(&g_site);
    else if (iid == IID_IAdviseSink || iid == IID_IAdviseSink2)
        *out = static_cast<IAdviseSink2*>(&g_sink);
    else
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

HRESULT advise_sink::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_KrContainerObject || iid == IID_IAdviseSink || iid == IID_IAdviseSink2)
        *out = static_cast<IAdviseSink2*>(&g_sink);
    else if (iid == IID_IOleClientSite)
        *out = static_cast<IOleClientSite*>(&g_site);
    else
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

}  // namespace

IOleClientSite* ole_client_site() { return &g_site; }
IAdviseSink* ole_advise_sink() { return &g_sink; }
// Start-up keeps these same two objects: every embedded object already talks to them.
IOleClientSite* ole_client_site_new() { return &g_site; }
IAdviseSink* ole_advise_sink_new() { return &g_sink; }

void ole_client_site_set_current(IUnknown* object) { g_current = object; }
void ole_client_site_forget(IUnknown* object) {
    if (g_current == object) g_current = nullptr;
}

int16_t ole_save_current_object() {
    ole_entry* entry = g_current != nullptr ? entry_holding(g_current) : nullptr;
    if (entry == nullptr || !ole_entry_save(entry)) return 0;
    // The drawing holds a changed object now.
    if (entry->drawing != nullptr) entry->drawing->modified = 1;
    ole_entry_refresh_picture(entry);
    return 1;
}

std::string ole_error_text(const char* format, HRESULT status) {
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(static_cast<uint32_t>(status)));
    return text;
}
