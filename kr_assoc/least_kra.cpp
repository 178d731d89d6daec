// The associative dimensioning library's exports that the core library calls, in their
// least forms: no associative object can exist until the library is built.
#include "least_kra.h"

// least form: local reference lists come with the library; there is nothing to free.
extern "C" int32_t KraClear(void*) { return 2; }

// least form: stored extents come with the library; none is known.
extern "C" int32_t KraExtents(void*, int32_t*) { return 3; }

// least form: associative objects come with the library; none has properties to edit.
extern "C" int32_t KraEditProperties(void*, void*, int16_t) { return 3; }

// least form: associative objects are rebuilt with the library; until then every one
// read from a file is kept as it was read, never refused.
extern "C" int32_t KraLoad(void*) { return 2; }

// least form: the library keeps nothing for an object yet; there is nothing to free.
extern "C" int32_t KraDelete(void*) { return 2; }

// least form: associative objects are mirrored with the library; until then none is,
// and the caller reports the failure.
extern "C" int32_t KraMirror(void*, const int32_t*, const int32_t*) { return 3; }
