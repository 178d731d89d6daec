// The symbol code's part in drawing files, in its least forms. Until symbol attributes
// are built no attribute node exists: their application-data block is kept with the
// drawing as it was read and written back unchanged. Masters are not reloaded.
#include "symbols/least_symbol_services.h"

// least form: attribute nodes come with symbol text attributes; the block stays as read.
void symattr_load() {}

// least form: attribute nodes come with symbol text attributes; the block read with the
// drawing is written back as it is.
void symattr_save() {}

// least form: symbol libraries are read with the symbol code; the masters stay as the
// drawing brought them, and no error is reported.
int sym_reload_all(int16_t* errors) {
    *errors = 0;
    return 0;
}

// least form: as sym_reload_all, for the 3D masters.
int sym3_reload_all(int16_t* errors) {
    *errors = 0;
    return 0;
}
