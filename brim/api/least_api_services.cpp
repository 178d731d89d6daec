// Developer-interface and macro-host services used by the drawing records and the
// selection lists, in their least forms.
#include "api/least_api_services.h"

#include "display/palette.h"
#include "core/drawing_records.h"
#include "core/not_available.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"
#include "store/store.h"

// least form: macro recording comes with the macro host.
void macro_rec_set_window(HWND) {}

