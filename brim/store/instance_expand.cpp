// Exploding 2D instances: every member of the master is copied and placed through the
// instance's transform, as the extents walk places it.
#include "store/instance_expand.h"

#include <cstddef>
#include <cstring>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "geometry/xform_stack.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "store/undo.h"

namespace {

// Replaces a 2D instance with separate drawing objects, one for each readable member of its
// master. The work has two phases: all members are first placed on byte copies while the
// instance's transform is on the stack, then the copies are committed and the instance is flagged
// deleted within one undo group. A failure in either phase leaves the instance in place. When all
// levels are wanted, copies that are themselves instances are expanded again by recursion.
constexpr int kFail = -99;

double dbl(const object_header* h, int byte) {
    // Copied bytewise because the record's data need not be aligned for a double.
    double v;
    std::memcpy(&v, obj_data(h) + byte, sizeof v);
    return v;
}

// While an instance is being exploded the transform engine places what it is given.
struct expanding {
    bool pushed = false;
    int16_t saved_flag;
    // Keeps the flag's earlier value, so leaving an inner scope does not clear it for an outer
    // one.
    explicit expanding(const xform2d_placement& p) : saved_flag(app->xf_expanding) {
        pushed = xf2_stack_push_instance(&p) == 0;
        if (!pushed) return;
        ctx_set_xf_nesting(static_cast<int16_t>(ctx_xf_nesting() + 1));
        app->xf_expanding = 1;
    }
    ~expanding() {
        // After a failed push nothing was changed, and a pop would remove someone else's entry.
        // Otherwise the steps are undone in reverse order.
        if (!pushed) return;
        app->xf_expanding = saved_flag;
        ctx_set_xf_nesting(static_cast<int16_t>(ctx_xf_nesting() - 1));
        xf2_stack_pop();
    }
};

// A placed copy of a member committed as a drawing object on the layer: its id, or 0.
object_id commit_copy(const std::vector<uint8_t>& rec, int layer) {
    object_header head;
    std::memcpy(&head, rec.data(), sizeof head);
    const int32_t t = obj_begin(head.type, layer, 0);
    if (t == kStoreOff) return 0;
    object_header* built = nullptr;
    if (obj_locate(t, &built) != 0) {
        obj_end(t, 0, 0, 0);
        return 0;
    }
    obj_copy_header(built, &head);
    // The copied header carries the size of the whole source record, but no data has been added
    // yet, so the count goes back to the header alone.
    built->bytecn = kObjHeaderBytes;
    const int data = static_cast<int>(rec.size()) - kObjHeaderBytes;
    if (data > 0 && obj_add_data(t, rec.data() + kObjHeaderBytes, data) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        return 0;
    }
    const object_id made = obj_end(t, 1, 0, 0);
    if (made == 0 || made == kStoreOff) return 0;
    object_header* h = nullptr;
    // The header is written once more on the stored record. Its id, size, flags and page kind
    // belong to the new record and are kept, and the layer is set again because the source header
    // holds the member's own.
    if (obj_locate(made, &h) == 0) {
        const int32_t id = h->segid;
        const int16_t bytes = h->bytecn, flags = h->flags, page_kind = h->page_kind;
        obj_copy_header(h, &head);
        h->segid = id, h->bytecn = bytes, h->flags = flags, h->page_kind = page_kind;
        h->layer = static_cast<int16_t>(layer);
        obj_mark_modified(h);
    }
    undo_log_create(made);
    return made;
}

bool is_instance_2d(int kind) { return kind == KIND_SYMBOL || kind == KIND_GROUP; }

}  // namespace

// Returns 0 or kFail. The ids of the resulting objects are appended to made, which may be null.
int expand_instance_2d(object_id id, bool all_levels, std::vector<object_id>* made) {
    object_header* h = nullptr;
    // The size is checked here because the placement below is read straight from the instance's
    // data.
    if (obj_get(id, &h) != 0 || !is_instance_2d(h->type) || h->bytecn < kObjHeaderBytes + kSymInstanceBytes)
        return kFail;
    const int32_t master = instance_master(h);
    object_header* m = nullptr;
    if (master == kNoMasterId || obj_get(master, &m) != 0) return kFail;
    const int32_t* ids = nullptr;
    const int count = obj_member_list(m, &ids);
    if (count <= 0) return kFail;
    // Copied out so that the loop does not depend on a pointer into the master's record while
    // other records are fetched.
    const std::vector<int32_t> members(ids, ids + count);
    const int layer = h->layer;
    const xform2d_placement placement{dbl(h, 0), dbl(h, 8), dbl(h, 24), h->pos_x, h->pos_y};
    // Every member placed on a copy first: one that cannot take the placement leaves
    // the instance whole.
    std::vector<std::vector<uint8_t>> placed;
    {
        expanding scope(placement);
        if (!scope.pushed) return kFail;
        for (int32_t member : members) {
            object_header* r = nullptr;
            if (obj_get(member, &r) != 0) continue;
            // The transform is applied to this copy, so the master's member stays unchanged for
            // its other instances.
            std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(r), reinterpret_cast<uint8_t*>(r) + r->bytecn);
            if (obj_record_expand_2d(reinterpret_cast<object_header*>(rec.data())) != 0) return kFail;
            placed.push_back(std::move(rec));
        }
    }
    std::vector<object_id> mine;
    undo_begin_group();
    for (const auto& rec : placed) {
        // A member keeps its own layer; one without a usable layer takes the instance's.
        int16_t own = 0;
        std::memcpy(&own, rec.data() + offsetof(object_header, layer), sizeof own);
        // A layer of 1 to 255 is kept; 0 or 300, for example, is replaced by the instance's layer.
        const object_id k = commit_copy(rec, own >= 1 && own <= 255 ? own : layer);
        if (k == 0) {
            // Copies already committed are flagged deleted again, and the group is still closed.
            for (object_id x : mine) obj_set_flag(x, OBJ_DELETED, 1);
            undo_end_group();
            return kFail;
        }
        mine.push_back(k);
    }
    obj_set_flag(id, OBJ_DELETED, 1);
    undo_end_group();
    for (object_id k : mine) {
        object_header* r = nullptr;
        if (all_levels && obj_get(k, &r) == 0 && is_instance_2d(r->type)) {
            // On success the recursive call has already reported the pieces. If it fails, the
            // nested instance remains and is reported itself.
            if (expand_instance_2d(k, true, made) == 0) continue;
        }
        if (made != nullptr) made->push_back(k);
    }
    return 0;
}
