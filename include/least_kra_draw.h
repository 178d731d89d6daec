// The associative library's drawing export, declared with the others in kra.h.
#pragma once
#include "kra.h"
