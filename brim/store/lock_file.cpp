// Lock files: "<drawing>.LCK" beside an open drawing, held open for writing (others may
// read it) while the drawing is open, holding the owner text "<user> | <user>".
//
// The lock is the open itself: the platform's share modes are held by the process that
// opened the file and vanish with it, so a lock file left by a process that ended is no
// lock at all and is simply made again. A lock that cannot be made is therefore held by
// a live process; only when that process is this one (the drawing's own lock) does it
// count as the user's own.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/app_record.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/files.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "store/lock_file.h"
#include "win32.h"

namespace {

constexpr int kOwnerTextBytes = 16;

void owner_text(char out[kOwnerTextBytes]) {
    std::memset(out, 0, kOwnerTextBytes);
    std::snprintf(out, kOwnerTextBytes, "%s | %s", app->user_id, app->user_id);
}

// A lock of this path that an open drawing of this process holds.
bool held_here(const char* lock_path) {
    for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
        const krd* d = e->drawing;
        if (d->lock_handle != kNoFile && strcasecmp(d->lock_path, lock_path) == 0) return true;
    }
    return cur_krd != nullptr && cur_krd->lock_handle != kNoFile && strcasecmp(cur_krd->lock_path, lock_path) == 0;
}

// The drawing opens read-only, without a lock.
int open_read_only(int16_t* mode) {
    cur_krd->read_only = 1;
    error_box(get_string(1110));
    *mode = 1;
    return 0;
}

// Reads the owner text of an existing lock into the drawing record; false when the lock
// cannot be read (it then counts as another user's).
bool read_owner(const char* lock_path) {
    std::memset(cur_krd->lock_text, 0, sizeof cur_krd->lock_text);
    char path[kPathSize];
    str_copy_n(path, lock_path, sizeof path);
    const int32_t file = kropen_no_link(path, kOpenRead, kShareDenyNone, 0);
    if (file == kNoFile) return false;
    const int32_t n = file_read(file, cur_krd->lock_text, sizeof cur_krd->lock_text - 1);
    file_close(file);
    return n > 0;
}

// Whether the file just opened may serve as the lock: one this open made, or one that
// holds a lock's whole content (some user's owner text, zero-padded to 16 bytes), which
// an ended session left. Any other file of that name is someone's own (notes named like
// the drawing, in any case) and is neither written nor deleted. An empty file that this
// open did not make is someone's too: a lock is written whole right after it is made.
bool may_take_as_lock(int32_t file, bool made_now) {
    char text[kOwnerTextBytes + 1] = {};
    const int32_t n = file_read(file, text, sizeof text);
    if (n == 0) return made_now;
    if (n != kOwnerTextBytes) return false;
    const size_t used = strnlen(text, kOwnerTextBytes);
    for (size_t i = used; i < kOwnerTextBytes; ++i)
        if (text[i] != '\0') return false;
    // "<user> | <user>": the same user id twice.
    const char* bar = std::strstr(text, " | ");
    if (bar == nullptr || bar == text || used == kOwnerTextBytes) return false;
    const size_t id = static_cast<size_t>(bar - text);
    return used == 2 * id + 3 && std::memcmp(text, bar + 3, id) == 0;
}

// Opens the lock file for writing without emptying it, and keeps it only when it may be
// taken as the lock (then emptied for the new owner text); another file of that name is
// closed untouched and reported as a lock that cannot be written.
int32_t open_lock(char* path, int16_t report) {
    const int32_t file = kropen_no_link(path, kOpenReadWrite, kShareDenyWrite, report);
    if (file == kNoFile) return kNoFile;
    // The system's answer of the open itself: an existing file was opened, none made.
    const bool made_now = GetLastError() != ERROR_ALREADY_EXISTS;
    if (!may_take_as_lock(file, made_now)) {
        file_close(file);
        app->kr_errno = ERROR_ACCESS_DENIED;
        return kNoFile;
    }
    file_truncate(file, 0);
    return file;
}

}  // namespace

int drawing_lock_path(const char* file_name, char* out) {
    char drive[kPathSize], folder[kPathSize], name[kPathSize];
    split_path(file_name, drive, folder, name, nullptr);
    // Beside the drawing, under its name as given (an existing lock is found in any case,
    // so two spellings of one drawing meet at one lock).
    const int n = std::snprintf(out, kPathSize, "%s%s%s.LCK", drive, folder, name);
    return (n < 0 || n >= kPathSize) ? -99 : 0;
}

int drawing_lock_create(const char* file_name, int16_t* mode) {
    if (cur_krd == nullptr) return -99;
    char path[kPathSize];
    if (drawing_lock_path(file_name, path) != 0) {
        *mode = 0;
        return -99;
    }
    char owner[kOwnerTextBytes];
    owner_text(owner);

    // Never through a link: a lock sits beside the drawing, in a folder others may write
    // to, and a planted link would have the lock written over the file it leads to.
    int32_t file = open_lock(path, 0);
    if (file == kNoFile) {
        switch (app->kr_errno) {
            case ERROR_TOO_MANY_OPEN_FILES:
                error_box(get_string(3143));
                *mode = 0;
                return -99;
            case ERROR_ACCESS_DENIED:
            case ERROR_NETWORK_ACCESS_DENIED:
                if (*mode == 1) return open_read_only(mode);
                error_box(get_string(1125));
                *mode = 0;
                return -99;
            case ERROR_FILE_EXISTS: {
                char text[kMessageBufferSize + kPathSize];
                std::snprintf(text, sizeof text, "%s %s", get_string(1126), path);
                error_box(text);
                *mode = 0;
                return -99;
            }
            default:
                break;
        }
        if (app->kr_errno == ERROR_SHARING_VIOLATION && *mode == 1 &&
            (cur_krd->file_type == 2 || cur_krd->file_type == 3))
            return open_read_only(mode);
        // Held by a live process. The owner text read from it is shown while waiting.
        const bool readable = read_owner(path);
        if (readable && std::memcmp(cur_krd->lock_text, owner, sizeof owner) == 0 && held_here(path)) {
            *mode = 0;  // the drawing's own lock: nothing new is made
            return 0;
        }
        cur_krd->lock_show_owner = 1;
        file = open_lock(path, 1);
        cur_krd->lock_show_owner = 0;
        if (file == kNoFile) {
            *mode = 0;
            return -99;
        }
    }
    // As private as the drawing it stands beside (one not written yet gets a new file's
    // mode, as the drawing will).
    if (file_exists(file_name)) kr::file_take_mode(HANDLE(static_cast<uint32_t>(file)), file_name);
    // The open that made the file is the lock: it stays open for writing, and others
    // may read who holds it.
    if (file_write(file, owner, sizeof owner) != static_cast<int32_t>(sizeof owner)) {
        file_close_remove(file, path);
        *mode = 0;
        return -99;
    }
    // A drawing keeps one lock: one it held before is the caller's to release.
    cur_krd->lock_handle = file;
    str_copy_n(cur_krd->lock_path, path, sizeof cur_krd->lock_path);
    *mode = 1;
    return 0;
}

void drawing_lock_release(int32_t* handle, char* lock_path) {
    if (*handle == kNoFile) return;
    file_close(*handle);
    *handle = kNoFile;
    if (lock_path[0] != '\0') DeleteFile(lock_path);
    lock_path[0] = '\0';
}

namespace {
// However the drawing went (a window closed on its own too), its lock goes with it.
void lock_release(krd* drawing) { drawing_lock_release(&drawing->lock_handle, drawing->lock_path); }
const drawing_part lock_part{0, nullptr, 29, lock_release};
const drawing_part_registration lock_registration{&lock_part};
}  // namespace
