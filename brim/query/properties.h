// The object properties dialog applied to the selection.
#pragma once
#include <cstdint>

// The object properties dialog applied to the selection; KRO_ERROR when it is empty.
int32_t props_dialog_cmd();
