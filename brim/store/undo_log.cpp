// The undo log: switches and groups, the buffer and its file, the loggers.
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/wait_cursor.h"
#include "core/settings_ini.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "quillan.h"
#include "lumerk.h"
#include "store/undo_internal.h"
#include "win32.h"
#include "store/temp_names.h"

// Records and counts go to the log file as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// The switch value saved by the outermost undo_off (-1: nothing suspended) and how many
// suspensions are open.
int16_t saved_switch = -1;
// Above 0, app->undo_switch is held at 0 and saved_switch has the value to give back.
int suspensions = 0;
// The group state, shared by all drawings.
int16_t group_open = 0;
// Counts nested begins; only the end that brings it back to 0 closes the group.
int16_t group_depth = 0;

// The names the log files were created with, so that a file is deleted under the name
// it has even when the folder or the user id changed since.
struct log_name {
    // The buffer's address is the key, so an entry must be removed before its log is freed: a
    // later log could get the same address.
    const undo_log* log;
    std::string path;
};
std::vector<log_name> log_names;

undo_log* current_undo_log() { return cur_krd != nullptr ? cur_krd->undo : nullptr; }

// Both are needed: the switch is program-wide, while the log belongs to the current drawing.
bool logging_on() { return app->undo_switch != 0 && current_undo_log() != nullptr; }

bool reversing = false;  // set while Undo takes edits back, which are not new edits

// An edit that is not logged (logging suspended or off) still changes what the redo log
// would re-apply its values over: the redo log is emptied.
void unlogged_edit() {
    // Edits made by Redo or Undo themselves are exempt; otherwise the first step of a replay would
    // empty the redo log it is working with.
    if (!redo_is_replaying() && !reversing) redo_discard();
}

// Whether undo logging is meant to be on: the saved value while it is suspended.
bool logging_wanted() { return (suspensions > 0 ? saved_switch : app->undo_switch) != 0; }

void put_le32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // Lowest byte first, whatever the machine: 4096 is stored as 00 10 00 00. The shifts work on
    // an unsigned value so that the sign bit needs no special care.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t get_le32(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Copies `count` words of `from` into the record's data words, or zeros without a source.
void copy_words(undo_log* log, undo_record* r, int at, const int32_t* from, int count) {
    // `at` counts words from the start of the record's own data. Nothing here checks the end, so
    // at + count must stay within what undo_words_for reserved for the record.
    int32_t* data = undo_record_data(log, r);
    if (data == nullptr) return;
    for (int i = 0; i < count; ++i) data[at + i] = from != nullptr ? from[i] : 0;
}

}  // namespace

// ---- Messages ---------------------------------------------------------------------------

std::string undo_message(int id) { return get_string(id); }

void undo_failure_box(int id) { error_box((undo_message(id) + "\n" + undo_message(2915)).c_str()); }

// ---- Switches and groups ------------------------------------------------------------------

void undo_off() {
    if (suspensions > 0) {
        // A suspension inside a suspension: the outer one keeps the value to give back.
        error_box("undo_off: detected nested temporary disable of undo logging");
        // saved_switch must not be taken again here: the switch is already 0, and the outermost
        // undo_on would then leave logging off.
        ++suspensions;
        return;
    }
    saved_switch = app->undo_switch;
    app->undo_switch = 0;
    suspensions = 1;
}

// With the switch at 1, the calls off, off, on, on return 1 from both undo_on calls, but the
// switch becomes 1 again only at the second. An undo_on without a matching undo_off changes
// nothing.
int undo_on() {
    if (suspensions == 0) return saved_switch;
    if (--suspensions > 0) return saved_switch;
    const int16_t value = saved_switch;
    app->undo_switch = value;
    saved_switch = -1;
    return value;
}

void undo_begin_group() {
    // undo_end_group makes the same test, so a begin and its end must run under the same logging
    // state for the depth to balance.
    if (!logging_on()) return;
    group_open = 1;
    ++group_depth;
}

void undo_end_group() {
    if (!logging_on()) return;
    if (!group_open) {
        error_box("Undo: End of group wanted but not within a group.");
        group_depth = 0;
        return;
    }
    if (--group_depth > 0) return;
    group_depth = 0;
    group_open = 0;
    undo_log* log = current_undo_log();
    // The newest record is still in the buffer here, because log_reserve flushes only just before
    // it adds another record.
    if (log->record_fill >= kUndoRecordWords) {
        undo_record& last = log->records[log->record_fill / kUndoRecordWords - 1];
        // A command that logged nothing leaves the end mark of the group before it alone.
        if (last.op & kUndoInGroup) last.op = static_cast<int16_t>((last.op & ~kUndoInGroup) | kUndoGroupEnd);
    }
}

void undo_set_reversing(bool on) { reversing = on; }

int undo_group_depth() { return group_depth; }
int undo_group_is_open() { return group_open; }

// After this an undo_on still to come finds no suspension, returns -1 and leaves the switch alone.
void undo_state_reset_for_apply() {
    group_open = 0;
    group_depth = 0;
    saved_switch = -1;
    suspensions = 0;
}

// ---- Word counts and data ---------------------------------------------------------------------

int undo_words_for(int type, int sub_kind, const int32_t* first) {
    if (type == UNDO_CHANGE) {
        switch (sub_kind) {
            case UNDO_COLOR: case UNDO_STYLE: case UNDO_WEIGHT: case UNDO_FACETYPE: case UNDO_DUPLICATE:
            case UNDO_KIND_WORD: case UNDO_AREA_FILL: case UNDO_ARC_RADIUS: case UNDO_CIRCLE_RADIUS:
            case UNDO_MOVE_2D:
                return 2;
            case UNDO_MOVE_3D: return 3;
            case UNDO_INSTANCE_2D: return 6;
            case UNDO_INSTANCE_3D: return 12;
            case UNDO_RESHAPE:
                // The variant, the two position words and the body values: variant 3 has 3 + 1 + 6
                // = 10. Without a source the variant counts as 0 and takes the bare 3.
                switch (first != nullptr ? first[0] : 0) {
                    case 1: return 4;
                    case 2: return 8;
                    case 3: return 10;
                    case 4: return 9;
                    default: return 3;
                }
            case UNDO_ROTATE_2D: return 4;
            case UNDO_ROTATE_3D: return 9;
            default: return 0;
        }
    }
    if (type == UNDO_SETTINGS) {
        if (sub_kind == UNDO_MASTER) return 3;
        if (sub_kind == UNDO_CONSTRUCTION) return 4;  // the four boundary line ids
        if (sub_kind != UNDO_BUBBLE_GRID) return 0;
        const int variant = first != nullptr ? first[0] : 0;
        // Five head words and the generator bytes make 20 + 1250 = 1270 bytes, rounded up to 318
        // words.
        if (variant == 1) return 318;
        if (variant == 2 || variant == 3) {
            // Word 5 is the text length, so `first` must hold six words for these variants. A
            // length beyond the whole data area is refused before it enters the sum.
            const int32_t length = first[5];
            if (length < 0 || length > 4 * kUndoAreaWords) return -1;
            // Six head words plus room for the text and its zero. A length of 10 gives 11 / 4 + 7
            // = 9 words, or 36 bytes, of which 24 + 11 = 35 are used. The longest text that fits
            // the area is 4070 bytes; above that log_reserve refuses the count.
            return (length + 1) / 4 + 7;
        }
        return 1;
    }
    if (type == UNDO_DIMSET) {
        if (sub_kind == UNDO_DIM_SETUP) return 318;
        if (sub_kind == UNDO_DIM_TEXT) return 14;
        if (sub_kind == UNDO_ASSOC_TEXT) return kUndoAssocTextWords;
    }
    return 0;
}

int32_t* undo_record_data(undo_log* log, const undo_record* record) {
    if (log == nullptr || record->data_ref == 0) return nullptr;
    // The offset is turned back into an index: 4144 - 4104 = 40 bytes, which is data[10]. Only the
    // first word is checked here; the length is the caller's concern.
    const int32_t at = record->data_ref - kUndoDataOffset;
    if (at < 0 || at % 4 != 0 || at / 4 >= kUndoAreaWords) return nullptr;
    return &log->data[at / 4];
}

int undo_record_words(const undo_log* log, const undo_record* record) {
    const int32_t* data = undo_record_data(const_cast<undo_log*>(log), record);
    const int sub = record->sub_kind;
    const int type = record->op & kUndoTypeMask;
    if ((type == UNDO_CHANGE && sub == UNDO_RESHAPE) || (type == UNDO_SETTINGS && sub == UNDO_BUBBLE_GRID)) {
        // The count lies in the record's own words; without them nothing was reserved.
        if (data == nullptr) return 0;
        // Six words are enough: the variant is word 0 and the text length word 5. The copy stops
        // at the end of the area, so a record near it, such as a 3-word one at data[1021], does
        // not read past the buffer; the missing words count as 0.
        int32_t head[6] = {};
        const int have = kUndoAreaWords - static_cast<int>(data - log->data);
        for (int i = 0; i < 6 && i < have; ++i) head[i] = data[i];
        const int words = undo_words_for(type, sub, head);
        // A count that could never have been reserved releases nothing.
        return words < 0 ? 0 : words;
    }
    return undo_words_for(type, sub, nullptr);
}

// ---- Buffer primitives ----------------------------------------------------------------------

void log_rewind(undo_log* log) {
    if (log == nullptr) return;
    // The file is not shortened. Its position is the top of the stack, so position 0 means empty
    // to undo_read_group, and later blocks overwrite what is left.
    file_seek(log->file, 0, 0);
    log->record_fill = 0;
    log->data_fill = 0;
}

// Success leaves both fills as they were; a caller that goes on using the buffer must clear them,
// as log_reserve does. Failure drops the whole log, blocks in the file included, and turns the
// given switch off.
int log_flush(undo_log* log, int16_t* off_switch) {
    int message = 0;
    if (log->record_fill <= 0) {
        message = 2905;
    } else {
        const uint32_t record_bytes = static_cast<uint32_t>(log->record_fill) * 4;
        const uint32_t data_bytes = static_cast<uint32_t>(log->data_fill) * 4;
        // The block goes out in one write: a large edit flushes thousands of blocks, and
        // the calls, not the bytes, were the cost.
        uint8_t block[sizeof log->records + sizeof log->data + 8];
        // The used records and data are packed without the gap between the areas, so a block is
        // smaller than the buffer unless both are full. Data offsets still count from the buffer's
        // start and hold once the parts are read back to their places.
        std::memcpy(block, log->records, record_bytes);
        std::memcpy(block + record_bytes, log->data, data_bytes);
        // The counts come last because the file is read from its end: the reader finds them just
        // before the position and works back to the start of the block.
        put_le32(block + record_bytes + data_bytes, static_cast<int32_t>(record_bytes));
        put_le32(block + record_bytes + data_bytes + 4, static_cast<int32_t>(data_bytes));
        const uint32_t total = record_bytes + data_bytes + 8;
        const int32_t written = file_write(log->file, block, total);
        // 2906 means the records or data did not all go out, 2907 that only the closing counts are
        // short. A negative result falls under 2906.
        if (written < static_cast<int32_t>(record_bytes + data_bytes))
            message = 2906;
        else if (written != static_cast<int32_t>(total))
            message = 2907;
    }
    if (message == 0) return 1;
    const std::string text = undo_message(message) + "\n" + undo_message(2915) + "\n" + undo_message(2916);
    error_box(text.c_str());
    log_rewind(log);
    *off_switch = 0;
    return 0;
}

undo_record* log_reserve(undo_log* log, int words, int16_t* off_switch) {
    // A negative or oversized request gives null with no message and changes neither the buffer
    // nor the switch.
    if (words < 0 || words > kUndoAreaWords) return nullptr;
    // Either area can fill first. With 1000 data words in use, a record of 30 words forces a flush
    // even if few records are held; 256 records force one whatever their data. A record and its
    // data thus always share one block.
    if (log->data_fill + words > kUndoAreaWords || log->record_fill + kUndoRecordWords > kUndoAreaWords) {
        cursor_wait_begin();
        const int flushed = log_flush(log, off_switch);
        cursor_wait_end();
        if (!flushed) return nullptr;
        // The contents are in the file now. Leaving the fills would write the same records a
        // second time with the next block.
        log->record_fill = 0;
        log->data_fill = 0;
    }
    undo_record* r = &log->records[log->record_fill / kUndoRecordWords];
    *r = undo_record{};
    if (words > 0) {
        // The first offset is 4104, never 0, which is why 0 can stand for no data.
        r->data_ref = kUndoDataOffset + log->data_fill * 4;
        // The area still holds words of released or flushed records; a logger that copies nothing
        // must leave zeros, not those.
        std::memset(&log->data[log->data_fill], 0, static_cast<size_t>(words) * 4);
        log->data_fill = static_cast<int16_t>(log->data_fill + words);
    }
    log->record_fill = static_cast<int16_t>(log->record_fill + kUndoRecordWords);
    return r;
}

void log_release(undo_log* log, undo_record* record, int words) {
    if (log == nullptr || words <= 0) return;  // nothing was reserved
    // The record's data must be the top of the data stack. With 20 words in use and 6 to release,
    // its offset must be 4104 + 14 * 4 = 4160. Anything else means records and data no longer
    // match, so the log is emptied rather than replayed wrongly.
    if (words <= log->data_fill && record->data_ref == kUndoDataOffset + (log->data_fill - words) * 4) {
        log->data_fill = static_cast<int16_t>(log->data_fill - words);
        return;
    }
    undo_failure_box(2902);
    log_rewind(log);
}

// The block replaces what the buffer holds, so the buffer must be empty on entry. A block of 2
// records and 5 data words takes 32 + 20 + 8 = 60 bytes: with the position at 60, the counts are
// read at 52 and the block starts at 0.
int undo_read_group(undo_log* log) {
    if (log == nullptr) return 0;
    // Asks for the current position, not the file's length: bytes beyond it belong to blocks
    // already taken back.
    const uint32_t end = file_seek(log->file, 0, 1);
    if (end == 0) return 0;
    int message = 0;
    uint32_t start = 0;
    uint8_t counts[8];
    if (end == UINT32_MAX || end < sizeof counts || file_seek(log->file, static_cast<int32_t>(end - 8), 0) != end - 8) {
        message = 2908;
    } else if (file_read(log->file, counts, sizeof counts) != static_cast<int32_t>(sizeof counts)) {
        message = 2909;
    } else {
        const int32_t record_bytes = get_le32(counts), data_bytes = get_le32(counts + 4);
        // The file is the program's own, but a count it cannot have written is refused
        // rather than read over the buffer.
        if (record_bytes <= 0 || record_bytes % 16 != 0 || record_bytes > 4 * kUndoAreaWords || data_bytes < 0 ||
            data_bytes % 4 != 0 || data_bytes > 4 * kUndoAreaWords ||
            static_cast<int64_t>(record_bytes) + data_bytes + 8 > end) {
            message = 2910;
        } else {
            // The checks above ensure that the block fits before `end`, so this unsigned
            // subtraction cannot wrap.
            start = end - 8 - static_cast<uint32_t>(record_bytes) - static_cast<uint32_t>(data_bytes);
            if (file_seek(log->file, static_cast<int32_t>(start), 0) != start)
                message = 2911;
            else if (file_read(log->file, log->records, static_cast<uint32_t>(record_bytes)) != record_bytes)
                message = 2912;
            else if (data_bytes > 0 && file_read(log->file, log->data, static_cast<uint32_t>(data_bytes)) != data_bytes)
                message = 2912;
            else if (file_seek(log->file, static_cast<int32_t>(start), 0) != start)
                message = 2908;
            else {
                // The position is back at the block's start by now, which takes the block off the
                // stack: the next flush overwrites it and the next read finds the block before it.
                // The fills are set last, so a failed read never passes for a full buffer.
                log->record_fill = static_cast<int16_t>(record_bytes / 4);
                log->data_fill = static_cast<int16_t>(data_bytes / 4);
            }
        }
    }
    if (message == 0) return 1;
    undo_failure_box(message);
    return -1;
}

undo_record* undo_reserve(int type, int sub_kind, const int32_t* first, const int32_t*) {
    undo_log* log = current_undo_log();
    if (log == nullptr) return nullptr;
    // `first` matters only for the sub-kinds whose size depends on their content; for the others
    // it may be null.
    const int words = undo_words_for(type, sub_kind, first);
    // A new edit makes what the redo log holds stale: re-applying it would land on top
    // of this change.
    if (!redo_is_replaying()) redo_discard();
    // The redo log has been emptied by this point, so a null result here still costs the redo
    // history. A failed flush turns undo logging off for the program, not just for this drawing.
    undo_record* r = log_reserve(log, words, &app->undo_switch);
    if (r == nullptr) return nullptr;
    // The mark tells a record of an open group from one logged on its own; undo_end_group later
    // rewrites it on the last record.
    r->op = static_cast<int16_t>(type | (group_open ? kUndoInGroup : 0));
    r->sub_kind = static_cast<int16_t>(sub_kind);
    return r;
}

void ufree_modbuf(undo_record* record, int words) { log_release(current_undo_log(), record, words); }

int undo_flush(undo_log* log) { return log != nullptr ? log_flush(log, &app->undo_switch) : 0; }

void undo_rewind() { log_rewind(current_undo_log()); }

// ---- Log files ----------------------------------------------------------------------------

int32_t log_file_create(undo_log* log, const char* tag) {
    char name[kPathSize];
    if (drawing_temp_path(cur_krd, TEMP_FOLDER_WORK_FILES, tag, name) != 0) return kNoFile;
    // The file is opened for this program alone, since both logs rely on nobody else moving or
    // changing its content.
    const int32_t file = kropen(name, kOpenCreate, kShareDenyAll, 0);
    // A name is kept only for a file that was opened, so a failed creation leaves no entry
    // pointing at a buffer the caller frees.
    if (file != kNoFile) log_names.push_back(log_name{log, name});
    return file;
}

std::string log_file_name(const undo_log* log) {
    for (const log_name& n : log_names)
        if (n.log == log) return n.path;
    return std::string();
}

void log_file_remove(undo_log* log) {
    // The loop ends right after the erase, as the indexes behind the entry have shifted.
    for (size_t i = 0; i < log_names.size(); ++i) {
        if (log_names[i].log != log) continue;
        file_close_remove(log->file, log_names[i].path.c_str());
        log_names.erase(log_names.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    // With no name on record there is nothing to delete, so the handle is only closed.
    file_close(log->file);
}

void log_open_failure(const char* format, int message) {
    // A current drawing is required here. `format` must take exactly three strings: the path, the
    // message and message 2913.
    std::string path = cur_krd->file_name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // letters outside ASCII can have as plain char.
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char text[1024];
    std::snprintf(text, sizeof text, format, path.c_str(), undo_message(message).c_str(),
                  undo_message(2913).c_str());
    error_box(text);
}

// ---- Per drawing ----------------------------------------------------------------------------

// No log for a macro editor window: one being created, or the current view of the
// current drawing.
bool undo_macro_window_context() {
    if (app->macro_window_request) return true;
    // A macro view left over from another drawing does not count: the current entry must be for
    // this drawing and the view must belong to it.
    return cur_krv != nullptr && cur_krv->macro_window && cur_entry != nullptr && cur_entry->drawing == cur_krd &&
           view_in_current_dwg(cur_krv);
}

int undo_open_log() {
    krd* d = cur_krd;
    // logging_wanted looks through a suspension, so a drawing opened between undo_off and undo_on
    // still gets its logs.
    if (d == nullptr || undo_macro_window_context() || !logging_wanted()) return 0;
    if (d->undo != nullptr) return 1;
    auto* log = static_cast<undo_log*>(mem_alloc(sizeof(undo_log)));
    if (log == nullptr) {
        log_open_failure("\t%s\n\n%s\n\n%s", 2900);
        return 0;
    }
    log->file = log_file_create(log, "UNDO");
    if (log->file == kNoFile) {
        log_open_failure("\t%s\n\n%s\n\n%s", 2901);
        mem_free(log);
        return 0;
    }
    // The log is attached only once it has its file; until then the loggers see no log and do
    // nothing. The redo log comes after it, and its failure does not change the result.
    d->undo = log;
    redo_open_log();
    return 1;
}

void undo_close_log(krd* drawing) {
    if (drawing == nullptr) return;
    if (drawing->undo != nullptr) {
        // The file goes first: log_file_remove needs the handle inside the buffer and the buffer's
        // address to find the name.
        log_file_remove(drawing->undo);
        mem_release(drawing->undo);
    }
    // Called even without an undo log, so that a redo log is not left behind.
    redo_close_log(drawing);
}

void undo_update_menu() {
    // A suspended switch does not grey the command: logging_wanted uses the saved value, so the
    // menu does not flicker during a short undo_off.
    const int16_t state = cur_krd != nullptr && cur_krd->undo != nullptr && logging_wanted() ? 1 : 0;
    const int16_t ids[2] = {static_cast<int16_t>(app->mode_3d ? IDM_EDIT3_UNDO : IDM_EDIT_UNDO), -1};
    const int16_t flags[2] = {state, 0};
    CTbrUpdateMenuBarEnabled(ids, flags);
    redo_update_menu(state);
}

// ---- Loggers ----------------------------------------------------------------------------------

void undo_log_create(object_id id) {
    // The edit takes place whether it is logged or not, so the redo log has to go in both cases;
    // undo_reserve does the same on the logged path.
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    if (undo_record* r = undo_reserve(UNDO_CREATE, 0, nullptr, nullptr)) r->id = id;
}

void undo_log_delete(object_id id) {
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    if (undo_record* r = undo_reserve(UNDO_DELETE, 0, nullptr, nullptr)) r->id = id;
}

void undo_log_replace(object_id old_id, object_id new_id) {
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    if (undo_record* r = undo_reserve(UNDO_REPLACE, 0, nullptr, nullptr)) {
        r->id = old_id;
        r->value = new_id;
    }
}

void undo_log_value(object_id id, int sub_kind, int32_t old_value, int32_t new_value) {
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    // No source is passed, so the sub-kind must be one with a fixed size of at least two words; a
    // reshape would be sized by variant 0.
    undo_record* r = undo_reserve(UNDO_CHANGE, sub_kind, nullptr, nullptr);
    if (r == nullptr) return;
    r->id = id;
    const int32_t words[2] = {old_value, new_value};
    copy_words(current_undo_log(), r, 0, words, 2);
}

void undo_log_change(object_id id, int sub_kind, const int32_t* first, const int32_t* second) {
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    // `first` goes along because a reshape is sized by its variant word.
    undo_record* r = undo_reserve(UNDO_CHANGE, sub_kind, first, second);
    if (r == nullptr) return;
    r->id = id;
    undo_log* log = current_undo_log();
    switch (sub_kind) {
        case UNDO_ARC_RADIUS:
        case UNDO_CIRCLE_RADIUS:
            copy_words(log, r, 0, first, 1);
            copy_words(log, r, 1, second, 1);
            break;
        // A move needs one vector only; `second` is not used.
        case UNDO_MOVE_2D: copy_words(log, r, 0, first, 2); break;
        case UNDO_MOVE_3D: copy_words(log, r, 0, first, 3); break;
        // The instance words come from `second`; `first` is not stored.
        case UNDO_INSTANCE_2D: copy_words(log, r, 0, second, 6); break;
        case UNDO_INSTANCE_3D: copy_words(log, r, 0, second, 12); break;
        case UNDO_RESHAPE: {
            const int words = undo_words_for(UNDO_CHANGE, UNDO_RESHAPE, first);
            // Variant 4 comes from two sources: the variant and position from `first`, the six
            // body words from `second`, 3 + 6 = 9 as reserved. The other variants lie whole in
            // `first`.
            if (first != nullptr && first[0] == 4) {
                copy_words(log, r, 0, first, 3);
                copy_words(log, r, 3, second, 6);
            } else {
                copy_words(log, r, 0, first, words);
            }
            break;
        }
        // Both rotations store the words of `first` ahead of those of `second`: 2 + 2 here, 3 + 6
        // in 3D.
        case UNDO_ROTATE_2D:
            copy_words(log, r, 0, first, 2);
            copy_words(log, r, 2, second, 2);
            break;
        case UNDO_ROTATE_3D:
            copy_words(log, r, 0, first, 3);
            copy_words(log, r, 3, second, 6);
            break;
        default: break;
    }
}

void undo_log_settings(int sub_kind, const int32_t* record, const void*) {
    // A null record is no edit at all, so it leaves the redo log alone too.
    if (record == nullptr) return;
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    // The source decides the size for the bubble grid, where the variant and text length are read
    // from it. The record's id stays 0, as settings belong to no object.
    undo_record* r = undo_reserve(UNDO_SETTINGS, sub_kind, record, nullptr);
    if (r == nullptr) return;
    undo_log* log = current_undo_log();
    auto* bytes = reinterpret_cast<uint8_t*>(undo_record_data(log, r));
    if (sub_kind == UNDO_MASTER) {
        copy_words(log, r, 0, record, 3);
    } else if (sub_kind == UNDO_CONSTRUCTION) {
        copy_words(log, r, 0, record, 4);
    } else if (sub_kind == UNDO_BUBBLE_GRID && bytes != nullptr) {
        const int variant = record[0];
        if (variant == 1) {
            // Copies 1270 bytes; the last two of the 318 words' 1272 keep the zeros from
            // log_reserve.
            std::memcpy(bytes, record, 20 + kGeneratorBytes);
        } else if (variant == 2 || variant == 3) {
            const int length = record[5];
            // The length was checked when the words were reserved, so head, text and zero fit. For
            // a length of 10 the copy ends at byte 33 and the zero goes to byte 34 of 36.
            std::memcpy(bytes, record, 24 + static_cast<size_t>(length));
            bytes[24 + length] = 0;
        } else {
            copy_words(log, r, 0, record, 1);
        }
    }
}

void undo_log_dimset(object_id id, int sub_kind, const void* setup, const char* text) {
    if (!logging_on()) {
        unlogged_edit();
        return;
    }
    undo_record* r = undo_reserve(UNDO_DIMSET, sub_kind, nullptr, nullptr);
    if (r == nullptr) return;
    r->id = id;
    auto* bytes = reinterpret_cast<uint8_t*>(undo_record_data(current_undo_log(), r));
    // Also taken for a sub-kind that undo_words_for does not know: the record then stays in the
    // log without data.
    if (bytes == nullptr) return;
    if (sub_kind == UNDO_DIM_SETUP && setup != nullptr) {
        std::memcpy(bytes, setup, 318);
    } else if (sub_kind == UNDO_DIM_TEXT && text != nullptr) {
        // At most 55 characters and the terminating zero fit the 14 words.
        str_copy_n(reinterpret_cast<char*>(bytes), text, 56);
    } else if (sub_kind == UNDO_ASSOC_TEXT && setup != nullptr) {
        // The caller's block must hold the full 80 words, 320 bytes. Without one the reserved
        // words stay zero.
        std::memcpy(bytes, setup, 4 * kUndoAssocTextWords);
    }
}

namespace {
// The undo log of an open drawing (number 0 is a temporary drawing, which keeps none).
int log_make(krd*, int number) {
    // The result of undo_open_log is not passed on, so a log that cannot be opened does not count
    // as a failure of this part.
    if (number > 0) undo_open_log();
    return 1;
}
// The closing function is undo_close_log, which also closes the redo log, as undo_open_log opened
// both.
const drawing_part log_part{30, log_make, 60, undo_close_log};
const drawing_part_registration log_registration{&log_part};
}  // namespace
