// The point input of the view commands, in its least forms. Each is weak, so that the
// input engine's own definition takes its place once linked in.
#include "input/least_view_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/view_map.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/input_loop.h"
#include "frame/not_available.h"
#include "frame/status_bar.h"

namespace {

// Waits for a pick, Esc or a command. A pick answers 0 with the world point and the
// button (1 left, 2 another); Esc answers 0 with response 27; a command answers its id,
// which stays pending for the loop that reads it next.
int16_t next_pick(int32_t* x, int32_t* y, int16_t* response, int16_t* sx, int16_t* sy) {
    for (;;) {
        int32_t wx = 0, wy = 0;
        int16_t key = 0, converted = 0, command = 0;
        const int16_t kind = input_next_event(&wx, &wy, &key, &converted, &command);
        if (kind == kEventCommand) {
            // The command stays pending: the main loop runs it next.
            app->last_event_kind = kEventCommand;
            app->current_command = command;
            return command;
        }
        if (kind == kEventPick) {
            *x = wx;
            *y = wy;
            *response = key == 32 ? 1 : 2;
            if (sx != nullptr) *sx = static_cast<int16_t>(app->event_x);
            if (sy != nullptr) *sy = static_cast<int16_t>(app->event_y);
            return 0;
        }
        if (kind == kEventKey && (key == 27 || key == 32)) {
            *response = key;
            return 0;
        }
    }
}

}  // namespace

// least form: snaps, the cursor and rubber band, typed coordinates and nested commands
// come with the point input; a pick, Esc or a command is read from the event queue.
[[gnu::weak]] int16_t gr_getpoint(const char* prompt, int32_t* x, int32_t* y, int16_t* response) {
    status_msg(prompt);
    return next_pick(x, y, response, nullptr, nullptr);
}

// least form: the rubber rectangle and the aspect come with the point input; the two
// corners are two picks.
[[gnu::weak]] int16_t gr_getwindow(const char* prompt, double, int32_t first[2], int32_t second[2],
                                   int16_t* size_state, int16_t* response) {
    status_msg(prompt);
    int16_t s1x = 0, s1y = 0, s2x = 0, s2y = 0;
    int16_t result = next_pick(&first[0], &first[1], response, &s1x, &s1y);
    if (result != 0 || *response == 27) return result;
    result = next_pick(&second[0], &second[1], response, &s2x, &s2y);
    if (result != 0 || *response == 27) return result;
    // Right of or above the first corner by 20 pixels (screen y grows downwards).
    *size_state = (s2x - s1x >= 20 || s1y - s2y >= 20) ? 2 : 1;
    return 0;
}

// least form: the number entry dialog comes with the prompted input; nothing is read.
[[gnu::weak]] int16_t gr_getdouble(const char*, double, double, double*) {
    return static_cast<int16_t>(not_available_yet(-99));
}

// least form: 3D snaps, the work plane and the drag cursor come with the 3D point input;
// a pick gives its view-plane point only (no valid 3D point).
[[gnu::weak]] int16_t gr_getpoint3d(const prompt3d* prompt, int16_t, pick3d* pick) {
    status_msg(prompt->text);
    int16_t response = 0;
    *pick = pick3d{};
    const int16_t result = next_pick(&pick->view_x, &pick->view_y, &response, nullptr, nullptr);
    if (result != 0) return 1;
    return response == 27 ? 27 : 32;
}

// least form: no pick snaps without the 3D point input, so the input ends as Esc.
[[gnu::weak]] int16_t gr_getpoint3d_snapped(const prompt3d*, pick3d* pick) {
    *pick = pick3d{};
    return static_cast<int16_t>(not_available_yet(27));
}

// least form: the rubber band's marks come with the cursor; nothing is kept.
[[gnu::weak]] void rband_mark() {}
// least form: the rubber band's marks come with the cursor; nothing is kept.
[[gnu::weak]] void rband_restore() {}
// least form: the drag cursor's marks come with the 3D cursor; nothing is kept.
[[gnu::weak]] void drag_cursor_mark(int16_t) {}
// least form: the drag cursor's 2D entries come with the 3D cursor; the entry is taken.
[[gnu::weak]] int drag_cursor_add2d(int16_t, int32_t, int32_t, int16_t, int32_t, int32_t, int16_t) { return 0; }

// least form: picks in another window than the current one come with the point input;
// none is pending.
[[gnu::weak]] krv* view_pending_take() { return nullptr; }

// least form: the feet-and-inch and fraction forms come with the length formatting; a
// length is a decimal number of the unit of length.
[[gnu::weak]] void format_length(int32_t length, char* text) {
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const double per_unit = s->points_per_unit > 0 ? s->points_per_unit : 1024;
    int decimals = s->display_precision;
    if (decimals < 0 || decimals > 8) decimals = 2;
    std::snprintf(text, 32, "%.*f", decimals, length / per_unit);
}

// least form: the display forms come with the length formatting; a number, a whole
// number and a fraction ("1-1/2", "1 1/2", "1/4"), with a foot mark (x 12 where the
// unit is the inch) or an inch mark, in the unit of length.
[[gnu::weak]] int16_t parse_length(const char* text, int32_t* value) {
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const double per_unit = s->points_per_unit > 0 ? s->points_per_unit : 1024;
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) return -99;
    p = end;
    if (*p == '/') {
        const double d = std::strtod(p + 1, &end);
        if (end == p + 1 || d <= 0) return -99;
        v /= d;
        p = end;
    } else if ((*p == '-' || *p == ' ') && p[1] >= '0' && p[1] <= '9') {
        char* e2 = nullptr;
        const double n = std::strtod(p + 1, &e2);
        if (*e2 != '/') return -99;
        const double d = std::strtod(e2 + 1, &end);
        if (end == e2 + 1 || d <= 0) return -99;
        v += n / d;
        p = end;
    }
    while (*p == ' ') ++p;
    if (*p == '\'') {
        if (s->unit_type == 1 || s->unit_type == 2) v *= 12;
        ++p;
    } else if (*p == '"') {
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p != '\0') return -99;
    const double units = std::round((negative ? -v : v) * per_unit);
    if (!(std::fabs(units) <= 2147483647.0)) return -99;
    *value = static_cast<int32_t>(units);
    return 0;
}
