// The clipboard's state, in its least form.
#include "store/least_clipboard.h"

// least form: clipboard rendering comes with the clipboard formats; nothing is rendered.
bool clip_rendering_active() { return false; }
