// Parts of the runtime that wait for their callers: each refuses with a status the
// caller already handles.
#include "ole_internal.h"
#include "win/oledlg.h"

// least form: class names from the registry file
HRESULT CLSIDFromProgID(LPCOLESTR, CLSID* out) {
    if (out != nullptr) *out = GUID_NULL;
    return CO_E_CLASSSTRING;
}
// least form: class names from the registry file
HRESULT ProgIDFromCLSID(REFCLSID, LPOLESTR* out) {
    if (out != nullptr) *out = nullptr;
    return REGDB_E_CLASSNOTREG;
}
// least form: bind contexts
HRESULT CreateBindCtx(DWORD, IBindCtx** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: file monikers
HRESULT CreateFileMoniker(LPCOLESTR, IMoniker** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: item monikers
HRESULT CreateItemMoniker(LPCOLESTR, LPCOLESTR, IMoniker** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: composite monikers
HRESULT CreateGenericComposite(IMoniker*, IMoniker*, IMoniker** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: display names parsed into monikers
HRESULT MkParseDisplayName(IBindCtx*, LPCOLESTR, ULONG* eaten, IMoniker** out) {
    if (eaten != nullptr) *eaten = 0;
    if (out != nullptr) *out = nullptr;
    return MK_E_SYNTAX;
}
// least form: the running object table
HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: parts of composite monikers
HRESULT kr_moniker_components(IMoniker*, IMoniker** first, IMoniker** rest) {
    if (first != nullptr) *first = nullptr;
    if (rest != nullptr) *rest = nullptr;
    return E_NOTIMPL;
}
// least form: advise holders
HRESULT CreateOleAdviseHolder(IOleAdviseHolder** out) {
    if (out != nullptr) *out = nullptr;
    return E_OUTOFMEMORY;
}
// least form: advise holders
HRESULT CreateDataAdviseHolder(IDataAdviseHolder** out) {
    if (out != nullptr) *out = nullptr;
    return E_OUTOFMEMORY;
}
// least form: the object handler
HRESULT OleCreate(REFCLSID, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleCreateFromFile(REFCLSID, LPCOLESTR, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleCreateFromData(IDataObject*, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleCreateLinkToFile(LPCOLESTR, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleCreateLinkFromData(IDataObject*, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleCreateStaticFromData(IDataObject*, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleQueryCreateFromData(IDataObject*) { return S_FALSE; }
// least form: the object handler
HRESULT OleQueryLinkFromData(IDataObject*) { return S_FALSE; }
// least form: the object handler
HRESULT OleLoad(IStorage*, REFIID, IOleClientSite*, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the object handler
HRESULT OleDraw(IUnknown*, DWORD, HDC, const RECT*) { return E_NOTIMPL; }

// Old-style object streams have no reader here; the caller keeps the bytes.
HRESULT OleConvertOLESTREAMToIStorage(OLESTREAM*, IStorage*, const DVTARGETDEVICE*) { return E_NOTIMPL; }

// least form: the embedding clipboard
HRESULT OleSetClipboard(IDataObject*) { return E_NOTIMPL; }
// least form: the embedding clipboard
HRESULT OleGetClipboard(IDataObject** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}
// least form: the embedding clipboard
HRESULT OleFlushClipboard() { return E_NOTIMPL; }
// least form: the embedding clipboard
HRESULT OleIsCurrentClipboard(IDataObject*) { return S_FALSE; }
// least form: drop targets on windows
HRESULT RegisterDragDrop(HWND, IDropTarget*) { return E_NOTIMPL; }
// least form: drop targets on windows
HRESULT RevokeDragDrop(HWND) { return DRAGDROP_E_NOTREGISTERED; }
// least form: drag and drop
HRESULT DoDragDrop(IDataObject*, IDropSource*, DWORD, DWORD* effect) {
    if (effect != nullptr) *effect = DROPEFFECT_NONE;
    return E_NOTIMPL;
}
// least form: file drops on windows
DWORD kr_ole_drop_files(HWND, POINT, const std::string*, size_t, DWORD) { return DROPEFFECT_NONE; }
// least form: the data transfer object
HRESULT kr_data_cache_create(IDataObject** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
}

// least form: the Insert Object dialog
UINT OleUIInsertObject(OLEUIINSERTOBJECT*) { return OLEUI_CANCEL; }
// least form: the Paste Special dialog
UINT OleUIPasteSpecial(OLEUIPASTESPECIAL*) { return OLEUI_CANCEL; }
// least form: the Edit Links dialog
UINT OleUIEditLinks(OLEUIEDITLINKS*) { return OLEUI_CANCEL; }
// least form: the Update Links dialog
BOOL OleUIUpdateLinks(IOleUILinkContainer*, HWND, LPSTR, int) { return FALSE; }
// least form: the Convert dialog
UINT OleUIConvert(OLEUICONVERT*) { return OLEUI_CANCEL; }
// least form: the runtime's prompts
UINT OleUIPromptUser(int, HWND, ...) { return OLEUI_CANCEL; }
// least form: link values of the links dialogs
DWORD kr_ole_link_value(IUnknown*) { return 0; }
// least form: link values of the links dialogs
IUnknown* kr_ole_link_object(DWORD) { return nullptr; }
