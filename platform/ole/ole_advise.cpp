// The advise holders a server keeps for its containers: the sinks told of saves, closes
// and renames, and the sinks told of data changes (with the data, unless they asked
// for none).
#include <vector>

#include "ole_internal.h"

namespace {

// Two connection lists behind the standard OLE holder interfaces: one tells sinks of renames,
// saves and closes, the other of data changes. Advise takes a reference on the sink and hands out
// a number from the holder's own counter; Unadvise finds the entry by that number and drops the
// reference. The Send methods walk a copy of the list, so sinks can come and go during a round.
// Both factories return a new holder with a reference already taken.
struct ole_holder : kr_com_object<IOleAdviseHolder> {
    struct entry {
        DWORD connection;
        IAdviseSink* sink;
    };
    std::vector<entry> sinks;
    // Numbers count up from 1 and Unadvise does not give them back, so a stale number does not
    // match a later sink.
    DWORD next = 1;
    ~ole_holder() override {
        for (auto& e : sinks) e.sink->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IOleAdviseHolder) {
            *out = static_cast<IOleAdviseHolder*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override {
        if (sink == nullptr || connection == nullptr) return E_INVALIDARG;
        sink->AddRef();
        *connection = next++;
        sinks.push_back({*connection, sink});
        return S_OK;
    }
    HRESULT Unadvise(DWORD connection) override {
        for (auto it = sinks.begin(); it != sinks.end(); ++it) {
            if (it->connection != connection) continue;
            // The pointer is taken out first because erase destroys the entry. Release comes last,
            // so a sink that calls back from it finds the list already without this connection.
            IAdviseSink* sink = it->sink;
            sinks.erase(it);
            sink->Release();
            return S_OK;
        }
        return OLE_E_NOCONNECTION;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: nobody lists advise connections
    }
    // A sink may unadvise while it is told: each is told from a copy of the list.
    template <typename F>
    void each(F tell) {
        std::vector<entry> copy = sinks;
        // The copy needs references of its own. If the first sink unadvises the second, the list's
        // reference goes, yet the second stays alive and is still told in this round.
        for (auto& e : copy) e.sink->AddRef();
        for (auto& e : copy) {
            tell(e.sink);
            e.sink->Release();
        }
    }
    HRESULT SendOnRename(IMoniker* moniker) override {
        each([&](IAdviseSink* s) { s->OnRename(moniker); });
        return S_OK;
    }
    HRESULT SendOnSave() override {
        each([](IAdviseSink* s) { s->OnSave(); });
        return S_OK;
    }
    HRESULT SendOnClose() override {
        each([](IAdviseSink* s) { s->OnClose(); });
        return S_OK;
    }
};

// Unlike the other holder, an entry here keeps a format and flags, which decide what the sink
// receives and whether it stays after being told.
struct data_holder : kr_com_object<IDataAdviseHolder> {
    struct entry {
        DWORD connection;
        FORMATETC format;
        DWORD flags;
        IAdviseSink* sink;
    };
    std::vector<entry> sinks;
    DWORD next = 1;
    ~data_holder() override {
        for (auto& e : sinks) e.sink->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDataAdviseHolder) {
            *out = static_cast<IDataAdviseHolder*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The data object serves only the priming call and is not stored, so later changes must bring
    // it to SendOnDataChange again.
    HRESULT Advise(IDataObject* data, FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override {
        if (sink == nullptr || connection == nullptr || format == nullptr) return E_INVALIDARG;
        sink->AddRef();
        *connection = next++;
        sinks.push_back({*connection, *format, flags, sink});
        if ((flags & ADVF_PRIMEFIRST) && data != nullptr) tell(sinks.back(), data);
        return S_OK;
    }
    HRESULT Unadvise(DWORD connection) override {
        for (auto it = sinks.begin(); it != sinks.end(); ++it) {
            if (it->connection != connection) continue;
            IAdviseSink* sink = it->sink;
            sinks.erase(it);
            sink->Release();
            return S_OK;
        }
        return OLE_E_NOCONNECTION;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: nobody lists advise connections
    }
    // Fetches the data in the sink's own format. With ADVF_NODATA, no object or a failed GetData
    // the sink is still called, so it learns of the change without getting data.
    static void tell(const entry& e, IDataObject* data) {
        FORMATETC format = e.format;
        STGMEDIUM medium{};
        if (!(e.flags & ADVF_NODATA) && data != nullptr && SUCCEEDED(data->GetData(&format, &medium))) {
            e.sink->OnDataChange(&format, &medium);
            // A successful GetData leaves the medium to this function, which frees it once the
            // sink returns; a sink must copy what it wants to keep.
            ReleaseStgMedium(&medium);
        } else {
            e.sink->OnDataChange(&format, &medium);
        }
    }
    HRESULT SendOnDataChange(IDataObject* data, DWORD, DWORD) override {
        std::vector<entry> copy = sinks;
        for (auto& e : copy) e.sink->AddRef();
        for (auto& e : copy) {
            tell(e, data);
            // The copy's reference keeps the sink alive past this removal. If the sink has already
            // unadvised itself, the number is not found and the result is ignored.
            if (e.flags & ADVF_ONLYONCE) Unadvise(e.connection);
            e.sink->Release();
        }
        return S_OK;
    }
};

}  // namespace

HRESULT CreateOleAdviseHolder(IOleAdviseHolder** out) {
    if (out == nullptr) return E_INVALIDARG;
    auto* h = new ole_holder;
    h->AddRef();
    *out = h;
    return S_OK;
}

HRESULT CreateDataAdviseHolder(IDataAdviseHolder** out) {
    if (out == nullptr) return E_INVALIDARG;
    auto* h = new data_holder;
    h->AddRef();
    *out = h;
    return S_OK;
}
