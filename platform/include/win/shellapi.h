// The shell's document opener.
#pragma once
#include "win/types.h"

// Opens a document with the desktop's program for it ("open" or a null operation; other
// operations answer SE_ERR_NOASSOC). The result is above 32 when the program started;
// SE_ERR_FNF when the file is missing, SE_ERR_NOASSOC when there is no desktop to show it
// on (a headless run) or no program could be started.
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31
HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
