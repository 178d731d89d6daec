// Takes the place of the frame's error box for this program: boxes are recorded, not
// shown.
#include "../store/drawing_fixture.h"

int error_box(const char* text) {
    shown_boxes().push_back(text ? text : "");
    return 1;
}
