// The find and query commands.
#include "query/query_commands.h"

#include "core/not_available.h"

// least form: finding symbols and texts: not built yet.
int32_t cmd_find() { return not_available_yet(-99); }

// least form: querying objects: not built yet.
int32_t query_object_cmd(int32_t, char*, int16_t) { return not_available_yet(-99); }

// least form: measuring areas, volumes and distances: not built yet.
int32_t query_measure_cmd(int16_t) { return not_available_yet(-99); }

// least form: querying object sizes: not built yet.
int32_t query_size_cmd(int32_t, char*, int16_t) { return not_available_yet(-99); }

// least form: querying 3D objects: not built yet.
int32_t query3_object_cmd(int16_t) { return not_available_yet(-99); }
