// The symbol code's part in drawing files, in its least forms. Until symbol attributes
// are built no attribute node exists: their application-data block is kept with the
// drawing as it was read and written back unchanged.
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_reload.h"
#include "symbols/least_symbol_services.h"

// least form: attribute nodes come with symbol text attributes; the block stays as read.
void symattr_load() {}

// least form: attribute nodes come with symbol text attributes; the block read with the
// drawing is written back as it is.
void symattr_save() {}
