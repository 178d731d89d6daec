// The folder browser of our Win32, apart from win32.h: only its callers include it.
#pragma once
#include "win/types.h"
#include "win/user.h"

// The folder browser: a dialog of the folder's subfolders (lst1, a double click enters
// one, ".." goes up), the chosen folder (edt1), OK and Cancel. In a headless run the
// script's `file PATH` (or `file -`) answers it as it answers a file dialog; a relative
// PATH lies in the folder it opens in (pidlRoot's, else the current folder). The answer
// is an item list of our own holding the path: SHGetPathFromIDList reads it and
// CoTaskMemFree frees it. Only file-system folders are offered.
typedef int(CALLBACK* BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;       // where the browser opens; NULL: the current folder
    LPSTR pszDisplayName;         // out: the chosen folder's name (MAX_PATH bytes)
    LPCSTR lpszTitle;             // shown above the list
    UINT ulFlags;
    BFFCALLBACK lpfn;             // told BFFM_INITIALIZED and BFFM_SELCHANGED
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOA BROWSEINFO;
typedef BROWSEINFOA* LPBROWSEINFO;
#define BIF_RETURNONLYFSDIRS 0x0001
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
// NULL when cancelled.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO bi);
// The folder of an item list into `path` (MAX_PATH bytes); FALSE when it does not fit.
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path);
// An item list made for `path` (freed with CoTaskMemFree), e.g. as a browser's root.
LPITEMIDLIST ILCreateFromPath(LPCSTR path);
void CoTaskMemFree(void* block);
