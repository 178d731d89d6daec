// The drop target object registered on every drawing window: files the desktop drops on a
// drawing become objects there (a package, or for a drawing an embedded or linked one).
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "display/view_map.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/ole_container.h"
#include "ole/ole_create.h"
#include "ole/ole_drop_target.h"
#include "ole/ole_server_document.h"
#include "ole/ole_startup.h"
#include "win/ole.h"

namespace {

// The paths a data object offers as dropped files (empty when it offers none).
std::vector<std::string> dropped_paths(IDataObject* data) {
    // Reads the block from its first byte as narrow strings, each closed by a NUL, until an empty
    // string or the end of the block. The seven bytes "/a", NUL, "/b", NUL, NUL give two paths:
    // the first ends at 2, the second runs from 3 to 5, and the NUL at 6 stops the loop.
    std::vector<std::string> paths;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    if (data == nullptr || FAILED(data->GetData(&format, &medium))) return paths;
    // Both loops are bounded by the block's size, so a list without its closing NULs is not read
    // past its end.
    const SIZE_T size = GlobalSize(medium.hGlobal);
    const auto* text = static_cast<const char*>(GlobalLock(medium.hGlobal));
    if (text != nullptr) {
        for (SIZE_T at = 0; at < size && text[at] != '\0';) {
            SIZE_T end = at;
            while (end < size && text[end] != '\0') ++end;
            paths.emplace_back(text + at, end - at);
            at = end + 1;
        }
        GlobalUnlock(medium.hGlobal);
    }
    // After a successful GetData the medium is ours to release, even when the lock failed and no
    // path was read.
    ReleaseStgMedium(&medium);
    return paths;
}

// A drag is accepted or refused once, in DragEnter, and a non-null `kept` carries that answer to
// DragOver and Drop. The link answer is remembered beside it, while effect and kind are worked out
// afresh from the keys at each step. DragLeave and an accepted Drop end by calling forget, which
// gives the reference back.
struct drop_target : IDropTarget {
    ULONG refs = 1;
    IDataObject* kept = nullptr;
    bool link_possible = false;
    int16_t kind = kOleFromData;

    void forget() {
        if (kept != nullptr) kept->Release();
        kept = nullptr;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDropTarget && iid != IID_KrContainerObject) return E_NOINTERFACE;
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // The count stops at 1, because the one target is a static object and must not be destroyed
    // through its count.
    ULONG Release() override { return refs > 1 ? --refs : refs; }

    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        // Gives back whatever an earlier drag left held, before `kept` can be set again.
        forget();
        *effect = DROPEFFECT_NONE;
        // Returning before `kept` is set refuses the whole drag: DragOver then shows no effect and
        // Drop fails, even if the 3D mode ends meanwhile.
        if (app->mode_3d || data == nullptr) return S_OK;
        // Only data an object can be made from: the drop makes one, and nothing else.
        if (OleQueryCreateFromData(data) != S_OK) return S_OK;
        // Asked once per drag, since DragOver runs for each mouse move and needs only the answer.
        link_possible = OleQueryLinkFromData(data) == S_OK;
        ole_drop_key_rule(keys, link_possible, effect, &kind);
        kept = data;
        kept->AddRef();
        return S_OK;
    }
    HRESULT DragOver(DWORD keys, POINTL, DWORD* effect) override {
        if (app->mode_3d || kept == nullptr)
            *effect = DROPEFFECT_NONE;
        else
            ole_drop_key_rule(keys, link_possible, effect, &kind);
        return S_OK;
    }
    HRESULT DragLeave() override {
        forget();
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
        if (kept == nullptr) {
            // Refused at DragEnter: a dropped folder or pipe is said why.
            for (const std::string& path : dropped_paths(data)) {
                // Only the first refused path is reported. If all the paths are plain files, or
                // there are none, the drop fails without a box.
                if (const int32_t refusal = ole_drop_path_refusal(path)) {
                    const std::string text = std::string(get_string(refusal)) + "\n" + path;
                    error_box(text.c_str());
                    break;
                }
            }
            *effect = DROPEFFECT_NONE;
            return E_FAIL;
        }
        // The keys may have changed since the last DragOver, so the rule is applied to those held
        // at the drop. With Ctrl and Shift down and a link possible it gives effect 4 and kind 7,
        // which is kOleLinkFromData.
        ole_drop_key_rule(keys, link_possible, effect, &kind);
        // Every dropped path must be a plain file, before anything is made.
        for (const std::string& path : dropped_paths(data)) {
            if (const int32_t refusal = ole_drop_path_refusal(path)) {
                const std::string text = std::string(get_string(refusal)) + "\n" + path;
                error_box(text.c_str());
                forget();
                *effect = DROPEFFECT_NONE;
                return E_FAIL;
            }
        }
        // The data object makes a single object, however many paths it lists.
        const int16_t placed = ole_drop_create(data, point.x, point.y, kind);
        forget();
        if (placed == 1) return S_OK;
        *effect = DROPEFFECT_NONE;
        return E_FAIL;
    }
};

drop_target g_target;

}  // namespace

IDropTarget* ole_drop_target_object() { return &g_target; }

int16_t ole_drop_create(IDataObject* data, int32_t screen_x, int32_t screen_y, int16_t kind) {
    // Without a current view there is no window or scale to turn the screen point into drawing
    // units.
    if (app->mode_3d || cur_krv == nullptr) return 0;
    ole_source source;
    source.data = data;
    int32_t handle = 0;
    // On failure no entry remains and the handle is 0, so there is nothing to free.
    if (ole_create_object(kind, source, &handle) != 0) return 0;
    int32_t size[2] = {0, 0};
    if (ole_object_extent(handle, size) == 0) {
        // The object made is released with its entry.
        ole_entry_free(handle);
        return 0;
    }
    POINT client{screen_x, screen_y};
    // The point goes from screen to the view's client area and only then to drawing units, because
    // screen_to_world is given window coordinates.
    ScreenToClient(cur_krv->window, &client);
    int32_t at[2] = {0, 0};
    screen_to_world(static_cast<int16_t>(client.x), static_cast<int16_t>(client.y), &at[0], &at[1]);
    // A failed placing has already freed the entry, so it is not freed again here.
    return ole_place_object(handle, size, at, 1.0, 1.0) > 0 ? 1 : 0;
}
