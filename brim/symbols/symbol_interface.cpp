// The symbol interface: making symbols and groups, loading masters, placing instances
// and looking at masters and their members. The menu commands call the same functions.
#include "symbols/symbol_interface.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "core/memory.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "display/view_state.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "strings_lib.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// The scan of KroMstrScanInit and KroMstrScan: one at a time for the program.
struct master_scan {
    // The page kinds that hold the wanted masters; the second slot stays -1 when one kind is
    // enough.
    int16_t pages[2] = {-1, -1};
    int page = 0;      // the page index being read
    int offset = 0;    // the next record's offset in it
    bool on = false;
} g_scan;

// A null list stands for the selection of the current drawing. With no drawing open the result is
// null, which list_checks refuses.
osl* resolve(osl* list) { return list != nullptr ? list : (cur_krd ? cur_krd->selection : nullptr); }

// Entries with a non-zero vertex count are passed over, so the callers neither copy nor delete
// objects listed that way.
std::vector<int32_t> whole_objects(osl* list) {
    std::vector<int32_t> ids;
    osl_scan_reset(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (osl_scan_next(list, &id, &vcount) == 0)
        if (vcount == 0) ids.push_back(id);
    return ids;
}

// The CADAUX subtypes a symbol or group may take along.
bool aux_subtype_allowed(int subtype) { return subtype == 1 || subtype == 2 || subtype == 3 || subtype == 5 || subtype == 6; }

// The checks of KroMakeSym and KroMakeGroup. The objects to use, or false.
bool list_checks(osl* list, std::vector<int32_t>* out) {
    if (list == nullptr || cur_krd == nullptr) return false;
    // Each pass handles at most one object the user agrees to drop, then collects the ids and runs
    // every check again. Dropping the last object therefore ends in the refusal for an empty list.
    // Objects already dropped stay off the list even if a later pass fails.
    for (;;) {
        std::vector<int32_t> ids = whole_objects(list);
        if (ids.empty() || static_cast<int>(ids.size()) > group_max_members()) return false;
        bool again = false;
        for (int32_t id : ids) {
            object_header* h = nullptr;
            if (obj_get(id, &h) != 0) continue;
            // This refuses the whole request, unlike the objects further down, which the user may
            // leave out.
            if (h->type == KIND_ASSOC) {
                KroPutInfoMsg("KORVELIN Warning Message",
                              "Associative Object found, must convert to Static before adding to a Symbol or Group");
                return false;
            }
        }
        // Nothing is made while obj_build still holds a line id.
        if (obj_build.line_id != KRO_NULLID) return false;
        for (int32_t id : ids) {
            object_header* h = nullptr;
            if (obj_get(id, &h) != 0) continue;
            bool invalid = h->type == KIND_SYMBOL && (h->app_flags & APP_ATTRIBUTES);
            if (h->type == KIND_AUX) {
                const uint8_t* data = nullptr;
                object_header* aux = nullptr;
                const int subtype = aux_instance_subtype(h, &data, &aux);
                // Subtype 0 passes. Of the others 1, 2, 3, 5 and 6 pass, so subtype 4, for
                // example, leads to the question below.
                invalid = subtype != 0 && !aux_subtype_allowed(subtype);
            }
            if (!invalid) continue;
            // Declining ends the command; agreeing takes just this object off the list and leaves
            // it in the drawing.
            if (!yes_no_box(get_string(7058), 1)) return false;
            KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_remove(list, &item);
            again = true;
            break;
        }
        if (!again) {
            *out = std::move(ids);
            return true;
        }
    }
}

// Takes the listed objects out of the drawing (deleted, so Undo brings them back) and
// empties the list.
void erase_listed(osl* list, const std::vector<int32_t>& ids) {
    int16_t saved = 0;
    // Recording is paused around the deletions, since the callers have already written the make
    // call itself to the macro. The saved state must be handed back to macro_record_resume.
    macro_record_pause(&saved);
    for (int32_t id : ids) KroEditDelete(id);
    macro_record_resume(saved);
    osl_clear(list);
    // A caller's own list does not affect the selection, so the flag is raised only when the
    // selection itself was emptied.
    if (list == cur_krd->selection) app->selection_changed = 1;
}

// Comments go into a macro only in verbose mode; the callers check beforehand that recording is
// on.
void record_comments(std::initializer_list<int> ids) {
    if (!macro_rec.verbose) return;
    for (int id : ids) macro_write_comment(get_string(id));
}

void record_base(const KRO_DDD_POINT* p, bool with_z) {
    const int32_t point[1][3] = {{p->x, p->y, p->z}};
    view_record_points(point, 1, with_z);
}

}  // namespace

extern "C" {

// Accepts an instance, a symbol or group master, or aux data. The name is emptied first, and
// KRO_OK with an empty name means the object has a suitable type but no readable name. The buffer
// needs kSymNameMax + 1 bytes.
int16_t KroMasterName(int32_t id, char* name) {
    if (name == nullptr) return kError;
    name[0] = '\0';
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return kError;
    master_view v;
    switch (h->type) {
        case KIND_SYMBOL:
        case KIND_SYMBOL_3D: {
            const int room = h->bytecn - kObjHeaderBytes - kSymInstanceBytes;
            const char* text = reinterpret_cast<const char*>(obj_data(h)) + kSymInstanceBytes;
            // A symbol instance carries its name as text behind its fixed data. It is copied only
            // if a terminating zero lies inside the record, so that %s cannot read past its end.
            if (room > 0 && std::memchr(text, '\0', static_cast<size_t>(room))) std::snprintf(name, kSymNameMax + 1, "%s", text);
            return kOk;
        }
        case KIND_MASTER:
            if (master_of(h, &v)) std::snprintf(name, kSymNameMax + 1, "%s", v.name);
            return kOk;
        case KIND_AUX:
        case KIND_AUX_3D: {
            object_header* data = nullptr;
            if (obj_get(instance_master(h), &data) != 0) return kOk;
            // From here on h is the aux data record the instance refers to, which the next case
            // reads as if the caller had passed it.
            h = data;
            [[fallthrough]];
        }
        case KIND_AUX_DATA: {
            const aux_record* head = aux_head(h);
            // The precision stops the read after eight characters even when the field has no
            // terminating zero; 9 is those eight plus the zero.
            if (head != nullptr) std::snprintf(name, 9, "%.8s", head->name);
            return kOk;
        }
        default:
            return kError;
    }
}

int16_t KroMstrScanInit(int16_t kind) {
    // Starting a scan discards the one in progress. After an unknown kind the scan stays off, so
    // KroMstrScan returns KRO_ERROR at once.
    g_scan = master_scan{};
    switch (kind) {
        case KRO_2D_SYMBOL: g_scan.pages[0] = PAGE_SYMBOLS; break;
        case KRO_3D_SYMBOL: g_scan.pages[0] = PAGE_SYMBOLS_3D; break;
        case KRO_2D_GROUP: g_scan.pages[0] = PAGE_GROUPS, g_scan.pages[1] = PAGE_SYMBOL_GROUPS; break;
        case KRO_3D_GROUP: g_scan.pages[0] = PAGE_GROUPS_3D, g_scan.pages[1] = PAGE_SYMBOL_GROUPS_3D; break;
        case KRO_2D_AUXOBJ: g_scan.pages[0] = PAGE_AUX, g_scan.pages[1] = PAGE_AUX_TYPED; break;
        case KRO_3D_AUXOBJ: g_scan.pages[0] = PAGE_AUX_3D, g_scan.pages[1] = PAGE_AUX_TYPED_3D; break;
        default: return kError;
    }
    g_scan.on = true;
    return kOk;
}

// Returns one master id per call and goes on where the previous call stopped. At the end it
// switches the scan off, so further calls give KRO_ERROR until KroMstrScanInit is called again.
int32_t KroMstrScan() {
    if (!g_scan.on || cur_krd == nullptr || cur_settings == nullptr) return KRO_ERROR;
    // The offset goes back to 0 only when the loop moves to another page; a return from inside
    // keeps page and offset for the next call.
    for (; g_scan.page < kMaxPages && g_scan.page <= cur_settings->highest_page; ++g_scan.page, g_scan.offset = 0) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        // The page is fetched anew on each call, because only its index and an offset are kept
        // between calls, not pointers into it.
        const page_entry* pe = page_get(g_scan.page, &first, &end);
        if (pe == nullptr || first == nullptr || (pe->kind != g_scan.pages[0] && pe->kind != g_scan.pages[1])) continue;
        while (first + g_scan.offset + kObjHeaderBytes <= end) {
            auto* h = reinterpret_cast<object_header*>(first + g_scan.offset);
            // A record shorter than its own header cannot be stepped over; a length of 0 would
            // keep the loop on the same spot. The rest of the page is skipped.
            if (h->bytecn < kObjHeaderBytes) break;
            // Advanced before the tests below, so both a skipped record and a returned one leave
            // the offset at the following record.
            g_scan.offset += h->bytecn;
            if (h->flags & OBJ_DELETED) continue;
            if (h->type == KIND_MASTER) {
                master_view v;
                // Masters kept for the drawing's own use end their names in ".2SH".
                if (!master_of(h, &v)) continue;
                const size_t n = std::strlen(v.name);
                if (n >= 4 && std::strcmp(v.name + n - 4, ".2SH") == 0) continue;
                return h->segid;
            }
            if (h->type == KIND_AUX_DATA) return h->segid;
        }
    }
    g_scan.on = false;
    return KRO_ERROR;
}

// An empty folder means the name is used alone, without a leading backslash. A path too long for
// the buffer counts as not found, and so does a directory.
int16_t KroCheckSymfile(const char* folder, const char* name) {
    if (folder == nullptr || name == nullptr) return static_cast<int16_t>(KRO_FALSE);
    char path[kPathSize];
    if (std::snprintf(path, sizeof path, "%s%s%s", folder, folder[0] ? "\\" : "", name) >= static_cast<int>(sizeof path))
        return static_cast<int16_t>(KRO_FALSE);
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
               ? static_cast<int16_t>(KRO_TRUE)
               : static_cast<int16_t>(KRO_FALSE);
}

// Writes the library file and then deletes the objects. It puts no instance in their place; that
// takes KroLoadSymFile and KroPutInstance.
int16_t KroMakeSym(osl* list, int16_t kind, const KRO_DDD_POINT* base, const char* folder, const char* name) {
    osl* l = resolve(list);
    if (base == nullptr || name == nullptr || (kind != KRO_2D_SYMBOL && kind != KRO_3D_SYMBOL)) return kError;
    std::vector<int32_t> ids;
    if (!list_checks(l, &ids)) return kError;
    const int32_t point[3] = {base->x, base->y, base->z};
    const int16_t made = kind == KRO_2D_SYMBOL ? sym_make_file(ids, base->x, base->y, folder, name)
                                               : sym3_make_file(ids, point, folder, name);
    // Leaving here on a failed write keeps the objects in the drawing and the list filled.
    if (made != 0) return kError;
    if (macro_rec.recording) {
        record_comments({12313, 12314, 12315});
        record_base(base, true);
        char f[kPathSize * 2], n[kPathSize * 2], line[kPathSize * 5];
        macro_record_text(folder ? folder : "", f, sizeof f);
        macro_record_text(name, n, sizeof n);
        if (kr::format_macro_line(line, sizeof line, get_macro_string(482),
                                  {kind == KRO_2D_SYMBOL ? "KRO_2D_SYMBOL" : "KRO_3D_SYMBOL",
                                   static_cast<const char*>(f), static_cast<const char*>(n)}) > 0)
            macro_write_line(line);
    }
    // Comes last, once the file exists, because it deletes the originals and empties the list.
    erase_listed(l, ids);
    return kOk;
}

int32_t KroMakeGroup(osl* list, int16_t kind, const KRO_DDD_POINT* base) {
    osl* l = resolve(list);
    if (base == nullptr) return KRO_ERROR;
    // The new master and the deletion of the originals form one undo step. Every return below has
    // to close the group first.
    undo_begin_group();
    if (kind != KRO_2D_GROUP && kind != KRO_3D_GROUP) {
        undo_end_group();
        return KRO_ERROR;
    }
    std::vector<int32_t> ids;
    if (!list_checks(l, &ids)) {
        undo_end_group();
        return KRO_ERROR;
    }
    const int32_t point[3] = {base->x, base->y, base->z};
    const object_id master = kind == KRO_2D_GROUP ? grp_make(ids, base->x, base->y) : grp3_make(ids, point);
    if (master == kNoMasterId) {
        undo_end_group();
        return KRO_ERROR;
    }
    if (macro_rec.recording) {
        record_comments({12316, 12317, 12318});
        record_base(base, true);
        char line[160];
        if (kr::format_macro_line(line, sizeof line, get_macro_string(483),
                                  {kind == KRO_2D_GROUP ? "KRO_2D_GROUP" : "KRO_3D_GROUP"}) > 0)
            macro_write_line(line);
    }
    // grp_make has copied the objects into the master by now, so the originals can go. The caller
    // gets the master's id and places an instance of it with KroPutInstance.
    erase_listed(l, ids);
    undo_end_group();
    return master;
}

int32_t KroPutInstance(int32_t master, const KRO_DDD_POINT* point, double x_scale, double y_scale, double z_scale,
                       double rotation1, double rotation2, double rotation3, int16_t draw) {
    object_header* m = nullptr;
    if (point == nullptr || obj_get(master, &m) != 0) return KRO_ERROR;
    // The page kind of the master, not the caller, decides between a 2D and a 3D instance. Masters
    // on other pages, such as PAGE_SYMBOL_GROUPS, are refused.
    const int16_t page = m->page_kind;
    object_id id = kNoMasterId;
    bool is_3d = false;
    if (page == PAGE_GROUPS || page == PAGE_SYMBOLS || page == PAGE_AUX) {
        // Only zero is refused, so negative scales pass. The 2D insert uses neither z_scale,
        // rotation2, rotation3 nor the point's z.
        if (x_scale == 0.0 || y_scale == 0.0) return KRO_ERROR;
        id = sym_insert_instance(master, point->x, point->y, x_scale, y_scale, rotation1, 0);
    } else if (page == PAGE_GROUPS_3D || page == PAGE_SYMBOLS_3D || page == PAGE_AUX_3D) {
        if (x_scale == 0.0 || y_scale == 0.0 || z_scale == 0.0) return KRO_ERROR;
        const int32_t p[3] = {point->x, point->y, point->z};
        const double scales[3] = {x_scale, y_scale, z_scale};
        const double angles[3] = {rotation1, rotation2, rotation3};
        id = sym3_insert_instance(master, p, scales, angles);
        is_3d = true;
    } else {
        return KRO_ERROR;
    }
    if (id == kNoMasterId) return KRO_ERROR;
    if (page == PAGE_SYMBOLS) {
        // A master with text attribute definitions gives the instance its values; an
        // instance that cannot have them is not placed.
        std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
        if (symattr_master_defs(master, nullptr, &defs) == 0 && !defs.empty() && symattr_attach(id, defs) != 0) {
            // The instance is already in the store at this point, so it is marked deleted before
            // the error is returned.
            obj_set_flag(id, OBJ_DELETED, 1);
            return KRO_ERROR;
        }
    }
    // The master is looked up again rather than reusing the pointer from the top, as objects have
    // been added to the store since.
    if (macro_rec.recording && obj_get(master, &m) == 0) {
        master_view v;
        const bool named = master_of(m, &v) && v.name[0] != '\0';
        if (macro_rec.verbose) {
            if (named) {
                char text[200];
                const std::string first = get_string(12320);  // the table hands out one buffer
                std::snprintf(text, sizeof text, "%s %s %s", first.c_str(), v.name, get_string(12321));
                macro_write_comment(text);
            } else {
                macro_write_comment(get_string(12319));
            }
            record_comments({12322, 12323, 12324, 12325});
        }
        record_base(point, is_3d);
        char line[kPathSize * 4];
        // A named symbol gets an extra line first, with kind, folder, name and show flag in the
        // order KroLoadSymFile takes them. Groups and aux masters have no library file to name.
        if (named && (page == PAGE_SYMBOLS || page == PAGE_SYMBOLS_3D)) {
            char f[kPathSize * 2], n[64];
            macro_record_text(app->symbol_folders[0], f, sizeof f);
            macro_record_text(v.name, n, sizeof n);
            if (kr::format_macro_line(line, sizeof line, get_macro_string(558),
                                      {is_3d ? "KRO_3D_SYMBOL" : "KRO_2D_SYMBOL", static_cast<const char*>(f),
                                       static_cast<const char*>(n), "KRO_TRUE"}) > 0)
                macro_write_line(line);
        }
        if (kr::format_macro_line(line, sizeof line, get_macro_string(484),
                                  {x_scale, y_scale, z_scale, rotation1, rotation2, rotation3,
                                   draw == KRO_TRUE ? "KRO_TRUE" : "KRO_FALSE"}) > 0)
            macro_write_line(line);
    }
    // Any value other than KRO_TRUE places the instance without drawing it.
    if (draw == KRO_TRUE) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return id;
}

int32_t KroPutInstance1(int32_t master, const KRO_DDD_POINT* point, double x_scale, double y_scale, double z_scale,
                        double rotation1, double rotation2, double rotation3, int16_t draw, int16_t layer) {
    if (cur_settings == nullptr || layer < 1 || layer > 255) return KRO_ERROR;
    const int16_t active = cur_settings->active_layer;
    // KroPutInstance has no layer argument, so the active layer is switched for the length of the
    // call. It is put back whether or not the call succeeds.
    cur_settings->active_layer = layer;
    const int32_t id = KroPutInstance(master, point, x_scale, y_scale, z_scale, rotation1, rotation2, rotation3, draw);
    cur_settings->active_layer = active;
    return id;
}

int32_t KroLoadSymFile(int16_t kind, const char* folder, const char* name, int16_t show) {
    if (name == nullptr || (kind != KRO_2D_SYMBOL && kind != KRO_3D_SYMBOL)) return KRO_ERROR;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int messages = show != KRO_FALSE ? 1 : 0;
    const object_id id = kind == KRO_2D_SYMBOL ? sym_load_master(0, folder, name, 1, messages)
                                               : sym3_load_master(0, folder, name, 1, messages);
    SetCursor(old);
    if (id == kNoMasterId) return KRO_ERROR;
    // The last_sym fields are set only after a successful load, so a failed one leaves the
    // previous symbol remembered.
    macro_rec.last_sym_master = id;
    macro_rec.last_sym_kind = kind;
    str_copy_n(macro_rec.last_sym_folder, folder != nullptr ? folder : "", kPathSize);
    str_copy_n(macro_rec.last_sym_file, name, kPathSize);
    return id;
}

// Searches the masters already loaded and reads no file. The name is upper-cased and cut to
// kSymNameMax characters; the zeroed array supplies the terminator.
int32_t KroSymbolFind(int16_t kind, const char* name) {
    object_header* h = nullptr;
    if (name == nullptr) return KRO_ERROR;
    char upper[kSymNameMax + 1] = {};
    for (int i = 0; i < kSymNameMax && name[i]; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    const int page = kind == 10 ? PAGE_SYMBOLS : PAGE_SYMBOLS_3D;
    return sym_find_master(page, 0, upper, &h) == 0 ? h->segid : KRO_ERROR;
}

// The index counts from 0. Both member and layer may be null when the caller wants only the type
// code, and they are left untouched on an error.
int16_t KroGetMemberType(int32_t id, int16_t index, int32_t* member, int16_t* layer) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || h->type != KIND_MASTER) return kError;
    const int32_t* ids = nullptr;
    const int count = obj_member_list(h, &ids);
    if (index < 0 || index >= count) return kError;
    int32_t mid;
    // Copied byte by byte because the id list lies inside a packed record and need not be aligned
    // for a 32-bit read.
    std::memcpy(&mid, ids + index, 4);
    object_header* m = nullptr;
    if (obj_get(mid, &m) != 0) return kError;
    if (member) *member = mid;
    if (layer) *layer = m->layer;
    switch (m->type) {
        case KIND_LINESET: return 1;
        case KIND_CIRCLE: return 2;
        case KIND_ARC: return 3;
        case KIND_TEXT: return 4;
        case KIND_SYMBOL: return 5;
        case KIND_GROUP: return 6;
        case KIND_NODE: return 7;
        case KIND_LINESET_3D: return 8;
        case KIND_FACE_3D: return 9;
        case KIND_SYMBOL_3D: return 10;
        case KIND_GROUP_3D: return 11;
        case KIND_NODE_3D: return 12;
        case KIND_AUX: {
            const uint8_t* data = nullptr;
            object_header* aux = nullptr;
            // Aux instances of subtype 5 have a code of their own, 17; the other 2D ones share 14.
            return aux_instance_subtype(m, &data, &aux) == 5 ? 17 : 14;
        }
        case KIND_AUX_3D: return 15;
        case KIND_ELLIPSE: return 19;
        // Member types without a code of their own are reported as 13, not as an error.
        default: return 13;
    }
}

}  // extern "C"
