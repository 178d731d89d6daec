// Addresses that callers of the developer interface keep in 32-bit record fields (the
// name and data of KRO_AUX_DEFN and their like), in their least form.
#pragma once
#include <cstdint>

// The memory a 32-bit address value stands for, or null.
const void* api_address_resolve(int32_t value);
