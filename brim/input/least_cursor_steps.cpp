// The cursor steps at start-up, in their least form. It is weak, so that the input
// engine's own definition takes its place once linked in.
#include "input/least_cursor_steps.h"

// least form: the views keep no cursor steps until the arrow-key steps of the cursor are built.
[[gnu::weak]] void cursor_steps_from_settings() {}
