// Resources of a module: lookup by module, type and name or number, and string tables.
//
// A module's resources come from its resource script, compiled into the module (see
// kr/resources.h). Dialogs, menus and accelerator tables are records that the window
// functions build from; FindResource finds them, but only data resources (icons and
// cursors as their files, bitmaps as packed DIBs, RCDATA and custom types) have bytes
// that LoadResource hands out. Resources are read-only and live as long as the module.
#pragma once
#include "win/types.h"

// win/kernel.h defines the same two for GetProcAddress; whichever comes first stands.
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)(WORD)(i))
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#endif

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// The resource `name` of `type` in `module`, or NULL. An icon or cursor named in the
// script is of type RT_GROUP_ICON or RT_GROUP_CURSOR; strings are read with LoadString.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// A global memory block holding the resource's bytes (the same block on every call), or
// NULL for a resource without bytes (dialogs, menus, accelerator tables).
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource_data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource_data);  // resources live with their module: nothing to do
// Copies string `id` into `buffer`, cut to buffer_max - 1 characters and ended by a NUL,
// and returns the number of characters copied; 0 (and an empty buffer) when the module
// has no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max);

#define FindResource FindResourceA
#define LoadString LoadStringA
