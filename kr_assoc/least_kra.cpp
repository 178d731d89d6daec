// What the associative library still answers in least forms.
#include "least_kra.h"

#include "core/not_available.h"

// least form: angular, radial, diametric and texture objects are made with their type
// handlers; until then they are refused and the caller reports the failure.
int32_t kra_create_other(void*, int16_t, void*, const void*) { return not_available_yet(3); }
