// Journal hooks: a record hook sees every mouse and keyboard event as the system takes it
// from the input; a playback hook supplies the events instead, each when its time comes.
#pragma once
#include "win/types.h"

#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1

#define HC_ACTION 0
#define HC_GETNEXT 1
#define HC_SKIP 2

// One input event. Mouse: paramL and paramH are the screen x and y. Keys: paramL is the
// virtual key in its low byte and the scan code above it, paramH the repeat count with
// 0x8000 for an extended key. A character no key types: WM_CHAR with the character in
// paramL. time: milliseconds of the system's tick count.
struct EVENTMSG {
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
    HWND hwnd;
};
typedef EVENTMSG* LPEVENTMSG;

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wparam, LPARAM lparam);

// The record hook is called with HC_ACTION and the event (lparam) after the event is
// taken. The playback hook is asked with HC_GETNEXT to fill the event (lparam) and
// answers the milliseconds to wait (0: now); HC_SKIP moves it on to the next event.
// One hook of each kind at a time; a second replaces none and answers null.
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, DWORD thread);
BOOL UnhookWindowsHookEx(HHOOK hook);
// There is no hook after ours: 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
