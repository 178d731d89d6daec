// Importing and exporting one DWG or DXF file, and the DXF batch start.
#pragma once
#include <cstddef>
#include <cstdint>

// mode 0 imports the file into a new drawing window, 1 exports the current drawing to
// it, 1853 and 2185 run the DXF batch translation. 0 success, -99 failure.
int32_t trans_dxf_file(int16_t mode, const char* name);
// The same for DWG (whose translator library is absent here); `options` is a record of
// the developer interface (KRO_FILE_DWG_LOAD_CONFIG or KRO_FILE_DWG_SAVE_CONFIG) or null:
// a record given is handed to the translator without a question, options file or setup.
int32_t trans_dwg_file(const char* name, int16_t mode, const void* options);

// While macro recording is on: the lines that replay a successful DWG import or export of
// `name` (as the caller gave it), one line for each option field of the process-wide DWG
// record and then the call. The DWG front end writes them itself.
void trans_record_dwg_load(const char* name);
void trans_record_dwg_save(const char* name);

// Shared by the single-file commands and the batch: a line of the error log as it stands;
// the options section of a format and direction read on the batch's first use of it in
// the run (true when this was the first use); the program folder as a translator's
// system path.
void trans_log_line(const char* line);
bool trans_options_first_use(bool dwg, bool save);
void trans_set_sys_path(char* field, size_t size);
