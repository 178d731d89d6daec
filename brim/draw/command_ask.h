// The point request shared by the drawing commands of circles, arcs, ellipses, polygons
// and curves: what came back and the point.
#pragma once
#include <cstdint>

enum class cmd_answer { point, esc, undo, other };

// Asks for a point with the prompt. Undo arriving while the prompt waits clears its
// pending menu selection, as the commands take it as their own step back.
cmd_answer cmd_ask(const char* prompt, int32_t* x, int32_t* y);
// The same with a message's text as the prompt.
cmd_answer cmd_ask_msg(int32_t message, int32_t* x, int32_t* y);

// The pen the drawing commands draw in; a nested command may change it between points.
struct cmd_pen {
    int16_t layer, colour, weight, style;
    bool operator==(const cmd_pen&) const = default;
};
cmd_pen cmd_pen_current();
// Makes the pen current through the setters, which show it in the status bar.
void cmd_pen_make_current(const cmd_pen& p);
