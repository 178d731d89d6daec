// The drawing check and the purge marks: two passes over the whole drawing.
//
// The check looks for records the store cannot find again by their own id and for
// instances whose definition is missing or broken, asks the user once what to do with
// them, repairs pen values out of range and removes what the user agreed to delete.
// Records that cannot be found by their id are removed by their place in the page, since
// no id leads to them.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "kro_records.h"
#include "store/osl_interface.h"
#include "win32.h"
#include "core/drawing_records.h"
#include "core/wait_cursor.h"
#include "core/settings_ini.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "store/purge.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/symbol_masters.h"
#include "zrd/drawing_files.h"
#include "store/store.h"
#include "store/store_internal.h"
#include "store/object_header.h"
#include "store/objid.h"

namespace {

constexpr int kMaxWeight = 128;
constexpr int kMaxStyle = 15;
constexpr int kMaxColour = 255;

// A record's place in its page.
struct record_place {
    int page;
    int offset;
    object_id id;
    bool operator<(const record_place& o) const { return page != o.page ? page < o.page : offset < o.offset; }
};

struct check_state {
    bool asked = false;
    bool delete_answer = false;
    osl* list = nullptr;
    std::set<record_place> unfound;  // records whose own id does not lead to them
    std::vector<object_id> masters_open;  // the definitions being checked, outermost first
};
check_state g_check;


// The one question of a check; later bad objects follow its answer.
int bad_object() {
    if (!g_check.asked) {
        g_check.asked = true;
        g_check.delete_answer = yes_no_box(get_string(1555), 0) != 0;
    }
    return g_check.delete_answer ? kCheckDelete : kCheckStop;
}

void collect(object_id id) {
    const KRO_OSL_OBJECT item{id, 0, 0};
    if (g_check.list != nullptr) osl_add(g_check.list, &item, 1);
}

// Removes what the user agreed to delete: records without a usable id by their place
// (last in each page first, so the places of the others stay right), then the rest by id.
void remove_collected() {
    for (auto it = g_check.unfound.rbegin(); it != g_check.unfound.rend(); ++it) {
        page_entry* pe = page_get(it->page, nullptr, nullptr);
        if (pe == nullptr || it->offset + kObjHeaderBytes > pe->used) continue;
        auto* h = reinterpret_cast<object_header*>(pe->buffer + it->offset);
        if (h->segid != it->id) continue;
        page_cut_record(pe, pe->buffer + it->offset);
        page_index_update(cur_krd, it->page);
    }
    std::vector<object_id> ids;
    int32_t id;
    int16_t vertices;
    osl_scan_reset(g_check.list);
    while (osl_scan_next(g_check.list, &id, &vertices) == 0) ids.push_back(id);
    for (object_id each : ids) {
        object_header* h = nullptr;
        if (obj_locate(each, &h) == 0) obj_remove(each);
    }
    if (!g_check.unfound.empty() || !ids.empty()) obj_mark_modified(nullptr);
}

}  // namespace

int obj_check_one(object_id id) {
    object_header* h = nullptr;
    if (obj_locate(id, &h) != 0) return bad_object();
    if (kind_names_master(h->type)) return obj_check_instance(h);
    bool repaired = false;
    if (h->weight < 0 || h->weight > kMaxWeight) h->weight = 1, repaired = true;
    if (h->style < 0 || h->style > kMaxStyle) h->style = 0, repaired = true;
    if (h->color < 0 || h->color > kMaxColour) h->color = 1, repaired = true;
    if (repaired) obj_mark_modified(h);
    return 0;
}

int obj_check_instance(object_header* record) {
    const object_id master_id = instance_named_definition(record);
    // An instance whose symbol file could not be loaded is not damaged: it stays, shown as
    // its box, and the reload has told the person which symbols are missing.
    if (master_id == kNoMasterId && (record->type == KIND_SYMBOL || record->type == KIND_SYMBOL_3D)) return 0;
    object_header* master = nullptr;
    if (master_id == 0 || obj_locate(master_id, &master) != 0) return bad_object();
    // A definition that contains itself, at any depth, is broken.
    if (std::find(g_check.masters_open.begin(), g_check.masters_open.end(), master_id) != g_check.masters_open.end())
        return bad_object();
    const int32_t* list = nullptr;
    const int count = obj_member_list(master, &list);
    const std::vector<object_id> members(list, list + count);  // checking may move records
    g_check.masters_open.push_back(master_id);
    int result = 0;
    bool bad_member = false;
    for (object_id member : members) {
        result = obj_check_one(member);
        if (result == kCheckStop) break;
        if (result == kCheckDelete) bad_member = true;
    }
    g_check.masters_open.pop_back();
    if (result == kCheckStop) return kCheckStop;
    if (bad_member) {
        for (object_id member : members) collect(member);
        collect(master_id);
    }
    return result;
}

int drawing_check_objects() {
    g_check = check_state{};
    g_check.list = KroCreateLocalOsl(-3, nullptr, 0);
    if (g_check.list == nullptr) {
        error_box(get_string(7118));
        return -98;
    }
    osl_clear(g_check.list);
    cursor_wait_begin();
    const int16_t mode = app->mode_3d;
    walk_filter_all(1);
    bool stopped = false;
    for (int16_t pass = 0; pass < 2 && !stopped; ++pass) {
        app->mode_3d = pass;
        app->walk_restart = 1;
        object_header* record = nullptr;
        while (obj_walk_next_by_layer(&record, 0) == 0) {
            const object_id id = record->segid;
            const int result = obj_check_one(id);
            if (result == kCheckStop) {
                stopped = true;
                break;
            }
            if (result != kCheckDelete) continue;
            object_header* found = nullptr;
            if (obj_locate(id, &found) == 0) {
                collect(id);
                continue;
            }
            // Nothing has moved since the walk handed the record out: its place is known.
            const auto* at = reinterpret_cast<uint8_t*>(record);
            const int page = page_of_record(at);
            if (page >= 0) g_check.unfound.insert(record_place{page, static_cast<int>(at - cur_krd->pages[page].buffer), id});
        }
    }
    walk_filter_all(0);
    app->mode_3d = mode;
    cursor_wait_end();
    if (!stopped) remove_collected();
    KroFreeLocalOsl(g_check.list);
    g_check = check_state{};
    return stopped ? -98 : 0;
}

