// Accelerator tables: keys that stand for commands. A key message that matches an entry
// becomes a WM_COMMAND (1 in the high word of wParam) sent to the window, after the
// window's menu has been told as if the user had opened it.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "kr/handles.h"
#include "kr/modules.h"
#include "kr/resources.h"
#include "user/menu.h"
#include "win/keys.h"

namespace kr {
namespace {

struct AccelObject {
    std::vector<ACCEL> entries;
    bool loaded = false;  // a module's table: it lives with the module
};

std::map<std::string, uint32_t>& loaded_tables() {
    static std::map<std::string, uint32_t> tables;
    return tables;
}

AccelObject* accel_of(HACCEL table) { return handle_object<AccelObject>(table); }

HACCEL make_table(std::vector<ACCEL> entries, bool loaded) {
    if (entries.empty()) return HACCEL();
    auto object = std::make_unique<AccelObject>();
    object->entries = std::move(entries);
    object->loaded = loaded;
    uint32_t raw = handle_new(HandleKind::Accel, object.get());
    if (raw == 0) return HACCEL();
    object.release();
    return HACCEL(raw);
}

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool matches(const ACCEL& a, const MSG& msg) {
    bool virt = (a.fVirt & FVIRTKEY) != 0;
    bool key_message = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool char_message = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (virt ? !key_message : !char_message) return false;
    if (a.key != (msg.wParam & 0xFFFF)) return false;
    bool alt = (msg.lParam & (1L << 29)) != 0;
    if (((a.fVirt & FALT) != 0) != alt) return false;
    if (!virt) return true;  // a character carries its own Shift and Ctrl
    return ((a.fVirt & FSHIFT) != 0) == key_down(VK_SHIFT) && ((a.fVirt & FCONTROL) != 0) == key_down(VK_CONTROL);
}

}  // namespace
}  // namespace kr

HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
    if (entries == nullptr || count <= 0) return HACCEL();
    return kr::make_table(std::vector<ACCEL>(entries, entries + count), false);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    kr::AccelObject* a = kr::accel_of(table);
    if (a == nullptr) return FALSE;
    if (!a->loaded) {
        kr::handle_free(table.v, HandleKind::Accel);
        delete a;
    }
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count) {
    kr::AccelObject* a = kr::accel_of(table);
    if (a == nullptr) return 0;
    if (entries == nullptr) return static_cast<int>(a->entries.size());
    int n = std::min(count, static_cast<int>(a->entries.size()));
    std::copy(a->entries.begin(), a->entries.begin() + std::max(n, 0), entries);
    return n;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    const kr::ResourceTable* resources = kr::module_resources(HMODULE(instance.v));
    if (resources == nullptr || name == nullptr) return HACCEL();
    const kr::AccelTable* t = kr::find_accelerators(resources, name);
    if (t == nullptr) return HACCEL();
    std::string key = kr::module_base_name(HMODULE(instance.v));
    key += "|" + std::to_string(reinterpret_cast<ULONG_PTR>(t));
    auto& tables = kr::loaded_tables();
    auto found = tables.find(key);
    if (found != tables.end() && kr::handle_get(found->second, HandleKind::Accel) != nullptr) {
        return HACCEL(found->second);
    }
    std::vector<ACCEL> entries;
    for (uint16_t i = 0; i < t->count; ++i) entries.push_back(ACCEL{t->entries[i].flags, t->entries[i].key, t->entries[i].cmd});
    HACCEL made = kr::make_table(std::move(entries), true);
    if (made) tables[key] = made.v;
    return made;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
    kr::AccelObject* a = kr::accel_of(table);
    if (a == nullptr || msg == nullptr || !IsWindow(hwnd)) return 0;
    auto found = std::find_if(a->entries.begin(), a->entries.end(),
                              [msg](const ACCEL& e) { return kr::matches(e, *msg); });
    if (found == a->entries.end()) return 0;
    WORD cmd = found->cmd;
    // The window's menu is told as if it had been opened; a greyed item's key does
    // nothing, and so does any key while the window is disabled or minimised.
    bool refused = !IsWindowEnabled(hwnd) || IsIconic(hwnd) || GetCapture();
    HMENU bar = GetMenu(hwnd);
    bool system = false;
    kr::MenuPlace place = kr::menu_find(bar, cmd, MF_BYCOMMAND);
    if (place.menu == nullptr && cmd >= 0xF000) {
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        place = kr::menu_find(sys, cmd, MF_BYCOMMAND);
        system = place.menu != nullptr;
        if (system) bar = sys;
    }
    if (place.menu != nullptr && !refused) {
        HMENU popup = place.menu->handle;  // the owner may change its menus while told
        SendMessage(hwnd, WM_INITMENU, static_cast<WPARAM>(bar.v), 0);
        if (popup != bar && IsMenu(popup)) {
            SendMessage(hwnd, WM_INITMENUPOPUP, static_cast<WPARAM>(popup.v), MAKELPARAM(0, system));
        }
        place = kr::menu_find(bar, cmd, MF_BYCOMMAND);
        if (place.menu != nullptr && (place.menu->items[place.index].state & (MF_GRAYED | MF_DISABLED))) refused = true;
    }
    if (refused) return 1;
    if (system) {
        SendMessage(hwnd, WM_SYSCOMMAND, cmd, 0);
    } else {
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    }
    return 1;
}
