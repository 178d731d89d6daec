// The optional libraries of the program's end.
#pragma once

// Built since: the optional libraries bound by name (optlib_free_all).
