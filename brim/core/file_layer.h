// The file layer: every binary file of the core library is opened through kropen, read
// and written through the thin wrappers below with a common disk-error box, and text
// lists go through the text-stream trio.
//
// A file is a 32-bit handle value kept in 32-bit fields of the records; -1 is "not
// open". The outcome of the last file operation is left in app->kr_errno: -998 after a
// good open, the system error code after a failed one, 1 after a refused append code,
// 0 at the start of every read and write, -941 after a disk I/O error box.
#pragma once
#include <cstdint>
#include <string>
#include <cstdio>

#include "win32.h"

inline constexpr int32_t kNoFile = -1;

// Open codes.
inline constexpr uint16_t kOpenCreate = 0x8302;     // read and write, always created (emptied)
inline constexpr uint16_t kOpenRead = 0x8000;       // read only, existing file
inline constexpr uint16_t kOpenReadWrite = 0x8002;  // read and write, existing or created
inline constexpr uint16_t kOpenAppend = 0x810A;     // refused for binary files
// Share codes.
inline constexpr uint16_t kShareDenyAll = 0x10;
inline constexpr uint16_t kShareDenyWrite = 0x20;
inline constexpr uint16_t kShareDenyRead = 0x30;
inline constexpr uint16_t kShareDenyNone = 0x40;

// Opens `name`, left as it is: an existing file whose name differs only in case is the
// one opened, a new file is made with the spelling given. With `report` non-zero a
// failure is explained to the user (a sharing violation names the lock owner and offers Retry).
int32_t kropen(char* name, uint16_t open_code, uint16_t share_code, int16_t report);
// The same, never through a link: an existing file must be a plain file with no other
// name (lock files, which sit beside drawings in folders others may write to).
int32_t kropen_no_link(char* name, uint16_t open_code, uint16_t share_code, int16_t report);
// The wait of a sharing violation that the user chose to retry: the OPENABORT dialog
// tries the open again every 500 ms until it succeeds or the user cancels.
extern "C" INT_PTR CALLBACK OpenAbortProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// A new or emptied file for read and write that nobody else may open.
int32_t file_create_excl(char* name);
void file_close(int32_t file);
// Closes the file (unless it is -1) and deletes `name`.
void file_close_remove(int32_t file, const char* name);
// Bytes read; a failing read shows the disk I/O error box. Fewer bytes at the end of the
// file are not an error.
int32_t file_read(int32_t file, void* buffer, uint32_t count);
// Bytes written; a failing write shows the disk I/O error box.
int32_t file_write(int32_t file, const void* buffer, uint32_t count);
// Writes `count` characters with every line feed preceded by a carriage return; -1 and
// nothing written when count is over 1000 or the expansion needs more than 1024 bytes.
int32_t file_write_text(int32_t file, const char* text, int32_t count);
// New position from the start (origin 0), the current position (1) or the end (2);
// all bits set on failure.
uint32_t file_seek(int32_t file, int32_t distance, int16_t origin);
// Ends the file at `position`.
void file_truncate(int32_t file, uint32_t position);
// The disk I/O error box (is_write: writing, else reading), which sets kr_errno -941.
void disk_io_error(int16_t is_write, int32_t count, int32_t code);
// The system's code of the last read or write that failed (0 when none has), kept for
// the message of the caller that gives up on the file.
DWORD file_last_io_failure();
// What a system error code means for a file, in a few words ("the disk is full"), for
// messages that name the file and the cause.
std::string file_failure_cause(DWORD code);

// Text streams: 0x8302 makes an empty file, 0x8000 reads, 0x8002 reads and updates an
// existing file (created when missing), 0x810A appends; other codes give NULL. The
// share code and the report flag are not used.
FILE* text_fopen(char* name, uint16_t open_code, uint16_t share_code, int16_t report);
void text_fclose(FILE* stream);
// Results of text_fgets.
inline constexpr int16_t kLineRead = 0;
inline constexpr int16_t kLineEnd = -99;     // end of file, or a last line without a line end
inline constexpr int16_t kLineTooLong = -98;  // the buffer holds the line's start; the rest follows
// Reads one line of at most size - 1 characters that ends in exactly one line feed (a
// carriage return before it is dropped).
int16_t text_fgets(char* buffer, int16_t size, FILE* stream);

// Splits a path into drive ("C:"), folder (with its trailing separator), base name and
// extension (with its dot); each output holds at least 260 bytes (NULL skips it).
void split_path(const char* path, char* drive, char* folder, char* name, char* extension);
// 1 when the path exists and is not a plain folder.
int16_t file_exists(const char* path);
// 1 when the path exists and is a folder.
int16_t is_directory(const char* path);
// Checks that `path` names a folder and normalises its trailing separator (mode 1 with
// one, mode 0 without, any other mode only checks): 0, or -99 with `path` unchanged.
int16_t dir_normalize(char* path, int16_t mode);
// Makes a drawing's name absolute in place (a relative name joins the current folder),
// so that one file has one name however it was reached; a name whose full form does
// not fit `size` is left as it is. Answers 0 when the name was made absolute.
int16_t path_make_full(char* path, size_t size);
int16_t dir_set_current(const char* path);
int16_t dir_get_current(char* buffer, int16_t size);
// The drive part ("C:") of the current folder.
int16_t drive_of_cwd(char* target, int16_t size);
void local_time_parts(int16_t* year, int16_t* month, int16_t* day, int16_t* hour, int16_t* minute,
                      int16_t* second);
// 1 when folder + separator + name does not exist.
int16_t file_missing_in_dir(const char* folder, const char* name);
// The first of the 16 symbol folders (8 macro folders) whose search switch is on and
// that holds `name`, copied into folder_out: 1, or 0 when none has it.
int16_t symbol_file_search(char* folder_out, const char* name);
int16_t macro_file_search(char* folder_out, const char* name);

