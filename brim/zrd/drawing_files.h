// A drawing and its files: loading a drawing file into the current drawing with its lock
// file, the safe save, copying files, closing a drawing's files, the drawing check and
// the purge marks, and the drawing password.
//
// Every function works on the current drawing (cur_krd, cur_settings).
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "store/objid.h"

struct krd;
struct object_header;

// ---- Loading ----------------------------------------------------------------------------
// Loads a drawing file into the current drawing (keep_files: read for reference use,
// without a lock and keeping the drawing's other files): takes the lock (unless the
// drawing is read-only), reads the file, binds the aux objects, loads the symbol
// attributes and reloads the associative objects. 0; -96 loaded but damaged pages were
// dropped; -98 the lock was refused or the file not opened; -99 failed.
int drawing_load(const char* file_name, int keep_files);
// Reloads every associative object through the associative library; those it refuses
// are deleted and counted in a message. 0.
int assoc_reload_all();
// Whether a save may replace `target`: 1 unless damaged pages were left out when the
// drawing was read from that very file and the user does not agree to replace it with
// what is left (after a yes, or a save elsewhere, the drawing no longer asks).
int drawing_save_over_damaged_ok(const char* target);
// Empties the current drawing after a failed load (keep_files as for drawing_load).
void temp_drawing_load(int keep_files);
extern "C" int32_t kr_tempload(const char* path);
// Resets the header fields of a new or newly opened drawing: the descriptive texts, the
// creation time, the editing-time counters.
void drawing_header_reset();

// ---- Saving -----------------------------------------------------------------------------
// Saves the current drawing: the whole file is written to a temporary file first and
// then renamed over the old one (or copied into its place where the rename cannot be
// done), so that a failure at any step leaves the old file whole. 0; -98 an aux type
// refused the save or the temporary file could not be made; -99 a write, the rename and
// the copy failed (the temporary file is kept).
int drawing_save(const char* file_name);
// Copies a file; the destination is replaced only once the copy is complete. 0; -98 a
// file cannot be opened; -99 a read, write or close failed.
int file_copy(const char* destination, const char* source);
// The automatic-save copy of a drawing: its path with the user id as extension (in
// place of ".ZRD", kept when it is the user id already, else added), into out (260
// bytes). Where that name is one of the drawing's own files (its ".ZRD", ".DXF" or ".DWG"
// file) or holds a file that is no automatic-save copy, the user id is added once more.
// 0, or -99 (out empty) when neither name can be had or fits.
int autosave_copy_path(const char* path, char* out);
// True when `path` is an automatic-save copy this program wrote: a plain file of this
// user, not a link, whose drawing head carries the automatic save's mark. Only such a
// file is ever offered, overwritten or deleted as a copy.
bool autosave_copy_is_own(const char* path);
// For tests: the next drawing_save finds its rename refused, as a rename across file
// systems is, and takes the copy.
void drawing_save_fail_next_rename();


// ---- Closing ----------------------------------------------------------------------------
// Closes the current window; when it is its drawing's only window, or with force, the
// drawing's files are closed first and every window of the drawing with them.
void drawing_close_files(int16_t force);
// An automatic-save copy was written or opened in this run: only such copies are deleted
// when their drawing closes.
void autosave_copy_made(const char* path);
// The reference code made a converted copy (a ZRD beside a DWG or DXF file) in this
// run: only such copies are deleted when the drawing closes.
void ref_converted_copy_made(const char* zrd_path);
bool ref_converted_copy_known(const char* zrd_path);
void ref_converted_copy_forget(const char* zrd_path);
// The last window of the current drawing closes (or a close is forced): after its
// lists, views, store and automatic copy, what else this run made for it goes too.
extern notice<const krd*> drawing_files_closing;

// ---- What an interrupted run left ---------------------------------------------------------
// Removes the files of `pattern` in `folder` that are provably left over: plain files of
// this user, named as this program names its own, and held open by no live process (an
// open of the program refuses deleting, so removal fails for a file still in use).
// `owner_text`, when given, must be the file's whole content (a lock names its user).
void left_over_remove(const char* folder, const char* pattern, const char* owner_text);
// Removes beside a drawing file the temporary copies of a whole-file write that a killed
// save left (".<name>.kr-<12 hex digits>"), of the drawing and of its previews: called
// when the drawing is opened or saved.
void left_over_copies_remove(const char* drawing_path);

// ---- The drawing check and the purge marks -------------------------------------------------
inline constexpr int kCheckDelete = -300;  // obj_check_one: delete this object
inline constexpr int kCheckStop = -301;    // obj_check_one: the user stopped the check
// Looks for records the store cannot find by their own id and for instances whose
// definition is missing or broken, asks once whether to delete them, repairs pen values
// out of range and removes what the user agreed to. 0, or -98 when the check could not
// start or the user refused.
int drawing_check_objects();
int obj_check_one(object_id id);
int obj_check_instance(object_header* record);

// A drawing file was read into the current drawing: the areas that keep blocks of their
// own in it (the symbols area's attribute blocks) read them now.
extern notice<> drawing_file_read;
// The current drawing is about to be written: those areas put their blocks into it.
extern notice<> drawing_file_writing;
