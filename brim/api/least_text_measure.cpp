// Measuring TrueType texts, in its least form until TrueType text objects are built.
#include "api/api_text_settings.h"

#include "core/not_available.h"

// least form: TrueType texts are measured with the TrueType text objects; nothing is
// measured yet.
int ttext_measure(const char*, const KRO_TRUETYPE_INFO*, int32_t*, int32_t*) { return not_available_yet(-99); }
