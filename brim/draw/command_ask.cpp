/*
 * Reduces the result of a point request to one of four answers for the drawing commands, and reads
 * or sets the layer, colour, weight and style as one pen value.
 */
#include "draw/command_ask.h"

#include "api/api_settings.h"
#include "input/point_input.h"
#include "lumerk.h"

extern "C" void KroClearMenuSelection();

namespace {
constexpr int16_t kUndoCommand = 1139;
}

cmd_answer cmd_ask(const char* prompt, int32_t* x, int32_t* y) {
    int16_t response = 0;
    for (;;) {
        const int16_t got = gr_getpoint(prompt, x, y, &response);
        if (got == kUndoCommand) {
            KroClearMenuSelection();
            return cmd_answer::undo;
        }
        // Any other nonzero return ends the request; a zero return with neither Esc nor a pick
        // falls through and asks again.
        if (got != 0) return cmd_answer::other;
        if (response == kResponseEsc) return cmd_answer::esc;
        if (response == kResponsePick) return cmd_answer::point;
    }
}

cmd_answer cmd_ask_msg(int32_t message, int32_t* x, int32_t* y) { return cmd_ask(get_string(message), x, y); }

cmd_pen cmd_pen_current() { return {KroGetActLayer(), KroGetCurColor(), KroGetWeight(), KroGetStyle()}; }

void cmd_pen_make_current(const cmd_pen& p) {
    KroSetActLayer(p.layer);
    KroSetCurColor(p.colour);
    KroSetWeight(p.weight);
    KroSetStyle(p.style);
}
