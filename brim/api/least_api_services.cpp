// Developer-interface and macro-host services used by the drawing records and the
// selection lists, in their least forms.
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/least_edit.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "api/least_api_services.h"

#include "display/palette.h"
#include "core/drawing_records.h"
#include "core/not_available.h"
#include "store/vertex_layout.h"
#include "kro_constants.h"
#include "store/store.h"

// least form: macro recording comes with the macro host.
void macro_rec_set_window(HWND) {}

