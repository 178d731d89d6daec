// The optional libraries of the program's end, in their least forms. Each is weak, so
// that the exchange part's own definition takes its place once linked in.
#include "exchange/least_frame_exchange.h"

// least form: optional libraries are not loaded yet; there is nothing to free.
[[gnu::weak]] void optlib_free_all() {}
