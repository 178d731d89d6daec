// Addresses kept in 32-bit record fields, in their least form.
#include "api/least_api_address.h"

// least form: the table of addresses handed to the developer interface comes with the
// interface; no value resolves yet.
const void* api_address_resolve(int32_t) { return nullptr; }
