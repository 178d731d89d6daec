// Pictures of the interface, pixel for pixel against reference images: a frame with a
// drawing window (and the same window maximised), a dialog with every kind of control,
// a message box of each icon, a popup menu while it is tracked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kr/driver.h"
#include "kr/input.h"
#include "kr/paint.h"
#include "kr/png.h"
#include "kr/run.h"
#include "kr/script.h"
#include "sample_drawing.h"
#include "win32.h"

namespace {

HWND g_client;

std::string ref(const std::string& name) { return std::string(KR_SOURCE_DIR) + "/tests/paint/refs/" + name + ".png"; }

void pump() {
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// A part of the screen as a surface of its own.
struct Picture {
    std::vector<uint32_t> pixels;
    kr::Surface surface;
    explicit Picture(RECT r) {
        const kr::Surface& s = kr::screen_surface();
        surface.width = r.right - r.left;
        surface.height = r.bottom - r.top;
        surface.stride = surface.width;
        pixels.resize(static_cast<size_t>(surface.width) * surface.height);
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x) pixels[static_cast<size_t>(y) * surface.width + x] = s.at(r.left + x, r.top + y);
        surface.pixels = pixels.data();
    }
};

void expect_picture(RECT area, const std::string& name) {
    Picture p(area);
    std::string why;
    EXPECT_TRUE(kr::matches_reference(p.surface, ref(name), &why)) << why;
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{GetSubMenu(GetMenu(hwnd), 3), 1000};
        RECT r;
        GetClientRect(hwnd, &r);
        g_client = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                  r.right, r.bottom, hwnd, HMENU(), HINSTANCE(), &ccs);
        return 0;
    }
    return DefFrameProc(hwnd, g_client, msg, wparam, lparam);
}

// A drawing window: a few shapes in the drawing colours.
LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        draw_sample(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefMDIChildProc(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        kr::run_reset();
        kr::screen_init(640, 480);
        kr::driver_set_screen_size(640, 480);
        kr::paint_expose_all();
        kr::run_set_end_handler([](int status) { throw status; });
        static bool registered = false;
        if (!registered) {
            registered = true;
            WNDCLASS wc{};
            wc.lpfnWndProc = frame_proc;
            wc.lpszClassName = "PaintFrame";
            wc.hIcon = LoadIcon(HINSTANCE(), IDI_APPLICATION);
            wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
            RegisterClass(&wc);
            wc.lpfnWndProc = view_proc;
            wc.lpszClassName = "PaintView";
            wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
            wc.hCursor = LoadCursor(HINSTANCE(), IDC_CROSS);
            RegisterClass(&wc);
            wc.lpfnWndProc = owner_proc;
            wc.lpszClassName = "PaintOwner";
            RegisterClass(&wc);
        }
    }
    void TearDown() override {
        for (HWND w : std::vector<HWND>{frame_, owner_}) {
            if (IsWindow(w)) DestroyWindow(w);
        }
        pump();
    }
    HWND make_frame() {
        HMENU menu = LoadMenu(GetModuleHandle(nullptr), "FRAMEMENU");
        frame_ = CreateWindowEx(0, "PaintFrame", "Korvelin - plan.zrd", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640,
                                480, HWND(), menu, HINSTANCE(), nullptr);
        MDICREATESTRUCT mcs{"PaintView", "plan.zrd:1", HANDLE(), 20, 20, 400, 300, WS_HSCROLL | WS_VSCROLL, 0};
        view_ = HWND(static_cast<uint32_t>(SendMessage(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
        ShowWindow(frame_, SW_SHOW);
        pump();
        return frame_;
    }
    HWND frame_, view_, owner_;
};

TEST_F(Pictures, FrameWithOneDrawingWindow) {
    make_frame();
    ASSERT_TRUE(IsWindow(view_));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 25, 40, 0};
    SetScrollInfo(view_, SB_VERT, &si, TRUE);
    pump();
    expect_picture(RECT{0, 0, 640, 480}, "frame_view");
    // Maximised, the drawing window's buttons join the frame's menu bar.
    SendMessage(g_client, WM_MDIMAXIMIZE, static_cast<WPARAM>(view_.v), 0);
    pump();
    expect_picture(RECT{0, 0, 640, 480}, "frame_view_maximized");
    // Those buttons work: restore (600..616), maximise again, close (618..634), on the
    // bar's line (25..39).
    SendMessage(frame_, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(608, 32));
    pump();
    EXPECT_FALSE(IsZoomed(view_));
    SendMessage(g_client, WM_MDIMAXIMIZE, static_cast<WPARAM>(view_.v), 0);
    pump();
    SendMessage(frame_, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(626, 32));
    pump();
    EXPECT_FALSE(IsWindow(view_));
    expect_picture(RECT{0, 0, 640, 480}, "frame_empty");
}

// The dialog of every kind of control, filled in and shown.
HWND controls_dialog() {
    HWND dlg = CreateDialogParam(GetModuleHandle(nullptr), "CONTROLS", HWND(), nullptr, 0);
    if (!IsWindow(dlg)) return dlg;
    SetDlgItemText(dlg, 101, "Boundary wall");
    SetDlgItemText(dlg, 102, "0.25");
    CheckRadioButton(dlg, 103, 105, 104);
    CheckDlgButton(dlg, 106, BST_CHECKED);
    CheckDlgButton(dlg, 107, BST_CHECKED);
    CheckDlgButton(dlg, 108, BST_INDETERMINATE);
    for (const char* s : {"Walls", "Doors", "Windows", "Stairs", "Furniture", "Dimensions"})
        SendDlgItemMessage(dlg, 109, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(dlg, 109, LB_SETCURSEL, 2, 0);
    for (const char* s : {"Continuous", "Dashed"}) {
        SendDlgItemMessage(dlg, 110, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessage(dlg, 111, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    SendDlgItemMessage(dlg, 110, CB_SETCURSEL, 0, 0);
    SetDlgItemText(dlg, 111, "Dashed");
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 10, 2, 3, 0};
    SetScrollInfo(GetDlgItem(dlg, 112), SB_CTL, &si, TRUE);
    SendDlgItemMessage(dlg, 113, STM_SETICON, static_cast<WPARAM>(LoadIcon(HINSTANCE(), IDI_ASTERISK).v), 0);
    ShowWindow(dlg, SW_SHOW);
    // The name field has the focus with part of its text chosen.
    SetFocus(GetDlgItem(dlg, 101));
    SendDlgItemMessage(dlg, 101, EM_SETSEL, 0, 8);
    pump();
    return dlg;
}

TEST_F(Pictures, DialogWithEveryKindOfControl) {
    HWND dlg = controls_dialog();
    ASSERT_TRUE(IsWindow(dlg));
    owner_ = dlg;
    RECT r;
    GetWindowRect(dlg, &r);
    expect_picture(r, "dialog_controls");
}

// A drop-down combo box asked to be taller than its field (the height its open list gets)
// paints only its field while closed, so the controls below it stay; its open list lies
// above them and, once closed, they show again as they were.
TEST_F(Pictures, ACombosListCoversTheControlsBelowOnlyWhileOpen) {
    HWND dlg = controls_dialog();
    ASSERT_TRUE(IsWindow(dlg));
    owner_ = dlg;
    HWND combo = GetDlgItem(dlg, 110);
    RECT field, dialog, below;
    GetWindowRect(combo, &field);
    GetWindowRect(dlg, &dialog);
    GetWindowRect(GetDlgItem(dlg, 112), &below);  // the scroll bar under the combo box
    field.bottom = std::min<LONG>(field.bottom, field.top + 20);  // a field's height
    const Picture shown(dialog);
    auto same_as_shown = [&](RECT part) {
        const Picture now(part);
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x)
                if (now.surface.at(x - part.left, y - part.top) != shown.surface.at(x - dialog.left, y - dialog.top))
                    return false;
        return true;
    };
    RECT second;
    GetWindowRect(GetDlgItem(dlg, 111), &second);
    // Another choice repaints the closed box: the controls below are left alone.
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    pump();
    EXPECT_TRUE(same_as_shown(below));
    EXPECT_TRUE(same_as_shown(second));
    // Open, its list covers them in the window colour.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    const kr::Surface& screen = kr::screen_surface();
    const int mid_x = (below.left + below.right) / 2, mid_y = (below.top + below.bottom) / 2;
    EXPECT_EQ(screen.at(mid_x, mid_y), kr::pixel_of(GetSysColor(COLOR_WINDOW)));
    // Another choice while open, the other box repainted under the list: still covered.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    InvalidateRect(GetDlgItem(dlg, 112), nullptr, TRUE);
    pump();
    EXPECT_EQ(screen.at(mid_x, mid_y), kr::pixel_of(GetSysColor(COLOR_WINDOW)));
    // Closed: what was below shows again, and the box's field is as it was first shown.
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
    EXPECT_TRUE(same_as_shown(below));
    EXPECT_TRUE(same_as_shown(second));
    EXPECT_TRUE(same_as_shown(field));
    // Open again, the pointer over the list finds the list; a click on the second item
    // chooses it and closes the list.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    HWND list = WindowFromPoint(POINT{mid_x, mid_y});
    char name[32] = {};
    GetClassName(list, name, sizeof name);
    EXPECT_STREQ(name, "ComboLBox");
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1 + 13 + 5));
    pump();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindow(list));
    EXPECT_TRUE(same_as_shown(below));
}

// A person's hands at a dialog: the mouse and keys go through the input, and the
// dialog's own keys (Esc, Enter) through IsDialogMessage.
void pump_dialog(HWND dlg) {
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        if (IsWindow(dlg) && IsDialogMessage(dlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void click_at(HWND dlg, POINT screen) {
    kr::input_mouse(WM_MOUSEMOVE, screen);
    kr::input_mouse(WM_LBUTTONDOWN, screen);
    kr::input_mouse(WM_LBUTTONUP, screen);
    pump_dialog(dlg);
}

void press_key(HWND dlg, int vk) {
    kr::input_key(vk, true);
    kr::input_key(vk, false);
    pump_dialog(dlg);
}

POINT middle_of(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// An open list longer than its rows has a scroll bar: its arrows, its thumb dragged, the
// wheel and the keys reach every item, the chosen one in view when it opens. A click on
// the field opens and closes it; a click anywhere else closes it without a choice, and
// Esc closes it, not the dialog.
TEST_F(Pictures, ALongCombosListScrollsAndClosesOnAClickElsewhere) {
    HWND dlg = controls_dialog();
    ASSERT_TRUE(IsWindow(dlg));
    owner_ = dlg;
    HWND combo = GetDlgItem(dlg, 110);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 1; i <= 30; ++i) {
        const std::string item = "Layer " + std::to_string(i);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    pump_dialog(dlg);
    const POINT field = middle_of(combo);
    RECT dropped;
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    const POINT inside_list{field.x - 10, dropped.bottom - 10};

    // A click on the field opens the list, which has a scroll bar and the mouse.
    click_at(dlg, field);
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = WindowFromPoint(inside_list);
    char name[32] = {};
    GetClassName(list, name, sizeof name);
    ASSERT_STREQ(name, "ComboLBox");
    EXPECT_EQ(GetCapture(), list);
    HWND bar = GetWindow(list, GW_CHILD);
    ASSERT_TRUE(IsWindow(bar));
    RECT client, b;
    GetClientRect(list, &client);
    GetWindowRect(bar, &b);
    const int rows = (client.bottom - 2) / 13;
    const int last_top = 30 - rows;
    ASSERT_GT(last_top, 10);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 0);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int bar_x = (b.left + b.right) / 2;

    // The bar's lower arrow, twice, and its shaft below the thumb (a page less a row).
    click_at(dlg, POINT{bar_x, b.bottom - arrow / 2});
    click_at(dlg, POINT{bar_x, b.bottom - arrow / 2});
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 2);
    click_at(dlg, POINT{bar_x, b.bottom - arrow - 2});
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), std::min(2 + rows - 1, last_top));
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The wheel, where the focus is: a notch away from the user scrolls three items up;
    // far enough, to the first.
    SendMessage(GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), std::min(2 + rows - 1, last_top) - 3);
    SendMessage(GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, 20 * WHEEL_DELTA), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 0);
    // The thumb, at the top, dragged to the bar's end: the last page shows.
    const POINT thumb{bar_x, b.top + arrow + 3};
    kr::input_mouse(WM_MOUSEMOVE, thumb);
    kr::input_mouse(WM_LBUTTONDOWN, thumb);
    pump_dialog(dlg);
    for (LONG y = thumb.y; y < b.bottom; y += 10) kr::input_mouse(WM_MOUSEMOVE, POINT{bar_x, y});
    kr::input_mouse(WM_MOUSEMOVE, POINT{bar_x, b.bottom});
    pump_dialog(dlg);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), last_top);
    kr::input_mouse(WM_LBUTTONUP, POINT{bar_x, b.bottom});
    pump_dialog(dlg);
    EXPECT_EQ(GetCapture(), list);  // the list has the mouse again
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    GetWindowRect(list, &client);
    expect_picture(client, "combo_list_scrolled");

    // The last item, clicked, is chosen and the list closes; the button's release comes
    // to the box, not to the control that lay under the list.
    const POINT last_item{field.x - 10, client.top + 1 + (rows - 1) * 13 + 6};
    kr::input_mouse(WM_LBUTTONDOWN, last_item);
    pump_dialog(dlg);
    EXPECT_EQ(GetCapture(), combo);
    kr::input_mouse(WM_LBUTTONUP, last_item);
    pump_dialog(dlg);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 29);
    EXPECT_EQ(GetCapture(), HWND());

    // Opened by the keys it shows the chosen item; Page Up moves a page less a row and
    // keeps it in view; Esc closes the list, not the dialog.
    EXPECT_EQ(GetFocus(), combo);
    press_key(dlg, VK_F4);
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), last_top);
    press_key(dlg, VK_PRIOR);
    press_key(dlg, VK_PRIOR);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 29 - 2 * (rows - 1));
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 29 - 2 * (rows - 1));
    press_key(dlg, VK_ESCAPE);
    ASSERT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    const LRESULT chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);

    // A click on the field while open closes it, choosing nothing.
    click_at(dlg, field);
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    click_at(dlg, field);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), chosen);
    // A click on a label (the focus stays) or on the dialog's background closes it too,
    // choosing nothing; the click goes no further.
    POINT label{0, 0};
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[32] = {};
        GetWindowText(c, text, sizeof text);
        if (std::string(text) == "Width:") label = middle_of(c);
    }
    ASSERT_NE(label.x, 0);
    RECT frame;
    GetWindowRect(dlg, &frame);
    const POINT background{frame.right - 6, (frame.top + frame.bottom) / 2 + 10};
    for (POINT elsewhere : {label, background}) {
        click_at(dlg, field);
        ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        HWND open_list = WindowFromPoint(inside_list);
        click_at(dlg, elsewhere);
        EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_FALSE(IsWindow(open_list));
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), chosen);
        EXPECT_EQ(GetFocus(), combo);
        EXPECT_EQ(GetCapture(), HWND());
    }
    // A click on another control closes the list and nothing else: the focus stays.
    click_at(dlg, field);
    click_at(dlg, middle_of(GetDlgItem(dlg, 101)));
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetFocus(), combo);
}

TEST_F(Pictures, MessageBoxOfEachIcon) {
    struct Case {
        UINT type;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, "The drawing was saved.", "box_information"},
        {MB_OKCANCEL | MB_ICONWARNING, "The layer is locked.\nUnlock it and go on?", "box_warning"},
        {MB_RETRYCANCEL | MB_ICONERROR, "Cannot open C:\\plans\\site.zrd", "box_error"},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, "Save changes to plan.zrd?", "box_question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = kr::message_box_window(HWND(), c.text, "Korvelin", c.type, true);
        ASSERT_TRUE(IsWindow(box));
        pump();
        RECT r;
        GetWindowRect(box, &r);
        expect_picture(r, c.name);
        DestroyWindow(box);
        pump();
    }
}

// The popup is on the screen while its owner idles in the menu loop.
RECT g_popup_area;
std::vector<uint32_t> g_popup_pixels;

// The popup window of a tracked menu, or none.
HWND find_popup() {
    for (HWND w = GetTopWindow(HWND()); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = "";
        GetClassName(w, name, sizeof name);
        if (std::string(name) == "#32768") return w;
    }
    return HWND();
}

LRESULT CALLBACK menu_owner_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_ENTERIDLE && wparam == 2) {
        HWND popup = find_popup();
        GetWindowRect(popup, &g_popup_area);
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

TEST_F(Pictures, PopupMenuWhileTracked) {
    WNDCLASS wc{};
    wc.lpfnWndProc = menu_owner_proc;
    wc.lpszClassName = "PaintMenuOwner";
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "PaintMenuOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, HWND(),
                            HMENU(), HINSTANCE(), nullptr);
    pump();
    HMENU bar = LoadMenu(GetModuleHandle(nullptr), "FRAMEMENU");
    HMENU file = GetSubMenu(bar, 0);
    std::string error;
    ASSERT_EQ(kr::script_open_text("menu 104\n", &error), 0) << error;
    kr::ScriptCommand c;
    ASSERT_TRUE(kr::script_next(&c));
    kr::script_queue_answer(c);
    // The picture is taken while the menu is up: the owner hears WM_ENTERIDLE then.
    struct Grab {
        static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
            LRESULT r = menu_owner_proc(hwnd, msg, wparam, lparam);
            if (msg == WM_ENTERIDLE && wparam == 2) {
                Picture p(g_popup_area);
                g_popup_pixels = p.pixels;
            }
            return r;
        }
    };
    SetWindowLongPtr(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Grab::proc));
    UINT id = static_cast<UINT>(TrackPopupMenu(file, TPM_RETURNCMD, 100, 60, 0, owner_, nullptr));
    EXPECT_EQ(id, 104u);
    EXPECT_FALSE(IsWindow(find_popup()));
    ASSERT_FALSE(g_popup_pixels.empty());
    kr::Surface s;
    s.width = g_popup_area.right - g_popup_area.left;
    s.height = g_popup_area.bottom - g_popup_area.top;
    s.stride = s.width;
    s.pixels = g_popup_pixels.data();
    EXPECT_EQ(g_popup_area.left, 100);
    EXPECT_EQ(g_popup_area.top, 60);
    std::string why;
    EXPECT_TRUE(kr::matches_reference(s, ref("popup_menu"), &why)) << why;
    DestroyMenu(bar);
}

}  // namespace
