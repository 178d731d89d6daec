// Whole-file rewrites.
//
// Files that are written whole (drawings, INI files, layer, symbol, dimension and
// texture files) are written to a temporary file in the same folder, flushed to disk
// and renamed over the old one, so that a failure at any step leaves the old file
// whole and no half-written file behind. Files held open and appended (logs, undo
// files, lock files) are written in place instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "win/kernel.h"

namespace kr {

// Starts a rewrite of `path`: a handle, open for reading and writing, on an empty
// temporary file beside it. INVALID_HANDLE_VALUE with the last error when the folder is
// missing, the file is read-only (ERROR_ACCESS_DENIED), or another open of it does not
// share writing and deleting (ERROR_SHARING_VIOLATION).
HANDLE rewrite_begin(LPCSTR path);
// The same; the new file gets `mode` in place of the old file's (-1 keeps the old one's).
HANDLE rewrite_begin_mode(LPCSTR path, int mode);
// Flushes the temporary file, gives it the old file's mode and renames it over the
// old file; closes the handle in every case. FALSE (and the old file untouched, the
// temporary file gone) when any write on the handle failed or a step fails.
// CloseHandle instead of commit abandons the rewrite.
BOOL rewrite_commit(HANDLE rewrite);
// Puts the complete file `from` in the place of `to` by renaming it there: through a
// link to the link's file, with the owner, group and mode of the file replaced (or
// `mode` when not -1; a new file gets the usual mode), honouring the share modes of its
// opens. ERROR_NOT_SAME_DEVICE when the two lie on different file systems (nothing
// changed then: the caller copies instead).
BOOL replace_file(LPCSTR from, LPCSTR to, int mode);
// One rewrite of a whole buffer.
BOOL rewrite_file(LPCSTR path, const void* data, size_t size);

// A C stream over an open file handle (the C runtime's stream over an operating-system
// handle): the file's share claims last while the handle or the stream is open, so a
// text file written through stdio is still held against deleting. NULL with the last
// error set on failure. The handle stays the caller's to close.
FILE* file_stream(HANDLE file, const char* mode);

// Asks the system to start writing the file's changed bytes to the disk now, without
// waiting for them: a writer of a large file that is flushed when complete calls it as it
// goes, so that the disk works while the rest is written. Errors are left to the flush.
void file_write_back(HANDLE file);

// For tests: the next rewrite fails at this step (a write stores half its bytes and
// reports the disk full; the flush or the rename fails).
enum class RewriteStep { None, Write, Flush, Rename };
void rewrite_fail_next(RewriteStep step);
// For tests: the next CloseHandle of a file written through its handle reports a write
// fault (ERROR_WRITE_FAULT) after closing it, as a close whose delayed writes failed.
void close_fail_next();
// Rewrites committed since the program started.
uint64_t rewrite_count();

}  // namespace kr
