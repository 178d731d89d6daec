// The data transfer object: formats handed to it with SetData, served back with GetData.
// Every medium is kept as its own copy of the bytes (a storage as its compound-file
// bytes, a picture as its metafile bits), so what a caller gets back is always new and
// is its own to release, and nothing the giver frees afterwards reaches the cache.
#include <cstring>
#include <string>
#include <vector>

#include "ole_internal.h"

namespace {

// A medium larger than this is refused rather than copied.
constexpr uint64_t kMediumMax = uint64_t{256} << 20;
// SetData takes these media alone; anything else, such as TYMED_FILE or TYMED_GDI, is refused with
// DV_E_TYMED.
constexpr DWORD kKept = TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_MFPICT;

// Entries are told apart by clipboard format and aspect alone, so the same format given again on
// another medium replaces the earlier one.
struct cached {
    FORMATETC format{};  // no target device; tymed is the one medium it came on
    std::string bytes;
    LONG mm = 0, x_ext = 0, y_ext = 0;  // a picture's mapping and extent
};

// Clearing the lowest set bit leaves zero only when a single bit was set: TYMED_HGLOBAL |
// TYMED_ISTREAM is 5, and 5 & 4 is 4, so that pair is refused.
bool single_medium(DWORD tymed) { return tymed != 0 && (tymed & (tymed - 1)) == 0; }

HGLOBAL global_of(const std::string& bytes) {
    // A movable block of size zero has no memory to lock, so empty bytes still get a block of one.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (!block) return block;
    void* into = GlobalLock(block);
    if (into == nullptr) {
        GlobalFree(block);
        return HGLOBAL();
    }
    if (!bytes.empty()) std::memcpy(into, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// The length kept is what GlobalSize reports, which can be more than was asked for at allocation,
// so the data itself must tell where it ends.
HRESULT bytes_of_global(HGLOBAL block, std::string* out) {
    if (!block) return E_INVALIDARG;
    const SIZE_T size = GlobalSize(block);
    if (size > kMediumMax) return E_OUTOFMEMORY;
    const void* p = GlobalLock(block);
    // A block of size zero cannot be locked and counts as empty data; a failed lock on any other
    // block is an error.
    if (p == nullptr) return size == 0 ? (out->clear(), S_OK) : E_INVALIDARG;
    out->assign(static_cast<const char*>(p), size);
    GlobalUnlock(block);
    return S_OK;
}

}  // namespace

// Reads from the stream's start wherever its position was, and leaves the position moved. The
// length comes from Stat, so a stream that cannot report its size fails here.
HRESULT kr_stream_bytes(IStream* stream, std::string* out) {
    if (stream == nullptr) return E_INVALIDARG;
    STATSTG stat{};
    HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    // Tested before the buffer is made; the limit also fits a ULONG, so the cast for Read drops
    // nothing.
    if (stat.cbSize.QuadPart > kMediumMax) return E_OUTOFMEMORY;
    LARGE_INTEGER zero{};
    hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    out->assign(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG got = 0;
    hr = out->empty() ? S_OK : stream->Read(out->data(), static_cast<ULONG>(out->size()), &got);
    if (FAILED(hr)) return hr;
    // The buffer was filled with zeros beforehand, so a short read has to fail or the zeros would
    // pass for data.
    return got == out->size() ? S_OK : STG_E_READFAULT;
}

namespace {

HRESULT picture_of(HMETAFILEPICT block, cached* into) {
    METAFILEPICT copy{};
    if (!kr_picture_read(block, kMediumMax, &copy, &into->bytes)) return E_INVALIDARG;
    into->mm = copy.mm;
    into->x_ext = copy.xExt;
    into->y_ext = copy.yExt;
    return S_OK;
}

// Each call builds a new metafile from the kept bits, so no two callers share a handle.
HMETAFILEPICT picture_block(const cached& c) {
    const HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(c.bytes.size()), reinterpret_cast<const BYTE*>(c.bytes.data()));
    if (!mf) return HMETAFILEPICT();
    return kr_picture_block(METAFILEPICT{c.mm, c.x_ext, c.y_ext, mf});
}

bool is_compound(const std::string& bytes) {
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The length is tested first so the compare stays inside the string. Only the start is looked
    // at: bytes that pass can still be refused when a storage is opened on them.
    return bytes.size() >= 512 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

// Holds its own copy of the formats, so a SetData during the enumeration neither disturbs it nor
// shows up in it.
struct format_list final : kr_com_object<IEnumFORMATETC> {
    std::vector<FORMATETC> formats;
    size_t at = 0;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IEnumFORMATETC) return E_NOINTERFACE;
        *out = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    // With three formats and two already read, Next(2) copies one, sets fetched to 1 and returns
    // S_FALSE. Only a caller asking for at most one may leave fetched null.
    HRESULT Next(ULONG count, FORMATETC* into, ULONG* fetched) override {
        if (into == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
        ULONG n = 0;
        while (n < count && at < formats.size()) into[n++] = formats[at++];
        if (fetched != nullptr) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // Comparing with what is left keeps the position from passing the end: of three formats
        // with one read, Skip(5) moves to 3 and returns S_FALSE.
        const size_t left = formats.size() - at;
        at += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        at = 0;
        return S_OK;
    }
};

struct data_cache final : kr_com_object<IDataObject> {
    std::vector<cached> entries;
    // The clipboard's own object keeps blocks of global memory and serves each also as a
    // stream and, when it holds a compound file, as a storage.
    bool bytes_as_any = false;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDataObject) return E_NOINTERFACE;
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }

    // The pointer reaches into the vector, so it is good only until the next SetData, which may
    // overwrite or move the entries.
    cached* find(const FORMATETC& f) {
        for (cached& c : entries)
            if (c.format.cfFormat == f.cfFormat && c.format.dwAspect == f.dwAspect) return &c;
        return nullptr;
    }
    // The media an entry can be served on.
    DWORD served(const cached& c) const {
        // With bytes_as_any, a global block is served as 1 | 4 = 5, or as 13 when its bytes pass
        // for a compound file; other entries keep their one medium.
        if (!bytes_as_any || c.format.tymed != TYMED_HGLOBAL) return c.format.tymed;
        return TYMED_HGLOBAL | TYMED_ISTREAM | (is_compound(c.bytes) ? TYMED_ISTORAGE : 0);
    }
    // The common gate for GetData, GetDataHere and QueryGetData. Success means that the requested
    // media and the served ones share at least one bit, which GetData relies on when it picks.
    HRESULT check(FORMATETC* f, cached** found) {
        if (f == nullptr) return E_INVALIDARG;
        if (f->lindex != -1) return DV_E_LINDEX;
        cached* c = find(*f);
        if (c == nullptr) return DV_E_FORMATETC;
        if ((f->tymed & served(*c)) == 0) return DV_E_TYMED;
        *found = c;
        return S_OK;
    }

    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (m == nullptr) return E_INVALIDARG;
        *m = STGMEDIUM{};
        cached* c = nullptr;
        HRESULT hr = check(f, &c);
        if (FAILED(hr)) return hr;
        const DWORD can = f->tymed & served(*c);
        // The medium it was given on comes first, then the plainest.
        DWORD use = can & c->format.tymed;
        // A request for TYMED_ISTREAM | TYMED_ISTORAGE on a compound global block has no bit of
        // the entry's own medium, so it gets the storage.
        if (use == 0) use = can & TYMED_HGLOBAL ? TYMED_HGLOBAL : can & TYMED_ISTORAGE ? TYMED_ISTORAGE : TYMED_ISTREAM;
        if (use == TYMED_HGLOBAL) {
            m->hGlobal = global_of(c->bytes);
            if (!m->hGlobal) return E_OUTOFMEMORY;
        } else if (use == TYMED_MFPICT) {
            m->hMetaFilePict = picture_block(*c);
            if (!m->hMetaFilePict) return E_OUTOFMEMORY;
        } else if (use == TYMED_ISTREAM) {
            HGLOBAL block = global_of(c->bytes);
            if (!block) return E_OUTOFMEMORY;
            // TRUE hands the block to the stream, which frees it on its last release; only a
            // failed creation leaves it to be freed here.
            hr = CreateStreamOnHGlobal(block, TRUE, &m->pstm);
            if (FAILED(hr)) {
                GlobalFree(block);
                return hr;
            }
            // The stream's size is that of the bytes, not of the block (which holds one at least).
            ULARGE_INTEGER size{};
            size.QuadPart = c->bytes.size();
            m->pstm->SetSize(size);
        } else {
            hr = kr_storage_from_bytes(c->bytes.data(), c->bytes.size(), &m->pstg);
            if (FAILED(hr)) return hr;
        }
        // Set last: until then the medium reads as TYMED_NULL, so a caller that releases it after
        // a failure frees nothing.
        m->tymed = use;
        return S_OK;
    }

    HRESULT GetDataHere(FORMATETC* f, STGMEDIUM* m) override {
        if (m == nullptr) return E_INVALIDARG;
        cached* c = nullptr;
        HRESULT hr = check(f, &c);
        if (FAILED(hr)) return hr;
        // The check above looked at the request; the medium really passed in has its own tymed,
        // which must be one served medium.
        if ((m->tymed & served(*c)) == 0 || !single_medium(m->tymed)) return DV_E_TYMED;
        if (m->tymed == TYMED_HGLOBAL) {
            // The caller's block must hold the bytes: never written past its end.
            if (!m->hGlobal || GlobalSize(m->hGlobal) < c->bytes.size()) return STG_E_MEDIUMFULL;
            void* into = GlobalLock(m->hGlobal);
            if (into == nullptr) return E_INVALIDARG;
            if (!c->bytes.empty()) std::memcpy(into, c->bytes.data(), c->bytes.size());
            GlobalUnlock(m->hGlobal);
            return S_OK;
        }
        if (m->tymed == TYMED_ISTREAM) {
            if (m->pstm == nullptr) return E_INVALIDARG;
            ULONG done = 0;
            // Written at the stream's current position, which is the caller's to set.
            hr = m->pstm->Write(c->bytes.data(), static_cast<ULONG>(c->bytes.size()), &done);
            return FAILED(hr) ? hr : done == c->bytes.size() ? S_OK : STG_E_WRITEFAULT;
        }
        if (m->tymed == TYMED_ISTORAGE) {
            if (m->pstg == nullptr) return E_INVALIDARG;
            kr_com_ptr<IStorage> kept;
            hr = kr_storage_from_bytes(c->bytes.data(), c->bytes.size(), kept.out());
            return FAILED(hr) ? hr : kept->CopyTo(0, nullptr, nullptr, m->pstg);
        }
        return DV_E_TYMED;
    }

    HRESULT QueryGetData(FORMATETC* f) override {
        cached* c = nullptr;
        const HRESULT hr = check(f, &c);
        // A format that is not held gives S_FALSE, which SUCCEEDED accepts, so callers must
        // compare with S_OK.
        return hr == E_INVALIDARG ? hr : SUCCEEDED(hr) ? S_OK : S_FALSE;
    }

    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
        if (in == nullptr || out == nullptr) return E_INVALIDARG;
        *out = *in;
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }

    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL release) override {
        if (f == nullptr || m == nullptr) return E_INVALIDARG;
        if (f->cfFormat == 0) return DV_E_FORMATETC;
        if (f->lindex != -1) return DV_E_LINDEX;
        if (!single_medium(m->tymed) || (m->tymed & kKept) == 0 || (f->tymed & m->tymed) == 0) return DV_E_TYMED;
        cached c;
        c.format = *f;
        c.format.ptd = nullptr;
        // The request may name several media; the entry records the one that really came, since
        // GetData prefers it.
        c.format.tymed = m->tymed;
        HRESULT hr = E_INVALIDARG;
        switch (m->tymed) {
            case TYMED_HGLOBAL: hr = bytes_of_global(m->hGlobal, &c.bytes); break;
            case TYMED_ISTREAM: hr = kr_stream_bytes(m->pstm, &c.bytes); break;
            case TYMED_ISTORAGE: hr = m->pstg != nullptr ? kr_storage_to_bytes(m->pstg, &c.bytes) : E_INVALIDARG; break;
            case TYMED_MFPICT: hr = picture_of(m->hMetaFilePict, &c); break;
            default: break;
        }
        // Up to here no entry has changed, and the medium stays the caller's even when release was
        // asked for.
        if (FAILED(hr)) return hr;
        if (cached* old = find(c.format)) *old = std::move(c);
        else entries.push_back(std::move(c));
        // The medium is ours to free only once it is taken.
        if (release) ReleaseStgMedium(m);
        return S_OK;
    }

    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;  // deliberate: data is only read from it
        auto* list = new format_list;
        for (const cached& c : entries) {
            FORMATETC f = c.format;
            // Lists all the media that GetData would accept, not just the one the entry came on.
            f.tymed = served(c);
            list->formats.push_back(f);
        }
        list->AddRef();
        *out = list;
        return S_OK;
    }

    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

}  // namespace

HRESULT kr_data_cache_make(bool bytes_as_any, IDataObject** out) {
    if (out == nullptr) return E_POINTER;
    auto* cache = new data_cache;
    cache->bytes_as_any = bytes_as_any;
    cache->AddRef();
    *out = cache;
    return S_OK;
}

HRESULT kr_data_cache_create(IDataObject** out) { return kr_data_cache_make(false, out); }
