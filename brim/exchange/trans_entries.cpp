// The translator entries of one format: DXF here, DWG through the binder.
#include "exchange/trans_entries.h"

#include "exchange/binder.h"
#include "exchange/dxf_translator.h"
#include "kro_constants.h"

// Sends each step of a load or save to one of two sides by the dwg flag, and hands the side's
// answer back unchanged. Nothing is remembered between calls. A caller therefore passes the same
// flag for options, load and cancel, or they go to different sides.
int32_t trans_analyze_load(bool dwg, const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                           int32_t* paper_rec_smu, int32_t* paper_max_smu) {
    return dwg ? optlib_xzrdAnalyzeDWG(name, rec_smu, max_smu, paper_space, paper_rec_smu, paper_max_smu)
               : xzrdAnalyzeDXF(name, rec_smu, max_smu, paper_space, paper_rec_smu, paper_max_smu);
}

void trans_set_load_options(bool dwg, const void* options) {
    if (dwg) optlib_xzrdSetLoadOptions(options);
    else xzrdSetLoadOptions(options);
}

int32_t trans_load(bool dwg, const char* name) { return dwg ? optlib_xzrdLoadDWG(name) : xzrdLoadDXF(name); }

void trans_cancel_load(bool dwg) {
    if (dwg) optlib_xzrdCancelLoad();
    else xzrdCancelLoad();
}

int32_t trans_analyze_save(bool dwg, int16_t* has_aux, int16_t* styles_by_layer) {
    return dwg ? optlib_xzrdAnalyzeSave(has_aux, styles_by_layer) : xzrdAnalyzeSave(has_aux, styles_by_layer);
}

void trans_set_save_options(bool dwg, const void* options) {
    if (dwg) optlib_xzrdSetSaveOptions(options);
    else xzrdSetSaveOptions(options);
}

int32_t trans_save(bool dwg, const char* name) { return dwg ? optlib_xzrdSaveDWG(name) : xzrdSaveDXF(name); }

bool trans_answer_yes(int32_t answer) {
    // Only the low 16 bits count, read as signed: 0x00010001 gives 1, a yes despite its upper
    // half, and 0xffff gives -1, not 65535.
    const int16_t low = static_cast<int16_t>(answer & 0xffff);
    return low == KRO_TRUE || low == 1;
}
