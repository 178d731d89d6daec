// Window classes: registration, lookup by name or atom, and the class longs.
#include <memory>
#include <strings.h>
#include <vector>

#include "user/controls.h"
#include "user/window.h"

namespace kr {
namespace {

std::vector<std::unique_ptr<WindowClass>>& classes() {
    static std::vector<std::unique_ptr<WindowClass>> list;
    return list;
}

bool is_atom(LPCSTR name) { return reinterpret_cast<ULONG_PTR>(name) < 0x10000; }

// Extra bytes are kept by byte offset; an offset must leave room for a LONG.
bool extra_offset_ok(int index, int size) { return index >= 0 && index + static_cast<int>(sizeof(LONG)) <= size; }

ATOM register_class(const WNDCLASSEX& wc) {
    if (wc.lpszClassName == nullptr || is_atom(wc.lpszClassName) || *wc.lpszClassName == '\0') return 0;
    if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0) return 0;
    if (class_find(wc.lpszClassName) != nullptr) return 0;  // already registered
    ATOM atom = atom_add(wc.lpszClassName);
    if (atom == 0) return 0;
    auto c = std::make_unique<WindowClass>();
    c->atom = atom;
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->class_extra = wc.cbClsExtra;
    c->window_extra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->icon_small = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName != nullptr) {
        if (is_atom(wc.lpszMenuName)) {
            c->menu_id = static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(wc.lpszMenuName));
        } else {
            c->menu_name = wc.lpszMenuName;
        }
    }
    classes().push_back(std::move(c));
    return atom;
}

WindowClass* class_of_window(HWND hwnd) {
    Window* w = window_of(hwnd);
    return w ? w->window_class : nullptr;
}

// The classes every program has: the controls, dialogs, the MDI client and the desktop.
void ensure_system_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    register_system_class("#32769", DefWindowProc, 0, 0, IDC_ARROW);
    register_button_class();
    register_static_class();
    register_edit_class();
    register_listbox_class();
    register_combobox_class();
    register_scrollbar_class();
    register_mdiclient_class();
    register_dialog_class();
}

}  // namespace

void register_system_class(const char* name, WNDPROC proc, UINT style, int window_extra, LPCSTR cursor) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = window_extra;
    wc.hCursor = cursor ? standard_cursor(cursor) : HCURSOR();
    wc.lpszClassName = name;
    if (register_class(wc) != 0) classes().back()->system = true;
}

WindowClass* class_find(LPCSTR name_or_atom) {
    if (name_or_atom == nullptr) return nullptr;
    ensure_system_classes();
    for (auto& c : classes()) {
        if (is_atom(name_or_atom)) {
            if (c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name_or_atom))) return c.get();
        } else if (strcasecmp(c->name.c_str(), name_or_atom) == 0) {
            return c.get();
        }
    }
    return nullptr;
}

}  // namespace kr

ATOM RegisterClass(const WNDCLASS* wc) {
    if (wc == nullptr) return 0;
    WNDCLASSEX ex{};
    ex.cbSize = sizeof(WNDCLASSEX);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return kr::register_class(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEX)) return 0;
    return kr::register_class(*wc);
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
    kr::WindowClass* c = kr::class_find(class_name);
    if (c == nullptr || c->window_count > 0 || c->system) return FALSE;
    auto& list = kr::classes();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            list.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    kr::WindowClass* c = kr::class_of_window(hwnd);
    if (c == nullptr) return 0;
    if (index >= 0) {
        if (!kr::extra_offset_ok(index, c->class_extra)) return 0;
        auto found = c->extra.find(index);
        return found == c->extra.end() ? 0 : static_cast<ULONG_PTR>(found->second);
    }
    switch (index) {
        case GCLP_HBRBACKGROUND: return c->background.v;
        case GCLP_HCURSOR: return c->cursor.v;
        case GCLP_HICON: return c->icon.v;
        case GCLP_HICONSM: return c->icon_small.v;
        case GCLP_HMODULE: return c->instance.v;
        case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->window_extra);
        case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->class_extra);
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
        case GCL_STYLE: return c->style;
        default: return 0;
    }
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    kr::WindowClass* c = kr::class_of_window(hwnd);
    if (c == nullptr) return 0;
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    if (index >= 0) {
        if (!kr::extra_offset_ok(index, c->class_extra)) return 0;
        c->extra[index] = value;
        return old;
    }
    auto as_handle = [value]() { return static_cast<uint32_t>(value); };
    switch (index) {
        case GCLP_HBRBACKGROUND: c->background = HBRUSH(as_handle()); break;
        case GCLP_HCURSOR: c->cursor = HCURSOR(as_handle()); break;
        case GCLP_HICON: c->icon = HICON(as_handle()); break;
        case GCLP_HICONSM: c->icon_small = HICON(as_handle()); break;
        case GCLP_HMODULE: c->instance = HINSTANCE(as_handle()); break;
        case GCLP_WNDPROC: {
            WNDPROC proc = kr::proc_from_token(value);
            if (proc == nullptr) return 0;
            c->proc = proc;
            break;
        }
        case GCL_STYLE: c->style = static_cast<UINT>(value); break;
        default: return 0;  // the extra byte counts are fixed at registration
    }
    return old;
}
