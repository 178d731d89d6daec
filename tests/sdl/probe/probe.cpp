// A frame with one drawing window on the program's drivers, for the window driver's
// tests. It tells on standard output where its view lies and every click the view
// gets, so that a click through the X server can be told from a scripted one.
#include <cstdio>
#include <string>

#include "kr/driver.h"
#include "kr/input.h"
#include "kr/run.h"
#include "../../paint/sample_drawing.h"
#include "win32.h"

namespace {

// Starts the platform from its command line, builds an MDI frame whose client window holds one
// child view, and pumps messages until the frame is destroyed. Creating the frame runs
// frame_proc's WM_CREATE, which fills g_client; only then can main ask that client for the view.
// The view's line goes out before g_started lets frame sizes be told, so a reader can take it as
// the first line.
HWND g_client;
bool g_started = false;  // sizes are told once the view's place has been

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_CREATE: {
            CLIENTCREATESTRUCT ccs{HMENU(), 1000};
            RECT r;
            GetClientRect(hwnd, &r);
            g_client = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                      r.right, r.bottom, hwnd, HMENU(), HINSTANCE(), &ccs);
            return 0;
        }
        case WM_SIZE:
            // The client is refitted at every size, told or not; a 500 x 400 screen gives "frame
            // 492 373" once g_started is set.
            MoveWindow(g_client, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
            if (g_started) {
                std::printf("frame %d %d\n", LOWORD(lparam), HIWORD(lparam));
                // Standard output to a pipe is buffered in full, so without the flush a waiting
                // reader would not get the line.
                std::fflush(stdout);
            }
            return 0;
        case WM_DESTROY:
            // Makes GetMessage return 0, which ends main's loop and leads to run_finish.
            PostQuitMessage(0);
            return 0;
        default: return DefFrameProc(hwnd, g_client, msg, wparam, lparam);
    }
}

LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            // Client coordinates: a click at the view's told origin plus (50, 60) prints "click 50
            // 60".
            std::printf("click %d %d\n", GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            std::fflush(stdout);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
            HDC dc = BeginPaint(hwnd, &ps);
            draw_sample(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: return DefMDIChildProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    kr::PlatformOptions options;
    std::string error;
    if (!kr::parse_platform_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "sdl_probe: %s\n", error.c_str());
        return kr::kRunExitFailure;
    }
    if (int status = kr::run_start(options); status != kr::kRunExitOk) return status;
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "ProbeFrame";
    wc.hIcon = LoadIcon(HINSTANCE(), IDI_APPLICATION);
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    RegisterClass(&wc);
    // The same structure is reused, so the view's class keeps the frame's icon.
    wc.lpfnWndProc = view_proc;
    wc.lpszClassName = "ProbeView";
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_CROSS);
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "ProbeFrame", "Probe", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                options.screen_width, options.screen_height, HWND(), HMENU(), HINSTANCE(), nullptr);
    MDICREATESTRUCT mcs{"ProbeView", "plan.zrd:1", HANDLE(), 20, 20, 400, 300, WS_HSCROLL | WS_VSCROLL, 0};
    HWND view = HWND(static_cast<uint32_t>(SendMessage(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
    kr::driver_set_frame(frame);
    kr::driver_set_view(view);
    ShowWindow(frame, SW_SHOW);
    POINT origin{0, 0};
    // Turns the client area's corner, inside border and caption, into screen coordinates.
    ClientToScreen(view, &origin);
    std::printf("view %d %d\n", static_cast<int>(origin.x), static_cast<int>(origin.y));
    std::fflush(stdout);
    g_started = true;
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return kr::run_finish();
}
