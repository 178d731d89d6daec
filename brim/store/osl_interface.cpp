// The developer interface's selection lists over the lists of the input library.
#include "store/osl_interface.h"

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Still null when no drawing is current or it has no selection, so callers test the result before
// they read the list.
osl* resolve(osl* list) { return list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr); }

// kOslFree marks an unused entry slot, so it is turned away along with 0 before the store is
// asked.
bool object_exists(int32_t id) {
    object_header* h = nullptr;
    return id != 0 && id != kOslFree && obj_get(id, &h) == 0;
}

}  // namespace

extern "C" {

void KroOslScanInit(osl* list) { osl_scan_reset(resolve(list)); }

int16_t KroOslScan(osl* list, int32_t* id, int16_t* vcount) {
    osl* l = resolve(list);
    if (l == nullptr || id == nullptr || vcount == nullptr) return kError;
    return osl_scan_next(l, id, vcount) == 0 ? kOk : kError;
}

void KroVslScanInit(osl* list) { osl_vertex_reset(resolve(list)); }

int16_t KroVslScan(osl* list) {
    osl* l = resolve(list);
    if (l == nullptr) return kError;
    const int v = osl_vertex_next(l);
    // -99 from osl_vertex_next means no vertex to give and becomes the interface's error value;
    // other results pass through, narrowed to 16 bits.
    return v == -99 ? kError : static_cast<int16_t>(v);
}

// Positions count from 0 and run over selected vertices, not entries: an entry without vertices
// takes one position, an entry with vertices one for each. With vcounts 0, 3, 0, position 2 passes
// the first entry (before = 1) and gives the second entry's vertex at start + 1; position 5 is
// past the end and fails.
int16_t KroOslItem(osl* list, int32_t n, KRO_OSL_OBJECT* item) {
    osl* l = resolve(list);
    if (l == nullptr || item == nullptr || n < 0 || l->count == 0) return kError;
    int64_t before = 0;
    for (int32_t i = 0; i < l->capacity; ++i) {
        const osl_entry& e = l->entries[i];
        if (e.id == kOslFree) continue;
        const int64_t items = e.vcount > 0 ? e.vcount : 1;
        if (n < before + items) {
            item->sid = e.id;
            item->vid = e.vcount > 0 ? l->vertices[e.start + (n - before)] : 0;
            item->qpad = 0;
            return kOk;
        }
        before += items;
    }
    return kError;
}

int16_t KroOslExists(osl* list, int32_t id) {
    osl* l = resolve(list);
    if (l == nullptr || l->count == 0) return static_cast<int16_t>(KRO_FALSE);
    return static_cast<int16_t>(osl_find(l, id, 0) != 0 ? KRO_TRUE : KRO_FALSE);
}

int16_t KroOslAdd(osl* list, const KRO_OSL_OBJECT* item, int16_t check) {
    osl* l = resolve(list);
    if (l == nullptr || item == nullptr || !object_exists(item->sid)) return kError;
    return osl_add(l, item, check != KRO_FALSE ? 1 : 0) == 0 ? kOk : kError;
}

int16_t KroOslRm(osl* list, KRO_OSL_OBJECT* item) {
    osl* l = resolve(list);
    if (l == nullptr || item == nullptr) return kError;
    // Written into the caller's own item, which is therefore changed even when the removal fails.
    item->qpad = 0;
    return osl_remove(l, item) == 0 ? kOk : kError;
}

int32_t KroOslCount(osl* list) {
    osl* l = resolve(list);
    return l != nullptr ? l->count : 0;
}

int16_t KroOslRedraw(osl* list, int16_t flag) {
    osl* l = resolve(list);
    // Any other value is refused with the list's flag left as it was.
    if (l == nullptr || (flag != KRO_TRUE && flag != KRO_FALSE)) return kError;
    if (flag == KRO_TRUE)
        l->flags |= kOslHighlighted;
    else
        l->flags &= ~kOslHighlighted;
    return kOk;
}

osl* KroCreateLocalOsl(int32_t colour, osl_callback callback, int32_t flags) {
    // The list itself takes only the highlight bit; the whole flags word goes to the registration.
    osl* list = osl_new(flags & kOslHighlighted);
    if (list == nullptr) return nullptr;
    if (osl_register(list, colour, callback, flags) == nullptr) {
        osl_delete(list);
        return nullptr;
    }
    return list;
}

int32_t KroFreeLocalOsl(osl* list) {
    // NULL is refused here, not resolved to the drawing's selection. Unregistering comes first, so
    // no registration is left pointing at a deleted list, and a list that fails to unregister is
    // kept.
    if (list == nullptr || osl_unregister(list) != 0) return KRO_ERROR;
    osl_delete(list);
    return KRO_OK;
}

}  // extern "C"

osl* macro_create_local_osl(int32_t colour, int32_t callback_word, int32_t flags) {
    if (callback_word != 0) return nullptr;
    // Without a callback, change notices still update the list's entries.
    return KroCreateLocalOsl(colour, nullptr, flags);
}
