// The attribute database and the Pellor calls of the undo log, in their least forms.
#include "attributes/least_attrdb.h"

#include "kro_constants.h"

// least form: the attribute database comes with its part; none can be opened.
void* attrdb_open() { return nullptr; }

// least form: see attrdb_open.
void attrdb_close(void*) {}

// least form: Pellor is bound by ordinal with the attribute database; nothing is found.
int16_t pellor_db_get(void*, const char*, int32_t*) { return static_cast<int16_t>(KRO_ERROR); }

// least form: Pellor is bound by ordinal with the attribute database; no relation moves.
int16_t pellor_alter_relation_id(const char*, int32_t, int32_t) { return static_cast<int16_t>(KRO_ERROR); }
