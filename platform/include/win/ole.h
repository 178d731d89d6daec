// Our own small embedding runtime: reference-counted interfaces with query, class
// factories, storages and streams kept as compound files, monikers and the running
// object table, data objects and their advise holders, the drop target and source.
//
// Everything runs in one process and one thread. An interface is a C++ class of pure
// virtual methods whose first three are QueryInterface, AddRef and Release, in the slot
// order callers know; an object answers the interfaces it has through QueryInterface
// and lives until its count falls to zero.
//
// Storages are read whole into memory and written whole: a storage opened on a file or
// on lock bytes is a tree of streams and sub-storages; Commit (and the final Release of
// a storage opened for writing that was not opened transacted) writes the tree back as
// a compound file through libgsf. A file is rewritten through a temporary file in the
// same folder, never in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

// ---- Base types ---------------------------------------------------------------------
typedef int32_t HRESULT;
typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef HGLOBAL HMETAFILEPICT;  // a global block holding a METAFILEPICT

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef CLSID* LPCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

extern const GUID GUID_NULL;
#define CLSID_NULL GUID_NULL
#define IID_NULL GUID_NULL

struct POINTL {
    LONG x;
    LONG y;
};
struct SIZEL {
    LONG cx;
    LONG cy;
};
typedef SIZEL* LPSIZEL;
struct RECTL {
    LONG left, top, right, bottom;
};
typedef const RECTL* LPCRECTL;

union ULARGE_INTEGER {
    uint64_t QuadPart;
};
union LARGE_INTEGER {
    int64_t QuadPart;
};

// ---- Status codes -------------------------------------------------------------------
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define KR_HR(v) static_cast<HRESULT>(static_cast<uint32_t>(v))

#define S_OK KR_HR(0)
#define S_FALSE KR_HR(1)
#define E_NOTIMPL KR_HR(0x80004001)
#define E_NOINTERFACE KR_HR(0x80004002)
#define E_POINTER KR_HR(0x80004003)
#define E_ABORT KR_HR(0x80004004)
#define E_FAIL KR_HR(0x80004005)
#define E_UNEXPECTED KR_HR(0x8000FFFF)
#define E_ACCESSDENIED KR_HR(0x80070005)
#define E_OUTOFMEMORY KR_HR(0x8007000E)
#define E_INVALIDARG KR_HR(0x80070057)
#define CO_E_NOTINITIALIZED KR_HR(0x800401F0)
#define CO_E_CLASSSTRING KR_HR(0x800401F3)
#define REGDB_E_CLASSNOTREG KR_HR(0x80040154)
#define CLASS_E_NOAGGREGATION KR_HR(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE KR_HR(0x80040111)
#define OLE_E_ADVISENOTSUPPORTED KR_HR(0x80040003)
#define OLE_E_NOCONNECTION KR_HR(0x80040004)
#define OLE_E_NOTRUNNING KR_HR(0x80040005)
#define OLE_E_BLANK KR_HR(0x80040007)
#define OLE_E_STATIC KR_HR(0x8004000B)
#define OLE_E_PROMPTSAVECANCELLED KR_HR(0x8004000C)
#define OLE_E_CANT_BINDTOSOURCE KR_HR(0x8004000A)
#define OLE_S_USEREG KR_HR(0x00040000)
#define OLEOBJ_S_INVALIDVERB KR_HR(0x00040180)
#define OLEOBJ_E_NOVERBS KR_HR(0x80040180)
#define DV_E_FORMATETC KR_HR(0x80040064)
#define DV_E_TYMED KR_HR(0x80040069)
#define DV_E_LINDEX KR_HR(0x80040068)
#define DV_E_DVASPECT KR_HR(0x8004006B)
#define DATA_S_SAMEFORMATETC KR_HR(0x00040130)
#define DRAGDROP_S_DROP KR_HR(0x00040100)
#define DRAGDROP_S_CANCEL KR_HR(0x00040101)
#define DRAGDROP_S_USEDEFAULTCURSORS KR_HR(0x00040102)
#define DRAGDROP_E_NOTREGISTERED KR_HR(0x80040100)
#define DRAGDROP_E_ALREADYREGISTERED KR_HR(0x80040101)
#define DRAGDROP_E_INVALIDHWND KR_HR(0x80040102)
#define MK_E_SYNTAX KR_HR(0x800401E4)
#define MK_E_NOOBJECT KR_HR(0x800401E5)
#define MK_E_UNAVAILABLE KR_HR(0x800401E3)
#define MK_E_NOTBINDABLE KR_HR(0x800401E8)
#define MK_S_MONIKERALREADYREGISTERED KR_HR(0x000401E7)
#define STG_E_INVALIDFUNCTION KR_HR(0x80030001)
#define STG_E_FILENOTFOUND KR_HR(0x80030002)
#define STG_E_PATHNOTFOUND KR_HR(0x80030003)
#define STG_E_ACCESSDENIED KR_HR(0x80030005)
#define STG_E_INVALIDHANDLE KR_HR(0x80030006)
#define STG_E_INSUFFICIENTMEMORY KR_HR(0x80030008)
#define STG_E_INVALIDPOINTER KR_HR(0x80030009)
#define STG_E_WRITEFAULT KR_HR(0x8003001D)
#define STG_E_READFAULT KR_HR(0x8003001E)
#define STG_E_FILEALREADYEXISTS KR_HR(0x80030050)
#define STG_E_MEDIUMFULL KR_HR(0x80030070)
#define CLIPBRD_E_CANT_OPEN KR_HR(0x800401D0)
#define CLIPBRD_E_CANT_SET KR_HR(0x800401D2)
#define STG_E_INVALIDPARAMETER KR_HR(0x80030057)
#define STG_E_MEDIUMFULL KR_HR(0x80030070)
#define STG_E_INVALIDNAME KR_HR(0x800300FC)
#define STG_E_INVALIDHEADER KR_HR(0x800300FB)
#define STG_E_UNKNOWN KR_HR(0x800300FD)
#define STG_E_INVALIDFLAG KR_HR(0x800300FF)
#define STG_E_REVERTED KR_HR(0x80030102)
#define STG_E_DOCFILECORRUPT KR_HR(0x80030109)
#define STG_E_OLDFORMAT KR_HR(0x80030104)

// ---- Access modes of storages and streams -----------------------------------------
#define STGM_READ 0x00000000u
#define STGM_WRITE 0x00000001u
#define STGM_READWRITE 0x00000002u
#define STGM_SHARE_DENY_NONE 0x00000040u
#define STGM_SHARE_DENY_READ 0x00000030u
#define STGM_SHARE_DENY_WRITE 0x00000020u
#define STGM_SHARE_EXCLUSIVE 0x00000010u
#define STGM_DIRECT 0x00000000u
#define STGM_TRANSACTED 0x00010000u
#define STGM_CREATE 0x00001000u
#define STGM_FAILIFTHERE 0x00000000u
#define STGM_DELETEONRELEASE 0x04000000u

#define STGC_DEFAULT 0u
#define STGTY_STORAGE 1u
#define STGTY_STREAM 2u
#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u
#define STATFLAG_DEFAULT 0u
#define STATFLAG_NONAME 1u

// ---- Data transfer ------------------------------------------------------------------
typedef WORD CLIPFORMAT;
#define DVASPECT_CONTENT 1u
#define DVASPECT_THUMBNAIL 2u
#define DVASPECT_ICON 4u
#define DVASPECT_DOCPRINT 8u
#define TYMED_NULL 0u
#define TYMED_HGLOBAL 1u
#define TYMED_FILE 2u
#define TYMED_ISTREAM 4u
#define TYMED_ISTORAGE 8u
#define TYMED_GDI 16u
#define TYMED_MFPICT 32u
#define TYMED_ENHMF 64u
#define DATADIR_GET 1u
#define DATADIR_SET 2u
#define ADVF_NODATA 1u
#define ADVF_PRIMEFIRST 2u
#define ADVF_ONLYONCE 4u
// The desktop's list of dropped files: a global block of paths, each ended by a zero,
// the list ended by one more zero (Windows-1252).
#define CF_HDROP 15

struct DVTARGETDEVICE;
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

struct IUnknown;
struct IStream;
struct IStorage;
// One medium of a data transfer. Its handles are not a union here (they are typed);
// the one named by tymed is the one in use.
struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    HBITMAP hBitmap{};
    HMETAFILEPICT hMetaFilePict{};
    HGLOBAL hGlobal{};
    LPOLESTR lpszFileName = nullptr;
    IStream* pstm = nullptr;
    IStorage* pstg = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};
typedef STGMEDIUM* LPSTGMEDIUM;
void ReleaseStgMedium(STGMEDIUM* medium);

// ---- Interfaces -----------------------------------------------------------------------
// The identifiers; values are the well-known ones where a file or the registry carries
// them, our own otherwise.
extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;
extern const IID IID_ISequentialStream;
extern const IID IID_IStream;
extern const IID IID_IStorage;
extern const IID IID_ILockBytes;
extern const IID IID_IEnumSTATSTG;
extern const IID IID_IPersist;
extern const IID IID_IPersistStream;
extern const IID IID_IPersistStorage;
extern const IID IID_IPersistFile;
extern const IID IID_IMoniker;
extern const IID IID_IBindCtx;
extern const IID IID_IRunningObjectTable;
extern const IID IID_IDataObject;
extern const IID IID_IEnumFORMATETC;
extern const IID IID_IAdviseSink;
extern const IID IID_IAdviseSink2;
extern const IID IID_IOleAdviseHolder;
extern const IID IID_IDataAdviseHolder;
extern const IID IID_IOleObject;
extern const IID IID_IOleClientSite;
extern const IID IID_IOleContainer;
extern const IID IID_IOleItemContainer;
extern const IID IID_IOleLink;
extern const IID IID_IViewObject;
extern const IID IID_IViewObject2;
extern const IID IID_IRunnableObject;
extern const IID IID_IDropTarget;
extern const IID IID_IDropSource;
extern const IID IID_IOleUILinkContainer;
extern const CLSID CLSID_StaticMetafile;
extern const CLSID CLSID_StaticDib;
extern const CLSID CLSID_Package;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

struct STATSTG {
    LPOLESTR pwcsName;  // task memory; the caller frees it (CoTaskMemFree)
    DWORD type;
    ULARGE_INTEGER cbSize;
    DWORD grfMode;
    CLSID clsid;
};

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void* into, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* from, ULONG count, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;
};
typedef IStream* LPSTREAM;

struct IEnumSTATSTG : IUnknown {
    virtual HRESULT Next(ULONG count, STATSTG* into, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
};

struct IStorage : IUnknown {
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) = 0;
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** out) = 0;
    virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude, DWORD reserved,
                                IStorage** out) = 0;
    virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, void* snbExclude, IStorage* to) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** out) = 0;
    virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
    virtual HRESULT RenameElement(LPCOLESTR from, LPCOLESTR to) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};
typedef IStorage* LPSTORAGE;

// Bytes that a storage lives on (global memory here).
struct ILockBytes : IUnknown {
    virtual HRESULT ReadAt(ULARGE_INTEGER offset, void* into, ULONG count, ULONG* read) = 0;
    virtual HRESULT WriteAt(ULARGE_INTEGER offset, const void* from, ULONG count, ULONG* written) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* out) = 0;
};
struct IPersistStream : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};
struct IPersistStorage : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};
struct IPersistFile : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCOLESTR name, DWORD mode) = 0;
    virtual HRESULT Save(LPCOLESTR name, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(LPCOLESTR name) = 0;
    virtual HRESULT GetCurFile(LPOLESTR* name) = 0;
};

// ---- Monikers and the running object table ---------------------------------------------
struct IMoniker;
struct IRunningObjectTable;
struct IBindCtx : IUnknown {
    virtual HRESULT RegisterObjectBound(IUnknown* object) = 0;
    virtual HRESULT RevokeObjectBound(IUnknown* object) = 0;
    virtual HRESULT ReleaseBoundObjects() = 0;
    virtual HRESULT GetRunningObjectTable(IRunningObjectTable** out) = 0;
};
typedef IBindCtx* LPBC;

#define MKSYS_NONE 0u
#define MKSYS_GENERICCOMPOSITE 1u
#define MKSYS_FILEMONIKER 2u
#define MKSYS_ITEMMONIKER 4u

struct IMoniker : IPersistStream {
    // Binds: a file moniker loads the file into a new object of the class that the
    // registry gives its extension (IPersistFile::Load); an item moniker asks the
    // object its left part binds to (IOleItemContainer::GetObject). A running object
    // registered under the moniker is answered first.
    virtual HRESULT BindToObject(IBindCtx* bc, IMoniker* left, REFIID iid, void** out) = 0;
    virtual HRESULT ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** out) = 0;
    virtual HRESULT Enum(BOOL forward, void** out) = 0;  // E_NOTIMPL; see MonikerComponents
    virtual HRESULT IsEqual(IMoniker* other) = 0;
    virtual HRESULT IsRunning(IBindCtx* bc, IMoniker* left, IMoniker* newlyRunning) = 0;
    virtual HRESULT GetDisplayName(IBindCtx* bc, IMoniker* left, LPOLESTR* name) = 0;
    virtual HRESULT IsSystemMoniker(DWORD* kind) = 0;
};
typedef IMoniker* LPMONIKER;

struct IRunningObjectTable : IUnknown {
    virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
    virtual HRESULT Revoke(DWORD cookie) = 0;
    virtual HRESULT IsRunning(IMoniker* name) = 0;
    virtual HRESULT GetObject(IMoniker* name, IUnknown** out) = 0;
};

// ---- Data objects and advises -------------------------------------------------------
struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(ULONG count, FORMATETC* into, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
};
struct IAdviseSink;
struct IEnumSTATDATA;
struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;
};
typedef IDataObject* LPDATAOBJECT;

struct IAdviseSink : IUnknown {
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DWORD aspect, LONG index) = 0;
    virtual void OnRename(IMoniker* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};
struct IAdviseSink2 : IAdviseSink {
    virtual void OnLinkSrcChange(IMoniker* moniker) = 0;
};

struct IOleAdviseHolder : IUnknown {
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    virtual HRESULT SendOnRename(IMoniker* moniker) = 0;
    virtual HRESULT SendOnSave() = 0;
    virtual HRESULT SendOnClose() = 0;
};
struct IDataAdviseHolder : IUnknown {
    virtual HRESULT Advise(IDataObject* data, FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    virtual HRESULT SendOnDataChange(IDataObject* data, DWORD reserved, DWORD flags) = 0;
};

// ---- Embedded and linked objects ------------------------------------------------------
#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_OPEN (-2)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLECLOSE_SAVEIFDIRTY 0u
#define OLECLOSE_NOSAVE 1u
#define OLECLOSE_PROMPTSAVE 2u
#define OLEGETMONIKER_ONLYIFTHERE 1u
#define OLEGETMONIKER_FORCEASSIGN 2u
#define OLEWHICHMK_CONTAINER 1u
#define OLEWHICHMK_OBJREL 2u
#define OLEWHICHMK_OBJFULL 3u
#define USERCLASSTYPE_FULL 1u
#define USERCLASSTYPE_SHORT 2u
#define USERCLASSTYPE_APPNAME 3u
#define OLEMISC_RECOMPOSEONRESIZE 0x1u
#define OLEMISC_ONLYICONIC 0x2u
#define OLEMISC_CANTLINKINSIDE 0x10u
#define OLEMISC_ALWAYSRUN 0x800u
#define OLERENDER_NONE 0u
#define OLERENDER_DRAW 1u
#define OLERENDER_FORMAT 2u
#define OLEUPDATE_ALWAYS 1u
#define OLEUPDATE_ONCALL 3u
#define OLELINKBIND_EVENIFCLASSDIFF 1u

struct IOleClientSite;
struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** out) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** out) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** out) = 0;
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                           const RECT* rect) = 0;
    virtual HRESULT EnumVerbs(void** out) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* out) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* out) = 0;  // task memory
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;  // 0.01 mm
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(void* palette) = 0;
};
typedef IOleObject* LPOLEOBJECT;

struct IOleContainer;
struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** out) = 0;
    virtual HRESULT GetContainer(IOleContainer** out) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};
typedef IOleClientSite* LPOLECLIENTSITE;

struct IParseDisplayName : IUnknown {
    virtual HRESULT ParseDisplayName(IBindCtx* bc, LPOLESTR name, ULONG* eaten, IMoniker** out) = 0;
};
struct IOleContainer : IParseDisplayName {
    virtual HRESULT EnumObjects(DWORD flags, void** out) = 0;
    virtual HRESULT LockContainer(BOOL lock) = 0;
};
#define BINDSPEED_INDEFINITE 1u
struct IOleItemContainer : IOleContainer {
    virtual HRESULT GetObject(LPOLESTR item, DWORD speed, IBindCtx* bc, REFIID iid, void** out) = 0;
    virtual HRESULT GetObjectStorage(LPOLESTR item, IBindCtx* bc, REFIID iid, void** out) = 0;
    virtual HRESULT IsRunning(LPOLESTR item) = 0;
};

struct IOleLink : IUnknown {
    virtual HRESULT SetUpdateOptions(DWORD option) = 0;
    virtual HRESULT GetUpdateOptions(DWORD* option) = 0;
    virtual HRESULT SetSourceMoniker(IMoniker* moniker, REFCLSID clsid) = 0;
    virtual HRESULT GetSourceMoniker(IMoniker** out) = 0;
    virtual HRESULT SetSourceDisplayName(LPCOLESTR name) = 0;
    virtual HRESULT GetSourceDisplayName(LPOLESTR* out) = 0;  // task memory
    virtual HRESULT BindToSource(DWORD flags, IBindCtx* bc) = 0;
    virtual HRESULT BindIfRunning() = 0;
    virtual HRESULT GetBoundSource(IUnknown** out) = 0;
    virtual HRESULT UnbindSource() = 0;
    virtual HRESULT Update(IBindCtx* bc) = 0;
};

struct IViewObject : IUnknown {
    // Draws the aspect into dc over bounds (device units of dc).
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc, HDC dc,
                         LPCRECTL bounds, LPCRECTL wBounds, void* cont, ULONG_PTR contArg) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
};
struct IViewObject2 : IViewObject {
    virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) = 0;  // 0.01 mm
};

struct IRunnableObject : IUnknown {
    virtual HRESULT GetRunningClass(CLSID* out) = 0;
    virtual HRESULT Run(IBindCtx* bc) = 0;
    virtual BOOL IsRunning() = 0;
    virtual HRESULT LockRunning(BOOL lock, BOOL lastUnlockCloses) = 0;
    virtual HRESULT SetContainedObject(BOOL contained) = 0;
};

// ---- Drag and drop --------------------------------------------------------------------
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
};
struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(BOOL escape, DWORD keys) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// ---- Memory ----------------------------------------------------------------------------
void* CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(void* block);  // also the folder browser's (malloc)

// ---- The runtime: start, classes, objects -------------------------------------------------
#define CLSCTX_INPROC_SERVER 1u
#define CLSCTX_LOCAL_SERVER 4u
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)
#define REGCLS_SINGLEUSE 0u
#define REGCLS_MULTIPLEUSE 1u

HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// A class factory served by this process for clsid, found by CoGetClassObject and
// CoCreateInstance. A class that no factory serves is REGDB_E_CLASSNOTREG.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL lastUnlockReleases);

// Class identifiers and their registry text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
int StringFromGUID2(REFGUID guid, LPOLESTR into, int chars);  // characters with the zero, 0 when short
std::string kr_guid_text(REFGUID guid);                           // the 38-character braced form
bool kr_guid_parse(const char* text, GUID* out);                 // braced form only
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
// HKEY_CLASSES_ROOT\<progid>\CLSID and CLSID\{..}\ProgID in the program's registry file.
HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out);  // task memory

// ---- Wide text ------------------------------------------------------------------------
// The runtime's texts are UTF-16; the system's are Windows-1252.
std::u16string kr_wide(const char* text);  // Windows-1252 to UTF-16
std::string kr_narrow(LPCOLESTR text);     // UTF-16 to Windows-1252 ('?' for what it cannot spell)
LPOLESTR kr_wide_task(const char* text);   // a copy in task memory
size_t kr_wide_length(LPCOLESTR text);

// ---- Storages ---------------------------------------------------------------------------
// Compound files: a file name is a path of the platform (drive letters mapped); null for
// StgCreateDocfile makes a temporary file in the per-user temporary folder (it always goes
// with STGM_DELETEONRELEASE here: it is never kept).
HRESULT StgCreateDocfile(LPCOLESTR name, DWORD mode, DWORD reserved, IStorage** out);
HRESULT StgOpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude, DWORD reserved, IStorage** out);
HRESULT StgIsStorageFile(LPCOLESTR name);
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* bytes, DWORD mode, DWORD reserved, IStorage** out);
HRESULT StgOpenStorageOnILockBytes(ILockBytes* bytes, IStorage* priority, DWORD mode, void* exclude, DWORD reserved,
                                   IStorage** out);
HRESULT StgIsStorageILockBytes(ILockBytes* bytes);
// Lock bytes and streams on a global memory block (a new one when memory is null).
HRESULT CreateILockBytesOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, ILockBytes** out);
HRESULT GetHGlobalFromILockBytes(ILockBytes* bytes, HGLOBAL* out);
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** out);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out);

HRESULT WriteClassStg(IStorage* storage, REFCLSID clsid);
HRESULT ReadClassStg(IStorage* storage, CLSID* out);
HRESULT WriteClassStm(IStream* stream, REFCLSID clsid);
HRESULT ReadClassStm(IStream* stream, CLSID* out);
// The stream "\1CompObj": the object's clipboard format and user type.
HRESULT WriteFmtUserTypeStg(IStorage* storage, CLIPFORMAT format, LPCOLESTR userType);
HRESULT ReadFmtUserTypeStg(IStorage* storage, CLIPFORMAT* format, LPOLESTR* userType);  // task memory

// Compound-file bytes of a whole storage tree, for the callers that keep them in their
// own files (the drawing's aux data): the bytes of a storage, and a storage over bytes.
HRESULT kr_storage_to_bytes(IStorage* storage, std::string* bytes);
HRESULT kr_storage_to_bytes(IStorage* storage, std::vector<uint8_t>* bytes);
HRESULT kr_storage_from_bytes(const void* bytes, size_t count, IStorage** out);
// A storage over the `count` bytes of an open file from `offset` (an embedded object in
// the drawing's aux work file). They are copied into a private file of the process (by
// the system, file to file), and the storage keeps its large streams where they lie
// there: none of them is read into memory. STG_E_MEDIUMFULL, nothing read, when no
// private file can be had (the caller then reads the bytes into memory itself).
HRESULT kr_storage_from_file(HANDLE file, int64_t offset, uint64_t count, IStorage** out);
// S_OK when the storage, as it stands, writes back exactly the bytes kr_storage_from_file
// read it from (one this program saved, unchanged since), S_FALSE when not; a large
// stream still where it was read from is not read again to tell.
HRESULT kr_storage_as_read(IStorage* storage);
// The bytes a storage of the runtime's own keeps in memory (its streams' contents, not
// those in private files): what a storage holding a large file costs the process.
uint64_t kr_storage_memory_bytes(IStorage* storage);
namespace kr {
class PrivateFile;
}
// Where a storage's compound file goes, first byte to last: its whole size is told before
// any byte, so a caller can write a count ahead of the bytes or refuse a file too large.
struct kr_storage_sink {
    virtual ~kr_storage_sink() = default;
    virtual bool start(uint64_t size) = 0;
    virtual bool put(const void* data, size_t count) = 0;
    // Bytes that lie in a private file (a large stream's): by default read a piece at a
    // time and put, so that they are never gathered in memory.
    virtual bool put_from(const kr::PrivateFile& file, uint64_t offset, uint64_t count);
};
// The compound file of a storage written into a sink in one pass, never held whole in
// memory (a storage of the runtime's own is written from its tree); the bytes are those
// kr_storage_to_bytes gives. A status other than S_OK when it cannot be written.
HRESULT kr_storage_write(IStorage* storage, kr_storage_sink& sink);
// The length of that compound file, worked out without writing it; E_NOTIMPL for a
// storage that is not the runtime's own.
HRESULT kr_storage_size(IStorage* storage, uint64_t* size);
// Writes a picture into an object's storage as the presentation the object handler loads
// and draws ("\2OlePres000"), so an object made from the storage shows it before it runs.
HRESULT kr_picture_write(IStorage* storage, HMETAFILEPICT picture);

// ---- Monikers ---------------------------------------------------------------------------
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** out);
HRESULT CreateFileMoniker(LPCOLESTR path, IMoniker** out);
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out);
HRESULT CreateGenericComposite(IMoniker* left, IMoniker* right, IMoniker** out);
// "path" or "path!item": a file moniker, composed with an item moniker after '!'.
HRESULT MkParseDisplayName(IBindCtx* bc, LPCOLESTR name, ULONG* eaten, IMoniker** out);
HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** out);
// The parts of a moniker (one for a simple one), each AddRef'ed, left to right.
HRESULT kr_moniker_components(IMoniker* moniker, IMoniker** first, IMoniker** rest);

// ---- Advise holders -------------------------------------------------------------------
HRESULT CreateOleAdviseHolder(IOleAdviseHolder** out);
HRESULT CreateDataAdviseHolder(IDataAdviseHolder** out);

// ---- Objects: creation, persistence, drawing ------------------------------------------
// An object made here in the container's process is the runtime's object handler: it
// keeps the object's presentation (a metafile picture and its extent, saved in the
// storage as "\2OlePres000") and its class, and reaches the object's server (a class
// factory registered in this process) only while it runs. Without a server it still
// loads, saves and draws.
HRESULT OleCreate(REFCLSID clsid, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                  IStorage* storage, void** out);
HRESULT OleCreateFromFile(REFCLSID clsid, LPCOLESTR file, REFIID iid, DWORD render, FORMATETC* format,
                          IOleClientSite* site, IStorage* storage, void** out);
HRESULT OleCreateFromData(IDataObject* data, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                          IStorage* storage, void** out);
HRESULT OleCreateLinkToFile(LPCOLESTR file, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                            IStorage* storage, void** out);
HRESULT OleCreateLinkFromData(IDataObject* data, REFIID iid, DWORD render, FORMATETC* format,
                              IOleClientSite* site, IStorage* storage, void** out);
HRESULT OleCreateStaticFromData(IDataObject* data, REFIID iid, DWORD render, FORMATETC* format,
                                IOleClientSite* site, IStorage* storage, void** out);
HRESULT OleQueryCreateFromData(IDataObject* data);  // S_OK when an object can be made
HRESULT OleQueryLinkFromData(IDataObject* data);
HRESULT OleSave(IPersistStorage* object, IStorage* storage, BOOL sameAsLoad);
HRESULT OleLoad(IStorage* storage, REFIID iid, IOleClientSite* site, void** out);
HRESULT OleSaveToStream(IPersistStream* object, IStream* stream);
HRESULT OleLoadFromStream(IStream* stream, REFIID iid, void** out);
HRESULT OleRun(IUnknown* object);
BOOL OleIsRunning(IOleObject* object);
HRESULT OleSetContainedObject(IUnknown* object, BOOL contained);
HRESULT OleDraw(IUnknown* object, DWORD aspect, HDC dc, const RECT* bounds);
// An object stream of the old form (OLE 1), read through the caller's Get: each call
// hands over up to `count` bytes and answers how many it gave.
struct OLESTREAM;
struct OLESTREAMVTBL {
    DWORD (*Get)(OLESTREAM* stream, void* into, DWORD count);
    DWORD (*Put)(OLESTREAM* stream, const void* from, DWORD count);
};
struct OLESTREAM {
    const OLESTREAMVTBL* lpstbl;
};
#define CONVERT10_E_OLESTREAM_GET KR_HR(0x800401C0)
#define CONVERT10_E_OLESTREAM_FMT KR_HR(0x800401C2)
// Reads one old-form object from the stream (exactly its bytes, nothing after them) into
// `storage`: its class (the registry's for its class name), its native data whole in
// "\1Ole10Native" (u32 size, the bytes), its class name in "\1CompObj", its picture (a
// metafile presentation) as the object handler keeps pictures, any other presentation
// whole in "\1Ole10Pres", and a link's source (topic, "!" and item when there is one).
// CONVERT10_E_OLESTREAM_GET when the stream ends early, CONVERT10_E_OLESTREAM_FMT when
// its bytes are no such object; `storage` is then left as it was.
HRESULT OleConvertOLESTREAMToIStorage(OLESTREAM* stream, IStorage* storage, const DVTARGETDEVICE* device);

// ---- Clipboard and drag and drop --------------------------------------------------------
HRESULT OleSetClipboard(IDataObject* data);  // null empties the clipboard
HRESULT OleGetClipboard(IDataObject** out);
HRESULT OleFlushClipboard();
HRESULT OleIsCurrentClipboard(IDataObject* data);
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);
// The window layer's file drop: offers the paths (CF_HDROP) to the drop target registered
// on the window (or its nearest ancestor) through DragEnter and Drop, in screen points.
// The effect the target chose; DROPEFFECT_NONE when no target took it.
DWORD kr_ole_drop_files(HWND window, POINT screen, const std::string* paths, size_t count, DWORD keys);
// Whether the window or the nearest parent it is a child of has a drop target.
bool kr_ole_drop_registered(HWND window);
// A data object that serves formats handed to it with SetData (the clipboard's
// data transfer object and the drop's): made empty.
HRESULT kr_data_cache_create(IDataObject** out);

// ---- Small helpers for objects made by hand -------------------------------------------
// Counts a reference of an object made by hand: AddRef raises it, Release lowers it and
// deletes the object at zero.
template <typename Base>
struct kr_com_object : Base {
    ULONG refs = 0;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    virtual ~kr_com_object() = default;
};

// Releases a pointer on scope exit.
template <typename T>
struct kr_com_ptr {
    T* p = nullptr;
    kr_com_ptr() = default;
    explicit kr_com_ptr(T* take) : p(take) {}
    kr_com_ptr(const kr_com_ptr&) = delete;
    kr_com_ptr& operator=(const kr_com_ptr&) = delete;
    ~kr_com_ptr() { reset(); }
    void reset(T* take = nullptr) {
        if (p != nullptr) p->Release();
        p = take;
    }
    T* operator->() const { return p; }
    T** out() {
        reset();
        return &p;
    }
    void** out_void() { return reinterpret_cast<void**>(out()); }
    T* get() const { return p; }
    T* detach() {
        T* t = p;
        p = nullptr;
        return t;
    }
    explicit operator bool() const { return p != nullptr; }
};
