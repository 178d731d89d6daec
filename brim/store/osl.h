// Object selection lists: the one container for the objects an operation works on.
//
// A list holds whole objects and, for line sets, single vertices: an entry with vertex
// numbers stands for those vertices, an entry without them for the whole object. Entry
// slots are never compacted (a scan runs in slot order); both arrays grow by 1000.
// Every drawing owns one list, its current selection, and a copy of the selection as it
// was before its last change; private lists are registered with the drawing so that
// they follow objects that the store renumbers, changes or removes.
//
// Results: 0 success, -99 failure, unless a function says otherwise.
#pragma once
#include <cstdint>

#include "core/notice.h"

#include "kro_records.h"

inline constexpr int32_t kOslFree = -990;      // the id of a free entry slot
inline constexpr int32_t kOslGrowStep = 1000;
inline constexpr int32_t kOslHighlighted = 0x200;

struct osl_entry {
    int32_t id;      // kOslFree for a free slot
    int32_t vcount;  // selected vertices; 0 = the whole object
    int32_t start;   // the entry's run in the vertex array (while vcount > 0)
};
static_assert(sizeof(osl_entry) == 12);

struct osl_index;  // the list's lookup by object id and its first-free-slot mark

struct osl {
    int32_t flags;        // kOslHighlighted: drawn again after a full redraw
    int32_t count;        // used entries
    int32_t scan_slot;    // next slot the scan looks at
    int32_t scan_count;   // entries the scan has returned
    int32_t capacity;     // entry slots
    int32_t free;         // free entry slots
    int32_t scan_limit;   // the count when the scan was reset
    int32_t vused;        // vertex slots in use
    int32_t vcapacity;    // vertex slots
    int32_t run_length;   // vertex count of the entry the scan returned last
    int32_t run_pos;      // next position in that run
    int32_t run_start;    // that run's index in the vertex array; -1 when none
    int16_t* vertices;
    osl_entry* entries;
    osl_index* index;     // owned by the list; rebuilt when the entries changed behind it
};

// A notification routine of a registered list: event, list, two object ids.
typedef int32_t (*osl_callback)(int32_t event, osl* list, int32_t id1, int32_t id2);

// Notification events.
enum osl_event : int32_t {
    OSL_EVENT_SAVE = 2,
    OSL_EVENT_DISCARD = 4,
    OSL_EVENT_REDRAWN = 8,
    OSL_EVENT_REMOVED = 64,
    OSL_EVENT_CHANGED = 128,
    OSL_EVENT_REPLACED = 256,
};

struct osl_reg_node {
    osl* list;
    int16_t colour;        // 1..255 or -1..-4
    osl_callback callback;
    int16_t flags;         // the events the callback receives
    osl_reg_node* next;
    osl_reg_node* prev;    // so that a registration leaves the chain without a walk
};

// A new empty list (1000 entries, 1000 vertex numbers); NULL when memory fails.
osl* osl_new(int32_t flags);
// A new empty list with room for `capacity` entries and vertex numbers, for lists that
// are known to stay small (an associative object's references); it grows as any list.
osl* osl_new_sized(int32_t flags, int32_t capacity);
void osl_delete(osl* list);
// Registers a private list with the current drawing, newest first; NULL when memory
// fails. A colour outside 1..255 and -1..-4 is kept as -3.
osl_reg_node* osl_register(osl* list, int colour, osl_callback callback, int flags);
// Unlinks a list's registration; -99 when it is not registered.
int osl_unregister(osl* list);
// Whether a list is registered with the current drawing.
bool osl_is_registered(const osl* list);

// 1 present, 45 the object has an entry with vertices but not this vertex, 0 absent.
int osl_find(const osl* list, int32_t id, int16_t vertex);
int osl_add(osl* list, const KRO_OSL_OBJECT* item, int16_t duplicate_check);
int osl_add_fixed(osl* list, const KRO_OSL_OBJECT* item, int16_t duplicate_check);
int osl_remove(osl* list, const KRO_OSL_OBJECT* item);
int osl_clear(osl* list);
int osl_scan_reset(osl* list);
int osl_scan_next(osl* list, int32_t* id, int16_t* vcount);

// Keeps a list's scan position while it is alive and puts it back when it goes, around an
// operation that scans a list its caller may be scanning.
struct osl_scan_keep {
    osl* list;
    int32_t scan_slot, scan_count, scan_limit, run_length, run_pos, run_start;
    explicit osl_scan_keep(osl* l)
        : list(l), scan_slot(l->scan_slot), scan_count(l->scan_count), scan_limit(l->scan_limit),
          run_length(l->run_length), run_pos(l->run_pos), run_start(l->run_start) {}
    ~osl_scan_keep() {
        list->scan_slot = scan_slot;
        list->scan_count = scan_count;
        list->scan_limit = scan_limit;
        list->run_length = run_length;
        list->run_pos = run_pos;
        list->run_start = run_start;
    }
    osl_scan_keep(const osl_scan_keep&) = delete;
    osl_scan_keep& operator=(const osl_scan_keep&) = delete;
};
int osl_vertex_reset(osl* list);
// The next vertex number of the current run; -99 after the last.
int osl_vertex_next(osl* list);
// The change notice: new_id -1 removed, equal ids changed in place, else replaced.
int osl_rename_object(int32_t old_id, int32_t new_id);
// The lists follow an object replaced by a new one, then the old one goes: removed, or
// deleted through edit_delete (the interface's delete, which logs and erases it), or
// flagged deleted.
int osl_replace_and_delete(int32_t old_id, int32_t new_id, int remove, int16_t (*edit_delete)(int32_t) = nullptr);
int osl_save_previous(const osl* list);
int osl_restore_previous(osl* list);

// A list is being freed: whatever keeps it (the selection flash) lets it go.
extern notice<const osl*> osl_list_freed;

// Runs the callbacks of the registered selection lists for event 2, 4 or 8; the result
// of the last callback. before_callback, when given, runs for each registered list first
// (after a redraw the display draws highlighted lists again there).
int osl_notify_callbacks(int event, void (*before_callback)(osl_reg_node* node) = nullptr);

// The current drawing's selection list, or null.
osl* osl_current_selection();

// Runs f(list, id, vertex count) over the list's entries (the drawing's selection for NULL),
// keeping the list's scan position; stops when f answers false. False when there is no
// list or f stopped.
template <class F>
bool osl_each_entry(osl* list, F f) {
    if (list == nullptr) list = osl_current_selection();
    if (list == nullptr) return false;
    osl_scan_keep keep(list);
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0)
        if (!f(list, id, vcount)) return false;
    return true;
}
