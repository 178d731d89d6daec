// Reference drawings as the drawing file commands use them, in their least forms.
#include "store/least_reference_files.h"

#include "frame/not_available.h"

// least form: reference streams come with reference drawings; none is attached, so the
// drawing opens without its references shown.
void ref_list_load() {}

// least form: the reference manager comes with reference drawings: not built yet.
int32_t ref_manager_dialog() { return not_available_yet(-99); }

// least form: regenerating references comes with reference drawings: not built yet.
int32_t ref_attach(int16_t) { return not_available_yet(-99); }

// least form: reference settings files are converted with reference drawings: not built
// yet.
int32_t ref_rfs_convert_100(const uint8_t*) { return not_available_yet(-99); }

// least form: as ref_rfs_convert_100.
int32_t ref_rfs_convert_101(const uint8_t*, const uint8_t*) { return not_available_yet(-99); }

// least form: reference settings files are read with reference drawings: not built yet.
int32_t ref_stream_header_read(int32_t) { return not_available_yet(-99); }

// least form: reference settings files are written with reference drawings: not built
// yet.
int32_t ref_stream_header_write(int32_t) { return not_available_yet(-99); }
