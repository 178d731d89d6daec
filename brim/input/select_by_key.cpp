// Selection by database key, by a key file and by SQL.
#include "input/select_by_key.h"

#include "core/not_available.h"

// least form: selection by key, key file and SQL is not built yet.
void seltool_db_run(int16_t) { not_available_yet(-99); }
