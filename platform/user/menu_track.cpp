// Menus shown to the user: popup menus, the menu bar opened from the keyboard and the
// window menu. Nobody points at items here: the script's `menu` line chooses one, by id
// or by its shown text, or dismisses the menu. The owner hears the messages Win32 sends
// while a menu is up, so that the program can set item states before the choice counts.
#include <algorithm>

#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kr/transcript.h"
#include "user/menu.h"
#include "user/menu_paint.h"
#include "win/keys.h"

namespace kr {
namespace {

constexpr WPARAM kMsgfMenu = 2;  // WM_ENTERIDLE's code for a menu

struct Tracking {
    HWND owner;
    bool notify = true;
    bool system = false;  // the window menu: its popups' WM_INITMENUPOPUP says so
    bool show = false;    // the root is a popup shown at `at`
    POINT at{0, 0};
};

// The popup shown while a menu is tracked, taken away however the tracking ends.
struct ShownPopup {
    HWND popup;
    ShownPopup(const Tracking& t, HMENU root) {
        if (t.show) popup = menu_popup_show(root, t.at, t.owner);
    }
    ~ShownPopup() {
        if (IsWindow(popup)) DestroyWindow(popup);
    }
};

// How an unanswered menu is named in the run's error: its first items.
std::string describe(HMENU menu) {
    std::string text = "menu";
    Menu* m = menu_of(menu);
    int shown = 0;
    for (size_t i = 0; m != nullptr && i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        if (e.type & MF_SEPARATOR) continue;
        if (shown == 3) {
            text += " ...";
            break;
        }
        text += " " + transcript_quote(menu_shown_text(e.text));
        ++shown;
    }
    return text;
}

void send(const Tracking& t, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (t.notify && IsWindow(t.owner)) SendMessage(t.owner, msg, wparam, lparam);
}

void select(const Tracking& t, const Menu* m, size_t index) {
    const MenuEntry& e = m->items[index];
    UINT flags = menu_item_flags(e) & 0xFFFF & ~0xFF00u;
    if (e.submenu) flags |= MF_POPUP;
    if (t.system) flags |= MF_SYSMENU;
    WORD item = e.submenu ? static_cast<WORD>(index) : static_cast<WORD>(e.id);
    send(t, WM_MENUSELECT, MAKEWPARAM(item, flags), static_cast<LPARAM>(m->handle.v));
}

// A popup a person sees goes to the transcript with its items as shown: the underlined
// letter marked by "&", the accelerator in angle brackets, a greyed or checked item marked.
void note_popup(HMENU menu) {
    Menu* m = menu_of(menu);
    if (m == nullptr) return;
    std::vector<std::string> items;
    for (const MenuEntry& e : m->items) {
        if (e.type & MF_SEPARATOR) {
            items.push_back("-");
            continue;
        }
        std::string text = e.text;
        const size_t tab = text.find('\t');
        if (tab != std::string::npos) text = text.substr(0, tab) + " <" + text.substr(tab + 1) + ">";
        if (e.submenu) text += " >";
        if (e.state & MF_CHECKED) text = "(checked) " + text;
        if (e.state & (MF_GRAYED | MF_DISABLED)) text = "(grey) " + text;
        items.push_back(text);
    }
    transcript_popup(items);
}

void close_menu(const Tracking& t, bool popup_loop) {
    send(t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    send(t, WM_EXITMENULOOP, popup_loop ? TRUE : FALSE, 0);
}

// Waits for the script's choice among the items of `root` (and the popups it opens);
// answers the chosen id, 0 when the menu was dismissed. Opening each popup on the way
// sends its WM_INITMENUPOPUP first, and a greyed item cannot be chosen.
int mnemonic_index(const Menu* m, char ch);

// A person's hands on a menu: the pointer highlights, a click chooses, the arrows, Enter,
// Esc and the mnemonics work as they do on any menu.
class PersonTracking {
public:
    PersonTracking(const Tracking& t, HMENU root, HWND root_popup) : t_(t) {
        if (root_popup) {
            levels_.push_back(Level{root, root_popup, -1, false});
            note_popup(root);
        }
    }
    ~PersonTracking() {
        for (Level& l : levels_) {
            set_hilite(l, -1);
            if (l.owned && IsWindow(l.popup)) DestroyWindow(l.popup);
        }
    }
    // Opens the popup of a menu bar item (the bar was clicked or a mnemonic typed).
    bool open_from_bar(HMENU bar, size_t index) {
        Menu* m = menu_of(bar);
        if (m == nullptr || index >= m->items.size() || !m->items[index].submenu) return false;
        HMENU sub = m->items[index].submenu;
        select(t_, m, index);
        send(t_, WM_INITMENUPOPUP, static_cast<WPARAM>(sub.v), MAKELPARAM(index, FALSE));
        RECT item = menu_bar_item_rect(t_.owner, index);
        levels_.push_back(Level{sub, menu_popup_show(sub, POINT{item.left, item.bottom}, t_.owner), -1, true});
        note_popup(sub);
        return true;
    }
    // Runs until an item is chosen (its id) or the menu is dismissed (0).
    UINT run() {
        // The menu holds the mouse while it is up: a click anywhere else dismisses it.
        HWND had_capture = GetCapture();
        SetCapture(t_.owner);
        UINT id = loop();
        if (GetCapture() == t_.owner) ReleaseCapture();
        if (IsWindow(had_capture)) SetCapture(had_capture);
        return id;
    }

private:
    UINT loop() {
        MSG m;
        while (!levels_.empty()) {
            if (!GetMessage(&m, HWND(), 0, 0)) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return 0;
            }
            if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
                point_at(m.pt, false);
            } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_NCLBUTTONDOWN ||
                       m.message == WM_NCRBUTTONDOWN) {
                if (level_at(m.pt) < 0) return 0;  // a click elsewhere dismisses the menu
            } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_NCLBUTTONUP) {
                if (UINT id = point_at(m.pt, true)) return id;
            } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                // The keys that work the menu make no characters: an Esc that closes the
                // menu must not reach the window below as a character after it.
                const int vk = static_cast<int>(m.wParam);
                if (vk != VK_ESCAPE && vk != VK_RETURN && vk != VK_UP && vk != VK_DOWN && vk != VK_LEFT && vk != VK_RIGHT)
                    TranslateMessage(&m);
                if (UINT id = key(vk)) return id;
            } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
                if (UINT id = mnemonic(static_cast<char>(m.wParam))) return id;
            } else if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) {
                if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) DispatchMessage(&m);
            }
        }
        return 0;
    }

    struct Level {
        HMENU menu;
        HWND popup;
        int hilite;
        bool owned;  // opened here (the root's popup belongs to the caller)
    };

    void set_hilite(Level& l, int index) {
        Menu* m = menu_of(l.menu);
        if (m == nullptr) return;
        for (size_t i = 0; i < m->items.size(); ++i) {
            if (static_cast<int>(i) == index) m->items[i].state |= MFS_HILITE;
            else m->items[i].state &= ~static_cast<UINT>(MFS_HILITE);
        }
        l.hilite = index;
        if (IsWindow(l.popup)) menu_popup_refresh(l.popup);
    }

    int level_at(POINT pt) const {
        for (size_t k = levels_.size(); k-- > 0;) {
            RECT r;
            if (GetWindowRect(levels_[k].popup, &r) && PtInRect(&r, pt)) return static_cast<int>(k);
        }
        return -1;
    }

    void close_below(size_t level) {
        while (levels_.size() > level + 1) {
            Level& l = levels_.back();
            set_hilite(l, -1);
            if (l.owned && IsWindow(l.popup)) DestroyWindow(l.popup);
            levels_.pop_back();
        }
    }

    // Highlights item `index` of a level, opening its popup; answers the id when it
    // is chosen (`choose`) and can be.
    UINT go(size_t level, int index, bool choose, bool open) {
        close_below(level);
        Level& l = levels_[level];
        Menu* m = menu_of(l.menu);
        if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->items.size()) return 0;
        if (l.hilite != index) {
            set_hilite(l, index);
            select(t_, m, static_cast<size_t>(index));
        }
        MenuEntry e = m->items[static_cast<size_t>(index)];
        bool grey = (e.state & (MF_GRAYED | MF_DISABLED)) != 0;
        if (e.submenu && open && !grey) {
            send(t_, WM_INITMENUPOPUP, static_cast<WPARAM>(e.submenu.v), MAKELPARAM(index, t_.system ? TRUE : FALSE));
            RECT item = menu_popup_item_rect(l.popup, static_cast<size_t>(index));
            POINT at{item.right, item.top};
            ClientToScreen(l.popup, &at);
            levels_.push_back(Level{e.submenu, menu_popup_show(e.submenu, at, t_.owner), -1, true});
            note_popup(e.submenu);
            return 0;
        }
        if (choose && !e.submenu && !grey && !(e.type & MFT_SEPARATOR)) {
            transcript_menu(menu_shown_text(e.text).c_str(), static_cast<int>(e.id));
            return e.id;
        }
        return 0;
    }

    UINT point_at(POINT pt, bool choose) {
        int level = level_at(pt);
        if (level < 0) return 0;
        int index = menu_popup_item_at(levels_[static_cast<size_t>(level)].popup, pt);
        Level& l = levels_[static_cast<size_t>(level)];
        if (!choose && index == l.hilite) return 0;
        return go(static_cast<size_t>(level), index, choose, true);
    }

    // The next item up or down that is no separator.
    int step(const Level& l, int dir) const {
        Menu* m = menu_of(l.menu);
        int n = m ? static_cast<int>(m->items.size()) : 0;
        for (int k = 1; k <= n; ++k) {
            int i = ((l.hilite < 0 ? (dir > 0 ? -1 : 0) : l.hilite) + dir * k + n * 2) % n;
            if (!(m->items[static_cast<size_t>(i)].type & MFT_SEPARATOR)) return i;
        }
        return -1;
    }

    UINT key(int vk) {
        size_t level = levels_.size() - 1;
        Level& l = levels_[level];
        switch (vk) {
            case VK_ESCAPE:
                // Back one popup; from the first, the menu is dismissed.
                if (level > 0) {
                    close_below(level - 1);
                } else {
                    set_hilite(l, -1);
                    if (l.owned && IsWindow(l.popup)) DestroyWindow(l.popup);
                    levels_.clear();
                }
                return 0;
            case VK_UP: return go(level, step(l, -1), false, false);
            case VK_DOWN: return go(level, step(l, 1), false, false);
            case VK_RIGHT: return l.hilite >= 0 ? go(level, l.hilite, false, true) : 0;
            case VK_LEFT:
                if (level > 0) close_below(level - 1);
                return 0;
            case VK_RETURN: return l.hilite >= 0 ? go(level, l.hilite, true, true) : 0;
            default: return 0;
        }
    }

    UINT mnemonic(char ch) {
        size_t level = levels_.size() - 1;
        Menu* m = menu_of(levels_[level].menu);
        int index = m ? mnemonic_index(m, ch) : -1;
        return index >= 0 ? go(level, index, true, true) : 0;
    }

    Tracking t_;
    std::vector<Level> levels_;
};

UINT choose(const Tracking& t, HMENU root, bool popup_loop) {
    ShownPopup shown_popup(t, root);
    send(t, WM_ENTERIDLE, kMsgfMenu, static_cast<LPARAM>(t.owner.v));
    // A person works the menu unless the script answers it: an answer queued for the
    // dialog the chosen item opens is no answer for the menu.
    const ScriptCommand* queued = driver_person_present() ? script_peek_answer() : nullptr;
    if (driver_person_present() && (queued == nullptr || script_answer_kind(*queued) != AnswerKind::Menu)) {
        UINT id = 0;
        {
            PersonTracking person(t, root, shown_popup.popup);
            bool open = shown_popup.popup != HWND();
            if (!open && root == GetMenu(t.owner)) {
                // The menu bar: the item under the pointer opens, or runs when it opens nothing.
                POINT pt{0, 0};
                GetCursorPos(&pt);
                int index = menu_bar_item_at(t.owner, pt);
                Menu* m = menu_of(root);
                if (m != nullptr && index >= 0 && !m->items[static_cast<size_t>(index)].submenu) {
                    const MenuEntry& e = m->items[static_cast<size_t>(index)];
                    if (!(e.state & (MF_GRAYED | MF_DISABLED))) {
                        transcript_menu(menu_shown_text(e.text).c_str(), static_cast<int>(e.id));
                        id = e.id;
                    }
                } else {
                    open = index >= 0 && person.open_from_bar(root, static_cast<size_t>(index));
                }
            }
            if (open) id = person.run();
        }
        if (id == 0) transcript_menu(nullptr, 0);
        close_menu(t, popup_loop);
        return id;
    }
    ScriptCommand answer = script_take_answer(AnswerKind::Menu, describe(root));
    std::string at = "line " + std::to_string(answer.line) + ": ";
    if (answer.cancel) {
        close_menu(t, popup_loop);
        transcript_menu(nullptr, 0);
        return 0;
    }
    UINT wanted = static_cast<UINT>(answer.number);
    std::string wanted_text = menu_shown_text(answer.text);
    auto path_to = [&]() {
        return answer.by_number ? menu_path_to(root, &wanted, nullptr) : menu_path_to(root, nullptr, &wanted_text);
    };
    std::vector<MenuPlace> path = path_to();
    std::string named = answer.by_number ? std::to_string(wanted) : transcript_quote(answer.text);
    if (path.empty()) run_fail(kRunExitScript, at + "the " + describe(root) + " has no item " + named);
    // The popups on the way open in turn, each told before it shows. The owner may
    // change or destroy menus meanwhile: each step is looked up by its handle again.
    std::vector<std::pair<HMENU, size_t>> steps;
    for (const MenuPlace& p : path) steps.emplace_back(p.menu->handle, p.index);
    for (size_t k = 0; k + 1 < steps.size(); ++k) {
        Menu* m = menu_of(steps[k].first);
        if (m == nullptr || steps[k].second >= m->items.size()) break;
        HMENU sub = m->items[steps[k].second].submenu;
        select(t, m, steps[k].second);
        send(t, WM_INITMENUPOPUP, static_cast<WPARAM>(sub.v), MAKELPARAM(steps[k].second, t.system ? TRUE : FALSE));
    }
    // What the owner did on the way counts: the item is looked for again.
    path = path_to();
    if (path.empty()) run_fail(kRunExitScript, at + "the " + describe(root) + " has no item " + named);
    const MenuPlace& last = path.back();
    const MenuEntry& e = last.menu->items[last.index];
    std::string shown = menu_shown_text(e.text);
    UINT id = e.id;
    if (e.state & (MF_GRAYED | MF_DISABLED)) {
        run_fail(kRunExitScript, at + "menu item " + transcript_quote(shown) + " (" + std::to_string(id) +
                                     ") is greyed and cannot be chosen");
    }
    select(t, last.menu, last.index);
    close_menu(t, popup_loop);
    transcript_menu(shown.c_str(), static_cast<int>(id));
    return id;
}

// The window menu's items follow the window's state before it shows.
void update_system_menu(HWND hwnd, HMENU menu) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    bool min = (w->style & WS_MINIMIZE) != 0, max = (w->style & WS_MAXIMIZE) != 0;
    auto state = [&](UINT id, bool enabled) { EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); };
    state(SC_RESTORE, min || max);
    state(SC_MOVE, !max);
    state(SC_SIZE, !min && !max && (w->style & WS_THICKFRAME));
    state(SC_MINIMIZE, !min && (w->style & WS_MINIMIZEBOX));
    state(SC_MAXIMIZE, !max && (w->style & WS_MAXIMIZEBOX));
    state(SC_CLOSE, !(w->window_class->style & CS_NOCLOSE));
}

// The first item of a menu bar whose mnemonic is `ch`, or -1.
int mnemonic_index(const Menu* m, char ch) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < m->items.size(); ++i) {
        const std::string& text = m->items[i].text;
        for (size_t k = 0; k + 1 < text.size(); ++k) {
            if (text[k] != '&') continue;
            if (text[k + 1] == '&') {
                ++k;
                continue;
            }
            if (lower(text[k + 1]) == lower(ch)) return static_cast<int>(i);
            break;
        }
    }
    return -1;
}

}  // namespace

void system_menu_track(HWND hwnd) {
    HMENU menu = system_menu_of(hwnd);
    if (!IsMenu(menu)) return;
    update_system_menu(hwnd, menu);
    Tracking t{hwnd, true, true};
    // The window menu drops from the caption's corner.
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT client{0, 0};
    ClientToScreen(hwnd, &client);
    t.show = true;
    t.at = POINT{r.left + GetSystemMetrics(SM_CXFRAME), std::min(client.y, static_cast<LONG>(r.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)))};
    send(t, WM_ENTERMENULOOP, FALSE, 0);
    send(t, WM_INITMENU, static_cast<WPARAM>(menu.v), 0);
    send(t, WM_INITMENUPOPUP, static_cast<WPARAM>(menu.v), MAKELPARAM(0, TRUE));
    UINT id = choose(t, menu, false);
    if (id != 0 && IsWindow(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, id, 0);
}

void menu_bar_track(HWND hwnd, WPARAM command, LPARAM lparam) {
    bool keyboard = (command & 0xFFF0) == SC_KEYMENU;
    if (!keyboard) {
        // A maximised MDI child's buttons on the bar act on the child.
        HWND child;
        UINT sc = menu_bar_child_command(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &child);
        if (sc == SC_KEYMENU) {
            system_menu_track(child);
            return;
        }
        if (sc != 0) {
            PostMessage(child, WM_SYSCOMMAND, sc, 0);
            return;
        }
    }
    if (keyboard && lparam == ' ') {
        system_menu_track(hwnd);
        return;
    }
    HMENU bar = GetMenu(hwnd);
    Menu* m = menu_of(bar);
    if (m == nullptr || m->items.empty()) {
        if (keyboard && lparam != 0) MessageBeep(0);
        return;
    }
    Tracking t{hwnd, true, false};
    HMENU root = bar;
    if (keyboard && lparam != 0) {
        int index = mnemonic_index(m, static_cast<char>(lparam));
        if (index < 0) {
            MessageBeep(0);
            return;
        }
        send(t, WM_ENTERMENULOOP, FALSE, 0);
        send(t, WM_INITMENU, static_cast<WPARAM>(bar.v), 0);
        // The owner may have changed the bar: the item is read after it was told.
        if ((m = menu_of(bar)) == nullptr || static_cast<size_t>(index) >= m->items.size()) return;
        MenuEntry e = m->items[static_cast<size_t>(index)];
        select(t, m, static_cast<size_t>(index));
        if (!e.submenu) {
            // A command on the bar itself runs at once.
            close_menu(t, false);
            if (!(e.state & (MF_GRAYED | MF_DISABLED))) {
                transcript_menu(menu_shown_text(e.text).c_str(), static_cast<int>(e.id));
                PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(e.id, 0), 0);
            }
            return;
        }
        root = e.submenu;
        RECT item = menu_bar_item_rect(hwnd, static_cast<size_t>(index));
        t.show = !IsRectEmpty(&item);
        t.at = POINT{item.left, item.bottom};
        send(t, WM_INITMENUPOPUP, static_cast<WPARAM>(root.v), MAKELPARAM(index, FALSE));
    } else {
        send(t, WM_ENTERMENULOOP, FALSE, 0);
        send(t, WM_INITMENU, static_cast<WPARAM>(bar.v), 0);
        if ((m = menu_of(bar)) != nullptr && !m->items.empty()) select(t, m, 0);
    }
    UINT id = choose(t, root, false);
    if (id != 0 && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

}  // namespace kr

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
    kr::Tracking t{owner, !(flags & TPM_NONOTIFY), false};
    t.show = true;
    t.at = POINT{x, y};
    kr::send(t, WM_ENTERMENULOOP, TRUE, 0);
    kr::send(t, WM_INITMENU, static_cast<WPARAM>(menu.v), 0);
    kr::send(t, WM_INITMENUPOPUP, static_cast<WPARAM>(menu.v), MAKELPARAM(0, FALSE));
    UINT id = kr::choose(t, menu, true);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (id != 0 && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
