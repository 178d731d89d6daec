// What the undo and redo logs read from and write into objects, and what both replays
// share: the draw mode, the 2D/3D mode and the redraw of the touched objects.
#include <cstdio>
#include <cstring>

#include "fonts/stroke_font.h"
#include "store/transform.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo_internal.h"

// generator_record hands out grid_settings as plain bytes and the settings logger copies
// kGeneratorBytes of such a record, so the array must hold a whole KRO_BGRIDS and the two sizes
// must agree.
static_assert(kGridSettingsWords * 4 >= static_cast<int>(sizeof(KRO_BGRIDS)));
static_assert(kGeneratorBytes == sizeof(KRO_BGRIDS));

namespace {

int body_bytes(const object_header* record) { return record->bytecn - kObjHeaderBytes; }

// The reshape variant 3 values: the 16-bit body values at these bytes of a stroke text.
constexpr int kTextValueBytes[6] = {4, 6, 8, 10, 12, 16};

}  // namespace

// Nothing is copied unless the whole range lies in the body: words 6 and 7 need (6 + 2) * 4 = 32
// bytes, so a 28-byte body gives false and leaves `out` alone.
bool body_read_words(const object_header* record, int first, int count, int32_t* out) {
    if (first < 0 || count < 0 || (first + count) * 4 > body_bytes(record)) return false;
    std::memcpy(out, obj_data(record) + first * 4, static_cast<size_t>(count) * 4);
    return true;
}

bool body_write_words(object_header* record, int first, int count, const int32_t* in) {
    if (first < 0 || count < 0 || (first + count) * 4 > body_bytes(record)) return false;
    std::memcpy(obj_data(record) + first * 4, in, static_cast<size_t>(count) * 4);
    return true;
}

int instance_word_count(int sub_kind) { return sub_kind == UNDO_INSTANCE_3D ? 12 : 6; }

// The 2D form skips body words 4 and 5, so out[4] and out[5] hold body words 6 and 7.
// instance_write must keep the same mapping.
bool instance_read(const object_header* record, int sub_kind, int32_t* out) {
    if (sub_kind == UNDO_INSTANCE_3D) return body_read_words(record, 0, 12, out);
    return body_read_words(record, 0, 4, out) && body_read_words(record, 6, 2, out + 4);
}

bool instance_write(object_header* record, int sub_kind, const int32_t* in) {
    if (sub_kind == UNDO_INSTANCE_3D) return body_write_words(record, 0, 12, in);
    // The 2D form is written in two parts; testing for all 8 words first keeps a short record from
    // being changed by the first part alone.
    if (body_bytes(record) < 8 * 4) return false;
    return body_write_words(record, 0, 4, in) && body_write_words(record, 6, 2, in + 4);
}

// The order of `out` is the one reshape_write takes back. Variant 2 puts body words 1-4 in
// out[3..6] and word 0 last in out[7], 8 words in all. The first three words are filled even when
// the result is false.
bool reshape_read(const object_header* record, int variant, int32_t* out) {
    out[0] = variant;
    out[1] = record->pos_x;
    out[2] = record->pos_y;
    switch (variant) {
        case 1: return body_read_words(record, 0, 1, out + 3);
        case 2: return body_read_words(record, 1, 4, out + 3) && body_read_words(record, 0, 1, out + 7);
        case 3:
            // The last 16-bit value starts at byte 16, so the body must reach byte 18.
            if (body_bytes(record) < 18 || !body_read_words(record, 0, 1, out + 3)) return false;
            for (int i = 0; i < 6; ++i) out[4 + i] = read_i16(obj_data(record) + kTextValueBytes[i]);
            return true;
        case 4: return body_read_words(record, 0, 4, out + 3) && body_read_words(record, 6, 2, out + 7);
        default: return true;
    }
}

bool reshape_write(object_header* record, const int32_t* in) {
    const int variant = in[0];
    // Nothing is written unless all of the variant's values fit the record.
    const int need[] = {0, 4, 20, 18, 32};
    // The needs follow from the last byte each variant touches: variant 2 ends with word 4, so 5 *
    // 4 = 20 bytes; variant 4 ends with word 7, so 32. Other variants carry only the reference
    // point and must not index the table.
    if (variant >= 1 && variant <= 4 && body_bytes(record) < need[variant]) return false;
    record->pos_x = in[1];
    record->pos_y = in[2];
    switch (variant) {
        case 1: return body_write_words(record, 0, 1, in + 3);
        case 2: return body_write_words(record, 1, 4, in + 3) && body_write_words(record, 0, 1, in + 7);
        case 3:
            body_write_words(record, 0, 1, in + 3);
            for (int i = 0; i < 6; ++i) {
                // reshape_read widened these values to 32 bits; only the low 16 go back, so the
                // neighbouring fields stay as they are.
                const auto v = static_cast<int16_t>(in[4 + i]);
                std::memcpy(obj_data(record) + kTextValueBytes[i], &v, 2);
            }
            return true;
        case 4: return body_write_words(record, 0, 4, in + 3) && body_write_words(record, 6, 2, in + 7);
        default: return true;
    }
}

void reshape_extents(object_header* record, int variant) {
    if (variant != 3 || body_bytes(record) < 18) {
        obj_recalc_extents(record->segid);
        return;
    }
    // A stroke text: size, spacing, angle, width, justification, slot, slant, then the text.
    const uint8_t* body = obj_data(record);
    // One byte more than the copy limit of 256, and zeroed, so the text ends in a zero even when
    // it is cut off or the body has none.
    char text[257] = {};
    const int room = body_bytes(record) - 18;
    std::memcpy(text, body + 18, static_cast<size_t>(room < 256 ? room : 256));
    int32_t x1, y1, x2, y2;
    text_extents_world(record->pos_x, record->pos_y, text, read_i32(body), read_i16(body + 8), read_i16(body + 16),
                       read_i16(body + 14), read_i16(body + 10), read_i16(body + 12), read_i16(body + 6),
                       read_i16(body + 4), &x1, &y1, &x2, &y2);
    record->x1 = x1;
    record->y1 = y1;
    record->x2 = x2;
    record->y2 = y2;
}

uint8_t* generator_record() {
    if (cur_krd == nullptr || cur_krd->grid_settings == nullptr) return nullptr;
    return reinterpret_cast<uint8_t*>(cur_krd->grid_settings);
}

// ---- Replays ------------------------------------------------------------------------------

undo_record* log_take_newest(undo_log* log, bool* failed) {
    // An empty buffer does not mean an empty log: older blocks may still be in the file. `failed`
    // is set only on a failure and never cleared, so the caller must start it at false.
    if (log->record_fill == 0) {
        const int got = undo_read_group(log);
        if (got < 0) {
            log_rewind(log);
            *failed = true;
            return nullptr;
        }
        if (got == 0 || log->record_fill == 0) return nullptr;
    }
    // Only the record is taken off: a fill of 12 becomes 8 and records[2] is returned. Its data
    // words stay reserved until log_release, and the slot is overwritten by the next record
    // reserved in this log.
    log->record_fill = static_cast<int16_t>(log->record_fill - kUndoRecordWords);
    return &log->records[log->record_fill / kUndoRecordWords];
}

bool osl_has_object(object_id id) {
    const osl* list = cur_krd != nullptr ? cur_krd->selection : nullptr;
    if (list == nullptr || list->count == 0) return false;
    // The scan runs over the capacity, not the count, so it does not rely on the used entries
    // lying together at the front.
    for (int32_t i = 0; i < list->capacity; ++i)
        if (list->entries[i].id == id) return true;
    return false;
}
