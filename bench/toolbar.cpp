// The toolbar library: a click on a tool of the tool bar until its command reaches the
// main window, and a menu of the menu bar opened (its pop-up built and painted on the
// screen) and the menu bar painted again. The bands are those the program ships
// (KORVELIN.MNU and the [Tool Bar] section of korvelin.ini in the program folder); the
// main window stands in for the frame and only counts the commands it gets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "kr/driver.h"
#include "kr/folders.h"
#include "kr/run.h"
#include "kr/screen.h"
#include "kr/script.h"
#include "quillan.h"
#include "win32.h"

namespace {

HWND g_client, g_frame, g_top;
int g_commands = 0;

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{HMENU(), 1000};
        g_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 1000, 700, hwnd, HMENU(),
                                HINSTANCE(), &ccs);
        return 0;
    }
    if (msg == WM_COMMAND) {
        ++g_commands;
        return 0;
    }
    return DefFrameProc(hwnd, g_client, msg, wparam, lparam);
}

void pump() {
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

bool build() {
    static bool built = false, ok = false;
    if (built) return ok;
    built = true;
    kr::run_reset();
    kr::screen_init(1280, 1024);
    kr::driver_set_screen_size(1280, 1024);
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "BenchToolbarFrame";
    RegisterClass(&wc);
    g_frame = CreateWindow("BenchToolbarFrame", "Korvelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1280, 1024,
                           HWND(), HMENU(), HINSTANCE(), nullptr);
    app->frame_window = g_frame;
    const std::string program = kr::program_dir();
    std::strncpy(app->program_folder, program.c_str(), sizeof app->program_folder - 1);
    CTbrSetCurrentIni((program + "/korvelin.ini").c_str());
    CTbrSetToolbarSwitch(1);
    ok = CTbrToolbarDisplay(101) == 1;
    CTbrSwitchMenu(0);
    ShowWindow(g_frame, SW_SHOW);
    pump();
    g_top = GetDlgItem(g_frame, 555);
    return ok && IsWindow(g_top);
}

// The middle of the first tool bar's first tool (Draw Single Line) and of the menu bar's
// first item (File), in the top strip's client area.
constexpr int kToolX = 17, kToolY = 20 + 14, kMenuX = 12, kMenuY = 10;

int g_clicks = 0, g_menus = 0;  // calls of the two steps, for instructions per step

// One click on the line tool, as the mouse gives it.
__attribute__((noinline)) void click_once() {
    ++g_clicks;
    SendMessage(g_top, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kToolX, kToolY));
    SendMessage(g_top, WM_LBUTTONUP, 0, MAKELPARAM(kToolX, kToolY));
}

// The File menu opened, shown and dismissed by a queued answer; the bar repaints.
__attribute__((noinline)) void open_menu_once() {
    ++g_menus;
    kr::ScriptCommand dismiss;
    dismiss.op = kr::ScriptOp::Menu;
    dismiss.cancel = true;
    kr::script_queue_answer(dismiss);
    SendMessage(g_top, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kMenuX, kMenuY));
    pump();
}


void BM_ToolClickToCommand(benchmark::State& state) {
    if (!build()) {
        state.SkipWithError("the bands were not built");
        return;
    }
    const int before = g_commands;
    for (auto _ : state) click_once();
    if (g_commands - before != static_cast<int>(state.iterations())) state.SkipWithError("a click did not arrive");
}
BENCHMARK(BM_ToolClickToCommand);

void BM_OpenMenuAndPaint(benchmark::State& state) {
    if (!build()) {
        state.SkipWithError("the bands were not built");
        return;
    }
    for (auto _ : state) open_menu_once();
}
BENCHMARK(BM_OpenMenuAndPaint);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // For callgrind: instructions per step are the function's inclusive count over this.
    std::fprintf(stderr, "steps: %d clicks, %d menus\n", g_clicks, g_menus);
    return 0;
}
