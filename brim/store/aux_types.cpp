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
#include "store/object_header.h"
#include "store/store.h"

namespace {

// Finds aux types by name in a linked list and adds one on first request: the name is cut, looked
// for, then bound either to the built-in hooks or to the entry points of a library loaded for it.
// The list owns its nodes and library handles until aux_types_free. Association records are moved
// and rotated through a shared table of entry points, and their header box is then read back from
// the changed data.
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

// The zero fill supplies the terminator, so a longer name still ends properly: "LONGNAME12"
// becomes "LONGNAME".
void aux_type_name_cut(const char* name, char out[kAuxTypeNameMax + 1]) {
    std::memset(out, 0, kAuxTypeNameMax + 1);
    for (int i = 0; i < kAuxTypeNameMax && name[i] != '\0'; ++i) out[i] = name[i];
}

cadaux_hooks cadaux_builtin{};
assoc_entries assoc_library{};
int32_t assoc_last_made = 0;
int16_t assoc_update_switch = 1;

namespace {
bool assoc_header_refit(object_header* h) {
    int32_t box[4] = {};
    if (assoc_library.extents == nullptr || assoc_library.extents(obj_data(h), box) != 2) return false;
    h->x1 = box[0];
    // Only y is put in order: a box of {0, 50, 100, 10} gives y1 = 10 and y2 = 50, while x1 and x2
    // are taken as they come.
    h->y1 = box[1] < box[3] ? box[1] : box[3];
    h->x2 = box[2];
    h->y2 = box[1] < box[3] ? box[3] : box[1];
    return true;
}
}  // namespace

bool assoc_move_record(object_header* h, int32_t dx, int32_t dy) {
    if (assoc_library.move == nullptr || assoc_library.move(obj_data(h), dx, dy) != 2) return false;
    h->pos_x += dx;
    h->pos_y += dy;
    return assoc_header_refit(h);
}

bool assoc_rotate_record(object_header* h, int32_t cx, int32_t cy, double angle) {
    const int32_t centre[2] = {cx, cy};
    if (assoc_library.rotate == nullptr || assoc_library.rotate(obj_data(h), angle, centre) != 2) return false;
    return assoc_header_refit(h);
}

bool aux_type_is_cadaux(const aux_type* type) { return type != nullptr && type->library == nullptr; }

aux_type* aux_type_find(const char* name) {
    if (name == nullptr) return nullptr;
    char cut[kAuxTypeNameMax + 1];
    aux_type_name_cut(name, cut);
    // Points at the link itself, so after a miss it is the tail's empty link, or registry when the
    // list is empty, and adding a node needs no special case.
    aux_type** link = &registry;
    for (; *link != nullptr; link = &(*link)->next)
        if (same_name((*link)->name, cut)) return *link;

    const bool builtin = same_name(cut, "CADAUX");
    HMODULE library = nullptr;
    if (!builtin) {
        if (!plain_name(cut)) return nullptr;
        // 8 characters, 4 for the extension and 1 for the terminator.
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
        // Copied by value: a hook filled after this first lookup does not reach the node.
        node->notify = cadaux_builtin.notify;
        node->draw = cadaux_builtin.draw;
        node->extent = cadaux_builtin.extent;
    } else {
        // GetProcAddress gives null for a missing export, so an entry must be tested before it is
        // called.
        node->notify = reinterpret_cast<aux_notify_fn>(GetProcAddress(library, "AuxNotify"));
        node->draw = reinterpret_cast<aux_draw_fn>(GetProcAddress(library, "AuxDraw"));
        node->extent = reinterpret_cast<aux_extent_fn>(GetProcAddress(library, "AuxExtent"));
    }
    *link = node;
    return node;
}

// Pointers handed out by aux_type_find are dead afterwards; the cleared registry lets a later
// lookup start afresh.
void aux_types_free() {
    for (aux_type* t = registry; t != nullptr;) {
        aux_type* next = t->next;
        if (t->library) FreeLibrary(t->library);
        mem_free(t);
        t = next;
    }
    registry = nullptr;
}
