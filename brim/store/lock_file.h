// The lock file beside an open drawing (".LCK"): made when it opens, removed when it
// closes; another process finds the drawing in use.
#pragma once
#include <cstdint>

// ---- Lock files -------------------------------------------------------------------------
// The lock file of a drawing: its path with the extension ".LCK" into out (260 bytes).
// 0, or -99 when it would not fit.
int drawing_lock_path(const char* file_name, char* out);
// Makes the lock file of a drawing. On entry *mode is 1 when a read-only open is
// acceptable; on return it is 1 when a lock was made or the drawing opens read-only, 0
// when no new lock was made (the lock is this drawing's own, or the make failed). 0 or
// -99.
int drawing_lock_create(const char* file_name, int16_t* mode);
// Closes a held lock and deletes its file; the handle becomes -1.
void drawing_lock_release(int32_t* handle, char* lock_path);
