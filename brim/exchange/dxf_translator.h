// The drawing translator's entries: DXF files read into and written from the current
// drawing through the reader and writer of outside/exchange, and the DWG entries, whose
// library does not exist here and which answer as a missing library does.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int32_t kTransOk = 0;         // KRO_OK
inline constexpr int32_t kTransWarning = -996;  // KRO_WARNING: done, with problems
inline constexpr int32_t kTransError = -997;    // KRO_ERROR
inline constexpr int32_t kTransNoAccess = 2000;  // the file cannot be accessed

// What the last DXF read or write took, left out and met: one line a fact, for the log.
struct dxf_translation_report {
    std::string file;
    std::string error;                  // "" when none; else the reason with its line
    long objects = 0;                   // objects made or written
    std::string lines;                  // the log's lines, each ended by '\n'
};
const dxf_translation_report& dxf_last_report();

extern "C" {
// The file's smallest units (recommended and largest, model and paper space) and whether
// it has paper space. KRO_OK, 2000 when it cannot be read.
int32_t xzrdAnalyzeDXF(const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                       int32_t* paper_rec_smu, int32_t* paper_max_smu);
int32_t xzrdAnalyzeDWG(const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                       int32_t* paper_rec_smu, int32_t* paper_max_smu);
void xzrdSetLoadOptions(const void* options);
void xzrdCancelLoad();
// Reads the file into the current drawing: KRO_OK, KRO_WARNING (something was left out,
// said in the log), KRO_ERROR (the file is damaged: the drawing may hold part of it and
// is the caller's to discard), 2000 the file cannot be read.
int32_t xzrdLoadDXF(const char* name);
// While on, blocks stay groups whatever the import options say: a reference drawing's
// drawing-file copy is a temporary file and must not leave symbol files in the user's folders.
void dxf_blocks_as_groups_only(bool on);
int32_t xzrdLoadDWG(const char* name);
int32_t xzrdAnalyzeSave(int16_t* has_aux, int16_t* styles_by_layer);
void xzrdSetSaveOptions(const void* options);
// Writes the current drawing: KRO_OK, KRO_WARNING (objects left out, said in the log),
// 2000 the file cannot be written (nothing is left half-written).
int32_t xzrdSaveDXF(const char* name);
int32_t xzrdSaveDWG(const char* name);
}
