// Windows: creation and destruction, the window longs, procedures and the window text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "kr/driver.h"
#include "kr/handles.h"
#include "user/window.h"

namespace kr {
namespace {

std::vector<HWND>& top_levels() {
    static std::vector<HWND> list;
    return list;
}

std::vector<WNDPROC>& proc_tokens() {
    static std::vector<WNDPROC> list;
    return list;
}

// Tokens are LONGs 0xFFFF0000 | index; sign extended they are kernel addresses, which no
// procedure of ours can have.
constexpr LONG_PTR kTokenBase = static_cast<LONG_PTR>(static_cast<LONG>(0xFFFF0000u));

bool extra_offset_ok(const Window* w, int index) {
    return index >= 0 && index + static_cast<int>(sizeof(LONG)) <= w->window_class->window_extra;
}

bool is_int_resource(LPCSTR p) { return reinterpret_cast<ULONG_PTR>(p) < 0x10000; }

void unlink(Window* w) {
    std::vector<HWND>* list = &top_levels();
    if (Window* parent = window_of(w->parent)) list = &parent->children;
    list->erase(std::remove(list->begin(), list->end(), w->handle), list->end());
}

// The record goes after its WM_NCDESTROY: everything that named it forgets it.
void free_window(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    unlink(w);
    w->window_class->window_count--;
    queue_forget_window(hwnd);
    timers_forget_window(hwnd);
    handle_free(hwnd.v, HandleKind::Window);
    delete w;
}

void send_destroy_down(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (Window* c = window_of(child)) {
            c->destroying = true;
            send_destroy_down(child);
        }
    }
}

void send_ncdestroy_up(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    // A procedure may have made new children meanwhile: take them all until none is left.
    while (!w->children.empty()) {
        send_ncdestroy_up(w->children.front());
        w = window_of(hwnd);
        if (w == nullptr) return;
    }
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    free_window(hwnd);
}

// Win32 places windows given CW_USEDEFAULT; there are no pixels yet, so the default is
// the top left corner and three quarters of the screen.
void apply_defaults(DWORD style, int* x, int* y, int* width, int* height) {
    bool overlapped = (style & (WS_CHILD | WS_POPUP)) == 0;
    if (*x == CW_USEDEFAULT) {
        *x = 0;
        *y = 0;
    }
    if (*y == CW_USEDEFAULT) *y = 0;
    if (*width == CW_USEDEFAULT) {
        *width = overlapped ? driver_screen_width() * 3 / 4 : 0;
        *height = overlapped ? driver_screen_height() * 3 / 4 : 0;
    }
    if (*height == CW_USEDEFAULT) *height = 0;
}

}  // namespace

Window* window_of(HWND hwnd) { return handle_object<Window>(hwnd); }

bool window_is_within(HWND hwnd, HWND ancestor) {
    for (Window* w = window_of(hwnd); w != nullptr; w = window_of(w->parent)) {
        if (w->handle == ancestor) return true;
    }
    return false;
}

const std::vector<HWND>& top_level_windows() { return top_levels(); }

LONG proc_token(WNDPROC proc) {
    if (proc == nullptr) return 0;
    auto& list = proc_tokens();
    auto found = std::find(list.begin(), list.end(), proc);
    size_t index = static_cast<size_t>(found - list.begin());
    if (found == list.end()) {
        if (list.size() >= 0xFFFF) return 0;
        list.push_back(proc);
    }
    return static_cast<LONG>(kTokenBase | static_cast<LONG_PTR>(index));
}

WNDPROC proc_from_token(LONG_PTR value) {
    if ((value & ~static_cast<LONG_PTR>(0xFFFF)) != kTokenBase) return reinterpret_cast<WNDPROC>(value);
    size_t index = static_cast<size_t>(value & 0xFFFF);
    auto& list = proc_tokens();
    return index < list.size() ? list[index] : nullptr;
}

}  // namespace kr

using kr::Window;
using kr::window_of;

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    kr::WindowClass* wc = kr::class_find(class_name);
    if (wc == nullptr) return HWND();
    bool child = (style & WS_CHILD) != 0;
    Window* parent_record = window_of(parent);
    if (child && parent_record == nullptr) return HWND();  // a child needs a live parent
    if (!child && parent && parent_record == nullptr) return HWND();  // a dead owner
    kr::apply_defaults(style, &x, &y, &width, &height);

    auto w = std::make_unique<Window>();
    w->window_class = wc;
    w->style = style;
    w->ex_style = ex_style;
    w->instance = instance;
    w->proc = wc->proc;
    w->rect = RECT{x, y, x + width, y + height};
    w->client = RECT{0, 0, width, height};
    if (child) {
        w->parent = parent;
        w->id = static_cast<int>(menu.v);
    } else if (parent_record != nullptr) {
        // An owner is always a top-level window: a child given as owner lends its own.
        HWND owner = parent;
        while (Window* o = window_of(owner)) {
            if (!o->parent) break;
            owner = o->parent;
        }
        w->owner = owner;
    }
    uint32_t raw = kr::handle_new(HandleKind::Window, w.get());
    if (raw == 0) return HWND();
    HWND hwnd(raw);
    w->handle = hwnd;
    (child ? parent_record->children : kr::top_levels()).push_back(hwnd);
    wc->window_count++;
    w.release();

    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                    window_name, class_name, ex_style};
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // Refused before it existed: it only hears WM_NCDESTROY.
        if (Window* dead = window_of(hwnd)) {
            dead->destroying = true;
            kr::send_ncdestroy_up(hwnd);
        }
        return HWND();
    }
    if (!IsWindow(hwnd)) return HWND();
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return HWND();
    }
    Window* made = window_of(hwnd);
    if (made == nullptr) return HWND();
    made->create_done = true;
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(width, height));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    return IsWindow(hwnd) ? hwnd : HWND();
}

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return FALSE;
    if (w->destroying) return TRUE;  // already on its way
    w->destroying = true;
    // Owned windows go before their owner.
    std::vector<HWND> owned;
    for (HWND top : kr::top_levels()) {
        Window* t = window_of(top);
        if (t != nullptr && t->owner == hwnd) owned.push_back(top);
    }
    for (HWND o : owned) DestroyWindow(o);
    kr::send_destroy_down(hwnd);
    kr::send_ncdestroy_up(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return window_of(hwnd) != nullptr; }

HWND GetParent(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return HWND();
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return HWND();
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    if (index >= 0) {
        if (!kr::extra_offset_ok(w, index)) return 0;
        auto found = w->extra.find(index);
        return found == w->extra.end() ? 0 : found->second;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return w->instance.v;
        case GWLP_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent.v : w->owner.v;
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
        case GWLP_USERDATA: return w->user_data;
        case GWLP_ID: return w->id;
        default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    if (index >= 0) {
        if (!kr::extra_offset_ok(w, index)) return 0;
        w->extra[index] = value;
        return old;
    }
    switch (index) {
        case GWLP_WNDPROC: {
            WNDPROC proc = kr::proc_from_token(value);
            if (proc == nullptr) return 0;
            w->proc = proc;
            break;
        }
        case GWLP_HINSTANCE: w->instance = HINSTANCE(static_cast<uint32_t>(value)); break;
        case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
        case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
        case GWLP_USERDATA: w->user_data = value; break;
        case GWLP_ID: w->id = static_cast<int>(value); break;
        default: return 0;  // the parent and owner do not change this way
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    if (index == GWL_WNDPROC) {
        Window* w = window_of(hwnd);
        return w ? kr::proc_token(w->proc) : 0;
    }
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (index == GWL_WNDPROC) {
        Window* w = window_of(hwnd);
        if (w == nullptr) return 0;
        WNDPROC proc = kr::proc_from_token(value);
        // Only a token can stand for a procedure in 32 bits.
        if (proc == nullptr || proc == reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(value))) return 0;
        LONG old = kr::proc_token(w->proc);
        w->proc = proc;
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WNDPROC target = kr::proc_from_token(reinterpret_cast<LONG_PTR>(proc));
    if (target == nullptr) return 0;
    return target(hwnd, msg, wparam, lparam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
            if (cs != nullptr && cs->lpszName != nullptr && !kr::is_int_resource(cs->lpszName)) {
                w->text = cs->lpszName;
            }
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCSTR>(lparam);
            w->text = text ? text : "";
            return TRUE;
        }
        case WM_GETTEXT: {
            auto buffer = reinterpret_cast<LPSTR>(lparam);
            if (buffer == nullptr || wparam == 0) return 0;
            size_t n = std::min(w->text.size(), static_cast<size_t>(wparam) - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

HWND GetDlgItem(HWND parent, int id) {
    Window* w = window_of(parent);
    if (w == nullptr) return HWND();
    for (HWND child : w->children) {
        Window* c = window_of(child);
        if (c != nullptr && c->id == id) return child;
    }
    return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = window_of(hwnd);
    return (w != nullptr && (w->style & WS_CHILD)) ? w->id : 0;
}

namespace {

void collect_descendants(HWND parent, std::vector<HWND>* out) {
    Window* w = window_of(parent);
    if (w == nullptr) return;
    for (HWND child : w->children) {
        out->push_back(child);
        collect_descendants(child, out);
    }
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam) {
    if (proc == nullptr) return FALSE;
    std::vector<HWND> list;
    if (parent) {
        if (!IsWindow(parent)) return FALSE;
        collect_descendants(parent, &list);
    } else {
        list = kr::top_levels();
    }
    // Taken before the first call, so the callback may create or destroy windows; one
    // destroyed meanwhile is skipped.
    for (HWND hwnd : list) {
        if (!IsWindow(hwnd)) continue;
        if (!proc(hwnd, lparam)) break;
    }
    return TRUE;
}
