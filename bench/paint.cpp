// Painting: what a pointer moving over an idle frame costs (no window may repaint), a
// small invalidated part of a drawing window repainted, and the whole frame repainted.
// The frame holds a menu bar, an MDI client with one drawing window and a tool window
// of thirty standard controls.
#include <benchmark/benchmark.h>

#include <string>

#include "common/bench_check.h"
#include "kr/driver.h"
#include "kr/input.h"
#include "kr/paint.h"
#include "kr/run.h"
#include "kr/screen.h"
#include "win32.h"

namespace {

// build fills these handles once and the benchmarks share them. g_client is set while g_frame is
// still being created, because the frame makes its client in WM_CREATE.
HWND g_client, g_frame, g_view;
int g_view_paints = 0;

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{HMENU(), 1000};
        g_client = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 1000,
                                  700, hwnd, HMENU(), HINSTANCE(), &ccs);
        return 0;
    }
    // g_client is still null for messages that arrive before WM_CREATE has been handled.
    return DefFrameProc(hwnd, g_client, msg, wparam, lparam);
}

LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_PAINT) {
        ++g_view_paints;
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without it WM_PAINT would keep coming and pump
        // would not return.
        HDC dc = BeginPaint(hwnd, &ps);
        for (int i = 0; i < 200; ++i) {
            // The remainders give the same 200 scattered lines on every paint, so runs compare: i
            // = 20 goes from (140, 260) to (20, 180).
            MoveToEx(dc, (i * 37) % 600, (i * 53) % 400, nullptr);
            LineTo(dc, (i * 91) % 600, (i * 29) % 400);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefMDIChildProc(hwnd, msg, wparam, lparam);
}

void pump() {
    MSG msg;
    // WM_PAINT comes only once no other message is queued, so draining the queue puts the painting
    // inside the iteration that caused it.
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void build() {
    static bool built = false;
    if (built) return;
    built = true;
    kr::run_reset();
    kr::screen_init(1280, 1024);
    kr::driver_set_screen_size(1280, 1024);
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "BenchFrame";
    RegisterClass(&wc);
    wc.lpfnWndProc = view_proc;
    wc.lpszClassName = "BenchView";
    // wc is reused, so only this second class gets a background brush. A system colour stands in
    // for a brush as its index plus one.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    HMENU bar = CreateMenu();
    for (const char* name : {"&File", "&Edit", "&View", "&Draw", "&Modify", "&Window", "&Help"})
        AppendMenu(bar, MF_POPUP, static_cast<UINT_PTR>(CreatePopupMenu().v), name);
    g_frame = CreateWindowEx(0, "BenchFrame", "Korvelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1280, 1024,
                             HWND(), bar, HINSTANCE(), nullptr);
    MDICREATESTRUCT mcs{"BenchView", "plan.zrd:1", HANDLE(), 10, 10, 700, 500, WS_HSCROLL | WS_VSCROLL, 0};
    // The client answers WM_MDICREATE with the new child's handle, so the frame must exist first.
    g_view = HWND(static_cast<uint32_t>(SendMessage(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
    HWND tools = CreateWindowEx(WS_EX_TOOLWINDOW, "#32770", "Settings", WS_POPUP | WS_CAPTION | WS_VISIBLE, 900, 100, 300,
                                700, g_frame, HMENU(), HINSTANCE(), nullptr);
    const char* classes[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX"};
    for (int i = 0; i < 30; ++i) {
        // i % 5 picks the class and its own style bits: i = 9 is a COMBOBOX with a drop-down list
        // at y = 208.
        DWORD style = WS_CHILD | WS_VISIBLE | (i % 5 == 4 ? CBS_DROPDOWNLIST : 0) | (i % 5 == 0 ? BS_AUTOCHECKBOX : 0);
        CreateWindowEx(0, classes[i % 5], "Item", style, 10, 10 + i * 22, 200, 20, tools, HMENU(), HINSTANCE(), nullptr);
    }
    ShowWindow(g_frame, SW_SHOW);
    // Handles the first paints here, before a benchmark reads g_view_paints or starts its loop.
    pump();
}

void BM_PointerOverIdleFrame(benchmark::State& state) {
    build();
    int before = g_view_paints;
    int i = 0;
    for (auto _ : state) {
        // x stays in 100 to 699 and y in 150 to 549; i = 450 gives (550, 200).
        kr::input_mouse(WM_MOUSEMOVE, POINT{100 + (i % 600), 150 + (i % 400)});
        pump();
        ++i;
    }
    if (g_view_paints != before) bench_fail(state, "the drawing repainted under a moving pointer");
}
BENCHMARK(BM_PointerOverIdleFrame);

void BM_RepaintSmallPartOfTheDrawing(benchmark::State& state) {
    build();
    for (auto _ : state) {
        RECT r{100, 100, 120, 120};
        // Marks 20 by 20 pixels, background included; view_proc still issues all 200 lines and
        // leaves the clipping to the device context.
        InvalidateRect(g_view, &r, TRUE);
        pump();
    }
}
BENCHMARK(BM_RepaintSmallPartOfTheDrawing);

void BM_RepaintTheWholeFrame(benchmark::State& state) {
    build();
    for (auto _ : state) {
        // With neither rectangle nor region the whole window is invalidated, and RDW_FRAME adds
        // the non-client area.
        RedrawWindow(g_frame, nullptr, HRGN(), RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        pump();
    }
}
BENCHMARK(BM_RepaintTheWholeFrame);

}  // namespace

KR_BENCH_MAIN()
