// The pen of the current view, in its least form until the drawing layer is built.
#include "display/least_display_services.h"

// least form: the view's pen comes with the drawing layer; nothing is selected.
void set_draw_color(int16_t) {}
// least form: the view's pen comes with the drawing layer; nothing is selected.
void set_line_style_pen(int16_t) {}
// least form: the view's pen comes with the drawing layer; nothing is selected.
void set_xor_mode(int16_t) {}
