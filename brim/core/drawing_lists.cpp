// The list of open drawings, the list of views, and lookups over them.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"

// Keeps the open drawings and their views in linked lists and answers lookups over them by record,
// by name or one step at a time. The lookups walk from a list head, so a record that is not listed
// gives null or 0. Name searches ignore case and cut the extension before comparing. Several
// answers depend on cur_entry, so the right context must be current before they are asked.
krdlist* dwg_list_head = nullptr;
krdlist* dwg_list_tail = nullptr;
view_node* view_list_head = nullptr;
view_node* view_list_tail = nullptr;

namespace {

krdlist* entry_of_drawing(const krd* d) {
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == d) return e;
    return nullptr;
}

// A path without its extension (the part after the last dot of the last component).
void strip_extension(const char* path, char* out) {
    str_copy_n(out, path, kPathSize);
    char* dot = std::strrchr(out, '.');
    // A slash after the last dot means the dot belongs to a folder: "v1.2/plan" stays whole,
    // "v1.2/plan.dwg" becomes "v1.2/plan".
    if (dot != nullptr && std::strpbrk(dot, "/\\") == nullptr) *dot = '\0';
}

}  // namespace

// The drawing type of a path's extension: 1 ".ZRD" or none, 2 ".DWG", 3 ".DXF", 0 other.
int drawing_path_type(const char* path) {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strpbrk(dot ? dot : path, "/\\");
    if (dot == nullptr || slash != nullptr) return 1;
    if (strcasecmp(dot, ".ZRD") == 0) return 1;
    if (strcasecmp(dot, ".DWG") == 0) return 2;
    if (strcasecmp(dot, ".DXF") == 0) return 3;
    return 0;
}

// The drawing of this name (without regard to case and extension), or null.
krdlist* dwg_entry_named(const char* path, bool skip_current) {
    char want[kPathSize], have[kPathSize];
    strip_extension(path, want);
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
        // dwg_name_in_use asks this way, so the current drawing's own name does not count as
        // taken.
        if (skip_current && e == cur_entry) continue;
        str_copy_n(have, e->drawing->file_name, kPathSize);
        const size_t len = std::strlen(have);
        // A stored "PLAN.zrd" and a wanted "plan.dwg" both come down to the bare name and match.
        if (len >= 4 && strcasecmp(have + len - 4, ".ZRD") == 0) have[len - 4] = '\0';
        if (strcasecmp(want, have) == 0) return e;
    }
    return nullptr;
}


// Forgets the entries without freeing them; cur_krd, cur_settings and cur_krv keep their values.
void lists_reset() {
    dwg_list_head = dwg_list_tail = nullptr;
    view_list_head = view_list_tail = nullptr;
    cur_entry = nullptr;
}

// Null starts the walk. The given drawing is searched for again at each step, so fetch its
// successor before unlinking it.
krd* dwg_next(krd* drawing) {
    if (drawing == nullptr) return dwg_list_head ? dwg_list_head->drawing : nullptr;
    const krdlist* e = entry_of_drawing(drawing);
    return e && e->next ? e->next->drawing : nullptr;
}

krv* dwg_view_next(krd* drawing, krv* view) {
    const krdlist* e = entry_of_drawing(drawing);
    if (e == nullptr) return nullptr;
    const dwg_view_entry* v = e->views;
    if (view != nullptr) {
        while (v != nullptr && v->view != view) v = v->next;
        if (v == nullptr) return nullptr;
        v = v->next;
    }
    return v ? v->view : nullptr;
}

krv* view_next(krv* view) { return cur_entry ? dwg_view_next(cur_entry->drawing, view) : nullptr; }

int view_in_current_dwg(krv* view) {
    for (const view_node* n = view_list_head; n != nullptr; n = n->next)
        if (n->view == view) return n->entry == cur_entry ? 1 : 0;
    return 0;
}

int dwg_name_in_use(const char* path) { return dwg_entry_named(path, true) != nullptr ? 1 : 0; }

int dwg_find_open(const char* path, HWND* window) {
    const krdlist* e = dwg_entry_named(path, false);
    if (e == nullptr || e->views == nullptr) return 0;
    *window = e->views->view->window;
    // 1 means open with the same file type, 2 open under that name as another type. The window is
    // written only for these two answers.
    return e->drawing->file_type == drawing_path_type(path) ? 1 : 2;
}

// Answers the old extension as an index from 0, unlike drawing_path_type, which counts from 1. A
// type outside 0 to 2 only asks. With "plan.dwg" and type 0 the target becomes "plan.zrd" and the
// answer is 1.
int dwg_name_ext(const char* source, char* target, int type) {
    static const char* const kExt[] = {"ZRD", "DWG", "DXF"};
    str_copy_n(target, source, kPathSize);
    const size_t len = std::strlen(target);
    if (len < 3) return -1;
    char* tail = target + len - 3;
    for (int i = 0; i < 3; ++i)
        if (strcasecmp(tail, kExt[i]) == 0) {
            if (type >= 0 && type <= 2) {
                const bool lower = std::islower(static_cast<unsigned char>(tail[0])) != 0;
                for (int k = 0; k < 3; ++k)
                    tail[k] = lower ? static_cast<char>(std::tolower(kExt[type][k])) : kExt[type][k];
            }
            return i;
        }
    return -1;
}
