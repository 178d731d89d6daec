// Parts of the runtime that wait for their callers: each refuses with a status the
// caller already handles.
#include "ole_internal.h"
#include "win/oledlg.h"

// Old-style object streams have no reader here; the caller keeps the bytes.
HRESULT OleConvertOLESTREAMToIStorage(OLESTREAM*, IStorage*, const DVTARGETDEVICE*) { return E_NOTIMPL; }
