// The attribute database's files beside a drawing, in their least form.
#include "attributes/least_attrdb.h"

// least form: database files are made with the attribute database; none exists to delete.
void attrdb_delete_files() {}
