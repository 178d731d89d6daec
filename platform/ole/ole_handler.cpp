// The object handler: what a container holds for an embedded, linked or static object.
// It keeps the object's class, its storage and its picture (so it loads, saves and draws
// without a server), and reaches the server only while the object runs.
//
// The picture lives in the stream "\2OlePres000" (all little-endian):
//   u32 magic 'KRPP' (0x5050524B), u32 version (1), i32 mapping mode, i32 width and
//   i32 height (0.01 mm), u32 byte count, then the Windows metafile bits.
// A link also has "\1KrLink": u32 magic 'KRLK' (0x4B4C524B), u32 version (3), u32 name
// length in UTF-16 units, the source's name (UTF-16LE) whole, then what the picture was
// drawn from: u64 the file's byte count and u64 its FNV-1a hash (both 0 when unknown),
// then u32 the update option (1 automatic, 3 manual). Version 1 has no stamp (its link
// counts as out of date); versions 1 and 2 have no option (automatic).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kr/paths.h"
#include "ole_internal.h"

namespace {

constexpr uint32_t kPresMagic = 0x5050524B, kLinkMagic = 0x4B4C524B, kVersion = 1, kLinkVersion = 3;
// Six 32-bit fields of 4 bytes each; the metafile bits start right after them.
constexpr size_t kPresHeader = 24;
// 64 MiB. It bounds a picture taken from a data object and, with the header added, any stream
// read_stream loads, so that a damaged size cannot ask for a huge buffer.
constexpr uint32_t kPictureMax = 64u << 20;
constexpr DWORD kStreamMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// What GetDeviceCaps(TECHNOLOGY) answers for a metafile DC (DT_METAFILE).
constexpr int kTechnologyMetafile = 5;
const OLECHAR kPresStream[] = u"\2OlePres000";
const OLECHAR kLinkStream[] = u"\1KrLink";

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// There is no bounds check here: the caller must know that at + 4 lies within the string. The cast
// through uint8_t matters where char is signed, since a byte such as 0x80 would otherwise spread
// its sign over the upper bits.
uint32_t get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    return v;
}
// The low half goes first, so the eight bytes are little-endian as a whole and get64 can join them
// from two get32 calls.
void put64(std::string& out, uint64_t v) {
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}
uint64_t get64(const std::string& in, size_t at) { return get32(in, at) | (uint64_t{get32(in, at + 4)} << 32); }

// What a linked file held when its picture was taken: its byte count and a hash of the
// bytes. A file's time alone would miss a copy put back with its old time.
struct file_stamp {
    uint64_t size = 0, hash = 0;
    // Zero in both fields stands for no stamp. An empty file does not collide with that, because
    // its hash is the nonzero starting value.
    bool known() const { return size != 0 || hash != 0; }
    bool operator==(const file_stamp&) const = default;
};

// A link's source is a file, or a file and an item of it after the last '!' (an area of
// a drawing: its kind '2' or '3' and a blank begin the item). A '!' elsewhere is part of
// the file's name.
std::u16string source_file(const std::u16string& source, std::u16string* item = nullptr) {
    // An item needs at least "!2 " after a file name that is not empty. "C:\a.x!2 Area" splits at
    // index 6 into "C:\a.x" and "2 Area", while "C:\a!b.x" stays whole because no '2' or '3'
    // follows the mark.
    const size_t bang = source.rfind(u'!');
    if (bang == std::u16string::npos || bang == 0 || source.size() < bang + 3 ||
        (source[bang + 1] != u'2' && source[bang + 1] != u'3') || source[bang + 2] != u' ') {
        if (item != nullptr) item->clear();
        return source;
    }
    if (item != nullptr) *item = source.substr(bang + 1);
    return source.substr(0, bang);
}

// The moniker of a link's source: a file moniker, composed with an item moniker when the
// source names an item.
HRESULT source_moniker(const std::u16string& source, IMoniker** out) {
    std::u16string item;
    const std::u16string file = source_file(source, &item);
    kr_com_ptr<IMoniker> file_moniker, item_moniker;
    HRESULT hr = CreateFileMoniker(file.c_str(), file_moniker.out());
    // Without an item the file moniker alone is the answer, and its reference passes to the
    // caller.
    if (FAILED(hr) || item.empty()) {
        *out = SUCCEEDED(hr) ? file_moniker.detach() : nullptr;
        return hr;
    }
    hr = CreateItemMoniker(u"!", item.c_str(), item_moniker.out());
    if (FAILED(hr)) return hr;
    return CreateGenericComposite(file_moniker.get(), item_moniker.get(), out);
}

// Reads the whole file to hash it, so the cost grows with the file's size. On false, *out is
// untouched and the caller decides what an unknown stamp means.
bool stamp_file(const std::u16string& source, file_stamp* out) {
    const std::string native = kr::path_native(kr_narrow(source_file(source).c_str()));
    struct stat st {};
    // Only a regular file is opened: opening a pipe could wait for a writer that never comes.
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (f == nullptr) return false;
    uint64_t hash = 0xcbf29ce484222325ull, size = 0;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        for (size_t i = 0; i < n; ++i) hash = (hash ^ chunk[i]) * 0x100000001b3ull;
        size += n;
    }
    // fread returns 0 both at the end and on an error, so the error flag tells whether the hash
    // covers the whole file.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) return false;
    // An empty file still gets a stamp that counts as known.
    *out = file_stamp{size, hash};
    return true;
}

HRESULT read_stream(IStorage* storage, const OLECHAR* name, std::string* out) {
    kr_com_ptr<IStream> stream;
    HRESULT hr = storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.out());
    if (FAILED(hr)) return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    // The size is checked before the buffer is made from it, as it comes from the stored file.
    if (stat.cbSize.QuadPart > kPictureMax + kPresHeader) return STG_E_DOCFILECORRUPT;
    out->assign(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG got = 0;
    hr = stream->Read(out->data(), static_cast<ULONG>(out->size()), &got);
    // A stream that gives fewer bytes than its own Stat promised is a failure, so callers can rely
    // on the string being complete.
    return SUCCEEDED(hr) && got == out->size() ? S_OK : STG_E_READFAULT;
}

HRESULT write_stream(IStorage* storage, const OLECHAR* name, const std::string& bytes) {
    kr_com_ptr<IStream> stream;
    // STGM_CREATE replaces a stream of the same name, so no tail of a longer old one is left
    // behind the new bytes.
    HRESULT hr = storage->CreateStream(name, STGM_CREATE | kStreamMode, 0, 0, stream.out());
    if (FAILED(hr)) return hr;
    ULONG done = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
    return SUCCEEDED(hr) && done == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

// Signed values are stored as their 32 bits, so -1 goes out as FF FF FF FF; read_pres casts them
// back to signed.
std::string pres_bytes_of(int32_t mode, int32_t width, int32_t height, const std::string& bits) {
    std::string out;
    put32(out, kPresMagic);
    put32(out, kVersion);
    put32(out, static_cast<uint32_t>(mode));
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put32(out, static_cast<uint32_t>(bits.size()));
    return out + bits;
}

// Answers null for a null object as well as for a missing interface. The handler's methods count
// on this: they query server without first testing whether it runs. A non-null result carries a
// reference that the caller owns.
template <typename T>
T* query(IUnknown* object, REFIID iid) {
    void* out = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, &out))) return nullptr;
    return static_cast<T*>(out);
}

// A server for a class: the package is the runtime's own, any other class comes from
// a factory registered in this process.
HRESULT server_new(REFCLSID clsid, IUnknown** out) {
    *out = nullptr;
    if (clsid == CLSID_Package) {
        *out = kr_package_new();
        (*out)->AddRef();
        return S_OK;
    }
    return CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(out));
}

// Asks for the class's factory only, so no object is made to find out whether one could be.
bool class_served(REFCLSID clsid) {
    if (clsid == CLSID_Package) return true;
    kr_com_ptr<IUnknown> factory;
    return SUCCEEDED(CoGetClassObject(clsid, CLSCTX_SERVER, nullptr, IID_IUnknown, factory.out_void()));
}

struct handler;

// What the server tells the handler while it runs.
struct server_sink final : IAdviseSink {
    // Starts at zero; attach() takes the first reference for the handler, and the server takes its
    // own when it is advised.
    ULONG refs = 0;
    // Not counted, since the handler holds the sink and a reference back would keep both alive for
    // good. stop() clears it, and each callback that does something returns at once when it is
    // null.
    handler* owner = nullptr;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IAdviseSink) return E_NOINTERFACE;
        *out = static_cast<IAdviseSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override;
    void OnViewChange(DWORD, LONG) override;
    void OnRename(IMoniker*) override {}
    void OnSave() override;
    void OnClose() override;
};

// One object with one count behind all its interfaces. It is running exactly while server is set:
// attach() sets it, stop() clears it, and the picture in bits serves drawing and data requests in
// either state.
struct handler final : IOleObject, IDataObject, IPersistStorage, IViewObject2, IRunnableObject, IOleLink {
    ULONG refs = 0;
    CLSID clsid = GUID_NULL;
    // Set for an object that is only a picture: run() and update() then succeed without doing
    // anything, and DoVerb refuses.
    bool is_static = false;
    bool is_link = false;
    std::u16string source;  // a link's file, whole
    file_stamp drawn;       // what that file held when the picture was taken
    IStorage* storage = nullptr;
    IOleClientSite* site = nullptr;
    // The container's connections, each sink held by a reference until Unadvise or the destructor
    // releases it.
    std::vector<std::pair<DWORD, IAdviseSink*>> sinks;
    // Connection numbers start at 1, as 0 is used in this code for no connection.
    DWORD next_connection = 1;
    // The picture.
    std::string bits;
    // The fields of METAFILEPICT as the server gave them. GetExtent refuses a width or height that
    // is not positive.
    int32_t mode = 0, width = 0, height = 0;
    // The server while it runs.
    IUnknown* server = nullptr;
    server_sink* sink = nullptr;
    // What the server answered to Advise and DAdvise, needed to undo them in stop(); 0 means that
    // there is nothing to undo.
    DWORD server_connection = 0, server_data_connection = 0;
    bool keep_server = false;  // made new: the server runs until it is closed

    ~handler() {
        // This is the same pointer that kr_handler_identity gives for the object, so the cast in
        // both places must stay the same.
        kr_link_value_forget(static_cast<IOleObject*>(this));
        // The server goes first, while the site and storage it was given are still held.
        stop();
        for (auto& s : sinks) s.second->Release();
        if (site != nullptr) site->Release();
        if (storage != nullptr) storage->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // IUnknown is answered through the IOleObject base each time: comparing IUnknown pointers
        // is how COM tells whether two interfaces belong to one object.
        if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
        else if (iid == IID_IDataObject) *out = static_cast<IDataObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist) *out = static_cast<IPersistStorage*>(this);
        else if (iid == IID_IViewObject || iid == IID_IViewObject2) *out = static_cast<IViewObject2*>(this);
        else if (iid == IID_IRunnableObject) *out = static_cast<IRunnableObject*>(this);
        else if (iid == IID_IOleLink && is_link) *out = static_cast<IOleLink*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

    // The new storage is referenced before the old one is let go, so passing the storage already
    // held is fine. Load does just that when it follows handler_new.
    void keep(IStorage* s) {
        if (s != nullptr) s->AddRef();
        if (storage != nullptr) storage->Release();
        storage = s;
    }
    void send_view_change() {
        auto copy = sinks;
        for (auto& s : copy) s.second->OnViewChange(DVASPECT_CONTENT, -1);
    }

    // ---- The picture
    bool picture_from(IDataObject* data) {
        if (data == nullptr) return false;
        FORMATETC f{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
        STGMEDIUM m{};
        if (FAILED(data->GetData(&f, &m))) return false;
        // The picture is read into locals first. A failure leaves the old bits, mode and size in
        // place, so an object does not lose its last picture to a server that offers none.
        METAFILEPICT pict{};
        std::string got;
        const bool ok = m.tymed == TYMED_MFPICT && kr_picture_read(m.hMetaFilePict, kPictureMax, &pict, &got);
        // The medium owns the metafile, and kr_picture_read has copied its bits by now, so it is
        // released whether or not the read worked.
        ReleaseStgMedium(&m);
        if (!ok) return false;
        bits = std::move(got);
        mode = pict.mm;
        width = pict.xExt;
        height = pict.yExt;
        return true;
    }
    bool picture_from_server() {
        // With no server running the query gives null, and picture_from answers false without
        // touching the picture.
        kr_com_ptr<IDataObject> data(query<IDataObject>(server, IID_IDataObject));
        return picture_from(data.get());
    }
    std::string pres_bytes() const { return pres_bytes_of(mode, width, height, bits); }
    // A picture stream that does not add up is left out: the object then has no picture.
    void read_pres(IStorage* s) {
        std::string in;
        if (FAILED(read_stream(s, kPresStream, &in)) || in.size() < kPresHeader) return;
        // The byte count must match exactly what follows the header: a stream of 124 bytes has to
        // say 100.
        if (get32(in, 0) != kPresMagic || get32(in, 4) != kVersion || get32(in, 20) != in.size() - kPresHeader) return;
        mode = static_cast<int32_t>(get32(in, 8));
        width = static_cast<int32_t>(get32(in, 12));
        height = static_cast<int32_t>(get32(in, 16));
        bits = in.substr(kPresHeader);
    }
    std::string link_bytes() const {
        std::string out;
        put32(out, kLinkMagic);
        put32(out, kLinkVersion);
        put32(out, static_cast<uint32_t>(source.size()));
        // Each UTF-16 unit is written low byte first, whatever the machine's own order.
        for (char16_t c : source) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        put64(out, drawn.size);
        put64(out, drawn.hash);
        put32(out, update_option);
        return out;
    }
    // Returns false before changing any field when something does not fit, so the object then
    // simply does not become a link.
    bool read_link(IStorage* s) {
        std::string in;
        if (FAILED(read_stream(s, kLinkStream, &in))) return false;
        if (in.size() < 12 || get32(in, 0) != kLinkMagic) return false;
        const uint32_t version = get32(in, 4);
        // SIZE_MAX marks a version this code does not know; it is refused below before it can
        // enter the sum.
        const size_t stamp_bytes = version >= 2 && version <= kLinkVersion ? 16 : version == 1 ? 0 : SIZE_MAX;
        const size_t option_bytes = version == 3 ? 4 : 0;
        // All the parts must add up to the stream. For version 3 and a name of 5 units, 10 + 16 +
        // 4 = 30, so the stream must be 42 bytes long. The name length is widened to 64 bits so
        // that doubling it cannot wrap.
        if (stamp_bytes == SIZE_MAX || uint64_t{get32(in, 8)} * 2 + stamp_bytes + option_bytes != in.size() - 12)
            return false;
        // Where the name stops and the stamp starts: in that stream of 42 bytes, 42 - 16 - 4 = 22.
        // The name fills bytes 12 to 21, and the option is in the last four.
        const size_t end = in.size() - stamp_bytes - option_bytes;
        if (option_bytes != 0) {
            const uint32_t option = get32(in, in.size() - 4);
            if (option != OLEUPDATE_ALWAYS && option != OLEUPDATE_ONCALL) return false;
            update_option = option;
        }
        source.clear();
        for (size_t i = 12; i + 1 < end; i += 2)
            source.push_back(static_cast<char16_t>(static_cast<uint8_t>(in[i]) | (static_cast<uint8_t>(in[i + 1]) << 8)));
        // Version 1 leaves the stamp unknown, which IsUpToDate reports as S_FALSE until an update
        // takes a new one.
        drawn = stamp_bytes != 0 ? file_stamp{get64(in, end), get64(in, end + 8)} : file_stamp{};
        is_link = true;
        return true;
    }
    // Writes what the handler itself keeps: class, picture and link. The server's own streams are
    // not its business, so Save has them written first.
    HRESULT write_own(IStorage* s) {
        HRESULT hr = WriteClassStg(s, clsid);
        // An object without a picture writes no picture stream, instead of one with a zero count.
        if (SUCCEEDED(hr) && !bits.empty()) hr = write_stream(s, kPresStream, pres_bytes());
        if (SUCCEEDED(hr) && is_link) hr = write_stream(s, kLinkStream, link_bytes());
        // A link broken since it was stored is no link when it is read again.
        if (SUCCEEDED(hr) && !is_link) s->DestroyElement(kLinkStream);
        return hr;
    }

    // ---- Running
    HRESULT attach(IUnknown* made) {
        // Takes over the caller's reference to the server; stop() releases it.
        server = made;
        sink = new server_sink;
        sink->owner = this;
        sink->AddRef();
        // Both connections are optional: a server lacking one of these interfaces is still
        // attached, and the handler just hears less from it.
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) {
            if (site != nullptr) ole->SetClientSite(site);
            ole->Advise(sink, &server_connection);
        }
        if (kr_com_ptr<IDataObject> data{query<IDataObject>(server, IID_IDataObject)}) {
            // The picture's format is the one watched, since picture_from asks for the same one
            // when the change arrives.
            FORMATETC f{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
            data->DAdvise(&f, 0, sink, &server_data_connection);
        }
        return S_OK;
    }
    // Starts the server if it is not running yet: a link binds to its source, an embedded object
    // gets a new server loaded from storage. A failure leaves server null, so a later call tries
    // again.
    HRESULT run() {
        if (server != nullptr) return S_OK;
        if (is_static) return S_OK;  // nothing to run: the picture is all there is
        IUnknown* made = nullptr;
        HRESULT hr;
        if (is_link) {
            kr_com_ptr<IMoniker> moniker;
            kr_com_ptr<IBindCtx> bc;
            hr = source_moniker(source, moniker.out());
            if (SUCCEEDED(hr)) hr = CreateBindCtx(0, bc.out());
            if (SUCCEEDED(hr)) hr = moniker->BindToObject(bc.get(), nullptr, IID_IUnknown, reinterpret_cast<void**>(&made));
            // Whatever step failed, the caller learns just that the source could not be bound.
            if (FAILED(hr) || made == nullptr) return OLE_E_CANT_BINDTOSOURCE;
        } else {
            if (storage == nullptr) return OLE_E_NOTRUNNING;
            hr = server_new(clsid, &made);
            if (FAILED(hr)) return hr;
            kr_com_ptr<IPersistStorage> persist(query<IPersistStorage>(made, IID_IPersistStorage));
            // The server must have read its storage before it is attached, so that it is complete
            // when the handler starts to listen to it.
            hr = persist ? persist->Load(storage) : E_NOINTERFACE;
            if (FAILED(hr)) {
                made->Release();
                return hr;
            }
        }
        return attach(made);
    }
    // Closes a server that ran only to be read, then lets it go.
    void close_server() {
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) ole->Close(OLECLOSE_NOSAVE);
        stop();
    }
    void stop() {
        if (server == nullptr) return;
        IUnknown* s = server;
        // Cleared before the server is called below: a callback that leads back into stop() then
        // returns at once, and nothing is released twice.
        server = nullptr;
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(s, IID_IOleObject)}) {
            if (server_connection != 0) ole->Unadvise(server_connection);
            ole->SetClientSite(nullptr);
        }
        if (server_data_connection != 0)
            if (kr_com_ptr<IDataObject> data{query<IDataObject>(s, IID_IDataObject)}) data->DUnadvise(server_data_connection);
        server_connection = server_data_connection = 0;
        if (sink != nullptr) {
            // The server may still hold a reference to the sink, which then outlives this call;
            // with owner null its late callbacks do nothing.
            sink->owner = nullptr;
            sink->Release();
            sink = nullptr;
        }
        s->Release();
    }

    // ---- IOleObject
    HRESULT SetClientSite(IOleClientSite* s) override {
        // Referenced before the old site is released, so that setting the same site again cannot
        // drop its last reference in between.
        if (s != nullptr) s->AddRef();
        if (site != nullptr) site->Release();
        site = s;
        // A running server is told of the new site now; one started later gets it in attach().
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) ole->SetClientSite(s);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        if (out == nullptr) return E_POINTER;
        *out = site;
        if (site != nullptr) site->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR app, LPCOLESTR object) override {
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) return ole->SetHostNames(app, object);
        return S_OK;
    }
    HRESULT Close(DWORD option) override {
        if (server == nullptr) return S_OK;
        HRESULT hr = S_OK;
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) hr = ole->Close(option);
        // The user chose to go on, so the server stays attached and running. Other answers from
        // the server's Close do not keep it.
        if (hr == OLE_E_PROMPTSAVECANCELLED) return hr;
        // Takes a last picture while the server is still attached. If its Close has already come
        // back through OnClose, server is null by now, and this call and stop() both do nothing.
        picture_from_server();
        stop();
        return S_OK;
    }
    HRESULT SetMoniker(DWORD which, IMoniker* m) override {
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) return ole->SetMoniker(which, m);
        return S_OK;
    }
    HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(server, IID_IOleObject)}) return ole->GetMoniker(assign, which, out);
        return E_NOTIMPL;  // deliberate: a stored object names no moniker
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override {
        return E_NOTIMPL;  // deliberate: objects are not made from data here
    }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: copies go through the container
    }
    HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* s, LONG index, HWND parent, const RECT* rect) override {
        if (is_static) return OLE_E_STATIC;
        // Any verb starts the server first; the verb is then the server's to carry out, with the
        // container's arguments passed on unchanged.
        HRESULT hr = run();
        if (FAILED(hr)) return hr;
        kr_com_ptr<IOleObject> ole(query<IOleObject>(server, IID_IOleObject));
        if (!ole) return E_NOINTERFACE;
        hr = ole->DoVerb(verb, msg, s, index, parent, rect);
        // A server that shows nothing of its own (the package) is done once it has acted.
        if (clsid == CLSID_Package && !keep_server) stop();
        return hr;
    }
    HRESULT EnumVerbs(void** out) override {
        if (out != nullptr) *out = nullptr;
        return OLE_S_USEREG;
    }
    HRESULT Update() override { return update(); }
    // Takes a fresh picture, starting the server if need be. A link that was not running is closed
    // again afterwards, while an embedded object started here stays running.
    HRESULT update() {
        if (is_static) return S_OK;
        const bool was_running = server != nullptr;
        HRESULT hr = run();
        if (FAILED(hr)) return hr;
        const bool got = picture_from_server();
        // The stamp is taken together with the picture. If the file cannot be read, the stamp
        // becomes unknown and the link counts as out of date, instead of keeping the stamp of an
        // older picture.
        if (got && is_link && !stamp_file(source, &drawn)) drawn = file_stamp{};
        // A source bound only to take its picture is let go again, its window with it.
        if (is_link && !was_running) close_server();
        // Sent after a link's server has been closed, so the container redraws from the picture
        // kept here.
        if (got) send_view_change();
        return got ? S_OK : OLE_E_BLANK;
    }
    // A link is up to date while its file holds what its picture was taken from; an
    // embedded object's picture follows its server's changes as they are made.
    HRESULT IsUpToDate() override {
        if (!is_link) return S_OK;
        // The file is hashed anew on each call, so asking costs a full read of the source.
        file_stamp now;
        if (!stamp_file(source, &now)) return OLE_E_CANT_BINDTOSOURCE;
        return drawn.known() && now == drawn ? S_OK : S_FALSE;
    }
    HRESULT GetUserClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = clsid;
        return S_OK;
    }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override {
        if (out == nullptr) return E_POINTER;
        LPOLESTR progid = nullptr;
        // A class without a registered ProgID still gets a name. The string is the caller's to
        // free with CoTaskMemFree.
        if (FAILED(ProgIDFromCLSID(clsid, &progid))) progid = kr_wide_task(clsid == CLSID_Package ? "Package" : "Object");
        *out = progid;
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }  // deliberate: the size follows the picture
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override { return GetExtent(aspect, -1, nullptr, size); }
    HRESULT Advise(IAdviseSink* s, DWORD* connection) override {
        if (s == nullptr || connection == nullptr) return E_INVALIDARG;
        // This reference is held until the connection is given up with Unadvise or the handler
        // ends.
        s->AddRef();
        *connection = next_connection++;
        sinks.emplace_back(*connection, s);
        return S_OK;
    }
    HRESULT Unadvise(DWORD connection) override {
        for (auto it = sinks.begin(); it != sinks.end(); ++it) {
            if (it->first != connection) continue;
            IAdviseSink* s = it->second;
            // The entry is taken out before the sink is released, so a sink that calls back during
            // its Release no longer finds itself listed.
            sinks.erase(it);
            s->Release();
            return S_OK;
        }
        return OLE_E_NOCONNECTION;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: nobody lists advise connections
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override {
        if (status == nullptr) return E_POINTER;
        *status = 0;
        return S_OK;
    }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }  // deliberate: pictures keep their own colours

    // ---- IDataObject: the picture from the cache, the rest from the running server
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        *medium = STGMEDIUM{};
        if (format->cfFormat == CF_METAFILEPICT && (format->tymed & TYMED_MFPICT)) {
            if (bits.empty()) return OLE_E_BLANK;
            // The caller gets a metafile of its own, built from the stored bits, so releasing it
            // does not touch the handler's picture.
            HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), reinterpret_cast<const BYTE*>(bits.data()));
            if (!mf) return OLE_E_BLANK;
            // mf now belongs to the block; if the block cannot be made, kr_picture_block has
            // deleted mf already.
            const HMETAFILEPICT g = kr_picture_block(METAFILEPICT{mode, width, height, mf});
            if (!g) return E_OUTOFMEMORY;
            medium->tymed = TYMED_MFPICT;
            medium->hMetaFilePict = g;
            return S_OK;
        }
        kr_com_ptr<IDataObject> data(query<IDataObject>(server, IID_IDataObject));
        return data ? data->GetData(format, medium) : OLE_E_NOTRUNNING;
    }
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        kr_com_ptr<IDataObject> data(query<IDataObject>(server, IID_IDataObject));
        return data ? data->GetDataHere(format, medium) : OLE_E_NOTRUNNING;
    }
    HRESULT QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_INVALIDARG;
        // The picture's format is answered from what is stored, without starting or asking a
        // server.
        if (format->cfFormat == CF_METAFILEPICT) return bits.empty() ? S_FALSE : S_OK;
        kr_com_ptr<IDataObject> data(query<IDataObject>(server, IID_IDataObject));
        return data ? data->QueryGetData(format) : S_FALSE;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override {
        return E_NOTIMPL;  // deliberate: the picture comes from the server
    }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: containers ask for formats by name
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
        if (out != nullptr) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

    // ---- IPersistStorage
    HRESULT GetClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = clsid;
        return S_OK;
    }
    HRESULT IsDirty() override {
        kr_com_ptr<IPersistStorage> p(query<IPersistStorage>(server, IID_IPersistStorage));
        // Changes are the running server's to report; without one the answer is S_FALSE, not
        // dirty.
        return p ? p->IsDirty() : S_FALSE;
    }
    HRESULT InitNew(IStorage* s) override {
        if (s == nullptr) return E_POINTER;
        keep(s);
        return S_OK;
    }
    HRESULT Load(IStorage* s) override {
        if (s == nullptr) return E_POINTER;
        keep(s);
        // A missing or damaged picture stream does not fail the load; the object just cannot be
        // drawn until it gets a picture.
        read_pres(s);
        // is_static must be set before Load, as OleLoad does, or a leftover link stream would turn
        // a static picture into a link.
        if (!is_static) read_link(s);
        return S_OK;
    }
    HRESULT Save(IStorage* s, BOOL same) override {
        // With same set, the handler's own streams go to the storage it already holds, and s is
        // not used for them.
        IStorage* into = same ? storage : s;
        if (into == nullptr) return E_POINTER;
        HRESULT hr = S_OK;
        kr_com_ptr<IPersistStorage> p(query<IPersistStorage>(server, IID_IPersistStorage));
        // A link's server holds the source document, which must not be saved into the container's
        // storage; a link saves just its name, stamp and picture.
        if (p && !is_link) {
            hr = p->Save(s, same);
        } else if (!same && storage != nullptr && storage != s) {
            // Not running: the object's own streams go over as they were stored.
            hr = storage->CopyTo(0, nullptr, nullptr, s);
        }
        // Comes last, so that the class and picture kept here replace those the server or the
        // copied storage brought along.
        if (SUCCEEDED(hr)) hr = write_own(into);
        return hr;
    }
    HRESULT SaveCompleted(IStorage* s) override {
        // Null means that the storage did not change, so the one already held is kept.
        if (s != nullptr) keep(s);
        if (kr_com_ptr<IPersistStorage> p{query<IPersistStorage>(server, IID_IPersistStorage)}; p && !is_link)
            p->SaveCompleted(s);
        return S_OK;
    }
    HRESULT HandsOffStorage() override { return S_OK; }

    // ---- IViewObject2
    HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL, void*,
                 ULONG_PTR) override {
        if (!dc || bounds == nullptr) return E_INVALIDARG;
        if (bits.empty()) return OLE_E_BLANK;
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), reinterpret_cast<const BYTE*>(bits.data()));
        if (!mf) return OLE_E_BLANK;
        BOOL played;
        if (GetDeviceCaps(dc, TECHNOLOGY) == kTechnologyMetafile) {
            // Recorded into another picture: its player maps the picture's own window onto
            // the box, so no viewport of ours may go in with it.
            played = PlayMetaFile(dc, mf);
        } else {
            // The mapping, origin and extent set below must not remain in the container's DC.
            // RestoreDC also undoes whatever the metafile changes while it plays.
            const int saved = SaveDC(dc);
            // The mode is set before the extent, since SetViewportExtEx has no effect in the fixed
            // mapping modes. Isotropic keeps the picture's proportions; any other stored mode is
            // stretched to the box.
            SetMapMode(dc, mode == MM_ISOTROPIC ? MM_ISOTROPIC : MM_ANISOTROPIC);
            // Moves the origin the DC already has, instead of replacing it, so a container that
            // shifted its DC still gets the picture in the right place.
            OffsetViewportOrgEx(dc, bounds->left, bounds->top, nullptr);
            // For a box from (10, 20) to (110, 70) the origin moves by (10, 20) and the extent is
            // 100 by 50.
            SetViewportExtEx(dc, bounds->right - bounds->left, bounds->bottom - bounds->top, nullptr);
            played = PlayMetaFile(dc, mf);
            RestoreDC(dc, saved);
        }
        DeleteMetaFile(mf);
        return played ? S_OK : E_FAIL;
    }
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override {
        return E_NOTIMPL;  // deliberate: the picture is drawn on demand
    }
    HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* size) override {
        if (size == nullptr) return E_POINTER;
        if (bits.empty() || width <= 0 || height <= 0) return OLE_E_BLANK;
        *size = SIZEL{width, height};
        return S_OK;
    }

    // ---- IRunnableObject
    HRESULT GetRunningClass(CLSID* out) override { return GetClassID(out); }
    HRESULT Run(IBindCtx*) override { return run(); }
    // A static object counts as running: it has nothing to start, and run() succeeds for it too.
    BOOL IsRunning() override { return server != nullptr || is_static ? TRUE : FALSE; }
    HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT SetContainedObject(BOOL) override { return S_OK; }

    // ---- IOleLink
    DWORD update_option = OLEUPDATE_ALWAYS;
    // The choice is kept and stored with the link; nothing in the handler updates by itself
    // because of it, so the container has to act on it.
    HRESULT SetUpdateOptions(DWORD option) override {
        if (option != OLEUPDATE_ALWAYS && option != OLEUPDATE_ONCALL) return E_INVALIDARG;
        update_option = option;
        return S_OK;
    }
    HRESULT GetUpdateOptions(DWORD* option) override {
        if (option == nullptr) return E_POINTER;
        *option = update_option;
        return S_OK;
    }
    HRESULT SetSourceMoniker(IMoniker* m, REFCLSID) override {
        if (m == nullptr) {
            // The link is broken: what stays is a copy of its last picture.
            stop();
            // Source, stamp and both flags change together with the class. QueryInterface then no
            // longer offers IOleLink, write_own removes the link stream, and OleLoad knows the
            // object as static by its class.
            source.clear();
            drawn = file_stamp{};
            is_link = false;
            is_static = true;
            clsid = CLSID_StaticMetafile;
            return S_OK;
        }
        LPOLESTR name = nullptr;
        HRESULT hr = m->GetDisplayName(nullptr, nullptr, &name);
        if (FAILED(hr) || name == nullptr) return FAILED(hr) ? hr : E_FAIL;
        // The moniker itself is not kept: its display name becomes the source, and source_moniker
        // builds a new moniker from it when one is needed.
        hr = SetSourceDisplayName(name);
        CoTaskMemFree(name);
        return hr;
    }
    HRESULT GetSourceMoniker(IMoniker** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (source.empty()) return MK_E_UNAVAILABLE;
        return source_moniker(source, out);
    }
    HRESULT SetSourceDisplayName(LPCOLESTR name) override {
        if (name == nullptr || name[0] == 0) return E_INVALIDARG;
        // The server belongs to the old source; it is let go so that the next run() binds to the
        // new one.
        stop();
        // The picture still shows the old source, so its stamp must not vouch for the new one.
        // Setting the same name again keeps the stamp.
        if (source != name) drawn = file_stamp{};
        source = name;  // whole, however long
        return S_OK;
    }
    HRESULT GetSourceDisplayName(LPOLESTR* out) override {
        if (out == nullptr) return E_POINTER;
        *out = static_cast<LPOLESTR>(CoTaskMemAlloc((source.size() + 1) * sizeof(OLECHAR)));
        if (*out == nullptr) return E_OUTOFMEMORY;
        // The closing zero is copied too: a name of 5 units takes 6 x 2 = 12 bytes. The caller
        // frees it with CoTaskMemFree.
        std::memcpy(*out, source.c_str(), (source.size() + 1) * sizeof(OLECHAR));
        return S_OK;
    }
    HRESULT BindToSource(DWORD, IBindCtx*) override { return run(); }
    HRESULT BindIfRunning() override { return server != nullptr ? S_OK : S_FALSE; }
    HRESULT GetBoundSource(IUnknown** out) override {
        if (out == nullptr) return E_POINTER;
        *out = server;
        if (server == nullptr) return E_FAIL;
        server->AddRef();
        return S_OK;
    }
    HRESULT UnbindSource() override {
        stop();
        return S_OK;
    }
    HRESULT Update(IBindCtx*) override { return update(); }
};

void server_sink::OnDataChange(FORMATETC*, STGMEDIUM*) {
    if (owner == nullptr) return;
    // Fetches the picture from the server instead of using the medium passed in, which is why
    // OnViewChange can call this with nulls. The container hears of it only if a picture came.
    if (owner->picture_from_server()) owner->send_view_change();
}
void server_sink::OnViewChange(DWORD, LONG) { OnDataChange(nullptr, nullptr); }
void server_sink::OnSave() {
    if (owner == nullptr) return;
    // The stored picture is refreshed before the container is told of the save, since it may save
    // the object in answer.
    owner->picture_from_server();
    auto copy = owner->sinks;
    for (auto& s : copy) s.second->OnSave();
}
void server_sink::OnClose() {
    // Taken to a local because stop() clears owner and may drop the last reference to this sink;
    // after that call nothing here may use the sink's own members.
    handler* h = owner;
    if (h == nullptr) return;
    // Holds the handler through the callbacks below, as a container may let go of it when told
    // that the object has closed.
    h->AddRef();
    h->picture_from_server();
    h->stop();
    auto copy = h->sinks;
    for (auto& s : copy) s.second->OnClose();
    h->Release();
}

// The handler comes back with one reference, which the caller must pass to hand_out or release. It
// is not running, and its flags are still unset, so a static or link caller sets them before going
// on.
handler* handler_new(REFCLSID clsid, IOleClientSite* site, IStorage* storage) {
    auto* h = new handler;
    h->AddRef();
    h->clsid = clsid;
    if (site != nullptr) h->SetClientSite(site);
    h->keep(storage);
    return h;
}

// The handler answered for iid, or the failure: the handler is let go either way.
HRESULT hand_out(handler* h, REFIID iid, void** out) {
    // handler_new left the count at 1; success makes it 2 and the Release below brings it back to
    // 1, the caller's. On failure the Release takes it to 0 and the handler is deleted.
    const HRESULT hr = h->QueryInterface(iid, out);
    h->Release();
    return hr;
}

CLIPFORMAT format_named(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name)); }

// The paths of a file drop (CF_HDROP) a data object offers.
bool dropped_files(IDataObject* data, std::vector<std::string>* paths) {
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (data == nullptr || FAILED(data->GetData(&f, &m))) return false;
    // The block is the list itself (paths ended by zeros), read within its size: a list
    // without its last zero ends where the block does.
    const char* text = m.tymed == TYMED_HGLOBAL && m.hGlobal ? static_cast<const char*>(GlobalLock(m.hGlobal)) : nullptr;
    if (text != nullptr) {
        const SIZE_T size = GlobalSize(m.hGlobal);
        // For the six bytes "a", zero, "bc", zero, zero this adds "a", moves to 2, adds "bc",
        // moves to 5 and stops at the empty entry.
        for (SIZE_T at = 0; at < size && text[at] != '\0';) {
            SIZE_T end = at;
            while (end < size && text[end] != '\0') ++end;
            paths->emplace_back(text + at, end - at);
            at = end + 1;
        }
        GlobalUnlock(m.hGlobal);
    }
    ReleaseStgMedium(&m);
    // True guarantees at least one path, so callers may use paths.front().
    return !paths->empty();
}

// Compound-file bytes of an embedding a data object offers ("Embed Source" or
// "Embedded Object", as a storage or as bytes) copied into storage: S_OK, or why not.
HRESULT embedding_from(IDataObject* data, IStorage* storage) {
    for (const char* name : {"Embed Source", "Embedded Object"}) {
        FORMATETC f{format_named(name), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
        STGMEDIUM here{};
        here.tymed = TYMED_ISTORAGE;
        here.pstg = storage;
        // First the source is asked to write straight into the storage, which needs no copy in
        // between. The medium here only borrows the storage, so it is not released.
        if (SUCCEEDED(data->GetDataHere(&f, &here))) return S_OK;
        // The second try lets the source choose its own medium; the branches below follow m.tymed,
        // what it really gave.
        f.tymed = TYMED_HGLOBAL | TYMED_ISTORAGE;
        STGMEDIUM m{};
        if (FAILED(data->GetData(&f, &m))) continue;
        HRESULT hr = DV_E_FORMATETC;
        if (m.tymed == TYMED_ISTORAGE && m.pstg != nullptr) {
            hr = m.pstg->CopyTo(0, nullptr, nullptr, storage);
        } else if (m.tymed == TYMED_HGLOBAL && m.hGlobal) {
            const void* p = GlobalLock(m.hGlobal);
            kr_com_ptr<IStorage> got;
            hr = p != nullptr ? kr_storage_from_bytes(p, GlobalSize(m.hGlobal), got.out()) : E_OUTOFMEMORY;
            if (p != nullptr) GlobalUnlock(m.hGlobal);
            if (SUCCEEDED(hr)) hr = got->CopyTo(0, nullptr, nullptr, storage);
        }
        ReleaseStgMedium(&m);
        // A copy that failed moves on to the next format name, and DV_E_FORMATETC is the answer
        // once both have failed.
        if (SUCCEEDED(hr)) return hr;
    }
    return DV_E_FORMATETC;
}

// Objects are made only from plain files: a folder, pipe or device offers nothing.
bool drops_plain_file(IDataObject* data) {
    std::vector<std::string> paths;
    if (!dropped_files(data, &paths)) return false;
    // Only the first path is tested, because the creating functions use only the first one.
    const std::string native = kr::path_native(paths.front());
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool offers(IDataObject* data, CLIPFORMAT format, DWORD tymed) {
    FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, tymed};
    // Compared with S_OK and not tested by SUCCEEDED: S_FALSE is a success code, but it means the
    // format is not there.
    return data != nullptr && data->QueryGetData(&f) == S_OK;
}

}  // namespace

HRESULT OleCreate(REFCLSID clsid, REFIID iid, DWORD, FORMATETC*, IOleClientSite* site, IStorage* storage,
                  void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (storage == nullptr) return E_INVALIDARG;
    IUnknown* made = nullptr;
    HRESULT hr = server_new(clsid, &made);
    if (FAILED(hr)) return hr;
    kr_com_ptr<IPersistStorage> persist(query<IPersistStorage>(made, IID_IPersistStorage));
    // A new object sets up its empty storage through InitNew; Load is for a storage that already
    // holds one.
    hr = persist ? persist->InitNew(storage) : E_NOINTERFACE;
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    handler* h = handler_new(clsid, site, storage);
    // Keeps DoVerb from stopping a new package after its verb, as it does for a package that was
    // started from storage.
    h->keep_server = true;
    // The handler now owns the reference in made, so it is not released here any more.
    h->attach(made);
    WriteClassStg(storage, clsid);
    h->picture_from_server();
    return hand_out(h, iid, out);
}

HRESULT OleCreateFromFile(REFCLSID, LPCOLESTR file, REFIID iid, DWORD, FORMATETC*, IOleClientSite* site,
                          IStorage* storage, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (storage == nullptr || file == nullptr || file[0] == 0) return E_INVALIDARG;
    const std::string path = kr_narrow(file);
    CLSID clsid = GUID_NULL;
    // A file with no known class, the package's own class or no server here is wrapped in a
    // package instead. Once this branch is entered, a failing server is an error and the package
    // is not tried.
    if (SUCCEEDED(kr_class_of_file(path, &clsid)) && clsid != CLSID_Package && class_served(clsid)) {
        // A file of a class served here: its server reads it and writes it as an embedding.
        kr_com_ptr<IPersistFile> persist_file;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IPersistFile, persist_file.out_void());
        if (SUCCEEDED(hr)) hr = persist_file->Load(file, STGM_READ);
        kr_com_ptr<IDataObject> data;
        if (SUCCEEDED(hr)) hr = persist_file->QueryInterface(IID_IDataObject, data.out_void());
        if (FAILED(hr)) return hr;
        FORMATETC f{format_named("Embed Source"), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
        STGMEDIUM here{};
        here.tymed = TYMED_ISTORAGE;
        here.pstg = storage;
        // The server writes its embedding straight into the container's storage; a later run()
        // loads the object from there.
        hr = data->GetDataHere(&f, &here);
        if (FAILED(hr)) return hr;
        handler* h = handler_new(clsid, site, storage);
        WriteClassStg(storage, clsid);
        // The picture comes from the same data object, so the new handler is not run just to be
        // drawn.
        h->picture_from(data.get());
        // The file was only read: its server closes what it opened for it.
        if (kr_com_ptr<IOleObject> ole{query<IOleObject>(persist_file.get(), IID_IOleObject)})
            ole->Close(OLECLOSE_NOSAVE);
        return hand_out(h, iid, out);
    }
    // The reference taken here is released on both ways out; the handler is not attached to this
    // package and starts another from storage when a verb needs it.
    IUnknown* package = kr_package_new();
    package->AddRef();
    HRESULT hr = kr_package_set_file(package, path);
    kr_com_ptr<IPersistStorage> persist(query<IPersistStorage>(package, IID_IPersistStorage));
    if (SUCCEEDED(hr)) hr = persist->InitNew(storage);
    // The package is let go once its picture is taken: its stream takes the file's bytes
    // themselves, not a copy.
    if (SUCCEEDED(hr)) hr = kr_package_save_giving(package, storage);
    if (FAILED(hr)) {
        persist.reset();
        package->Release();
        return hr;
    }
    handler* h = handler_new(CLSID_Package, site, storage);
    WriteClassStg(storage, CLSID_Package);
    // Asked for after the package is saved, so the file's content must not be needed for the
    // picture any more.
    kr_com_ptr<IDataObject> data(query<IDataObject>(package, IID_IDataObject));
    h->picture_from(data.get());
    data.reset();
    persist.reset();
    package->Release();
    return hand_out(h, iid, out);
}

HRESULT OleCreateFromData(IDataObject* data, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                          IStorage* storage, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (data == nullptr || storage == nullptr) return E_INVALIDARG;
    // An embedding is preferred to a file drop, so data offering both becomes the object itself
    // and not one made from the file.
    if (SUCCEEDED(embedding_from(data, storage))) {
        CLSID clsid = GUID_NULL;
        HRESULT hr = ReadClassStg(storage, &clsid);
        if (FAILED(hr)) return hr;
        handler* h = handler_new(clsid, site, storage);
        h->Load(storage);
        // The stored picture wins; the data object's own is taken only when the copied storage
        // brought none that could be read.
        if (h->bits.empty()) h->picture_from(data);
        return hand_out(h, iid, out);
    }
    std::vector<std::string> paths;
    if (dropped_files(data, &paths)) {
        const std::u16string first = kr_wide(paths.front().c_str());
        // A drop of several files makes an object of the first one.
        return OleCreateFromFile(CLSID_NULL, first.c_str(), iid, render, format, site, storage, out);
    }
    return DV_E_FORMATETC;
}

HRESULT OleCreateLinkToFile(LPCOLESTR file, REFIID iid, DWORD, FORMATETC*, IOleClientSite* site, IStorage* storage,
                            void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (storage == nullptr || file == nullptr || file[0] == 0) return E_INVALIDARG;
    CLSID clsid = GUID_NULL;
    // The class is looked up by the file alone, without the item. A package cannot be linked to,
    // so a file that would only be packaged is refused here.
    if (FAILED(kr_class_of_file(kr_narrow(source_file(file).c_str()), &clsid)) || !class_served(clsid) ||
        clsid == CLSID_Package)
        return REGDB_E_CLASSNOTREG;
    handler* h = handler_new(clsid, site, storage);
    h->is_link = true;
    h->source = file;
    // update() needs is_link and source set, as it binds to the source, takes the picture and
    // stamps the file. A link whose source cannot be opened now is therefore not made.
    HRESULT hr = h->update();
    if (SUCCEEDED(hr)) hr = h->write_own(storage);
    if (FAILED(hr)) {
        h->Release();
        return hr;
    }
    return hand_out(h, iid, out);
}

HRESULT OleCreateLinkFromData(IDataObject* data, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                              IStorage* storage, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::vector<std::string> paths;
    if (!dropped_files(data, &paths)) return DV_E_FORMATETC;
    const std::u16string first = kr_wide(paths.front().c_str());
    return OleCreateLinkToFile(first.c_str(), iid, render, format, site, storage, out);
}

HRESULT OleCreateStaticFromData(IDataObject* data, REFIID iid, DWORD, FORMATETC*, IOleClientSite* site,
                                IStorage* storage, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (data == nullptr || storage == nullptr) return E_INVALIDARG;
    handler* h = handler_new(CLSID_StaticMetafile, site, storage);
    // Set before anything else can ask for a server, since no server is known for this class.
    h->is_static = true;
    // The picture is all that a static object has, so data without one makes no object.
    HRESULT hr = h->picture_from(data) ? h->write_own(storage) : OLE_E_BLANK;
    if (FAILED(hr)) {
        h->Release();
        return hr;
    }
    return hand_out(h, iid, out);
}

HRESULT OleQueryCreateFromData(IDataObject* data) {
    if (data == nullptr) return E_INVALIDARG;
    // The same order of choices as OleCreateFromData, tested without copying any embedding.
    if (offers(data, format_named("Embed Source"), TYMED_ISTORAGE | TYMED_HGLOBAL) ||
        offers(data, format_named("Embedded Object"), TYMED_ISTORAGE | TYMED_HGLOBAL) || drops_plain_file(data))
        return S_OK;
    return S_FALSE;
}

HRESULT OleQueryLinkFromData(IDataObject* data) {
    if (data == nullptr) return E_INVALIDARG;
    return drops_plain_file(data) ? S_OK : S_FALSE;
}

HRESULT OleLoad(IStorage* storage, REFIID iid, IOleClientSite* site, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (storage == nullptr) return E_INVALIDARG;
    CLSID clsid = GUID_NULL;
    HRESULT hr = ReadClassStg(storage, &clsid);
    if (FAILED(hr)) return hr;
    // Static classes need no server, so they are loaded without asking whether one is registered.
    const bool is_static = clsid == CLSID_StaticMetafile || clsid == CLSID_StaticDib;
    if (!is_static && !class_served(clsid)) return REGDB_E_CLASSNOTREG;
    handler* h = handler_new(clsid, site, storage);
    h->is_static = is_static;
    h->Load(storage);
    return hand_out(h, iid, out);
}

// Writes a storage that OleLoad can read back, without running a server: a handler is filled in by
// hand, used for write_own alone and released. An empty picture writes no picture stream.
HRESULT kr_handler_store(IStorage* storage, REFCLSID clsid, const kr_stored_picture& picture,
                         const std::u16string* link_source, uint32_t update_option) {
    if (storage == nullptr) return E_INVALIDARG;
    handler* h = handler_new(clsid, nullptr, storage);
    h->mode = picture.mode;
    h->width = picture.width;
    h->height = picture.height;
    h->bits = picture.bits;
    if (link_source != nullptr) {
        // The stamp stays unknown, so the stored link counts as out of date until its first
        // update.
        h->is_link = true;
        h->source = *link_source;
        h->update_option = update_option;
    }
    const HRESULT hr = h->write_own(storage);
    h->Release();
    return hr;
}

HRESULT OleDraw(IUnknown* object, DWORD aspect, HDC dc, const RECT* bounds) {
    if (object == nullptr || bounds == nullptr) return E_INVALIDARG;
    kr_com_ptr<IViewObject> view(query<IViewObject>(object, IID_IViewObject));
    if (!view) return E_NOINTERFACE;
    // IViewObject takes a RECTL where the caller has a RECT, so the four sides are copied over.
    const RECTL box{bounds->left, bounds->top, bounds->right, bounds->bottom};
    return view->Draw(aspect, -1, nullptr, nullptr, HDC(), dc, &box, nullptr, nullptr, 0);
}

// Takes ownership of the metafile in pict: on success the block carries it, on failure it is
// deleted here, so the caller must not delete it in either case.
HMETAFILEPICT kr_picture_block(const METAFILEPICT& pict) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* p = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (p == nullptr) {
        if (block) GlobalFree(block);
        DeleteMetaFile(pict.hMF);
        return HMETAFILEPICT();
    }
    *p = pict;
    GlobalUnlock(block);
    return block;
}

// Copies a picture out of a block that stays its owner's: pict->hMF is only lent and must not be
// deleted by the caller. False also covers a picture with no bits or with more than max.
bool kr_picture_read(HMETAFILEPICT block, size_t max, METAFILEPICT* pict, std::string* bits) {
    if (!block || GlobalSize(block) < sizeof(METAFILEPICT)) return false;
    const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(block));
    if (p == nullptr) return false;
    *pict = *p;
    GlobalUnlock(block);
    // The first call, with no buffer, only asks for the size, so that it can be checked against
    // max before memory is taken.
    const UINT n = pict->hMF ? GetMetaFileBitsEx(pict->hMF, 0, nullptr) : 0;
    if (n == 0 || n > max) return false;
    bits->assign(n, '\0');
    return GetMetaFileBitsEx(pict->hMF, n, bits->data()) == n;
}

HRESULT kr_picture_write(IStorage* storage, HMETAFILEPICT picture) {
    METAFILEPICT pict{};
    std::string bits;
    if (storage == nullptr || !kr_picture_read(picture, kPictureMax, &pict, &bits)) return E_INVALIDARG;
    // The same bytes that write_own stores, so read_pres accepts the stream when the object is
    // loaded.
    return write_stream(storage, kPresStream, pres_bytes_of(pict.mm, pict.xExt, pict.yExt, bits));
}

// Tells whether an object is one of these handlers, and gives its identity as a plain pointer
// without a reference. It is good for comparing or as a key, not for keeping the object alive.
IUnknown* kr_handler_identity(IUnknown* object) {
    if (object == nullptr) return nullptr;
    void* got = nullptr;
    if (FAILED(object->QueryInterface(IID_IOleObject, &got)) || got == nullptr) return nullptr;
    auto* ole = static_cast<IOleObject*>(got);
    handler* h = dynamic_cast<handler*>(ole);
    // Gives back the reference QueryInterface added; the caller's own reference keeps the object
    // in place for the line below.
    ole->Release();
    return h != nullptr ? static_cast<IOleObject*>(h) : nullptr;
}
