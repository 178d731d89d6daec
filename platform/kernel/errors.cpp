// The last error of the calling thread, the error mode, and the Win32 codes of errno.
#include <cerrno>

#include "kernel_internal.h"

namespace {
// Each thread has its own copy, so a failure in one thread cannot replace the code another is
// about to read; the error mode is one value for the whole process.
thread_local DWORD t_last_error = 0;
UINT g_error_mode = 0;
}  // namespace

DWORD GetLastError() { return t_last_error; }

void SetLastError(DWORD code) { t_last_error = code; }

UINT SetErrorMode(UINT mode) {
    UINT old = g_error_mode;
    g_error_mode = mode;
    return old;
}

namespace kr {

// ENOENT alone does not say whether the file or its folder is missing, so the caller tells through
// parent_exists; a code with no case of its own ends as ERROR_IO_DEVICE.
DWORD error_from_errno(int err, bool parent_exists) {
    switch (err) {
        case 0: return NO_ERROR;
        case ENOENT: return parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EEXIST: return ERROR_FILE_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
        case EBUSY:
        case ETXTBSY: return ERROR_BUSY;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        default: return ERROR_IO_DEVICE;
    }
}

// FALSE is the fixed result so that a BOOL function can end with `return fail(code)`.
BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace kr
