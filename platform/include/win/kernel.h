// Kernel functions of our Win32: memory, files, profiles, registry, modules, time.
// Only what the system calls is declared, with the behaviour it relies on.
#pragma once
#include "win/types.h"

// ---- Global memory -------------------------------------------------------------
// Blocks never move while they live except through GlobalReAlloc; GMEM_MOVEABLE is
// accepted and changes nothing else. A zero-sized block exists but cannot be locked.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);  // NULL on success, the handle on failure
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);   // TRUE while the block stays locked
SIZE_T GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID address);  // NULL unless address is the start of a block
UINT GlobalFlags(HGLOBAL mem);          // the lock count in the low byte

// ---- Last error and error mode ---------------------------------------------------
// The codes the system tells apart after a failed call.
#define NO_ERROR 0
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_WRITE_PROTECT 19
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_HANDLE_EOF 38
#define ERROR_NETWORK_ACCESS_DENIED 65
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BUSY 170
#define ERROR_ALREADY_EXISTS 183
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_FILES 18
#define ERROR_DIRECTORY 267
#define ERROR_IO_DEVICE 1117
#define ERROR_CANT_RESOLVE_FILENAME 1921

DWORD GetLastError();
void SetLastError(DWORD code);

// Error boxes of the system do not exist here; the mode is kept and reported back.
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT mode);

// ---- Files ---------------------------------------------------------------------
// Names are Windows-1252 paths of the one path grammar (kr/paths.h). Share modes hold
// across processes: an open that the share mode of another open excludes fails with
// ERROR_SHARING_VIOLATION, and DeleteFile and MoveFile honour them.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;  // asynchronous I/O is not offered: pass NULL
typedef OVERLAPPED* LPOVERLAPPED;

// Only plain files open (a pipe, socket or device is refused with ERROR_ACCESS_DENIED).
// FILE_FLAG_OPEN_REPARSE_POINT: the name is never followed through a link, and an
// existing file must be a plain file with no other name. FILE_ATTRIBUTE_TEMPORARY (and
// any file in the per-user temporary folder): the same, and the file is the user's own
// and only the user's (mode 0600), never one someone else made.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                  DWORD creation, DWORD flags_and_attributes, HANDLE template_file);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distance_high, DWORD method);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
DWORD GetFileType(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);

BOOL DeleteFile(LPCSTR name);
BOOL MoveFile(LPCSTR from, LPCSTR to);
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
DWORD GetFileAttributes(LPCSTR name);
BOOL SetFileAttributes(LPCSTR name, DWORD attributes);  // only FILE_ATTRIBUTE_READONLY acts
BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectory(LPCSTR name);

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;
// The pattern's last part may hold '*' and '?' (matched without regard to case; "*.*"
// is everything). Entries come in name order, "." and ".." included.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data);
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE find);

// Buffer calls answer the length copied without the terminating zero, or, when the
// buffer is too small, the size needed with it.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR name);
DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part);
DWORD GetTempPath(DWORD size, LPSTR buffer);  // the per-user temporary folder, separator last

// ---- Profile files -------------------------------------------------------------
// One engine (kr/ini.h): sections and keys are found without regard to case and keep
// their first spelling; a write keeps every other line of the file as it was and is
// saved at once through a whole-file rewrite, unless a batch is open. A file name
// without a folder names a file in the per-user folder.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                              DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file);
// A NULL value deletes the key, a NULL key the whole section.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// `lines` is "key=value\0...\0\0"; it replaces the section; NULL deletes it.
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR lines, LPCSTR file);

// ---- Registry ------------------------------------------------------------------
// An INI-form file in the per-user folder, one section per key path
// ("HKEY_LOCAL_MACHINE\Software\..."). REG_SZ and REG_DWORD values.
#define HKEY_CLASSES_ROOT (HKEY(0x80000000u))
#define HKEY_CURRENT_USER (HKEY(0x80000001u))
#define HKEY_LOCAL_MACHINE (HKEY(0x80000002u))
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define REG_NONE 0
#define REG_SZ 1
#define REG_DWORD 4

LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                    REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCSTR name);
LONG RegCloseKey(HKEY key);

// ---- Libraries -----------------------------------------------------------------
// A bare name ("KR_ASSOC.DLL", letters, digits and '_', optionally ".DLL") loads
// lib<name>.so from the program folder and nowhere else; an absolute path is loaded as
// given; anything else is refused. kr/modules.h has the ordinal tables.
// Callers cast to the function's real type; a pointer to a function of no arguments and
// no result is the one all others convert to and from without complaint.
typedef void (*FARPROC)();
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#endif
HMODULE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HMODULE module);                    // reference counted
FARPROC GetProcAddress(HMODULE module, LPCSTR name);  // a name, or an ordinal as MAKEINTRESOURCE
HMODULE GetModuleHandle(LPCSTR name);                 // NULL: the program
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

// ---- Time ----------------------------------------------------------------------
// Every call reads the driver's clock (kr/clock.h).
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* file_time);
BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME time);
