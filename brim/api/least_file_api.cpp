// Developer-interface functions that the drawing file commands call, in their least
// forms.
#include "api/least_file_api.h"

#include "kro_constants.h"

// least form: Esc polling comes with the developer interface; nothing asks to abort.
extern "C" int32_t KroAbort(int16_t) { return KRO_NO; }
