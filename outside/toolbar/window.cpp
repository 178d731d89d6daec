// The control on the screen: two strips docked at the top and bottom of its parent,
// each a row per visible band, painted in the classic look, and what the mouse and the
// keyboard do there. A menu bar item opens its pop-up band as a pop-up menu of the
// platform (so the menu's keys and the script's `menu` answers work as on any menu);
// the chosen item is clicked like any tool.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kr/dock.h"
#include "toolbar.h"

namespace tbar {
namespace {

constexpr char kClass[] = "KrvToolbarBand";
// Row heights in pixels, one per band kind. A tool row of 28 holds buttons 22 high, which leaves 3
// pixels above and below them.
constexpr int kMenuRow = 20, kToolRow = 28, kStatusRow = 22;
constexpr int kButtonWidth = 24, kButtonHeight = 22, kGap = 8;
// Pop-up bands name each other, so a band that names itself, directly or through another, would
// recurse without end. build_menu and find_in_popups both start at depth 1 and give up past this
// limit; keep them on the same one, so that each item shown can be found again.
constexpr int kMaxDepth = 10;
// Nine ids, 0xEF00 to 0xEF08. Tool ids share the same 16-bit space in a menu, and open_popup tests
// this range before it looks for a tool.
constexpr UINT kWindowListFirst = 0xEF00;  // the window list's items while a menu is up
constexpr int kChildButtonWidth = 16, kChildButtonHeight = 14;
constexpr char kEmptyPopup[] = "(none)";

// Maps a strip's handle to the control that made it, which is how band_proc gets from a window to
// its object. The pointers are not owned: create enters both strips and destroy takes them out, so
// an entry must not outlive its control.
std::map<uint32_t, Control*>& owners() {
    static std::map<uint32_t, Control*> m;
    return m;
}

HFONT ui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The width of a caption in the interface font. Placing the bands measures the same few
// captions again at every layout, and the stock font never changes: each is measured once.
int text_width(const std::string& text) {
    static std::map<std::string, int, std::less<>> measured;
    if (auto found = measured.find(text); found != measured.end()) return found->second;
    HDC dc = GetDC(HWND());
    if (!dc) return 0;  // nothing measured: nothing kept
    // DT_NOPREFIX is left out, so the ampersand that marks a mnemonic adds no width: "&File"
    // measures like "File". The old font goes back in before the DC is released.
    HGDIOBJ old = SelectObject(dc, ui_font());
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    return measured.emplace(text, r.right - r.left).first->second;
}

int row_height(Kind kind) {
    return kind == Kind::MenuBar ? kMenuRow : kind == Kind::StatusBar ? kStatusRow : kToolRow;
}

// Both strips share this procedure. While CreateWindow or DestroyWindow runs, the strip is not in
// owners(), so the control is null and most messages fall through to DefWindowProc.
LRESULT CALLBACK band_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Control* c = control_of(hwnd);
    switch (message) {
        case WM_PAINT:
            if (c != nullptr) {
                c->paint(hwnd);
                return 0;
            }
            break;
        case WM_ERASEBKGND: return 1;  // the paint covers the whole strip
        case WM_SIZE:
            // The parent's new width: panes and rows are placed across it again.
            if (c != nullptr) {
                // This only places the rows again and does not dock or resize anything, so a size
                // message cannot set off another one.
                c->layout_size(LOWORD(lparam));
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            if (c != nullptr) {
                // The coordinates are read as signed values: with the mouse captured, a point left
                // of or above the strip is negative.
                c->mouse(hwnd, message, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wparam itself, so they are masked off before
            // the comparison. lparam carries the character typed with Alt, or 0 when the menu key
            // was pressed alone.
            if ((wparam & 0xFFF0) == SC_KEYMENU && c != nullptr) {
                c->menu_key(static_cast<int>(lparam));
                return 0;
            }
            break;
        case WM_TIMER:
            if (c != nullptr) {
                c->tip_tick(hwnd);
                return 0;
            }
            break;
        // A click on a strip leaves the active window as it is, and the click itself still
        // arrives.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: break;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

void register_class() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = band_proc;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    done = true;
}

// Draws a picture at (x, y): mask pixels show the face; a greyed picture shows its
// shape embossed.
void draw_picture(HDC dc, const Picture& p, int x, int y, bool enabled) {
    // A COLORREF keeps red in its lowest byte, while a 32-bit DIB pixel keeps blue there, so the
    // system colours are turned round first. A face of RGB(192, 200, 212) is 0xD4C8C0 as a
    // COLORREF and becomes 0xC0C8D4 here.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t face_rgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const uint32_t shadow_rgb = (GetRValue(shadow) << 16) | (GetGValue(shadow) << 8) | GetBValue(shadow);
    std::vector<uint32_t> bits(p.pixels.size());
    for (size_t i = 0; i < bits.size(); ++i) {
        // The top byte is dropped from both the pixel and the mask, so whatever it holds cannot
        // spoil the match.
        const uint32_t v = p.pixels[i] & 0xFFFFFF;
        if (v == (p.mask & 0xFFFFFF)) bits[i] = face_rgb;
        else bits[i] = enabled ? v : shadow_rgb;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = p.width;
    // A negative height marks the rows as running from the top down, the order the pixels are
    // taken in; a positive one would draw the picture upside down. The pixel list must hold width
    // times height entries.
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(p.width), static_cast<DWORD>(p.height), 0, 0, 0,
                      static_cast<UINT>(p.height), bits.data(), &info, DIB_RGB_COLORS);
}

void draw_text(HDC dc, const std::string& text, RECT r, UINT format, bool enabled) {
    SetBkMode(dc, TRANSPARENT);
    // Greyed text is drawn twice: a highlight copy one pixel right and down, then the grey text
    // over it. In the other order the highlight would cover the grey.
    if (!enabled) {
        RECT shifted = r;
        OffsetRect(&shifted, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text.c_str(), -1, &shifted, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextA(dc, text.c_str(), -1, &r, format);
}

// The MDI client among the parent's children, and its windows in the order of their ids
// (the order they were made in).
HWND mdi_client_of(HWND parent) {
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = "";
        GetClassName(w, name, sizeof name);
        if (std::strcmp(name, "MDICLIENT") == 0) return w;
    }
    return HWND();
}

// The sibling chain follows the stacking order, which changes whenever another window is
// activated. Sorting by id keeps each window's number steady, and open_popup relies on that to
// turn a chosen number back into the window build_menu listed. A null client gives an empty list.
std::vector<HWND> mdi_windows(HWND client) {
    std::vector<HWND> out;
    for (HWND w = client ? GetWindow(client, GW_CHILD) : HWND(); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
    std::sort(out.begin(), out.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    return out;
}

}  // namespace

Control* control_of(HWND hwnd) {
    auto it = owners().find(hwnd.v);
    return it == owners().end() ? nullptr : it->second;
}

Control::Control() = default;

Control::~Control() { destroy(); }

// Makes the two strips with zero size; they get their room when recalc_layout runs. A bad parent
// is refused before anything changes, while a good one first takes down the strips of an earlier
// create. The child ids `id` and `id + 1` are both used up.
bool Control::create(HWND parent, int id) {
    if (!IsWindow(parent)) return false;
    destroy();
    register_class();
    parent_ = parent;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    top_ = CreateWindow(kClass, "", style, 0, 0, 0, 0, parent, HMENU(static_cast<uint32_t>(id)), HINSTANCE(), nullptr);
    bottom_ = CreateWindow(kClass, "", style, 0, 0, 0, 0, parent, HMENU(static_cast<uint32_t>(id + 1)), HINSTANCE(),
                           nullptr);
    // One strip may exist without the other here; destroy copes with a null handle and clears away
    // the half that was made.
    if (!top_ || !bottom_) {
        destroy();
        return false;
    }
    owners()[top_.v] = this;
    owners()[bottom_.v] = this;
    kr::dock_set_menu_band(parent_, top_);
    return true;
}

// Undoes create and may run at any time, also twice or on a control that was never created: every
// step on a window is guarded by IsWindow. The parent is kept until the end because it still has
// to lay itself out without the strips.
void Control::destroy() {
    tip_hide();
    if (IsWindow(parent_)) {
        // The docking is given up while the strips still exist, so the parent is not left holding
        // handles of destroyed windows.
        kr::dock_set(parent_, HWND(), 0, HWND(), 0);
        kr::dock_set_menu_band(parent_, HWND());
        kr::dock_set_menu_bar_shown(parent_, false);
    }
    // The owner entry goes before the window does, so messages sent during destruction no longer
    // reach this object.
    for (HWND* w : {&top_, &bottom_}) {
        owners().erase(w->v);
        if (IsWindow(*w)) DestroyWindow(*w);
        *w = HWND();
    }
    if (IsWindow(parent_)) {
        RECT r;
        GetClientRect(parent_, &r);
        SendMessage(parent_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
    parent_ = HWND();
    // With this cleared, the first recalc_layout after another create makes the parent lay itself
    // out even if the heights come out the same.
    docked_ = false;
    top_height_ = bottom_height_ = 0;
    top_rows_.clear();
    bottom_rows_.clear();
    top_placed_.clear();
    bottom_placed_.clear();
}

// The full pass after bands change: place the rows, hand the strips and their heights to the
// docking, let the parent lay out its client if the room changed, then repaint. Without a parent
// it only counts the call and hides the tip.
void Control::recalc_layout() {
    ++layouts_;
    tip_hide();  // the tools may move or go
    if (!IsWindow(parent_)) return;
    RECT r;
    GetClientRect(parent_, &r);
    width_ = r.right - r.left;
    // The heights from before are kept because place overwrites them. A menu bar and one toolbar
    // take 20 + 28 = 48; hiding the toolbar gives 20, and the difference is what makes the parent
    // lay out again.
    const int top = top_height_, bottom = bottom_height_;
    place();
    kr::dock_set(parent_, top_, top_height_, bottom_, bottom_height_);
    // A shown menu bar carries a maximised drawing window's buttons instead of the frame.
    kr::dock_set_menu_bar_shown(parent_, active_menu_bar() >= 0);
    GetClientRect(parent_, &r);  // the frame's own bar may have gone with it
    // The parent lays its client out again around the strips when they changed size (a
    // new prompt text, say, changes nothing there).
    if (top != top_height_ || bottom != bottom_height_ || !docked_) {
        docked_ = true;
        SendMessage(parent_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
    InvalidateRect(top_, nullptr, FALSE);
    InvalidateRect(bottom_, nullptr, FALSE);
}

// The light pass for a change inside one band. Everything is placed again, since a new caption can
// move its neighbours, but only this band's row is repainted and the docking is not told. A change
// that alters the strip's height needs recalc_layout instead.
void Control::redraw_band(int index) {
    ++redraws_[index];
    const Band* b = band(index);
    if (b == nullptr || !IsWindow(parent_)) return;
    place();
    // This must agree with place_dock, which puts a status bar at the bottom whatever its own dock
    // says. A hidden band has no row, so nothing is repainted for it.
    const bool top = b->dock == Dock::Top && b->kind != Kind::StatusBar;
    for (const Row& row : top ? top_rows_ : bottom_rows_)
        if (row.band == index) InvalidateRect(top ? top_ : bottom_, &row.rect, FALSE);
}

void Control::layout_size(int width) {
    width_ = width;
    place();
}

void Control::place() {
    // No width is known until the first layout or size message, so the parent's client width
    // stands in for it.
    if (width_ <= 0 && IsWindow(parent_)) {
        RECT r;
        GetClientRect(parent_, &r);
        width_ = r.right - r.left;
    }
    place_dock(Dock::Top, width_, top_rows_, top_placed_, &top_height_);
    place_dock(Dock::Bottom, width_, bottom_rows_, bottom_placed_, &bottom_height_);
}

// The active drawing window while it is maximised (and has its buttons), else null.
HWND Control::maximized_child() const {
    HWND client = mdi_client_of(parent_);
    if (!client) return HWND();
    HWND active = HWND(static_cast<uint32_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)));
    if (!IsWindow(active) || !IsZoomed(active) || !IsWindowVisible(active)) return HWND();
    if (!(GetWindowLong(active, GWL_STYLE) & WS_SYSMENU)) return HWND();
    return active;
}

// Where a maximised drawing window's minimise, restore and close buttons sit: at the
// right end of the shown menu bar's row, in `hwnd`'s client area.
bool Control::child_buttons(HWND hwnd, RECT out[3]) const {
    // The rectangles are filled in only when this returns true. It fails for the bottom strip,
    // without a maximised child, and without a shown menu bar, as a bar of -1 matches no row.
    if (hwnd != top_ || !maximized_child()) return false;
    const int bar = active_menu_bar();
    for (const Row& row : top_rows_) {
        if (row.band != bar) continue;
        const RECT& r = row.rect;
        // Built from the right end leftwards: 0 is minimise, 1 restore, 2 close. In a row 800 wide
        // and 20 high the top is (20 - 14) / 2 = 3, close spans 782 to 798, restore 764 to 780 and
        // minimise 748 to 764, so only close stands apart.
        const int top = r.top + (r.bottom - r.top - kChildButtonHeight) / 2;
        out[2] = RECT{r.right - 2 - kChildButtonWidth, top, r.right - 2, top + kChildButtonHeight};
        out[1] = RECT{out[2].left - 2 - kChildButtonWidth, top, out[2].left - 2, top + kChildButtonHeight};
        out[0] = RECT{out[1].left - kChildButtonWidth, top, out[1].left, top + kChildButtonHeight};
        return true;
    }
    return false;
}

// Rebuilds the rows and tool rectangles of one strip from the bands, stacking rows downwards, and
// gives their summed height back through `height`. Both lists are refilled, so pointers into them
// do not survive a call.
void Control::place_dock(Dock dock, int width, std::vector<Row>& rows, std::vector<Placed>& placed, int* height) {
    rows.clear();
    placed.clear();
    int y = 0;
    for (int bi = 0; bi < band_count(); ++bi) {
        const Band& b = bands_[static_cast<size_t>(bi)];
        // Status bars sit at the bottom edge; the other bands where they are docked.
        const Dock at = b.kind == Kind::StatusBar ? Dock::Bottom : b.dock;
        if (!b.visible || b.kind == Kind::Popup || at != dock) continue;
        const int h = row_height(b.kind);
        rows.push_back(Row{bi, RECT{0, y, width, y + h}});
        if (b.kind == Kind::StatusBar) {
            // Panes share the width in proportion to their widths, separators are gaps;
            // but no pane is narrower than what it shows (its text, its swatch): the room
            // a pane needs beyond its share is taken from the panes with room to spare,
            // the first (the prompt) first.
            int units = 0, gaps = 0;
            // Each pane's weight is its value under 15, or 4 if it has none, and at least 1, so a
            // zero or negative value cannot upset the division below.
            for (const Tool& t : b.tools) {
                if (t.style == kSeparator) gaps += 4;
                else units += std::max(1, t.values.count(15) ? t.values.at(15) : 4);
            }
            // The 4 pixels are the margins of 2 at either end. A strip narrower than its gaps
            // gives 0 here, not a negative width.
            const int free = std::max(0, width - 4 - gaps);
            std::vector<int> widths, needs;
            int used = 0, total = 0;
            for (const Tool& t : b.tools) {
                if (t.style == kSeparator) continue;
                // Each share is the difference of two running totals, so rounding loses no pixel:
                // three equal panes in 100 end at 33, 66 and 100 and get 33, 33 and 34. The
                // product is made in 64 bits so that it cannot overflow an int.
                const int before = units ? static_cast<int>(static_cast<long long>(free) * used / units) : 0;
                used += std::max(1, t.values.count(15) ? t.values.at(15) : 4);
                const int after = units ? static_cast<int>(static_cast<long long>(free) * used / units) : 0;
                const int need = (t.picture.empty() ? text_width(t.caption) : t.picture.width) + 10;
                widths.push_back(std::max(after - before, need));
                needs.push_back(need);
                total += widths.back();
            }
            // Say 200 pixels are free and two equal panes need 40 and 130. They start at 100 and
            // 130, which is 30 too many; the first can spare 60, so it gives 30 and ends at 70.
            // Once every pane is down to its need the total may stay above the free width.
            for (size_t k = 0; k < widths.size() && total > free; ++k) {
                const int take = std::min(widths[k] - needs[k], total - free);
                if (take > 0) widths[k] -= take, total -= take;
            }
            int x = 2;
            // `k` counts panes only, while `i` counts separators too. The placed entry must carry
            // `i`, as painting and clicks use it to index the band's tools.
            size_t k = 0;
            for (size_t i = 0; i < b.tools.size(); ++i) {
                const Tool& t = b.tools[i];
                if (t.style == kSeparator) {
                    x += 4;
                    continue;
                }
                placed.push_back(Placed{bi, static_cast<int>(i), RECT{x, y + 3, x + widths[k] - 2, y + h - 1}});
                x += widths[k++];
            }
        } else {
            // Toolbars start further in to leave room for the gripper, which paint draws from 2 to
            // 5.
            int x = b.kind == Kind::MenuBar ? 2 : 6;
            for (size_t i = 0; i < b.tools.size(); ++i) {
                const Tool& t = b.tools[i];
                int w;
                if (b.kind == Kind::MenuBar) {
                    // A separator in a menu bar takes no room and gets no rectangle; one in a
                    // toolbar is placed like a button, because paint draws its line there.
                    if (t.style == kSeparator) continue;
                    w = text_width(t.caption) + 14;
                    placed.push_back(Placed{bi, static_cast<int>(i), RECT{x, y + 1, x + w, y + h - 1}});
                } else {
                    if (t.style == kSeparator) w = kGap;
                    else if (!t.picture.empty()) w = std::max(kButtonWidth, t.picture.width + 8);
                    else w = text_width(t.caption) + 12;
                    // Centres the button in its row: with the row at y = 20 and 28 high, it runs
                    // from 23 to 45.
                    placed.push_back(
                        Placed{bi, static_cast<int>(i), RECT{x, y + (h - kButtonHeight) / 2, x + w, y + (h + kButtonHeight) / 2}});
                }
                x += w;
            }
        }
        y += h;
    }
    *height = y;
}

std::vector<Control::Row>& Control::rows_of(HWND hwnd) { return hwnd == bottom_ ? bottom_rows_ : top_rows_; }

const std::vector<Control::Placed>& Control::placed_of(HWND hwnd) const {
    return hwnd == bottom_ ? bottom_placed_ : top_placed_;
}

// Gives a tool's place in screen coordinates, as found by the last layout. A tool that is not
// placed, because its band is hidden or unknown or it is a menu bar separator, gives an empty
// rectangle at 0, 0.
RECT Control::tool_rect(int bi, int index) const {
    const Band* b = band(bi);
    if (b == nullptr) return RECT{0, 0, 0, 0};
    HWND w = b->dock == Dock::Top && b->kind != Kind::StatusBar ? top_ : bottom_;
    for (const Placed& p : placed_of(w)) {
        if (p.band != bi || p.index != index) continue;
        RECT r = p.rect;
        POINT a{r.left, r.top}, z{r.right, r.bottom};
        ClientToScreen(w, &a);
        ClientToScreen(w, &z);
        return RECT{a.x, a.y, z.x, z.y};
    }
    return RECT{0, 0, 0, 0};
}

// Draws the rows first and the tools over them. The rows and placed entries are used as indexes
// into the bands without a check, so after bands or tools are removed the layout must be renewed
// before the next paint.
void Control::paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old_font = SelectObject(dc, ui_font());
    for (const Row& row : rows_of(hwnd)) {
        const Band& b = bands_[static_cast<size_t>(row.band)];
        RECT r = row.rect;
        if (b.kind == Kind::MenuBar) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        } else if (b.kind == Kind::ToolBar) {
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
            // The gripper at the band's left end.
            RECT grip{r.left + 2, r.top + 3, r.left + 5, r.bottom - 3};
            DrawEdge(dc, &grip, BDR_RAISEDINNER, BF_RECT);
        } else {
            RECT line{r.left, r.top, r.right, r.top + 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        }
    }
    for (const Placed& p : placed_of(hwnd)) {
        const Band& b = bands_[static_cast<size_t>(p.band)];
        const Tool& t = b.tools[static_cast<size_t>(p.index)];
        RECT r = p.rect;
        const bool pressed = p.band == pressed_band_ && p.index == pressed_index_;
        const bool hot = p.band == hot_band_ && p.index == hot_index_;
        if (b.kind == Kind::MenuBar) {
            if (hot) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
            draw_text(dc, t.caption, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, t.enabled);
        } else if (b.kind == Kind::StatusBar) {
            // A picture in a status pane is drawn as enabled whatever the tool's state, so a
            // swatch keeps its true colours.
            if (!t.picture.empty()) {
                DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
                draw_picture(dc, t.picture, (r.left + r.right - t.picture.width) / 2,
                             (r.top + r.bottom - t.picture.height) / 2, true);
            } else {
                DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
                RECT text = r;
                InflateRect(&text, -3, 0);
                draw_text(dc, t.caption, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, t.enabled);
            }
        } else if (t.style == kSeparator) {
            RECT line{(r.left + r.right) / 2 - 1, r.top + 1, (r.left + r.right) / 2 + 1, r.bottom - 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        } else {
            if (pressed || t.checked) {
                // A checked button at rest gets a light ground inside its sunken edge; while held
                // down it loses that ground, so the press can still be seen.
                if (t.checked && !pressed) {
                    RECT inner = r;
                    InflateRect(&inner, -1, -1);
                    FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
                }
                DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
            } else if (hot) {
                DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
            }
            const int shift = pressed || t.checked ? 1 : 0;
            if (!t.picture.empty()) {
                draw_picture(dc, t.picture, (r.left + r.right - t.picture.width) / 2 + shift,
                             (r.top + r.bottom - t.picture.height) / 2 + shift, t.enabled);
            } else {
                RECT text = r;
                OffsetRect(&text, shift, shift);
                draw_text(dc, t.caption, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX, t.enabled);
            }
        }
    }
    RECT buttons[3];
    // The buttons come last, so they lie over any menu captions that reach that far. Minimise is
    // drawn greyed when the child has no minimise box, matching the press that mouse ignores.
    if (child_buttons(hwnd, buttons)) {
        const UINT glyphs[3] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
        const LONG style = GetWindowLong(maximized_child(), GWL_STYLE);
        const bool enabled[3] = {(style & WS_MINIMIZEBOX) != 0, true, true};
        for (int i = 0; i < 3; ++i)
            DrawFrameControl(dc, &buttons[i], DFC_CAPTION,
                             glyphs[i] | (i == pressed_child_button_ ? DFCS_PUSHED : 0u) | (enabled[i] ? 0u : DFCS_INACTIVE));
    }
    SelectObject(dc, old_font);
    EndPaint(hwnd, &ps);
}

// Handles moves, presses and releases in a fixed order: a move only feeds the tip, the maximised
// child's buttons get the next say, and the tools come last. Each press is remembered in a pair of
// members or in pressed_child_button_ until its release.
void Control::mouse(HWND hwnd, UINT message, POINT at) {
    // This points into the placed list, which the next layout refills, so band and index numbers
    // are passed on from here and not the pointer.
    const Placed* over = nullptr;
    for (const Placed& p : placed_of(hwnd))
        if (PtInRect(&p.rect, at)) over = &p;
    if (message == WM_MOUSEMOVE) {
        tip_follow(hwnd, over != nullptr ? over->band : -1, over != nullptr ? over->index : -1);
        return;
    }
    if (message == WM_LBUTTONDOWN) {
        // A press takes the tip away; it comes back only on another tool.
        if (IsWindow(tip_)) DestroyWindow(tip_);
        tip_ = HWND();
        tip_pressed_ = true;
    }
    // A maximised drawing window's buttons act when pressed and released on them.
    RECT buttons[3];
    const bool has_buttons = child_buttons(hwnd, buttons);
    int on_button = -1;
    for (int i = 0; has_buttons && i < 3; ++i)
        if (PtInRect(&buttons[i], at)) on_button = i;
    if (message == WM_LBUTTONDOWN && on_button >= 0) {
        const LONG style = GetWindowLong(maximized_child(), GWL_STYLE);
        if (on_button == 0 && !(style & WS_MINIMIZEBOX)) return;
        pressed_child_button_ = on_button;
        // With the capture, the release arrives even when the mouse has left the strip, so the
        // button cannot stay pushed in.
        SetCapture(hwnd);
        InvalidateRect(hwnd, &buttons[on_button], FALSE);
        return;
    }
    if (message == WM_LBUTTONUP && pressed_child_button_ >= 0) {
        const int pressed = pressed_child_button_;
        pressed_child_button_ = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (pressed == on_button) {
            const WPARAM commands[3] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
            // The command is posted, not sent, so the child closes or changes size only after this
            // handler has returned. A match with on_button also means the child was found still
            // maximised at this release.
            PostMessage(maximized_child(), WM_SYSCOMMAND, commands[pressed], 0);
        }
        return;
    }
    if (message == WM_LBUTTONDOWN) {
        if (over == nullptr) return;
        const Band& b = bands_[static_cast<size_t>(over->band)];
        const Tool& t = b.tools[static_cast<size_t>(over->index)];
        if (b.kind == Kind::MenuBar) {
            // A menu opens on the press, without capture or a remembered tool, because the pop-up
            // runs its own mouse loop.
            open_popup(over->band, over->index, false);
            return;
        }
        if (t.style == kSeparator || !t.enabled) return;
        pressed_band_ = over->band;
        pressed_index_ = over->index;
        SetCapture(hwnd);
        InvalidateRect(hwnd, &over->rect, FALSE);
        return;
    }
    if (message == WM_LBUTTONUP && pressed_band_ >= 0) {
        const int bi = pressed_band_, index = pressed_index_;
        // The press is forgotten before the tool acts, since its handler may pump messages or
        // change the bands. Letting go anywhere but on the same tool does nothing.
        pressed_band_ = pressed_index_ = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (over != nullptr && over->band == bi && over->index == index) press(bi, index);
    }
}

void Control::press(int bi, int index) {
    const Band* b = band(bi);
    if (b == nullptr || index < 0 || index >= static_cast<int>(b->tools.size())) return;
    const Tool& t = b->tools[static_cast<size_t>(index)];
    if (t.style == kSeparator || !t.enabled) return;
    if (b->kind == Kind::MenuBar) {
        open_popup(bi, index, false);
        return;
    }
    click(t);
}

void Control::click(const Tool& t) {
    Tool copy = t;  // the handler may change the bands
    if (on_click) on_click(copy);
}

int Control::active_menu_bar() const {
    // Only the first visible menu bar counts; it is the one that gets the keys and the child's
    // buttons.
    for (int i = 0; i < band_count(); ++i) {
        const Band& b = bands_[static_cast<size_t>(i)];
        if (b.kind == Kind::MenuBar && b.visible) return i;
    }
    return -1;
}

// Turns a pop-up band into a platform menu, calling itself for nested bands. The caller owns the
// result; nested menus belong to the one they are added to. An unknown band or too great a depth
// returns an empty menu, without the placeholder text.
HMENU Control::build_menu(const std::string& popup_band, int depth) {
    HMENU menu = CreatePopupMenu();
    const Band* b = band(find_band(popup_band));
    if (b == nullptr || depth > kMaxDepth) return menu;
    for (const Tool& t : b->tools) {
        const UINT state = (t.enabled ? 0u : static_cast<UINT>(MF_GRAYED)) | (t.checked ? MF_CHECKED : 0u);
        if (t.style == kSeparator) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else if (t.style == kWindowList) {
            // The drawing windows, numbered, the active one checked.
            HWND client = mdi_client_of(parent_);
            if (!client) continue;
            HWND active = HWND(static_cast<uint32_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)));
            int n = 0;
            for (HWND w : mdi_windows(client)) {
                // Nine is the limit because each title gets a one-digit mnemonic and the id range
                // holds nine. The second window, titled Plan, reads "&2 Plan" and has the id
                // 0xEF01.
                if (n == 9) break;
                char title[256] = "";
                GetWindowText(w, title, sizeof title);
                const std::string text = "&" + std::to_string(++n) + " " + title;
                AppendMenu(menu, MF_STRING | (w == active ? MF_CHECKED : 0u), kWindowListFirst + static_cast<UINT>(n - 1),
                           text.c_str());
            }
        } else if (!t.popup.empty()) {
            HMENU sub = build_menu(t.popup, depth + 1);
            AppendMenu(menu, MF_POPUP | state, static_cast<UINT_PTR>(sub.v), t.caption.c_str());
        } else {
            // Ids are cut to 16 bits, so a negative one is not sign-extended: -2 goes in as 65534.
            // find_in_popups compares the same 16 bits to get back to the tool.
            AppendMenu(menu, MF_STRING | state, static_cast<UINT_PTR>(static_cast<uint16_t>(t.id)), t.caption.c_str());
        }
    }
    // A pop-up with nothing in it (no add-on applications installed) says so rather than
    // opening as an empty box.
    if (GetMenuItemCount(menu) == 0) AppendMenu(menu, MF_STRING | MF_GRAYED, 0, kEmptyPopup);
    return menu;
}

// Searches the same bands that build_menu walked, depth first, and the first match wins. A tool
// that opens a pop-up is not a match itself. The pointer leads into the band's tools and holds
// only until they change; click takes a copy.
const Tool* Control::find_in_popups(const std::string& popup_band, int32_t id, int depth) const {
    const Band* b = band(find_band(popup_band));
    if (b == nullptr || depth > kMaxDepth) return nullptr;
    for (const Tool& t : b->tools) {
        if (!t.popup.empty()) {
            if (const Tool* found = find_in_popups(t.popup, id, depth + 1)) return found;
        } else if (t.style != kSeparator && static_cast<uint16_t>(t.id) == static_cast<uint16_t>(id)) {
            return &t;
        }
    }
    return nullptr;
}

void Control::open_popup(int bi, int index, bool) {
    const Band* b = band(bi);
    if (b == nullptr || index < 0 || index >= static_cast<int>(b->tools.size())) return;
    // This is a copy because messages handled while the menu is up may change the bands, and the
    // pop-up's name is needed again afterwards.
    const Tool t = b->tools[static_cast<size_t>(index)];
    if (!t.enabled || t.style == kSeparator) return;
    tip_hide();
    if (t.popup.empty()) {
        click(t);
        return;
    }
    hot_band_ = bi;
    hot_index_ = index;
    InvalidateRect(top_, nullptr, FALSE);
    // The item has to be painted as hot now, before the call below holds control until the menu
    // closes.
    UpdateWindow(top_);
    HMENU menu = build_menu(t.popup, 1);
    const RECT r = tool_rect(bi, index);
    // With TPM_RETURNCMD the choice comes back as the result and no WM_COMMAND is sent; 0 means
    // that nothing was chosen.
    const UINT id = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left,
                                                       r.bottom, parent_, nullptr));
    // This frees the nested menus as well.
    DestroyMenu(menu);
    hot_band_ = hot_index_ = -1;
    // The strip may have been destroyed while the menu was up.
    if (IsWindow(top_)) InvalidateRect(top_, nullptr, FALSE);
    if (id == 0) return;
    if (id >= kWindowListFirst && id < kWindowListFirst + 9) {
        // A drawing window chosen from the window list becomes the active one.
        HWND client = mdi_client_of(parent_);
        const std::vector<HWND> windows = mdi_windows(client);
        const size_t n = id - kWindowListFirst;
        // The windows are listed afresh after the menu closes, so the number is checked against
        // the list as it is now.
        if (n < windows.size()) SendMessage(client, WM_MDIACTIVATE, static_cast<WPARAM>(windows[n].v), 0);
        return;
    }
    if (const Tool* chosen = find_in_popups(t.popup, static_cast<int32_t>(id), 1)) click(*chosen);
}

// Takes the character that came with the menu key: 0 enters the bar at its first item, any other
// opens the item with that mnemonic. It beeps when there is no menu bar or no match. menu_mode
// also hands its typed characters back to this method.
void Control::menu_key(int ch) {
    const int bar = active_menu_bar();
    const Band* b = band(bar);
    if (b == nullptr) {
        MessageBeep(0);
        return;
    }
    if (ch == 0) {
        menu_mode(bar, 0);
        return;
    }
    auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (size_t i = 0; i < b->tools.size(); ++i) {
        const std::string& text = b->tools[i].caption;
        const size_t amp = text.find('&');
        // The character after the first ampersand is compared without regard to case, for A to Z
        // only: "&File" answers to both f and F. An ampersand at the very end marks nothing.
        if (amp != std::string::npos && amp + 1 < text.size() && lower(static_cast<unsigned char>(text[amp + 1])) == lower(ch)) {
            open_popup(bar, static_cast<int>(i), true);
            return;
        }
    }
    MessageBeep(0);
}

// The menu bar held from the keyboard: Left and Right move along it, Down, Enter and a
// mnemonic open the item, Esc and Alt leave it.
void Control::menu_mode(int bar, int start) {
    const Band* b = band(bar);
    if (b == nullptr || b->tools.empty()) return;
    const int n = static_cast<int>(b->tools.size());
    // The band is looked up anew on each call, because messages dispatched in the loop below may
    // change or remove it, while `n` stays as it was on entry.
    auto shown = [&](int i) { return band(bar) && i < static_cast<int>(band(bar)->tools.size()) && band(bar)->tools[static_cast<size_t>(i)].style != kSeparator; };
    int at = start;
    while (at < n && !shown(at)) ++at;
    if (at >= n) return;
    hot_band_ = bar;
    hot_index_ = at;
    InvalidateRect(top_, nullptr, FALSE);
    MSG m;
    for (;;) {
        if (!GetMessage(&m, HWND(), 0, 0)) {
            // This inner loop has swallowed the quit message, so it is posted again for the outer
            // loop to end as well.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            const int vk = static_cast<int>(m.wParam);
            if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10) break;
            if (vk == VK_LEFT || vk == VK_RIGHT) {
                const int dir = vk == VK_LEFT ? -1 : 1;
                for (int k = 1; k <= n; ++k) {
                    // Adding n before the second remainder keeps the index positive: with four
                    // items, Left from 0 gives (-1 + 4) % 4 = 3. At k = n the search is back at
                    // its start, so a lone item stays selected.
                    const int i = ((at + dir * k) % n + n) % n;
                    if (shown(i)) {
                        at = i;
                        break;
                    }
                }
                hot_index_ = at;
                InvalidateRect(top_, nullptr, FALSE);
            } else if (vk == VK_DOWN || vk == VK_RETURN) {
                // The loop is left for good here: open_popup sets its own hot item and clears it
                // when the menu closes, and the bar is not entered again.
                hot_band_ = hot_index_ = -1;
                open_popup(bar, at, true);
                return;
            } else {
                // Other keys must be translated, or the character message that the next branch
                // waits for would never come.
                TranslateMessage(&m);
            }
        } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            hot_band_ = hot_index_ = -1;
            InvalidateRect(top_, nullptr, FALSE);
            // The highlight is cleared first, since this call may open a menu or just beep; either
            // way the keyboard leaves the bar.
            menu_key(static_cast<int>(m.wParam));
            return;
        } else if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN) {
            // The click still reaches the window it was meant for, and then the bar is left.
            DispatchMessage(&m);
            break;
        } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
            // The release of the key that entered the bar.
        } else {
            DispatchMessage(&m);
        }
    }
    hot_band_ = hot_index_ = -1;
    if (IsWindow(top_)) InvalidateRect(top_, nullptr, FALSE);
}

}  // namespace tbar
