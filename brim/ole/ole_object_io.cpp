// The stored bytes of an embedded or linked object and its live form, through the
// embedding runtime: a storage over the bytes loaded into an object, an object saved
// into a fresh storage and its bytes taken, the picture it draws kept as a metafile.
#include "ole/ole_object_io.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/app_record.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/ole_client_site.h"
#include "store/aux_records.h"
#include "win/ole.h"
#include "win32.h"

namespace {

constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kCompoundHeader = 512;

IUnknown* unknown_of(const ole_entry* entry) { return static_cast<IUnknown*>(entry->object); }

template <typename T>
T* query(IUnknown* object, REFIID iid) {
    void* out = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, &out))) return nullptr;
    return static_cast<T*>(out);
}

// Readies a new or loaded object as the container uses it: the client site set, the
// advise sink told, marked contained.
void ready(IUnknown* object) {
    kr_com_ptr<IOleObject> ole(query<IOleObject>(object, IID_IOleObject));
    if (!ole) return;
    ole->SetClientSite(ole_client_site());
    DWORD connection = 0;
    ole->Advise(ole_advise_sink(), &connection);
    OleSetContainedObject(object, TRUE);
}

// True when the storage's compound file is the `size` bytes at `bytes`, byte for byte
// (compared as it is written, nothing gathered).
bool storage_gives(IStorage* storage, const uint8_t* bytes, size_t size) {
    struct compare_sink final : kr_storage_sink {
        const uint8_t* bytes;
        size_t size;
        size_t at = 0;
        compare_sink(const uint8_t* b, size_t n) : bytes(b), size(n) {}
        bool start(uint64_t total) override { return total == size; }
        bool put(const void* data, size_t count) override {
            if (count > size - at || std::memcmp(bytes + at, data, count) != 0) return false;
            at += count;
            return true;
        }
    };
    compare_sink sink(bytes, size);
    return SUCCEEDED(kr_storage_write(storage, sink)) && sink.at == size;
}

bool look_compound(const uint8_t* bytes, size_t size) {
    return size >= kCompoundHeader && std::memcmp(bytes, kCompoundSignature, 8) == 0;
}

}  // namespace

bool ole_bytes_look_compound(const std::vector<uint8_t>& bytes) { return look_compound(bytes.data(), bytes.size()); }

namespace {

// Binds the entry to the object loaded from `storage`, read from `size` stored bytes.
// `as_read` tells whether the storage writes back exactly those bytes; a large object for
// which it does keeps no second copy of them (they are written from the storage from
// now on).
template <typename AsRead>
ole_state bind_storage(ole_entry* entry, IStorage* storage, size_t size, AsRead as_read, bool* in_storage) {
    IUnknown* object = nullptr;
    // A sound storage that nothing here loads is kept as it is, not taken for damage.
    if (FAILED(OleLoad(storage, IID_IUnknown, ole_client_site(), reinterpret_cast<void**>(&object))) ||
        object == nullptr)
        return kOleNoServer;
    ole_entry_release(entry);
    entry->object = object;
    ole_entry_keep_storage(entry, storage);
    ready(object);
    ole_entry_refresh_picture(entry);
    entry->bytes_current = true;
    if (size >= kOleBytesApart && as_read()) {
        entry->bytes_in_storage = true;
        *in_storage = true;
    }
    return kOleLive;
}

}  // namespace

ole_state ole_entry_bind_bytes(ole_entry* entry, const uint8_t* bytes, size_t size, bool* in_storage) {
    *in_storage = false;
    if (entry == nullptr || size == 0) return kOleEmpty;
    if (!look_compound(bytes, size)) return kOleDamaged;
    kr_com_ptr<IStorage> storage;
    if (FAILED(kr_storage_from_bytes(bytes, size, storage.out()))) return kOleDamaged;
    return bind_storage(
        entry, storage.get(), size, [&] { return storage_gives(storage.get(), bytes, size); }, in_storage);
}

bool ole_entry_bind_file(ole_entry* entry, int32_t file, int64_t offset, size_t size, ole_state* state,
                         bool* in_storage) {
    *in_storage = false;
    kr_com_ptr<IStorage> storage;
    if (entry == nullptr || size == 0 ||
        FAILED(kr_storage_from_file(HANDLE(static_cast<uint32_t>(file)), offset, size, storage.out())))
        return false;
    *state = bind_storage(
        entry, storage.get(), size, [&] { return kr_storage_as_read(storage.get()) == S_OK; }, in_storage);
    return true;
}

namespace {

// The old stream is read through the aux store's stream, as far as the object goes.
struct aux_olestream : OLESTREAM {
    aux_stream* from;
};

DWORD aux_get(OLESTREAM* s, void* into, DWORD count) {
    const int32_t n = aux_stream_read(static_cast<aux_olestream*>(s)->from, into,
                                      static_cast<int32_t>(std::min<DWORD>(count, INT32_MAX)));
    return n > 0 ? static_cast<DWORD>(n) : 0;
}

const OLESTREAMVTBL kAuxStreamMethods{aux_get, nullptr};

void convert_box(const char* format, HRESULT hr) {
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(static_cast<uint32_t>(hr)));
    MessageBox(HWND(), text, "Ole convert ole1to2", MB_ICONSTOP | MB_OK);
}

}  // namespace

int16_t ole_object_convert_ole1(ole_entry* entry, aux_stream* stream) {
    if (entry == nullptr) return -99;
    constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    kr_com_ptr<ILockBytes> lock_bytes;
    kr_com_ptr<IStorage> storage;
    HRESULT hr = CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, lock_bytes.out());
    if (SUCCEEDED(hr)) hr = StgCreateDocfileOnILockBytes(lock_bytes.get(), kCreate, 0, storage.out());
    if (FAILED(hr)) {
        convert_box("StgCreateDoc\n Error = %lX", hr);
        return -99;
    }
    aux_olestream in{};
    in.lpstbl = &kAuxStreamMethods;
    in.from = stream;
    hr = stream != nullptr ? OleConvertOLESTREAMToIStorage(&in, storage.get(), nullptr) : CONVERT10_E_OLESTREAM_GET;
    std::vector<uint8_t> bytes;
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    if (SUCCEEDED(hr)) hr = kr_storage_to_bytes(storage.get(), &bytes);
    if (FAILED(hr)) {
        convert_box("OleConvertOLESTREAMToIStorage Error = %lX", hr);
        return -99;
    }
    ole_entry_release(entry);
    entry->bytes = std::move(bytes);
    entry->old_form = false;
    entry->state = ole_entry_bind(entry);
    // A class nothing here serves is no failure: the object is kept whole in today's form
    // and its frame says why it is not shown, as for any such object.
    if (entry->state == kOleDamaged || entry->state == kOleEmpty)
        convert_box("OleLoad Error = %lX", STG_E_DOCFILECORRUPT);
    return 0;
}

ole_state ole_entry_bind(ole_entry* entry) {
    if (entry == nullptr || entry->bytes.empty()) return kOleEmpty;
    bool in_storage = false;
    const ole_state state = ole_entry_bind_bytes(entry, entry->bytes.data(), entry->bytes.size(), &in_storage);
    if (in_storage) std::vector<uint8_t>().swap(entry->bytes);
    return state;
}

namespace {

// Bytes kept in a storage are copied out before that storage is let go, so the entry
// still holds its last good bytes.
void bytes_from_storage(ole_entry* entry) {
    if (!entry->bytes_in_storage) return;
    entry->bytes_in_storage = false;
    std::vector<uint8_t> bytes;
    auto* storage = static_cast<IStorage*>(entry->storage);
    if (storage != nullptr && !entry->storage_unsound && SUCCEEDED(kr_storage_to_bytes(storage, &bytes)))
        entry->bytes = std::move(bytes);
}

}  // namespace

void ole_entry_keep_storage(ole_entry* entry, void* storage) {
    if (entry == nullptr || entry->storage == storage) return;
    bytes_from_storage(entry);
    if (storage != nullptr) static_cast<IStorage*>(storage)->AddRef();
    if (entry->storage != nullptr) static_cast<IStorage*>(entry->storage)->Release();
    entry->storage = storage;
}

namespace {

// The storage, just saved into, becomes the entry's and its compound bytes the entry's
// bytes: made apart and moved in, so that a failing save leaves the last good bytes. A
// large object's bytes stay in the storage (no block of its size is made until the
// drawing's save writes them into the file).
bool take_bytes(ole_entry* entry, IStorage* storage) {
    uint64_t size = 0;
    const bool apart = SUCCEEDED(kr_storage_size(storage, &size)) && size >= kOleBytesApart;
    std::vector<uint8_t> bytes;
    if (!apart && (FAILED(kr_storage_to_bytes(storage, &bytes)) || bytes.empty())) {
        ole_entry_keep_storage(entry, storage);
        return false;
    }
    entry->bytes_in_storage = false;  // what an older storage held is replaced, not copied out
    ole_entry_keep_storage(entry, storage);
    entry->bytes = std::move(bytes);
    entry->bytes_in_storage = apart;
    entry->storage_unsound = false;
    entry->bytes_current = true;
    return true;
}

}  // namespace

bool ole_entry_save(ole_entry* entry) {
    if (entry == nullptr || entry->object == nullptr) return false;
    kr_com_ptr<IPersistStorage> persist(query<IPersistStorage>(unknown_of(entry), IID_IPersistStorage));
    if (!persist) return false;
    // An object that does not run is saved into the storage it keeps: only its own small
    // streams are written again, and a large one is not copied into a storage of its own.
    auto* kept = static_cast<IStorage*>(entry->storage);
    kr_com_ptr<IOleObject> ole(query<IOleObject>(unknown_of(entry), IID_IOleObject));
    if (kept != nullptr && ole && !OleIsRunning(ole.get())) {
        const HRESULT hr = OleSave(persist.get(), kept, TRUE);
        persist->SaveCompleted(nullptr);
        // Where the entry's bytes are that storage, there are no others to fall back on.
        if (FAILED(hr) && entry->bytes_in_storage) entry->storage_unsound = true;
        return SUCCEEDED(hr) && take_bytes(entry, kept);
    }
    // A storage in memory alone: its commit writes nothing, and its compound bytes are
    // made once, where they are kept.
    kr_com_ptr<IStorage> storage;
    if (FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.out())))
        return false;
    if (FAILED(OleSave(persist.get(), storage.get(), FALSE))) {
        persist->SaveCompleted(nullptr);
        return false;
    }
    persist->SaveCompleted(storage.get());
    return take_bytes(entry, storage.get());
}

bool ole_entry_write_bytes(const ole_entry* entry, kr_storage_sink& sink) {
    if (entry == nullptr || entry->storage_unsound) return false;
    if (entry->bytes_in_storage)
        return entry->storage != nullptr && SUCCEEDED(kr_storage_write(static_cast<IStorage*>(entry->storage), sink));
    if (!sink.start(entry->bytes.size())) return false;
    return entry->bytes.empty() || sink.put(entry->bytes.data(), entry->bytes.size());
}

bool ole_entry_save_changed(ole_entry* entry) {
    if (entry == nullptr || entry->object == nullptr) return false;
    IUnknown* object = unknown_of(entry);
    kr_com_ptr<IOleObject> ole(query<IOleObject>(object, IID_IOleObject));
    kr_com_ptr<IOleLink> link(query<IOleLink>(object, IID_IOleLink));
    // A running object may hold changes no one was told of; a link's state follows its
    // source. Those are saved every time, as is anything not known to be current.
    const bool has_bytes = !entry->bytes.empty() || entry->bytes_in_storage;
    if (entry->bytes_current && has_bytes && ole && !OleIsRunning(ole.get()) && !link) return true;
    return ole_entry_save(entry);
}

bool ole_entry_extent(const ole_entry* entry, int32_t* width, int32_t* height) {
    if (entry == nullptr || entry->object == nullptr) return false;
    SIZEL size{0, 0};
    kr_com_ptr<IViewObject2> view(query<IViewObject2>(unknown_of(entry), IID_IViewObject2));
    bool got = view && SUCCEEDED(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size));
    if (!got) {
        kr_com_ptr<IOleObject> ole(query<IOleObject>(unknown_of(entry), IID_IOleObject));
        got = ole && SUCCEEDED(ole->GetExtent(DVASPECT_CONTENT, &size));
    }
    if (!got) return false;
    *width = size.cx;
    *height = size.cy;
    return true;
}

void ole_entry_refresh_picture(ole_entry* entry) {
    if (entry == nullptr || entry->object == nullptr) return;
    int32_t w = 0, h = 0;
    if (!ole_entry_extent(entry, &w, &h) || w <= 0 || h <= 0) return;
    HDC dc = CreateMetaFile(nullptr);
    if (!dc) return;
    SetWindowExtEx(dc, w, h, nullptr);
    const RECT bounds{0, 0, w, h};
    const bool drawn = SUCCEEDED(OleDraw(unknown_of(entry), DVASPECT_CONTENT, dc, &bounds));
    HMETAFILE picture = CloseMetaFile(dc);
    if (!picture) return;
    if (drawn) {
        const int32_t old_w = entry->picture.empty() ? 0 : entry->picture_x;
        const int32_t old_h = entry->picture.empty() ? 0 : entry->picture_y;
        const UINT n = GetMetaFileBitsEx(picture, 0, nullptr);
        entry->picture.resize(n);
        if (n == 0 || GetMetaFileBitsEx(picture, n, entry->picture.data()) != n) entry->picture.clear();
        entry->picture_mode = MM_ANISOTROPIC;
        entry->picture_x = w;
        entry->picture_y = h;
        if (!entry->picture.empty()) ole_entry_fit_box(entry, old_w, old_h);
    }
    DeleteMetaFile(picture);
}

void ole_entry_release(ole_entry* entry) {
    if (entry == nullptr) return;
    ole_entry_keep_storage(entry, nullptr);
    if (entry->object == nullptr) return;
    IUnknown* object = unknown_of(entry);
    entry->object = nullptr;
    ole_client_site_forget(object);
    if (kr_com_ptr<IOleObject> ole{query<IOleObject>(object, IID_IOleObject)}) {
        ole->Close(OLECLOSE_NOSAVE);
        ole->SetClientSite(nullptr);
    }
    object->Release();
}

int ole_entry_kind(const ole_entry* entry) {
    if (entry == nullptr || entry->state != kOleLive || entry->object == nullptr) return 0;
    int kind = 2;
    if (kr_com_ptr<IPersist> persist{query<IPersist>(unknown_of(entry), IID_IPersist)}) {
        CLSID clsid{};
        if (FAILED(persist->GetClassID(&clsid)))
            kind = 1;
        else if (clsid == CLSID_StaticMetafile || clsid == CLSID_StaticDib)
            kind = 1;
    }
    if (kr_com_ptr<IOleLink> link{query<IOleLink>(unknown_of(entry), IID_IOleLink)}) {
        kr_com_ptr<IMoniker> source;
        kind = SUCCEEDED(link->GetSourceMoniker(source.out())) && source ? 5 : 1;
    }
    return kind;
}

std::string ole_container_object_name() {
    if (cur_krd == nullptr || cur_krd->file_name[0] == '\0' || cur_krd->file_name[0] == ' ') return get_string(8425);
    const std::string name = cur_krd->file_name;
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ole_entry_activate(ole_entry* entry, int32_t verb) {
    if (entry == nullptr || entry->object == nullptr) return false;
    IUnknown* object = unknown_of(entry);
    // Named before the server runs: its window becomes the current drawing.
    const std::u16string drawing = kr_wide(ole_container_object_name().c_str());
    entry->bytes_current = false;
    if (FAILED(OleRun(object))) return false;
    kr_com_ptr<IOleObject> ole(query<IOleObject>(object, IID_IOleObject));
    if (!ole) return false;
    CLSID user{};
    ole->GetUserClassID(&user);
    const std::u16string app_name = kr_wide(get_string(1149));
    if (FAILED(ole->SetHostNames(app_name.c_str(), drawing.c_str()))) return false;
    if (FAILED(ole->SetClientSite(ole_client_site()))) return false;
    DWORD connection = 0;
    if (FAILED(ole->Advise(ole_advise_sink(), &connection))) return false;
    ole_client_site_set_current(object);
    return SUCCEEDED(ole->DoVerb(verb, nullptr, ole_client_site(), -1, app->frame_window, nullptr));
}

bool ole_entry_make_static(ole_entry* entry) {
    if (entry == nullptr || entry->object == nullptr) return false;
    kr_com_ptr<IDataObject> data(query<IDataObject>(unknown_of(entry), IID_IDataObject));
    if (!data) return false;
    kr_com_ptr<IStorage> storage;
    if (FAILED(StgCreateDocfile(nullptr,
                                STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_READWRITE |
                                    STGM_SHARE_EXCLUSIVE,
                                0, storage.out()))) {
        MessageBox(HWND(), ole_error_text("StgCreateDocfile\n Error = %lX", E_FAIL).c_str(), "Ole convert to static",
                   MB_ICONSTOP);
        return false;
    }
    IUnknown* made = nullptr;
    const HRESULT hr = OleCreateStaticFromData(data.get(), IID_IUnknown, OLERENDER_DRAW, nullptr, ole_client_site(),
                                               storage.get(), reinterpret_cast<void**>(&made));
    if (FAILED(hr) || made == nullptr) {
        MessageBox(HWND(), ole_error_text("OleCreateStaticFromData\n Error = %lX", hr).c_str(), "Ole convert to static",
                   MB_ICONSTOP);
        return false;
    }
    data.reset();
    ole_entry_release(entry);
    entry->object = made;
    entry->state = kOleLive;
    ole_entry_save(entry);
    ole_entry_refresh_picture(entry);
    return true;
}

int32_t ole_entry_close_question(ole_entry* entry) {
    static int g_answer = IDNO;
    if (entry == nullptr || entry->object == nullptr || ole_entry_kind(entry) == 1) return KRO_OK;
    IUnknown* object = unknown_of(entry);
    kr_com_ptr<IOleObject> ole(query<IOleObject>(object, IID_IOleObject));
    // An object that does not run has nothing unsaved: closing never starts its server.
    if (!ole || !OleIsRunning(ole.get())) return KRO_OK;
    kr_com_ptr<IOleLink> link(query<IOleLink>(object, IID_IOleLink));
    // A link is out of date when its source changed; an embedded object open in its own
    // window when it holds changes not yet given to the drawing.
    bool changed = false;
    if (link) {
        changed = ole->IsUpToDate() != S_OK;
    } else if (kr_com_ptr<IPersistStorage> persist{query<IPersistStorage>(object, IID_IPersistStorage)}) {
        changed = persist->IsDirty() == S_OK;
    }
    krv* container_view = cur_krv;
    // The embedded object's window closes with its container, never left behind.
    const auto close_server = [&] {
        if (link) return;
        ole->Close(OLECLOSE_NOSAVE);
        if (cur_krv != container_view)
            if (view_node* back = view_node_of(container_view)) context_make_current(back);
    };
    if (!changed) {
        close_server();
        return KRO_OK;
    }
    std::string text = get_string(1166);
    text += "\n";
    if (link) {
        LPOLESTR name = nullptr;
        if (SUCCEEDED(link->GetSourceDisplayName(&name)) && name != nullptr) {
            text += kr_narrow(name).substr(0, 260);
            CoTaskMemFree(name);
            // Every link is asked about by its own name.
            app->ole_links_asked = 0;
        }
    }
    if (!app->ole_links_asked) {
        text += "\n";
        text += get_string(1167);
        g_answer = yes_no_cancel_box(text.c_str(), IDYES);
        app->ole_links_asked = 1;
    }
    if (g_answer == IDCANCEL) return KRO_ABORT;
    if (g_answer == IDYES) {
        if (link) {
            ole->Update();
        } else if (ole_entry_save(entry)) {
            // The edits are the drawing's now: its own Save question follows.
            if (entry->drawing != nullptr) entry->drawing->modified = 1;
            ole_entry_refresh_picture(entry);
        }
    }
    close_server();
    return KRO_OK;
}
