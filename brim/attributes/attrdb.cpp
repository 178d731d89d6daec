// The attribute database of a drawing: opening and closing it, the attachment kept in
// the settings, its copy inside drawing files and the attribute library calls the undo
// log makes.
//
// Names of relation and attribute databases come from drawing files, macros and symbol
// files, and become file names: only plain names are taken (the library refuses others
// as well), and the files are always found directly inside the database folder.
#include "attributes/attrdb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/api_settings.h"
#include "attributes/attribute_commands.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "input/select_by_key.h"
#include "input/select_tools.h"
#include "kr/codepage.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/store.h"
#include "zrd/attribute_section.h"

namespace {

// The working state of the attribute commands, per drawing.
std::map<const krd*, attr_working>& working() {
    static std::map<const krd*, attr_working> states;
    return states;
}

// The first open after the program started forgets the attribute database name a
// drawing was read with.
bool g_opened_once = false;

// Handles of attrdb_open not closed yet: a command has the drawing's database open.
int g_open_handles = 0;

// The open session (attrdb_session_begin): its depth, the drawing whose handle it holds,
// the handle (0 until the first open) and whether that open failed (not tried again).
struct session_state {
    int depth = 0;
    const krd* drawing = nullptr;
    int32_t handle = 0;
    bool failed = false;
};
session_state g_session;

// The transactions open now, innermost last: each handle with what goes back when it
// ends without its commit.
struct open_transaction {
    int32_t handle;
    std::vector<std::function<void()>> rollbacks;
};
std::vector<open_transaction> g_transactions;

void transaction_opened(int32_t handle) {
    ++g_open_handles;
    g_transactions.push_back({handle, {}});
}

// Closes a handle, which commits; when the commit fails the working state that followed
// the database goes back, newest first.
void transaction_close(int32_t handle) {
    if (g_open_handles > 0) --g_open_handles;
    std::vector<std::function<void()>> rollbacks;
    for (auto it = g_transactions.begin(); it != g_transactions.end(); ++it) {
        if (it->handle != handle) continue;
        rollbacks = std::move(it->rollbacks);
        g_transactions.erase(it);
        break;
    }
    const int16_t rc = KroDbClose(handle);
    if (rc == KRO_OK) return;
    if (rc == KRO_DB_BADREC) attrdb_show_result(KRO_DB_BADREC);
    for (auto r = rollbacks.rbegin(); r != rollbacks.rend(); ++r) (*r)();
}

constexpr size_t kNameMax = 40;

bool plain_name(const std::string& name) {
    if (name.empty() || name.size() > kNameMax || name.front() == ' ' || name.back() == ' ') return false;
    for (const unsigned char c : name)
        if (c < 32 || std::strchr("/\\:.*?\"<>|", c) != nullptr) return false;
    return true;
}

std::string upper(const std::string& text) { return kr::cp1252_upper(text); }

// The name part of a path: after its last separator, before its first '.'.
std::string name_part(const char* path) {
    std::string s = path != nullptr ? path : "";
    const size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s = s.substr(slash + 1);
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s.resize(dot);
    return s;
}

// The system's text of the database file `name` in the database folder.
std::string db_file_text(const std::string& name) { return attrdb_folder() + name + ".dbf"; }

std::string library_reason() {
    char why[256] = {};
    PellorLastError(why, sizeof why);
    return why;
}

void show_with_reason(int message, const std::string& reason) {
    std::string text = get_string(message);
    if (!reason.empty()) text += " " + reason;
    error_box(text.c_str());
}

// The bytes of a plain file of its own (a link is never followed); false when it cannot
// be read whole.
bool read_plain_file(const std::string& shown, std::vector<uint8_t>* bytes) {
    const kr::NativePath p = kr::path_resolve(shown);
    if (p.error || !p.exists) return false;
    const int fd = open(p.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes->clear();
    uint8_t block[20480];
    while (ok) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes->insert(bytes->end(), block, block + n);
    }
    close(fd);
    return ok;
}

bool file_present(const std::string& shown) {
    const kr::NativePath p = kr::path_resolve(shown);
    if (p.error || !p.exists) return false;
    struct stat st;
    return lstat(p.path.c_str(), &st) == 0;
}

void remove_file(const std::string& shown) {
    const kr::NativePath p = kr::path_resolve(shown);
    if (p.error || !p.exists) return;
    struct stat st;
    // Only a plain file or a link itself goes, never what a link leads to.
    if (lstat(p.path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
        unlink(p.path.c_str());
        const size_t slash = p.path.find_last_of('/');
        if (slash != std::string::npos) kr::path_cache_forget(p.path.substr(0, slash));
    }
}

// The database file carried by a drawing is put into the database folder: written
// whole under a name of its own first (private like the drawing, never through a link),
// checked to be a database of the library, and only then given its name. A damaged
// copy, or another file of that name already there, is reported and left out; the
// drawing's objects open all the same.
int copy_out_of_drawing(int32_t file, const std::string& name, int32_t offset, int32_t size) {
    if (size < 0 || file_seek(file, offset, 0) != static_cast<uint32_t>(offset)) return -99;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int32_t at = 0; at < size;) {
        const int32_t n = size - at < 20480 ? size - at : 20480;
        if (file_read(file, bytes.data() + at, static_cast<uint32_t>(n)) != n) return -99;
        at += n;
    }
    const std::string target = db_file_text(name);
    // A database left out is reported here, once; the drawing keeps its bytes for its
    // next save and stays editable and saveable.
    auto refuse = [&](int message, const std::string& why) {
        attr_work().carried_refused = true;
        attr_work().carried = std::move(bytes);
        show_with_reason(message, why);
        return 0;
    };
    if (!plain_name(name)) return refuse(7301, target);
    const std::string temp_name = "~" + name;
    const std::string temp = db_file_text(temp_name);
    kr::RewriteOptions options;
    options.mode_of = cur_krd != nullptr && cur_krd->file_name[0] != '\0' ? cur_krd->file_name : nullptr;
    if (!kr::rewrite_file_with(temp.c_str(), bytes.data(), bytes.size(), options)) return refuse(7303, temp);
    int16_t key_length = 0;
    const int32_t h = size > 0 ? KroDbOpen(temp_name.c_str(), attrdb_folder().c_str(), "", &key_length, nullptr) : 0;
    if (size > 0 && h == 0) {
        const std::string why = library_reason();
        KroDbClose(0);
        remove_file(temp);
        return refuse(7301, why);
    }
    KroDbClose(h);
    if (file_present(target)) {
        // The drawing's own file, left by an earlier session, is taken; any other file
        // of that name (or a link planted there) is not the drawing's to use.
        std::vector<uint8_t> there;
        const bool same = read_plain_file(target, &there) && there == bytes;
        remove_file(temp);
        if (!same) return refuse(7302, target);
        return 0;
    }
    const kr::NativePath to = kr::path_resolve(target);
    if (to.error || !kr::replace_file_with(temp.c_str(), target.c_str(), options)) {
        remove_file(temp);
        return refuse(7303, target);
    }
    return 0;
}

int write_bytes(int32_t file, const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = bytes.size() - at < 20480 ? bytes.size() - at : 20480;
        if (file_write(file, bytes.data() + at, static_cast<uint32_t>(n)) != static_cast<int32_t>(n)) return -99;
        at += n;
    }
    return 0;
}

int copy_into_drawing(int32_t file, const std::string& name, int32_t offset, int32_t* size) {
    *size = 0;
    if (file_seek(file, offset, 0) != static_cast<uint32_t>(offset)) return -99;
    // A database the drawing carried and did not put into the folder goes back into the
    // file as it came: the folder's file of that name is not this drawing's.
    const attr_working& work = attr_work();
    if (work.carried_refused) {
        if (work.carried.size() > 0x7FFFFFFF || write_bytes(file, work.carried) != 0) return -99;
        *size = static_cast<int32_t>(work.carried.size());
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!plain_name(name) || !read_plain_file(db_file_text(name), &bytes) || bytes.size() > 0x7FFFFFFF) return -99;
    if (write_bytes(file, bytes) != 0) return -99;
    *size = static_cast<int32_t>(bytes.size());
    return 0;
}

}  // namespace

std::string attrdb_folder() { return kr::path_join(app != nullptr ? app->database_folder : "", ""); }

std::string attrdb_drawing_name() {
    if (cur_krd == nullptr) return "";
    return upper(cur_krd->short_name);
}

void attrdb_show_result(int16_t result) { show_with_reason(65536 + result, library_reason()); }

void attrdb_show_open_failure() { show_with_reason(7303, library_reason()); }

// The folder's file of the drawing's name is another's while the drawing's own database
// was left out when it was opened.
bool attrdb_usable() {
    if (cur_krd == nullptr || !attr_work().carried_refused) return true;
    error_box(get_string(7304));
    return false;
}

namespace {

int32_t open_for_command() {
    if (cur_krd == nullptr || cur_settings == nullptr || cur_krd->file_name[0] == '\0' ||
        cur_krd->short_name[0] == '\0') {
        error_box(get_string(7070));
        return 0;
    }
    if (!g_opened_once) {
        g_opened_once = true;
        attr_work().db_name[0] = '\0';
    }
    if (cur_settings->db_name[0] == '\0') {
        error_box(get_string(12089));
        return 0;
    }
    if (attrdb_drawing_name() != cur_settings->pp_file_name && cur_krd->attr_relation_check) {
        error_box(get_string(7097));
        cur_krd->attr_relation_check = 0;
    }
    if (!attrdb_usable()) return 0;
    int16_t key_length = 0;
    char work[64] = {};
    const int32_t h = KroDbOpen(cur_settings->db_name, attrdb_folder().c_str(), cur_settings->pp_file_name,
                                &key_length, work);
    if (h == 0) {
        attrdb_show_open_failure();
        KroDbClose(0);
        return 0;
    }
    transaction_opened(h);
    cur_settings->db_key_length = key_length;
    for (int16_t which = 0; which < 3; ++which) {
        char field[64] = {};
        PellorRelationFieldName(h, which, field);
        str_copy_n(cur_settings->sql_texts[which], field, sizeof cur_settings->sql_texts[which]);
    }
    return h;
}

bool in_session() { return g_session.depth > 0 && cur_krd != nullptr; }
// The session holds (or may take) the current drawing's handle.
bool session_serves() { return in_session() && (g_session.drawing == nullptr || g_session.drawing == cur_krd); }

}  // namespace

int32_t attrdb_open() {
    if (!session_serves()) return open_for_command();
    if (g_session.handle != 0) return g_session.handle;
    if (g_session.failed) return 0;
    g_session.drawing = cur_krd;
    g_session.handle = open_for_command();
    g_session.failed = g_session.handle == 0;
    return g_session.handle;
}

void attrdb_close(int32_t handle) {
    if (handle != 0 && handle == g_session.handle) return;  // the session's end commits it
    if (handle == 0) {
        KroDbClose(0);
        return;
    }
    transaction_close(handle);
}

void attrdb_session_begin() {
    if (g_session.depth++ == 0) g_session = session_state{1};
}

void attrdb_session_end() {
    if (g_session.depth == 0 || --g_session.depth > 0) return;
    const int32_t handle = g_session.handle;
    g_session = session_state{};
    if (handle != 0) transaction_close(handle);
}

void attrdb_on_rollback(std::function<void()> undo) {
    if (!g_transactions.empty()) g_transactions.back().rollbacks.push_back(std::move(undo));
}

int16_t pellor_db_get(int32_t handle, const char* key, int32_t* object_id) {
    char name[41] = {};
    int16_t count = 0;
    const int16_t rc = KroDbGet(handle, key, name, &count, object_id);
    if (rc == KRO_OK && cur_krd != nullptr) {
        str_copy_n(attr_work().db_name, name, sizeof attr_work().db_name);
        attr_work().field_count = count;
    }
    return rc;
}

int16_t pellor_alter_relation_id(const char* key, int32_t old_id, int32_t new_id) {
    // Within an attribute command the library moves the relation in the command's own
    // database. Otherwise the current drawing's database is opened for the move: the
    // library's choice without a handle (the one it opened last) may be another
    // drawing's.
    if (g_open_handles > 0) return KroDbAlterRelationId(key, old_id, new_id);
    if (cur_settings == nullptr || cur_settings->db_name[0] == '\0' || attr_work().carried_refused)
        return static_cast<int16_t>(KRO_ERROR);
    int16_t key_length = 0;
    const int32_t h = KroDbOpen(cur_settings->db_name, attrdb_folder().c_str(), cur_settings->pp_file_name,
                                &key_length, nullptr);
    if (h == 0) {
        KroDbClose(0);
        return static_cast<int16_t>(KRO_ERROR);
    }
    int16_t rc = KroDbAlterRelationId(key, old_id, new_id);
    // Within a session (an undo moving many relations back) the handle is the session's,
    // committed with the rest of the command.
    if (session_serves() && g_session.handle == 0) {
        g_session.drawing = cur_krd;
        g_session.handle = h;
        transaction_opened(h);
        return rc;
    }
    if (KroDbClose(h) != KRO_OK) rc = static_cast<int16_t>(KRO_ERROR);
    return rc;
}

int attrdb_single_matches() {
    // A database the drawing carried and could not put into the folder stays in its file,
    // whatever this run's switches say: a save without it would lose it.
    if (cur_krd != nullptr && attr_work().carried_refused) return 1;
    if (app == nullptr || cur_settings == nullptr || !app->attached_combined) return 0;
    if (KroGetSingleDb() != KRO_TRUE || KroDbCanISql() != PELLOR_SQL_FAILED) return 0;
    // Names that are all empty match nothing: a drawing never saved has no name and no
    // relation attached, and so no database of its own to carry.
    const std::string original = cur_settings->pp_file_name;
    if (original.empty()) return 0;
    return cur_settings->db_name == original && attrdb_drawing_name() == original ? 1 : 0;
}

int attrdb_copy_with_drawing(int direction, int32_t file, const char* name, int32_t offset, int32_t* size) {
    if (size == nullptr) return -99;
    const std::string base = upper(name_part(name));
    if (direction == 1) return copy_into_drawing(file, base, offset, size);
    return copy_out_of_drawing(file, base, offset, *size);
}

// Nothing of a drawing's section is kept in memory (its database is a file of the
// folder); the working state of its attribute commands goes.
void attrdb_forget_drawing(const krd* drawing) { working().erase(drawing); }

attr_working& attr_work() { return working()[cur_krd]; }

attr_working* attr_work_of(const krd* drawing) {
    const auto it = working().find(drawing);
    return it != working().end() ? &it->second : nullptr;
}

// The key counter lives in the settings bytes at offset 2124 (between the text height and
// the double-line separation, bytes no other setting uses), written little endian; they
// travel with the drawing file. (The view's eye point, which every save writes, lies at
// 2252.)
int32_t attrdb_key_counter() {
    if (cur_settings == nullptr) return 0;
    const uint8_t* p = cur_settings->r2124;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void attrdb_set_key_counter(int32_t counter) {
    if (cur_settings == nullptr) return;
    uint8_t* p = cur_settings->r2124;
    const auto v = static_cast<uint32_t>(counter);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void attrdb_delete_files() {
    // Only the file this drawing put there goes: one it refused to use is another's.
    if (cur_settings == nullptr || !plain_name(cur_settings->db_name) || attr_work().carried_refused) return;
    // The library keeps its indexes inside the database file: there is no index file.
    remove_file(db_file_text(cur_settings->db_name));
}

extern "C" {

void KroDbGetAttachedRelationName(char* name) {
    if (name == nullptr) return;
    str_copy_n(name, cur_settings != nullptr ? cur_settings->db_name : "", sizeof cur_settings->db_name);
}

void KroGetDbName(char* name) { KroDbGetAttachedRelationName(name); }

int16_t KroDbAttachRelationToDrawing(const char* name) {
    if (cur_settings == nullptr || name == nullptr || cur_settings->db_name[0] != '\0') return KRO_ERROR;
    const std::string drawing = attrdb_drawing_name();
    if (drawing.empty()) return KRO_ERROR;
    std::string relation(name, strnlen(name, sizeof cur_settings->db_name));
    const size_t dot = relation.find('.');
    if (dot != std::string::npos) relation.resize(dot);
    if (!plain_name(relation)) return KRO_ERROR;
    str_copy_n(cur_settings->db_name, upper(relation).c_str(), sizeof cur_settings->db_name);
    str_copy_n(cur_settings->pp_file_name, drawing.c_str(), sizeof cur_settings->pp_file_name);
    attrdb_set_key_counter(0);
    return KRO_OK;
}

void KroDbGetDbExtension(char* extension) {
    if (cur_settings == nullptr || extension == nullptr) return;
    if (cur_settings->db_extension[0] != '.') str_copy_n(cur_settings->db_extension, ".DBF", 5);
    str_copy_n(extension, cur_settings->db_extension, 5);
}

int16_t KroDbSetDbExtension(const char* extension) {
    if (cur_settings == nullptr || extension == nullptr || std::strlen(extension) > 4) return KRO_ERROR;
    str_copy_n(cur_settings->db_extension, extension, 5);
    return KRO_OK;
}

}  // extern "C"

namespace {
// The store asks to move a key's relation when a keyed object gets a new id.
const question_fill<int16_t, const char*, int32_t, int32_t> key_moved_fill{store_key_relation_moved,
                                                                          pellor_alter_relation_id};

// Drawing files read and write the attribute section through these.
struct section_registration {
    section_registration() {
        attribute_section = attribute_section_entries{attrdb_copy_with_drawing, attrdb_single_matches,
                                                      attrdb_forget_drawing, attrdb_delete_files};
    }
} section_registration_instance;

const question_fill<int32_t> sql_fill{selection_sql_available, attrdb_can_sql};
const question_fill<int32_t> sql_open_fill{sql_database_open, attrdb_open};
const notice_fill<int32_t> sql_close_fill{sql_database_close, attrdb_close};
}  // namespace
