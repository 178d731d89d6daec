// Developer-interface and macro-host services used by the drawing records and the
// selection lists, in their least forms.
#include "api/least_api_services.h"

#include "display/palette.h"
#include "frame/drawing_records.h"
#include "frame/not_available.h"
#include "input/least_input_services.h"
#include "kro_constants.h"
#include "store/store.h"

// least form: the menus are not greyed or enabled yet; the state is recorded.
void macro_menu_switch(int flag) { app->drawing_menus_greyed = flag ? 0 : 1; }

// least form: the macro bar comes with the macro host.
void macro_bar_update(HWND) {}

// least form: macro recording comes with the macro host.
void macro_rec_set_window(HWND) {}

// least form: the focus and the work window come with the MDI windows.
void activate_work_window() {}

// least form: of the dialogs by number only COLORS (32) is run, and the call is not
// recorded into a macro; the others and the recording come with the interface.
extern "C" int32_t KroLaunchDialogBox(int32_t number) {
    if (number != KRO_DB_COLORS) return not_available_yet(KRO_ERROR);
    const INT_PTR result = DialogBox(app->host_instance, "COLORS", app->frame_window, info_colors_dlg);
    return result == -1 ? KRO_ERROR : static_cast<int32_t>(result);
}
