// Input services of start-up, the windows and the main loop, in their least forms. Each
// is weak, so that the input engine's own definition takes its place once linked in.
#include "input/coord_entry.h"
#include "input/rubber_band.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "input/least_frame_input.h"

#include <cstring>

#include "core/app_record.h"
#include "input/input_loop.h"
#include "core/memory.h"
#include "core/not_available.h"
#include "core/status.h"
#include "input/nested.h"
#include "lumerk.h"


// least form: vertex selection comes with the selection loop; there is no state yet.
[[gnu::weak]] void sel_pick_state_clear() {}

// least form: selection by key, key file and SQL is not built yet.
[[gnu::weak]] void seltool_db_run(int16_t) { not_available_yet(-99); }

// least form: the property filter dialog is not built yet.
[[gnu::weak]] void os_properties_run() { not_available_yet(-99); }

// least form: the property filter keeps no buffers yet.
[[gnu::weak]] void propfilter_free() {}
