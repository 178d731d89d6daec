// The object properties dialog applied to the selection.
#include "query/properties.h"

#include "core/not_available.h"

// least form: the object properties dialog over the selection comes with the dialogs of
// objects.
int32_t props_dialog_cmd() { return not_available_yet(-99); }
