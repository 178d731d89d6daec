// The kept libraries.
#include "core/kept_libraries.h"

#include <strings.h>

#include "core/app_record.h"
#include "core/memory.h"

// Keeps a singly linked list of loaded libraries whose head sits in the application record, so the
// functions here share no other state. Adding does not look for duplicates, so a caller asks one
// of the finds first; freeing at the end releases one load per node.
int16_t kept_dll_find_handle(HMODULE handle) {
    for (auto* k = static_cast<kept_library*>(app->kept_libraries); k != nullptr; k = k->next)
        if (k->handle == handle) return 1;
    return 0;
}

int16_t kept_dll_find(const char* path) {
    for (auto* k = static_cast<kept_library*>(app->kept_libraries); k != nullptr; k = k->next)
        if (strcasecmp(k->path, path) == 0) return 1;
    return 0;
}

int16_t kept_dll_add(HMODULE handle, const char* path) {
    auto* k = static_cast<kept_library*>(mem_alloc(sizeof(kept_library)));
    if (k == nullptr) return 0;
    k->handle = handle;
    str_copy_n(k->path, path, sizeof k->path);
    k->next = static_cast<kept_library*>(app->kept_libraries);
    app->kept_libraries = k;
    return 1;
}

void kept_dlls_free() {
    auto* k = static_cast<kept_library*>(app->kept_libraries);
    while (k != nullptr) {
        // The link is read before mem_free, since the node's memory is gone after it.
        kept_library* next = k->next;
        FreeLibrary(k->handle);
        mem_free(k);
        k = next;
    }
    app->kept_libraries = nullptr;
}
