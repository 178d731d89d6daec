// Object identifier arithmetic.
#include "store/objid.h"

#include <cstdlib>

int objid_seq(object_id id) { return std::abs(id % 1000000); }

object_id objid_make(int seq, int page) {
    const int64_t p = static_cast<int16_t>(page);
    // Worked out in 64 bits: p * 1000000 alone passes the 32-bit range on high pages.
    const int64_t id = p < kFirstHighPage ? p * 1000000 + seq : int64_t{2146000000} - p * 1000000 - seq;
    return static_cast<object_id>(id);
}

int objid_page(object_id id) {
    if (id > 0) return id / 1000000;
    if (id < -1000000) return 2146 - id / 1000000;
    return -1;
}

bool objid_is_temp(object_id id) { return id >= -999999 && id <= -1; }

bool objid_is_stored(object_id id) { return id > 0 || id < -1000000; }
