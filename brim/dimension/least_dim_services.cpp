// What the dimension code needs of Parts not built yet, in their least forms.
#include "kro_records.h"
#include "dimension/least_dim_services.h"

#include "core/not_available.h"

// least form: TrueType text objects come with TrueType text; dimensions in TrueType are
// refused.
int16_t dim_truetype_text(const char*, const char*, KRO_DD_POINT, KRO_DD_POINT, int32_t, double, int32_t* id) {
    *id = 0;
    return static_cast<int16_t>(not_available_yet(-99));
}
