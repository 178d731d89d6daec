// The redo log: the undo log's twin, filled only by Undo with what each reversal is
// about to take away.
#include <cstring>

#include "store/osl.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "quillan.h"
#include "store/assoc_records.h"
#include "store/store.h"
#include "store/undo_internal.h"

namespace {

// The redo log last found empty (or emptied), so that edits need not look at its file
// each time; any record reserved in a redo log forgets it.
const undo_log* known_empty = nullptr;

bool replaying = false;

// A new redo record for the undo record `u`: its type and marks, sub-kind, id and value.
undo_record* redo_begin(const undo_record* u, const int32_t* first) {
    if (!app->redo_switch || current_redo_log() == nullptr) return nullptr;
    undo_record* r = redo_reserve(u->op & kUndoTypeMask, u->sub_kind, first, nullptr);
    if (r == nullptr) return nullptr;
    r->op = u->op;
    r->sub_kind = u->sub_kind;
    r->id = u->id;
    r->value = u->value;
    return r;
}

// Copies `words` data words from the undo record (the undo log of the current drawing)
// into the redo record, or from `source` when it is given.
void fill(undo_record* r, const undo_record* u, int words, const int32_t* source = nullptr) {
    int32_t* to = undo_record_data(current_redo_log(), r);
    const int32_t* from = source != nullptr ? source : undo_record_data(cur_krd->undo, u);
    if (to == nullptr || from == nullptr) return;
    std::memcpy(to, from, static_cast<size_t>(words) * 4);
}

object_header* object_of(const undo_record* u) {
    object_header* h = nullptr;
    return obj_lookup(u->id, &h) == 0 ? h : nullptr;
}

}  // namespace

undo_log* current_redo_log() { return cur_krd != nullptr ? cur_krd->redo : nullptr; }

bool redo_is_replaying() { return replaying; }

// Set by redo_apply around its re-application.
void redo_set_replaying(bool on) { replaying = on; }

// ---- Buffer primitives ----------------------------------------------------------------------

undo_record* redo_reserve(int type, int sub_kind, const int32_t* first, const int32_t*) {
    undo_log* log = current_redo_log();
    if (log == nullptr) return nullptr;
    undo_record* r = log_reserve(log, undo_words_for(type, sub_kind, first), &app->redo_switch);
    if (r != nullptr && known_empty == log) known_empty = nullptr;
    return r;
}

void redo_free_data(undo_record* record, int words) { log_release(current_redo_log(), record, words); }

int redo_flush(undo_log* log) { return log != nullptr ? log_flush(log, &app->redo_switch) : 0; }

void redo_rewind() {
    undo_log* log = current_redo_log();
    if (log == nullptr) return;
    log_rewind(log);
    known_empty = log;
}

void redo_discard() {
    undo_log* log = current_redo_log();
    if (log == nullptr || log == known_empty) return;
    if (log->record_fill > 0 || file_seek(log->file, 0, 1) != 0) log_rewind(log);
    known_empty = log;
}

// ---- Per drawing ----------------------------------------------------------------------------

int redo_open_log() {
    krd* d = cur_krd;
    if (d == nullptr || undo_macro_window_context() || !app->redo_switch) return 0;
    if (d->redo != nullptr) return 1;
    auto* log = static_cast<undo_log*>(mem_alloc(sizeof(undo_log)));
    if (log == nullptr) {
        log_open_failure("%s\n %s\n %s", 2900);
        return 0;
    }
    log->file = log_file_create(log, "REDO");
    if (log->file == kNoFile) {
        log_open_failure("%s\n %s\n %s", 2901);
        mem_free(log);
        return 0;
    }
    d->redo = log;
    return 1;
}

void redo_close_log(krd* drawing) {
    if (drawing == nullptr || drawing->redo == nullptr) return;
    if (known_empty == drawing->redo) known_empty = nullptr;
    log_file_remove(drawing->redo);
    mem_release(drawing->redo);
}

void redo_update_menu(int flag) {
    const int16_t state = flag && current_redo_log() != nullptr && app->redo_switch ? 1 : 0;
    const int16_t ids[2] = {static_cast<int16_t>(app->mode_3d ? IDM_EDIT3_REDO : IDM_EDIT_REDO), -1};
    const int16_t flags[2] = {state, 0};
    CTbrUpdateMenuBarEnabled(ids, flags);
}

// ---- Loggers ----------------------------------------------------------------------------------

void redo_log_create(const undo_record* u) { redo_begin(u, nullptr); }

void redo_log_delete(const undo_record* u) { redo_begin(u, nullptr); }

void redo_log_replace(const undo_record* u) { redo_begin(u, nullptr); }

void redo_log_value(const undo_record* u) {
    if (undo_record* r = redo_begin(u, nullptr)) fill(r, u, 2);
}

void redo_log_change(const undo_record* u) {
    const int sub = u->sub_kind;
    switch (sub) {
        case UNDO_COLOR: case UNDO_STYLE: case UNDO_WEIGHT: case UNDO_FACETYPE: case UNDO_DUPLICATE:
        case UNDO_KIND_WORD: case UNDO_AREA_FILL:
            redo_log_value(u);
            return;
        case UNDO_INSTANCE_2D:
        case UNDO_INSTANCE_3D: {
            // What the object holds now, which Undo is about to overwrite.
            int32_t words[12] = {};
            const object_header* h = object_of(u);
            const bool read = h != nullptr && instance_read(h, sub, words);
            if (undo_record* r = redo_begin(u, nullptr)) fill(r, u, instance_word_count(sub), read ? words : nullptr);
            return;
        }
        case UNDO_RESHAPE: {
            const int32_t* d = undo_record_data(cur_krd->undo, u);
            int32_t words[10] = {};
            const int variant = d != nullptr ? d[0] : 0;
            const object_header* h = object_of(u);
            const bool read = h != nullptr && reshape_read(h, variant, words);
            words[0] = variant;
            if (undo_record* r = redo_begin(u, words))
                fill(r, u, undo_words_for(UNDO_CHANGE, UNDO_RESHAPE, words), read ? words : nullptr);
            return;
        }
        default:
            // Radii, displacements, rotations: the undo record's own words.
            if (undo_record* r = redo_begin(u, nullptr)) fill(r, u, undo_words_for(UNDO_CHANGE, sub, nullptr));
            return;
    }
}

void redo_log_settings(const undo_record* u) {
    const int32_t* d = undo_record_data(cur_krd->undo, u);
    if (u->sub_kind == UNDO_MASTER) {
        if (undo_record* r = redo_begin(u, nullptr)) fill(r, u, 3);
        return;
    }
    if (u->sub_kind == UNDO_CONSTRUCTION) {
        if (undo_record* r = redo_begin(u, nullptr)) fill(r, u, 4);
        return;
    }
    if (u->sub_kind != UNDO_BUBBLE_GRID) {
        redo_begin(u, nullptr);
        return;
    }
    // The variant and rectangle of the undo record with the generator as it is now.
    int32_t words[318] = {};
    if (d != nullptr) std::memcpy(words, d, 5 * 4);
    const int variant = words[0];
    const uint8_t* generator = generator_record();
    if (generator != nullptr && variant == 1) {
        std::memcpy(reinterpret_cast<uint8_t*>(words) + 20, generator, kGeneratorBytes);
    } else if (generator != nullptr && (variant == 2 || variant == 3)) {
        const auto* g = reinterpret_cast<const KRO_BGRIDS*>(generator);
        char text[sizeof g->annotation + 1] = {};
        std::memcpy(text, g->annotation, sizeof g->annotation);
        const int length = static_cast<int>(std::strlen(text));
        words[5] = length;
        std::memcpy(reinterpret_cast<uint8_t*>(words) + 24, text, static_cast<size_t>(length) + 1);
    } else if (d != nullptr && (variant >= 1 && variant <= 3)) {
        // No generator record: the redo record keeps the undo record's words.
        const int count = undo_record_words(cur_krd->undo, u);
        std::memcpy(words, d, static_cast<size_t>(count) * 4);
    }
    if (undo_record* r = redo_begin(u, words)) fill(r, u, undo_words_for(UNDO_SETTINGS, UNDO_BUBBLE_GRID, words), words);
}

void redo_log_dimset(const undo_record* u) {
    const object_header* h = object_of(u);
    const int words = undo_words_for(UNDO_DIMSET, u->sub_kind, nullptr);
    if (words == 0 || h == nullptr) {
        redo_begin(u, nullptr);
        return;
    }
    // The object's setup or text as it is now, read from the associative library.
    int32_t current[318] = {};
    bool read = false;
    if (u->sub_kind == UNDO_ASSOC_TEXT) {
        // The state of the same text: the undo record names it.
        const int32_t* d = undo_record_data(cur_krd->undo, u);
        if (d != nullptr) std::memcpy(current, d, 4 * kUndoAssocTextWords);
        read = d != nullptr && assoc_library.text_state != nullptr &&
               assoc_library.text_state(const_cast<uint8_t*>(obj_data(h)), current, 1) == 2;
    } else {
        read = assoc_library.edit_properties != nullptr &&
               assoc_library.edit_properties(const_cast<uint8_t*>(obj_data(h)), current, 1) == 2;
    }
    if (!read) KroPutErrorMsg(undo_message(2034).c_str());
    if (u->sub_kind == UNDO_DIM_TEXT) reinterpret_cast<char*>(current)[55] = '\0';
    // Without it, redo gives the object back what Undo gave it: no change rather than
    // an empty setup.
    if (undo_record* r = redo_begin(u, nullptr)) fill(r, u, words, read ? current : nullptr);
}
