// Monikers (file, item, and the composite of the two), bind contexts and the running
// object table. A file moniker binds to a running object registered under it, else to a
// new object of the class the registry gives the file's extension, loaded from the file.
#include <cstring>
#include <vector>

#include "ole_internal.h"

namespace {

// The class ids GetClassID reports, one for each kind of moniker; they are the standard system
// values, so code that compares class ids recognises these monikers.
const CLSID kFileMonikerClass = {0x00000303, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID kItemMonikerClass = {0x00000304, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID kCompositeMonikerClass = {0x00000309, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The copy lives in task memory, so whoever receives it frees it with CoTaskMemFree. One extra
// character is allocated for the terminating zero: a 3-character name takes 8 bytes. Null means
// the allocation failed.
LPOLESTR task_copy(const std::u16string& text) {
    auto* block = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    std::memcpy(block, text.data(), text.size() * sizeof(OLECHAR));
    block[text.size()] = 0;
    return block;
}

// One type serves all three kinds, and kind decides which fields mean anything. It must be set
// before use, because display() treats whatever is neither file nor item as a composite and
// follows both parts. left and right are counted references that the destructor gives back.
struct moniker_base : kr_com_object<IMoniker> {
    DWORD kind = MKSYS_NONE;
    std::u16string text;       // file: the path; item: the item name
    std::u16string delimiter;  // item: "!"
    IMoniker* left = nullptr;  // composite: the two parts
    IMoniker* right = nullptr;
    ~moniker_base() override {
        if (left != nullptr) left->Release();
        if (right != nullptr) right->Release();
    }
    // A composite joins the names of its parts by recursion: the file "C:\a.xls" and the item
    // "Sheet1" with delimiter "!" give "C:\a.xls!Sheet1". The casts hold because
    // CreateGenericComposite accepts no other implementation of IMoniker as a part.
    std::u16string display() const {
        if (kind == MKSYS_FILEMONIKER) return text;
        if (kind == MKSYS_ITEMMONIKER) return delimiter + text;
        return static_cast<moniker_base*>(left)->display() + static_cast<moniker_base*>(right)->display();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IPersistStream || iid == IID_IMoniker) {
            *out = static_cast<IMoniker*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetClassID(CLSID* out) override {
        if (out == nullptr) return E_POINTER;
        *out = kind == MKSYS_FILEMONIKER ? kFileMonikerClass
               : kind == MKSYS_ITEMMONIKER ? kItemMonikerClass
                                           : kCompositeMonikerClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    // The display name, as a count of characters and the characters.
    HRESULT Load(IStream* stream) override {
        if (kind == MKSYS_GENERICCOMPOSITE) return E_NOTIMPL;  // deliberate: composites are not kept in streams
        uint32_t n = 0;
        ULONG got = 0;
        // The count is checked before the string is allocated, so a damaged stream can ask for at
        // most 32768 characters (65536 bytes). The name goes into a local first, and a failed read
        // leaves the moniker's old text as it was.
        if (FAILED(stream->Read(&n, 4, &got)) || got != 4 || n > 32768) return STG_E_READFAULT;
        std::u16string t(n, u'\0');
        if (n > 0 && (FAILED(stream->Read(t.data(), n * 2, &got)) || got != n * 2)) return STG_E_READFAULT;
        text = t;
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL) override {
        const std::u16string t = display();
        const uint32_t n = static_cast<uint32_t>(t.size());
        ULONG done = 0;
        HRESULT hr = stream->Write(&n, 4, &done);
        if (SUCCEEDED(hr) && n > 0) hr = stream->Write(t.data(), n * 2, &done);
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        // Must agree with what Save writes: four bytes of count and two for each character, so 14
        // bytes for a 5-character name.
        if (size != nullptr) size->QuadPart = 4 + display().size() * 2;
        return S_OK;
    }
    // Defined below running_table, as is IsRunning, because both need table().
    HRESULT BindToObject(IBindCtx* bc, IMoniker* leftPart, REFIID iid, void** out) override;
    HRESULT ComposeWith(IMoniker* rightPart, BOOL, IMoniker** out) override {
        // With a null right part this returns the moniker itself with one more reference, not a
        // composite.
        return CreateGenericComposite(this, rightPart, out);
    }
    HRESULT Enum(BOOL, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;  // deliberate: MonikerComponents lists the parts
    }
    HRESULT IsEqual(IMoniker* other) override {
        // A null or foreign moniker fails the cast and counts as different. The kinds must match
        // too, so a composite never equals a file moniker whose path happens to read the same.
        auto* o = dynamic_cast<moniker_base*>(other);
        if (o == nullptr || o->kind != kind) return S_FALSE;
        const std::u16string a = display(), b = o->display();
        if (a.size() != b.size()) return S_FALSE;
        // Names of files and items compare without regard to case.
        for (size_t i = 0; i < a.size(); ++i) {
            char16_t x = a[i], y = b[i];
            // Only the letters a to z are folded ('a', 97, becomes 65); accented letters that
            // differ in case stay different. Lookups in the running object table rest on this
            // comparison.
            if (x >= 'a' && x <= 'z') x = char16_t(x - 32);
            if (y >= 'a' && y <= 'z') y = char16_t(y - 32);
            if (x != y) return S_FALSE;
        }
        return S_OK;
    }
    HRESULT IsRunning(IBindCtx*, IMoniker*, IMoniker*) override;
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
        if (name == nullptr) return E_POINTER;
        *name = task_copy(display());
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT IsSystemMoniker(DWORD* out) override {
        if (out != nullptr) *out = kind;
        return S_OK;
    }
};

// ---- The running object table ----------------------------------------------------------
struct running_table : IRunningObjectTable {
    struct entry {
        DWORD cookie;
        IUnknown* object;
        IMoniker* name;
    };
    std::vector<entry> entries;
    DWORD next = 1;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IRunningObjectTable) {
            *out = static_cast<IRunningObjectTable*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }  // one table for the process
    ULONG Release() override { return 1; }
    // The earliest registration wins when several names are equal, and a null name matches
    // nothing. The pointer leads into the vector, so it is good only until the next Register or
    // Revoke.
    const entry* find(IMoniker* name) const {
        for (const auto& e : entries)
            if (name != nullptr && e.name->IsEqual(name) == S_OK) return &e;
        return nullptr;
    }
    HRESULT Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override {
        if (object == nullptr || name == nullptr || cookie == nullptr) return E_INVALIDARG;
        // Asked before the new entry goes in, which would otherwise match itself. A duplicate is
        // still added under its own cookie, and the status returned for it is a success code, so
        // the caller has to revoke that cookie as well.
        const bool already = find(name) != nullptr;
        object->AddRef();
        name->AddRef();
        *cookie = next++;
        entries.push_back({*cookie, object, name});
        return already ? MK_S_MONIKERALREADYREGISTERED : S_OK;
    }
    HRESULT Revoke(DWORD cookie) override {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->cookie != cookie) continue;
            // The entry is copied out and erased before anything is released: a last Release can
            // run a destructor that calls back into this table, and by then the iterator is no
            // longer used.
            entry e = *it;
            entries.erase(it);
            e.object->Release();
            e.name->Release();
            return S_OK;
        }
        return E_INVALIDARG;
    }
    HRESULT IsRunning(IMoniker* name) override { return find(name) != nullptr ? S_OK : S_FALSE; }
    HRESULT GetObject(IMoniker* name, IUnknown** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        const entry* e = find(name);
        if (e == nullptr) return MK_E_UNAVAILABLE;
        e->object->AddRef();
        *out = e->object;
        return S_OK;
    }
};

running_table& table() {
    static running_table t;
    return t;
}

// Keeps objects alive for the length of a bind. Registering the same object twice holds two
// references, and RevokeObjectBound drops one of them at a time.
struct bind_context : kr_com_object<IBindCtx> {
    std::vector<IUnknown*> bound;
    ~bind_context() override { ReleaseBoundObjects(); }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IBindCtx) {
            *out = static_cast<IBindCtx*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT RegisterObjectBound(IUnknown* object) override {
        if (object == nullptr) return E_INVALIDARG;
        object->AddRef();
        bound.push_back(object);
        return S_OK;
    }
    HRESULT RevokeObjectBound(IUnknown* object) override {
        for (auto it = bound.begin(); it != bound.end(); ++it)
            if (*it == object) {
                bound.erase(it);
                object->Release();
                return S_OK;
            }
        return MK_E_NOTBINDABLE;
    }
    HRESULT ReleaseBoundObjects() override {
        for (IUnknown* o : bound) o->Release();
        // Emptied so that the destructor, which calls this again, does not release the same
        // objects twice.
        bound.clear();
        return S_OK;
    }
    // The leading :: is needed: the bare name would find this member, which takes one argument,
    // instead of the free function.
    HRESULT GetRunningObjectTable(IRunningObjectTable** out) override { return ::GetRunningObjectTable(0, out); }
};

// The running table is asked first, for every kind, so an object already open is used rather than
// loaded again. Otherwise a file is loaded into a new object, and a composite binds its left part
// as a container and asks that for the item. The out pointer is null on the failures found here.
HRESULT moniker_base::BindToObject(IBindCtx* bc, IMoniker*, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    kr_com_ptr<IUnknown> running;
    if (table().GetObject(this, running.out()) == S_OK) return running->QueryInterface(iid, out);
    if (kind == MKSYS_FILEMONIKER) {
        CLSID clsid{};
        HRESULT hr = kr_class_of_file(kr_narrow(text.c_str()), &clsid);
        if (FAILED(hr)) return hr;
        kr_com_ptr<IPersistFile> file;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IPersistFile, file.out_void());
        if (FAILED(hr)) return hr;
        hr = file->Load(text.c_str(), STGM_READ);
        if (FAILED(hr)) return hr;
        return file->QueryInterface(iid, out);
    }
    if (kind == MKSYS_GENERICCOMPOSITE) {
        auto* l = static_cast<moniker_base*>(left);
        auto* r = static_cast<moniker_base*>(right);
        // Checked before the left part is bound, so that no server is started for a pair that
        // cannot be bound.
        if (r->kind != MKSYS_ITEMMONIKER) return MK_E_NOTBINDABLE;
        kr_com_ptr<IOleItemContainer> container;
        // This recursion goes through the running table as well, so a container that is already
        // running serves the item. A left part that is itself a composite is resolved the same
        // way, one level at a time.
        HRESULT hr = l->BindToObject(bc, nullptr, IID_IOleItemContainer, container.out_void());
        if (FAILED(hr)) return hr;
        // The container gets the bare name without its delimiter ("Sheet1", not "!Sheet1"), and a
        // copy, so writing through the pointer cannot change the moniker.
        std::u16string item = r->text;
        return container->GetObject(item.data(), BINDSPEED_INDEFINITE, bc, iid, out);
    }
    return MK_E_NOTBINDABLE;  // an item alone names nothing
}

HRESULT moniker_base::IsRunning(IBindCtx*, IMoniker*, IMoniker*) { return table().IsRunning(this); }

IMoniker* make(DWORD kind, const std::u16string& text, const std::u16string& delimiter) {
    auto* m = new moniker_base;
    m->kind = kind;
    m->text = text;
    m->delimiter = delimiter;
    // This is the reference the caller receives and must release.
    m->AddRef();
    return m;
}

}  // namespace

HRESULT CreateBindCtx(DWORD, IBindCtx** out) {
    if (out == nullptr) return E_INVALIDARG;
    auto* b = new bind_context;
    b->AddRef();
    *out = b;
    return S_OK;
}

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** out) {
    // No reference is added, and none is needed, since the table does not count them.
    if (out == nullptr) return E_INVALIDARG;
    *out = &table();
    return S_OK;
}

HRESULT CreateFileMoniker(LPCOLESTR path, IMoniker** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // This check also makes MkParseDisplayName refuse a name that starts with "!", whose file part
    // is empty.
    if (path == nullptr || path[0] == 0) return MK_E_SYNTAX;
    *out = make(MKSYS_FILEMONIKER, path, u"");
    return S_OK;
}

HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // A null item is refused but an empty one is accepted, so parsing "C:\a.xls!" gives a
    // composite whose item has no name.
    if (item == nullptr) return E_INVALIDARG;
    *out = make(MKSYS_ITEMMONIKER, item, delimiter != nullptr ? delimiter : u"!");
    return S_OK;
}

HRESULT CreateGenericComposite(IMoniker* left, IMoniker* right, IMoniker** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    if (left == nullptr && right == nullptr) return E_INVALIDARG;
    // With one part missing there is nothing to join: the other comes back as it is, with a new
    // reference.
    if (left == nullptr || right == nullptr) {
        IMoniker* only = left != nullptr ? left : right;
        only->AddRef();
        *out = only;
        return S_OK;
    }
    // Foreign monikers are refused because display() and BindToObject cast the parts to
    // moniker_base without checking.
    if (dynamic_cast<moniker_base*>(left) == nullptr || dynamic_cast<moniker_base*>(right) == nullptr)
        return E_INVALIDARG;
    auto* m = new moniker_base;
    m->kind = MKSYS_GENERICCOMPOSITE;
    left->AddRef();
    right->AddRef();
    m->left = left;
    m->right = right;
    m->AddRef();
    *out = m;
    return S_OK;
}

HRESULT MkParseDisplayName(IBindCtx*, LPCOLESTR name, ULONG* eaten, IMoniker** out) {
    if (eaten != nullptr) *eaten = 0;
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    const size_t n = kr_wide_length(name);
    if (n == 0) return MK_E_SYNTAX;
    const std::u16string whole(name, n);
    // The first "!" divides the name: "C:\a.xls!A!B" gives the file "C:\a.xls" and the item "A!B".
    // A path that contains "!" is therefore cut there. Without one, substr(0, npos) takes the
    // whole name as the path.
    const size_t bang = whole.find(u'!');
    kr_com_ptr<IMoniker> file;
    HRESULT hr = CreateFileMoniker(whole.substr(0, bang).c_str(), file.out());
    if (FAILED(hr)) return hr;
    if (bang == std::string::npos) {
        *out = file.detach();
    } else {
        kr_com_ptr<IMoniker> item;
        hr = CreateItemMoniker(u"!", whole.substr(bang + 1).c_str(), item.out());
        if (FAILED(hr)) return hr;
        hr = CreateGenericComposite(file.get(), item.get(), out);
        if (FAILED(hr)) return hr;
    }
    // All or nothing: the count stays 0 on every failure and is the full length on success.
    if (eaten != nullptr) *eaten = static_cast<ULONG>(n);
    return S_OK;
}

// A composite yields its two parts; a simple moniker yields itself and a null rest. Each pointer
// returned carries its own reference, and either out argument may be null. Parts are not
// flattened, so a nested composite comes back whole and has to be split by another call.
HRESULT kr_moniker_components(IMoniker* moniker, IMoniker** first, IMoniker** rest) {
    if (first != nullptr) *first = nullptr;
    if (rest != nullptr) *rest = nullptr;
    auto* m = dynamic_cast<moniker_base*>(moniker);
    if (m == nullptr) return E_INVALIDARG;
    IMoniker* a = m->kind == MKSYS_GENERICCOMPOSITE ? m->left : moniker;
    IMoniker* b = m->kind == MKSYS_GENERICCOMPOSITE ? m->right : nullptr;
    if (first != nullptr && a != nullptr) a->AddRef(), *first = a;
    if (rest != nullptr && b != nullptr) b->AddRef(), *rest = b;
    return S_OK;
}
