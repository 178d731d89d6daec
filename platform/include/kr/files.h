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
#include <memory>
#include <string>

#include "win/kernel.h"

namespace kr {

// What a rewrite does when the name it writes is a symbolic link.
enum class AtLink {
    // The link itself is replaced by the new file; the file it leads to is not touched.
    // Every file the program writes beside another (previews, copies, logs, settings)
    // takes this: a link planted under such a name must not steer the write elsewhere.
    Replace,
    // The file the link leads to is rewritten and the link stays: only for the file the
    // user named (the drawing saved), where following the link is the user's intent.
    Follow,
};

struct RewriteOptions {
    AtLink link = AtLink::Replace;
    // The new file's mode; -1 takes that of the file it replaces (a file that replaces
    // nothing, or a link, gets `mode_of`'s or else the usual mode of a new file).
    int mode = -1;
    // A file whose mode the new file takes when `mode` is -1, whatever it replaces: a
    // file written beside a drawing takes the drawing's, so that a preview of a private
    // drawing is private too. Its read and write bits only. Ignored when it cannot be read.
    const char* mode_of = nullptr;
};

// Starts a rewrite of `path`: a handle, open for reading and writing, on an empty
// temporary file beside it. INVALID_HANDLE_VALUE with the last error when the folder is
// missing, the file is read-only (ERROR_ACCESS_DENIED), or another open of it does not
// share writing and deleting (ERROR_SHARING_VIOLATION). A link at `path` is replaced,
// never followed.
HANDLE rewrite_begin(LPCSTR path);
HANDLE rewrite_begin_with(LPCSTR path, const RewriteOptions& options);
// The drawing's own save: the new file gets `mode` in place of the old file's (-1 keeps
// the old one's), and a link at `path` is followed (AtLink::Follow). Its only caller is
// the drawing save; every other file uses rewrite_begin_with.
HANDLE rewrite_begin_mode(LPCSTR path, int mode);
// Flushes the temporary file, gives it the old file's mode and renames it over the
// old file; closes the handle in every case. FALSE (and the old file untouched, the
// temporary file gone) when any write on the handle failed or a step fails.
// CloseHandle instead of commit abandons the rewrite.
BOOL rewrite_commit(HANDLE rewrite);
// Puts the complete file `from` in the place of `to` by renaming it there, with the
// owner, group and mode of the file replaced (or as `options` say), honouring the share
// modes of its opens. ERROR_NOT_SAME_DEVICE when the two lie on different file systems
// (nothing changed then: the caller copies instead). A link at `to` is replaced unless
// the options say AtLink::Follow.
BOOL replace_file_with(LPCSTR from, LPCSTR to, const RewriteOptions& options);
// The drawing's own save: as replace_file_with with AtLink::Follow and `mode`.
BOOL replace_file(LPCSTR from, LPCSTR to, int mode);
// The start of the hidden temporary name a rewrite of a file named `base` (no folder)
// writes beside it: ".<base>.kr-", the base cut so that the whole temporary name (12 hex
// digits follow) fits a file name however long the target's own name is.
std::string rewrite_temp_prefix(const std::string& base);

// One rewrite of a whole buffer (a link at `path` replaced, never followed).
BOOL rewrite_file(LPCSTR path, const void* data, size_t size);
// Whether `path` names a plain file (a link is not followed) that holds exactly these
// bytes: a file written at every exit need not be replaced, synced and renamed again when
// its contents would be the same.
bool file_holds(LPCSTR path, const void* data, size_t size);
bool file_holds_native(const std::string& native, const void* data, size_t size);
BOOL rewrite_file_with(LPCSTR path, const void* data, size_t size, const RewriteOptions& options);
// CopyFile with options (CopyFile itself: a link at `to` replaced, the copy with the
// source's mode and time).
BOOL copy_file_with(LPCSTR from, LPCSTR to, BOOL fail_if_exists, const RewriteOptions& options);

// A C stream over an open file handle (the C runtime's stream over an operating-system
// handle): the file's share claims last while the handle or the stream is open, so a
// text file written through stdio is still held against deleting. NULL with the last
// error set on failure. The handle stays the caller's to close.
FILE* file_stream(HANDLE file, const char* mode);

// Gives an open file the group's and others' read and write bits of the file `mode_of`
// names, so that a file kept beside another (a drawing's lock) is no more open to others
// than that one; the owner's bits stay as the file was made. FALSE (and the mode
// unchanged) when `mode_of` cannot be looked at or the change fails.
BOOL file_take_mode(HANDLE file, LPCSTR mode_of);

// For a writer of a large file that is flushed when complete, called as it goes: asks the
// system to start writing what was just written to the disk, and lets the pages that lie
// more than a few megabytes behind the file's position leave the page cache once they are
// on the disk. The disk works while the rest is written, and a file of a gigabyte takes a
// few megabytes of cache rather than a gigabyte of fresh pages (which cost the writer as
// much again as the copy). Errors are left to the flush.
void file_write_behind(HANDLE file);

// A read-only view of `count` bytes of an open file from `offset`, through the page cache:
// a reader of a large part of a file (an embedded object of hundreds of megabytes in a
// work file) looks at it in place instead of copying it into a block of its size. Empty
// when the file does not hold that much or cannot be mapped; the reader then reads.
// The view must not outlive the file's handle, and the file must not be cut short while
// it is looked at.
class FileView {
public:
    FileView() = default;
    FileView(HANDLE file, int64_t offset, size_t count);
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    explicit operator bool() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void* base_ = nullptr;
    size_t mapped_ = 0;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A file of the process's own without a name, in the user's temporary folder: what is too
// large to keep in memory (an embedded file of up to a gigabyte) lies there instead, in the
// system's page cache, which takes it back from a file it can write out rather than from a
// block nothing else can use. It is filled once and then only read, so any number of
// holders may share it; it goes with its last holder, and with the process (no name, so
// nothing of it stays behind a run that ends any way at all).
class PrivateFile {
public:
    // A new, empty file; null when none can be made (no temporary folder, no room).
    static std::shared_ptr<PrivateFile> make();
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Adds bytes at its end; false when the disk does not take them all (the file may
    // then hold a part: its maker lets it go).
    bool append(const void* data, size_t count);
    // Adds what the open file `fd` holds from `offset`, at most `count` bytes (less where
    // it ends sooner), copied by the system where it can: the number added, -1 on failure.
    int64_t append_from(int fd, int64_t offset, uint64_t count);
    // Adds exactly `count` bytes of an open file from `offset`; false when it holds fewer.
    bool append_from(HANDLE file, int64_t offset, uint64_t count);
    // Writes over bytes it already holds (a head whose counts are known last).
    bool write_at(uint64_t at, const void* data, size_t count);
    // Exactly `count` bytes from `at`; false when it does not hold them.
    bool read(uint64_t at, void* into, size_t count) const;
    // Writes `count` bytes of it from `at` into the open file `fd` where that stands,
    // copied by the system where it can; false when not all were written.
    bool copy_to(int fd, uint64_t at, uint64_t count) const;
    uint64_t size() const { return size_; }
    int descriptor() const { return fd_; }

private:
    explicit PrivateFile(int fd) : fd_(fd) {}
    bool grown(uint64_t count);
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t room_ = UINT64_MAX;  // what the disk takes (a test's full disk)
};

// For tests: the next private file made takes at most `bytes` (a full disk after that
// many), or, with `fail_make`, cannot be made at all.
void private_file_room_next(uint64_t bytes, bool fail_make = false);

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
