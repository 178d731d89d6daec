// The drawing file reader's state that the store resets, in its least form.
#include "store/least_store_services.h"

// least form: the reader's table of old sections comes with the drawing file reader.
void zrd_old_sections_clear() {}
