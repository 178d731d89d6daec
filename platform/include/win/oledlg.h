// The embedding runtime's dialogs: Insert Object, Paste Special, Edit Links, Update
// Links, Convert and the prompt. They run on the platform's dialog layer (templates of
// the platform's own resources), so a headless script answers them like any dialog.
#pragma once

#include "win/ole.h"

#define OLEUI_FALSE 0u
#define OLEUI_SUCCESS 1u
#define OLEUI_OK 1u
#define OLEUI_CANCEL 2u
#define OLEUI_ERR_STANDARDMIN 100u
#define OLEUI_ERR_STRUCTURENULL 101u
#define OLEUI_ERR_STRUCTUREINVALID 102u
#define OLEUI_ERR_CBSTRUCTINCORRECT 103u
#define OLEUI_ERR_HWNDOWNERINVALID 104u
#define OLEUI_ERR_LPSZCAPTIONINVALID 105u
#define OLEUI_ERR_LPFNHOOKINVALID 106u
#define OLEUI_ERR_LOCALMEMALLOC 109u
#define OLEUI_IOERR_LPSZFILEINVALID 116u
#define OLEUI_CSERR_LINKCNTRNULL 116u

typedef UINT(CALLBACK* LPFNOLEUIHOOK)(HWND, UINT, WPARAM, LPARAM);

// The dialogs' names for a script's dialog block, and their controls.
#define OLEUI_SCRIPT_INSERTOBJECT "INSERTOBJECT"
#define OLEUI_SCRIPT_PASTESPECIAL "PASTESPECIAL"
#define OLEUI_SCRIPT_EDITLINKS "EDITLINKS"
#define OLEUI_SCRIPT_CONVERT "CONVERT"
#define IDC_IO_CREATENEW 2100       // radio: a new object of the chosen type
#define IDC_IO_CREATEFROMFILE 2101  // radio: an object made from a file
#define IDC_IO_OBJECTTYPELIST 2102  // list of the types a new object may have
#define IDC_IO_FILE 2103            // edit: the file
#define IDC_IO_LINKFILE 2104        // check: link to the file instead of embedding it
#define IDC_IO_DISPLAYASICON 2105
#define IDC_PS_PASTE 2200           // radio
#define IDC_PS_PASTELINK 2201       // radio
#define IDC_PS_DISPLAYLIST 2202     // list of the formats offered
#define IDC_EL_LINKSLIST 2300       // list of the links: source, type, update option
#define IDC_EL_UPDATENOW 2301
#define IDC_EL_OPENSOURCE 2302
#define IDC_EL_CHANGESOURCE 2303    // takes the source from IDC_EL_SOURCE
#define IDC_EL_CANCELLINK 2304
#define IDC_EL_AUTOMATIC 2305       // radio
#define IDC_EL_MANUAL 2306          // radio
#define IDC_EL_SOURCE 2307          // edit: the selected link's source, or a new one for Change Source
#define IDC_EL_LINKSOURCE 2308      // static: the selected link's type and mode
#define IDC_CV_OBJECTTYPE 2400      // list of the classes to convert to

// Insert Object.
#define IOF_SHOWHELP 0x0001u
#define IOF_SELECTCREATENEW 0x0002u
#define IOF_SELECTCREATEFROMFILE 0x0004u
#define IOF_CHECKLINK 0x0008u
#define IOF_CHECKDISPLAYASICON 0x0010u
#define IOF_CREATENEWOBJECT 0x0020u
#define IOF_CREATEFILEOBJECT 0x0040u
#define IOF_CREATELINKOBJECT 0x0080u
#define IOF_DISABLELINK 0x0100u
#define IOF_VERIFYSERVERSEXIST 0x0200u
#define IOF_DISABLEDISPLAYASICON 0x0400u
#define IOF_HIDECHANGEICON 0x0800u

struct OLEUIINSERTOBJECTA {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    LPCSTR lpszCaption;
    LPFNOLEUIHOOK lpfnHook;
    LPARAM lCustData;
    HINSTANCE hInstance;
    LPCSTR lpszTemplate;
    HRSRC hResource;
    CLSID clsid;          // out: the class chosen for a new object
    LPSTR lpszFile;       // in/out: the file chosen for an object from a file
    UINT cchFile;
    UINT cClsidExclude;
    const CLSID* lpClsidExclude;
    // Creation by the dialog itself (IOF_CREATE*) is not offered: the caller creates.
    HGLOBAL hMetaPict;    // out: the icon picture, with IOF_CHECKDISPLAYASICON
    HRESULT sc;
};
typedef OLEUIINSERTOBJECTA OLEUIINSERTOBJECT;
UINT OleUIInsertObject(OLEUIINSERTOBJECT* dialog);

// Paste Special.
#define PSF_SHOWHELP 0x0001u
#define PSF_SELECTPASTE 0x0002u
#define PSF_SELECTPASTELINK 0x0004u
#define PSF_CHECKDISPLAYASICON 0x0008u
#define PSF_DISABLEDISPLAYASICON 0x0010u
#define OLEUIPASTE_ENABLEICON 0x2000u
#define OLEUIPASTE_PASTEONLY 0x0000u
#define OLEUIPASTE_PASTE 0x0200u
#define OLEUIPASTE_LINKANYTYPE 0x0400u
#define OLEUIPASTE_LINKTYPE1 0x0001u

struct OLEUIPASTEENTRYA {
    FORMATETC fmtetc;
    LPCSTR lpstrFormatName;
    LPCSTR lpstrResultText;
    DWORD dwFlags;
    DWORD dwScratchSpace;
};
typedef OLEUIPASTEENTRYA OLEUIPASTEENTRY;

struct OLEUIPASTESPECIALA {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    LPCSTR lpszCaption;
    LPFNOLEUIHOOK lpfnHook;
    LPARAM lCustData;
    HINSTANCE hInstance;
    LPCSTR lpszTemplate;
    HRSRC hResource;
    IDataObject* lpSrcDataObj;  // null: the clipboard's
    OLEUIPASTEENTRY* arrPasteEntries;
    int cPasteEntries;
    UINT* arrLinkTypes;
    int cLinkTypes;
    UINT cClsidExclude;
    const CLSID* lpClsidExclude;
    int nSelectedIndex;  // out: the entry chosen
    BOOL fLink;          // out: Paste Link chosen
    HGLOBAL hMetaPict;
    SIZEL sizel;
};
typedef OLEUIPASTESPECIALA OLEUIPASTESPECIAL;
UINT OleUIPasteSpecial(OLEUIPASTESPECIAL* dialog);

// The container side of the links dialogs.
struct IOleUILinkContainer : IUnknown {
    virtual DWORD GetNextLink(DWORD link) = 0;
    virtual HRESULT SetLinkUpdateOptions(DWORD link, DWORD option) = 0;
    virtual HRESULT GetLinkUpdateOptions(DWORD link, DWORD* option) = 0;
    virtual HRESULT SetLinkSource(DWORD link, LPSTR displayName, ULONG fileLength, ULONG* eaten, BOOL validate) = 0;
    // Texts in task memory (CoTaskMemAlloc); the dialog frees them.
    virtual HRESULT GetLinkSource(DWORD link, LPSTR* displayName, ULONG* fileLength, LPSTR* fullType,
                                  LPSTR* shortType, BOOL* sourceAvailable, BOOL* selected) = 0;
    virtual HRESULT OpenLinkSource(DWORD link) = 0;
    virtual HRESULT UpdateLink(DWORD link, BOOL errorMessage, BOOL reserved) = 0;
    virtual HRESULT CancelLink(DWORD link) = 0;
};
typedef IOleUILinkContainer* LPOLEUILINKCONTAINER;
// A link is named towards the dialogs by a 32-bit value of the container's choosing;
// the runtime's handle table gives one for an object pointer and back.
DWORD kr_ole_link_value(IUnknown* object);
IUnknown* kr_ole_link_object(DWORD value);

#define ELF_SHOWHELP 0x0001u
#define ELF_DISABLEUPDATENOW 0x0002u
#define ELF_DISABLEOPENSOURCE 0x0004u
#define ELF_DISABLECHANGESOURCE 0x0008u
#define ELF_DISABLECANCELLINK 0x0010u

struct OLEUIEDITLINKSA {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    LPCSTR lpszCaption;
    LPFNOLEUIHOOK lpfnHook;
    LPARAM lCustData;
    HINSTANCE hInstance;
    LPCSTR lpszTemplate;
    HRSRC hResource;
    IOleUILinkContainer* lpOleUILinkContainer;
};
typedef OLEUIEDITLINKSA OLEUIEDITLINKS;
UINT OleUIEditLinks(OLEUIEDITLINKS* dialog);
// Updates the links, showing progress; TRUE when every link was updated.
BOOL OleUIUpdateLinks(IOleUILinkContainer* links, HWND owner, LPSTR caption, int count);

// Convert.
#define CF_SHOWHELPBUTTON 0x0001u
#define CF_SETCONVERTDEFAULT 0x0002u
#define CF_SETACTIVATEDEFAULT 0x0004u
#define CF_SELECTCONVERTTO 0x0008u
#define CF_SELECTACTIVATEAS 0x0010u
#define CF_DISABLEDISPLAYASICON 0x0020u
#define CF_DISABLEACTIVATEAS 0x0040u

struct OLEUICONVERTA {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    LPCSTR lpszCaption;
    LPFNOLEUIHOOK lpfnHook;
    LPARAM lCustData;
    HINSTANCE hInstance;
    LPCSTR lpszTemplate;
    HRSRC hResource;
    CLSID clsid;          // in: the object's class
    CLSID clsidConvertDefault;
    CLSID clsidActivateDefault;
    CLSID clsidNew;       // out
    DWORD dvAspect;
    WORD wFormat;
    BOOL fIsLinkedObject;
    HGLOBAL hMetaPict;
    LPSTR lpszUserType;
    BOOL fObjectsIconChanged;
    LPSTR lpszDefLabel;
    UINT cClsidExclude;
    const CLSID* lpClsidExclude;
};
typedef OLEUICONVERTA OLEUICONVERT;
UINT OleUIConvert(OLEUICONVERT* dialog);

// Puts an object's verbs at `position` of a menu (the item there is replaced): one verb
// alone as "<verb> <type> &Object", else a popup "<type> &Object" of the verbs (ids
// first_verb + verb number) with, when asked, a separator and "&Convert..." (convert).
// No object gives a greyed "&Object" and FALSE. Verbs with numbers above
// last_verb - first_verb are left out.
#define OLEVERBATTRIB_ONCONTAINERMENU 2
BOOL OleUIAddVerbMenu(IOleObject* object, LPCSTR short_type, HMENU menu, UINT position, UINT first_verb,
                      UINT last_verb, BOOL add_convert, UINT convert, HMENU* popup);

// The prompts of the runtime, by template: 1008 cannot update a link (its Links
// button gives 900, as the Edit Links command does).
#define IDD_CANNOTUPDATELINK 1008
#define IDD_LINKSOURCEUNAVAILABLE 1020
#define ID_PU_LINKS 900
UINT OleUIPromptUser(int templateId, HWND owner, ...);
