// The registry of aux types.
//
// A type name comes from drawing files, symbol libraries, clipboard blocks and reference
// streams, so it never names a path: only letters, digits and '_' are taken, and the
// library is looked up by its bare name, which the platform loads from the program
// folder alone.
#include "store/aux_types.h"

#include <cstring>

#include "core/memory.h"
#include "store/assoc_records.h"

namespace {

aux_type* registry = nullptr;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (upper(*a) != upper(*b)) return false;
        if (*a == '\0') return true;
    }
}

bool plain_name(const char* name) {
    if (name[0] == '\0') return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void aux_type_name_cut(const char* name, char out[kAuxTypeNameMax + 1]) {
    std::memset(out, 0, kAuxTypeNameMax + 1);
    for (int i = 0; i < kAuxTypeNameMax && name[i] != '\0'; ++i) out[i] = name[i];
}

cadaux_hooks cadaux_builtin{};
assoc_entries assoc_library{};
int16_t assoc_update_switch = 1;

bool aux_type_is_cadaux(const aux_type* type) { return type != nullptr && type->library == nullptr; }

aux_type* aux_type_find(const char* name) {
    if (name == nullptr) return nullptr;
    char cut[kAuxTypeNameMax + 1];
    aux_type_name_cut(name, cut);
    aux_type** link = &registry;
    for (; *link != nullptr; link = &(*link)->next)
        if (same_name((*link)->name, cut)) return *link;

    const bool builtin = same_name(cut, "CADAUX");
    HMODULE library = nullptr;
    if (!builtin) {
        if (!plain_name(cut)) return nullptr;
        char file[kAuxTypeNameMax + 5];
        std::strcpy(file, cut);
        std::strcat(file, ".DLL");
        library = LoadLibrary(file);
        if (!library) return nullptr;
    }
    auto* node = static_cast<aux_type*>(mem_alloc(sizeof(aux_type)));
    if (node == nullptr) {
        if (library) FreeLibrary(library);
        return nullptr;
    }
    std::memcpy(node->name, cut, sizeof node->name);
    node->library = library;
    if (builtin) {
        node->notify = cadaux_builtin.notify;
        node->draw = cadaux_builtin.draw;
        node->extent = cadaux_builtin.extent;
    } else {
        node->notify = reinterpret_cast<aux_notify_fn>(GetProcAddress(library, "AuxNotify"));
        node->draw = reinterpret_cast<aux_draw_fn>(GetProcAddress(library, "AuxDraw"));
        node->extent = reinterpret_cast<aux_extent_fn>(GetProcAddress(library, "AuxExtent"));
    }
    *link = node;
    return node;
}

void aux_types_free() {
    for (aux_type* t = registry; t != nullptr;) {
        aux_type* next = t->next;
        if (t->library) FreeLibrary(t->library);
        mem_free(t);
        t = next;
    }
    registry = nullptr;
}
