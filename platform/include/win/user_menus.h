// Menus and accelerator tables of our Win32 (included by win/user.h).
//
// A menu is a list of items: commands (an id and a text), separators and popups (an
// item that opens another menu). Menus are built in memory or loaded from a module's
// resources; a window's menu bar is its menu. A popup menu is tracked with
// TrackPopupMenu: in a headless run the script's `menu` line chooses the item.
#pragma once
#include "win/styles.h"
#include "win/types.h"

#define MF_MOUSESELECT 0x00008000L
#define MF_SYSMENU 0x00002000L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOA MENUITEMINFO;
typedef MENUITEMINFOA* LPMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFO;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys a menu and the popups in it; a menu that is some window's menu bar is taken
// off that window first.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `item` is an id for MF_STRING and MF_SEPARATOR, the popup's handle with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
// Inserts before `position` (an id, or an index with MF_BYPOSITION; beyond the end it
// appends).
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
// DeleteMenu destroys a popup it removes; RemoveMenu keeps it for the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// By command id (searched through the popups too) or by position; -1 when there is no
// such item, else the previous check state (MF_CHECKED or MF_UNCHECKED).
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or -1.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The id at a position; -1 (as UINT) for a popup or no item, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
// The item's flags (a popup's item count in the high byte), or -1.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position);
// A top-level window's menu bar; setting it changes the client area.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The window menu (restore, move, size, minimise, maximise, close); `revert` goes back
// to the standard one and answers NULL.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// A menu of a module's resources (by name or number), as a new menu the caller owns.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

// Shows a popup menu at a screen point for its owner: WM_ENTERMENULOOP, WM_INITMENU,
// WM_INITMENUPOPUP (for each popup opened on the way to the item), WM_MENUSELECT,
// WM_ENTERIDLE, the closing WM_MENUSELECT and WM_EXITMENULOOP go to the owner
// (none with TPM_NONOTIFY). With TPM_RETURNCMD the chosen id is answered (0 when the
// menu was dismissed); otherwise the owner is posted WM_COMMAND with it and TRUE is
// answered. A greyed item cannot be chosen. Headless: the script's `menu` answers.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);

// ---- Accelerators ----------------------------------------------------------------
struct ACCEL {
    BYTE fVirt;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key;    // a virtual key with FVIRTKEY, else a character
    WORD cmd;
};
typedef ACCEL* LPACCEL;

HACCEL CreateAcceleratorTable(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries; with a NULL buffer answers how many there are.
int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count);
// An accelerator table of a module's resources; the same name gives the same table.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// A key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR) that matches an entry
// becomes WM_COMMAND (MAKEWPARAM(cmd, 1), 0) sent to `hwnd` (WM_SYSCOMMAND for the
// SC_ ids); answers whether it matched. A matching command that is a greyed item of
// the window's menu is not sent, yet the key counts as taken.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
