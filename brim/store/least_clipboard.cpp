// The clipboard's state and its capture of 2D vectors, in their least forms.
#include "store/least_clipboard.h"

// least form: clipboard rendering comes with the clipboard formats; nothing is rendered.
bool clip_rendering_active() { return false; }

// least form: the vector capture comes with the clipboard; nothing is kept.
int clipvec_add(int32_t, int32_t, int32_t, int32_t, int16_t, int16_t, int16_t) { return 0; }
