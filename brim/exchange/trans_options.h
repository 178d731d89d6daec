// The translation option records (import 186 bytes, export 160 bytes, handed to the
// translator by address) and the options file "cad.trn" that fills them.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct trans_load_options {
    int16_t safe, define_fontnames, pline_width, pline_arc, pline_curves, drawit, layer, recreate_syms;
    char new_sym2D[5], new_sym3D[5], cur_sym2D[5], cur_sym3D[5];
    int16_t symbol_lib, debug, log, mode;
    int32_t rec_smu, max_smu;
    char szSysPath[128];
    int16_t nPaperSpace;
    int16_t batch;      // a batch translation loads
    int16_t solids_2d;  // 2D solids: 0 or 1
};
struct trans_save_options {
    int16_t visible_only, no_2d, no_3d, color_convert, linestyle_convert, reload_syms, sym_ext;
    char szSysPath[128];
    int16_t debug, log, nPrecision, nType, nVersion, nPaperSpace;
    int16_t layer_tag;   // layer with tag
    int16_t batch;       // a batch translation saves
    int16_t references;  // the attached reference drawings are exported too
};
#pragma pack(pop)
static_assert(sizeof(trans_load_options) == 186);
static_assert(offsetof(trans_load_options, new_sym2D) == 16);
static_assert(offsetof(trans_load_options, symbol_lib) == 36);
static_assert(offsetof(trans_load_options, rec_smu) == 44);
static_assert(offsetof(trans_load_options, szSysPath) == 52);
static_assert(offsetof(trans_load_options, nPaperSpace) == 180);
static_assert(sizeof(trans_save_options) == 160);
static_assert(offsetof(trans_save_options, szSysPath) == 14);
static_assert(offsetof(trans_save_options, debug) == 142);
static_assert(offsetof(trans_save_options, nVersion) == 150);
static_assert(offsetof(trans_save_options, references) == 158);

// The four process-wide records.
extern trans_load_options trans_dwg_load_options, trans_dxf_load_options;
extern trans_save_options trans_dwg_save_options, trans_dxf_save_options;
// What the translator was last handed (its own copy).
extern trans_load_options trans_translator_load;
extern trans_save_options trans_translator_save;

// Section names of "cad.trn".
inline constexpr const char* kTrnDwgLoad = "DWG Load Option";
inline constexpr const char* kTrnDxfLoad = "DXF Load Option";
inline constexpr const char* kTrnDwgSave = "DWG Save Option";
inline constexpr const char* kTrnDxfSave = "DXF Save Option";

// Fill a record from its section of the options file (the defaults for what is missing).
void trn_read_load(const char* file, const char* section, trans_load_options* out);
void trn_read_save(const char* file, const char* section, trans_save_options* out);
// Write every key of the direction into the section (the DXF export keys DxfType and
// DecimalPlace too, so that those choices are kept).
void trn_write_load(const char* file, const char* section, const trans_load_options& in);
void trn_write_save(const char* file, const char* section, const trans_save_options& in);
// The options file's path: the user's "cad.trn" when there is one, else the program
// folder's.
void trn_path(char* out, size_t size);
// The user's "cad.trn", which the setup dialogs' save buttons write.
void trn_user_path(char* out, size_t size);
