// The associative library's exports that the core library calls (declared in kra.h), and
// what it still answers in least forms.
#pragma once
#include <cstdint>

#include "kra.h"

// Makes the record of an angular, radial, diametric or texture object: 3 until their
// type handlers are built.
int32_t kra_create_other(void* body, int16_t type, void* references, const void* generation);
