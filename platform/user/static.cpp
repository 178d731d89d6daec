// Static controls ("STATIC"): labels, frames and icons. They take no input unless
// SS_NOTIFY asks them to tell their parent of clicks.
#include "user/controls.h"

namespace kr {
namespace {

struct StaticData : WindowData {
    LPARAM image = 0;  // an icon (SS_ICON) or an image (SS_BITMAP)
};

StaticData* data_of(HWND hwnd) { return window_data<StaticData>(hwnd); }

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    StaticData* d = data_of(hwnd);
    bool notify = (w->style & SS_NOTIFY) != 0;
    UINT type = w->style & SS_TYPEMASK;
    switch (msg) {
        case WM_NCCREATE: {
            auto data = std::make_unique<StaticData>();
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
            if (type == SS_ICON && cs != nullptr && cs->lpszName != nullptr) {
                // The caption names the icon, in the module the dialog comes from.
                HICON icon = LoadIcon(cs->hInstance, cs->lpszName);
                if (!icon) icon = LoadIcon(HINSTANCE(), cs->lpszName);
                data->image = static_cast<LPARAM>(icon.v);
            }
            w->data = std::move(data);
            return DefWindowProc(hwnd, msg, wparam, lparam);
        }
        case WM_NCHITTEST:
            return notify ? DefWindowProc(hwnd, msg, wparam, lparam) : HTTRANSPARENT;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            if (notify) notify_parent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (notify) notify_parent(hwnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            if (notify) notify_parent(hwnd, wparam ? STN_ENABLE : STN_DISABLE);
            return 0;
        case STM_GETICON:
        case STM_GETIMAGE:
            return d ? d->image : 0;
        case STM_SETICON:
        case STM_SETIMAGE: {
            LPARAM old = d ? d->image : 0;
            if (d != nullptr) d->image = msg == STM_SETICON ? static_cast<LPARAM>(wparam) : lparam;
            return old;
        }
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

void register_static_class() { register_system_class("STATIC", static_proc, CS_DBLCLKS, 0, IDC_ARROW); }

}  // namespace kr
