// The embedding clipboard over the platform clipboard. A data object put there is
// rendered at once, every format it offers, into blocks of global memory under its
// format (a storage as its compound-file bytes, a stream as its bytes, a picture as a
// picture), since the platform clipboard keeps data and never calls back. What is read
// back is a data object over those blocks, taken when asked for.
#include <cstring>
#include <string>
#include <vector>

#include "ole_internal.h"

namespace {

struct clipboard_state {
    IDataObject* current = nullptr;  // the object last put, until the clipboard changes
    DWORD sequence = 0;              // the clipboard's count right after it was put
};

clipboard_state& state() {
    static clipboard_state s;
    return s;
}

void forget_current() {
    clipboard_state& s = state();
    if (s.current != nullptr) s.current->Release();
    s.current = nullptr;
}

HGLOBAL block_of(const void* bytes, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count == 0 ? 1 : count);
    void* into = block ? GlobalLock(block) : nullptr;
    if (into == nullptr) {
        if (block) GlobalFree(block);
        return HGLOBAL();
    }
    if (count != 0) std::memcpy(into, bytes, count);
    GlobalUnlock(block);
    return block;
}

// One format of the object as a clipboard block (a picture for the picture format);
// null when it cannot be rendered.
HGLOBAL render(IDataObject* data, FORMATETC f) {
    f.ptd = nullptr;
    if (f.cfFormat == CF_METAFILEPICT) f.tymed &= TYMED_MFPICT;
    else f.tymed &= TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE;
    if (f.tymed == 0) return HGLOBAL();
    STGMEDIUM m{};
    if (FAILED(data->GetData(&f, &m))) return HGLOBAL();
    HGLOBAL out{};
    if (m.tymed == TYMED_MFPICT && f.cfFormat == CF_METAFILEPICT) {
        // The picture's block goes to the clipboard as it is, unless someone else still owns it.
        if (m.pUnkForRelease == nullptr) {
            out = m.hMetaFilePict;
            m.hMetaFilePict = HMETAFILEPICT();
        }
    } else if (m.tymed == TYMED_HGLOBAL && m.hGlobal) {
        const void* p = GlobalLock(m.hGlobal);
        if (p != nullptr) {
            out = block_of(p, GlobalSize(m.hGlobal));
            GlobalUnlock(m.hGlobal);
        }
    } else if (m.tymed == TYMED_ISTORAGE && m.pstg != nullptr) {
        std::string bytes;
        if (SUCCEEDED(kr_storage_to_bytes(m.pstg, &bytes))) out = block_of(bytes.data(), bytes.size());
    } else if (m.tymed == TYMED_ISTREAM && m.pstm != nullptr) {
        std::string bytes;
        if (SUCCEEDED(kr_stream_bytes(m.pstm, &bytes))) out = block_of(bytes.data(), bytes.size());
    }
    ReleaseStgMedium(&m);
    return out;
}

}  // namespace

HRESULT OleSetClipboard(IDataObject* data) {
    if (!OpenClipboard(HWND())) return CLIPBRD_E_CANT_OPEN;
    EmptyClipboard();
    forget_current();
    if (data == nullptr) {
        CloseClipboard();
        return S_OK;
    }
    kr_com_ptr<IEnumFORMATETC> formats;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, formats.out()))) {
        CloseClipboard();
        return CLIPBRD_E_CANT_SET;
    }
    int offered = 0, put = 0;
    FORMATETC f{};
    while (formats->Next(1, &f, nullptr) == S_OK) {
        if (f.dwAspect != DVASPECT_CONTENT) continue;
        ++offered;
        const HGLOBAL block = render(data, f);
        if (!block) continue;
        if (SetClipboardData(f.cfFormat, block)) ++put;
        else GlobalFree(block);
    }
    // An object that offered something and got nothing onto the clipboard did not get there.
    if (offered != 0 && put == 0) {
        CloseClipboard();
        return CLIPBRD_E_CANT_SET;
    }
    data->AddRef();
    state().current = data;
    state().sequence = GetClipboardSequenceNumber();
    CloseClipboard();
    return S_OK;
}

HRESULT OleGetClipboard(IDataObject** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    kr_com_ptr<IDataObject> view;
    HRESULT hr = kr_data_cache_make(true, view.out());
    if (FAILED(hr)) return hr;
    // The clipboard may be open already by the caller's window: read it where it stands then.
    const bool opened = OpenClipboard(HWND()) != FALSE;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        const HGLOBAL block = GetClipboardData(format);
        if (!block || format == CF_BITMAP) continue;
        FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1,
                    format == CF_METAFILEPICT ? TYMED_MFPICT : TYMED_HGLOBAL};
        STGMEDIUM m{};
        m.tymed = f.tymed;
        if (f.tymed == TYMED_MFPICT) m.hMetaFilePict = block;
        else m.hGlobal = block;
        view->SetData(&f, &m, FALSE);  // a block that cannot be copied is left out
    }
    if (opened) CloseClipboard();
    *out = view.detach();
    return S_OK;
}

HRESULT OleFlushClipboard() {
    // Everything was rendered when it was put: the data stays, the object is let go.
    forget_current();
    return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* data) {
    clipboard_state& s = state();
    if (s.current != nullptr && s.sequence != GetClipboardSequenceNumber()) forget_current();
    return data != nullptr && data == s.current ? S_OK : S_FALSE;
}
