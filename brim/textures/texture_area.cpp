// The phantom outline each drawing keeps for the phantom texture command.
#include "textures/texture_area.h"

#include <map>

#include "core/drawing_records.h"
#include "core/notice.h"
#include "store/store.h"

namespace {
std::map<const krd*, object_id> g_phantoms;
// A drawing whose pages go keeps no phantom (its id would name nothing, or another object).
void forget(krd* drawing) { g_phantoms.erase(drawing); }
const notice_fill<krd*> released_fill{store_pages_released, forget};
}  // namespace

object_id area_texture_object_take() {
    const auto it = g_phantoms.find(cur_krd);
    if (it == g_phantoms.end()) return 0;
    const object_id id = it->second;
    g_phantoms.erase(it);
    return id;
}

object_id area_texture_object_peek() {
    const auto it = g_phantoms.find(cur_krd);
    return it == g_phantoms.end() ? 0 : it->second;
}

void area_texture_object_set(object_id id) { g_phantoms[cur_krd] = id; }
