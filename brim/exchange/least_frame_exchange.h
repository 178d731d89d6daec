// The optional libraries bound by name, in their least forms.
#pragma once

// Frees the optional libraries at the program's end.
void optlib_free_all();
