// The database attribute commands, and whether the attribute library takes SQL.
#pragma once
#include <cstdint>

int32_t attr_setup_command();
int32_t attr_post_command(int16_t id);
int32_t attr_command(int16_t id);
int32_t attr_command_3d(int16_t id);
// The commands of attr_command and attr_command_3d other than Edit.
int32_t attr_command_rest(int16_t id);
int32_t attr_command_3d_rest(int16_t id);
int32_t dbe_extract_command(int16_t id);
int32_t attrdb_create_index(const char* database);

// Built since: filter files of the property filter.
// The attribute library's KroDbCanISql: KRO_OK when SQL is available, else -953.
int32_t attrdb_can_sql();
