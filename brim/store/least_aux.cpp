// Aux types and aux data, in their least forms: no aux type is registered yet.
#include "kro_constants.h"
#include "store/least_store_services.h"

// least form: aux types are bound with their part; there is nobody to notify.
int32_t aux_broadcast(int) { return KRO_OK; }

// least form: aux types are bound with their part; there is no notify entry to call.
int32_t aux_notify_object(object_header*, int) { return KRO_OK; }

// least form: aux types are bound with their part; no type reports a box.
int aux_extents(const object_header*, const uint8_t*, int32_t*, int32_t*) { return -99; }
