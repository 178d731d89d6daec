// Storages and streams over a tree in memory; the tree is read from and written to
// its backing (a file, lock bytes, or nothing for a temporary storage) whole.
#include <algorithm>
#include <cstring>
#include <new>

#include "kr/files.h"
#include "kr/large_blocks.h"
#include "ole_internal.h"

namespace {

// What a whole storage tree lives on.
struct stg_backing {
    std::shared_ptr<stg_node> root;
    std::string file;             // a file of the platform's, or empty
    ILockBytes* bytes = nullptr;  // lock bytes (AddRef'ed), or null
    bool writable = false;
    bool transacted = false;
    bool changed = false;
    std::string saved;  // for Revert of a transacted root: the bytes it was read from
    // The private file the tree was read from (kr_storage_from_file), or null.
    std::shared_ptr<kr::PrivateFile> source;

    HRESULT flush();
    ~stg_backing() {
        if (writable && !transacted && changed) flush();
        if (bytes != nullptr) bytes->Release();
    }
};

// The tree written straight into a rewrite of the file: the old file stays whole until the
// new one is complete.
HRESULT write_file(const std::string& path, const stg_node& root) {
    struct file_sink final : stg_sink {
        HANDLE file;
        explicit file_sink(HANDLE f) : file(f) {}
        bool start(uint64_t size) override { return size <= 0x7FFFFFFFu; }
        bool put(const void* data, size_t count) override {
            DWORD written = 0;
            return WriteFile(file, data, static_cast<DWORD>(count), &written, nullptr) && written == count;
        }
    };
    HANDLE file = kr::rewrite_begin(path.c_str());
    if (file == INVALID_HANDLE_VALUE) return STG_E_ACCESSDENIED;
    file_sink sink(file);
    const HRESULT hr = stg_tree_write(root, sink);
    if (FAILED(hr)) {
        CloseHandle(file);  // abandons the rewrite: the old file stays whole
        return hr;
    }
    return kr::rewrite_commit(file) ? S_OK : STG_E_WRITEFAULT;
}

// The tree written into lock bytes, sized once and filled from the start.
HRESULT write_lock_bytes(ILockBytes* bytes, const stg_node& root) {
    struct lock_bytes_sink final : stg_sink {
        ILockBytes* bytes;
        uint64_t at = 0;
        explicit lock_bytes_sink(ILockBytes* b) : bytes(b) {}
        bool start(uint64_t size) override { return size <= 0x7FFFFFFFu && SUCCEEDED(bytes->SetSize(ULARGE_INTEGER{size})); }
        bool put(const void* data, size_t count) override {
            ULONG written = 0;
            const bool ok = SUCCEEDED(bytes->WriteAt(ULARGE_INTEGER{at}, data, static_cast<ULONG>(count), &written)) &&
                            written == count;
            at += count;
            return ok;
        }
    };
    lock_bytes_sink sink(bytes);
    return stg_tree_write(root, sink);
}

HRESULT stg_backing::flush() {
    if (!writable) return STG_E_ACCESSDENIED;
    if (file.empty() && bytes == nullptr) {
        changed = false;
        return S_OK;
    }
    // A transacted root keeps the bytes it last wrote for its Revert; any other is written
    // straight to where it lives.
    std::string data;
    HRESULT hr = S_OK;
    if (transacted) {
        hr = stg_tree_write(*root, &data);
        if (FAILED(hr)) return hr;
    }
    if (!file.empty()) {
        hr = write_file(file, *root);
    } else {
        hr = write_lock_bytes(bytes, *root);
    }
    if (SUCCEEDED(hr)) {
        changed = false;
        if (transacted) saved = std::move(data);
    }
    return hr;
}

bool name_ok(LPCOLESTR name) {
    const size_t n = kr_wide_length(name);
    if (n == 0 || n > kStgNameMax) return false;
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':' || name[i] == '!') return false;
    return true;
}

// Element names compare without regard to case, as the format orders them.
bool same_name(const std::u16string& a, LPCOLESTR b) {
    const size_t n = kr_wide_length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::shared_ptr<stg_node> find_child(const stg_node& dir, LPCOLESTR name) {
    for (const auto& c : dir.children)
        if (same_name(c->name, name)) return c;
    return nullptr;
}

LPOLESTR task_name(const std::u16string& name) {
    auto* block = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    std::memcpy(block, name.data(), name.size() * sizeof(OLECHAR));
    block[name.size()] = 0;
    return block;
}

void fill_stat(const stg_node& node, DWORD mode, STATSTG* stat, DWORD flags) {
    std::memset(stat, 0, sizeof *stat);
    stat->pwcsName = (flags & STATFLAG_NONAME) ? nullptr : task_name(node.name);
    stat->type = node.is_storage ? STGTY_STORAGE : STGTY_STREAM;
    stat->cbSize.QuadPart = node.size();
    stat->grfMode = mode;
    stat->clsid = node.clsid;
}

// Large contents are moved through a piece of this size, never gathered whole.
constexpr size_t kPiece = size_t{1} << 20;

// `count` bytes of contents that lie in a private file, from `at`, written into a stream.
HRESULT copy_from_file(const stg_file_bytes& from, uint64_t at, uint64_t count, IStream* to, uint64_t* done) {
    *done = 0;
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kPiece]);
    if (!piece) return STG_E_INSUFFICIENTMEMORY;
    while (*done < count) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count - *done, kPiece));
        if (!from.file->read(from.offset + at + *done, piece.get(), n)) return STG_E_READFAULT;
        ULONG wrote = 0;
        const HRESULT hr = to->Write(piece.get(), static_cast<ULONG>(n), &wrote);
        *done += wrote;
        if (FAILED(hr)) return hr;
        if (wrote != n) return STG_E_WRITEFAULT;
    }
    return S_OK;
}

// ---- Streams --------------------------------------------------------------------------
struct node_stream : kr_com_object<IStream> {
    std::shared_ptr<stg_backing> backing;  // null for a stream of its own
    std::shared_ptr<stg_node> node;
    DWORD mode = 0;
    uint64_t at = 0;

    bool can_write() const { return (mode & (STGM_WRITE | STGM_READWRITE)) != 0; }
    void touched() {
        if (backing) backing->changed = true;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Read(void* into, ULONG count, ULONG* read) override {
        if (into == nullptr && count > 0) return STG_E_INVALIDPOINTER;
        const uint64_t size = node->size();
        const ULONG n = at >= size ? 0 : static_cast<ULONG>(std::min<uint64_t>(count, size - at));
        if (n > 0 && !stg_stream_read(*node, at, into, n)) {
            if (read != nullptr) *read = 0;
            return STG_E_READFAULT;
        }
        at += n;
        if (read != nullptr) *read = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* from, ULONG count, ULONG* written) override {
        if (written != nullptr) *written = 0;
        if (!can_write()) return STG_E_ACCESSDENIED;
        if (from == nullptr && count > 0) return STG_E_INVALIDPOINTER;
        if (count == 0) return S_OK;
        if (!stg_stream_to_memory(*node)) return STG_E_MEDIUMFULL;
        try {
            // Written at its end, a stream grows by the bytes alone: a large block is
            // copied once, never cleared first.
            if (at == node->bytes.size()) {
                kr::reserve_large(node->bytes, static_cast<size_t>(at + count));
                node->bytes.append(static_cast<const char*>(from), count);
            } else {
                if (at + count > node->bytes.size()) node->bytes.resize(static_cast<size_t>(at + count));
                std::memcpy(node->bytes.data() + at, from, count);
            }
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        at += count;
        touched();
        if (written != nullptr) *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<int64_t>(at); break;
            case STREAM_SEEK_END: base = static_cast<int64_t>(node->size()); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        const int64_t to = base + move.QuadPart;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        at = static_cast<uint64_t>(to);
        if (position != nullptr) position->QuadPart = at;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override {
        if (!can_write()) return STG_E_ACCESSDENIED;
        if (size.QuadPart > 0x7FFFFFFFu) return STG_E_MEDIUMFULL;
        if (size.QuadPart == node->size()) return S_OK;
        if (!stg_stream_to_memory(*node)) return STG_E_MEDIUMFULL;
        node->bytes.resize(static_cast<size_t>(size.QuadPart));
        touched();
        return S_OK;
    }
    HRESULT CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
        if (to == nullptr) return STG_E_INVALIDPOINTER;
        const uint64_t size = node->size();
        const uint64_t n = at >= size ? 0 : std::min<uint64_t>(count.QuadPart, size - at);
        uint64_t done = 0;
        HRESULT hr = S_OK;
        if (!node->in_file) {
            ULONG wrote = 0;
            hr = to->Write(node->bytes.data() + at, static_cast<ULONG>(n), &wrote);
            done = wrote;
        } else {
            hr = copy_from_file(*node->in_file, at, n, to, &done);
        }
        at += n;
        if (read != nullptr) read->QuadPart = n;
        if (written != nullptr) written->QuadPart = done;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        fill_stat(*node, mode, stat, flags);
        return S_OK;
    }
    HRESULT Clone(IStream** out) override {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        auto* copy = new node_stream;
        copy->backing = backing;
        copy->node = node;
        copy->mode = mode;
        copy->at = at;
        copy->AddRef();
        *out = copy;
        return S_OK;
    }
};

// ---- Enumeration of a storage's elements -----------------------------------------------
struct element_enum : kr_com_object<IEnumSTATSTG> {
    std::vector<std::shared_ptr<stg_node>> items;
    size_t next = 0;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IEnumSTATSTG) {
            *out = static_cast<IEnumSTATSTG*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Next(ULONG count, STATSTG* into, ULONG* fetched) override {
        ULONG n = 0;
        while (n < count && next < items.size()) fill_stat(*items[next++], 0, &into[n++], STATFLAG_DEFAULT);
        if (fetched != nullptr) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        next = std::min(items.size(), next + count);
        return next < items.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next = 0;
        return S_OK;
    }
};

// ---- Storages -------------------------------------------------------------------------
struct node_storage : kr_com_object<IStorage> {
    std::shared_ptr<stg_backing> backing;
    std::shared_ptr<stg_node> node;
    DWORD mode = 0;
    bool is_root = false;
    int depth = 0;  // the root's 0, its storages' 1, ...

    bool can_write() const { return backing->writable; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IStorage) {
            *out = static_cast<IStorage*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT make_element(LPCOLESTR name, DWORD m, bool storage, std::shared_ptr<stg_node>* made) {
        if (!can_write()) return STG_E_ACCESSDENIED;
        if (!name_ok(name)) return STG_E_INVALIDNAME;
        // No compound file holds storages nested deeper: the tree must stay one that can
        // be written (and read back).
        if (storage && depth + 1 > kStgMaxDepth) return STG_E_INVALIDFUNCTION;
        std::shared_ptr<stg_node> old = find_child(*node, name);
        if (old && !(m & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        auto fresh = std::make_shared<stg_node>();
        fresh->is_storage = storage;
        fresh->name.assign(name, kr_wide_length(name));
        if (old) {
            std::replace(node->children.begin(), node->children.end(), old, fresh);
        } else {
            node->children.push_back(fresh);
        }
        backing->changed = true;
        *made = fresh;
        return S_OK;
    }
    HRESULT CreateStream(LPCOLESTR name, DWORD m, DWORD, DWORD, IStream** out) override {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        std::shared_ptr<stg_node> made;
        const HRESULT hr = make_element(name, m, false, &made);
        if (FAILED(hr)) return hr;
        auto* s = new node_stream;
        s->backing = backing;
        s->node = made;
        s->mode = m | STGM_READWRITE;
        s->AddRef();
        *out = s;
        return S_OK;
    }
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD m, DWORD, IStream** out) override {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        std::shared_ptr<stg_node> found = find_child(*node, name);
        if (!found || found->is_storage) return STG_E_FILENOTFOUND;
        if ((m & (STGM_WRITE | STGM_READWRITE)) && !can_write()) return STG_E_ACCESSDENIED;
        auto* s = new node_stream;
        s->backing = backing;
        s->node = found;
        s->mode = m;
        s->AddRef();
        *out = s;
        return S_OK;
    }
    HRESULT CreateStorage(LPCOLESTR name, DWORD m, DWORD, DWORD, IStorage** out) override {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        std::shared_ptr<stg_node> made;
        const HRESULT hr = make_element(name, m, true, &made);
        if (FAILED(hr)) return hr;
        auto* s = new node_storage;
        s->backing = backing;
        s->node = made;
        s->mode = m;
        s->depth = depth + 1;
        s->AddRef();
        *out = s;
        return S_OK;
    }
    HRESULT OpenStorage(LPCOLESTR name, IStorage*, DWORD m, void*, DWORD, IStorage** out) override {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        std::shared_ptr<stg_node> found = find_child(*node, name);
        if (!found || !found->is_storage) return STG_E_FILENOTFOUND;
        auto* s = new node_storage;
        s->backing = backing;
        s->node = found;
        s->mode = m;
        s->depth = depth + 1;
        s->AddRef();
        *out = s;
        return S_OK;
    }
    HRESULT CopyTo(DWORD excludeCount, const IID*, void*, IStorage* to) override {
        if (to == nullptr) return STG_E_INVALIDPOINTER;
        if (excludeCount != 0) return STG_E_INVALIDFUNCTION;
        return copy_into(*node, to);
    }
    static HRESULT copy_into(const stg_node& from, IStorage* to) {
        HRESULT hr = from.clsid != GUID_NULL ? to->SetClass(from.clsid) : S_OK;
        for (const auto& c : from.children) {
            if (FAILED(hr)) break;
            if (c->is_storage) {
                IStorage* sub = nullptr;
                hr = to->CreateStorage(c->name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub);
                if (SUCCEEDED(hr)) {
                    hr = copy_into(*c, sub);
                    sub->Release();
                }
            } else if (c->in_file) {
                hr = kr_stream_adopt_file(to, c->name.c_str(), c->in_file);
            } else {
                IStream* s = nullptr;
                hr = to->CreateStream(c->name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
                if (SUCCEEDED(hr)) {
                    ULONG done = 0;
                    hr = s->Write(c->bytes.data(), static_cast<ULONG>(c->bytes.size()), &done);
                    s->Release();
                }
            }
        }
        return hr;
    }
    HRESULT Commit(DWORD) override {
        if (!can_write()) return STG_E_ACCESSDENIED;
        return backing->flush();
    }
    HRESULT Revert() override {
        if (!is_root || !backing->transacted) return S_OK;
        if (backing->saved.empty()) {
            backing->root->children.clear();
            backing->root->clsid = GUID_NULL;
        } else {
            std::shared_ptr<stg_node> again;
            const HRESULT hr = stg_tree_read(backing->saved.data(), backing->saved.size(), &again);
            if (FAILED(hr)) return hr;
            *backing->root = std::move(*again);
        }
        backing->changed = false;
        return S_OK;
    }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override {
        if (out == nullptr) return STG_E_INVALIDPOINTER;
        auto* e = new element_enum;
        e->items = node->children;
        e->AddRef();
        *out = e;
        return S_OK;
    }
    HRESULT DestroyElement(LPCOLESTR name) override {
        if (!can_write()) return STG_E_ACCESSDENIED;
        std::shared_ptr<stg_node> found = find_child(*node, name);
        if (!found) return STG_E_FILENOTFOUND;
        node->children.erase(std::find(node->children.begin(), node->children.end(), found));
        backing->changed = true;
        return S_OK;
    }
    HRESULT RenameElement(LPCOLESTR from, LPCOLESTR to) override {
        if (!can_write()) return STG_E_ACCESSDENIED;
        if (!name_ok(to)) return STG_E_INVALIDNAME;
        std::shared_ptr<stg_node> found = find_child(*node, from);
        if (!found) return STG_E_FILENOTFOUND;
        if (find_child(*node, to)) return STG_E_FILEALREADYEXISTS;
        found->name.assign(to, kr_wide_length(to));
        backing->changed = true;
        return S_OK;
    }
    HRESULT SetClass(REFCLSID clsid) override {
        if (!can_write()) return STG_E_ACCESSDENIED;
        node->clsid = clsid;
        backing->changed = true;
        return S_OK;
    }
    HRESULT Stat(STATSTG* stat, DWORD flags) override {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        fill_stat(*node, mode, stat, flags);
        if (is_root && !backing->file.empty() && !(flags & STATFLAG_NONAME)) {
            CoTaskMemFree(stat->pwcsName);
            stat->pwcsName = kr_wide_task(backing->file.c_str());
        }
        return S_OK;
    }
};

bool mode_writes(DWORD mode) { return (mode & (STGM_WRITE | STGM_READWRITE)) != 0; }

IStorage* root_storage(std::shared_ptr<stg_backing> backing, DWORD mode) {
    auto* s = new node_storage;
    s->backing = backing;
    s->node = backing->root;
    s->mode = mode;
    s->is_root = true;
    s->AddRef();
    return s;
}

std::shared_ptr<stg_backing> new_backing(DWORD mode) {
    auto b = std::make_shared<stg_backing>();
    b->root = std::make_shared<stg_node>();
    b->root->is_storage = true;
    b->writable = mode_writes(mode);
    b->transacted = (mode & STGM_TRANSACTED) != 0;
    return b;
}

HRESULT read_file(const std::string& path, std::string* data) {
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND ? STG_E_FILENOTFOUND
               : e == ERROR_PATH_NOT_FOUND ? STG_E_PATHNOTFOUND
                                           : STG_E_ACCESSDENIED;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    HRESULT hr = S_OK;
    if (high != 0 || size > 0x7FFFFFFFu) {
        hr = STG_E_DOCFILECORRUPT;
    } else {
        data->resize(size);
        DWORD got = 0;
        if (size > 0 && (!ReadFile(file, data->data(), size, &got, nullptr) || got != size)) hr = STG_E_READFAULT;
    }
    CloseHandle(file);
    return hr;
}

HRESULT read_lock_bytes(ILockBytes* bytes, std::string* data) {
    STATSTG stat{};
    HRESULT hr = bytes->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    if (stat.cbSize.QuadPart > 0x7FFFFFFFu) return STG_E_DOCFILECORRUPT;
    data->resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG got = 0;
    hr = bytes->ReadAt(ULARGE_INTEGER{0}, data->data(), static_cast<ULONG>(data->size()), &got);
    if (SUCCEEDED(hr) && got != data->size()) hr = STG_E_READFAULT;
    return hr;
}

}  // namespace

HRESULT StgCreateDocfile(LPCOLESTR name, DWORD mode, DWORD, IStorage** out) {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    auto backing = new_backing(mode | STGM_READWRITE);
    if (name != nullptr) {
        backing->file = kr_narrow(name);
        if (!(mode & STGM_CREATE) && GetFileAttributes(backing->file.c_str()) != INVALID_FILE_ATTRIBUTES)
            return STG_E_FILEALREADYEXISTS;
        // The file exists from the start, as an empty compound file.
        backing->changed = true;
        const HRESULT hr = backing->flush();
        if (FAILED(hr)) return hr;
    }
    *out = root_storage(backing, mode);
    return S_OK;
}

HRESULT StgOpenStorage(LPCOLESTR name, IStorage*, DWORD mode, void*, DWORD, IStorage** out) {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (name == nullptr) return STG_E_INVALIDNAME;
    auto backing = new_backing(mode);
    backing->file = kr_narrow(name);
    std::string data;
    HRESULT hr = read_file(backing->file, &data);
    if (SUCCEEDED(hr)) hr = stg_tree_read(data.data(), data.size(), &backing->root);
    if (FAILED(hr)) {
        backing->writable = false;
        return hr;
    }
    if (backing->transacted) backing->saved = std::move(data);
    *out = root_storage(backing, mode);
    return S_OK;
}

HRESULT StgIsStorageFile(LPCOLESTR name) {
    if (name == nullptr) return STG_E_INVALIDNAME;
    std::string data;
    HRESULT hr = read_file(kr_narrow(name), &data);
    if (FAILED(hr)) return hr;
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return data.size() >= 512 && std::memcmp(data.data(), kSignature, 8) == 0 ? S_OK : S_FALSE;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* bytes, DWORD mode, DWORD, IStorage** out) {
    if (out == nullptr || bytes == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    auto backing = new_backing(mode | STGM_READWRITE);
    backing->bytes = bytes;
    bytes->AddRef();
    backing->changed = true;
    const HRESULT hr = backing->flush();
    if (FAILED(hr)) return hr;
    *out = root_storage(backing, mode);
    return S_OK;
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* bytes, IStorage*, DWORD mode, void*, DWORD, IStorage** out) {
    if (out == nullptr || bytes == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    auto backing = new_backing(mode);
    std::string data;
    HRESULT hr = read_lock_bytes(bytes, &data);
    if (SUCCEEDED(hr)) hr = stg_tree_read(data.data(), data.size(), &backing->root);
    if (FAILED(hr)) {
        backing->writable = false;
        return hr;
    }
    backing->bytes = bytes;
    bytes->AddRef();
    if (backing->transacted) backing->saved = std::move(data);
    *out = root_storage(backing, mode);
    return S_OK;
}

HRESULT StgIsStorageILockBytes(ILockBytes* bytes) {
    if (bytes == nullptr) return STG_E_INVALIDPOINTER;
    unsigned char head[8] = {};
    ULONG got = 0;
    const HRESULT hr = bytes->ReadAt(ULARGE_INTEGER{0}, head, 8, &got);
    if (FAILED(hr)) return hr;
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return got == 8 && std::memcmp(head, kSignature, 8) == 0 ? S_OK : S_FALSE;
}

HRESULT kr_stream_adopt_file(IStorage* storage, LPCOLESTR name, std::shared_ptr<const stg_file_bytes> contents) {
    if (storage == nullptr || contents == nullptr || contents->file == nullptr) return STG_E_INVALIDPOINTER;
    constexpr DWORD kMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    if (auto* own = dynamic_cast<node_storage*>(storage)) {
        std::shared_ptr<stg_node> made;
        const HRESULT hr = own->make_element(name, kMode, false, &made);
        if (SUCCEEDED(hr)) made->in_file = std::move(contents);
        return hr;
    }
    IStream* stream = nullptr;
    HRESULT hr = storage->CreateStream(name, kMode, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    uint64_t done = 0;
    hr = copy_from_file(*contents, 0, contents->size, stream, &done);
    stream->Release();
    return hr;
}

std::shared_ptr<const stg_file_bytes> kr_stream_contents_in_file(IStream* stream) {
    auto* own = dynamic_cast<node_stream*>(stream);
    return own != nullptr ? own->node->in_file : nullptr;
}

HRESULT kr_stream_adopt(IStorage* storage, LPCOLESTR name, std::string&& bytes) {
    if (storage == nullptr) return STG_E_INVALIDPOINTER;
    constexpr DWORD kMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    if (auto* own = dynamic_cast<node_storage*>(storage)) {
        std::shared_ptr<stg_node> made;
        const HRESULT hr = own->make_element(name, kMode, false, &made);
        if (SUCCEEDED(hr)) made->bytes = std::move(bytes);
        return hr;
    }
    IStream* stream = nullptr;
    HRESULT hr = storage->CreateStream(name, kMode, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    ULONG done = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
    stream->Release();
    return SUCCEEDED(hr) && done != bytes.size() ? STG_E_WRITEFAULT : hr;
}

namespace {

// Hands `write` the storage's tree as a compound file holds it (the root unnamed): a
// storage of ours gives its own tree, any other is copied into one first.
template <typename Write>
HRESULT with_file_tree(IStorage* storage, Write write) {
    if (auto* own = dynamic_cast<node_storage*>(storage)) {
        stg_node root = *own->node;
        root.name.clear();
        return write(root);
    }
    IStorage* copy = nullptr;
    HRESULT hr = StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE,
                                  0, &copy);
    if (FAILED(hr)) return hr;
    hr = storage->CopyTo(0, nullptr, nullptr, copy);
    if (SUCCEEDED(hr)) hr = with_file_tree(copy, write);
    copy->Release();
    return hr;
}

}  // namespace

// Each written in one pass, sized once: a large object is copied once.
HRESULT kr_storage_to_bytes(IStorage* storage, std::vector<uint8_t>* bytes) {
    if (storage == nullptr || bytes == nullptr) return E_POINTER;
    return with_file_tree(storage, [&](const stg_node& root) { return stg_tree_write(root, bytes); });
}

HRESULT kr_storage_to_bytes(IStorage* storage, std::string* bytes) {
    if (storage == nullptr || bytes == nullptr) return E_POINTER;
    return with_file_tree(storage, [&](const stg_node& root) { return stg_tree_write(root, bytes); });
}

HRESULT kr_storage_write(IStorage* storage, kr_storage_sink& sink) {
    if (storage == nullptr) return E_POINTER;
    return with_file_tree(storage, [&](const stg_node& root) {
        try {
            return stg_tree_write(root, sink);
        } catch (const std::bad_alloc&) {
            return HRESULT{STG_E_INSUFFICIENTMEMORY};
        }
    });
}

HRESULT kr_storage_size(IStorage* storage, uint64_t* size) {
    if (storage == nullptr || size == nullptr) return E_POINTER;
    auto* own = dynamic_cast<node_storage*>(storage);
    if (own == nullptr) return E_NOTIMPL;  // deliberate: only our own storages know their size unwritten
    stg_node root = *own->node;
    root.name.clear();
    return stg_tree_size(root, size);
}

HRESULT kr_storage_from_bytes(const void* bytes, size_t count, IStorage** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    auto backing = new_backing(STGM_READWRITE);
    const HRESULT hr = stg_tree_read(bytes, count, &backing->root);
    if (FAILED(hr)) return hr;
    *out = root_storage(backing, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    return S_OK;
}

bool stg_stream_read(const stg_node& stream, uint64_t at, void* into, size_t count) {
    if (at > stream.size() || count > stream.size() - at) return false;
    if (stream.in_file) return stream.in_file->file->read(stream.in_file->offset + at, into, count);
    if (count > 0) std::memcpy(into, stream.bytes.data() + at, count);
    return true;
}

bool stg_stream_to_memory(stg_node& stream) {
    if (!stream.in_file) return true;
    const stg_file_bytes& from = *stream.in_file;
    if (from.size > 0x7FFFFFFFu) return false;
    std::string bytes;
    try {
        kr::reserve_large(bytes, static_cast<size_t>(from.size));
        bytes.resize(static_cast<size_t>(from.size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!from.file->read(from.offset, bytes.data(), bytes.size())) return false;
    stream.bytes = std::move(bytes);
    stream.in_file.reset();
    return true;
}

bool kr_storage_sink::put_from(const kr::PrivateFile& file, uint64_t offset, uint64_t count) {
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kPiece]);
    if (!piece) return false;
    for (uint64_t done = 0; done < count;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, kPiece));
        if (!file.read(offset + done, piece.get(), n) || !put(piece.get(), n)) return false;
        done += n;
    }
    return true;
}

HRESULT kr_storage_from_file(HANDLE file, int64_t offset, uint64_t count, IStorage** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (offset < 0 || count > 0x7FFFFFFFu) return STG_E_INVALIDPARAMETER;
    std::shared_ptr<kr::PrivateFile> copy = kr::PrivateFile::make();
    // No private copy to be had (no room): nothing is read here, the caller reads.
    if (copy == nullptr || !copy->append_from(file, offset, count)) return STG_E_MEDIUMFULL;
    auto backing = new_backing(STGM_READWRITE);
    const HRESULT hr = stg_tree_read(copy, &backing->root);
    if (FAILED(hr)) return hr;
    backing->source = std::move(copy);
    *out = root_storage(backing, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    return S_OK;
}

HRESULT kr_storage_as_read(IStorage* storage) {
    auto* own = dynamic_cast<node_storage*>(storage);
    if (own == nullptr || !own->is_root || own->backing->source == nullptr) return S_FALSE;
    // Compared as it is written: a stream that lies where it was read from is the same
    // bytes at the same place, and only the rest (the tables, the small streams) is read.
    struct compare_sink final : kr_storage_sink {
        const kr::PrivateFile& source;
        uint64_t at = 0;
        std::unique_ptr<uint8_t[]> piece{new (std::nothrow) uint8_t[kPiece]};
        explicit compare_sink(const kr::PrivateFile& f) : source(f) {}
        bool start(uint64_t total) override { return piece != nullptr && total == source.size(); }
        bool put(const void* data, size_t count) override {
            const auto* p = static_cast<const uint8_t*>(data);
            for (size_t done = 0; done < count;) {
                const size_t n = std::min(count - done, kPiece);
                if (!source.read(at, piece.get(), n) || std::memcmp(piece.get(), p + done, n) != 0) return false;
                at += n;
                done += n;
            }
            return true;
        }
        bool put_from(const kr::PrivateFile& file, uint64_t offset, uint64_t count) override {
            if (&file == &source && offset == at) {
                at += count;
                return at <= source.size();
            }
            return kr_storage_sink::put_from(file, offset, count);
        }
    };
    compare_sink sink(*own->backing->source);
    const HRESULT hr = kr_storage_write(storage, sink);
    return SUCCEEDED(hr) && sink.at == sink.source.size() ? S_OK : S_FALSE;
}

namespace {

uint64_t memory_bytes(const stg_node& node) {
    uint64_t total = node.bytes.size();
    for (const auto& c : node.children) total += memory_bytes(*c);
    return total;
}

}  // namespace

uint64_t kr_storage_memory_bytes(IStorage* storage) {
    auto* own = dynamic_cast<node_storage*>(storage);
    return own != nullptr ? memory_bytes(*own->node) : 0;
}
