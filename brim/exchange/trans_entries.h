// The translator entries of one format, as the front ends, the setup dialogs and the batch
// call them: DXF is translated by the translator of this program, DWG by the DWG import
// and export libraries bound by name, every entry of a DWG run included (its options,
// the export's analysis and the cancel of a prepared import), so that a DWG library gets
// all the calls it relies on and a missing one takes its "Unable to load," path.
#pragma once
#include <cstdint>

int32_t trans_analyze_load(bool dwg, const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                           int32_t* paper_rec_smu, int32_t* paper_max_smu);
void trans_set_load_options(bool dwg, const void* options);
int32_t trans_load(bool dwg, const char* name);
void trans_cancel_load(bool dwg);
int32_t trans_analyze_save(bool dwg, int16_t* has_aux, int16_t* styles_by_layer);
void trans_set_save_options(bool dwg, const void* options);
int32_t trans_save(bool dwg, const char* name);

// The analyses' yes/no answers (paper space present, aux objects present, line styles
// exportable) are KRO_TRUE or KRO_FALSE in their low 16 bits; 1 counts as yes too.
bool trans_answer_yes(int32_t answer);
