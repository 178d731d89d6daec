// Selection by database key, by a key file and by SQL.
#pragma once
#include <cstdint>

// Selection by key, key file or SQL, with the other selection tools switched off meanwhile.
void seltool_db_run(int16_t id);
