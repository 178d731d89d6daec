// An add-on library run with -X: asks for points through KroGetPoint and shows each
// answer in the message pane, where the transcript sees it. The interface's functions
// are found in the program that loads the library.
#include <cstdio>

#include "kro_records.h"
#include <cstdint>

extern "C" {
int16_t KroGetPoint(const char* prompt, KRO_DD_POINT* point, int16_t* button_hit, int16_t* menu_hit);
void KroPutMsg(const char* text);
int16_t KroMakeCursor(void* list, int16_t type, const int32_t* p1, int16_t flag1, const int32_t* p2, int16_t flag2);
void KroDeleteCursor();
}

namespace {

void ask(const char* prompt, KRO_DD_POINT* point) {
    int16_t button = 0, menu = 0;
    const int16_t result = KroGetPoint(prompt, point, &button, &menu);
    char text[160];
    std::snprintf(text, sizeof text, "%s -> %d: %d,%d button %d menu %d", prompt, result, point->x, point->y, button,
                  menu);
    KroPutMsg(text);
}

}  // namespace

// Four points: each answer is shown; a command or Esc ends nothing early. The last one
// drags a rubber line from the point before to the cursor.
extern "C" int PickTest() {
    KRO_DD_POINT point{0, 0};
    ask("First point", &point);
    ask("Second point", &point);
    ask("Third point", &point);
    const int32_t from[2] = {point.x, point.y}, to_cursor[2] = {0, 0};
    KroMakeCursor(nullptr, 1, from, 0, to_cursor, 1);
    ask("Last point", &point);
    KroDeleteCursor();
    return 1;
}

// One point, for the offset cases.
extern "C" int OffsetTest() {
    KRO_DD_POINT point{0, 0};
    ask("Offset point", &point);
    ask("Polar offset point", &point);
    return 1;
}

int16_t gr_getwindow(const char* prompt, double aspect, int32_t first[2], int32_t second[2], int16_t* kind,
                     int16_t* response);

// Three windows: each answer (kind, corners) is shown.
extern "C" int WindowTest() {
    for (int i = 0; i < 3; ++i) {
        int32_t a[2] = {0, 0}, b[2] = {0, 0};
        int16_t kind = 0, response = 0;
        const int16_t result = gr_getwindow("Window corner", 0, a, b, &kind, &response);
        char text[160];
        std::snprintf(text, sizeof text, "window -> %d: kind %d %d,%d %d,%d response %d", result, kind, a[0], a[1],
                      b[0], b[1], response);
        KroPutMsg(text);
    }
    return 1;
}
