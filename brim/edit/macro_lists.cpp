// Selection lists in macros: the handle table of the lists macros hold and the routines
// that a macro's call of a list function runs.
#include "edit/macro_lists.h"

#include <strings.h>

#include <cstring>
#include <unordered_map>

#include "edit/macro_list_call.h"
#include "core/drawing_records.h"
#include "kr/handles.h"
#include "kro_constants.h"
#include "macro/macro_host.h"
#include "store/osl_interface.h"

namespace {

constexpr auto kListHandle = static_cast<HandleKind>(static_cast<uint16_t>(HandleKind::FirstUser) + 28);

// The handle of each list a macro was given: a list made where a freed one lay gets a
// handle of its own, and the freed one's handle dies.
std::unordered_map<osl*, uint32_t>& handles() {
    static std::unordered_map<osl*, uint32_t> h;
    return h;
}

// A list is alive while an open drawing has it registered; a drawing that closes frees
// the lists registered with it.
bool registered(const osl* list) {
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
        if (e->drawing == nullptr) continue;
        for (const osl_reg_node* n = e->drawing->registered; n != nullptr; n = n->next)
            if (n->list == list) return true;
    }
    return false;
}

void forget(osl* list) {
    auto it = handles().find(list);
    if (it == handles().end()) return;
    kr::handle_free(it->second, kListHandle);
    handles().erase(it);
}

}  // namespace

int32_t macro_KroCreateLocalOsl(int16_t colour, int32_t callback_word, int16_t flags) {
    return static_cast<int32_t>(macro_list_new_handle(macro_create_local_osl(colour, callback_word, flags)));
}

int16_t macro_KroFreeLocalOsl(int32_t handle) {
    osl* list = nullptr;
    if (handle == 0 || !macro_list_of(static_cast<uint32_t>(handle), &list)) return static_cast<int16_t>(KRO_ERROR);
    const int32_t r = KroFreeLocalOsl(list);
    if (r == KRO_OK) forget(list);
    return static_cast<int16_t>(r);
}

uint32_t macro_list_new_handle(osl* list) {
    if (list == nullptr) return 0;
    forget(list);
    const uint32_t h = kr::handle_new(kListHandle, list);
    handles()[list] = h;
    return h;
}

bool macro_list_of(uint32_t handle, osl** list) {
    *list = nullptr;
    if (handle == 0) return true;
    auto* l = static_cast<osl*>(kr::handle_get(handle, kListHandle));
    if (l == nullptr) return false;
    if (!registered(l)) {
        // Its drawing closed and freed it: the handle goes with it.
        forget(l);
        return false;
    }
    *list = l;
    return true;
}

void* macro_list_function(const char* library, const char* name, int32_t) {
    if (library == nullptr || name == nullptr || strcasecmp(library, "brim.dll") != 0) return nullptr;
    for (const macro_list_routine* r = kMacroListRoutines; r->name != nullptr; ++r)
        if (std::strcmp(r->name, name) == 0) return r->code;
    return nullptr;
}

namespace {
const question_fill<void*, const char*, const char*, int32_t> resolver_fill{macro_function_resolver, macro_list_function};
}  // namespace
