// The associative dimensioning library's drawing export, in its least form.
#include "least_kra_draw.h"

// least form: associative objects come with the library; none has primitives to draw.
extern "C" int32_t KraDraw(void*, int16_t, int16_t, int16_t) { return 3; }
