// The undo and redo logs, in their least forms: nothing is logged until they are built.
#include "store/least_store_services.h"

// least form: the undo and redo logs and their temporary files come with their part;
// the drawing has no undo log.
int undo_open_log() { return 0; }
// least form: see undo_open_log.
void undo_close_log(krd*) {}
// least form: see undo_open_log.
void undo_rewind() {}
// least form: see undo_open_log.
void redo_rewind() {}
// least form: see undo_open_log.
void undo_log_create(object_id) {}
// least form: see undo_open_log.
void undo_log_delete(object_id) {}
// least form: see undo_open_log.
void undo_log_replace(object_id, object_id) {}
// least form: see undo_open_log.
void undo_log_value(object_id, int, int32_t, int32_t) {}
