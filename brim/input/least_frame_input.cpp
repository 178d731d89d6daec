// Input services of start-up, the windows and the main loop, in their least forms. Each
// is weak, so that the input engine's own definition takes its place once linked in.
#include "input/least_frame_input.h"

#include <cstring>

#include "frame/app_record.h"
#include "frame/input_loop.h"
#include "frame/main_loop.h"
#include "frame/memory.h"
#include "frame/not_available.h"
#include "frame/status_bar.h"
#include "frame/windows.h"
#include "input/nested.h"
#include "lumerk.h"

namespace {

constexpr int16_t kRestart = 3002;  // the frame's restart after a selection tool acted

// One turn after another until a command arrives. A turn is one input event; picks,
// keys and movements select nothing yet.
int16_t idle_wait() {
    char prompt[kMessageBufferSize + 4];
    str_copy_n(prompt, get_string(2401), kMessageBufferSize);
    std::strcat(prompt, "...");
    for (;;) {
        if (autosave_due()) return app->event_command;
        status_msg(prompt);
        int32_t x = 0, y = 0;
        int16_t key = 0, converted = 0, command = 0;
        const int16_t kind = input_next_event(&x, &y, &key, &converted, &command);
        if (kind != kEventCommand || command == kRestart) continue;
        // View, grid, layer and macro menu commands act at once; the wait goes on.
        if (command_class(command) == 200) {
            nested_command(command);
            continue;
        }
        return command;
    }
}

}  // namespace

// least form: the 3D selection loop is not built: the 3D idle state selects nothing and
// waits for a command, checking the automatic save on each turn.
[[gnu::weak]] int16_t idle_select3d() { return idle_wait(); }

// least form: vertex selection comes with the selection loop; there is no state yet.
[[gnu::weak]] void sel_pick_state_clear() {}

// least form: the 3D read-out comes with the 3D point input; the pane is not written.
[[gnu::weak]] void coord_readout_3d() {}

// least form: the 3D cursor comes with the 3D point input; nothing is drawn.
[[gnu::weak]] void cursor3d_erase() {}

// least form: the 3D point input is not built; it holds no command.
[[gnu::weak]] int16_t input3d_waiting_command() { return 0; }

// least form: selection by key, key file and SQL is not built yet.
[[gnu::weak]] void seltool_db_run(int16_t) { not_available_yet(-99); }

// least form: the property filter dialog is not built yet.
[[gnu::weak]] void os_properties_run() { not_available_yet(-99); }

// least form: the property filter keeps no buffers yet.
[[gnu::weak]] void propfilter_free() {}
