// The dimension types whose geometry is not built yet, in their least forms.
#include "kro_records.h"
#include "dimension/least_dim_generate.h"

#include "core/not_available.h"
#include "kro_constants.h"

// least form: angular, radial, diametric, centre-mark, leader and ordinate dimensions
// come with their geometry; they are refused.
int32_t dim_generate_other(int16_t, void*, int32_t*, int32_t*) { return not_available_yet(KRO_ERROR); }
