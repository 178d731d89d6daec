// A command a macro chooses as if from the menu, run at once.
#include "shell/menu_entries.h"

#include "api/api_messages.h"
#include "core/app_record.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "shell/dispatch.h"

extern "C" int16_t KroMenuEntry(int16_t command, int16_t* button_hit, int16_t* menu_hit) {
    app->current_command = command;
    const int32_t result = process_command();
    menu_entry_report(button_hit, menu_hit);
    app->current_command = input_waiting_command();
    return static_cast<int16_t>(result == -99 ? KRO_ERROR : KRO_OK);
}
