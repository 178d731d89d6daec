// The database attribute commands, and whether the attribute library takes SQL.
#include "attributes/propfilter_file.h"
#include "attributes/attribute_commands.h"

#include "core/not_available.h"
#include "kro_constants.h"

// least form: the attribute setup dialog: not built yet.
int32_t attr_setup_command() { return not_available_yet(-99); }

// least form: posting attribute records: not built yet.
int32_t attr_post_command(int16_t) { return not_available_yet(-99); }

// least form: the attribute commands: not built yet.
int32_t attr_command(int16_t) { return not_available_yet(-99); }

// least form: the 3D attribute commands: not built yet.
int32_t attr_command_3d(int16_t) { return not_available_yet(-99); }

// least form: database extraction: not built yet.
int32_t dbe_extract_command(int16_t) { return not_available_yet(-99); }

// least form: indexing an attribute database (the attribute library's KroDbCreateIndex): not built yet.
int32_t attrdb_create_index(const char*) { return not_available_yet(KRO_ERROR); }

// least form: the attribute library is not built; SQL is not available.
int32_t attrdb_can_sql() { return -953; }
