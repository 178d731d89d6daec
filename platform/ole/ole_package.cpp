// The package class: any file kept whole inside the object, shown as a frame with the
// file's name, and opened with the desktop's opener when the user activates it.
//
// Its stream "CONTENTS" (all little-endian):
//   u32 magic 'KRPK' (0x4B50524B), u32 version (1), u32 name bytes, u32 reserved (0),
//   u64 file bytes, then the file's name (Windows-1252, no folder) and the file's bytes.
// A stream whose counts do not add up to its length is refused whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kr/folders.h"
#include "kr/large_blocks.h"
#include "kr/paths.h"
#include "kr/process.h"
#include "ole_internal.h"

namespace {

constexpr uint32_t kMagic = 0x4B50524B;
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderBytes = 24;
constexpr size_t kNameMax = 255;
constexpr uint64_t kFileMax = 1ull << 30;  // what a drawing can reasonably carry
constexpr DWORD kStreamMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const OLECHAR kContents[] = u"CONTENTS";
const OLECHAR kUserType[] = u"Package";
// The picture's size: a frame about 40 by 15 mm.
constexpr LONG kWidth = 4000, kHeight = 1500;

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint64_t get(const std::string& in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    return v;
}

// The last part of a path, as the package shows it.
std::string base_name(const std::string& path) {
    const size_t sep = path.find_last_of("\\/");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (name.size() > kNameMax) name.resize(kNameMax);
    return name;
}

// The opener: the user's setting (registry file, HKEY_CURRENT_USER\Software\Korvelin\Package,
// value "Opener"), else the desktop's own. Never anything a stored object says.
std::string opener_program() {
    HKEY key;
    std::string program = "xdg-open";
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvelin\\Package", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        char text[512] = "";
        DWORD size = sizeof text - 1, type = 0;
        if (RegQueryValueEx(key, "Opener", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
            text[0] != '\0')
            program = text;
        RegCloseKey(key);
    }
    return program;
}

// The copies this run handed to an opener: removed when the program ends, so that none
// stays in the temporary folder for ever (an opener that still has one open keeps
// reading it).
struct private_copies {
    std::vector<std::string> paths;
    ~private_copies() {
        for (const std::string& p : paths) unlink(p.c_str());
    }
};
private_copies& copies_made() {
    static private_copies made;
    return made;
}

// The packed file's bytes: in memory, or the part of a private file after the stream's
// head and name.
struct file_bytes {
    const std::string* memory = nullptr;
    const stg_file_bytes* in_file = nullptr;
    uint64_t from = 0, size = 0;
};

// The bytes in a private file of the user's temporary folder (mode 0600, made new, never
// through a link), named like the packed file so that the opener knows its type.
HRESULT write_private_copy(const std::string& name, const file_bytes& bytes, std::string* path) {
    const std::string dir = kr::temp_dir();
    if (dir.empty()) return STG_E_ACCESSDENIED;
    std::string safe;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        safe.push_back(plain ? c : '_');
    }
    while (!safe.empty() && safe.front() == '.') safe.erase(safe.begin());
    if (safe.empty()) safe = "package";
    std::string pattern = dir + "/package-XXXXXX-" + safe;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(safe.size() + 1));
    if (fd < 0) return STG_E_ACCESSDENIED;
    fchmod(fd, 0600);
    bool written = false;
    if (bytes.in_file != nullptr) {
        written = bytes.in_file->file->copy_to(fd, bytes.in_file->offset + bytes.from, bytes.size);
    } else {
        size_t done = 0;
        const std::string& b = *bytes.memory;
        while (done < b.size()) {
            const ssize_t n = write(fd, b.data() + done, b.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        written = done == b.size();
    }
    const bool ok = close(fd) == 0 && written;
    if (!ok) {
        unlink(buffer.data());
        return STG_E_WRITEFAULT;
    }
    *path = buffer.data();
    copies_made().paths.push_back(*path);
    return S_OK;
}

// The package's whole stream in a private file: the head and name, then every byte the
// open file `fd` holds (to its end, whatever its size said), the head's count written
// last. Null when no private file can be had or filled; `too_large` when the file holds
// more than a package takes.
std::shared_ptr<const stg_file_bytes> pack_into_file(int fd, const std::string& name, bool* too_large);

struct package final : IOleObject, IPersistStorage, IDataObject {
    ULONG refs = 0;
    std::string name;   // the packed file's name
    std::string bytes;  // the packed file's bytes, when they are kept in memory
    // The whole stream (head, name and the file's bytes) when it lies in a private file
    // instead (a file of kStgInFileMin or more): the stream saved shares it.
    std::shared_ptr<const stg_file_bytes> stored;
    bool filled = false;
    IStorage* storage = nullptr;
    IOleClientSite* site = nullptr;
    IOleAdviseHolder* advise = nullptr;

    ~package() {
        if (storage != nullptr) storage->Release();
        if (site != nullptr) site->Release();
        if (advise != nullptr) advise->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist) *out = static_cast<IPersistStorage*>(this);
        else if (iid == IID_IDataObject) *out = static_cast<IDataObject*>(this);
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

    uint64_t file_size() const { return stored ? stored->size - kHeaderBytes - name.size() : bytes.size(); }
    file_bytes contents() const {
        file_bytes b;
        b.memory = &bytes;
        b.in_file = stored.get();
        b.from = kHeaderBytes + name.size();
        b.size = file_size();
        return b;
    }
    // The stream's head and the file's name; the file's bytes follow them.
    static std::string head(const std::string& name, uint64_t file_bytes) {
        std::string out;
        put32(out, kMagic);
        put32(out, kVersion);
        put32(out, static_cast<uint32_t>(name.size()));
        put32(out, 0);
        put64(out, file_bytes);
        return out + name;
    }
    std::string head() const { return head(name, file_size()); }
    // The stream read in place: its head checked first, then the name and the file's
    // bytes read straight into where they are kept (a large file is copied once).
    HRESULT read_contents(IStream* stream, uint64_t size) {
        std::string in(kHeaderBytes, '\0');
        ULONG got = 0;
        if (size < kHeaderBytes || FAILED(stream->Read(in.data(), kHeaderBytes, &got)) || got != kHeaderBytes ||
            get(in, 0, 4) != kMagic || get(in, 4, 4) != kVersion)
            return STG_E_DOCFILECORRUPT;
        const uint64_t name_bytes = get(in, 8, 4), file_bytes = get(in, 16, 8);
        if (name_bytes > kNameMax || file_bytes > kFileMax || kHeaderBytes + name_bytes + file_bytes != size)
            return STG_E_DOCFILECORRUPT;
        std::string read_name(static_cast<size_t>(name_bytes), '\0');
        if (!read_name.empty() &&
            (FAILED(stream->Read(read_name.data(), static_cast<ULONG>(read_name.size()), &got)) || got != read_name.size()))
            return STG_E_READFAULT;
        // A stream whose contents lie in a private file is shared, never read.
        if (std::shared_ptr<const stg_file_bytes> in_file = kr_stream_contents_in_file(stream);
            in_file != nullptr && in_file->size == size) {
            name = std::move(read_name);
            bytes.clear();
            stored = std::move(in_file);
            filled = true;
            return S_OK;
        }
        std::string read_bytes;
        try {
            kr::reserve_large(read_bytes, static_cast<size_t>(file_bytes));
            read_bytes.resize(static_cast<size_t>(file_bytes));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (!read_bytes.empty() &&
            (FAILED(stream->Read(read_bytes.data(), static_cast<ULONG>(read_bytes.size()), &got)) ||
             got != read_bytes.size()))
            return STG_E_READFAULT;
        name = std::move(read_name);
        bytes = std::move(read_bytes);
        stored.reset();
        filled = true;
        return S_OK;
    }
    HRESULT write_to(IStorage* into) const {
        if (stored) return finish(into, kr_stream_adopt_file(into, kContents, stored));
        kr_com_ptr<IStream> stream;
        HRESULT hr = into->CreateStream(kContents, STGM_CREATE | kStreamMode, 0, 0, stream.out());
        if (FAILED(hr)) return hr;
        // The head, then the file's bytes from where they are kept: no block of the two.
        const std::string first = head();
        for (const std::string* part : {&first, &bytes}) {
            if (FAILED(hr) || part->empty()) continue;
            ULONG done = 0;
            hr = stream->Write(part->data(), static_cast<ULONG>(part->size()), &done);
            if (SUCCEEDED(hr) && done != part->size()) hr = STG_E_WRITEFAULT;
        }
        return finish(into, hr);
    }
    // After the stream: the clipboard format and user type a package's storage names.
    static HRESULT finish(IStorage* into, HRESULT hr) {
        if (SUCCEEDED(hr))
            hr = WriteFmtUserTypeStg(into, static_cast<CLIPFORMAT>(RegisterClipboardFormat("Package")), kUserType);
        return hr;
    }
    // The stream made of the file's bytes themselves: the head moved in before them (in
    // the room the read left), the whole taken over by the stream.
    HRESULT give_to(IStorage* into) {
        if (stored) {
            const HRESULT hr = write_to(into);
            stored.reset();
            filled = false;
            return hr;
        }
        std::string block;
        try {
            const std::string first = head();
            block = std::move(bytes);
            block.insert(0, first);  // in the room the read left: moved, not reallocated
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        bytes.clear();
        filled = false;
        return finish(into, kr_stream_adopt(into, kContents, std::move(block)));
    }
    void keep(IStorage* s) {
        if (s != nullptr) s->AddRef();
        if (storage != nullptr) storage->Release();
        storage = s;
    }

    // ---- IPersistStorage
    HRESULT GetClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = CLSID_Package;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT InitNew(IStorage* s) override {
        if (s == nullptr) return E_POINTER;
        keep(s);
        return S_OK;
    }
    HRESULT Load(IStorage* s) override {
        if (s == nullptr) return E_POINTER;
        kr_com_ptr<IStream> stream;
        if (FAILED(s->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.out())))
            return STG_E_FILENOTFOUND;
        STATSTG stat{};
        HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
        if (FAILED(hr)) return hr;
        if (stat.cbSize.QuadPart > kFileMax + kHeaderBytes + kNameMax) return STG_E_DOCFILECORRUPT;
        hr = read_contents(stream.get(), stat.cbSize.QuadPart);
        if (SUCCEEDED(hr)) keep(s);
        return hr;
    }
    HRESULT Save(IStorage* s, BOOL same) override {
        IStorage* into = same ? storage : s;
        if (into == nullptr) return E_POINTER;
        return write_to(into);
    }
    HRESULT SaveCompleted(IStorage* s) override {
        if (s != nullptr) keep(s);
        return S_OK;
    }
    HRESULT HandsOffStorage() override { return S_OK; }

    // ---- IOleObject
    HRESULT SetClientSite(IOleClientSite* s) override {
        if (s != nullptr) s->AddRef();
        if (site != nullptr) site->Release();
        site = s;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        if (out == nullptr) return E_POINTER;
        *out = site;
        if (site != nullptr) site->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override {
        if (advise != nullptr) advise->SendOnClose();
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: a package names no moniker
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override {
        return E_NOTIMPL;  // deliberate: packages are made from files
    }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: copies go through the container
    }
    // Opening is the only verb: only the user's activation comes here, never a load.
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override {
        if (verb == OLEIVERB_HIDE || verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_INPLACEACTIVATE) return S_OK;
        if (verb != OLEIVERB_PRIMARY && verb != OLEIVERB_SHOW && verb != OLEIVERB_OPEN) return OLEOBJ_S_INVALIDVERB;
        if (!filled) return OLE_E_BLANK;
        std::string path;
        HRESULT hr = write_private_copy(name, contents(), &path);
        if (FAILED(hr)) return hr;
        return kr::start_detached(opener_program(), path) ? S_OK : E_FAIL;
    }
    HRESULT EnumVerbs(void** out) override {
        if (out != nullptr) *out = nullptr;
        return OLE_S_USEREG;
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override { return GetClassID(out); }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override {
        if (out == nullptr) return E_POINTER;
        *out = kr_wide_task("Package");
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT SetExtent(DWORD, SIZEL*) override {
        return E_NOTIMPL;  // deliberate: a package draws its frame at any size
    }
    HRESULT GetExtent(DWORD, SIZEL* size) override {
        if (size == nullptr) return E_POINTER;
        *size = SIZEL{kWidth, kHeight};
        return S_OK;
    }
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override {
        if (advise == nullptr && FAILED(CreateOleAdviseHolder(&advise))) return E_OUTOFMEMORY;
        return advise->Advise(sink, connection);
    }
    HRESULT Unadvise(DWORD connection) override {
        return advise != nullptr ? advise->Unadvise(connection) : OLE_E_NOCONNECTION;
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
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }  // deliberate: a package draws in its own colours

    // ---- IDataObject: its picture, a frame with the file's name
    HGLOBAL picture() const {
        HDC dc = CreateMetaFile(nullptr);
        if (!dc) return HGLOBAL();
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, kWidth, kHeight, nullptr);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 40, 40, kWidth - 40, kHeight - 40);
        Rectangle(dc, 200, 300, 900, kHeight - 300);  // the file's sign: a page
        LOGFONTA font{};
        font.lfHeight = -kHeight / 4;
        std::strcpy(font.lfFaceName, "Arial");
        HFONT made = CreateFontIndirect(&font);
        HGDIOBJ old = made ? SelectObject(dc, made) : HGDIOBJ();
        SetBkMode(dc, TRANSPARENT);
        const std::string shown = name.empty() ? std::string("Package") : name;
        TextOut(dc, 1100, kHeight / 2 - kHeight / 8, shown.c_str(), static_cast<int>(shown.size()));
        if (made) {
            SelectObject(dc, old);
            DeleteObject(made);
        }
        HMETAFILE mf = CloseMetaFile(dc);
        if (!mf) return HGLOBAL();
        return kr_picture_block(METAFILEPICT{MM_ANISOTROPIC, kWidth, kHeight, mf});
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        *medium = STGMEDIUM{};
        if (format->cfFormat != CF_METAFILEPICT || !(format->tymed & TYMED_MFPICT)) return DV_E_FORMATETC;
        medium->hMetaFilePict = picture();
        if (!medium->hMetaFilePict) return E_OUTOFMEMORY;
        medium->tymed = TYMED_MFPICT;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_INVALIDARG;
        return format->cfFormat == CF_METAFILEPICT && (format->tymed & TYMED_MFPICT) ? S_OK : S_FALSE;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override {
        return E_NOTIMPL;  // deliberate: a package holds its file, not data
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
};

std::shared_ptr<const stg_file_bytes> pack_into_file(int fd, const std::string& name, bool* too_large) {
    *too_large = false;
    std::shared_ptr<kr::PrivateFile> file = kr::PrivateFile::make();
    const std::string first = package::head(name, 0);
    if (file == nullptr || !file->append(first.data(), first.size())) return nullptr;
    const int64_t copied = file->append_from(fd, 0, kFileMax + 1);
    if (copied < 0) return nullptr;
    if (static_cast<uint64_t>(copied) > kFileMax) {
        *too_large = true;
        return nullptr;
    }
    const std::string told = package::head(name, static_cast<uint64_t>(copied));
    if (!file->write_at(0, told.data(), told.size())) return nullptr;
    auto stored = std::make_shared<stg_file_bytes>();
    stored->size = file->size();
    stored->file = std::move(file);
    return stored;
}

}  // namespace

IUnknown* kr_package_new() { return static_cast<IOleObject*>(new package); }

HRESULT kr_package_save_giving(IUnknown* object, IStorage* storage) {
    auto* p = dynamic_cast<package*>(static_cast<IOleObject*>(object));
    if (p == nullptr || storage == nullptr) return E_INVALIDARG;
    return p->give_to(storage);
}

HRESULT kr_package_set_file(IUnknown* object, const std::string& path) {
    auto* p = dynamic_cast<package*>(static_cast<IOleObject*>(object));
    if (p == nullptr) return E_INVALIDARG;
    const std::string native = kr::path_native(path);
    if (native.empty()) return STG_E_FILENOTFOUND;
    // Only a plain file is packed: a folder, pipe or device is refused, and opening never
    // blocks on a pipe planted where the file was.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return STG_E_FILENOTFOUND;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kFileMax) {
        close(fd);
        return STG_E_ACCESSDENIED;
    }
    const std::string name = base_name(path);
    // A large file goes into a private file behind the stream's head, copied by the system
    // (it never passes through memory); where none can be had, it is read into memory.
    if (static_cast<uint64_t>(st.st_size) >= kStgInFileMin) {
        bool too_large = false;
        std::shared_ptr<const stg_file_bytes> stored = pack_into_file(fd, name, &too_large);
        if (too_large) {
            close(fd);
            return STG_E_MEDIUMFULL;
        }
        if (stored != nullptr) {
            close(fd);
            p->name = name;
            p->bytes.clear();
            p->stored = std::move(stored);
            p->filled = true;
            return S_OK;
        }
    }
    std::string bytes;
    // Grown once, not copied as it doubles; with room for the stream's head before it,
    // so that the first save can give the bytes to the stream (kr_package_save_giving).
    kr::reserve_large(bytes, static_cast<size_t>(st.st_size) + kHeaderBytes + kNameMax);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return STG_E_READFAULT;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > kFileMax) {
            close(fd);
            return STG_E_MEDIUMFULL;
        }
    }
    close(fd);
    p->name = name;
    p->bytes = std::move(bytes);
    p->stored.reset();
    p->filled = true;
    return S_OK;
}
