// Input commands that the status bar calls, in their least forms until the input parts
// build them.
#include "input/least_input_commands.h"

#include "frame/drawing_records.h"
#include "frame/not_available.h"




// least form: the 3D cursor comes with 3D point input; the view's centre stands in.
void cursor3d_screen_position(int16_t* x, int16_t* y) {
    *x = cur_krv ? static_cast<int16_t>(cur_krv->width / 2) : 0;
    *y = cur_krv ? static_cast<int16_t>(cur_krv->height / 2) : 0;
}


