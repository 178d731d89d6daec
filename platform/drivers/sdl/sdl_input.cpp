// Real input for the program: SDL's mouse, keyboard, window and drop events become the
// same raw input the script's lines make (kr/input.h). Keys are taken by their place on
// the keyboard (the scan code), so they are the keys of the US layout the window layer
// types with; characters no key of that layout types come as characters.

#include "drivers/sdl/sdl_driver.h"
#include "drivers/sdl/sdl_library.h"
#include "kr/codepage.h"
#include "kr/driver.h"
#include "kr/input.h"
#include "kr/paint.h"
#include "kr/screen.h"
#include "win/keys.h"
#include "win32.h"

namespace kr {
namespace {

// Turns one SDL event at a time into raw input for the program, or into work on the screen and its
// frame window. Everything enters through sdl_deliver: keys go through vk_of, which falls back on
// the KeyPlace table for places its ranges do not cover, and mouse events go through pointer_to,
// so a click at a new spot is preceded by a move. A new window size goes to screen_resized. The
// one thing remembered here between events is the last pointer position.
struct KeyPlace {
    SDL_Scancode scancode;
    int vk;
};

// Left and right Ctrl, Shift and Alt share a code, as do Return and the keypad's Enter, so the two
// keys of a pair look the same to the program. Letters, digits and F1 to F12 are absent because
// vk_of computes them.
constexpr KeyPlace kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_ESCAPE, VK_ESCAPE},      {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},           {SDL_SCANCODE_SPACE, VK_SPACE},        {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},          {SDL_SCANCODE_LEFTBRACKET, 0xDB},      {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC},       {SDL_SCANCODE_SEMICOLON, 0xBA},        {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xC0},           {SDL_SCANCODE_COMMA, 0xBC},            {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},           {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},   {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},        {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},         {SDL_SCANCODE_PAGEUP, VK_PRIOR},       {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_PAGEDOWN, VK_NEXT},      {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},         {SDL_SCANCODE_DOWN, VK_DOWN},          {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PLUS, VK_ADD},        {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL}, {SDL_SCANCODE_LCTRL, VK_CONTROL},      {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},      {SDL_SCANCODE_RSHIFT, VK_SHIFT},       {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
};

// Runs where both numberings rise together are mapped by offset: SDL_SCANCODE_C lies 2 past A and
// gives 'A' + 2 = 'C'. Zero needs its own line because SDL puts it after 9, while the key codes
// put it before 1. The result 0 means no key code, and sdl_deliver drops such a key.
int vk_of(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1);
    if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
    for (const KeyPlace& k : kKeys) {
        if (k.scancode == sc) return k.vk;
    }
    return 0;
}

UINT button_message(Uint8 button, bool down) {
    switch (button) {
        case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default: return 0;
    }
}

// Starts outside the window, so that a first event at (0, 0) still counts as a move.
POINT g_last_pointer{-1, -1};

void pointer_to(POINT pt) {
    if (pt.x == g_last_pointer.x && pt.y == g_last_pointer.y) return;
    g_last_pointer = pt;
    input_mouse(WM_MOUSEMOVE, pt);
}

// The window changed size: so does the screen, and the frame follows it.
void screen_resized(int width, int height) {
    // The clamp comes before the comparison, so a window 20000 wide is compared as 16384.
    if (width <= 0 || height <= 0) return;
    width = std::min(width, 16384);
    height = std::min(height, 16384);
    if (width == driver_screen_width() && height == driver_screen_height()) return;
    // The screen takes its new size before the frame is shown or moved, so the frame is fitted to
    // the new screen. A minimised frame is left as it is.
    driver_set_screen_size(width, height);
    screen_init(width, height);
    paint_expose_all();
    HWND frame = driver_frame();
    if (!IsWindow(frame)) return;
    if (IsZoomed(frame)) {
        // Maximised again on the new screen.
        ShowWindow(frame, SW_SHOWNORMAL);
        ShowWindow(frame, SW_SHOWMAXIMIZED);
    } else if (!IsIconic(frame)) {
        SetWindowPos(frame, HWND(), 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

bool sdl_deliver(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            pointer_to(POINT{e.motion.x, e.motion.y});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            UINT msg = button_message(e.button.button, down);
            if (msg == 0) return false;
            POINT pt{e.button.x, e.button.y};
            pointer_to(pt);
            // SDL counts the clicks of a quick series, and each second press is passed as a double
            // click: of four presses, the second and fourth. A release is never flagged.
            input_mouse(msg, pt, down && e.button.clicks >= 2 && e.button.clicks % 2 == 0);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = vk_of(e.key.keysym.scancode);
            if (vk == 0) return false;
            // The event's repeat flag is not looked at, so a held key arrives as further key-down
            // events.
            input_key(vk, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_TEXTINPUT: {
            // ASCII comes from its key; other characters as themselves.
            std::string text;
            utf8_to_cp1252(e.text.text, &text);
            bool gave = false;
            for (unsigned char c : text) {
                // An é is the byte 0xE9 and is passed on here. An 'a' is 0x61 and already came
                // with its SDL_KEYDOWN, so passing it too would type it twice.
                if (c >= 0x80) {
                    input_char(c);
                    gave = true;
                }
            }
            return gave;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                screen_resized(e.window.data1, e.window.data2);
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                const Surface& s = screen_surface();
                screen_mark_changed(RECT{0, 0, s.width, s.height});
            }
            return false;
        case SDL_DROPFILE: {
            std::string name;
            utf8_to_cp1252(e.drop.file ? e.drop.file : "", &name);
            // The path in a drop event belongs to the receiver, so it is released here, after the
            // conversion has put its text in name.
            sdl_lib.free(e.drop.file);
            POINT pt{0, 0};
            GetCursorPos(&pt);
            return drop_files({name}, pt);
        }
        case SDL_QUIT: {
            HWND frame = driver_frame();
            if (IsWindow(frame)) {
                // Posted as a close request, so the program can still react to it as to a user
                // closing the frame. Without a frame the message loop is told to quit.
                PostMessage(frame, WM_CLOSE, 0, 0);
            } else {
                PostQuitMessage(0);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kr
