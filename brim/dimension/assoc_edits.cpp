// The text and measure edits of associative objects, and the update pass that
// regenerates the associative objects an edit changed.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kra.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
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

// least form: regenerating changed associative dimensions comes with the update pass;
// kr_assoc keeps its dirty list until then. Area textures are regenerated already.
extern "C" int16_t KroUpdateModifiedAssocObjects() { return KraUpdateTextures(); }

// least form: regenerating every associative object comes with the update pass; the
// objects keep their drawn parts until then.
extern "C" int16_t KroUpdateAllAssocObjects() { return static_cast<int16_t>(KRO_ERROR); }
