// The window driver: shows the virtual screen in an SDL2 window (only what changed is
// copied and shown), with the program's current cursor, and waits for real events, the
// real clock's timers and the script's lines, whichever comes first.
#include <algorithm>
#include <map>

#include "drivers/sdl/sdl_driver.h"
#include "drivers/sdl/sdl_library.h"
#include "kr/clock.h"
#include "kr/codepage.h"
#include "kr/driver.h"
#include "kr/paint.h"
#include "kr/screen.h"
#include "kr/script.h"
#include "kr/user_state.h"
#include "user/queue.h"
#include "win32.h"

namespace kr {
namespace {

// Waits are cut into slices so that standard input is looked at while nothing happens.
constexpr int kStdinPollMs = 20;
constexpr int kLongestWaitMs = 250;
constexpr uint64_t kBusyPollMs = 20;

struct Sdl {
    SDL_Window* window = nullptr;
    bool has_script = false;
    bool script_stdin = false;
    bool script_done = false;
    bool waiting = false;       // a script `wait` runs on the real clock
    uint64_t wait_until = 0;
    uint64_t next_poll = 0;     // when a busy program's poll next looks at the display
    std::map<uint32_t, SDL_Cursor*> cursors;  // by HCURSOR
    HCURSOR cursor;
    int cursor_shown = -1;
};

Sdl& sdl() {
    static Sdl s;
    return s;
}

void present() {
    Sdl& d = sdl();
    paint_all_now();
    std::vector<RECT> changes = screen_take_changes();
    if (!changes.empty()) {
        SDL_Surface* out = sdl_lib.GetWindowSurface(d.window);
        if (out != nullptr) {
            const Surface& s = screen_surface();
            std::vector<SDL_Rect> rects;
            if (SDL_MUSTLOCK(out)) sdl_lib.LockSurface(out);
            for (RECT r : changes) {
                r.right = std::min<LONG>(r.right, std::min(s.width, out->w));
                r.bottom = std::min<LONG>(r.bottom, std::min(s.height, out->h));
                if (r.right <= r.left || r.bottom <= r.top) continue;
                auto* to = static_cast<uint8_t*>(out->pixels) + r.top * out->pitch + r.left * out->format->BytesPerPixel;
                sdl_lib.ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_RGB888, s.row(r.top) + r.left,
                                  static_cast<int>(s.stride * 4), out->format->format, to, out->pitch);
                rects.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
            }
            if (SDL_MUSTLOCK(out)) sdl_lib.UnlockSurface(out);
            if (!rects.empty()) sdl_lib.UpdateWindowSurfaceRects(d.window, rects.data(), static_cast<int>(rects.size()));
        }
    }
    // The program's cursor: the standard ones by their kind, the program's own from
    // their pictures.
    CursorState cs = cursor_state();
    int shown = cs.shown && cs.cursor ? 1 : 0;
    if (shown != d.cursor_shown) {
        sdl_lib.ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        d.cursor_shown = shown;
    }
    if (!shown || cs.cursor == d.cursor) return;
    d.cursor = cs.cursor;
    SDL_Cursor*& made = d.cursors[cs.cursor.v];
    if (made == nullptr) {
        if (cs.image != nullptr && cs.image->width > 0) {
            SDL_Surface* pic = sdl_lib.CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(cs.image->pixels.data()), cs.image->width, cs.image->height, 32,
                cs.image->width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (pic != nullptr) {
                made = sdl_lib.CreateColorCursor(pic, cs.image->hotspot_x, cs.image->hotspot_y);
                sdl_lib.FreeSurface(pic);
            }
        } else {
            struct Kind {
                const char* name;
                SDL_SystemCursor cursor;
            };
            static const Kind kinds[] = {
                {"IDC_IBEAM", SDL_SYSTEM_CURSOR_IBEAM},     {"IDC_WAIT", SDL_SYSTEM_CURSOR_WAIT},
                {"IDC_CROSS", SDL_SYSTEM_CURSOR_CROSSHAIR}, {"IDC_SIZENWSE", SDL_SYSTEM_CURSOR_SIZENWSE},
                {"IDC_SIZENESW", SDL_SYSTEM_CURSOR_SIZENESW}, {"IDC_SIZEWE", SDL_SYSTEM_CURSOR_SIZEWE},
                {"IDC_SIZENS", SDL_SYSTEM_CURSOR_SIZENS},   {"IDC_SIZEALL", SDL_SYSTEM_CURSOR_SIZEALL},
                {"IDC_SIZE", SDL_SYSTEM_CURSOR_SIZEALL},    {"IDC_NO", SDL_SYSTEM_CURSOR_NO},
                {"IDC_HAND", SDL_SYSTEM_CURSOR_HAND},       {"IDC_APPSTARTING", SDL_SYSTEM_CURSOR_WAITARROW},
            };
            SDL_SystemCursor which = SDL_SYSTEM_CURSOR_ARROW;
            for (const Kind& k : kinds) {
                if (cs.name == k.name) which = k.cursor;
            }
            made = sdl_lib.CreateSystemCursor(which);
        }
    }
    if (made != nullptr) sdl_lib.SetCursor(made);
}

// A script line can be taken without waiting: a file's always (or its end), standard
// input's when a line (or its end) has come.
bool script_line_ready() {
    Sdl& d = sdl();
    if (!d.has_script || d.script_done) return false;
    return script_peek_read() != nullptr || script_stdin_ready();
}

// Carries out the next script line; true when the program has something to handle.
bool take_script_line() {
    Sdl& d = sdl();
    ScriptCommand c;
    if (!script_next(&c)) {
        // The script is over: the frame is closed as in a headless run, once. A person
        // at the window may answer what that asks, and the program runs on if the
        // close was refused.
        d.script_done = true;
        if (IsWindow(driver_frame())) {
            PostMessage(driver_frame(), WM_CLOSE, 0, 0);
            return true;
        }
        return false;
    }
    switch (c.op) {
        case ScriptOp::Wait:
            d.waiting = true;
            d.wait_until = clock_ms() + static_cast<uint64_t>(c.number);
            return false;
        case ScriptOp::Clock:
            return false;  // the real clock keeps the real time
        case ScriptOp::Person:
            return false;  // a person is at the window anyway
        default:
            return driver_execute(c);
    }
}

void idle() {
    Sdl& d = sdl();
    for (;;) {
        present();
        if (queue_has_messages()) return;
        if (!d.waiting && script_line_ready()) {
            if (take_script_line()) return;
            continue;
        }
        uint64_t now = clock_ms();
        int timeout = kLongestWaitMs;
        uint64_t due;
        if (timers_next_due_after(now, &due)) timeout = static_cast<int>(std::min<uint64_t>(timeout, due - now));
        if (d.waiting) {
            if (now >= d.wait_until) {
                d.waiting = false;
                continue;
            }
            timeout = static_cast<int>(std::min<uint64_t>(timeout, d.wait_until - now));
        } else if (d.script_stdin && !d.script_done) {
            timeout = std::min(timeout, kStdinPollMs);
        }
        SDL_Event e;
        bool gave = false;
        if (sdl_lib.WaitEventTimeout(&e, std::max(timeout, 1))) {
            gave = sdl_deliver(e);
            while (sdl_lib.PollEvent(&e)) gave = sdl_deliver(e) || gave;
        }
        if (gave) return;
    }
}

// What came while the program is busy: the display's events, and a `key` line of the
// script that is ready.
void poll() {
    Sdl& d = sdl();
    // A busy program asks often; the display is looked at no more often than a person
    // could notice, as showing what changed waits for the X server.
    const uint64_t now = clock_ms();
    if (now < d.next_poll) return;
    d.next_poll = now + kBusyPollMs;
    present();
    SDL_Event e;
    while (sdl_lib.PollEvent(&e)) sdl_deliver(e);
    if (!d.waiting && script_line_ready()) {
        const ScriptCommand* next = script_peek();
        if (next != nullptr && next->op == ScriptOp::Key) take_script_line();
    }
}

// What a busy program painted goes to the display now. Presenting paints what waits
// first, and a paint handler may itself ask to be shown: that inner call is left to the
// outer one.
void show() {
    static bool showing = false;
    if (showing) return;
    showing = true;
    present();
    showing = false;
}

void put_text(const std::string& text) { sdl_lib.SetClipboardText(cp1252_to_utf8(text).c_str()); }

bool get_text(std::string* text) {
    if (!sdl_lib.HasClipboardText()) return false;
    char* got = sdl_lib.GetClipboardText();
    if (got == nullptr) return false;
    utf8_to_cp1252(got, text);
    sdl_lib.free(got);
    return true;
}

}  // namespace

bool sdl_start(const PlatformOptions& options, std::string* error) {
    Sdl& d = sdl();
    std::string why;
    if (!sdl_library_load(&why)) {
        *error = "cannot open a window on the display: " + why + "; run with --headless";
        return false;
    }
    sdl_lib.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_lib.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (sdl_lib.Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("cannot open a window on the display: ") + sdl_lib.GetError() + "; run with --headless";
        return false;
    }
    d.window = sdl_lib.CreateWindow("Korvelin", 0, 0, options.screen_width, options.screen_height, SDL_WINDOW_RESIZABLE);
    if (d.window == nullptr) {
        *error = std::string("cannot open a window on the display: ") + sdl_lib.GetError() + "; run with --headless";
        sdl_lib.Quit();
        return false;
    }
    sdl_lib.StartTextInput();
    d.has_script = !options.script.empty();
    d.script_stdin = options.script == "-";
    clock_use_real(true);
    driver_set_person_present(true);
    driver_set_window_idle(&idle);
    driver_set_window_poll(&poll);
    driver_set_window_show(&show);
    DriverClipboard clipboard;
    clipboard.put_text = &put_text;
    clipboard.get_text = &get_text;
    driver_set_clipboard(clipboard);
    const Surface& s = screen_surface();
    screen_mark_changed(RECT{0, 0, s.width, s.height});
    return true;
}

void sdl_stop() {
    Sdl& d = sdl();
    if (d.window == nullptr) return;
    for (auto& [h, c] : d.cursors) sdl_lib.FreeCursor(c);
    d.cursors.clear();
    sdl_lib.DestroyWindow(d.window);
    d.window = nullptr;
    sdl_lib.Quit();
}

}  // namespace kr
