// Exchange commands and the optional libraries bound by name, in their least forms
// until they are built.
#pragma once
#include <cstdint>

// Built since: the optional libraries bound by name.

int32_t mail_send(int16_t id);
