// Parts of the runtime that wait for their callers: each refuses with a status the
// caller already handles.
#include "ole_internal.h"
#include "win/oledlg.h"

// Old-style object streams have no reader here; the caller keeps the bytes.
HRESULT OleConvertOLESTREAMToIStorage(OLESTREAM*, IStorage*, const DVTARGETDEVICE*) { return E_NOTIMPL; }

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
// least form: link values of the links dialogs
DWORD kr_ole_link_value(IUnknown*) { return 0; }
// least form: link values of the links dialogs
IUnknown* kr_ole_link_object(DWORD) { return nullptr; }
