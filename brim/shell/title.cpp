// The start-up title: a white child window over the frame with the host's title strings
// centred in an 8-point "Helv" font.
#include <cstring>

#include "core/app_record.h"
#include "shell/startup.h"
#include "win32.h"

namespace {

constexpr int kTitleWidth = 600;
constexpr int kTitleHeight = 340;
constexpr const char* kTitleClass = "title_class";
constexpr const char* kEdition = " Linux 2026";  // the eleven-character edition label

HWND g_title;
// Lets paint_now draw. It is set once the window exists, before the first painting, and cleared
// when the title is destroyed.
bool g_painted = false;

// 8 points at the display's density, rounded as MulDiv rounds.
int eight_points(HDC dc) {
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // Adding 36, half of 72, rounds to the nearest pixel: 96 dpi gives 804 / 72 = 11.
    return (8 * dpi + 36) / 72;
}

// One centred line at y: its height.
int draw_line(HDC dc, const char* text, int y) {
    SIZE size{};
    const int length = static_cast<int>(std::strlen(text));
    // Measures with the font selected in dc, so the caller must select it first.
    GetTextExtentPoint32(dc, text, length, &size);
    TextOut(dc, (kTitleWidth - size.cx) / 2, y, text, length);
    return size.cy;
}

// A host string, or false when the host has none of that number.
bool host_string(UINT id, char* text, int size) {
    return LoadString(app->host_instance, id, text, size) > 0;
}

void paint_title(HDC dc) {
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 0, 0, kTitleWidth, kTitleHeight);
    HFONT font = CreateFont(-eight_points(dc), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                            ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            VARIABLE_PITCH | FF_SWISS, "Helv");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    char text[256], line[300];
    host_string(96, text, sizeof text);
    // Keeps at most nine characters of string 96; with the edition label the line has at most
    // twenty.
    text[9] = '\0';
    std::strcpy(line, text);
    std::strcat(line, kEdition);
    const int h0 = draw_line(dc, line, 20);
    // The first line starts at 20, so this leaves 10 pixels below it.
    int y = h0 + 30;
    // Strings from 97 up are stacked without gaps until a number is missing, so a hole in the
    // numbering ends the list.
    for (UINT id = 97; host_string(id, text, sizeof text); ++id) y += draw_line(dc, text, y);
    const int y1 = y;
    host_string(64, text, sizeof text);
    const int h1 = draw_line(dc, text, y1 + 10);
    host_string(16, text, sizeof text);
    const int h2 = draw_line(dc, text, y1 + h1 + 17);
    const int y2 = y1 + h1 + h2 + 20;
    host_string(32, text, sizeof text);
    const int h3 = draw_line(dc, text, y2);
    char serial[300], tail[256] = "";
    host_string(80, serial, sizeof serial);
    host_string(48, tail, sizeof tail);
    // strncat writes its terminator beyond the count, hence the - 1. Without string 48 the tail
    // stays empty.
    std::strncat(serial, tail, sizeof serial - std::strlen(serial) - 1);
    draw_line(dc, serial, y2 + h3 + 3);
    // The font must leave the device context before it is deleted; the stock pen and brush need no
    // deletion.
    SelectObject(dc, old_font);
    DeleteObject(font);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
}

void paint_now(HWND window) {
    if (!g_painted) return;
    if (HDC dc = GetDC(window)) {
        paint_title(dc);
        ReleaseDC(window, dc);
    }
}

LRESULT CALLBACK title_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        paint_now(window);
        return 0;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

}  // namespace

extern "C" HWND kr_write_title() {
    if (!app->frame_window) return HWND();
    WNDCLASS wc{};
    wc.lpfnWndProc = title_proc;
    wc.cbWndExtra = 30;
    wc.hInstance = app->host_instance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kTitleClass;
    RegisterClass(&wc);
    RECT frame;
    GetWindowRect(app->frame_window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred across, with a fifth of the spare height above: a 1000 by 840 frame gives 200, 100.
    g_title = CreateWindow(kTitleClass, "Title", WS_CHILD | WS_VISIBLE | WS_BORDER, (width - kTitleWidth) / 2,
                           (height - kTitleHeight) / 5, kTitleWidth, kTitleHeight, app->frame_window, HMENU(),
                           app->host_instance, nullptr);
    if (!g_title) return HWND();
    g_painted = true;
    // Draws at once, without waiting for a paint message to be dispatched.
    paint_now(g_title);
    return g_title;
}

extern "C" BOOL kr_destroy_title() {
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    // IsWindow covers a title already destroyed along with its parent frame.
    if (IsWindow(g_title)) DestroyWindow(g_title);
    g_title = HWND();
    g_painted = false;
    return UnregisterClass(kTitleClass, app->host_instance);
}
