// Finding symbol instances by name and texts by content, and the Find command over them.
#include "query/find.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "display/draw_interface.h"
#include "display/drawers.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "query/query_commands.h"
#include "store/aux_records.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "views/view_api.h"
#include "win32.h"

// Searches the drawing for symbol instances by name or for texts by content. Both searches hand a
// matching function and its query to find_run, which either walks the whole drawing and adds the
// hits to a list, or goes through the list and takes out what doesn't match. The Find command runs
// on top: its dialog writes the file-level choices, cmd_find turns them into one of the two
// searches on the selection, then reports the count or steps through the hits. The dialog's filter
// button leaves through this notice instead.
notice<> find_property_filter{};

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kWarning = static_cast<int16_t>(KRO_WARNING);
constexpr int16_t kAbort = static_cast<int16_t>(KRO_ABORT);
constexpr int16_t kTrue = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t kFalse = static_cast<int16_t>(KRO_FALSE);
constexpr int kTrueTypeSubtype = 5;
// Bytes that stand before the text in the record's data; they are taken off its length to get the
// room for the text.
constexpr int kTrueTypeHead = 28;

using matcher = bool (*)(const object_header* h, const void* ctx);

std::string upper(std::string s) {
    // The cast matters for characters above 127: toupper is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void draw_hit(object_id id, int colour) {
    if (app->mode_3d)
        draw_obj_3d_by_id(id, colour);
    else
        draw_obj_2d_by_id(id, colour);
}

// The common frame: a whole-drawing search that adds hits, or a filter of the list.
int16_t find_run(osl* list, int16_t mode, int16_t* count, matcher match, const void* ctx) {
    // Zeroed before the checks, so a caller that ignores the result still reads no hits.
    if (count != nullptr) *count = 0;
    if (cur_krd == nullptr) return kAbort;
    // A null list means the drawing's selection.
    if (list == nullptr) list = cur_krd->selection;
    if (list == nullptr) return kAbort;
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    int16_t hits = 0;
    if (mode == kTrue) {
        walk_filter_displayed(1);
        app->walk_restart = 1;
        std::vector<object_id> found;
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0) {
            // Stopping the walk isn't a failure: the hits found so far are still added and
            // counted, and the result is kOk.
            if (KroAbort(kTrue) == KRO_YES) break;
            // The id is kept rather than the header pointer, which the next step of the walk
            // overwrites.
            if (match(h, ctx)) found.push_back(h->segid);
        }
        walk_filter_displayed(0);
        // Hits are added after the walk: adding draws, and drawing may move the walk.
        for (object_id id : found) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            // The first failure ends the adding. count then covers what was really added, though
            // the result is still kOk.
            if (KroOslAdd(list, &item, kFalse) != kOk) {
                KroPutErrorMsg("Failure during OslAdd operation");
                break;
            }
            draw_hit(id, app->highlight_color);
            ++hits;
        }
    } else {
        // An empty list has nothing to filter and gives a warning with a count of 0. The wait
        // cursor has to be put back on this way out too.
        if (list->count == 0) {
            SetCursor(old);
            return kWarning;
        }
        // The ids are copied first because KroOslRm changes the list being read. The scan runs
        // over capacity, not count, since free slots may lie between used ones.
        std::vector<object_id> ids;
        for (int32_t i = 0; i < list->capacity; ++i)
            if (list->entries[i].id != kOslFree && list->entries[i].id != 0) ids.push_back(list->entries[i].id);
        for (object_id id : ids) {
            object_header* h = nullptr;
            if (obj_get(id, &h) != 0 || h == nullptr) continue;  // unreadable: kept, not counted
            if (match(h, ctx)) {
                ++hits;
                continue;
            }
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslRm(list, &item);
            // Drawn with -1 in place of the highlight colour that hits are given, as the object is
            // no longer in the list.
            draw_hit(id, -1);
        }
    }
    SetCursor(old);
    if (count != nullptr) *count = hits;
    return kOk;
}

bool symbol_match(const object_header* h, const void* ctx) {
    // The name carries its kind (.SYM or .S3D), so 2D and 3D instances are both looked at.
    if (h->type != KIND_SYMBOL && h->type != KIND_SYMBOL_3D) return false;
    object_header* master = nullptr;
    // An instance whose master can't be read counts as no match, and the search goes on.
    if (obj_get(instance_master(h), &master) != 0 || master == nullptr) return false;
    master_view m;
    if (!master_of(master, &m) || m.name == nullptr) return false;
    // The comparison is exact. The name in ctx was already upper-cased and given its extension by
    // find_symbol_name.
    return std::strcmp(m.name, static_cast<const std::string*>(ctx)->c_str()) == 0;
}

struct text_query {
    std::string text;
    bool ignore_case = false;
};

// Whether the text of n bytes holds the query; upper-cased into a local copy first when
// case is ignored (no allocation: this runs once per text of the drawing).
bool contains(const char* t, size_t n, const text_query& q) {
    // An empty query matches any text that gets this far. It arrives only when case counts,
    // because KroFindText refuses it otherwise.
    if (q.text.empty()) return true;
    // Searched by length, since the bytes handed over carry no closing null within n.
    if (!q.ignore_case) return memmem(t, n, q.text.data(), q.text.size()) != nullptr;
    char local[512];
    std::string longer;
    char* up = local;
    // Up to 512 bytes fit the local copy; one byte more moves the work to the string.
    if (n > sizeof local) {  // a long TrueType text
        longer.resize(n);
        up = longer.data();
    }
    // Only the text is raised here. The query must already be in upper case, or nothing with
    // letters in it would match.
    for (size_t i = 0; i < n; ++i) up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
    return memmem(up, n, q.text.data(), q.text.size()) != nullptr;
}

bool text_match(const object_header* h, const void* ctx) {
    const auto& q = *static_cast<const text_query*>(ctx);
    if (h->type == KIND_TEXT) {
        // The string starts 18 bytes into the object's data. What remains of the record bounds the
        // scan, so a text without a closing null isn't read past its end.
        const int room = h->bytecn - kObjHeaderBytes - 18;
        if (room <= 0) return false;
        const char* t = reinterpret_cast<const char*>(obj_data(h) + 18);
        return contains(t, strnlen(t, static_cast<size_t>(room)), q);
    }
    if (h->type == KIND_AUX) {
        object_header* aux = nullptr;
        if (aux_instance_subtype(h, nullptr, &aux) != kTrueTypeSubtype || aux == nullptr) return false;
        uint8_t* data = nullptr;
        // Refusing lengths below the head keeps have from going negative, which as a size_t would
        // become a huge bound. A length of exactly 28 gives an empty text.
        if (aux_load_data(aux, &data) != 0 || aux_head(aux)->length < kTrueTypeHead) return false;
        const int32_t have = aux_head(aux)->length - kTrueTypeHead;
        const char* t = reinterpret_cast<const char*>(data + kTrueTypeHead);
        return contains(t, strnlen(t, static_cast<size_t>(have)), q);
    }
    return false;
}

}  // namespace

std::string find_symbol_name(const char* name, bool mode_3d) {
    std::string n = upper(std::string(name, strnlen(name, kSymNameMax)));
    // "door" becomes "DOOR.SYM", or "DOOR.S3D" in 3D mode. A name that has a dot or more than 9
    // characters is left without an extension.
    if (n.find('.') == std::string::npos && n.size() <= 9) n += mode_3d ? ".S3D" : ".SYM";
    return n;
}

extern "C" int16_t KroFindSymbol(osl* list, const char* name, int16_t mode, int16_t* count) {
    if (count != nullptr) *count = 0;
    if (cur_krd == nullptr) return kAbort;
    // A null name is treated as empty. The finished string lives on this frame, which is enough
    // because find_run keeps no pointer to it after returning.
    const std::string n = find_symbol_name(name != nullptr ? name : "", app->mode_3d != 0);
    return find_run(list, mode, count, symbol_match, &n);
}

extern "C" int16_t KroFindText(osl* list, const char* text, int16_t mode, int16_t* count, int16_t ignore_case) {
    if (count != nullptr) *count = 0;
    if (cur_krd == nullptr) return kAbort;
    text_query q;
    q.text = text != nullptr ? text : "";
    // Only kTrue turns case off; any other value leaves the search case-sensitive.
    q.ignore_case = ignore_case == kTrue;
    if (q.ignore_case) {
        // An empty text is refused only here. With case counting it goes through and matches texts
        // of any content.
        if (q.text.empty()) return kAbort;
        // Raised once for the whole search; contains relies on it.
        q.text = upper(q.text);
    }
    return find_run(list, mode, count, text_match, &q);
}

// ---- The Find command ----------------------------------------------------------------------

namespace {

// The dialog's choices, kept for the whole run of the program.
char search_text[81] = "";
int16_t search_kind = 108;    // 108 symbol, 420 text
int16_t search_scope = 529;   // 529 whole drawing, 530 the selection
bool search_ignore_case = false;
bool show_each_hit = false;
bool first_run = true;

constexpr int kFilterButton = 264;

// Zooms the view to the object's extents grown by their own width and height.
void zoom_to(object_id id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || h == nullptr) return;
    // Taken in doubles, as the width of an object can exceed 32 bits. An object from 100 to 300 in
    // x has w 200 and is shown from -100 to 500, three times its width.
    const double w = static_cast<double>(h->x2) - h->x1, t = static_cast<double>(h->y2) - h->y1;
    auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0)); };
    KRO_DDD_POINT a{}, b{}, c{};
    b.x = clamp(h->x1 - w);
    b.y = clamp(h->y1 - t);
    c.x = clamp(h->x2 + w);
    c.y = clamp(h->y2 + t);
    KroZoom(8, 1.0, &a, &b, &c);
}

}  // namespace

find_choices find_choices_now() {
    return {search_text, search_kind, search_scope, search_ignore_case, show_each_hit};
}

extern "C" INT_PTR CALLBACK find_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // The limit of 80 leaves room for the closing null in the 81 bytes of search_text.
            SendMessage(GetDlgItem(dialog, 401), EM_LIMITTEXT, 80, 0);
            SetDlgItemText(dialog, 401, search_text);
            // Without a selection the remembered scope may still be 530, so it is set back to the
            // whole drawing as well as greyed out.
            if (cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0) {
                EnableWindow(GetDlgItem(dialog, 530), FALSE);
                search_scope = 529;
            }
            CheckRadioButton(dialog, 108, 420, search_kind);
            CheckRadioButton(dialog, 529, 530, search_scope);
            CheckDlgButton(dialog, 1001, search_ignore_case ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, 1000, show_each_hit ? BST_CHECKED : BST_UNCHECKED);
            SetFocus(GetDlgItem(dialog, 401));
            SendMessage(GetDlgItem(dialog, 401), EM_SETSEL, 0, -1);
            center_dialog(dialog);
            // FALSE tells the dialog manager that the focus was set here; TRUE would move it to
            // the default control.
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case 108:
                // Button choices are stored as they are clicked, so they survive a Cancel. The
                // search text is read only on OK.
                case 420: search_kind = static_cast<int16_t>(LOWORD(wparam)); return TRUE;
                case 529:
                case 530: search_scope = static_cast<int16_t>(LOWORD(wparam)); return TRUE;
                case 1000: show_each_hit = IsDlgButtonChecked(dialog, 1000) == BST_CHECKED; return TRUE;
                case 1001: search_ignore_case = IsDlgButtonChecked(dialog, 1001) == BST_CHECKED; return TRUE;
                case IDOK:
                    GetDlgItemText(dialog, 401, search_text, sizeof search_text);
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, 2); return TRUE;
                case kFilterButton: EndDialog(dialog, kFilterButton); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}

int32_t cmd_find() {
    if (first_run) {
        search_text[0] = '\0';
        first_run = false;
    }
    if (cur_krd == nullptr) return 0;
    const INT_PTR r = DialogBox(app->host_instance, "EDIT_FIND", app->frame_window, find_dlg_proc);
    if (r == kFilterButton) {
        find_property_filter.send();
        return 0;
    }
    // Only 1, from OK, starts a search. Cancel returns 2, and a dialog that couldn't be made
    // returns the failure value of DialogBox.
    if (r != 1) return static_cast<int32_t>(r);
    osl* list = cur_krd->selection;
    int16_t mode = kFalse;
    if (search_scope == 529) {
        // Stepping through hits starts from an empty selection. Otherwise a whole-drawing search
        // adds to what is already selected.
        if (show_each_hit) KroOslClear(list);
        mode = kTrue;
    }
    int16_t count = 0;
    const int16_t result = search_kind == 108
                               ? KroFindSymbol(list, search_text, mode, &count)
                               : KroFindText(list, search_text, mode, &count, search_ignore_case ? kTrue : kFalse);
    // No hits, or a search that didn't finish with kOk, ends without a message box.
    if (result != kOk || count <= 0) return result;
    char text[256];
    if (show_each_hit && list != nullptr && list->count > 0) {
        // The hits are the last entries of the list, in the order they were added.
        std::vector<object_id> ids;
        for (int32_t i = 0; i < list->capacity; ++i)
            if (list->entries[i].id != kOslFree && list->entries[i].id != 0) ids.push_back(list->entries[i].id);
        // With 10 entries and a count of 3, first is 7 and entries 7 to 9 are shown. If the list
        // holds no more than count, it starts at 0.
        const size_t first = ids.size() > static_cast<size_t>(count) ? ids.size() - static_cast<size_t>(count) : 0;
        int answer = IDOK;
        for (size_t k = first; k < ids.size(); ++k) {
            zoom_to(ids[k]);
            const int i = static_cast<int>(k - first) + 1;
            char head[64];
            std::snprintf(head, sizeof head, " %hd %s", static_cast<short>(i), get_string(3223));
            std::snprintf(text, sizeof text, "%s %hd %s", head, count, get_string(3943));
            answer = MessageBox(HWND(), text, get_string(1149), MB_OKCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL);
            // Cancel ends the stepping early. The selection keeps all the hits and the view stays
            // on the last one shown.
            if (answer != IDOK) break;
        }
        return answer;
    }
    std::snprintf(text, sizeof text, " %hd %s", count, get_string(3942));
    return MessageBox(HWND(), text, get_string(1149), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}
