// What the undo and redo files share: buffer primitives over either log, the reading
// and writing of object bodies that the logs copy, and the messages.
#pragma once
#include <cstdint>
#include <string>

#include "store/object_header.h"
#include "store/undo.h"

// ---- Buffers ----------------------------------------------------------------------------

// Data words a new record of this type and sub-kind takes; for sub-kinds 12 and 15 the
// variant (and text length) are read from `first`. -1 when the record can never fit.
int undo_words_for(int type, int sub_kind, const int32_t* first);
// A new zeroed record with `words` data words at the end of the log's buffer, flushing
// the buffer first when it is full; null when the flush failed. `off_switch` is the
// switch a failed flush turns off.
undo_record* log_reserve(undo_log* log, int words, int16_t* off_switch);
// Releases the newest `words` data words, which must be the record's; a mismatch shows
// 2902 and rewinds the log.
void log_release(undo_log* log, undo_record* record, int words);
int log_flush(undo_log* log, int16_t* off_switch);
void log_rewind(undo_log* log);
// Creates the log file of the current drawing with this tag ("UNDO", "REDO"): the file
// handle, or -1 with app->kr_errno set. The name is kept for undo_log_file_forget.
int32_t log_file_create(undo_log* log, const char* tag);
// Closes and deletes a log's file and forgets its name.
void log_file_remove(undo_log* log);
// The name a log's file was created with ("" when none).
std::string log_file_name(const undo_log* log);
// The open failure box of either log: the drawing's path in lower case and two messages
// in `format`.
void log_open_failure(const char* format, int message);

// The redo log of the current drawing, or null.
undo_log* current_redo_log();
// True when no log may be opened: a macro editor window is being created, or the
// current view of the current drawing is one.
bool undo_macro_window_context();
// Set by Undo around its reversal: the edits it makes then do not empty the redo log.
void undo_set_reversing(bool on);
// Undo abandons an open group and forgets a suspension whose end never came.
void undo_state_reset_for_apply();

// ---- Object bodies ------------------------------------------------------------------------

// Reads `count` body words from word `first` on; false when the record is too short.
bool body_read_words(const object_header* record, int first, int count, int32_t* out);
bool body_write_words(object_header* record, int first, int count, const int32_t* in);
// The instance words the logs copy: body words 0-3 and 6-7 (sub-kind 10, 6 words) or
// 0-11 (sub-kind 11, 12 words).
int instance_word_count(int sub_kind);
bool instance_read(const object_header* record, int sub_kind, int32_t* out);
bool instance_write(object_header* record, int sub_kind, const int32_t* in);
// The reshape words of sub-kind 12: out[0] is the variant, then the reference point and
// the variant's body values. The count is that of undo_words_for.
bool reshape_read(const object_header* record, int variant, int32_t* out);
bool reshape_write(object_header* record, const int32_t* in);
// Recomputes the extents after a reshape (stroke text through the text extents).
void reshape_extents(object_header* record, int variant);

// The current drawing's bubble-grid generator record (KRO_BGRIDS) as bytes.
uint8_t* generator_record();
inline constexpr int kGeneratorBytes = 1250;  // the record and the 16-bit value after it

// ---- Replays --------------------------------------------------------------------------------

// The newest record of a log, taken off its buffer (read back from the file when the
// buffer is empty); null when there is none. A failed read-back rewinds the log and
// sets `failed`.
undo_record* log_take_newest(undo_log* log, bool* failed);

// ---- Messages -------------------------------------------------------------------------------
std::string undo_message(int id);
// error_box of a message, a line end and message 2915.
void undo_failure_box(int id);
