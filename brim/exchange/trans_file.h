// Importing and exporting one DWG or DXF file, and the DXF batch start.
#pragma once
#include <cstdint>

// mode 0 imports the file into a new drawing window, 1 exports the current drawing to
// it, 1853 and 2185 run the DXF batch translation. 0 success, -99 failure.
int32_t trans_dxf_file(int16_t mode, const char* name);
// The same for DWG (whose translator library is absent here); `options` is a record of
// the developer interface or null.
int32_t trans_dwg_file(const char* name, int16_t mode, const void* options);
