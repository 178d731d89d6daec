// Batch translation of DXF and DWG files: many files in one command, each read into a temporary
// drawing, written in the other format and reported by one line of the error log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One file read into the current (temporary) drawing: KRO_OK or KRO_WARNING when it was
// read, KRO_ERROR when it is missing or unreadable, 0 for a failure of the translator
// that stops a batch.
int32_t trans_dxf_load(const char* name);
// The current (temporary) drawing written to one file: KRO_OK or KRO_WARNING when it was
// written, KRO_ERROR when it was refused, 0 for any other failure (the file could not be
// reached, no memory, aborted), which stops a batch.
int32_t trans_dxf_save(const char* name);
// The same for DWG files.
int32_t trans_dwg_load(const char* name);
int32_t trans_dwg_save(const char* name);

// The batch over chosen names of one folder. `to_dxf` translates drawings into DXF files,
// else DXF files into drawings; targets go to `target_folder` with the name's last four
// characters replaced by the new extension. 0 when every name was handled, -99 when the
// batch stopped early. The open drawings, the current view and the program mode are kept.
int32_t dxf_batch_translate(const std::string& source_folder, const std::string& target_folder,
                            const std::vector<std::string>& names, bool to_dxf);

// The same over either exchange format: `to_exchange` writes DXF (or DWG with `dwg`)
// files from drawings, else reads them into drawings.
int32_t batch_translate(const std::string& source_folder, const std::string& target_folder,
                        const std::vector<std::string>& names, bool to_exchange, bool dwg);

// The names an open dialog returned: one full path (folder and name split at
// `name_offset`), or the folder followed by names, each ended by a zero, and an empty
// name at the end.
void batch_split_selection(const char* buffer, size_t size, int name_offset, std::string* folder,
                           std::vector<std::string>* names);

// The command: the files chosen in the open dialog, then the batch. 0, or -99 when the
// dialog was cancelled or the batch stopped.
int32_t trans_dxf_batch();
int32_t trans_dwg_batch();
