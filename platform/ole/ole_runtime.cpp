// The runtime's start and end, the class factories this process serves, media and
// the persistence helpers over them.
#include <vector>

#include "ole_internal.h"

namespace {

struct class_entry {
    CLSID clsid;
    IUnknown* factory;
    DWORD cookie;
};

struct runtime_state {
    int starts = 0;
    DWORD next_cookie = 1;
    std::vector<class_entry> classes;
};

runtime_state& rt() {
    static runtime_state state;
    return state;
}

}  // namespace

HRESULT OleInitialize(void*) {
    ++rt().starts;
    return rt().starts == 1 ? S_OK : S_FALSE;
}

void OleUninitialize() {
    if (rt().starts > 0) --rt().starts;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
    if (factory == nullptr || cookie == nullptr) return E_INVALIDARG;
    factory->AddRef();
    *cookie = rt().next_cookie++;
    rt().classes.push_back({clsid, factory, *cookie});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    auto& list = rt().classes;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->cookie != cookie) continue;
        IUnknown* factory = it->factory;
        list.erase(it);
        factory->Release();
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The latest registration of a class wins, as a server started later would.
    const auto& list = rt().classes;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->clsid == clsid) return it->factory->QueryInterface(iid, out);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    kr_com_ptr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.out_void());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(outer, iid, out);
}

HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL) {
    if (object == nullptr) return E_INVALIDARG;
    if (lock) object->AddRef();
    else object->Release();
    return S_OK;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) return;
    if (medium->pUnkForRelease != nullptr) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
            case TYMED_HGLOBAL:
                if (medium->hGlobal) GlobalFree(medium->hGlobal);
                break;
            case TYMED_MFPICT:
                if (medium->hMetaFilePict) {
                    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(medium->hMetaFilePict));
                    if (pict != nullptr) {
                        if (pict->hMF) DeleteMetaFile(pict->hMF);
                        GlobalUnlock(medium->hMetaFilePict);
                    }
                    GlobalFree(medium->hMetaFilePict);
                }
                break;
            case TYMED_GDI:
                if (medium->hBitmap) DeleteObject(medium->hBitmap);
                break;
            case TYMED_FILE: CoTaskMemFree(medium->lpszFileName); break;
            default: break;
        }
        if (medium->pstm != nullptr) medium->pstm->Release();
        if (medium->pstg != nullptr) medium->pstg->Release();
    }
    *medium = STGMEDIUM{};
}

HRESULT OleSave(IPersistStorage* object, IStorage* storage, BOOL sameAsLoad) {
    if (object == nullptr || storage == nullptr) return E_INVALIDARG;
    CLSID clsid = GUID_NULL;
    HRESULT hr = object->GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = WriteClassStg(storage, clsid);
    if (SUCCEEDED(hr)) hr = object->Save(storage, sameAsLoad);
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    return hr;
}

HRESULT OleSaveToStream(IPersistStream* object, IStream* stream) {
    if (stream == nullptr) return E_INVALIDARG;
    if (object == nullptr) return WriteClassStm(stream, GUID_NULL);
    CLSID clsid = GUID_NULL;
    HRESULT hr = object->GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = WriteClassStm(stream, clsid);
    if (SUCCEEDED(hr)) hr = object->Save(stream, TRUE);
    return hr;
}

HRESULT OleLoadFromStream(IStream* stream, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    CLSID clsid = GUID_NULL;
    HRESULT hr = ReadClassStm(stream, &clsid);
    if (FAILED(hr)) return hr;
    kr_com_ptr<IPersistStream> object;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IPersistStream, object.out_void());
    if (FAILED(hr)) return hr;
    hr = object->Load(stream);
    if (FAILED(hr)) return hr;
    return object->QueryInterface(iid, out);
}

HRESULT OleRun(IUnknown* object) {
    if (object == nullptr) return E_INVALIDARG;
    kr_com_ptr<IRunnableObject> runnable;
    if (FAILED(object->QueryInterface(IID_IRunnableObject, runnable.out_void()))) return S_OK;
    return runnable->Run(nullptr);
}

BOOL OleIsRunning(IOleObject* object) {
    if (object == nullptr) return FALSE;
    kr_com_ptr<IRunnableObject> runnable;
    if (FAILED(object->QueryInterface(IID_IRunnableObject, runnable.out_void()))) return TRUE;
    return runnable->IsRunning();
}

HRESULT OleSetContainedObject(IUnknown* object, BOOL contained) {
    if (object == nullptr) return E_INVALIDARG;
    kr_com_ptr<IRunnableObject> runnable;
    if (FAILED(object->QueryInterface(IID_IRunnableObject, runnable.out_void()))) return S_OK;
    return runnable->SetContainedObject(contained);
}
