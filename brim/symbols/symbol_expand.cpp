// Expanding symbol and group instances: every member of the instance's master copied into
// the ordinary pages and placed through the instance-transform stack, nested instances
// kept (top level) or expanded in turn (all levels).
//
// An expansion that fails part way takes back what it did: the copies and master copies
// it made are removed and the members it pointed at ordinary masters are pointed back,
// so that the drawing never shows an instance beside some of its members. Creations and
// re-pointings are logged for undo only once the outermost expansion has succeeded.
#include "symbols/symbol_expand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "display/drawers.h"
#include "geometry/geo3d.h"
#include "geometry/xform_stack.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "store/undo.h"
#include "store/vertex_layout.h"
#include "strings_lib.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_files.h"
#include "input/osl_ops.h"
#include "api/api_record.h"
#include "win32.h"

namespace {

constexpr int kCopyTableEntries = 500;
constexpr int kFail = -99;

struct expand_state {
    std::vector<int32_t> table;             // master copy table; empty until the first copy
    int16_t counter = 0;                    // the last load mark handed out
    int depth = 0;                          // instance levels entered
    bool select = false;                    // copies join the selection (texture commands)
    bool refused_turn = false;              // an instance turned with unequal scales met
    std::vector<object_id> made;            // objects made, in order
    std::vector<std::array<int32_t, 3>> repointed;  // {member, old master, new master}
};
expand_state g_x;

double f64_at(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

std::vector<uint8_t> record_copy(const object_header* h) {
    const auto* b = reinterpret_cast<const uint8_t*>(h);
    return std::vector<uint8_t>(b, b + h->bytecn);
}

const object_header* head(const std::vector<uint8_t>& r) { return reinterpret_cast<const object_header*>(r.data()); }

std::vector<object_id> member_ids(object_id master) {
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0) return {};
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
    std::vector<object_id> out(static_cast<size_t>(n));
    if (n > 0) std::memcpy(out.data(), ids, 4 * static_cast<size_t>(n));
    return out;
}

void set_instance_master(object_id member, object_id master) {
    object_header* e = nullptr;
    if (obj_get(member, &e) != 0 || e->bytecn < kObjHeaderBytes + 52) return;
    std::memcpy(obj_data(e) + 48, &master, 4);
    obj_mark_modified(e);
}

// Copies a record into the pages of `page_kind` as a new object with the source's header
// properties: the new id, or -990 (nothing left behind).
object_id copy_record(const std::vector<uint8_t>& source, int page_kind) {
    const object_header* e = head(source);
    const bool three_d = kind_is_3d(e->type);
    app->current_point[0] = e->pos_x;
    app->current_point[1] = e->pos_y;
    app->current_point[2] = three_d ? e->pos_z : 0;
    int32_t t = 0;
    if (obj_begin_checked(e->type, e->layer, page_kind, &t) != 0) return kNoMasterId;
    const bool node = e->type == KIND_NODE || e->type == KIND_NODE_3D;
    const int data = e->bytecn - kObjHeaderBytes;
    if (!node && data > 0 && obj_append_data(t, source.data() + kObjHeaderBytes, data) != 0) {
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0) {
        if (id == 0 || id == kNoMasterId) obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    object_header* n = nullptr;
    if (obj_lookup(id, &n) != 0) return kNoMasterId;
    obj_copy_props(n, e);
    g_x.made.push_back(id);
    return id;
}

// A member copied into the ordinary 2D pages, placed through the stack top: the copy is
// placed and measured while it is still being built, so that it is committed and measured
// once, and a copy that cannot take the placement leaves nothing behind. The new id, or
// -990.
object_id copy_placed_2d(const object_header* e) {
    app->current_point[0] = e->pos_x;
    app->current_point[1] = e->pos_y;
    app->current_point[2] = kind_is_3d(e->type) ? e->pos_z : 0;
    int32_t t = 0;
    if (obj_begin_checked(e->type, e->layer, PAGE_LAYER, &t) != 0) return kNoMasterId;
    const int data = e->bytecn - kObjHeaderBytes;
    const auto* body = reinterpret_cast<const uint8_t*>(e) + kObjHeaderBytes;
    object_header* h = nullptr;
    bool ok = e->type == KIND_NODE || data <= 0 || obj_add_data(t, body, data) != kStoreOff;
    if (ok) {
        obj_attach_pending_key(t);
        ok = obj_locate(t, &h) == 0;
    }
    if (ok) {
        obj_copy_props(h, e);
        h->flags = static_cast<int16_t>(h->flags & ~OBJ_EXTENTS_DUE);
        ok = obj_record_expand_2d(h) == 0;
    }
    if (!ok) {
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    const object_id id = obj_end(t, 1, 0, 0);
    if (id == 0 || id == kStoreOff) return kNoMasterId;
    g_x.made.push_back(id);
    return id;
}

// The ordinary master of a group master: 2D or 3D by the page kinds given.
object_id master_to_top(const object_header* instance, int16_t top_page, int16_t group_kind, int guard) {
    if (guard > kSymMaxNesting) return kNoMasterId;
    object_header* g = nullptr;
    const object_id gid = instance_master(instance);
    if (obj_get(gid, &g) != 0) return kNoMasterId;
    if (g->page_kind == top_page) return gid;
    master_view v;
    if (!master_of(g, &v)) return kNoMasterId;
    if (v.load_mark != 0) {
        // Copied earlier in this expansion: the table answers (it grows with the marks,
        // so no mark is ever beyond it).
        const auto at = static_cast<size_t>(v.load_mark);
        return v.load_mark > 0 && at < g_x.table.size() && g_x.table[at] != 0 ? g_x.table[at] : kNoMasterId;
    }
    if (g_x.counter >= INT16_MAX) return kNoMasterId;
    const int16_t mark = ++g_x.counter;
    master_set_mark(g, mark);
    obj_mark_modified(g);
    const std::vector<object_id> members = member_ids(gid);

    app->current_point[0] = app->current_point[1] = app->current_point[2] = 0;
    int32_t t = 0;
    if (obj_begin_checked(KIND_MASTER, 0, top_page, &t) != 0) return kNoMasterId;
    std::vector<uint8_t> body(kSymMasterHeadBytes + 4 * members.size());
    const int16_t words[4] = {mark, v.attr_flag, 0, static_cast<int16_t>(members.size())};
    std::memcpy(body.data(), words, sizeof words);
    for (size_t j = 0; j < members.size(); ++j) std::memcpy(body.data() + 8 + 4 * j, &kNoMasterId, 4);
    object_id nm = 0;
    if (obj_append_data(t, body.data(), static_cast<int>(body.size())) != 0 || obj_end_and_draw(t, &nm, 1, 0) != 0) {
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    g_x.made.push_back(nm);
    if (g_x.table.size() <= static_cast<size_t>(mark)) g_x.table.resize(static_cast<size_t>(mark) + kCopyTableEntries, 0);
    g_x.table[static_cast<size_t>(mark)] = nm;
    for (size_t j = 0; j < members.size(); ++j) {
        object_header* e = nullptr;
        if (obj_get(members[j], &e) != 0) return kNoMasterId;
        if (e->type == group_kind) {
            const object_id inner = master_to_top(e, top_page, group_kind, guard + 1);
            if (inner == kNoMasterId || obj_get(members[j], &e) != 0) return kNoMasterId;
            const object_id old = instance_master(e);
            if (old != inner) {
                g_x.repointed.push_back({members[j], old, inner});
                set_instance_master(members[j], inner);
            }
        }
        if (obj_get(members[j], &e) != 0) return kNoMasterId;
        const object_id copy = copy_record(record_copy(e), top_page);
        if (copy == kNoMasterId) return kNoMasterId;
        object_header* m = nullptr;
        if (obj_lookup(nm, &m) != 0) return kNoMasterId;
        std::memcpy(obj_data(m) + 8 + 4 * j, &copy, 4);
    }
    return nm;
}

bool is_texture_command() { return app->current_command >= 1092 && app->current_command <= 1094; }

// Clears the load marks of the masters of the ordinary and nested group and aux pages,
// at the first master copy of an expansion.
bool first_copy(bool three_d) {
    if (g_x.counter != 0) return true;
    if (g_x.table.size() < kCopyTableEntries) g_x.table.assign(kCopyTableEntries, 0);
    const int16_t pages2[4] = {PAGE_GROUPS, PAGE_SYMBOL_GROUPS, PAGE_AUX, PAGE_AUX_TYPED};
    const int16_t pages3[4] = {PAGE_GROUPS_3D, PAGE_SYMBOL_GROUPS_3D, PAGE_AUX_3D, PAGE_AUX_TYPED_3D};
    for (int16_t p : three_d ? pages3 : pages2) {
        if (three_d)
            sym3_find_master(p, 1, nullptr, nullptr);
        else
            sym_find_master(p, 1, nullptr, nullptr);
    }
    return true;
}

// Points a nested group or aux instance of a symbol at an ordinary master (step taken
// for symbols only, so that nothing left behind refers into the symbol's own pages).
bool point_at_ordinary(object_id member, bool three_d) {
    first_copy(three_d);
    object_header* e = nullptr;
    if (obj_get(member, &e) != 0) return false;
    object_id target = kNoMasterId;
    if (e->type == KIND_GROUP)
        target = group_master_to_top(e);
    else if (e->type == KIND_GROUP_3D)
        target = group3_master_to_top(e);
    else
        target = aux_for_current_mode(e);
    if (target == kNoMasterId || obj_get(member, &e) != 0) return false;
    const object_id old = instance_master(e);
    if (old != target) {
        g_x.repointed.push_back({member, old, target});
        set_instance_master(member, target);
    }
    return true;
}

// Takes back a failed outermost expansion.
void roll_back(size_t made_from, size_t repointed_from) {
    for (size_t i = g_x.made.size(); i > made_from; --i) obj_remove(g_x.made[i - 1]);
    g_x.made.resize(made_from);
    for (size_t i = g_x.repointed.size(); i > repointed_from; --i) {
        const auto& r = g_x.repointed[i - 1];
        set_instance_master(r[0], r[1]);
    }
    g_x.repointed.resize(repointed_from);
}

// Logs what a successful outermost expansion did, so that its caller's undo group takes
// it all back.
void log_done(size_t made_from, size_t repointed_from) {
    for (size_t i = repointed_from; i < g_x.repointed.size(); ++i)
        undo_log_settings(UNDO_MASTER, g_x.repointed[i].data(), nullptr);
    for (size_t i = made_from; i < g_x.made.size(); ++i) undo_log_create(g_x.made[i]);
}

void add_to_selection(object_id id) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return;
    const KRO_OSL_OBJECT item{id, 0, 0};
    osl_add(cur_krd->selection, &item, 0);
}

// Whether the circles, arcs and ellipses of a master can take the placement on the stack
// top: a turn with unequal x and y scales would make them ellipses turned in a way their
// records cannot hold (an arc would keep one scale's radius with its ends off the curve),
// so such an instance is refused as a turned 3D one is.
bool curves_take_placement(object_id master) {
    const xform2d_entry* e = xf2_stack_top();
    if (e == nullptr || std::fmod(e->rotation, 360.0) == 0.0 || std::fabs(e->scale_x) == std::fabs(e->scale_y))
        return true;
    for (object_id mid : member_ids(master)) {
        object_header* m = nullptr;
        if (obj_get(mid, &m) != 0) continue;
        if (m->type == KIND_CIRCLE || m->type == KIND_ARC || m->type == KIND_ELLIPSE) return false;
    }
    return true;
}

bool skipped_lineset(const object_header* e) {
    if (e->type != KIND_LINESET && e->type != KIND_LINESET_3D) return false;
    vertex_layout v;
    return !lineset_layout_of(e, &v) || v.count < 1;
}

// The members of one 2D level; false on a failure.
bool expand_members_2d(const object_header* instance, object_id master, int is_group, int all_levels, bool select) {
    std::vector<object_id> members = member_ids(master);
    if ((instance->app_flags & APP_ATTRIBUTES) != 0 && !members.empty()) members.pop_back();
    for (object_id mid : members) {
        object_header* e = nullptr;
        if (obj_get(mid, &e) != 0) return false;
        if (skipped_lineset(e)) continue;
        const bool nested = e->type == KIND_SYMBOL || e->type == KIND_GROUP;
        if (nested && all_levels) {
            if (expand_instance_2d(mid, is_group, 1) != 0) return false;
            continue;
        }
        if (is_group == 0 && (e->type == KIND_GROUP || e->type == KIND_AUX)) {
            if (!point_at_ordinary(mid, false) || obj_get(mid, &e) != 0) return false;
        }
        const object_id n = copy_placed_2d(e);
        if (n == kNoMasterId) return false;
        if (select) add_to_selection(n);
    }
    return true;
}

// A copied 3D instance member: its insertion point through the stack top, its scales and
// angles composed with the expanded instance's, its box measured again.
bool place_nested_3d(object_id n, const double outer[6]) {
    object_header* r = nullptr;
    if (obj_lookup(n, &r) != 0 || r->bytecn < kObjHeaderBytes + 48) return false;
    const int32_t in[3] = {r->pos_x, r->pos_y, r->pos_z};
    int32_t out[3];
    xf3_transform_point(in, out);
    uint8_t* d = obj_data(r);
    double v[6];
    std::memcpy(v, d, sizeof v);
    geo_scale_rotate_points_3d(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], outer[0], outer[1], outer[2], outer[3],
                               outer[4], outer[5]);
    std::memcpy(d, v, sizeof v);
    r->pos_x = out[0], r->pos_y = out[1], r->pos_z = out[2];
    obj_mark_modified(r);
    double top[4][3];
    const bool popped = xf3_stack_pop_matrix(top) == 0;
    const int16_t nesting = ctx_xf_nesting();
    const int16_t expanding = app->xf_expanding;
    ctx_set_xf_nesting(0);
    app->xf_expanding = 0;
    const int rc = obj_recalc_extents(n);
    ctx_set_xf_nesting(nesting);
    app->xf_expanding = expanding;
    if (popped) xf3_stack_push_matrix(top);
    return rc == 0;
}

bool expand_members_3d(object_id master, const double outer[6], int is_group, int all_levels) {
    const std::vector<object_id> members = member_ids(master);
    for (object_id mid : members) {
        object_header* e = nullptr;
        if (obj_get(mid, &e) != 0) return false;
        if (skipped_lineset(e)) continue;
        const bool nested = e->type == KIND_SYMBOL_3D || e->type == KIND_GROUP_3D;
        if (nested && all_levels) {
            if (expand_instance_3d(mid, is_group, 1) != 0) return false;
            continue;
        }
        if (is_group == 0 && (e->type == KIND_GROUP_3D || e->type == KIND_AUX_3D)) {
            if (!point_at_ordinary(mid, true) || obj_get(mid, &e) != 0) return false;
        }
        const bool instance = nested || e->type == KIND_AUX_3D;
        const object_id n = copy_record(record_copy(e), PAGE_LAYER_3D);
        if (n == kNoMasterId) return false;
        if (instance) {
            if (!place_nested_3d(n, outer)) return false;
        } else {
            object_header* r = nullptr;
            if (obj_lookup(n, &r) != 0 || obj_record_expand_3d(r) != 0) return false;
        }
    }
    return true;
}

// The part shared by both dimensions: the outermost call keeps the marks of what was
// made, rolls back on failure and logs on success.
template <typename Body>
int run_level(object_id id, bool three_d, Body body) {
    const bool outermost = g_x.depth == 0;
    const size_t made_from = g_x.made.size(), repointed_from = g_x.repointed.size();
    if (outermost) g_x.select = !three_d && is_texture_command();
    ++g_x.depth;
    ctx_set_xf_nesting(static_cast<int16_t>(ctx_xf_nesting() + 1));
    app->xf_expanding = 1;
    const bool ok = body();
    ctx_set_xf_nesting(static_cast<int16_t>(ctx_xf_nesting() - 1));
    --g_x.depth;
    if (!outermost) return ok ? 0 : kFail;
    app->xf_expanding = 0;
    const std::vector<object_id> made(g_x.made.begin() + static_cast<long>(made_from), g_x.made.end());
    if (!ok) {
        roll_back(made_from, repointed_from);
        if (three_d)
            xf3_stack_init();
        else
            xf2_stack_init();
        ctx_set_xf_nesting(0);
        // Marks of masters copied and removed again must not answer from the table.
        g_x.counter = 0;
        g_x.table.clear();
        return kFail;
    }
    log_done(made_from, repointed_from);
    g_x.made.clear();
    g_x.repointed.clear();
    if (three_d) {
        draw_obj_3d_by_id(id, 0);
        obj_set_flag(id, OBJ_DELETED, 1);
        for (object_id m : made) {
            object_header* r = nullptr;
            if (obj_lookup(m, &r) == 0 && r->page_kind == PAGE_LAYER_3D) draw_obj_3d_by_id(m, -1);
        }
    } else {
        if (!g_x.select) draw_obj_2d_by_id(id, 0);
        obj_set_flag(id, OBJ_DELETED, 1);
        for (object_id m : made) {
            object_header* r = nullptr;
            if (obj_lookup(m, &r) == 0 && r->page_kind == PAGE_LAYER) draw_obj_2d_by_id(m, -1);
        }
    }
    return 0;
}

}  // namespace

void expand_reset() {
    g_x.counter = 0;
    g_x.table.clear();
    g_x.refused_turn = false;
}

int expand_instance_2d(object_id id, int is_group, int all_levels) {
    object_header* inst = nullptr;
    if (obj_get(id, &inst) != 0) return kFail;
    const std::vector<uint8_t> saved = record_copy(inst);
    const object_header* i = head(saved);
    const object_id master = instance_master(i);
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0 || i->bytecn < kObjHeaderBytes + 52) return kFail;
    const uint8_t* d = saved.data() + kObjHeaderBytes;
    const xform2d_placement p{f64_at(d), f64_at(d + 8), f64_at(d + 24), i->pos_x, i->pos_y};
    return run_level(id, false, [&] {
        if (xf2_stack_push_instance(&p) != 0) return false;
        if (!curves_take_placement(master)) {
            xf2_stack_pop();
            g_x.refused_turn = true;
            return false;
        }
        const bool ok = expand_members_2d(i, master, is_group, all_levels, g_x.select);
        xf2_stack_pop();
        return ok;
    });
}

int expand_instance_3d(object_id id, int is_group, int all_levels) {
    object_header* inst = nullptr;
    if (obj_get(id, &inst) != 0) return kFail;
    if (inst->type != KIND_SYMBOL_3D && inst->type != KIND_GROUP_3D) {
        draw_obj_3d_by_id(id, -1);
        return 0;
    }
    const std::vector<uint8_t> saved = record_copy(inst);
    const object_header* i = head(saved);
    const object_id master = instance_master(i);
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0 || i->bytecn < kObjHeaderBytes + 52) return kFail;
    double outer[6];
    std::memcpy(outer, saved.data() + kObjHeaderBytes, sizeof outer);
    const xform3d_placement p{outer[0], outer[1], outer[2], outer[3], outer[4], outer[5], i->pos_x, i->pos_y, i->pos_z};
    return run_level(id, true, [&] {
        if (xf3_stack_push_instance(&p) != 0) return false;
        const bool ok = expand_members_3d(master, outer, is_group, all_levels);
        xf3_stack_pop();
        return ok;
    });
}

object_id group_master_to_top(const object_header* instance) {
    return master_to_top(instance, PAGE_GROUPS, KIND_GROUP, 0);
}

object_id group3_master_to_top(const object_header* instance) {
    return master_to_top(instance, PAGE_GROUPS_3D, KIND_GROUP_3D, 0);
}

int sym3_can_expand(object_id id) {
    object_header* inst = nullptr;
    if (obj_get(id, &inst) != 0 || inst->bytecn < kObjHeaderBytes + 52) return kFail;
    double v[6];
    std::memcpy(v, obj_data(inst), sizeof v);
    const object_id master = instance_master(inst);
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0) return kFail;
    const bool turned = v[3] != 0.0 || v[4] != 0.0 || v[5] != 0.0;
    if (turned && v[0] != v[1]) return kFail;
    if (v[1] != v[2]) return kFail;
    for (object_id mid : member_ids(master)) {
        object_header* e = nullptr;
        if (obj_get(mid, &e) != 0) continue;
        if (e->type != KIND_SYMBOL_3D && e->type != KIND_GROUP_3D) continue;
        if (e->bytecn < kObjHeaderBytes + 48) return kFail;
        double w[6];
        std::memcpy(w, obj_data(e), sizeof w);
        const bool equal = w[0] == w[1] && w[1] == w[2];
        const bool inner_turned = w[3] != 0.0 || w[4] != 0.0 || w[5] != 0.0;
        if (!equal && (turned || inner_turned)) return kFail;
    }
    return 0;
}

namespace {

// Explodes one instance by its kind: 0, or -99 (a 3D instance that may not be exploded
// is drawn again in its own colour).
int expand_one(object_id id, int16_t level) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return kFail;
    switch (h->type) {
        case KIND_SYMBOL: return expand_instance_2d(id, 0, level);
        case KIND_GROUP: return expand_instance_2d(id, 1, level);
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
            if (level == 0 && sym3_can_expand(id) != 0) {
                draw_obj_3d_by_id(id, -1);
                return kFail;
            }
            return expand_instance_3d(id, h->type == KIND_GROUP_3D ? 1 : 0, level);
        default: return kFail;
    }
}

// Whether the kinds argument of KroObjExpand chooses an object kind.
bool chosen(int16_t kinds, int16_t type) {
    switch (kinds) {
        case 4: return type == KIND_SYMBOL;
        case 5: return type == KIND_SYMBOL_3D;
        case 6: return type == KIND_GROUP;
        case 7: return type == KIND_GROUP_3D;
        case 8: return type == KIND_SYMBOL || type == KIND_SYMBOL_3D;
        case 9: return type == KIND_GROUP || type == KIND_GROUP_3D;
        case 10: return type == KIND_SYMBOL || type == KIND_GROUP;
        case 11: return type == KIND_SYMBOL_3D || type == KIND_GROUP_3D;
        default: return false;
    }
}

const char* kinds_text(int16_t kinds) {
    static const char* const names[] = {"KRO_2D_SYMBOL", "KRO_3D_SYMBOL", "KRO_2D_GROUP", "KRO_3D_GROUP",
                                        "KRO_ANY_SYMBOL", "KRO_ANY_GROUP", "KRO_2D_OBJECT", "KRO_3D_OBJECT"};
    return kinds >= 4 && kinds <= 11 ? names[kinds - 4] : "";
}

}  // namespace

extern "C" {

int16_t KroEditExpand(int32_t id, int16_t level) {
    object_header* h = nullptr;
    if ((level != 0 && level != 1) || obj_get(id, &h) != 0) return static_cast<int16_t>(KRO_ERROR);
    const int16_t type = h->type;
    expand_reset();
    undo_begin_group();
    const int rc = expand_one(id, level);
    undo_end_group();
    if (rc != 0) return static_cast<int16_t>(KRO_ERROR);
    // The kind goes into a comment line and the level into the call, which takes the
    // object and the level only.
    const char* kind = type == KIND_SYMBOL ? "KRO_SYMBOL" : type == KIND_GROUP ? "KRO_GROUP"
                       : type == KIND_SYMBOL_3D ? "KRO_3DSYMBOL" : "KRO_3DGROUP";
    api_record_call(12202, 12203, 263, {kind, level == 0 ? "KRO_TOP_LEVEL" : "KRO_ALL_LEVELS"});
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroObjExpand(osl* list, int16_t kinds, int16_t level) {
    osl* l = list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr);
    if (l == nullptr) return static_cast<int16_t>(KRO_ERROR);
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (level != 0 && level != 1) {
        osl_clear(l);
        SetCursor(old);
        return static_cast<int16_t>(KRO_ERROR);
    }
    std::vector<int32_t> ids;
    osl_scan_reset(l);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(l, &id, &vcount) == 0)
        if (vcount == 0) ids.push_back(id);
    int16_t result = static_cast<int16_t>(KRO_ERROR);
    // One table for the whole list: a nested master is copied once however many
    // instances of its symbol are expanded.
    expand_reset();
    undo_begin_group();
    for (int32_t e : ids) {
        object_header* h = nullptr;
        if (obj_get(e, &h) != 0) {
            result = static_cast<int16_t>(KRO_ERROR);
            break;
        }
        if (!chosen(kinds, h->type)) continue;
        if (expand_one(e, level) != 0) {
            result = static_cast<int16_t>(KRO_ERROR);
            break;
        }
        result = static_cast<int16_t>(KRO_OK);
    }
    undo_end_group();
    if (result == KRO_OK && macro_rec.recording) {
        const std::string format = get_macro_string(510);
        const std::string level_text = get_macro_string(level == 0 ? 4 : 5);
        char line[200];
        std::snprintf(line, sizeof line, format.c_str(), kinds_text(kinds), level_text.c_str());
        macro_write_line(line);
    }
    osl_clear(l);
    SetCursor(old);
    return result;
}

}  // extern "C"

namespace {

// Asks once (message 7003) before instances of `type` that carry text attributes or a
// database record lose them to the expansion: false when the user says No.
bool attributes_may_go(osl* list, int16_t type) {
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0) {
        object_header* h = nullptr;
        if (vcount != 0 || obj_get(id, &h) != 0 || h->type != type) continue;
        if ((h->app_flags & (APP_ATTRIBUTES | APP_DB_KEY)) != 0) return yes_no_box(get_string(7003), 1) != 0;
    }
    return true;
}

int32_t expand_cmd(int16_t id, int16_t kind, bool three_d) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return -99;
    osl* list = cur_krd->selection;
    osl_drop_locked(list);
    const bool top = three_d ? id == 2065 || id == 2069 : id == 1110 || id == 1114;
    if (kind == 4 || kind == 5) {
        const int16_t g1 = three_d ? KIND_SYMBOL_3D : KIND_SYMBOL, g2 = three_d ? KIND_GROUP_3D : KIND_GROUP;
        if (!attributes_may_go(list, g1) || !attributes_may_go(list, g2)) return 0;
    }
    if (KroObjExpand(list, kind, static_cast<int16_t>(top ? 0 : 1)) != KRO_OK)
        error_box(get_string(g_x.refused_turn ? 3166 : 3154));
    return 0;
}

}  // namespace

int32_t sym_expand_cmd(int16_t id, int16_t kind) { return expand_cmd(id, kind, false); }

int32_t sym3_expand_cmd(int16_t id, int16_t kind) { return expand_cmd(id, kind, true); }
