// Menus: building and changing them, item states, menu bars and window menus, and menus
// loaded from a module's resources.
#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

#include "kr/handles.h"
#include "kr/resources.h"
#include "user/menu.h"
#include "user/paint.h"

namespace kr {
namespace {

// The unique_ptr keeps ownership until handle_new has given out a handle, so a failed registration
// frees the Menu and returns a null handle. After release() the object belongs to its handle, and
// destroy_menu_tree is what deletes it.
HMENU new_menu(bool popup) {
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    uint32_t raw = handle_new(HandleKind::Menu, m.get());
    if (raw == 0) return HMENU();
    m->handle = HMENU(raw);
    m.release();
    return HMENU(raw);
}

// Reads an item from the flags of AppendMenu, InsertMenu and ModifyMenu. False when a
// popup handle is not a menu.
bool entry_from_flags(UINT flags, UINT_PTR item, LPCSTR text, MenuEntry* e) {
    // MF_POPUP and MF_BYPOSITION are dropped by this mask. Whether an item opens a popup is told
    // by its submenu handle alone, and menu_item_flags puts MF_POPUP back from that.
    e->type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP |
                       MFT_RADIOCHECK);
    e->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
    e->submenu = HMENU();
    e->id = 0;
    e->text.clear();
    e->bitmap = HBITMAP();
    e->data = 0;
    if (flags & MF_POPUP) {
        HMENU sub(static_cast<uint32_t>(item));
        if (menu_of(sub) == nullptr) return false;
        e->submenu = sub;
        menu_of(sub)->popup = true;
    } else if (!(flags & MF_SEPARATOR)) {
        // Command ids are kept to 16 bits, so 0x12345 is stored as 0x2345. The SC_ commands of the
        // window menu fit in this range.
        e->id = static_cast<UINT>(item) & 0xFFFF;
    }
    // A separator leaves before text is looked at, so whatever the caller passed there is ignored.
    if (flags & MF_SEPARATOR) return true;
    // The text argument is a string only when neither flag is set. With MF_BITMAP its value is a
    // bitmap handle, and with MF_OWNERDRAW it is the caller's own data, so neither may be read as
    // characters.
    if (flags & MF_BITMAP) {
        e->bitmap = HBITMAP(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(text)));
    } else if (flags & MF_OWNERDRAW) {
        e->data = reinterpret_cast<ULONG_PTR>(text);
    } else if (text != nullptr) {
        e->text = text;
    }
    return true;
}

// Destroys a menu and, by recursion, the popups its items open. A handle that is no longer a menu
// is passed over.
void destroy_menu_tree(HMENU menu) {
    Menu* m = menu_of(menu);
    if (m == nullptr) return;
    // The items are moved out because they are still walked after m has been deleted.
    std::vector<MenuEntry> items = std::move(m->items);
    // bar_of serves both for a menu bar and for a window menu, so both fields of the window are
    // compared and only the one that holds this menu is cleared.
    if (Window* w = window_of(m->bar_of)) {
        if (w->menu == menu) w->menu = HMENU();
        if (w->system_menu == menu) w->system_menu = HMENU();
    }
    handle_free(menu.v, HandleKind::Menu);
    delete m;
    for (const MenuEntry& e : items) {
        if (e.submenu) destroy_menu_tree(e.submenu);
    }
}

// Builds depth first: a popup is filled by the recursive call before it is appended, because
// AppendMenu accepts only a handle that already names a menu. If new_menu fails, the loop does not
// run and the null handle is returned.
HMENU build_from_template(const MenuItem* items, uint16_t count, bool popup) {
    HMENU menu = new_menu(popup);
    for (uint16_t i = 0; i < count && menu; ++i) {
        const MenuItem& t = items[i];
        UINT flags = t.flags & ~static_cast<UINT>(MF_POPUP);
        if (t.flags & MF_POPUP) {
            HMENU sub = build_from_template(t.items, t.item_count, true);
            AppendMenu(menu, flags | MF_POPUP, sub.v, t.text);
        } else if ((t.flags & MF_SEPARATOR) || (t.text[0] == '\0' && t.id == 0)) {
            // An entry with empty text and id 0 counts as a separator even without the flag. Empty
            // text with id 5 still makes an ordinary item.
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, flags, t.id, t.text);
        }
    }
    return menu;
}

// The window menu: the commands of the window's caption, as Win32 lists them.
HMENU make_system_menu(bool mdi_child) {
    HMENU m = new_menu(true);
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    // The tab parts the label from its shortcut. menu_shown_text stops there, so this item is
    // matched as "Close".
    AppendMenu(m, MF_STRING, SC_CLOSE, mdi_child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
    if (mdi_child) {
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
    }
    if (Menu* menu = menu_of(m)) menu->system = true;
    return m;
}

}  // namespace

// The pointer is good only until destroy_menu_tree deletes the menu, so keep the handle and look
// it up again after a call that may destroy menus.
Menu* menu_of(HMENU menu) { return handle_object<Menu>(menu); }

// By position, only this menu is looked at. By command, the menu's own items are tried before its
// popups, so an id on this level wins over the same id deeper down. A null menu in the result
// means not found, and the index holds only until the item list changes.
MenuPlace menu_find(HMENU menu, UINT item, UINT flags) {
    Menu* m = menu_of(menu);
    if (m == nullptr) return MenuPlace{};
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return MenuPlace{};
        return MenuPlace{m, item};
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        // Separators carry id 0, so they are skipped or a search for command 0 would stop at one.
        // An item that opens a popup is matched by the popup's handle value, not by its id.
        if (!e.submenu && !(e.type & MF_SEPARATOR) && e.id == item) return MenuPlace{m, i};
        if (e.submenu && e.submenu.v == item) return MenuPlace{m, i};
    }
    for (const MenuEntry& e : m->items) {
        if (!e.submenu) continue;
        // The place found may lie in a popup, so callers must change place.menu and not the menu
        // they passed in.
        MenuPlace inner = menu_find(e.submenu, item, flags);
        if (inner.menu != nullptr) return inner;
    }
    return MenuPlace{};
}

// Gives the label as the user sees it: single ampersands go, a double one becomes one, and the
// text ends at the tab. "Save && E&xit\tCtrl+Q" gives "Save & Exit".
std::string menu_shown_text(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\t') break;
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Finds an item by id, or by shown text without regard to case when id is null; text must then be
// set. The result runs from the outermost menu inward: item 3 of the popup opened by item 0 of a
// bar gives {bar, 0}, {popup, 3}. An empty path means not found.
std::vector<MenuPlace> menu_path_to(HMENU menu, const UINT* id, const std::string* text) {
    Menu* m = menu_of(menu);
    if (m == nullptr) return {};
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        if (e.submenu || (e.type & MF_SEPARATOR)) continue;
        bool fits = id ? e.id == *id : strcasecmp(menu_shown_text(e.text).c_str(), text->c_str()) == 0;
        if (fits) return {MenuPlace{m, i}};
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        if (!e.submenu) continue;
        std::vector<MenuPlace> inner = menu_path_to(e.submenu, id, text);
        if (!inner.empty()) {
            // Each level puts its own step in front as the recursion returns, which leaves the
            // outermost menu first.
            inner.insert(inner.begin(), MenuPlace{m, i});
            return inner;
        }
    }
    return {};
}

// Packs an item as GetMenuState reports it. For a popup the item count sits above the low eight
// bits: three items and no other flags give 0x300 | MF_POPUP, which is 0x310.
UINT menu_item_flags(const MenuEntry& e) {
    UINT flags = e.type | e.state;
    if (e.submenu) {
        Menu* sub = menu_of(e.submenu);
        flags |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return flags;
}

// Cuts the link from the menus back to the window without destroying them. It must run while
// window_of still finds the window, since the menus are reached through it.
void menu_forget_window(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    for (HMENU m : {w->menu, w->system_menu}) {
        if (Menu* menu = menu_of(m)) menu->bar_of = HWND();
    }
}

// The window menu is made on first use and then kept. Testing with IsMenu rather than for null
// also replaces a handle whose menu has been destroyed. Whether the window is an MDI child is read
// only when the menu is built.
HMENU system_menu_of(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return HMENU();
    if (!IsMenu(w->system_menu)) {
        w->system_menu = make_system_menu((w->ex_style & WS_EX_MDICHILD) != 0);
        // The back link lets destroy_menu_tree clear system_menu in the window when this menu
        // goes.
        if (Menu* m = menu_of(w->system_menu)) m->bar_of = hwnd;
    }
    return w->system_menu;
}

}  // namespace kr

using kr::Menu;
using kr::MenuEntry;
using kr::menu_of;

// The popup flag given here is only a start: hanging the menu under an item sets it, and SetMenu
// clears it.
HMENU CreateMenu() { return kr::new_menu(false); }
HMENU CreatePopupMenu() { return kr::new_menu(true); }

// The popups below go too. One that must outlive its parent has to be taken out with RemoveMenu
// first.
BOOL DestroyMenu(HMENU menu) {
    if (menu_of(menu) == nullptr) return FALSE;
    kr::destroy_menu_tree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu_of(menu) != nullptr ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
    // InsertMenu cuts the position down to the item count, so the highest value means the end.
    // MF_BYPOSITION is added because without it the number would be searched for as a command id.
    return InsertMenu(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, item, text);
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
    Menu* m = menu_of(menu);
    if (m == nullptr) return FALSE;
    MenuEntry e;
    // The entry is made before the list is touched, so a bad popup handle adds nothing.
    if (!kr::entry_from_flags(flags, item, text, &e)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // Positions past the end append: 9 in a menu of three items inserts at 3.
        size_t at = std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
        return TRUE;
    }
    kr::MenuPlace place = kr::menu_find(menu, position, MF_BYCOMMAND);
    if (place.menu == nullptr) return FALSE;
    // The new item goes before the one found, in the menu that holds it, which may be a popup
    // below the one passed in.
    place.menu->items.insert(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index), std::move(e));
    return TRUE;
}

// Replaces the whole entry, state included: an item that was checked loses its mark unless flags
// holds MF_CHECKED again.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
    kr::MenuPlace place = kr::menu_find(menu, position, flags);
    if (place.menu == nullptr) return FALSE;
    MenuEntry e;
    if (!kr::entry_from_flags(flags, item, text, &e)) return FALSE;
    MenuEntry& old = place.menu->items[place.index];
    // Copied now because the assignment overwrites it. Comparing it with the new handle afterwards
    // keeps a popup that the changed item still opens.
    HMENU old_sub = old.submenu;
    old = std::move(e);
    // A popup that an item stops opening goes, as in Win32.
    if (old_sub && old_sub != old.submenu) DestroyMenu(old_sub);
    return TRUE;
}

// Takes the item out but leaves its popup alive, so the caller can hang it elsewhere and must
// otherwise destroy it. DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    kr::MenuPlace place = kr::menu_find(menu, position, flags);
    if (place.menu == nullptr) return FALSE;
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    kr::MenuPlace place = kr::menu_find(menu, position, flags);
    if (place.menu == nullptr) return FALSE;
    // The handle is read before erase makes the entry invalid, and the popup is destroyed only
    // once no item here names it.
    HMENU sub = place.menu->items[place.index].submenu;
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
    if (sub) DestroyMenu(sub);
    return TRUE;
}

// flags carries both the way to look up the item and its new state. MF_UNCHECKED is zero, so
// leaving out MF_CHECKED clears the mark. The result is the earlier mark, or 0xFFFFFFFF when there
// is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    kr::MenuPlace place = kr::menu_find(menu, item, flags);
    if (place.menu == nullptr) return 0xFFFFFFFFu;
    MenuEntry& e = place.menu->items[place.index];
    DWORD old = e.state & MF_CHECKED;
    e.state = (e.state & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    kr::MenuPlace place = kr::menu_find(menu, item, flags);
    // Zero would mean that the item was enabled before, so a missing item is reported as -1.
    if (place.menu == nullptr) return -1;
    MenuEntry& e = place.menu->items[place.index];
    UINT old = e.state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together. MF_ENABLED is zero, so passing it clears a grayed and a
    // disabled state alike.
    e.state = (e.state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    kr::MenuPlace from = kr::menu_find(menu, first, flags);
    kr::MenuPlace to = kr::menu_find(menu, last, flags);
    kr::MenuPlace chosen = kr::menu_find(menu, check, flags);
    // All three items must lie in one menu, since the range is walked by index. By command, that
    // may be a popup below the menu passed in.
    if (from.menu == nullptr || from.menu != to.menu || chosen.menu != from.menu) return FALSE;
    // This also refuses a reversed range, because no index can be at or above first and at or
    // below a smaller last.
    if (chosen.index < from.index || chosen.index > to.index) return FALSE;
    for (size_t i = from.index; i <= to.index; ++i) {
        MenuEntry& e = from.menu->items[i];
        if (e.submenu || (e.type & MF_SEPARATOR)) continue;
        if (i == chosen.index) {
            e.type |= MFT_RADIOCHECK;
            e.state |= MF_CHECKED;
        } else {
            // Only the mark is cleared. The radio type stays on items chosen earlier, so just one
            // item in the range shows as checked.
            e.state &= ~static_cast<UINT>(MF_CHECKED);
        }
    }
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = menu_of(menu);
    // The sign is tested before the cast, which would turn a negative position into a huge one. A
    // null result can also mean that the item opens no popup.
    if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return HMENU();
    return m->items[static_cast<size_t>(position)].submenu;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = menu_of(menu);
    // An empty menu gives 0, so -1 is left to mean that the handle is not a menu.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = menu_of(menu);
    if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
    const MenuEntry& e = m->items[static_cast<size_t>(position)];
    // A popup item has no command to report, so it gives the same value as a bad position, while a
    // separator gives 0.
    if (e.submenu) return 0xFFFFFFFFu;
    return (e.type & MF_SEPARATOR) ? 0 : e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    kr::MenuPlace place = kr::menu_find(menu, item, flags);
    if (place.menu == nullptr) return 0xFFFFFFFFu;
    return kr::menu_item_flags(place.menu->items[place.index]);
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    kr::MenuPlace place = kr::menu_find(menu, item, flags);
    if (place.menu == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    const std::string& text = place.menu->items[place.index].text;
    // Without a usable buffer the call reports the full length, so a caller can size one; it needs
    // one byte more for the terminator.
    if (buffer == nullptr || size <= 0) return static_cast<int>(text.size());
    // The text is copied raw, ampersands and tab included. With size 5, "&Restore" gives "&Res"
    // and the result is 4.
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFO info) {
    // The size is checked before the other fields are touched, so a caller with a shorter
    // structure is refused. A longer one passes.
    if (info == nullptr || info->cbSize < sizeof(MENUITEMINFO)) return FALSE;
    kr::MenuPlace place = kr::menu_find(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    if (place.menu == nullptr) return FALSE;
    const MenuEntry& e = place.menu->items[place.index];
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = e.type;
    if (info->fMask & MIIM_STATE) info->fState = e.state;
    if (info->fMask & MIIM_ID) info->wID = e.id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = e.submenu;
    if (info->fMask & MIIM_DATA) info->dwItemData = e.data;
    if (info->fMask & MIIM_BITMAP) info->hbmpItem = e.bitmap;
    // MIIM_TYPE asks for type and text together, while MIIM_FTYPE and MIIM_STRING ask for one
    // each.
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // cch goes in as the buffer size with its terminator and comes out as the length without
        // it. With no buffer, or with cch 0, it returns the full length. The test for zero also
        // keeps cch - 1 from wrapping round.
        if (info->dwTypeData != nullptr && info->cch > 0) {
            size_t n = std::min<size_t>(e.text.size(), info->cch - 1);
            std::memcpy(info->dwTypeData, e.text.data(), n);
            info->dwTypeData[n] = '\0';
            info->cch = static_cast<UINT>(n);
        } else {
            info->cch = static_cast<UINT>(e.text.size());
        }
    }
    return TRUE;
}

namespace kr {
namespace {

// Changes only the fields named in fMask. The popup handle is checked first, so a failure leaves
// the entry as it was.
bool apply_item_info(MenuEntry* e, LPCMENUITEMINFO info) {
    if (info->fMask & MIIM_SUBMENU) {
        if (info->hSubMenu && menu_of(info->hSubMenu) == nullptr) return false;
        e->submenu = info->hSubMenu;
        if (Menu* sub = menu_of(e->submenu)) sub->popup = true;
    }
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) e->type = info->fType;
    if (info->fMask & MIIM_STATE) e->state = info->fState;
    if (info->fMask & MIIM_ID) e->id = info->wID & 0xFFFF;
    if (info->fMask & MIIM_DATA) e->data = info->dwItemData;
    if (info->fMask & MIIM_BITMAP) e->bitmap = info->hbmpItem;
    // With MIIM_TYPE, dwTypeData is taken as a string only if the type is neither separator nor
    // bitmap. MIIM_STRING takes it as a string whatever the type.
    if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & (MF_SEPARATOR | MF_BITMAP)))) {
        e->text = info->dwTypeData ? info->dwTypeData : "";
    }
    return true;
}

}  // namespace
}  // namespace kr

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info) {
    if (info == nullptr || info->cbSize < sizeof(MENUITEMINFO)) return FALSE;
    kr::MenuPlace place = kr::menu_find(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    if (place.menu == nullptr) return FALSE;
    return kr::apply_item_info(&place.menu->items[place.index], info) ? TRUE : FALSE;
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info) {
    if (info == nullptr || info->cbSize < sizeof(MENUITEMINFO)) return FALSE;
    MenuEntry e;
    // The entry starts from its defaults, so fields not named in fMask keep those. A bad popup
    // handle stops the call before anything is inserted.
    if (!kr::apply_item_info(&e, info)) return FALSE;
    if (by_position) {
        Menu* m = menu_of(menu);
        if (m == nullptr) return FALSE;
        size_t at = std::min<size_t>(item, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
        return TRUE;
    }
    kr::MenuPlace place = kr::menu_find(menu, item, MF_BYCOMMAND);
    if (place.menu == nullptr) return FALSE;
    place.menu->items.insert(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index), std::move(e));
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position) {
    Menu* m = menu_of(menu);
    if (m == nullptr) return FALSE;
    // A menu has at most one default item, so the mark is cleared throughout this level first.
    // Popups below keep their own.
    for (MenuEntry& e : m->items) e.state &= ~static_cast<UINT>(MF_DEFAULT);
    if (item == 0xFFFFFFFFu) return TRUE;
    kr::MenuPlace place = kr::menu_find(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    // A search by command can end in a popup, and an item there cannot be the default of this
    // menu. A failed search gives a null menu and stops here too.
    if (place.menu != m) return FALSE;
    place.menu->items[place.index].state |= MF_DEFAULT;
    return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    kr::Window* w = kr::window_of(hwnd);
    // Child windows have no menu bar, and GetMenu refuses them in the same way.
    if (w == nullptr || (w->style & WS_CHILD)) return FALSE;
    if (menu && menu_of(menu) == nullptr) return FALSE;
    // The old link is cut before the new one is made, so setting the same menu again still ends
    // with bar_of pointing at the window. The old menu is not destroyed and stays with the caller.
    if (Menu* old = menu_of(w->menu)) old->bar_of = HWND();
    w->menu = menu;
    if (Menu* m = menu_of(menu)) {
        m->bar_of = hwnd;
        m->popup = false;
    }
    // The menu bar takes its line from the client area.
    SetWindowPos(hwnd, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    kr::Window* w = kr::window_of(hwnd);
    if (w == nullptr || (w->style & WS_CHILD)) return HMENU();
    // The window may still hold the handle of a menu that has been destroyed, so it is tested
    // before it is given out.
    return IsMenu(w->menu) ? w->menu : HMENU();
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    kr::paint_note_message();  // the frame compares its menu bar before it next paints
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    kr::Window* w = kr::window_of(hwnd);
    if (w == nullptr) return HMENU();
    // Reverting only throws away the changed menu and returns null. The next call without revert
    // builds the standard one through system_menu_of.
    if (revert) {
        if (IsMenu(w->system_menu)) DestroyMenu(w->system_menu);
        w->system_menu = HMENU();
        return HMENU();
    }
    return kr::system_menu_of(hwnd);
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const kr::ResourceTable* table = kr::module_resources(HMODULE(instance.v));
    if (table == nullptr || name == nullptr) return HMENU();
    const kr::MenuTemplate* t = kr::find_menu(table, name);
    if (t == nullptr) return HMENU();
    // Each call builds a new menu from the template, so changes to one copy do not reach another,
    // and the caller owns the result until it is destroyed.
    return kr::build_from_template(t->items, t->item_count, false);
}
