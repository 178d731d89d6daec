// Symbol and group masters and their instances as records of the store: the parts of a
// master body, the members it lists, placing instances and their extents, nesting. The
// library files, the commands and the dialogs are the symbols area's.
#pragma once
#include <cstdint>
#include <vector>

#include "core/notice.h"
#include "store/object_header.h"
#include "store/objid.h"

inline constexpr int kSymMasterHeadBytes = 8;
inline constexpr int kSymInstanceBytes = 64;  // scales, rotations, master id, spare, link
inline constexpr int kSymNameMax = 13;         // an 8.3 name
inline constexpr int kSymMaxNesting = 64;      // deeper files are refused, not followed
inline constexpr int32_t kNoMasterId = -990;

// The parts of a master body.
struct master_view {
    int16_t load_mark = 0;
    int16_t attr_flag = 0;
    int16_t name_area = 0;
    int16_t count = 0;
    const char* name = nullptr;  // within the record; "" when the master has no name
};
bool master_of(const object_header* master, master_view* out);
void master_set_mark(object_header* master, int16_t mark);
// The master an instance record uses (data bytes 48-51), or -990.
int32_t instance_master(const object_header* instance);

// ---- Instances ------------------------------------------------------------------------------
// Places an instance of a 2D master at (x, y): kind 7 for a group master (page kind 1000),
// 6 for a symbol master (2000), 12 for aux data (4000, 5000); on the active layer and on
// `page_kind` (0 for drawing objects). The instance id, or -990.
// The factor a new instance of `master` takes beyond its asked scale: the drawing's points
// a unit over the symbol's, when symbols follow the drawing's units (else 1).
double sym_unit_scale(const object_header* master);
object_id sym_insert_instance(object_id master, int32_t x, int32_t y, double x_scale, double y_scale, double angle,
                              int page_kind);
object_id sym3_insert_instance(object_id master, const int32_t point[3], const double scales[3],
                               const double angles[3]);
// Recomputes the extents of a 2D instance from its master's members: the bounding box of
// their boxes placed by the instance's scales, rotation and insertion point. 0, -99 when
// the master is missing.
int sym_instance_extents(object_header* instance);
// 1 for an instance with no nested instances, else 1 + the deepest nested instance.
int sym_nesting_depth(const object_header* instance);
int sym3_nesting_depth(const object_header* instance);
// Appends a member id to a master or group, growing the record by one slot when it is
// full (every instance in `instances` is pointed at the grown record, whose id goes to
// `grown` when given). 1 or 0.
int obj_add_member(std::vector<object_id>* instances, object_id master, object_id member,
                   object_id* grown = nullptr);
// 1 when the master holds an aux instance, directly or in a nested master.
int sym_master_has_aux(object_id master);
// Removes a master and every member it holds (nested masters stay: others may use them).
void sym_master_remove(object_id master);
void sym3_master_remove(object_id master);
// The member count of a master, group or nested-instance record and its member ids.
int obj_member_list(const object_header* record, const int32_t** ids);
// Moves a record's points (reference point, extents, the absolute points of arcs and
// ellipses) by (dx, dy, dz).
void sym_record_move(object_header* record, int32_t dx, int32_t dy, int32_t dz);
// The symbol name a symbol instance carries after its data ("" when it has none).
const char* sym_instance_name(const object_header* instance);
// Every instance that uses the symbol `name` (nested ones inside group masters too),
// pointed at the master `new_id` with its extents recomputed when that is not 0: the ids
// of the instances to draw again, each kept at most once.
std::vector<object_id> sym_repoint_instance_ids(const char* name, object_id new_id);

// The text attribute blocks of symbol instances are the symbols area's: the store tells
// it when an instance that has one is removed, copied or renumbered (0, or -99 when the
// block could not follow), and when every block of the drawing goes with its store.
extern notice<object_id> attributes_instance_removed;
extern notice<object_id, object_id> attributes_instance_copied;
extern question<int, object_id, object_id> attributes_instance_renumbered;
extern notice<> attributes_all_dropped;
