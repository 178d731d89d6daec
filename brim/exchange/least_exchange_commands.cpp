// Exchange commands and the optional libraries bound by name, in their least forms
// until they are built.
#include "exchange/binder.h"
#include "exchange/least_exchange_commands.h"

#include "core/not_available.h"

// least form: sending drawings by mail: not built yet.
int32_t mail_send(int16_t) { return not_available_yet(-99); }

