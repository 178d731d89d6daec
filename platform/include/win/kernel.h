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
