// Posting: the drawing and its attribute database brought into agreement. Every relation
// must name a live object carrying the same key, every keyed object must have a relation.
// Post repairs what disagrees (silently or asking each time); Post report writes the
// conflicts into a report file and changes nothing.
//
// The objects found sound by the relation pass are kept in a set of this pass, not marked
// in the objects: a mark stored with the object would stay on objects that the object
// pass does not visit (hidden layers) and make a later post take them as sound, and a
// report would mark the drawing modified.
#include "attributes/attr_post.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "attributes/attrdb.h"
#include "attributes/object_keys.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/store.h"
#include "input/idle_select.h"
#include "store/undo.h"

namespace {

// The command number of Post report. It selects mode 1, and attr_post_run leaves the drawing's
// attributes_changed flag alone for it.
constexpr int16_t kPostReport = 1840;

// One row of the relation table, copied out so that relations can be deleted after the library's
// walk over them has ended.
struct relation_entry {
    int32_t id;
    std::string key;
    std::string name;
};

// Folder and name of the last report, for the next dialog.
std::string g_report_folder, g_report_name;

std::string message(int id) { return get_string(id); }

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// Without a report the line is dropped and the answer is still true, so callers need not test the
// pointer.
bool write_line(std::string* report, const std::string& line) {
    if (report != nullptr) *report += line;
    return true;
}

// Draws the object only when it belongs to the mode being shown, 2D or 3D. Colour 2 marks it, any
// other value puts its display back, and an id that cannot be found is passed over.
void highlight_object(int32_t id, int colour) {
    object_header* h = nullptr;
    if (obj_locate(id, &h) != 0) return;
    const int16_t in_3d = h->page_kind == PAGE_LAYER_3D ? 1 : 0;
    if (in_3d == app->mode_3d) KroEditDraw(id, static_cast<int16_t>(colour == 2 ? -2 : -3));
}

// Deletes a relation and its record; failures are passed over.
void delete_relation(int32_t handle, const relation_entry& r) {
    // Relation and record are looked up and deleted separately, so a relation that has lost its
    // record still goes, and so does a record whose relation is missing.
    char name[64] = {};
    int32_t owner = 0;
    if (KroDbGetRelation(handle, r.key.c_str(), name, &owner) == KRO_OK) KroDbDeleteRelation(handle, r.key.c_str());
    int16_t count = 0;
    if (KroDbGetDataRecord(handle, r.key.c_str(), r.name.c_str(), &count) == KRO_OK && app->kr_errno != KRO_ABORT)
        KroDbDeleteRecord(handle, r.key.c_str());
}

bool ask(const std::string& text) { return yes_no_box(text.c_str(), 1) != 0; }

// Emptying the list matters: the object scan calls this after each of its two passes, and an id
// left in it would be handled twice.
void remove_keys(std::vector<int32_t>& repair) {
    for (const int32_t id : repair) attr_key_remove_unlogged(id);
    repair.clear();
}

}  // namespace

// The dot must lie inside the file name and not be its first character: "x/post.txt" gives
// "x/post.rpt", "a.b/post" gives "a.b/post.rpt" and ".hid" gives ".hid.rpt".
std::string post_report_path(const std::string& chosen) {
    const size_t sep = chosen.find_last_of("/\\");
    const size_t name_at = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = chosen.rfind('.');
    // Only the file name's extension is replaced; the folder is kept as it is.
    const std::string stem = dot != std::string::npos && dot > name_at ? chosen.substr(0, dot) : chosen;
    return stem + ".rpt";
}

std::string post_report_header() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // strnlen stops at the size of the field, so a name that fills it without a closing null is
    // not read past its end.
    const std::string original(cur_settings->pp_file_name, strnlen(cur_settings->pp_file_name, sizeof cur_settings->pp_file_name));
    const std::string relation(cur_settings->db_name, strnlen(cur_settings->db_name, sizeof cur_settings->db_name));
    char line[kPathSize + 80];
    std::string text = message(7150) + "\n\n";
    std::snprintf(line, sizeof line, "%s %s\n", message(7151).c_str(), cur_krd->file_name);
    text += line;
    // Numbers are padded on the right to two places, so 5 March 2024 reads "3 /5 /2024".
    std::snprintf(line, sizeof line, "%s %-2d/%-2d/%-2d\n", message(7152).c_str(), t.wMonth, t.wDay, t.wYear);
    text += line;
    std::snprintf(line, sizeof line, "%s %-2d:%-2d:%-2d\n", message(7153).c_str(), t.wHour, t.wMinute, t.wSecond);
    text += line;
    text += message(7154) + " " + original + "\n";
    text += message(7155) + " " + relation + "\n";
    return text;
}

int post_report_write(const std::string& path, const std::string& text) {
    // Written whole beside its place and renamed over it: never half a report, never
    // through a link planted under the name.
    std::string fresh = path + ".XXXXXX";
    // The temporary file lies in the same folder as the report, since rename cannot move a file
    // from one file system to another.
    const int fd = mkstemp(fresh.data());
    if (fd < 0) return -99;
    // A short write counts as a failure, as a full disk can take part of the text without an
    // error.
    bool good = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The call stands before "&& good" so that it runs even after a failed write. The same order
    // in the next line makes sure the descriptor is closed.
    good = fsync(fd) == 0 && good;
    good = close(fd) == 0 && good;
    if (good && std::rename(fresh.c_str(), path.c_str()) == 0) return 0;
    // On failure only the temporary file goes; a report already under this name stays as it was.
    std::remove(fresh.c_str());
    return -99;
}

std::string post_report_open() {
    const std::string filter_name = message(1738), pattern = message(1838);
    std::string filter = filter_name;
    // The filter is a list of name and pattern, each closed by a null. The null that c_str adds at
    // the end makes the double null that closes the list.
    filter.push_back('\0');
    filter += pattern;
    filter.push_back('\0');
    std::string title = message(2124);
    if (title.size() > 50) title.resize(50);
    char file[kPathSize] = {};
    std::snprintf(file, sizeof file, "%s", g_report_name.empty() ? "*.rpt" : g_report_name.c_str());
    const std::string folder = g_report_folder.empty() ? std::string(app->database_folder) : g_report_folder;
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_EXPLORER;
    ofn.lpfnHook = &CenterParentHook;
    // A cancelled dialog returns the empty path and leaves the remembered folder and name
    // unchanged for the next time.
    if (!GetSaveFileName(&ofn)) return "";
    const std::string path = post_report_path(file);
    const size_t sep = path.find_last_of("/\\");
    g_report_folder = sep == std::string::npos ? "" : path.substr(0, sep);
    g_report_name = sep == std::string::npos ? path : path.substr(sep + 1);
    return path;
}

int32_t post_scan_relations(int32_t handle, std::string* report, int mode, std::unordered_set<int32_t>* sound,
                            std::vector<int32_t>* repair) {
    // The table is read whole first, because the repair deletes relations and that must not happen
    // under the library's walk. The codes 1, 2 and 3 start the walk, continue it and end it.
    std::vector<relation_entry> table;
    char key[256] = {}, name[64] = {};
    int32_t id = 0;
    for (int16_t rc = KroDbGetNextRelation(handle, 1, key, name, &id); rc == KRO_OK;
         rc = KroDbGetNextRelation(handle, 2, key, name, &id))
        table.push_back(relation_entry{id, key, name});
    KroDbGetNextRelation(handle, 3, key, name, &id);
    int32_t related = 0;
    for (const relation_entry& r : table) {
        object_header* h = nullptr;
        const bool present = obj_locate(r.id, &h) == 0;
        // A relation to a missing or deleted object has no key to compare. Mode 0 deletes it
        // silently, mode 1 only reports it, and mode 2 asks first.
        if (!present || (h->flags & OBJ_DELETED)) {
            const std::string text = message(present ? 7133 : 7125);
            if (mode == 0) {
                delete_relation(handle, r);
            } else if (mode == 1) {
                if (!write_line(report, text + " " + quoted(r.key) + "\n")) return KRO_ERROR;
            } else if (ask(text + " " + quoted(r.key) + message(7134))) {
                delete_relation(handle, r);
            }
            continue;
        }
        // Counts relations whose object is live, whether or not the keys agree: of five relations,
        // one to a missing object and one with a different key, the report gives 4.
        ++related;
        char own[256] = {};
        // An object without the key flag carries no key: it cannot match.
        if ((h->app_flags & APP_DB_KEY) == 0 || KroDbGetKey(r.id, own) != KRO_OK) own[0] = '\0';
        str_trim_right(own);
        if (r.key == own) {
            // The object scan leaves out the ids in this set, so an object ends up here only when
            // its own key matches the relation.
            sound->insert(r.id);
            continue;
        }
        if (mode == 0) {
            // The two sides disagree, so both go: the relation now, the object's key later through
            // the repair list. An object without key has nothing to remove.
            if (own[0] != '\0') repair->push_back(r.id);
            delete_relation(handle, r);
        } else if (mode == 1) {
            if (!write_line(report, message(7126) + " " + quoted(r.key) + ", " + quoted(own) + "\n")) return KRO_ERROR;
        } else {
            highlight_object(r.id, 2);
            if (ask(message(7126) + " " + quoted(r.key) + message(7134))) {
                if (own[0] != '\0') repair->push_back(r.id);
                delete_relation(handle, r);
            }
            highlight_object(r.id, -1);
        }
    }
    if (mode == 1) {
        char line[160];
        std::snprintf(line, sizeof line, "\n%s %ld\n\n", message(7156).c_str(), static_cast<long>(related));
        if (!write_line(report, line)) return KRO_ERROR;
    }
    return 0;
}

int32_t post_scan_objects(int32_t, std::string* report, int mode, const std::unordered_set<int32_t>& sound,
                          std::vector<int32_t>* repair) {
    // The walk runs once for 2D and once for 3D by switching the program's mode, so each way out
    // must put the saved mode back.
    const int16_t saved = app->mode_3d;
    for (int16_t pass = 0; pass < 2; ++pass) {
        app->mode_3d = pass;
        // Ids are gathered during the walk and handled after it, when the display filter is off
        // again; questions, redrawing and key removal then cannot disturb the walk.
        std::vector<int32_t> keyed;
        app->walk_restart = 1;
        walk_filter_displayed(1);
        object_header* h = nullptr;
        while (obj_walk_next_by_layer(&h, 0) == 0) {
            const bool in_3d = h->page_kind == PAGE_LAYER_3D;
            if (in_3d != (pass == 1)) continue;
            // A key flag on an object that the relation scan did not find sound means that no
            // matching relation names it.
            if ((h->app_flags & APP_DB_KEY) && sound.count(h->segid) == 0) keyed.push_back(h->segid);
        }
        walk_filter_displayed(0);
        for (const int32_t id : keyed) {
            char key[256] = {};
            KroDbGetKey(id, key);
            str_trim_right(key);
            if (mode == 0) {
                repair->push_back(id);
            } else if (mode == 1) {
                if (!write_line(report, message(7128) + " " + quoted(key) + "\n")) {
                    app->mode_3d = saved;
                    return KRO_ERROR;
                }
            } else {
                highlight_object(id, 2);
                if (ask(message(7128) + " " + quoted(key) + message(7134))) repair->push_back(id);
                highlight_object(id, -1);
            }
        }
        // Done within the pass, while the mode still fits the objects whose keys are removed. In
        // report mode the list is empty.
        remove_keys(*repair);
    }
    app->mode_3d = saved;
    return 0;
}

// Opens the database and runs the relation scan before the object scan, which needs the set of
// sound objects from it. The return value is 0, KRO_ERROR when a scan fails, or -99 when the
// database does not open.
int32_t attr_post_run(int16_t command, int mode, std::string* report) {
    krd* d = cur_krd;
    int16_t key_length = 0;
    const std::string relation(cur_settings->db_name, strnlen(cur_settings->db_name, sizeof cur_settings->db_name));
    const std::string original(cur_settings->pp_file_name, strnlen(cur_settings->pp_file_name, sizeof cur_settings->pp_file_name));
    const int32_t handle = KroDbOpen(relation.c_str(), attrdb_folder().c_str(), original.c_str(), &key_length, nullptr);
    if (handle == 0) {
        attrdb_show_open_failure();
        KroDbClose(0);
        return -99;
    }
    // A repair may change keys and relations, so the drawing is marked beforehand; a report
    // changes neither.
    if (command != kPostReport) d->attributes_changed = 1;
    osl* selection = osl_current_selection();
    // The selection is saved as the previous one before it is emptied, so the user's choice is not
    // lost.
    osl_save_previous(selection);
    osl_clear(selection);
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    const std::string wait = message(7116);
    status_msg(wait.c_str());
    std::unordered_set<int32_t> sound;
    std::vector<int32_t> repair;
    if (post_scan_relations(handle, report, mode, &sound, &repair) == KRO_ERROR) {
        SetCursor(old);
        KroDbClose(handle);
        const std::string text = message(7117);
        KroPutErrorMsg(text.c_str());
        return KRO_ERROR;
    }
    // These keys must go before the object scan. Otherwise the same objects would turn up there as
    // keyed without a relation, and in mode 2 the user would be asked about them again.
    remove_keys(repair);
    const int32_t rc = post_scan_objects(handle, report, mode, sound, &repair);
    KroDbClose(handle);
    osl_clear(selection);
    SetCursor(old);
    if (rc == KRO_ERROR) {
        const std::string text = message(7117);
        KroPutErrorMsg(text.c_str());
    }
    return rc;
}

// Needs a drawing that has a file name and a settings record that names a database; without them a
// message is shown and nothing runs. It answers 0 in any case, so failures reach the user through
// message boxes alone.
int32_t attr_post_command(int16_t command) {
    krd* d = cur_krd;
    if (d == nullptr || cur_settings == nullptr) return 0;
    if (d->file_name[0] == '\0' || d->short_name[0] == '\0') {
        error_box(get_string(7110));
        return 0;
    }
    if (cur_settings->db_name[0] == '\0') {
        error_box(get_string(7111));
        return 0;
    }
    if (!attrdb_usable()) return 0;
    const int16_t saved = app->mode_3d;
    osl_unhighlight_clear(osl_current_selection(), 0);
    int mode = 1;
    // Yes means ask about each conflict (mode 2), No means repair without asking (mode 0).
    if (command != kPostReport) mode = yes_no_box(get_string(7132), 1) ? 2 : 0;
    std::string path;
    if (mode == 1) {
        // The path is asked for before the scan, so that a cancel costs no work.
        path = post_report_open();
        if (path.empty()) return 0;
    }
    std::string report = mode == 1 ? post_report_header() : std::string();
    const int32_t rc = attr_post_run(command, mode, mode == 1 ? &report : nullptr);
    // The report is written only after both scans came through; a run that failed leaves no
    // partial report.
    if (mode == 1 && rc == 0 && post_report_write(path, report) != 0) error_box(get_string(7117));
    app->mode_3d = saved;
    return 0;
}
