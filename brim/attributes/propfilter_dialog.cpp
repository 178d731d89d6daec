// The property filter dialog.
#include "attributes/propfilter_dialog.h"

#include "core/not_available.h"

// least form: the property filter dialog is not built yet.
void os_properties_run() { not_available_yet(-99); }
