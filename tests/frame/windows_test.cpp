// The frame and drawing windows: input becoming events of the input loop, closing during
// a command, closing a view that is not current, key_poll's codes, Repeat, help mode,
// the activation's context switch and the views' scroll bars.
#include "frame_fixture.h"

#include "core/key_poll.h"
#include "core/window_ids.h"
#include "display/view_map.h"
#include "display/view_scroll.h"
#include "shell/dispatch.h"
#include "input/input_loop.h"
#include "kr/input.h"
#include "kro_constants.h"
#include "kr/user_state.h"
#include "shell/drawing_context.h"

namespace {

struct Event {
    int16_t kind = 0, key = 0, converted = 0, command = 0;
    int32_t x = 0, y = 0;
};

// The next event of the point input that is not a movement.
Event next_event() {
    Event e;
    do {
        e.kind = input_next_event(&e.x, &e.y, &e.key, &e.converted, &e.command);
    } while (e.kind == kEventMove);
    return e;
}

int16_t wait_event(int16_t* command) {
    int32_t x, y;
    int16_t button, key;
    return msg_loop_wait(&x, &y, &button, &key, command);
}

HWND bar_of(HWND window, int index) { return HWND(static_cast<uint32_t>(GetWindowLongPtr(window, index))); }

}  // namespace

TEST_F(FrameRun, ClicksInTheViewArePicksAndTheRightButtonIsEsc) {
    start();
    EXPECT_EQ(app->view_has_focus, 1);
    script("move 50 50\nclick 60 70\nclick 60 70 right shift\n");
    Event e = next_event();
    // The script's coordinates are the current view's.
    EXPECT_EQ(kr::driver_view(), cur_krv->window);
    EXPECT_EQ(e.kind, kEventPick);
    EXPECT_EQ(e.key, 32);
    EXPECT_EQ(e.converted, 1);
    e = next_event();
    EXPECT_EQ(e.kind, kEventPick);
    EXPECT_EQ(e.key, 27);
    EXPECT_EQ(app->pick_shift, 1);
    EXPECT_EQ(app->pick_control, 0);
    EXPECT_EQ(app->last_event_kind, kEventPick);
}

TEST_F(FrameRun, ClosingTheFrameDuringACommandMakesExitPending) {
    start();
    app->current_command = 1000;
    PostMessage(app->frame_window, WM_CLOSE, 0, 0);
    int16_t command = 0;
    EXPECT_EQ(wait_event(&command), kEventCommand);
    EXPECT_EQ(command, 1203);
    EXPECT_TRUE(IsWindow(app->frame_window));  // the main loop asks before anything closes
}

TEST_F(FrameRun, AViewThatIsNotCurrentClosesAfterTheCommand) {
    start();
    krv* const first = cur_krv;
    ASSERT_TRUE(kr_create_window(0, -1, -1, -1, -1, 0, ""));
    krv* const second = cur_krv;
    ASSERT_NE(first, second);
    EXPECT_EQ(first->view_number, 1);
    EXPECT_EQ(second->view_number, 2);
    // The first view's system menu closes it: its context is switched in and the close
    // waits as command 1817.
    PostMessage(first->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    int16_t command = 0;
    EXPECT_EQ(wait_event(&command), kEventCommand);
    EXPECT_EQ(command, kCmdCloseRequestedView);
    EXPECT_EQ(cur_krv, first);
    EXPECT_EQ(kr_viewswitch_depth(), 0);
    // The dispatcher closes it as Close View (the drawing stays in the other view) and
    // restores the context.
    app->current_command = command;
    process_command();
    EXPECT_EQ(cur_krv, second);
    EXPECT_EQ(second->view_number, 0);  // the drawing's only view now
    EXPECT_EQ(kr_viewswitch_depth(), -1);
    // The current view's close is Close View.
    PostMessage(second->window, WM_CLOSE, 0, 0);
    EXPECT_EQ(wait_event(&command), kEventCommand);
    EXPECT_EQ(command, 1808);
}

TEST_F(FrameRun, KeyPollCodes) {
    struct Case {
        std::vector<int> keys;  // held in order, released in reverse
        int16_t code;
    };
    const Case cases[] = {
        {{VK_CONTROL, VK_F2}, 652}, {{VK_MENU, VK_PRIOR}, 775},         {{VK_SHIFT, VK_PRIOR}, 725},
        {{VK_F1}, 601},             {{VK_SHIFT, VK_CONTROL, VK_F3}, 628},  // Shift counts before Ctrl
        {{VK_CONTROL, VK_NEXT}, 751}, {{VK_MENU, VK_F4}, 115 + 489 + 75}, {{VK_ESCAPE}, 27},
        {{'A'}, 'a'},               {{VK_MENU, 'A'}, 'a' + 256},         {{}, 0},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (int vk : c.keys) kr::input_key(vk, true);
        for (auto vk = c.keys.rbegin(); vk != c.keys.rend(); ++vk) kr::input_key(*vk, false);
        EXPECT_EQ(key_poll(), c.code);
        EXPECT_EQ(key_poll(), 0);  // the rest of the keys went with the code
    }
}

TEST_F(FrameRun, RepeatGivesTheLastCommandAndNothingBeforeOne) {
    start();
    int16_t command = -1;
    PostMessage(app->frame_window, WM_COMMAND, kCmdEditRepeat, 0);
    EXPECT_EQ(wait_event(&command), kEventNone);
    EXPECT_EQ(app->last_event_kind, kEventNone);
    PostMessage(app->frame_window, WM_COMMAND, 1000, 0);
    EXPECT_EQ(wait_event(&command), kEventCommand);
    EXPECT_EQ(command, 1000);
    PostMessage(app->frame_window, WM_COMMAND, kCmdEditRepeat, 0);
    EXPECT_EQ(wait_event(&command), kEventCommand);
    EXPECT_EQ(command, 1000);
}

// In help mode a command shows its help instead of running: the help call is kept, and
// the guide is opened at the part that describes the command (here, without a browser, a
// box names it); a command the guide does not name opens its contents.
TEST_F(FrameRun, HelpModeShowsTheTopicInsteadOfRunning) {
    start();
    const int16_t scroll_bars = app->scroll_bars_on;
    struct Case {
        UINT id;
        UINT command;
        ULONG_PTR topic;
        const char* page;
    };
    const Case cases[] = {{1000, HELP_CONTEXT, 1000, "first-drawing.html#a-first-drawing"},
                          {573, HELP_CONTEXT, 573, "menus.html#the-2d-menu-bar"},
                          {2850, HELP_CONTEXT, 2800, "open index.html in"},
                          {960, HELP_CONTENTS, 0, "open index.html in"},
                          {966, HELP_HELPONHELP, 0, "open using-help.html in"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app->help_mode = 1;
        app->event_kind = 0;
        script(std::string("answer ok \"") + c.page + "\"\n");
        SendMessage(app->frame_window, WM_COMMAND, c.id, 0);
        EXPECT_EQ(app->event_kind, 0);  // nothing runs
        EXPECT_EQ(app->help_mode, 0);
        ASSERT_FALSE(kr::winhelp_log().empty());
        EXPECT_EQ(kr::winhelp_log().back().command, c.command);
        EXPECT_EQ(kr::winhelp_log().back().data, c.topic);
    }
    EXPECT_EQ(app->scroll_bars_on, scroll_bars);
    // Out of help mode the toggle acts.
    SendMessage(app->frame_window, WM_COMMAND, 573, 0);
    EXPECT_NE(app->scroll_bars_on, scroll_bars);
}

TEST_F(FrameRun, DoubleClickWhileIdleIsACommand) {
    start();
    app->double_click_ends = 1;
    script("move 50 50\ndblclick 50 50\n");
    Event e = next_event();
    EXPECT_EQ(e.kind, kEventPick);  // the first press
    e = next_event();
    EXPECT_EQ(e.kind, kEventCommand);
    EXPECT_EQ(e.command, kCmdDoubleClick);
}

TEST_F(FrameRun, ActivatingAnotherDrawingSwitchesTheContext) {
    start();
    krd* const first = cur_krd;
    HWND first_window = cur_krv->window;
    ShowWindow(first_window, SW_RESTORE);
    ASSERT_TRUE(kr_create_window(0, -1, -1, -1, -1, 1, ""));
    ASSERT_NE(cur_krd, first);
    SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(first_window.v), 0);
    EXPECT_EQ(app->context_switch_pending, 1);
    int16_t command = 0;
    EXPECT_EQ(wait_event(&command), kEventCommand);
    EXPECT_EQ(command, kCmdContextSwitch);
    app->current_command = command;
    process_command();
    EXPECT_EQ(cur_krd, first);
    EXPECT_EQ(app->context_switch_pending, 0);
}

TEST_F(FrameRun, ScrollBarsMoveTheViewByTheScrollDistance) {
    start();
    HWND view = cur_krv->window;
    HWND vbar = bar_of(view, kLongVScroll), hbar = bar_of(view, kLongHScroll);
    cur_krd->scroll_step = 5;  // ScrollBy: 5 % of the extent
    SetScrollRange(vbar, SB_CTL, 0, 100, FALSE);
    SetScrollRange(hbar, SB_CTL, 0, 100, FALSE);
    view_set_scale_centre_int(1, 0, 0);
    const int32_t* w = cur_krv->world;
    const int32_t step_x = (w[2] - w[0]) * 5 / 100, step_y = (w[3] - w[1]) * 5 / 100;
    ASSERT_GT(step_x, 0);
    ASSERT_GT(step_y, 0);
    // A page is as many whole steps as fit into the extent less one.
    const int fit_x = (w[2] - w[0] - 1) / step_x, fit_y = (w[3] - w[1] - 1) / step_y;
    ASSERT_LT(fit_y, 50);
    struct Case {
        UINT message;
        WORD code;
        WORD thumb;
        int position;  // of the bar afterwards
    };
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, 51},         {WM_VSCROLL, SB_LINEUP, 0, 50},
        {WM_VSCROLL, SB_PAGEUP, 0, 50 - fit_y},   {WM_VSCROLL, SB_TOP, 0, 0},
        {WM_VSCROLL, SB_LINEUP, 0, 0},            // at the start: nothing moves
        {WM_HSCROLL, SB_PAGEDOWN, 0, 50 + fit_x}, {WM_HSCROLL, SB_THUMBPOSITION, 80, 80},
        {WM_HSCROLL, SB_THUMBTRACK, 90, 80},      {WM_HSCROLL, SB_BOTTOM, 0, 100},
        {WM_HSCROLL, SB_PAGEDOWN, 0, 100},        // at the end: nothing moves
    };
    view_set_scroll(3, -1);
    EXPECT_EQ(GetScrollPos(vbar, SB_CTL), cur_krd->scroll_positions / 2);
    SetScrollPos(vbar, SB_CTL, 50, FALSE);
    SetScrollPos(hbar, SB_CTL, 50, FALSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const bool vertical = c.message == WM_VSCROLL;
        HWND bar = vertical ? vbar : hbar;
        const int before = GetScrollPos(bar, SB_CTL);
        const int32_t centre_x = cur_krv->centre_x, centre_y = cur_krv->centre_y;
        SendMessage(view, c.message, MAKEWPARAM(c.code, c.thumb), 0);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.position);
        // Towards the end of a bar the view moves right, or down (to smaller y).
        const int moved = c.position - before;
        EXPECT_EQ(cur_krv->centre_x, centre_x + (vertical ? 0 : moved * step_x));
        EXPECT_EQ(cur_krv->centre_y, centre_y - (vertical ? moved * step_y : 0));
    }
}

TEST_F(FrameRun, CoordinateTimerNotesAMovedCursor) {
    start();
    app->view_tracking = 1;
    app->recent_picks_reset = 0;
    TimerProc(HWND(), WM_TIMER, 0, 0);
    EXPECT_EQ(app->recent_picks_reset, 1);  // first read-out
    app->recent_picks_reset = 0;
    TimerProc(HWND(), WM_TIMER, 0, 0);
    EXPECT_EQ(app->recent_picks_reset, 0);  // unchanged
    cur_krd->last_cursor_x += 10;
    TimerProc(HWND(), WM_TIMER, 0, 0);
    EXPECT_EQ(app->recent_picks_reset, 1);
    app->recent_picks_reset = 0;
    app->view_tracking = 0;
    cur_krd->last_cursor_x += 10;
    TimerProc(HWND(), WM_TIMER, 0, 0);
    EXPECT_EQ(app->recent_picks_reset, 0);  // not tracking: no read-out
}

TEST_F(FrameRun, OtherDrawingsWindowsStepAsideWhileAMacroIsDebugged) {
    start();
    HWND first = cur_krv->window;
    ShowWindow(first, SW_RESTORE);
    ASSERT_TRUE(kr_create_window(0, -1, -1, -1, -1, 1, ""));
    HWND second = cur_krv->window;
    other_windows_disable();
    EXPECT_TRUE(IsIconic(first));
    EXPECT_FALSE(IsWindowEnabled(first));
    EXPECT_FALSE(IsIconic(second));  // the current drawing's window stays
    other_windows_enable();
    EXPECT_FALSE(IsIconic(first));
    EXPECT_TRUE(IsWindowEnabled(first));
}

TEST_F(FrameRun, NewWindowAndNewDrawing) {
    start();
    krd* const first = cur_krd;
    krv* const first_view = cur_krv;
    // Window New: one more view of the current drawing, which takes the old view's
    // settings and the focus.
    first_view->int_scale = 7;
    SendMessage(app->frame_window, WM_COMMAND, IDM_WINDOW_NEW, 0);
    ASSERT_NE(cur_krv, first_view);
    EXPECT_EQ(cur_krd, first);
    EXPECT_EQ(cur_krv->int_scale, 7);
    EXPECT_EQ(GetFocus(), cur_krv->window);
    char title[64] = "";
    GetWindowText(cur_krv->window, title, sizeof title);
    EXPECT_STREQ(title, "Untitled:2");
    // File New: an empty drawing in a window of its own, ready and focused.
    EXPECT_EQ(dwg_new_window(), 0);
    EXPECT_NE(cur_krd, first);
    EXPECT_EQ(cur_krv->ready, 1);
    EXPECT_EQ(GetFocus(), cur_krv->window);
    GetWindowText(cur_krv->window, title, sizeof title);
    EXPECT_STREQ(title, "Untitled2");
}

TEST_F(FrameRun, OpenedDrawingsTakeTheMaximisedSettingAndTheFocus) {
    start();
    ShowWindow(cur_krv->window, SW_RESTORE);
    struct Case {
        const char* path;
        int16_t maximised;
    };
    for (const Case& c : {Case{"first.zrd", 0}, Case{"second.zrd", 1}, Case{"third.zrd", 0}}) {
        SCOPED_TRACE(c.path);
        cur_krd->modified = 1;  // the window in use is not reused
        app->max_dwg_win_size = c.maximised;
        if (!c.maximised && IsZoomed(cur_krv->window)) ShowWindow(cur_krv->window, SW_RESTORE);
        krv* const before = cur_krv;
        ASSERT_EQ(dwg_open_window(c.path), 1);
        ASSERT_NE(cur_krv, before);
        EXPECT_EQ(IsZoomed(cur_krv->window) != FALSE, c.maximised != 0);
        EXPECT_EQ(GetFocus(), cur_krv->window);
    }
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) e->drawing->modified = 0;
}
