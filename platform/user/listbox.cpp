// List boxes ("LISTBOX"): items in order or sorted, one selection or several
// (LBS_MULTIPLESEL toggles items, LBS_EXTENDEDSEL selects one unless Shift or Ctrl say
// otherwise), a value per item, and LBN_ notifications when the user changes the
// selection (LBS_NOTIFY). Item height is fixed, so a click finds its item exactly.
#include <algorithm>
#include <cstring>

#include "kr/codepage.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/list_items.h"
#include "win/keys.h"

namespace kr {

// Implements the list box window and the searching, sorting and scrolling arithmetic that works on
// plain item vectors. Messages reach listbox_proc, which keeps a ListData on the window and
// changes its items, selection and scroll position. Choices by the user go through user_choose,
// which updates the selection first and then notifies the parent; LB_ messages from the program
// change it silently. Notifications and focus changes can run other code, so the input cases fetch
// the ListData again afterwards before using it.
size_t list_sorted_position(const std::vector<ListItem>& items, const std::string& text) {
    std::string key = cp1252_upper(text);
    // Passing over equal keys keeps equal texts in order of arrival: with "ant" and "Bee" present,
    // a new "bee" goes to position 2.
    size_t i = 0;
    while (i < items.size() && cp1252_upper(items[i].text) <= key) ++i;
    return i;
}

// Looks at n items from the one after `start`, so `start` itself comes last and is found again
// when nothing else matches. With four items and start 2 the order is 3, 0, 1, 2. An empty text
// without `exact` matches the first item looked at.
int list_find(const std::vector<ListItem>& items, int start, const std::string& text, bool exact) {
    int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    std::string key = cp1252_upper(text);
    // A start outside the list begins at item 0, as -1 does.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        std::string item = cp1252_upper(items[static_cast<size_t>(i)].text);
        // compare cuts the item to the key's length, so an item shorter than the key cannot match.
        if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
    }
    return -1;
}

LRESULT list_copy_text(const std::vector<ListItem>& items, WPARAM index, LPARAM buffer) {
    // The index is unsigned, so a -1 from the caller becomes a huge number and fails this test as
    // well.
    if (index >= items.size() || buffer == 0) return -1;
    const std::string& t = items[index].text;
    std::memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
    // The length leaves out the NUL that was copied.
    return static_cast<LRESULT>(t.size());
}

namespace {

// The largest first item that still fills the page: 10 items in 4 rows give 6. A list that fits
// gives 0.
int last_top(int count, int rows) { return std::max(0, count - std::max(rows, 1)); }

}  // namespace

// The cases move `top` without regard to the ends; the clamp at the end is what keeps the result
// between 0 and last_top.
int list_scrolled_top(int top, int count, int rows, int code, int thumb) {
    const int page = std::max(rows, 1);
    switch (code) {
        case SB_LINEUP: top -= 1; break;
        case SB_LINEDOWN: top += 1; break;
        // A page step leaves one item of the old page in view, and still moves by one when the box
        // has a single row.
        case SB_PAGEUP: top -= std::max(page - 1, 1); break;
        case SB_PAGEDOWN: top += std::max(page - 1, 1); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = thumb; break;
        case SB_TOP: top = 0; break;
        // One past the last item on purpose: the clamp brings it back to the last full page.
        case SB_BOTTOM: top = count; break;
        // Other codes keep the position, but it is still clamped, which matters if the list has
        // become shorter.
        default: break;
    }
    return std::clamp(top, 0, last_top(count, rows));
}

int list_wheel_top(int top, int count, int rows, int delta) {
    constexpr int kLinesPerNotch = 3;
    // Multiplying before dividing lets part of a notch count: a delta of 40 is 40 * 3 / 120, one
    // item up. A positive delta lowers `top`.
    return std::clamp(top - delta * kLinesPerNotch / WHEEL_DELTA, 0, last_top(count, rows));
}

// An item already in view leaves `top` alone, an item above becomes the first row, and an item
// below becomes the last: with 4 rows and top 0, index 6 gives 3. Index -1 moves nothing.
int list_top_showing(int top, int count, int rows, int index) {
    const int page = std::max(rows, 1);
    if (index >= 0 && index < top) top = index;
    else if (index >= top + page) top = index - page + 1;
    return std::clamp(top, 0, last_top(count, rows));
}

namespace {

// Both the click position and the number of visible rows are computed from this height, so the
// painting of rows has to agree with it.
constexpr int kItemHeight = 13;  // one line of the dialog font

// The state of one list box, attached to its window in WM_NCCREATE. The `selected` flags in the
// items tell what is selected; `current` and `anchor` are indices that have to be moved when items
// are inserted or deleted before them.
struct ListData : WindowData {
    std::vector<ListItem> items;
    int current = -1;  // the one selection, or the caret of a multiple-selection box
    // The fixed end of a Shift range in an LBS_EXTENDEDSEL box; -1 until an item has been chosen.
    int anchor = -1;
    int top = 0;
    std::vector<int> tab_stops;  // dialog units, as LB_SETTABSTOPS gave them
};

ListData* data_of(HWND hwnd) { return window_data<ListData>(hwnd); }

bool multiple(const Window* w) { return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool notifies(const Window* w) { return (w->style & LBS_NOTIFY) != 0; }
// A box that is not owner-drawn holds strings even without LBS_HASSTRINGS.
bool has_strings(const Window* w) {
    return (w->style & LBS_HASSTRINGS) || !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
}

// A negative index converted to WPARAM is huge, so one comparison rejects both ends.
bool valid(const ListData* d, WPARAM index) { return static_cast<size_t>(index) < d->items.size(); }

// How many items the box shows at once.
int rows_of(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Counts whole rows, and at least one, so that paging works in a box lower than one item.
    return std::max<int>(1, (r.bottom - r.top) / kItemHeight);
}

// Adds one item for both insertion messages and answers its position. A negative index appends;
// `sort` overrides the index, though not in a box without strings, since there is no text to
// compare.
LRESULT insert(HWND hwnd, int index, LPARAM lparam, bool sort) {
    Window* w = window_of(hwnd);
    ListData* d = data_of(hwnd);
    if (d == nullptr) return LB_ERR;
    ListItem item;
    if (has_strings(w)) {
        item.text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
    } else {
        item.data = static_cast<ULONG_PTR>(lparam);  // an owner-drawn item is its value
    }
    size_t at = sort && has_strings(w) ? list_sorted_position(d->items, item.text)
                : index < 0          ? d->items.size()
                                     : static_cast<size_t>(index);
    // An index equal to the count is allowed and appends; anything beyond is refused before the
    // vector is touched.
    if (at > d->items.size()) return LB_ERR;
    d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    // Both indices keep naming the same item: with the caret on 2, an insertion at 1 moves it to
    // 3.
    if (d->current >= static_cast<int>(at)) ++d->current;
    if (d->anchor >= static_cast<int>(at)) ++d->anchor;
    return static_cast<LRESULT>(at);
}

// Clears the other flags first, so that one item at most stays selected. Index -1 selects nothing
// and leaves no current item.
void select_only(ListData* d, int index) {
    for (ListItem& i : d->items) i.selected = false;
    if (index >= 0 && static_cast<size_t>(index) < d->items.size()) d->items[static_cast<size_t>(index)].selected = true;
    d->current = index;
}

// A user's choice of an item (a click, a key, the script's `select`).
void user_choose(HWND hwnd, int index, bool toggle, bool range) {
    Window* w = window_of(hwnd);
    ListData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr || index < 0 || static_cast<size_t>(index) >= d->items.size()) return;
    if (!multiple(w)) {
        // Choosing the selected item again is no change, so the parent hears nothing.
        if (d->current == index) return;
        select_only(d, index);
    } else if (w->style & LBS_MULTIPLESEL || toggle) {
        // An LBS_MULTIPLESEL box lands here for each choice, an LBS_EXTENDEDSEL box when Ctrl is
        // down. The item becomes the anchor even when this switches it off.
        d->items[static_cast<size_t>(index)].selected = !d->items[static_cast<size_t>(index)].selected;
        d->current = d->anchor = index;
    } else if (range && d->anchor >= 0) {
        // The range replaces the old selection and the anchor stays put: with anchor 2, choosing 5
        // selects 2 to 5, and then choosing 3 leaves 2 to 3.
        for (ListItem& i : d->items) i.selected = false;
        int a = std::min(d->anchor, index), b = std::max(d->anchor, index);
        for (int i = a; i <= b; ++i) d->items[static_cast<size_t>(i)].selected = true;
        d->current = index;
    } else {
        select_only(d, index);
        d->anchor = index;
    }
    // Sent last, so that a parent asking for the selection in its handler gets the new one. The
    // handler may also destroy the list, so `d` must not be used after this.
    if (notifies(w)) notify_parent(hwnd, LBN_SELCHANGE);
}

// Handles a message in two switches: the cases of the first return, and what it does not know
// falls through to the second. `d` is null until WM_NCCREATE has attached the data, so cases that
// use it test it first.
LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    ListData* d = data_of(hwnd);
    switch (msg) {
        case WM_NCCREATE:
            w->data = std::make_unique<ListData>();
            return DefWindowProc(hwnd, msg, wparam, lparam);
        case WM_GETDLGCODE:
            // Asks the dialog to leave the arrow keys and characters to the list instead of using
            // them to move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
            return insert(hwnd, -1, lparam, (w->style & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            // An explicit position wins over LBS_SORT; -1 appends.
            return insert(hwnd, static_cast<int>(wparam), lparam, false);
        case LB_DELETESTRING: {
            if (d == nullptr || !valid(d, wparam)) return LB_ERR;
            int index = static_cast<int>(wparam);
            d->items.erase(d->items.begin() + index);
            if (d->current == index) d->current = -1;
            else if (d->current > index) --d->current;
            // An anchor on the deleted item steps back by one, which gives -1 when it was item 0.
            if (d->anchor >= index) --d->anchor;
            return static_cast<LRESULT>(d->items.size());
        }
        case LB_RESETCONTENT:
            if (d != nullptr) *d = ListData();
            return 0;
        case LB_GETCOUNT:
            return d ? static_cast<LRESULT>(d->items.size()) : 0;
        case LB_GETCURSEL:
            if (d == nullptr) return LB_ERR;
            // In a multiple-selection box this is the caret, whether or not its item is selected.
            if (multiple(w)) return d->current;
            return d->current >= 0 ? d->current : LB_ERR;
        case LB_SETCURSEL: {
            if (d == nullptr || multiple(w)) return LB_ERR;
            int index = static_cast<int>(wparam);
            // Index -1 is the way to clear the selection, and it answers LB_ERR although it did
            // its work.
            if (index == -1 || !valid(d, wparam)) {
                select_only(d, -1);
                return LB_ERR;
            }
            select_only(d, index);
            return index;
        }
        case LB_GETTEXT:
            return d ? list_copy_text(d->items, wparam, lparam) : LB_ERR;
        case LB_GETTEXTLEN:
            return d && valid(d, wparam) ? static_cast<LRESULT>(d->items[wparam].text.size()) : LB_ERR;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING: {
            if (d == nullptr || lparam == 0) return LB_ERR;
            // wparam is the item before the first one searched, -1 for the whole list from the
            // top. LB_SELECTSTRING matches by beginning, like LB_FINDSTRING.
            int found = list_find(d->items, static_cast<int>(wparam), reinterpret_cast<LPCSTR>(lparam),
                                  msg == LB_FINDSTRINGEXACT);
            if (found < 0) return LB_ERR;
            if (msg == LB_SELECTSTRING) {
                if (multiple(w)) return LB_ERR;
                select_only(d, found);
            }
            return found;
        }
        case LB_GETITEMDATA:
            return d && valid(d, wparam) ? static_cast<LRESULT>(d->items[wparam].data) : LB_ERR;
        case LB_SETITEMDATA:
            if (d == nullptr || !valid(d, wparam)) return LB_ERR;
            d->items[wparam].data = static_cast<ULONG_PTR>(lparam);
            return TRUE;
        case LB_GETSEL:
            return d && valid(d, wparam) ? d->items[wparam].selected : LB_ERR;
        default:
            break;
    }
    switch (msg) {
        case LB_SETSEL: {
            if (d == nullptr || !multiple(w)) return LB_ERR;
            int index = static_cast<int>(lparam);
            // Index -1 switches the whole list on or off and leaves the caret where it is.
            if (index == -1) {
                for (ListItem& i : d->items) i.selected = wparam != 0;
                return 0;
            }
            if (!valid(d, static_cast<WPARAM>(index))) return LB_ERR;
            d->items[static_cast<size_t>(index)].selected = wparam != 0;
            d->current = index;
            return 0;
        }
        case LB_SELITEMRANGE:
        case LB_SELITEMRANGEEX: {
            if (d == nullptr || !multiple(w)) return LB_ERR;
            int first = msg == LB_SELITEMRANGE ? LOWORD(lparam) : static_cast<int>(wparam);
            int last = msg == LB_SELITEMRANGE ? HIWORD(lparam) : static_cast<int>(lparam);
            // The EX form has no on or off argument; the order of the ends says it: 2 to 5
            // selects, 5 to 2 deselects. This has to be read before the swap below puts the ends
            // in order.
            bool on = msg == LB_SELITEMRANGE ? wparam != 0 : first <= last;
            if (first > last) std::swap(first, last);
            for (int i = std::max(first, 0); i <= last && static_cast<size_t>(i) < d->items.size(); ++i) {
                d->items[static_cast<size_t>(i)].selected = on;
            }
            return 0;
        }
        case LB_GETSELCOUNT: {
            if (d == nullptr || !multiple(w)) return LB_ERR;
            return std::count_if(d->items.begin(), d->items.end(), [](const ListItem& i) { return i.selected; });
        }
        case LB_GETSELITEMS: {
            if (d == nullptr || !multiple(w)) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lparam);
            int n = 0;
            // wparam is the room in the caller's array, counted in ints; the copying stops when it
            // is full.
            for (size_t i = 0; i < d->items.size() && static_cast<WPARAM>(n) < wparam && out != nullptr; ++i) {
                if (d->items[i].selected) out[n++] = static_cast<int>(i);
            }
            return n;
        }
        case LB_SETCARETINDEX:
            if (d == nullptr || !valid(d, wparam)) return LB_ERR;
            d->current = static_cast<int>(wparam);
            return 0;
        case LB_GETCARETINDEX:
            return d ? std::max(d->current, 0) : 0;
        case LB_SETANCHORINDEX:
            if (d == nullptr || !valid(d, wparam)) return LB_ERR;
            d->anchor = static_cast<int>(wparam);
            return 0;
        case LB_GETANCHORINDEX:
            return d ? d->anchor : LB_ERR;
        case LB_GETTOPINDEX:
            return d ? d->top : 0;
        case LB_SETTOPINDEX:
            // Position 0 is accepted for an empty list too, where valid would refuse it.
            if (d == nullptr || (!valid(d, wparam) && wparam != 0)) return LB_ERR;
            d->top = static_cast<int>(wparam);
            return 0;
        case LB_GETITEMHEIGHT:
            return kItemHeight;
        case LB_SETITEMHEIGHT:
            return TRUE;
        case LB_SETTABSTOPS: {
            if (d == nullptr) return FALSE;
            const int* given = reinterpret_cast<const int*>(lparam);
            // No stops and no array is a valid request: it empties the list, and listbox_tab_stops
            // then uses the default spacing.
            if (wparam > 0 && given == nullptr) return FALSE;
            d->tab_stops.assign(given, given + wparam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case LB_DIR:
            return LB_ERR;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Moving the focus sends messages whose handlers may destroy this window, so the data
            // is fetched again on the next line.
            SetFocus(hwnd);
            if ((d = data_of(hwnd)) == nullptr) return 0;
            // With top 5, a click at y 30 is in row 30 / 13 = 2 and so hits item 7.
            int index = d->top + GET_Y_LPARAM(lparam) / kItemHeight;
            if (index < 0 || static_cast<size_t>(index) >= d->items.size()) return 0;
            // The first click of the pair has already made the choice, so the second one is just
            // reported.
            if (msg == WM_LBUTTONDBLCLK) {
                if (notifies(w)) notify_parent(hwnd, LBN_DBLCLK);
                return 0;
            }
            user_choose(hwnd, index, (wparam & MK_CONTROL) != 0, (wparam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_KEYDOWN: {
            if (d == nullptr || d->items.empty()) return 0;
            int n = static_cast<int>(d->items.size());
            // With no current item this is -1, and both Up and Down then lead to item 0.
            int index = d->current;
            switch (wparam) {
                case VK_UP: index = std::max(0, index - 1); break;
                case VK_DOWN: index = std::min(n - 1, index + 1); break;
                case VK_PRIOR: index = std::max(0, index - std::max(rows_of(hwnd) - 1, 1)); break;
                case VK_NEXT: index = std::min(n - 1, index + std::max(rows_of(hwnd) - 1, 1)); break;
                case VK_HOME: index = 0; break;
                case VK_END: index = n - 1; break;
                case VK_SPACE:
                    if (w->style & LBS_MULTIPLESEL) user_choose(hwnd, std::max(index, 0), true, false);
                    return 0;
                default: return 0;
            }
            // In an LBS_MULTIPLESEL box the keys move the caret without selecting, and Space
            // toggles the item; in the others moving is choosing, with Shift stretching the range.
            if (w->style & LBS_MULTIPLESEL) {
                d->current = index;
            } else {
                user_choose(hwnd, index, false, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            }
            // The item the keys reached comes into view.
            if ((d = data_of(hwnd)) != nullptr) d->top = list_top_showing(d->top, n, rows_of(hwnd), index);
            return 0;
        }
        case WM_VSCROLL:
            if (d != nullptr) {
                // The painter follows the new top, the bar's thumb too.
                d->top = list_scrolled_top(d->top, static_cast<int>(d->items.size()), rows_of(hwnd), LOWORD(wparam),
                                           static_cast<short>(HIWORD(wparam)));
            }
            return 0;
        case WM_MOUSEWHEEL:
            if (d != nullptr) {
                d->top = list_wheel_top(d->top, static_cast<int>(d->items.size()), rows_of(hwnd),
                                        GET_WHEEL_DELTA_WPARAM(wparam));
            }
            return 0;
        case WM_SETFOCUS:
            notify_parent(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notify_parent(hwnd, LBN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

// Gives the tab stops in pixels. With no stop or one stop, `stops` stays empty and the interval
// alone describes them; with more, the stops are listed in ascending order and the interval is the
// default spacing. False without LBS_USETABSTOPS, and then neither output is written.
bool listbox_tab_stops(HWND list, std::vector<int>* stops, int* interval) {
    const Window* w = window_of(list);
    const ListData* d = data_of(list);
    if (w == nullptr || d == nullptr || !(w->style & LBS_USETABSTOPS)) return false;
    // Dialog units across are a quarter of the dialog font's average width.
    auto pixels = [list](int units) {
        // MapDialogRect does the conversion with the font of the dialog that owns the list, so the
        // list's parent has to be that dialog.
        RECT r{0, 0, units, 0};
        MapDialogRect(GetParent(list), &r);
        return static_cast<int>(r.right);
    };
    stops->clear();
    constexpr int kDefaultStop = 32;
    if (d->tab_stops.size() <= 1) {
        *interval = std::max(1, pixels(d->tab_stops.empty() ? kDefaultStop : d->tab_stops.front()));
        return true;
    }
    for (int stop : d->tab_stops) stops->push_back(pixels(stop));
    std::sort(stops->begin(), stops->end());
    *interval = std::max(1, pixels(kDefaultStop));
    return true;
}

// Chooses an item as the user would, notification included. An item already selected in a
// multiple-selection box is left alone, because the toggle in user_choose would deselect it. True
// means that the item exists, not that something changed.
bool listbox_choose(HWND list, int index) {
    ListData* d = data_of(list);
    if (d == nullptr || index < 0 || static_cast<size_t>(index) >= d->items.size()) return false;
    Window* w = window_of(list);
    // A multiple-selection box gets the item added; the others select it alone.
    if (multiple(w) && d->items[static_cast<size_t>(index)].selected) return true;
    if ((w->style & LBS_EXTENDEDSEL)) {
        user_choose(list, index, false, false);
    } else {
        user_choose(list, index, (w->style & LBS_MULTIPLESEL) != 0, false);
    }
    return true;
}

// CS_DBLCLKS is what makes the second click arrive as WM_LBUTTONDBLCLK.
void register_listbox_class() { register_system_class("LISTBOX", listbox_proc, CS_DBLCLKS, 0, IDC_ARROW); }

}  // namespace kr
