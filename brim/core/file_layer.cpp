// The file layer on the platform's file calls.
#include "core/file_layer.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "lumerk.h"
#include "win32.h"

namespace {

// Opens, reads, writes and closes files for the rest of the program and answers questions about
// paths and folders. Binary opens run from kropen or kropen_no_link through open_coded to
// system_open, where text_fopen and the retry dialog also end. A failed open goes to a message box
// or, on a sharing violation, to a wait whose state lies in g_wait. Binary opens, reads and writes
// leave their outcome in app->kr_errno, which a caller must look at before its next file call. The
// path helpers at the end work on plain strings and touch the disk only to ask whether something
// exists.
HANDLE as_handle(int32_t file) { return HANDLE(static_cast<uint32_t>(file)); }
// The invalid handle is mapped by name to -1, so callers can compare with kNoFile; other handles
// are stored as their 32-bit value and turned back by as_handle.
int32_t as_file(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : static_cast<int32_t>(h.v); }

struct OpenParams {
    DWORD access;
    DWORD creation;
    bool valid;
};

// The open code as the system's access and creation values. Codes other than the
// three known ones keep no access and no creation mode, so the system refuses them.
OpenParams open_params(uint16_t open_code) {
    switch (open_code) {
        case kOpenCreate: return {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, true};
        case kOpenRead: return {GENERIC_READ, OPEN_EXISTING, true};
        case kOpenReadWrite: return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true};
        default: return {0, 0, false};
    }
}

// The codes name what others are denied while the system's flags name what they are allowed, so
// each case gives the opposite right: denying write leaves FILE_SHARE_READ.
DWORD share_mode(uint16_t share_code) {
    switch (share_code) {
        case kShareDenyWrite: return FILE_SHARE_READ;
        case kShareDenyRead: return FILE_SHARE_WRITE;
        case kShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
        default: return 0;  // deny all, and any other value
    }
}

// The system's own work files in its temporary and work folders ("^<tag><n>.<user id>"
// and the error log "CADERR.<user id>"), whatever folder the settings name for them: made
// by this user alone, readable by nobody else, and never through a link someone planted
// there. Other files that happen to lie in those folders are opened as any file is.
bool in_work_folders(const char* name) {
    // Finds the part after the last separator, with a drive colon counted as one, so
    // "C:\tmp\^ab1.7" and "C:^ab1.7" both give "^ab1.7".
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
    // The cheap test on the name comes first, so ordinary files never reach the folder comparison.
    if (*last != '^' && strncasecmp(last, "CADERR.", 7) != 0) return false;
    // A folder setting that is empty is skipped instead of being compared.
    for (const char* folder : {app->temp_folder, app->work_folder})
        if (folder[0] != '\0' && kr::path_in_folder(name, folder)) return true;
    return false;
}

// Both kinds of open and the timed retry pass through here, so a rule that must hold for all of
// them belongs in this function. It shows nothing itself; the caller reads GetLastError.
HANDLE system_open(const char* name, DWORD access, DWORD share, DWORD creation, DWORD flags) {
    // Without this mode the system could put up its own box, for instance for a drive with no disk
    // in it, before the call returns. The mode holds for the whole process and is not put back.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (in_work_folders(name)) flags |= FILE_ATTRIBUTE_TEMPORARY;
    return CreateFile(name, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL | flags, HANDLE());
}

// The wait of the sharing-violation path: what the OPENABORT dialog retries.
struct OpenWait {
    std::string name;
    DWORD access = 0, share = 0, creation = 0, flags = 0;
    std::string owner;
    HANDLE result = INVALID_HANDLE_VALUE;
};
// The dialog procedure receives no data of its own, so the request and its result pass through
// this one record. It can serve one wait at a time.
OpenWait g_wait;

void show_error(const std::string& text) {
    char shown[81];
    str_copy_n(shown, text.c_str(), sizeof shown);
    error_box(shown);
}

// Copying the text into a string lets two messages stand side by side in one format call, whatever
// storage get_string answers from.
std::string message(int id) { return get_string(id); }

// The name shown for a lock file: the drawing's own extension in place of ".LCK".
std::string shown_lock_name(const std::string& name) {
    if (cur_krd == nullptr) return name;
    const char* ext = nullptr;
    switch (cur_krd->file_type) {
        case 1: ext = ".ZRD"; break;
        case 2: ext = ".DWG"; break;
        case 3: ext = ".DXF"; break;
    }
    size_t dot = name.rfind(".LCK");
    if (ext == nullptr || dot == std::string::npos) return name;
    return name.substr(0, dot) + ext + name.substr(dot + 4);
}

// Step 1-3 of the sharing-violation path: the text and the owner. The owner is the first
// word of the lock text while the lock code asked for it.
std::string sharing_text(const std::string& name, std::string* owner) {
    if (cur_krd != nullptr && cur_krd->lock_show_owner) {
        char text[sizeof cur_krd->lock_text + 1];
        str_copy_n(text, cur_krd->lock_text, sizeof text);
        const char* p = text;
        while (*p == ' ') ++p;
        // The owner ends at the first blank, tab or line end; a lock text of blanks alone gives an
        // empty owner.
        size_t n = std::strcspn(p, " \t\r\n");
        *owner = std::string(p, n);
        std::string shown = shown_lock_name(name);
        char buffer[512];
        // Name and owner together get 50 characters. Beyond that the front of the name is dropped
        // and marked with "<<", which takes two of them. With a 60-character name and a
        // 3-character owner, keep is 45, so the last 45 characters are shown: 45 + 2 + 3 = 50.
        if (shown.size() + owner->size() <= 50) {
            std::snprintf(buffer, sizeof buffer, "%s %s\n%s %s ", message(3141).c_str(), shown.c_str(),
                          message(3142).c_str(), owner->c_str());
        } else {
            int keep = 48 - static_cast<int>(owner->size());
            // An owner longer than 48 characters leaves no room for the name; a negative count
            // must not reach the substr below.
            if (keep < 0) keep = 0;
            std::string tail = static_cast<int>(shown.size()) > keep ? shown.substr(shown.size() - keep) : shown;
            std::snprintf(buffer, sizeof buffer, "%s<<%s\n%s%s ", message(3141).c_str(), tail.c_str(),
                          message(3142).c_str(), owner->c_str());
        }
        return buffer;
    }
    *owner = "Unknown";
    return message(3141) + " " + name + " ";
}

// The file is retried every 500 ms while the OPENABORT dialog waits.
constexpr UINT_PTR kRetryTimer = 1;
constexpr char kWaitingText[] = "Waiting for file:";
// Index 16 counts from 0 and must follow any change to kWaitingText, as the timer overwrites the
// character at this place.
constexpr int kBlinkAt = 16;  // the colon after "Waiting for file"

HANDLE wait_for_file() {
    // Cleared before the dialog starts, so a cancelled wait cannot hand back the handle of an
    // earlier one.
    g_wait.result = INVALID_HANDLE_VALUE;
    DialogBox(app->host_instance, "OPENABORT", app->frame_window, OpenAbortProc);
    return g_wait.result;
}

// Asks the user whether to retry, then waits in the dialog with the parameters of the failed open.
// The answer is an open file or kNoFile, and kr_errno is set to match on both ways out of the
// wait.
int32_t report_sharing_violation(const char* name, const OpenParams& p, DWORD share, DWORD flags) {
    std::string owner;
    std::string text = sharing_text(name, &owner);
    if (text.size() > 80) text.resize(80);
    // While a macro runs the question is left out and the wait starts at once; the dialog can
    // still be cancelled by hand.
    if (!app->macro_running) {
        char caption[kMessageBufferSize];
        str_copy_n(caption, get_string(8906), sizeof caption);
        int answer = MessageBox(app->frame_window, text.c_str(), caption, MB_RETRYCANCEL | MB_ICONHAND);
        // Nothing is set here because open_coded has already put the sharing violation into
        // kr_errno.
        if (answer != IDRETRY) return kNoFile;
    }
    g_wait.name = name;
    g_wait.access = p.access;
    g_wait.share = share;
    g_wait.creation = p.creation;
    g_wait.flags = flags;
    g_wait.owner = owner;
    g_wait.result = INVALID_HANDLE_VALUE;
    HANDLE h = wait_for_file();
    if (h == INVALID_HANDLE_VALUE) {
        // Set again after the dialog, since messages handled during the wait may have run other
        // file calls that changed it.
        app->kr_errno = ERROR_SHARING_VIOLATION;
        return kNoFile;
    }
    app->kr_errno = -998;
    return as_file(h);
}

// Only chooses and shows the text; kr_errno stays the business of open_coded. Codes without a case
// of their own are shown with their number, so that code 5 appears as "-5-" before the name.
void report_open_failure(const char* name, DWORD code) {
    char text[512];
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            std::snprintf(text, sizeof text, "%s%s", get_string(1201), name);
            break;
        case ERROR_TOO_MANY_OPEN_FILES: std::snprintf(text, sizeof text, "%s", get_string(3143)); break;
        case ERROR_WRITE_PROTECT: std::snprintf(text, sizeof text, "%s", get_string(1125)); break;
        case ERROR_NETWORK_ACCESS_DENIED:
            std::snprintf(text, sizeof text, "%s %s ", get_string(3141), name);
            break;
        case ERROR_FILE_EXISTS: std::snprintf(text, sizeof text, "%s - %s", get_string(1126), name); break;
        default:
            std::snprintf(text, sizeof text, "%s -%d-  %s", get_string(1202), static_cast<int>(code), name);
            break;
    }
    show_error(text);
}

}  // namespace

// Runs the wait on g_wait: the first retry comes 500 ms after the dialog opens, and each tick
// makes one attempt. Messages it does not handle answer FALSE and are left to the system.
extern "C" INT_PTR CALLBACK OpenAbortProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, 408, kWaitingText);
            SetDlgItemText(dialog, 400, g_wait.name.c_str());
            SetDlgItemText(dialog, 405, g_wait.owner.c_str());
            SetTimer(dialog, kRetryTimer, 500, nullptr);
            center_dialog(dialog);
            return TRUE;
        case WM_TIMER: {
            if (wparam != kRetryTimer) return FALSE;
            char text[sizeof kWaitingText];
            GetDlgItemText(dialog, 408, text, sizeof text);
            // Switches the colon between shown and blank on each tick, as a sign that the wait is
            // alive. The buffer has the size of the full text, so index 16 lies inside it.
            text[kBlinkAt] = text[kBlinkAt] == ':' ? ' ' : ':';
            SetDlgItemText(dialog, 408, text);
            // The same access, share, creation and flags as in the first attempt, so a file got by
            // waiting behaves like one opened at once.
            HANDLE h = system_open(g_wait.name.c_str(), g_wait.access, g_wait.share, g_wait.creation, g_wait.flags);
            if (h != INVALID_HANDLE_VALUE) {
                g_wait.result = h;
                // The timer must stop once the file is open: a further tick could open it again
                // and overwrite the handle in g_wait, which would then never be closed.
                KillTimer(dialog, kRetryTimer);
                EndDialog(dialog, 1);
            }
            return TRUE;
        }
        case WM_COMMAND:
            // Any command of the dialog ends the wait. The result is left invalid, which
            // report_sharing_violation takes as a cancel.
            KillTimer(dialog, kRetryTimer);
            EndDialog(dialog, 0);
            return TRUE;
    }
    return FALSE;
}

namespace {

// The common path of both binary opens. Success leaves -998 in kr_errno; failure leaves the
// system's code, whether or not the user is told.
int32_t open_coded(char* name, uint16_t open_code, uint16_t share_code, int16_t report, DWORD flags) {
    // The name is used as given: an existing file is found in any case by the path
    // lookup, and a new one keeps the spelling it was given.
    if (open_code == kOpenAppend) {
        app->kr_errno = 1;  // refused before anything touches the disk
        return kNoFile;
    }
    OpenParams p = open_params(open_code);
    DWORD share = share_mode(share_code);
    HANDLE h = system_open(name, p.access, share, p.valid ? p.creation : 0, flags);
    if (h != INVALID_HANDLE_VALUE) {
        app->kr_errno = -998;
        return as_file(h);
    }
    // Read directly after the failed open, because any later system call may replace the code.
    DWORD code = GetLastError();
    app->kr_errno = static_cast<int32_t>(code);
    if (!report) return kNoFile;
    if (code == ERROR_SHARING_VIOLATION) return report_sharing_violation(name, p, share, flags);
    report_open_failure(name, code);
    // Stored a second time because the message box runs a message loop, in which other code may
    // have changed kr_errno.
    app->kr_errno = static_cast<int32_t>(code);
    return kNoFile;
}

}  // namespace

int32_t kropen(char* name, uint16_t open_code, uint16_t share_code, int16_t report) {
    return open_coded(name, open_code, share_code, report, 0);
}

// The extra flag is also kept in g_wait, so the timed retries stay under the same rule as the
// first attempt.
int32_t kropen_no_link(char* name, uint16_t open_code, uint16_t share_code, int16_t report) {
    return open_coded(name, open_code, share_code, report, FILE_FLAG_OPEN_REPARSE_POINT);
}

// Exclusive in sharing, not in creation: a file that already exists is emptied, not refused.
int32_t file_create_excl(char* name) { return kropen(name, kOpenCreate, kShareDenyAll, 1); }

// The file number arrives by value, so the caller must set its own field to kNoFile afterwards;
// closing the old number again could hit a handle that has since been reused.
void file_close(int32_t file) {
    if (file != kNoFile) CloseHandle(as_handle(file));
}

void file_close_remove(int32_t file, const char* name) {
    // Closed before the delete, because share_mode never grants delete sharing and an open handle
    // would stand in the way. The delete is tried even when file is kNoFile.
    if (file != kNoFile) CloseHandle(as_handle(file));
    DeleteFile(name);
}

namespace {
// Written only by disk_io_error and not cleared by later successes, so it tells something about
// the latest call only when kr_errno is -941.
DWORD g_last_io_failure = 0;
}  // namespace

DWORD file_last_io_failure() { return g_last_io_failure; }

// The phrases have no capital and no full stop, so they can stand inside a caller's sentence. A
// code without a phrase is given by number, such as "system error 50".
std::string file_failure_cause(DWORD code) {
    switch (code) {
        case ERROR_DISK_FULL: return "the disk is full";
        case ERROR_ACCESS_DENIED: return "access is denied";
        case ERROR_WRITE_PROTECT: return "the disk is write-protected";
        case ERROR_FILE_NOT_FOUND: return "the file does not exist";
        case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
        case ERROR_SHARING_VIOLATION: return "another program has the file open";
        case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
        case ERROR_NOT_ENOUGH_MEMORY: return "memory ran out";
        default: return "system error " + std::to_string(code);
    }
}

void disk_io_error(int16_t is_write, int32_t count, int32_t code) {
    // Kept here because kr_errno ends as -941 for any cause, which would lose the system's code.
    g_last_io_failure = static_cast<DWORD>(code);
    char text[256];
    std::snprintf(text, sizeof text, "%s\n%ld %s - Error Code %ld.",
                  is_write ? "Unable to write the requested data of" : "Unable to read the requested data of",
                  static_cast<long>(count), get_string(9072), static_cast<long>(code));
    MessageBox(app->frame_window, text, "KORVELIN Disk I/O Error", MB_OK | MB_ICONHAND);
    app->kr_errno = -941;
}

// A short count with kr_errno still 0 means the end of the file was reached, so callers that need
// a full record must compare the result with count.
int32_t file_read(int32_t file, void* buffer, uint32_t count) {
    app->kr_errno = 0;
    DWORD done = 0;
    if (!ReadFile(as_handle(file), buffer, count, &done, nullptr)) {
        disk_io_error(0, static_cast<int32_t>(count), static_cast<int32_t>(GetLastError()));
        return static_cast<int32_t>(done);
    }
    return static_cast<int32_t>(done);
}

int32_t file_write(int32_t file, const void* buffer, uint32_t count) {
    app->kr_errno = 0;
    GetFileType(as_handle(file));  // asked as the system's own layer does; the answer is not used
    DWORD done = 0;
    if (!WriteFile(as_handle(file), buffer, count, &done, nullptr)) {
        disk_io_error(1, static_cast<int32_t>(count), static_cast<int32_t>(GetLastError()));
    }
    return static_cast<int32_t>(done);
}

// The expansion is built completely before anything is written, so a refused text leaves the file
// untouched. With 1000 characters, 24 line feeds just fit (1024 bytes) and 25 do not.
int32_t file_write_text(int32_t file, const char* text, int32_t count) {
    if (count < 0 || count > 1000) return -1;
    char out[1024];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (text[i] == '\n') {
            if (n >= static_cast<int32_t>(sizeof out)) return -1;
            out[n++] = '\r';
        }
        if (n >= static_cast<int32_t>(sizeof out)) return -1;
        out[n++] = text[i];
    }
    file_write(file, out, static_cast<uint32_t>(n));
    // The answer counts the characters taken, not the bytes on disk: "a\n" writes 3 bytes and
    // answers 2. A failed write shows in kr_errno as -941.
    return count;
}

uint32_t file_seek(int32_t file, int32_t distance, int16_t origin) {
    // Origins 0, 1 and 2 have the values of FILE_BEGIN, FILE_CURRENT and FILE_END, so the cast is
    // enough.
    return SetFilePointer(as_handle(file), distance, nullptr, static_cast<DWORD>(origin));
}

void file_truncate(int32_t file, uint32_t position) {
    // SetEndOfFile cuts at the current position, so the seek has to come first. The position stays
    // there afterwards, and one past the present end lengthens the file.
    SetFilePointer(as_handle(file), static_cast<LONG>(position), nullptr, FILE_BEGIN);
    SetEndOfFile(as_handle(file));
}

// Unlike the binary opens, this one leaves kr_errno alone and shows no box; NULL is the only sign
// of failure.
FILE* text_fopen(char* name, uint16_t open_code, uint16_t share_code, int16_t report) {
    (void)share_code;
    (void)report;
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD creation;
    const char* mode;
    switch (open_code) {
        case kOpenCreate: creation = CREATE_ALWAYS; mode = "w+"; break;
        case kOpenRead: access = GENERIC_READ; creation = OPEN_EXISTING; mode = "r"; break;
        // Opened to update: an existing file keeps its text (the stream starts at its
        // beginning); a missing one is created.
        case kOpenReadWrite: creation = OPEN_ALWAYS; mode = "r+"; break;
        case kOpenAppend: creation = OPEN_ALWAYS; mode = "a+"; break;
        default: return nullptr;
    }
    HANDLE h = system_open(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, creation, 0);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    // The stream keeps the open's share claims by itself; the handle is not kept, so
    // that closing the stream releases the file.
    FILE* f = kr::file_stream(h, mode);
    CloseHandle(h);
    return f;
}

void text_fclose(FILE* stream) {
    if (stream != nullptr) std::fclose(stream);
}

int16_t text_fgets(char* buffer, int16_t size, FILE* stream) {
    // A size of 1 has room for the terminator alone and could never take in a character, so it is
    // refused.
    if (buffer == nullptr || size < 2 || stream == nullptr) return kLineEnd;
    // At the end of the file fgets leaves the buffer as it was. A caller that wants a last line
    // without a line end must empty the buffer first, since both cases answer kLineEnd.
    if (std::fgets(buffer, size, stream) == nullptr) return kLineEnd;
    char* lf = std::strchr(buffer, '\n');
    if (lf == nullptr) {
        size_t n = std::strlen(buffer);
        // A full buffer without a line feed is the start of a longer line, told apart
        // from the end of the file so that readers do not stop early without notice.
        if (n == static_cast<size_t>(size - 1) && !std::feof(stream)) return kLineTooLong;
        return kLineEnd;
    }
    // "AB\r\n" becomes "AB\n"; the line feed moves one place forward and the string gets one
    // shorter.
    if (lf > buffer && lf[-1] == '\r') {
        lf[-1] = '\n';
        lf[0] = '\0';
    } else {
        lf[1] = '\0';
    }
    return kLineRead;
}

// The parts joined again give the path: "C:\dwg\plan.a.zrd" splits into "C:", "\dwg\", "plan.a"
// and ".zrd". A null path gives four empty parts.
void split_path(const char* path, char* drive, char* folder, char* name, char* extension) {
    std::string p = path ? path : "";
    std::string d, f, n, e;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        d = p.substr(0, 2);
        p = p.substr(2);
    }
    size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos) {
        f = p.substr(0, slash + 1);
        p = p.substr(slash + 1);
    }
    // Searched only after the folder is cut off, so a dot in a folder name is not taken for an
    // extension.
    size_t dot = p.rfind('.');
    if (dot != std::string::npos) {
        e = p.substr(dot);
        n = p.substr(0, dot);
    } else {
        n = p;
    }
    if (drive) str_copy_n(drive, d.c_str(), 260);
    if (folder) str_copy_n(folder, f.c_str(), 260);
    if (name) str_copy_n(name, n.c_str(), 260);
    if (extension) str_copy_n(extension, e.c_str(), 260);
}

int16_t file_exists(const char* path) {
    DWORD a = GetFileAttributes(path);
    // Compared for equality, so only the bare folder attribute is ruled out here; is_directory
    // tests the bit instead.
    if (a == INVALID_FILE_ATTRIBUTES || a == FILE_ATTRIBUTE_DIRECTORY) return 0;
    return 1;
}

int16_t is_directory(const char* path) {
    DWORD a = GetFileAttributes(path);
    // The invalid value has all bits set and would pass the folder test, so it is ruled out first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int16_t dir_normalize(char* path, int16_t mode) {
    auto is_sep = [](char c) { return c == '\\' || c == '/'; };
    // The current folder needs no look at the disk and is settled before the general rules.
    if (std::strcmp(path, ".") == 0 || std::strcmp(path, ".\\") == 0) {
        std::strcpy(path, mode == 1 ? ".\\" : ".");
        return 0;
    }
    char work[260];
    if (std::strlen(path) >= sizeof work) return -99;  // longer than any folder name we keep
    std::strcpy(work, path);
    size_t n = std::strlen(work);
    // "C:\" must keep its separator, since "C:" alone means the current folder of that drive.
    bool drive_root = n == 3 && std::isalpha(static_cast<unsigned char>(work[0])) && work[1] == ':' && is_sep(work[2]);
    // Takes off one trailing separator, so "C:\dwg\" is checked as "C:\dwg".
    if (n > 2 && !drive_root && is_sep(work[n - 1])) work[--n] = '\0';
    if (n == 2 && std::isalpha(static_cast<unsigned char>(work[0])) && work[1] == ':') {
        work[2] = '\\';
        work[3] = '\0';
        n = 3;
        drive_root = true;
        // A bare "C:" has become "C:\"; mode 0 makes the branch below copy it back just so,
        // whichever mode was asked for.
        mode = 0;
    }
    if (!is_directory(work)) return -99;
    if (mode == 1) {
        if (!is_sep(work[n - 1])) {
            // Room is needed for the separator and the terminator: 258 characters can still take
            // one, 259 cannot. The caller's buffer must also hold the extra character.
            if (n + 1 >= sizeof work) return -99;
            work[n++] = '\\';
            work[n] = '\0';
        }
        std::strcpy(path, work);
    } else if (mode == 0) {
        std::strcpy(path, work);  // without a trailing separator, a drive root keeps its own
    }
    return 0;
}

int16_t path_make_full(char* path, size_t size) {
    char full[kPathSize];
    const DWORD length = GetFullPathName(path, sizeof full, full, nullptr);
    // A length of 0 is a failure, and one of the buffer's size or more is the room needed, with no
    // usable name in full. The path is written only after its own size has been checked too.
    if (length == 0 || length >= sizeof full || std::strlen(full) >= size) return -99;
    std::strcpy(path, full);
    return 0;
}

int16_t dir_set_current(const char* path) { return SetCurrentDirectory(path) ? 0 : -99; }

int16_t dir_get_current(char* buffer, int16_t size) {
    if (size <= 0) return -99;
    DWORD n = GetCurrentDirectory(static_cast<DWORD>(size), buffer);
    // When the buffer is too small the system answers the size it needs, so a number not below
    // size means the name was not delivered.
    return (n == 0 || n >= static_cast<DWORD>(size)) ? -99 : 0;
}

// A current folder without a drive letter, such as a network share, gives an empty string and
// still answers 0.
int16_t drive_of_cwd(char* target, int16_t size) {
    char current[MAX_PATH];
    if (dir_get_current(current, sizeof current) != 0) return -99;
    char drive[260];
    split_path(current, drive, nullptr, nullptr, nullptr);
    str_copy_n(target, drive, size);
    return 0;
}

void local_time_parts(int16_t* year, int16_t* month, int16_t* day, int16_t* hour, int16_t* minute,
                      int16_t* second) {
    SYSTEMTIME t;
    // One call fetches the whole moment, so the parts agree even when a minute or a day is just
    // ending.
    GetLocalTime(&t);
    *year = static_cast<int16_t>(t.wYear);
    *month = static_cast<int16_t>(t.wMonth);
    *day = static_cast<int16_t>(t.wDay);
    *hour = static_cast<int16_t>(t.wHour);
    *minute = static_cast<int16_t>(t.wMinute);
    *second = static_cast<int16_t>(t.wSecond);
}

int16_t file_missing_in_dir(const char* folder, const char* name) {
    std::string path = std::string(folder) + "\\" + name;
    return file_exists(path.c_str()) ? 0 : 1;
}

namespace {
// The first match in table order wins when several folders hold the name. Only the folder is
// copied out, so folder_out needs kPathSize bytes and the caller joins the name; without a match
// it is left unchanged.
int16_t folder_search(char* folder_out, const char* name, const char (*folders)[kPathSize], const int16_t* switches,
                      int count) {
    for (int i = 0; i < count; ++i) {
        // A null switch table means that no folder is left out.
        if (switches != nullptr && switches[i] == 0) continue;
        if (!file_missing_in_dir(folders[i], name)) {
            std::strcpy(folder_out, folders[i]);
            return 1;
        }
    }
    return 0;
}
}  // namespace

int16_t symbol_file_search(char* folder_out, const char* name) {
    // Without current settings there are no switches, and all 16 folders are searched.
    const int16_t* on = cur_settings ? cur_settings->symbol_folder_search : nullptr;
    return folder_search(folder_out, name, app->symbol_folders, on, 16);
}

int16_t macro_file_search(char* folder_out, const char* name) {
    const int16_t* on = cur_settings ? cur_settings->macro_folder_search : nullptr;
    return folder_search(folder_out, name, app->macro_folders, on, 8);
}
