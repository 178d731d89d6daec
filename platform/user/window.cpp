// Windows: creation and destruction, relations between windows, the window longs and
// the window text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

#include "kr/driver.h"
#include "kr/handles.h"
#include "user/paint.h"
#include "user/window.h"

namespace kr {
namespace {

// Kept in z-order, top first, since CreateWindowEx inserts new windows at the front. The desktop's
// record is never put in it.
std::vector<HWND>& top_levels() {
    static std::vector<HWND> list;
    return list;
}

// A procedure's index here is the low half of its token. Entries are only ever appended, because
// removing or reordering one would make tokens already handed out name another procedure.
std::vector<WNDPROC>& proc_tokens() {
    static std::vector<WNDPROC> list;
    return list;
}

// Null until the first GetDesktopWindow call makes the record.
HWND g_desktop;

// Tokens are LONGs 0xFFFF0000 | index; sign extended they are kernel addresses, which no
// procedure of ours can have.
constexpr LONG_PTR kTokenBase = static_cast<LONG_PTR>(static_cast<LONG>(0xFFFF0000u));

// The whole LONG has to fit, not just its first byte: with window_extra 8, offsets 0 to 4 pass and
// 5 fails because 5 + 4 is 9.
bool extra_offset_ok(const Window* w, int index) {
    return index >= 0 && index + static_cast<int>(sizeof(LONG)) <= w->window_class->window_extra;
}

// Finds its list through the parent, so it has to run while the parent's record still lives. A
// window that is in no list is left alone.
void unlink(Window* w) {
    std::vector<HWND>& list = sibling_list(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
}

// The record goes after its WM_NCDESTROY: everything that named it forgets it.
void free_window(HWND hwnd) {
    // Looked up afresh because the WM_NCDESTROY just sent ran a window procedure.
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    unlink(w);
    w->window_class->window_count--;
    queue_forget_window(hwnd);
    paint_forget_window(hwnd);
    timers_forget_window(hwnd);
    input_forget_window(hwnd);
    menu_forget_window(hwnd);
    // A window's menu bar and window menu go with it.
    if (IsMenu(w->menu)) DestroyMenu(w->menu);
    if (IsMenu(w->system_menu)) DestroyMenu(w->system_menu);
    // The handle goes before the memory, so that window_of cannot hand out a record that is
    // already deleted.
    handle_free(hwnd.v, HandleKind::Window);
    delete w;
}

// Sends WM_DESTROY to the parent first and then down through its children. No record is freed
// here, so a procedure can still reach its child windows while it handles the message.
void send_destroy_down(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    // A copy, since the procedures called in the loop may create or destroy children and change
    // the real list. Children that died meanwhile fail the lookup.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (Window* c = window_of(child)) {
            // Set before the child hears anything: a DestroyWindow on it from a handler then
            // returns at once instead of starting a second teardown.
            c->destroying = true;
            send_destroy_down(child);
        }
    }
}

// Frees the tree from the leaves up, so each child's parent record is still there when unlink
// needs it. The loop advances because free_window takes the front child out of this list.
void send_ncdestroy_up(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    // A procedure may have made new children meanwhile: take them all until none is left.
    while (!w->children.empty()) {
        send_ncdestroy_up(w->children.front());
        // The child's procedure has run, so the old pointer may be stale.
        w = window_of(hwnd);
        if (w == nullptr) return;
    }
    // Sent while the record is still whole, so the procedure can read its window longs one last
    // time.
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    free_window(hwnd);
}

// Tells the ancestors of a child window of its creation or destruction (WM_PARENTNOTIFY).
void notify_parents(HWND hwnd, UINT event) {
    // The event goes in the low word of wParam and the control id in the high word. With no screen
    // point, lParam stays the child's handle for every ancestor.
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    send_parent_notify(hwnd, MAKEWPARAM(event, w->id), static_cast<LPARAM>(hwnd.v), nullptr);
}

// Win32 places windows given CW_USEDEFAULT; there are no pixels yet, so the default is
// the top left corner and three quarters of the screen.
void apply_defaults(DWORD style, int* x, int* y, int* width, int* height) {
    // A default x also overrides y, and a default width also overrides height. On a 1024 by 768
    // screen an overlapped window gets 768 by 576, while a child or popup gets 0 by 0.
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

// An MDI child made with CreateWindowEx goes through its client, as WM_MDICREATE does.
bool g_mdi_creating = false;

}  // namespace

Window* window_of(HWND hwnd) { return handle_object<Window>(hwnd); }

// Follows parent links only, so an owned popup is not within its owner. A dead `hwnd` gives false
// even when both handles are equal.
bool window_is_within(HWND hwnd, HWND ancestor) {
    for (Window* w = window_of(hwnd); w != nullptr; w = window_of(w->parent)) {
        if (w->handle == ancestor) return true;
    }
    return false;
}

const std::vector<HWND>& top_level_windows() { return top_levels(); }

// The reference points into the parent's record or the global list. Don't hold it across a call
// that may free the parent, nor iterate it while windows are created or destroyed.
std::vector<HWND>& sibling_list(Window* w) {
    if (Window* parent = window_of(w->parent)) return parent->children;
    return top_levels();
}

// Climbs while the window is a child with a live parent, so it ends at a window that is no child
// or whose parent is gone. A dead handle gives a null one.
HWND top_level_of(HWND hwnd) {
    Window* w = window_of(hwnd);
    while (w != nullptr && (w->style & WS_CHILD) && window_of(w->parent) != nullptr) w = window_of(w->parent);
    return w ? w->handle : HWND();
}

HWND desktop_window() { return g_desktop; }

// Climbs one parent per pass and looks each window up again, since the last SendMessage may have
// destroyed it. WS_EX_NOPARENTNOTIFY on any window in the chain ends the climb there. wParam keeps
// describing the window where it started.
void send_parent_notify(HWND hwnd, WPARAM wparam, LPARAM lparam, const POINT* screen) {
    HWND child = hwnd;
    for (;;) {
        Window* c = window_of(child);
        if (c == nullptr || !(c->style & WS_CHILD) || (c->ex_style & WS_EX_NOPARENTNOTIFY)) return;
        HWND parent = c->parent;
        if (!IsWindow(parent)) return;
        if (screen != nullptr) {
            // Each parent's point is converted from the original screen point, not from the
            // previous parent's result.
            POINT pt = *screen;
            ScreenToClient(parent, &pt);
            lparam = MAKELPARAM(pt.x, pt.y);
        }
        SendMessage(parent, WM_PARENTNOTIFY, wparam, lparam);
        child = parent;
    }
}

bool window_is_class(HWND hwnd, const char* name) {
    Window* w = window_of(hwnd);
    return w != nullptr && strcasecmp(w->window_class->name.c_str(), name) == 0;
}

void mdi_creating(bool on) { g_mdi_creating = on; }

// The same procedure always gets the same token. The first one stored gets 0xFFFF0000 and the
// third 0xFFFF0002; 0 means a null procedure or a full table.
LONG proc_token(WNDPROC proc) {
    if (proc == nullptr) return 0;
    auto& list = proc_tokens();
    auto found = std::find(list.begin(), list.end(), proc);
    size_t index = static_cast<size_t>(found - list.begin());
    if (found == list.end()) {
        // Stopping at 0xFFFF entries makes 0xFFFE the last index, so no token is ever 0xFFFFFFFF,
        // which is -1 as a LONG.
        if (list.size() >= 0xFFFF) return 0;
        list.push_back(proc);
    }
    return static_cast<LONG>(kTokenBase | static_cast<LONG_PTR>(index));
}

// The value must arrive sign extended, as a LONG does when converted to LONG_PTR; otherwise its
// upper bits do not match kTokenBase and it is taken for a pointer. Zero comes back as a null
// procedure.
WNDPROC proc_from_token(LONG_PTR value) {
    if ((value & ~static_cast<LONG_PTR>(0xFFFF)) != kTokenBase) return reinterpret_cast<WNDPROC>(value);
    size_t index = static_cast<size_t>(value & 0xFFFF);
    auto& list = proc_tokens();
    return index < list.size() ? list[index] : nullptr;
}

}  // namespace kr

using kr::Window;
using kr::window_of;

// Checks the class and parent, builds and links the record, then sends the creation messages. Each
// message runs a window procedure that may destroy the window, so the handle is checked again
// before the record is next used, and a window that died gives a null result.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    kr::WindowClass* wc = kr::class_find(class_name);
    if (wc == nullptr) return HWND();
    // The desktop counts as no parent: a top-level window then has no owner, and a WS_CHILD window
    // is refused just below.
    if (parent && parent == kr::desktop_window()) parent = HWND();
    bool child = (style & WS_CHILD) != 0;
    Window* parent_record = window_of(parent);
    if (child && parent_record == nullptr) return HWND();  // a child needs a live parent
    if (!child && parent && parent_record == nullptr) return HWND();  // a dead owner
    // A window added to a parent or owner already being torn down could come too late for the
    // lists DestroyWindow and send_destroy_down work from, and miss its WM_DESTROY.
    if (parent_record != nullptr && parent_record->destroying) return HWND();
    // The client creates the child with CreateWindowEx in turn; without the g_mdi_creating test
    // that call would be sent back to it endlessly.
    if (child && (ex_style & WS_EX_MDICHILD) && !kr::g_mdi_creating && kr::is_mdi_client(parent)) {
        MDICREATESTRUCT mcs{class_name, window_name, HANDLE(instance.v), x, y, width, height, style,
                            reinterpret_cast<LPARAM>(param)};
        return HWND(static_cast<uint32_t>(SendMessage(parent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
    }
    kr::apply_defaults(style, &x, &y, &width, &height);
    // An overlapped window always has a caption and a border.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // The full style is kept for CREATESTRUCT and for the showing at the end, while the record
    // starts hidden and in its normal state.
    DWORD requested = style;
    style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);  // applied once the window exists

    auto w = std::make_unique<Window>();
    w->window_class = wc;
    w->style = style;
    w->ex_style = ex_style;
    w->instance = instance;
    w->proc = wc->proc;
    if (child) {
        w->parent = parent;
        // For a child window the menu argument carries the control id, not a menu.
        w->id = static_cast<int>(menu.v);
    } else if (parent_record != nullptr) {
        // An owner is always a top-level window: a child given as owner lends its own.
        w->owner = kr::top_level_of(parent);
    }
    if (!child) {
        // A menu given by the caller wins over the class's, and a class menu number wins over a
        // class menu name.
        if (menu) {
            w->menu = menu;
        } else if (wc->menu_id != 0 || !wc->menu_name.empty()) {
            LPCSTR name = wc->menu_id != 0 ? KR_INT_NAME(wc->menu_id) : wc->menu_name.c_str();
            w->menu = LoadMenu(wc->instance, name);
        }
    }
    // Nothing is linked to the record yet, so on failure the unique_ptr can simply drop it.
    uint32_t raw = kr::handle_new(HandleKind::Window, w.get());
    if (raw == 0) return HWND();
    HWND hwnd(raw);
    w->handle = hwnd;
    w->rect = RECT{x, y, x + width, y + height};
    if (child) {
        parent_record->children.push_back(hwnd);  // the bottom of the z-order
    } else {
        kr::top_levels().insert(kr::top_levels().begin(), hwnd);
    }
    wc->window_count++;
    // From here the record belongs to its handle and is deleted by free_window. A later failure
    // has to go through the destruction path, so that the lists and the class count stay right.
    Window* record = w.release();

    if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
        MINMAXINFO mm = kr::default_minmax(record);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        if ((record = window_of(hwnd)) == nullptr) return HWND();
        // Only the maximum cuts the size. The lower bound is the smaller of the request and the
        // minimum, so with limits 112 and 1036 a width of 2000 becomes 1036 but 50 stays 50.
        width = std::clamp<int>(width, std::min(width, static_cast<int>(mm.ptMinTrackSize.x)), mm.ptMaxTrackSize.x);
        height = std::clamp<int>(height, std::min(height, static_cast<int>(mm.ptMinTrackSize.y)), mm.ptMaxTrackSize.y);
        record->rect = RECT{x, y, x + width, y + height};
    }

    // The structure lists height before width and y before x. WM_NCCREATE and WM_CREATE get the
    // same copy, and nothing a procedure changes in it is read back here.
    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(requested),
                    window_name, class_name, ex_style};
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // Refused before it existed: it only hears WM_NCDESTROY.
        if (Window* dead = window_of(hwnd)) {
            // Keeps a DestroyWindow called from the WM_NCDESTROY handler from starting over.
            dead->destroying = true;
            kr::send_ncdestroy_up(hwnd);
        }
        return HWND();
    }
    if (!IsWindow(hwnd)) return HWND();
    // Done before WM_CREATE, so a procedure that lays out its children there finds a client area.
    kr::recalc_client(hwnd);
    // Unlike a refused WM_NCCREATE, this takes the full DestroyWindow path, with WM_DESTROY before
    // WM_NCDESTROY.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return HWND();
    }
    Window* made = window_of(hwnd);
    if (made == nullptr) return HWND();
    made->create_done = true;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(made->client.right - made->client.left, made->client.bottom - made->client.top));
    if ((made = window_of(hwnd)) == nullptr) return HWND();
    // Carries the client area's corner, not the window's: a window at 100, 50 whose client area
    // starts at 4, 23 reports 104, 73.
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(made->rect.left + made->client.left, made->rect.top + made->client.top));
    if (!IsWindow(hwnd)) return HWND();
    kr::notify_parents(hwnd, WM_CREATE);
    if (!IsWindow(hwnd)) return HWND();
    if (requested & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // Minimised wins when both styles were asked for. Without WS_VISIBLE the state is set but
        // the window stays hidden.
        int command = (requested & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED;
        kr::show_window_state(hwnd, command, (requested & WS_VISIBLE) != 0);
    } else if (requested & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : HWND();
}

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}

// Runs in a fixed order: notices to the MDI client and the ancestors, hiding, owned windows,
// WM_DESTROY down the tree, then WM_NCDESTROY and freeing from the leaves up. The desktop is
// refused.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr || hwnd == kr::desktop_window()) return FALSE;
    if (w->destroying) return TRUE;  // already on its way
    w->destroying = true;
    // Told while the child is still linked to its client, which may need to activate another
    // child.
    if ((w->ex_style & WS_EX_MDICHILD) && kr::is_mdi_client(w->parent)) kr::mdi_child_destroying(w->parent, hwnd);
    kr::notify_parents(hwnd, WM_DESTROY);
    if ((w = window_of(hwnd)) == nullptr) return TRUE;
    // It goes out of sight first: activation, focus and capture move elsewhere.
    w->style &= ~WS_VISIBLE;
    kr::window_lost_eligibility(hwnd);
    // Owned windows go before their owner.
    std::vector<HWND> owned;
    // Collected first, because destroying a window edits the top-level list this loop walks.
    // Windows owned by these go in the nested DestroyWindow calls.
    for (HWND top : kr::top_levels()) {
        Window* t = window_of(top);
        if (t != nullptr && t->owner == hwnd) owned.push_back(top);
    }
    for (HWND o : owned) DestroyWindow(o);
    // The whole tree hears WM_DESTROY before any of these records is freed. Both helpers look the
    // handle up themselves, so a window already gone is harmless.
    kr::send_destroy_down(hwnd);
    kr::send_ncdestroy_up(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return window_of(hwnd) != nullptr; }

// The style decides: an overlapped window that has an owner still gives null here, though
// GetWindow with GW_OWNER returns that owner.
HWND GetParent(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return HWND();
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return HWND();
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = window_of(hwnd);
    if (w == nullptr || buffer == nullptr || size <= 0) return 0;
    // One byte is kept for the terminator: "Button" into a buffer of 4 gives "But" and returns 3.
    size_t n = std::min(w->window_class->name.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, w->window_class->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return HWND();
    // These relations need no sibling list; the others fall through to the second switch.
    switch (relation) {
        case GW_CHILD: return w->children.empty() ? HWND() : w->children.front();
        case GW_OWNER: return (w->style & WS_CHILD) ? HWND() : w->owner;
        case GW_ENABLEDPOPUP:
            // The list is in z-order, so the topmost visible, enabled window owned by this one is
            // returned.
            for (HWND top : kr::top_levels()) {
                Window* t = window_of(top);
                if (t != nullptr && t->owner == hwnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
                    return top;
                }
            }
            return HWND();
        default: break;
    }
    if (hwnd == kr::desktop_window()) return HWND();
    const std::vector<HWND>& list = kr::sibling_list(w);
    auto at = std::find(list.begin(), list.end(), hwnd);
    if (at == list.end()) return HWND();
    switch (relation) {
        case GW_HWNDFIRST: return list.front();
        case GW_HWNDLAST: return list.back();
        case GW_HWNDNEXT: return at + 1 == list.end() ? HWND() : *(at + 1);
        case GW_HWNDPREV: return at == list.begin() ? HWND() : *(at - 1);
        default: return HWND();
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd || hwnd == kr::desktop_window()) return kr::top_levels().empty() ? HWND() : kr::top_levels().front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = window_of(hwnd);
    if (w == nullptr || hwnd == kr::desktop_window()) return HWND();
    switch (flags) {
        // Calls GetDesktopWindow rather than desktop_window, so that the desktop is created if
        // nobody has asked for it yet.
        case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : GetDesktopWindow();
        case GA_ROOT: return kr::top_level_of(hwnd);
        case GA_ROOTOWNER: {
            HWND root = kr::top_level_of(hwnd);
            // No need to climb parents again after each step, since CreateWindowEx stores only
            // top-level windows as owners.
            while (Window* r = window_of(root)) {
                if (!r->owner) break;
                root = r->owner;
            }
            return root;
        }
        default: return HWND();
    }
}

// A window is not its own child, and the climb stops at the first window without WS_CHILD, so
// ownership does not count.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = window_of(hwnd);
    while (w != nullptr && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = window_of(w->parent);
    }
    return FALSE;
}

// Made on first use, without any messages. Later calls return the same handle with its rectangles
// brought up to date.
HWND GetDesktopWindow() {
    if (Window* d = window_of(kr::g_desktop)) {
        d->rect = RECT{0, 0, kr::driver_screen_width(), kr::driver_screen_height()};  // the screen may change
        d->client = d->rect;
        return kr::g_desktop;
    }
    // A record of its own outside every list: it only answers geometry.
    kr::WindowClass* wc = kr::class_find("#32769");
    if (wc == nullptr) return HWND();
    auto w = std::make_unique<Window>();
    w->window_class = wc;
    w->proc = wc->proc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->rect = RECT{0, 0, kr::driver_screen_width(), kr::driver_screen_height()};
    w->client = w->rect;
    uint32_t raw = kr::handle_new(HandleKind::Window, w.get());
    // g_desktop is still null, so the next call tries again.
    if (raw == 0) return HWND();
    w->handle = HWND(raw);
    wc->window_count++;
    kr::g_desktop = HWND(raw);
    w.release();
    return kr::g_desktop;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    if (index >= 0) {
        if (!kr::extra_offset_ok(w, index)) return 0;
        // Values are keyed by their exact offset: one never written reads as 0, and one written at
        // 0 is not seen at 4.
        auto found = w->extra.find(index);
        return found == w->extra.end() ? 0 : found->second;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return w->instance.v;
        case GWLP_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent.v : w->owner.v;
        // Goes through LONG, so the top bit is sign extended: WS_POPUP alone reads as
        // 0xFFFFFFFF80000000 in 64 bits.
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
        case GWLP_USERDATA: return w->user_data;
        case GWLP_ID: return w->id;
        default: return 0;
    }
}

// Returns the value it replaced. A 0 can therefore mean either failure or an old value of 0.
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
            // Takes a real pointer or a token. A null or unknown token leaves the current
            // procedure in place.
            WNDPROC proc = kr::proc_from_token(value);
            if (proc == nullptr) return 0;
            w->proc = proc;
            break;
        }
        case GWLP_HINSTANCE: w->instance = HINSTANCE(static_cast<uint32_t>(value)); break;
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            kr::paint_layout_changed();
            break;
        case GWL_EXSTYLE:
            w->ex_style = static_cast<DWORD>(value);
            kr::paint_layout_changed();
            break;
        case GWLP_USERDATA: w->user_data = value; break;
        case GWLP_ID: w->id = static_cast<int>(value); break;
        default: return 0;  // the parent and owner do not change this way
    }
    return old;
}

// A procedure pointer may not fit in 32 bits, so it is given as a token; other values are cut to
// their low 32 bits.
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
        // Taken before the procedure is replaced. The caller can pass this token to
        // CallWindowProc, or back here to undo the subclassing.
        LONG old = kr::proc_token(w->proc);
        w->proc = proc;
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Lets subclassing code pass on whatever it got, be it a pointer from the LONG_PTR calls or a
    // token from the 32-bit ones.
    WNDPROC target = kr::proc_from_token(reinterpret_cast<LONG_PTR>(proc));
    if (target == nullptr) return 0;
    return target(hwnd, msg, wparam, lparam);
}

// The text goes through the window procedure instead of into the record, so a class can handle its
// text in its own way.
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    // Emptied first, so that a dead window, or a procedure that writes nothing, still leaves a
    // terminated string.
    buffer[0] = '\0';
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

HWND GetDlgItem(HWND parent, int id) {
    Window* w = window_of(parent);
    if (w == nullptr) return HWND();
    // Looks at direct children only, top of the z-order first, so of two with the same id the
    // upper one is found.
    for (HWND child : w->children) {
        Window* c = window_of(child);
        if (c != nullptr && c->id == id) return child;
    }
    return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = window_of(hwnd);
    // A window without WS_CHILD gives 0 even if an id was stored through GWLP_ID.
    return (w != nullptr && (w->style & WS_CHILD)) ? w->id : 0;
}

namespace {

// Lists each child right before its own descendants. No messages are sent, so the children can be
// walked without a copy.
void collect_descendants(HWND parent, std::vector<HWND>* out) {
    Window* w = window_of(parent);
    if (w == nullptr) return;
    for (HWND child : w->children) {
        out->push_back(child);
        collect_descendants(child, out);
    }
}

}  // namespace

// A null parent lists the top-level windows without their children. The result is TRUE even when
// the callback stops the walk early.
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
