// Sending drawings by mail.
#pragma once
#include <cstdint>

// Built since: the optional libraries bound by name.

int32_t mail_send(int16_t id);
