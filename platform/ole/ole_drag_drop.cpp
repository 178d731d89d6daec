// Drag and drop: the drop targets registered on windows, the drag a source runs, and the
// files the desktop drops on a window. A target is found on the window under the pointer
// or the nearest of its parents that has one, as the desktop finds it.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ole_internal.h"

namespace {

std::map<uint32_t, IDropTarget*>& targets() {
    static std::map<uint32_t, IDropTarget*> t;
    return t;
}

// The window's own target, or its nearest parent's (a child window only: a popup's owner
// is not where its drops go).
IDropTarget* target_at(HWND window, HWND* found) {
    for (HWND w = window; w && IsWindow(w);) {
        auto it = targets().find(w.v);
        if (it != targets().end()) {
            if (found != nullptr) *found = w;
            return it->second;
        }
        if ((GetWindowLong(w, GWL_STYLE) & WS_CHILD) == 0) break;
        w = GetParent(w);
    }
    return nullptr;
}

// The keys and buttons of a mouse message's wParam, with Alt from the key state.
DWORD keys_now() {
    DWORD keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    return keys;
}

// The paths as a file drop offers them: each ended by a zero, the list by one more.
HGLOBAL drop_block(const std::string* paths, size_t count) {
    std::string list;
    for (size_t i = 0; i < count; ++i)
        if (!paths[i].empty()) list += paths[i] + '\0';
    list += '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, list.size());
    void* into = block ? GlobalLock(block) : nullptr;
    if (into == nullptr) {
        if (block) GlobalFree(block);
        return HGLOBAL();
    }
    std::memcpy(into, list.data(), list.size());
    GlobalUnlock(block);
    return block;
}

}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
    if (target == nullptr) return E_INVALIDARG;
    if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
    // A window that was destroyed without revoking leaves its entry: a new window on the
    // same handle must not find the old target.
    for (auto it = targets().begin(); it != targets().end();) {
        if (!IsWindow(HWND(it->first))) {
            it->second->Release();
            it = targets().erase(it);
        } else {
            ++it;
        }
    }
    if (targets().count(window.v) != 0) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    targets()[window.v] = target;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
    auto it = targets().find(window.v);
    if (it == targets().end()) return DRAGDROP_E_NOTREGISTERED;
    IDropTarget* target = it->second;
    targets().erase(it);
    target->Release();
    return S_OK;
}

bool kr_ole_drop_registered(HWND window) { return target_at(window, nullptr) != nullptr; }

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
    if (effect != nullptr) *effect = DROPEFFECT_NONE;
    if (data == nullptr || source == nullptr || effect == nullptr) return E_INVALIDARG;
    POINT at{0, 0};
    GetCursorPos(&at);
    DWORD keys = keys_now();
    bool escape = false;
    IDropTarget* over = nullptr;  // the target the pointer is over, held while it is
    DWORD shown = DROPEFFECT_NONE;
    auto enter = [&](IDropTarget* target) {
        over = target;
        shown = DROPEFFECT_NONE;
        if (over == nullptr) return;
        over->AddRef();
        shown = allowed;
        if (FAILED(over->DragEnter(data, keys, POINTL{at.x, at.y}, &shown))) shown = DROPEFFECT_NONE;
        shown &= allowed;
    };
    auto leave = [&]() {
        if (over == nullptr) return;
        over->DragLeave();
        over->Release();
        over = nullptr;
        shown = DROPEFFECT_NONE;
    };
    enter(target_at(WindowFromPoint(at), nullptr));
    for (;;) {
        const HRESULT go = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (go == DRAGDROP_S_DROP) {
            if (over == nullptr || shown == DROPEFFECT_NONE) {
                leave();
                return DRAGDROP_S_CANCEL;
            }
            DWORD done = shown;
            const HRESULT hr = over->Drop(data, keys, POINTL{at.x, at.y}, &done);
            over->Release();
            over = nullptr;
            if (FAILED(hr)) return hr;
            *effect = done & allowed;
            return DRAGDROP_S_DROP;
        }
        if (go != S_OK) {
            leave();
            return go == DRAGDROP_S_CANCEL ? DRAGDROP_S_CANCEL : go;
        }
        source->GiveFeedback(shown);
        // The next input the user (or the script) gives; the drag keeps the mouse to itself.
        MSG msg{};
        if (!GetMessage(&msg, HWND(), 0, 0)) {
            leave();
            PostQuitMessage(static_cast<int>(msg.wParam));
            return DRAGDROP_S_CANCEL;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            keys = static_cast<DWORD>(msg.wParam) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
            if (msg.message != WM_MOUSEMOVE) continue;  // a button: the source decides with the keys
            at = msg.pt;
            IDropTarget* now = target_at(WindowFromPoint(at), nullptr);
            if (now != over) {
                leave();
                enter(now);
            } else if (over != nullptr) {
                shown = allowed;
                if (FAILED(over->DragOver(keys, POINTL{at.x, at.y}, &shown))) shown = DROPEFFECT_NONE;
                shown &= allowed;
            }
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape = true;
            keys = (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | (keys_now() & (MK_SHIFT | MK_CONTROL));
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

DWORD kr_ole_drop_files(HWND window, POINT screen, const std::string* paths, size_t count, DWORD keys) {
    IDropTarget* target = target_at(window, nullptr);
    if (target == nullptr || paths == nullptr || count == 0) return DROPEFFECT_NONE;
    kr_com_ptr<IDataObject> data;
    if (FAILED(kr_data_cache_make(false, data.out()))) return DROPEFFECT_NONE;
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = drop_block(paths, count);
    if (!m.hGlobal || FAILED(data->SetData(&f, &m, TRUE))) {
        ReleaseStgMedium(&m);
        return DROPEFFECT_NONE;
    }
    target->AddRef();
    const POINTL at{screen.x, screen.y};
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    if (FAILED(target->DragEnter(data.get(), keys, at, &effect))) effect = DROPEFFECT_NONE;
    // The files have been dropped already: the target always gets the drop, so that it
    // can say why it refuses what it cannot take.
    DWORD done = effect;
    if (FAILED(target->Drop(data.get(), keys, at, &done))) done = DROPEFFECT_NONE;
    target->Release();
    return done;
}
