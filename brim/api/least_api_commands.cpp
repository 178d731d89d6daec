// Developer-interface functions that the dispatcher, the status bar and the settings
// call, in their least forms until the interface is built.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
#include "api/least_api_services.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/not_available.h"
#include "kro_constants.h"
#include "win32.h"


// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyMeasure() { return not_available_yet(KRO_ERROR); }

// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyTextOfAssocObjects() { return not_available_yet(KRO_ERROR); }
