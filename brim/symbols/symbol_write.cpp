// Writing symbol library files and making groups in the drawing.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "kr/files.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_internal.h"

namespace {

// One file being written: its handle and the marks given to the nested masters so far.
struct sym_writer {
    int32_t file;
    const sym_dims* dims;
    // Master id to the mark it was given. A master is written in full only the first time; a later
    // instance stores just the mark.
    std::unordered_map<object_id, int16_t> marks;
    // The last mark given, and so the number of different masters in the file.
    int16_t counter = 0;
    bool put(const void* bytes, size_t n) {
        return file_write(file, bytes, static_cast<uint32_t>(n)) == static_cast<int32_t>(n);
    }
    bool put16(int16_t v) { return put(&v, 2); }
};

// The master an instance uses, written after it (mode 7: nested group masters follow
// their instances; mode 1 also symbol masters, for the clipboard; 3D always groups).
int write_master_of(sym_writer* w, const object_header* instance, int mode, int depth) {
    // The first word written tells what follows: 0 and a mark for a master already in the file, -1
    // and an aux block for an aux master, otherwise the member count, the master's head with its
    // name area, and the member records. With two instances of one group, the first writes it with
    // mark 1 and the second writes only the words 0 and 1.
    const object_id master_id = instance_master(instance);
    object_header* master = nullptr;
    if (depth > kSymMaxNesting || obj_get(master_id, &master) != 0) return -99;
    if (auto it = w->marks.find(master_id); it != w->marks.end()) return w->put16(0) && w->put16(it->second) ? 0 : -99;
    if (w->counter == INT16_MAX) return -99;
    const int16_t mark = ++w->counter;
    // The mark is recorded before the members are written, so a master met again inside itself
    // becomes a back reference and the recursion ends.
    w->marks[master_id] = mark;
    if (instance->type == KIND_AUX || instance->type == KIND_AUX_3D)
        return w->put16(-1) && aux_write_block(w->file, master_id, master) == 0 ? 0 : -99;
    master_view v;
    if (!master_of(master, &v)) return -99;
    // The head is copied so that the mark replaces its first word in the file only, not in the
    // drawing's master.
    std::vector<uint8_t> head(obj_data(master), obj_data(master) + kSymMasterHeadBytes + v.name_area);
    std::memcpy(head.data(), &mark, 2);
    if (!w->put16(v.count) || !w->put(head.data(), head.size())) return -99;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(master, &ids);
    std::vector<object_id> members(static_cast<size_t>(n));
    if (n > 0) std::memcpy(members.data(), ids, 4 * static_cast<size_t>(n));
    const sym_dims& d = *w->dims;
    for (object_id id : members) {
        object_header* m = nullptr;
        if (obj_get(id, &m) != 0) return -99;
        const std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(m), reinterpret_cast<uint8_t*>(m) + m->bytecn);
        if (!w->put(rec.data(), rec.size())) return -99;
        const auto* h = reinterpret_cast<const object_header*>(rec.data());
        // 3D members of nested masters carry a copy of their layer word.
        if (d.dims == 3 && !w->put16(h->layer)) return -99;
        // Aux masters follow their instance in every mode. In 2D, mode 0 leaves nested group
        // masters out and modes 7 and 1 write them; symbol masters need mode 1.
        const bool follows = h->type == d.aux_kind || (h->type == d.group_kind && (mode == 7 || mode == 1 || d.dims == 3)) ||
                             (h->type == d.symbol_kind && mode == 1);
        if (follows && write_master_of(w, h, mode, depth + 1) != 0) return -99;
    }
    return 0;
}

// Writes the text header, a word for the number of nested masters, the object count, four head
// words and then the records, each group or aux instance followed directly by its master. A symbol
// instance is written without its master.
int write_objects(sym_writer* w, const std::vector<object_id>& objects, const int32_t base[3]) {
    const sym_dims& d = *w->dims;
    char header[48];
    // snprintf answers the full length the text needs, so a points_per_unit of 8 digits in its
    // 7-character field makes n one too large, and the file is refused before anything is written.
    const int n = std::snprintf(header, sizeof header, "%s 20.0 %4hd %7ld %2hd \r\n\x1a", d.tag,
                                static_cast<short>(kSymHeaderBytes), static_cast<long>(cur_settings->points_per_unit),
                                static_cast<short>(cur_settings->unit_type));
    if (n != kSymHeaderBytes) return -99;  // a unit too large for its field
    const int16_t count = static_cast<int16_t>(objects.size());
    const int16_t head[4] = {0, 0, 0, count};
    if (!w->put(header, kSymHeaderBytes) || !w->put16(0) || !w->put16(count) || !w->put(head, sizeof head)) return -99;
    for (object_id id : objects) {
        object_header* r = nullptr;
        if (obj_get(id, &r) != 0) return -99;
        // The move is done on a copy, so the drawing keeps its objects where they are: with base x
        // 100, an object at x 130 is stored at 30.
        std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(r), reinterpret_cast<uint8_t*>(r) + r->bytecn);
        auto* h = reinterpret_cast<object_header*>(rec.data());
        sym_record_move(h, -base[0], -base[1], d.dims == 3 ? -base[2] : 0);
        if (!w->put(rec.data(), rec.size())) return -99;
        if ((h->type == d.group_kind || h->type == d.aux_kind) &&
            write_master_of(w, h, d.dims == 2 && h->type == d.group_kind ? 7 : 0, 1) != 0)
            return -99;
    }
    // The number of masters is known only now, so the 0 written after the header is overwritten in
    // place. This has to stay the last write, because it leaves the file position near the start.
    if (w->counter != 0) {
        if (file_seek(w->file, kSymHeaderBytes, 0) != static_cast<uint32_t>(kSymHeaderBytes) || !w->put16(w->counter))
            return -99;
    }
    return 0;
}

// Checks its input before a file is opened. A null or empty folder gives the name alone as the
// path, and a path too long for the buffer is refused instead of cut.
int16_t make_file(const sym_dims& d, const std::vector<object_id>& objects, const int32_t base[3], const char* folder,
                  const char* name) {
    if (cur_settings == nullptr || name == nullptr || objects.empty() ||
        static_cast<int>(objects.size()) > group_max_members())
        return -99;
    char path[kPathSize];
    if (std::snprintf(path, sizeof path, "%s%s%s", folder ? folder : "", folder && folder[0] ? "\\" : "", name) >=
        static_cast<int>(sizeof path))
        return -99;
    // A new file beside the old one, renamed over it only when it is whole.
    HANDLE h = kr::rewrite_begin(path);
    if (h == INVALID_HANDLE_VALUE) return -99;
    sym_writer w{static_cast<int32_t>(h.v), &d, {}, 0};
    if (write_objects(&w, objects, base) != 0) {
        CloseHandle(h);
        return -99;
    }
    return kr::rewrite_commit(h) ? 0 : -99;
}

// Copies the objects, moved by -base, to the group page as members of a new master and answers its
// id. The originals stay in the drawing, and no instance of the group is made here. A failure
// removes the copies and the master again, shows a message and gives kNoMasterId.
object_id group_make(const sym_dims& d, const std::vector<object_id>& objects, const int32_t base[3]) {
    auto fail = [](object_id master, const std::vector<object_id>& made) {
        for (object_id id : made) obj_remove(id);
        if (master > 0) obj_remove(master);
        char text[120];
        const std::string first = get_string(3000);  // the table hands out one buffer
        std::snprintf(text, sizeof text, "%s%s", first.c_str(), get_string(3150));
        error_box(text);
        return kNoMasterId;
    };
    if (cur_krd == nullptr || objects.empty() || static_cast<int>(objects.size()) > group_max_members())
        return fail(0, {});
    // The master first, with a placeholder per member, so that no second slot is open
    // while the members are copied.
    app->current_point[0] = app->current_point[1] = app->current_point[2] = 0;
    int32_t t;
    if (obj_begin_checked(KIND_MASTER, 0, d.group_page, &t) != 0) return fail(0, {});
    const int16_t head[4] = {0, 0, 0, static_cast<int16_t>(objects.size())};
    bool ok = obj_append_data(t, head, sizeof head) == 0;
    const int32_t none = kNoMasterId;
    // Reserves 4 bytes per member now, so that each id can later be written in place without
    // growing the record.
    for (size_t i = 0; ok && i < objects.size(); ++i) ok = obj_append_data(t, &none, 4) == 0;
    object_id master = 0;
    if (!ok || obj_end_and_draw(t, &master, 1, 0) != 0) {
        obj_end(t, 0, 0, 0);
        return fail(0, {});
    }
    std::vector<object_id> made;
    for (size_t i = 0; i < objects.size(); ++i) {
        object_header* r = nullptr;
        if (obj_get(objects[i], &r) != 0) return fail(master, made);
        std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(r), reinterpret_cast<uint8_t*>(r) + r->bytecn);
        auto* src = reinterpret_cast<object_header*>(rec.data());
        sym_record_move(src, -base[0], -base[1], d.dims == 3 ? -base[2] : 0);
        // obj_begin_checked takes no position, so the member's moved point is handed over in
        // app->current_point.
        app->current_point[0] = src->pos_x;
        app->current_point[1] = src->pos_y;
        app->current_point[2] = src->pos_z;
        if (obj_begin_checked(src->type, src->layer, d.group_page, &t) != 0) return fail(master, made);
        const int data = src->bytecn - kObjHeaderBytes;
        object_id id = 0;
        if ((data > 0 && obj_append_data(t, obj_data(src), data) != 0) || obj_end_and_draw(t, &id, 1, 0) != 0) {
            obj_end(t, 0, 0, 0);
            return fail(master, made);
        }
        // Listed as soon as it exists, so that a failure in the steps below removes it too.
        made.push_back(id);
        object_header* copy = nullptr;
        if (obj_locate(id, &copy) != 0) return fail(master, made);
        obj_copy_props(copy, src);
        copy->attr_segid = 0;  // the linked object stays with the original
        undo_log_create(id);
        object_header* m = nullptr;
        if (obj_locate(master, &m) != 0) return fail(master, made);
        // Entry i lies right after the head, because this master was made without a name area:
        // member 2 goes 8 bytes past the head. The master is located again for each member, so no
        // pointer to it is kept while objects are created.
        std::memcpy(obj_data(m) + kSymMasterHeadBytes + 4 * i, &id, 4);
    }
    if (cur_settings->symbols_exist == 0) cur_settings->symbols_exist = 1;
    undo_log_create(master);
    return master;
}

}  // namespace

int16_t sym_make_file(const std::vector<object_id>& objects, int32_t base_x, int32_t base_y, const char* folder,
                      const char* name) {
    const int32_t base[3] = {base_x, base_y, 0};
    return make_file(kSymDims2, objects, base, folder, name);
}

int16_t sym3_make_file(const std::vector<object_id>& objects, const int32_t base[3], const char* folder,
                       const char* name) {
    return make_file(kSymDims3, objects, base, folder, name);
}

object_id grp_make(const std::vector<object_id>& objects, int32_t base_x, int32_t base_y) {
    const int32_t base[3] = {base_x, base_y, 0};
    return group_make(kSymDims2, objects, base);
}

object_id grp3_make(const std::vector<object_id>& objects, const int32_t base[3]) {
    return group_make(kSymDims3, objects, base);
}

// Takes the dimension from the master's page and writes its members as a library file. Symbol
// masters do not go into that file, so `nested` receives the masters used by the symbol instances
// among the members. A master with no members is refused by make_file.
int16_t sym_export_file(object_id master_id, const char* folder, const char* name, std::vector<object_id>* nested) {
    object_header* master = nullptr;
    if (cur_krd == nullptr || obj_get(master_id, &master) != 0 || master->type != KIND_MASTER) return -99;
    const bool three_d = master->page_kind == PAGE_SYMBOLS_3D || master->page_kind == PAGE_GROUPS_3D ||
                         master->page_kind == PAGE_SYMBOL_GROUPS_3D;
    const sym_dims& d = three_d ? kSymDims3 : kSymDims2;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(master, &ids);
    const std::vector<object_id> members(ids, ids + n);
    // The members are stored relative to the master's origin already.
    const int32_t origin[3] = {0, 0, 0};
    if (make_file(d, members, origin, folder, name) != 0) return -99;
    if (nested != nullptr) {
        for (object_id id : members) {
            object_header* m = nullptr;
            if (obj_get(id, &m) != 0 || m->type != d.symbol_kind) continue;
            const object_id used = instance_master(m);
            bool known = false;
            // The list is not cleared first, so ids already in it count as known and towards the
            // limit. Three instances of one symbol add a single entry.
            for (object_id e : *nested) known = known || e == used;
            if (!known && nested->size() < static_cast<size_t>(kSymExportNestedMax)) nested->push_back(used);
        }
    }
    return 0;
}
