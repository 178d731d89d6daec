// Clipboard services of the 3D object drawer, in their least forms.
#include "store/least_drawer_store.h"

// least form: the vector capture comes with the clipboard; the layer is not kept.
[[gnu::weak]] void clipvec_set_pen(int16_t) {}
