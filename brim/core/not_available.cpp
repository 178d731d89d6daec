// The one message of the functions whose part is not built yet. It goes to the message
// pane rather than a box, so that a run (or a script) goes on after it.
#include "core/not_available.h"

#include "core/status.h"
#include "lumerk.h"

int32_t not_available_yet(int32_t code) {
    status_msg(get_string(13990));
    return code;
}
