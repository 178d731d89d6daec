// Opening symbol library files and loading masters with their nested masters.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/aux_types.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_internal.h"
#include "zrd/zrd_convert.h"

namespace {

// Cleared when a top-level load or symlib_open starts, then written by the step that refuses the
// file. Some failures leave it empty, so the first character is tested before the text is shown.
char g_message[600];          // what symlib_open says about the last file it refused
int32_t g_back_ref = 0;       // the mark a back-reference asked for, the base added

// One top-level load: the masters of nested groups by mark, the base of the marks of
// the file being read (files opened in one load never share marks), and the one-shot
// "Cannot load" report.
struct load_state {
    std::vector<int32_t> nest_list;  // empty until the first nested group
    // Grows by the nested count of each symbol file opened. If the first file declares 3, its
    // marks use base 0 and the next file opened uses base 3, so mark 1 there becomes 4.
    int32_t nest_base = 0;
    bool report_armed = true;
    const sym_dims* dims = nullptr;
    std::vector<object_id> created;  // masters and aux data made, removed again on failure
};
// The load in progress, or null between loads. It points at a load_state on the stack of top_load,
// which puts the previous value back before it returns.
load_state* g_load = nullptr;

void set_message(int id, const char* name) {
    std::snprintf(g_message, sizeof g_message, "%s %s", get_string(id), name);
}

// All or nothing: a short file leaves both the output and the position as they were. The position
// must not pass the end of the bytes, because the subtraction is unsigned and would wrap to a huge
// remainder.
bool read_bytes(symlib_file* f, void* out, size_t n) {
    if (f->bytes.size() - f->pos < n) return false;
    std::memcpy(out, f->bytes.data() + f->pos, n);
    f->pos += n;
    return true;
}

bool read16(symlib_file* f, int16_t* v) { return read_bytes(f, v, 2); }

// A member kind a library file of these dimensions may hold.
bool member_kind_ok(int kind, const sym_dims& d) {
    if (d.dims == 2)
        return kind == KIND_LINESET || kind == KIND_CIRCLE || kind == KIND_ARC || kind == KIND_TEXT ||
               kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_NODE || kind == KIND_AUX ||
               kind == KIND_ELLIPSE;
    return kind == KIND_LINESET_3D || kind == KIND_FACE_3D || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D ||
           kind == KIND_NODE_3D || kind == KIND_AUX_3D;
}

// The next member record in the current layout (3D nested members are followed by a
// copy of their layer word) or the old one, converted. False when the file is cut short
// or the record is not one the store can hold.
bool read_member(symlib_file* f, const sym_dims& d, int nested_kind, std::vector<uint8_t>* rec) {
    const int max = obj_max_record_bytes();
    // Kind 0 is a direct member of a symbol and follows the layout of its file; 1 and 101 are
    // members of nested masters in the old and the current layout.
    const bool old = nested_kind == 1 || (nested_kind == 0 && !f->current_layout());
    if (!old) {
        if (f->bytes.size() - f->pos < static_cast<size_t>(kObjHeaderBytes)) return false;
        // The length is peeked from the record's own header before anything is consumed, and must
        // cover that header and fit the store's largest record before it sizes the buffer.
        const int len = read_i16(f->bytes.data() + f->pos + 50);
        if (len < kObjHeaderBytes || len > max) return false;
        rec->resize(static_cast<size_t>(len));
        if (!read_bytes(f, rec->data(), static_cast<size_t>(len))) return false;
        // The layer word behind the record has to be consumed even though its value is not used,
        // or the next read would start two bytes early.
        if (d.dims == 3 && nested_kind != 0) {
            int16_t layer;
            if (!read16(f, &layer)) return false;
        }
    } else {
        // An old record has a shorter or longer head by dimension, keeps its length at offset 32
        // and is followed by its layer, which the conversion needs as an argument.
        const int head = d.dims == 2 ? 56 : 72;
        if (f->bytes.size() - f->pos < static_cast<size_t>(head)) return false;
        const int len = read_i16(f->bytes.data() + f->pos + 32);
        if (len < head || len > max) return false;
        std::vector<uint8_t> raw(static_cast<size_t>(len));
        int16_t layer;
        if (!read_bytes(f, raw.data(), raw.size()) || !read16(f, &layer)) return false;
        if (layer < 1 || layer > kMaxObjectLayer) return false;
        rec->assign(static_cast<size_t>(max), 0);
        int out_len = 0;
        if (obj_convert_old_record(raw.data(), len, layer, d.sym_page, rec->data(), max, &out_len) != 0 ||
            out_len < kObjHeaderBytes || out_len > max)
            return false;
        // The buffer was sized for the largest record so that the conversion had room; it is cut
        // to the real length, and the header is made to state the same length.
        rec->resize(static_cast<size_t>(out_len));
        auto* h = reinterpret_cast<object_header*>(rec->data());
        h->bytecn = static_cast<int16_t>(out_len);
    }
    const auto* h = reinterpret_cast<const object_header*>(rec->data());
    if (!member_kind_ok(h->type, d) || h->layer < 1 || h->layer > kMaxObjectLayer) return false;
    // An instance must carry its whole fixed data: load_master writes a master id into it and
    // load_nested_symbol reads the symbol name that starts right behind it.
    if (is_instance_kind(h->type, d) && h->bytecn < kObjHeaderBytes + kSymInstanceBytes) return false;
    return true;
}

object_id load_master(symlib_file* file, int nested_kind, const char* folder, const char* name, int depth, int show);

// The master of a group or aux instance read from the file (or a back-reference to one).
object_id load_nested(symlib_file* f, int nested_kind, const char* folder, int depth) {
    // Passing the open file on makes the nested master read from the current position, so it takes
    // its bytes out of the same stream as the members around it.
    return load_master(f, nested_kind, folder, "", depth, 0);
}

// A symbol instance's own symbol, named in its data, from the same folder.
object_id load_nested_symbol(const std::vector<uint8_t>& rec, const char* folder, int depth) {
    const auto* h = reinterpret_cast<const object_header*>(rec.data());
    const char* text = reinterpret_cast<const char*>(obj_data(h)) + kSymInstanceBytes;
    const size_t room = static_cast<size_t>(h->bytecn - kObjHeaderBytes - kSymInstanceBytes);
    // The name must end inside the record, since it is used as a C string from here on. A record
    // with no bytes behind the instance data fails here too.
    if (std::memchr(text, '\0', room) == nullptr) return kNoMasterId;
    char plain[kSymNameMax + 1];
    if (!sym_plain_name(text, g_load->dims->extension, plain)) return kNoMasterId;
    // No file is passed, so load_master looks for a loaded master of that name first and opens a
    // file of its own only when there is none.
    return load_master(nullptr, 0, folder, plain, depth, 1);
}

// Makes the master record of a symbol (nested kind 0) or nested group with `slots`
// placeholder member ids, or an aux data object for count -1. The id or -990.
object_id master_create(symlib_file* f, int count, int slots, int nested_kind, const char* name, int16_t* mark) {
    const sym_dims& d = *g_load->dims;
    if (count < 0) {
        // An aux data block: its head and data are read from memory bounded by the file.
        aux_stream stream{0, 0, f->bytes.data() + f->pos, f->bytes.data() + f->bytes.size()};
        // Aux data has a layout of its own, so it is parsed straight from the bytes in memory. The
        // file position then moves to where the parser stopped, ready for the next member.
        const object_id id = aux_read_block(&stream, d.aux_typed_page);
        if (id == 0 || id == kStoreOff) return kNoMasterId;
        f->pos = static_cast<size_t>(stream.cursor - f->bytes.data());
        *mark = 0;
        g_load->created.push_back(id);
        return id;
    }
    int16_t head[4];
    if (!read_bytes(f, head, sizeof head)) return kNoMasterId;
    *mark = head[0];
    // A name area written with the head (a clipboard's nested symbol) is passed over.
    if (head[2] < 0 || head[2] > 16 || f->bytes.size() - f->pos < static_cast<size_t>(head[2])) return kNoMasterId;
    // The length of the passed-over area was checked to be 0 to 16 and within the file, so the
    // position stays inside the bytes.
    f->pos += static_cast<size_t>(head[2]);
    char area[16] = {};
    int16_t area_len = 0;
    if (nested_kind == 0) {
        const size_t n = std::min<size_t>(std::strlen(name), kSymNameMax);
        std::memcpy(area, name, n);
        // Room for the name and its terminator, rounded up to a multiple of 4 so that the member
        // ids behind it stay aligned. A name of 8 characters gives (8 + 1 + 3) / 4 * 4 = 12 bytes,
        // one of 12 gives 16.
        area_len = static_cast<int16_t>((n + 1 + 3) / 4 * 4);
    }
    const int16_t body[4] = {0, head[1], area_len, static_cast<int16_t>(slots)};
    app->current_point[0] = app->current_point[1] = app->current_point[2] = 0;
    const int page = nested_kind == 0 ? d.sym_page : d.nested_page;
    int32_t t;
    if (obj_begin_checked(KIND_MASTER, 0, page, &t) != 0) return kNoMasterId;
    bool ok = obj_append_data(t, body, sizeof body) == 0 && (area_len == 0 || obj_append_data(t, area, area_len) == 0);
    const int32_t none = kNoMasterId;
    // All slots are laid down now because the members are built after the master; member_slot_set
    // then overwrites them one by one without changing the record's size.
    for (int i = 0; ok && i < slots; ++i) ok = obj_append_data(t, &none, 4) == 0;
    object_id id = 0;
    if (!ok || obj_end_and_draw(t, &id, 1, 0) != 0) {
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    if (cur_settings->symbols_exist == 0) cur_settings->symbols_exist = 1;
    // Listed as soon as it exists, so that top_load can remove it if anything later in the load
    // fails.
    g_load->created.push_back(id);
    return id;
}

// The master is located by id on every call, not through a kept pointer, because members have been
// added to the store since the last one. With a name area of 12 bytes, slot 2 lies 12 + 8 = 20
// bytes behind the master's head.
void member_slot_set(object_id master, int index, object_id member) {
    object_header* m = nullptr;
    if (obj_locate(master, &m) != 0) return;
    master_view v;
    if (!master_of(m, &v) || index >= v.count) return;
    std::memcpy(obj_data(m) + kSymMasterHeadBytes + v.name_area + 4 * index, &member, 4);
}

// Builds one member from its file record on its own layer of the members' pages.
object_id member_build(const std::vector<uint8_t>& rec, const sym_dims& d) {
    // The record is not stored as read: a new object is begun at the file record's position, type
    // and layer, gets its data appended, and receives the remaining properties once it exists and
    // has an id.
    const auto* src = reinterpret_cast<const object_header*>(rec.data());
    app->current_point[0] = src->pos_x;
    app->current_point[1] = src->pos_y;
    app->current_point[2] = src->pos_z;
    int32_t t;
    if (obj_begin_checked(src->type, src->layer, d.sym_page, &t) != 0) return kNoMasterId;
    const int data = src->bytecn - kObjHeaderBytes;
    if (data > 0 && obj_append_data(t, obj_data(src), data) != 0) {
        obj_end(t, 0, 0, 0);
        return kNoMasterId;
    }
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0) return kNoMasterId;
    object_header* made = nullptr;
    if (obj_locate(id, &made) != 0) return kNoMasterId;
    obj_copy_props(made, src);
    // A linked id names an object of the drawing the symbol was made in: here it would
    // name some other object, which would be drawn with this one and removed with it.
    made->attr_segid = 0;
    made->app_flags = static_cast<int16_t>(made->app_flags & ~APP_ATTRIBUTES);
    if (made->type == KIND_SYMBOL || made->type == KIND_GROUP) sym_instance_extents(made);
    return id;
}

// Common exit for failures: it removes the half-built master, if there is one, and returns
// kNoMasterId so that callers can return its result directly. Only the outermost level reports,
// and only when no message about this load has been shown yet.
object_id load_failed(object_id master, int nested_kind, int depth, int show, const char* name) {
    if (depth == 1 && show && g_load->report_armed) {
        char text[200];
        std::snprintf(text, sizeof text, "%s %s", get_string(3113), name);
        error_box(text);
        g_load->report_armed = false;
        if (cur_krd) cur_krd->symbol_save_enable = 0;
    }
    if (master != kNoMasterId) g_load->dims->dims == 2 ? sym_master_remove(master) : sym3_master_remove(master);
    (void)nested_kind;
    return kNoMasterId;
}

// Loads one master and, through its members, the masters they use. Nested kind 0 is a symbol with
// a file of its own; other kinds continue in the file of the caller. Each level reads a count,
// creates the master with empty slots, then reads, builds and enters the members in order. The
// result is the master's id or kNoMasterId.
object_id load_master(symlib_file* file, int nested_kind, const char* folder, const char* name, int depth, int show) {
    const sym_dims& d = *g_load->dims;
    char upper[kSymNameMax + 1] = {};
    for (int i = 0; i < kSymNameMax && name[i]; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    if (nested_kind == 0) {
        object_header* found = nullptr;
        // A symbol already in the drawing is reused and its file is not read. It is not added to
        // the created list either, so a failing load leaves it in place. This comes before the
        // depth test, so a loaded symbol is accepted at any depth.
        if (sym_find_master(d.sym_page, 0, upper, &found) == 0) return found->segid;
    }
    if (depth > kSymMaxNesting) {
        std::snprintf(g_message, sizeof g_message, "%s %s", get_string(3161), upper);
        return kNoMasterId;
    }
    std::unique_ptr<symlib_file> own;
    symlib_file* f = file;
    int32_t base = 0;
    if (nested_kind == 0) {
        own = std::make_unique<symlib_file>();
        if (file != nullptr) {
            *own = std::move(*file);  // the caller handed the bytes of this file
        } else if (symlib_open(folder, upper, d.dims, own.get()) != 0) {
            if (show && g_message[0] != '\0') error_box(g_message);
            // The refusal of the file has been dealt with here, so the outer levels must not add a
            // second box while they fail in turn.
            g_load->report_armed = false;
            if (cur_krd) cur_krd->symbol_save_enable = 0;
            return kNoMasterId;
        }
        f = own.get();
        if (show) {
            char text[100];
            std::snprintf(text, sizeof text, "%s %s", get_string(3112), upper);
            status_msg(text);
        }
        int16_t nested;
        // The running total of marks is held to 30000, which leaves it within the 16 bits a master
        // has for its mark. With 29999 in use, a file declaring 2 more is refused.
        if (!read16(f, &nested) || nested < 0 || g_load->nest_base + nested > 30000) {
            set_message(3161, upper);
            return load_failed(kNoMasterId, nested_kind, depth, show, upper);
        }
        // The base is taken before the total grows, and is kept in the file so that nested masters
        // read from it later use the same one, even if other files were opened in between.
        base = g_load->nest_base;
        g_load->nest_base += nested;
        f->nest_base = base;
    } else {
        // First nested master of this load: marks left on masters by earlier loads are reset, or a
        // back-reference looked up in the pages could match one of them. A 0 in the table means no
        // master is known for that mark.
        if (g_load->nest_list.empty()) {
            sym_find_master(d.nested_page, 1, nullptr, nullptr);
            sym_find_master(d.aux_typed_page, 1, nullptr, nullptr);
            g_load->nest_list.assign(kNestListEntries, 0);
        }
        base = f->nest_base;
    }
    int16_t count;
    // The count also selects the form: above 0 a master with that many members, 0 a
    // back-reference, -1 an aux data block. A symbol must have at least one member.
    if (!read16(f, &count)) return load_failed(kNoMasterId, nested_kind, depth, show, upper);
    if (count == 0) {
        if (nested_kind == 0) return load_failed(kNoMasterId, nested_kind, depth, show, upper);
        // A back-reference to a master met earlier in this load.
        int16_t mark;
        if (!read16(f, &mark)) return kNoMasterId;
        // Set before the lookups below, because sym_find_master in mode 2 compares against this
        // variable and takes no mark as an argument.
        g_back_ref = mark + base;
        if (mark < 1) return kNoMasterId;
        // Marks within the table are answered from it alone, and an empty entry fails the load.
        // Only larger marks need the search through the pages.
        if (g_back_ref < kNestListEntries) {
            const int32_t id = g_load->nest_list[static_cast<size_t>(g_back_ref)];
            return id != 0 ? id : kNoMasterId;
        }
        object_header* found = nullptr;
        if (sym_find_master(d.nested_page, 2, nullptr, &found) == 0 ||
            sym_find_master(d.aux_typed_page, 2, nullptr, &found) == 0)
            return found->segid;
        return kNoMasterId;
    }
    if (count < -1 || count > group_max_members() || (count == -1 && nested_kind == 0))
        return load_failed(kNoMasterId, nested_kind, depth, show, upper);
    const int slots = count;
    int16_t mark = 0;
    object_id master = master_create(f, count, slots, nested_kind, upper, &mark);
    if (master == kNoMasterId) return load_failed(kNoMasterId, nested_kind, depth, show, upper);
    object_header* m = nullptr;
    if (obj_locate(master, &m) != 0) return load_failed(kNoMasterId, nested_kind, depth, show, upper);
    // The units from the file header are kept in the master's z fields. This pointer is used only
    // up to the member loop, before further records are made.
    if (nested_kind == 0 && f->current_layout()) {
        m->z1 = f->smallest_unit;
        m->z2 = f->design_unit;
    }
    if (nested_kind != 0) {
        // The master is entered before its members are read, so references further on in the file
        // can find it. Mark 2 in a file with base 3 goes to entry 5.
        const int32_t at = mark + base;
        if (m->type == KIND_MASTER) master_set_mark(m, static_cast<int16_t>(std::clamp(at, -32768, 32767)));
        if (at > 0 && at < kNestListEntries) g_load->nest_list[static_cast<size_t>(at)] = master;
    }
    if (count == -1) return master;

    std::vector<uint8_t> rec;
    // The layout carries down: below a current-layout master everything nested is current too.
    const int member_nested = (nested_kind == 101 || f->current_layout()) ? 101 : 1;
    for (int i = 0; i < count; ++i) {
        // For groups and aux instances the file holds the member record and, directly behind it,
        // the master it uses. The reading order here has to match that, or the next record would
        // start in the wrong place.
        if (!read_member(f, d, nested_kind == 0 ? 0 : member_nested, &rec)) {
            set_message(3161, upper);
            return load_failed(master, nested_kind, depth, show, upper);
        }
        auto* h = reinterpret_cast<object_header*>(rec.data());
        object_id used = 0;
        if (h->type == d.symbol_kind) {
            used = load_nested_symbol(rec, f->folder, depth + 1);
        } else if (h->type == d.group_kind || h->type == d.aux_kind) {
            used = load_nested(f, member_nested, f->folder, depth + 1);
        }
        // 0 means a plain member that needs no master, while kNoMasterId means that the master it
        // needs could not be loaded, which fails this master as well.
        if (used == kNoMasterId) return load_failed(master, nested_kind, depth, show, upper);
        // The id in the file belongs to another drawing, so the instance is pointed at the master
        // just loaded. This must happen before member_build copies the data into the store.
        if (used != 0) std::memcpy(obj_data(h) + 48, &used, 4);
        const object_id member = member_build(rec, d);
        if (member == kNoMasterId) return load_failed(master, nested_kind, depth, show, upper);
        member_slot_set(master, i, member);
    }
    // Done last, because the master is replaced by a longer one with a new id; the id is passed by
    // address so that the new one is returned.
    if (nested_kind == 0 && d.dims == 2 && f->block_kind == 2 && sym_load_record_list(&master, *f) != 0)
        return load_failed(master, nested_kind, depth, show, upper);
    return master;
}

// A call with depth above 1 during a load joins it and shares its marks, created list and report
// flag. Any other call starts a fresh state at depth 1, whatever depth was given, and restores the
// outer state at the end.
object_id top_load(const sym_dims& dims, symlib_file* bytes, int nested_kind, const char* folder, const char* name,
                   int depth, int show) {
    if (cur_krd == nullptr || cur_settings == nullptr || name == nullptr) return kNoMasterId;
    if (depth > 1 && g_load != nullptr) return load_master(bytes, nested_kind, folder, name, depth, show);
    load_state state;
    state.dims = &dims;
    load_state* outer = g_load;
    g_load = &state;
    g_message[0] = '\0';
    const object_id id = load_master(bytes, nested_kind, folder == nullptr ? "" : folder, name, 1, show);
    if (id == kNoMasterId) {
        // Nothing of a failed load stays: nested masters and symbols read on the way go too.
        for (auto it = state.created.rbegin(); it != state.created.rend(); ++it) {
            object_header* h = nullptr;
            // Masters that load_failed has already removed are still listed, so an id that can no
            // longer be fetched is passed over.
            if (obj_get(*it, &h) != 0) continue;
            if (h->type == KIND_MASTER) {
                dims.dims == 2 ? sym_master_remove(*it) : sym3_master_remove(*it);
            } else {
                obj_remove(*it);
            }
        }
    }
    g_load = outer;
    return id;
}

}  // namespace

// The initializers are matched to the fields of sym_dims by position, so a field added or moved
// there has to be changed in both tables.
const sym_dims kSymDims2{2, KIND_SYMBOL, KIND_GROUP, KIND_AUX, PAGE_SYMBOLS, PAGE_SYMBOL_GROUPS, PAGE_AUX_TYPED,
                         PAGE_GROUPS, PAGE_AUX, "SYM", "Vers:2D"};
const sym_dims kSymDims3{3, KIND_SYMBOL_3D, KIND_GROUP_3D, KIND_AUX_3D, PAGE_SYMBOLS_3D, PAGE_SYMBOL_GROUPS_3D,
                         PAGE_AUX_TYPED_3D, PAGE_GROUPS_3D, PAGE_AUX_3D, "S3D", "Vers:3D"};

// The pointer is to the shared buffer, so the text changes with the next open or load; copy it to
// keep it.
const char* symlib_last_message() { return g_message; }
int32_t sym_back_ref() { return g_back_ref; }

// Turns a name into upper-case 8.3 form, adding the default extension only when there is no dot:
// with "SYM", "bolt" gives "BOLT.SYM" and "bolt." gives "BOLT". Path separators, colons, blanks, a
// leading dot, a second dot and overlong parts are refused, which leaves the output empty.
bool sym_plain_name(const char* name, const char* extension, char out[kSymNameMax + 1]) {
    out[0] = '\0';
    if (name == nullptr) return false;
    static const char kAllowed[] = "_-$~!#%&'@^(){}";
    char base[9] = {}, ext[4] = {};
    int nb = 0, ne = 0;
    bool in_ext = false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.') {
            if (in_ext || nb == 0) return false;
            in_ext = true;
            continue;
        }
        if (!std::isalnum(c) && (c == '\0' || std::strchr(kAllowed, c) == nullptr)) return false;
        const char u = static_cast<char>(std::toupper(c));
        if (in_ext) {
            if (ne == 3) return false;
            ext[ne++] = u;
        } else {
            if (nb == 8) return false;
            base[nb++] = u;
        }
    }
    if (nb == 0) return false;
    if (!in_ext) std::snprintf(ext, sizeof ext, "%s", extension);
    std::snprintf(out, kSymNameMax + 1, "%s%s%s", base, ext[0] ? "." : "", ext);
    return true;
}

// Returns 0 or the string id of the reason for refusal. The caller must have set the bytes and the
// expected dimensions. The position, the units and the block fields are filled in only when all
// checks have passed.
int symlib_check_header(symlib_file* f) {
    const std::vector<uint8_t>& b = f->bytes;
    if (b.size() < static_cast<size_t>(kSymHeaderBytes)) return 3161;  // there is a file: it is cut short
    if (b[0] != 'V') return 3134;
    char text[kSymHeaderBytes + 1];
    // sscanf needs a terminated string, which the raw bytes are not, so the header is copied out
    // first.
    std::memcpy(text, b.data(), kSymHeaderBytes);
    text[kSymHeaderBytes] = '\0';
    char tag[kSymHeaderBytes + 1] = {};
    double version = 0;
    short header_length = 0, design = 0;
    long smallest = 0;
    const int fields = std::sscanf(text, "%32s %lf %hd %ld %hd", tag, &version, &header_length, &smallest, &design);
    if (fields < 2) return 3134;
    const double number = version * 100.0;
    // The range is tested on the double, before the cast, since a value too large for 16 bits
    // could not be converted reliably. Written as a negation, the test also refuses a NaN. A
    // version of 5.5 gives 550.
    if (!(number >= 500.0 && number < kSymProgramVersion + 1.0)) return 3131;
    f->version = static_cast<int16_t>(number);
    if (f->version < 500 || f->version > kSymProgramVersion) return 3131;
    int dims;
    if (std::strcmp(tag, "Vers:2D") == 0 || std::strcmp(tag, "Version") == 0) {
        dims = 2;
    } else if (std::strcmp(tag, "Vers:3D") == 0) {
        dims = 3;
    } else {
        return 3134;
    }
    if (dims != f->dims) return 3134;
    const int base = f->version < kSymProgramVersion ? kSymOldHeaderBytes : kSymHeaderBytes;
    // Older headers are measured by their own fixed size, and whatever the scan found in the two
    // unit fields is dropped for them.
    if (f->version < kSymProgramVersion) {
        smallest = 0;
        design = 0;
    }
    if (fields < 3 || header_length < base) return 3134;
    if (b[static_cast<size_t>(base - 2)] != '\n') return 3134;
    if (static_cast<size_t>(header_length) > b.size()) return 3161;
    f->header_length = header_length;
    f->smallest_unit = static_cast<int32_t>(std::clamp<long>(smallest, INT32_MIN, INT32_MAX));
    f->design_unit = design;
    f->block_start = 0;
    f->block_kind = 0;
    // A header longer than its fixed part carries an extra block between the two. With a header 40
    // bytes longer, the block is those 40 bytes, and the last byte of the fixed part tells which
    // of the two kinds it is.
    if (header_length > base) {
        f->block_start = base;
        f->block_kind = b[static_cast<size_t>(base - 1)] == '\n' ? 1 : 2;
    }
    f->pos = static_cast<size_t>(header_length);
    return 0;
}

// Reads the whole file into memory and checks its header. The result is 0 or -99; a path that is
// too long or a file that cannot be opened gives -99 with an empty message.
int16_t symlib_open(const char* folder, const char* name, int dims, symlib_file* out) {
    g_message[0] = '\0';
    char dir[kPathSize];
    std::snprintf(dir, sizeof dir, "%s", folder ? folder : "");
    if (file_missing_in_dir(dir, name) && !symbol_file_search(dir, name)) {
        std::snprintf(g_message, sizeof g_message, "%s %s", get_string(1201), name);
        return -99;
    }
    char path[kPathSize];
    // snprintf returns the length it wanted to write, so a result of the buffer size or more means
    // the path was cut and would name another file.
    if (std::snprintf(path, sizeof path, "%s%s%s", dir, dir[0] ? "\\" : "", name) >= static_cast<int>(sizeof path))
        return -99;
    const int32_t file = kropen(path, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return -99;
    out->bytes.clear();
    out->dims = static_cast<int16_t>(dims);
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const int32_t n = file_read(file, chunk, sizeof chunk);
        if (n < 0 || app->kr_errno == -941) {
            ok = false;
            break;
        }
        out->bytes.insert(out->bytes.end(), chunk, chunk + n);
        // A short read marks the end. A file of exactly 65536 bytes takes a second read, which
        // returns 0 and ends the loop.
        if (n < static_cast<int32_t>(sizeof chunk)) break;
    }
    // Closed on success and failure alike, and before any nested symbol is opened, so deep nesting
    // does not pile up open files.
    file_close(file);
    if (!ok) {
        set_message(3161, name);
        return -99;
    }
    // The folder used for opening is kept with the file, because the symbols nested in it are
    // looked for from there.
    std::snprintf(out->folder, sizeof out->folder, "%s", dir);
    const int refused = symlib_check_header(out);
    if (refused != 0) {
        set_message(refused, name);
        return -99;
    }
    return 0;
}

object_id sym_load_master(int nested_kind, const char* folder, const char* name, int depth, int show) {
    return top_load(kSymDims2, nullptr, nested_kind, folder, name, depth, show);
}

object_id sym3_load_master(int nested_kind, const char* folder, const char* name, int depth, int show) {
    return top_load(kSymDims3, nullptr, nested_kind, folder, name, depth, show);
}

// The header is checked here because load_master skips symlib_open when it is handed bytes. The
// folder serves for nested symbols. If a master of this name is already loaded, its id is returned
// and the bytes are not used.
object_id sym_load_master_bytes(const std::vector<uint8_t>& bytes, const char* folder, const char* name, int dims,
                                int show) {
    symlib_file f;
    f.bytes = bytes;
    f.dims = static_cast<int16_t>(dims);
    std::snprintf(f.folder, sizeof f.folder, "%s", folder ? folder : "");
    const int refused = symlib_check_header(&f);
    if (refused != 0) {
        set_message(refused, name);
        if (show) error_box(g_message);
        return kNoMasterId;
    }
    return top_load(dims == 3 ? kSymDims3 : kSymDims2, &f, 0, folder, name, 1, show);
}

// One walk over the pages of a kind with three uses: mode 0 finds a master by name without regard
// to case, mode 1 resets the load mark of every master and returns 0, mode 2 finds the master
// whose mark equals g_back_ref. Modes 0 and 2 stop at the first match and return -99 without one.
int sym_find_master(int page_kind, int mode, const char* name, object_header** record) {
    if (record) *record = nullptr;
    if (cur_krd == nullptr || cur_krd->pages == nullptr) return -99;
    for (int p = 0; p <= cur_settings->highest_page && p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        const page_entry* pe = page_get(p, &first, &end);
        if (pe == nullptr || pe->kind != page_kind || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            auto* h = reinterpret_cast<object_header*>(q);
            // A length below the header size would step too little or not at all, so the rest of
            // the page is given up to keep the walk from running forever.
            if (h->bytecn < kObjHeaderBytes) break;
            q += h->bytecn;
            if (h->flags & OBJ_DELETED) continue;
            master_view v;
            if (h->type != KIND_MASTER || !master_of(h, &v)) {
                if (mode == 2 && h->type == KIND_AUX_DATA) continue;
                continue;
            }
            if (mode == 1) {
                master_set_mark(h, 0);
            } else if (mode == 0 && name != nullptr && v.name[0] != '\0' && strcasecmp(v.name, name) == 0) {
                if (record) *record = h;
                return 0;
            } else if (mode == 2 && v.load_mark == g_back_ref) {
                if (record) *record = h;
                return 0;
            }
        }
    }
    return mode == 1 ? 0 : -99;
}

// The search does not depend on the dimensions; the page kind passed in selects the 3D masters.
int sym3_find_master(int page_kind, int mode, const char* name, object_header** record) {
    return sym_find_master(page_kind, mode, name, record);
}

// Without a drawing the template settings are used. An index outside 0 to 15 falls back to 0, so
// the result can be used on the folder table directly.
int sym_active_folder_index() {
    const settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    return s->symbol_folder >= 0 && s->symbol_folder < 16 ? s->symbol_folder : 0;
}

const char* sym_active_folder() { return app->symbol_folders[sym_active_folder_index()]; }

// Picks a folder of the user's: the active one if it qualifies, then the first match in the table,
// then the general user folder. The output needs room for kPathSize characters.
void sym_user_folder(char* out) {
    const settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    if (folder_is_users(sym_active_folder())) {
        str_copy_n(out, sym_active_folder(), kPathSize);
        return;
    }
    // Searched folders first: a symbol made there is found again by its name.
    for (const bool searched : {true, false})
        for (int i = 0; i < 16; ++i)
            if ((s->symbol_folder_search[i] != 0) == searched && folder_is_users(app->symbol_folders[i])) {
                str_copy_n(out, app->symbol_folders[i], kPathSize);
                return;
            }
    user_files_folder(nullptr, out);
}
