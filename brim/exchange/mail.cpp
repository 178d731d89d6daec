// Sending drawings by mail.
#include "exchange/binder.h"
#include "exchange/mail.h"

#include "core/not_available.h"

// least form: sending drawings by mail: not built yet.
int32_t mail_send(int16_t) { return not_available_yet(-99); }

