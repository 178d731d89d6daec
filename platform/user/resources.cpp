// Module resources: the registry of compiled resource tables, lookup by type and name,
// and the Win32 functions over them (FindResource, LoadResource, LoadString).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kr/handles.h"
#include "kr/modules.h"
#include "kr/resources.h"
#include "win/kernel.h"
#include "win/resource.h"

namespace {

std::string upper(const char* s) {
    std::string u(s ? s : "");
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool same_text_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::toupper(static_cast<unsigned char>(*a));
        int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// The registry and the lookup state are never destroyed: tables unregister from static
// destructors at exit, in no order relative to other statics, so nothing they touch may
// have been destroyed before them.

// Module name -> its tables, the latest last (a reloaded module registers again before
// the old copy unregisters).
std::map<std::string, std::vector<const kr::ResourceTable*>>& registry() {
    static auto* r = new std::map<std::string, std::vector<const kr::ResourceTable*>>;
    return *r;
}

// What lookups made for a table's entries: the HRSRC handles, the global blocks of
// LoadResource and the decoded icons.
struct EntryState {
    uint32_t hrsrc = 0;
    HGLOBAL block;
    std::unique_ptr<kr::IconGroup> icon;
    bool icon_failed = false;
};

std::unordered_map<const kr::ResourceEntry*, EntryState>& entry_states() {
    static auto* m = new std::unordered_map<const kr::ResourceEntry*, EntryState>;
    return *m;
}

// Drops the state of an unregistering table. Its handles and blocks are left as they are
// (the handle table and global memory may be gone already at exit); a handle of an
// unloaded module is refused because its entry belongs to no registered table.
void forget_entries(const kr::ResourceTable* table) {
    auto& states = entry_states();
    for (uint32_t i = 0; i < table->entry_count; ++i) states.erase(&table->entries[i]);
}

bool is_registered_entry(const kr::ResourceEntry* e) {
    for (const auto& [name, tables] : registry())
        for (const kr::ResourceTable* t : tables)
            if (t->entry_count && e >= t->entries && e < t->entries + t->entry_count) return true;
    return false;
}

// A name or type as Win32 passes it: MAKEINTRESOURCE(n), "#n", or a string.
struct Key {
    uint16_t id = 0;
    const char* name = nullptr;
    bool valid = false;
};

Key key_of(LPCSTR s) {
    Key k;
    if (IS_INTRESOURCE(s)) {
        k.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(s));
        k.valid = k.id != 0;
        return k;
    }
    if (s[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(s + 1, &end, 10);
        k.valid = s[1] != 0 && *end == 0 && v > 0 && v <= 0xFFFF;
        k.id = static_cast<uint16_t>(v);
        return k;
    }
    k.name = s;
    k.valid = s[0] != 0;
    return k;
}

bool matches(const Key& k, uint16_t id, const char* name) {
    if (k.name) return name != nullptr && same_text_nocase(k.name, name);
    return name == nullptr && id == k.id;
}

const kr::ResourceEntry* find_typed(const kr::ResourceTable* table, LPCSTR name, uint16_t type) {
    return kr::find_resource(table, name, MAKEINTRESOURCE(type));
}

const kr::ResourceEntry* entry_of(HRSRC h) {
    auto* e = static_cast<const kr::ResourceEntry*>(kr::handle_get(h.v, HandleKind::Resource));
    return e && is_registered_entry(e) ? e : nullptr;
}

const kr::IconGroup* decoded_icon(const kr::ResourceEntry* e) {
    if (e == nullptr) return nullptr;
    EntryState& st = entry_states()[e];
    if (!st.icon && !st.icon_failed) {
        auto group = std::make_unique<kr::IconGroup>();
        std::string error;
        if (kr::decode_icon_file(e->data, e->size, group.get(), &error))
            st.icon = std::move(group);
        else
            st.icon_failed = true;  // krrc checked the file; only a damaged table gets here
    }
    return st.icon.get();
}

}  // namespace

namespace kr {

void resources_register(const char* module, const ResourceTable* table) {
    if (module == nullptr || table == nullptr) return;
    registry()[upper(module)].push_back(table);
}

void resources_unregister(const ResourceTable* table) {
    auto& r = registry();
    for (auto it = r.begin(); it != r.end();) {
        auto& tables = it->second;
        tables.erase(std::remove(tables.begin(), tables.end(), table), tables.end());
        it = tables.empty() ? r.erase(it) : std::next(it);
    }
    if (table) forget_entries(table);
}

const ResourceTable* module_resources_by_name(const char* module) {
    if (module == nullptr) return nullptr;
    auto& r = registry();
    auto it = r.find(upper(module));
    return it == r.end() || it->second.empty() ? nullptr : it->second.back();
}

const ResourceTable* module_resources(HMODULE module) {
    if (!module) return nullptr;
    const char* name = module_base_name(module);
    return name && *name ? module_resources_by_name(name) : nullptr;
}

const ResourceEntry* find_resource(const ResourceTable* table, LPCSTR name, LPCSTR type) {
    if (table == nullptr || name == nullptr || type == nullptr) return nullptr;
    Key n = key_of(name), t = key_of(type);
    if (!n.valid || !t.valid) return nullptr;
    for (uint32_t i = 0; i < table->entry_count; ++i) {
        const ResourceEntry& e = table->entries[i];
        if (matches(t, e.type_id, e.type_name) && matches(n, e.name_id, e.name)) return &e;
    }
    return nullptr;
}

const DialogTemplate* find_dialog(const ResourceTable* table, LPCSTR name) {
    const ResourceEntry* e = find_typed(table, name, 5);
    return e ? static_cast<const DialogTemplate*>(e->record) : nullptr;
}

const MenuTemplate* find_menu(const ResourceTable* table, LPCSTR name) {
    const ResourceEntry* e = find_typed(table, name, 4);
    return e ? static_cast<const MenuTemplate*>(e->record) : nullptr;
}

const AccelTable* find_accelerators(const ResourceTable* table, LPCSTR name) {
    const ResourceEntry* e = find_typed(table, name, 9);
    return e ? static_cast<const AccelTable*>(e->record) : nullptr;
}

const char* find_string(const ResourceTable* table, UINT id) {
    if (table == nullptr || id > 0xFFFF) return nullptr;
    const StringEntry* begin = table->strings;
    const StringEntry* end = begin + table->string_count;
    const StringEntry* it =
        std::lower_bound(begin, end, id, [](const StringEntry& s, UINT v) { return s.id < v; });
    return it != end && it->id == id ? it->text : nullptr;
}

int load_string(const ResourceTable* table, UINT id, LPSTR buffer, int buffer_max) {
    if (buffer == nullptr || buffer_max <= 0) return 0;
    const char* text = find_string(table, id);
    if (text == nullptr) {
        buffer[0] = 0;
        return 0;
    }
    size_t n = std::min(std::strlen(text), static_cast<size_t>(buffer_max - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

HRSRC resource_handle(const ResourceEntry* entry) {
    if (entry == nullptr) return HRSRC();
    EntryState& st = entry_states()[entry];
    if (st.hrsrc == 0) st.hrsrc = handle_new(HandleKind::Resource, const_cast<ResourceEntry*>(entry));
    return HRSRC(st.hrsrc);
}

const IconGroup* find_icon(const ResourceTable* table, LPCSTR name) {
    return decoded_icon(find_typed(table, name, 14));
}

const IconGroup* find_cursor(const ResourceTable* table, LPCSTR name) {
    return decoded_icon(find_typed(table, name, 12));
}

}  // namespace kr

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    return kr::resource_handle(kr::find_resource(kr::module_resources(module), name, type));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const kr::ResourceEntry* e = entry_of(resource);
    if (e == nullptr || e->data == nullptr) return HGLOBAL();
    EntryState& st = entry_states()[e];
    // A block the caller freed is made again rather than handed out dead.
    if (st.block && GlobalSize(st.block) != e->size) st.block = HGLOBAL();
    if (!st.block) {
        HGLOBAL h = GlobalAlloc(GMEM_FIXED, e->size);
        void* p = GlobalLock(h);
        if (p == nullptr) {
            GlobalFree(h);
            return HGLOBAL();
        }
        std::memcpy(p, e->data, e->size);
        GlobalUnlock(h);
        st.block = h;
    }
    return st.block;
}

LPVOID LockResource(HGLOBAL resource_data) {
    // Blocks never move, so the address stays good without holding a lock.
    void* p = GlobalLock(resource_data);
    if (p) GlobalUnlock(resource_data);
    return p;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    const kr::ResourceEntry* e = entry_of(resource);
    return e && e->data ? e->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max) {
    return kr::load_string(kr::module_resources(instance), id, buffer, buffer_max);
}
