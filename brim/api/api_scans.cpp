// Small services of the developer interface: the walk over every object of the drawing
// and of its reference drawings, screen and world coordinates, the trap distance, object
// id arithmetic, the last object, and the callbacks that add-on libraries register.
#include "api/api_scans.h"

#include <cstring>

#include "core/kept_libraries.h"
#include "store/object_queries.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "store/reference.h"
#include "win32.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "input/select_tools.h"
#include "kro_constants.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// The walk keeps its place as a page and a byte offset rather than a pointer, so that a
// drawing changed between two calls is never read through a stale record address.
struct object_walk {
    int16_t mode = 0;     // KRO_VISIBLE, KRO_SELECTABLE or all layers
    int page = -1;        // the page being walked; -1 before the first
    int32_t offset = 0;   // the next record's offset in it
    bool ended = true;    // set by the end of the walk until the next start
};
object_walk g_walk;
int16_t g_ref_mode = 0;

bool page_walked(const page_entry* pe, int16_t mode) {
    if (pe->kind != PAGE_LAYER && pe->kind != PAGE_LAYER_3D) return false;
    if (pe->layer <= 0 || pe->layer >= cur_krd->layer_count) return false;
    const layer_entry& l = cur_krd->layers[pe->layer];
    if (mode == KRO_VISIBLE && !l.visible) return false;
    if (mode == KRO_SELECTABLE && !l.selectable) return false;
    return true;
}

}  // namespace

extern "C" {

void KroObjScanInit(int16_t mode) { g_walk = object_walk{mode, -1, 0, false}; }

int32_t KroObjScan() {
    if (g_walk.ended || cur_krd == nullptr || cur_krd->pages == nullptr) return KRO_ERROR;
    for (;;) {
        if (g_walk.page >= 0) {
            const page_entry* pe = &cur_krd->pages[g_walk.page];
            while (pe->buffer != nullptr && g_walk.offset + static_cast<int32_t>(sizeof(object_header)) <= pe->used) {
                const auto* h = reinterpret_cast<const object_header*>(pe->buffer + g_walk.offset);
                if (h->segid == 0 || h->bytecn < static_cast<int16_t>(sizeof(object_header))) break;
                g_walk.offset += h->bytecn;
                if ((h->flags & (OBJ_DELETED | OBJ_PURGE)) == 0) return h->segid;
            }
        }
        // The next page of drawing objects that the mode lets through.
        for (;;) {
            ++g_walk.page;
            if (g_walk.page >= kMaxPages || cur_krd->pages[g_walk.page].layer == -1) {
                g_walk.ended = true;
                return KRO_ERROR;
            }
            if (page_walked(&cur_krd->pages[g_walk.page], g_walk.mode)) break;
        }
        g_walk.offset = 0;
    }
}

void KroRefScanInit(int16_t mode) {
    g_ref_mode = mode;
    app->walk_restart = 1;
}

int16_t KroRefScan(void* buffer, int16_t* kind) {
    if (cur_krd == nullptr) return kError;
    object_header* r = nullptr;
    const int walk_mode = g_ref_mode == KRO_VISIBLE ? 1 : g_ref_mode == KRO_SELECTABLE ? 2 : 0;
    if (ref_walk_next(&r, walk_mode) != 0 || r == nullptr) {
        g_ref_mode = 0;
        return kError;
    }
    if (kind != nullptr) {
        if (r->type == KIND_AUX) *kind = KRO_AUXOBJ;
        else if (r->type != KIND_MASTER && r->type != KIND_AUX_DATA && r->type != KIND_ASSOC) {
            const int16_t k = record_interface_kind(r);
            if (k >= 0) *kind = k;
        }
    }
    if (buffer != nullptr) record_info(r, buffer);
    return kOk;
}

// The points are records a macro may hold anywhere: read and written by value, byte
// by byte.
void KroScreentoWorld(const int16_t* screen, int32_t* world) {
    if (screen == nullptr || world == nullptr || cur_krv == nullptr) return;
    int16_t s[2];
    std::memcpy(s, screen, sizeof s);
    int32_t w[2] = {};
    screen_to_world(s[0], s[1], &w[0], &w[1]);
    std::memcpy(world, w, sizeof w);
}

int16_t KroWorldtoScreen(const int32_t* world, int16_t* screen) {
    if (world == nullptr || screen == nullptr || cur_krv == nullptr) return kError;
    int32_t w[2];
    std::memcpy(w, world, sizeof w);
    int16_t s[2] = {0, 0};
    const bool shown = world_to_screen_clamped(w[0], w[1], &s[0], &s[1]) == 0;
    if (!shown) s[0] = s[1] = 0;
    std::memcpy(screen, s, sizeof s);
    return shown ? kOk : kError;
}

int16_t KroGetTrapDistance() { return static_cast<int16_t>(app->pick_aperture / 5); }

int16_t KroSetTrapDistance(int16_t distance) {
    // The aperture is kept in fifths; a distance that is not positive or whose aperture
    // would not fit is refused.
    if (distance < 1 || distance > 32767 / 5) return kError;
    app->pick_aperture = static_cast<int16_t>(distance * 5);
    return kOk;
}

int32_t KroGetLastID() {
    if (cur_krd == nullptr) return KRO_ERROR;
    object_id id = 0;
    return select_last(&id) == 0 ? id : KRO_ERROR;
}

int16_t KroGetSegid(int32_t* id, int32_t sequence) {
    if (id == nullptr) return kError;
    *id = 0;
    if (cur_krd == nullptr || cur_krd->pages == nullptr || sequence < 0 || sequence >= 1000000) return kError;
    for (int page = 0; page < kMaxPages && cur_krd->pages[page].layer != -1; ++page) {
        if (cur_krd->pages[page].buffer == nullptr) continue;
        if (obj_find_in_page(sequence, page) == 0) {
            *id = objid_make(sequence, page);
            return kOk;
        }
    }
    return kError;
}

int16_t KroGetUniqueID(int32_t id, int32_t* sequence) {
    if (sequence != nullptr) *sequence = objid_seq(id);
    return kOk;
}

int32_t KroObjGetUniqueID(int32_t id) { return objid_seq(id); }

void KroCustomCallback(const char* name, int32_t (*callback)(int16_t)) {
    status_command_name(-1, name != nullptr ? name : "");
    if (cur_krd != nullptr) cur_krd->status_hook = callback;
}

int16_t KroExitCallback(void (*callback)()) {
    auto* node = static_cast<exit_callback_node*>(mem_alloc(sizeof(exit_callback_node)));
    if (node == nullptr) return kError;
    std::memset(node, 0, sizeof *node);
    node->callback = callback;
    node->next = static_cast<exit_callback_node*>(app->exit_callbacks);
    app->exit_callbacks = node;
    return kOk;
}

}  // extern "C"
