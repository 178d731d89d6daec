// A stand-in for the DWG import and export libraries (built twice, once under each
// library's name): every entry the binder looks up. Each call is noted, and the last
// options records handed over are kept, for the tests to read back through
// `standin_calls` and `standin_options`. Results are chosen by the environment:
//   KR_STANDIN_DWG_RESULT          the export (0 when not set; with KR_STANDIN_DWG_ONLY,
//                                  only for names that hold that text); 0 leaves a file
//   KR_STANDIN_DWG_ANALYZE_SAVE    the export's analysis (0); KR_STANDIN_DWG_AUX=1 says the
//                                  drawing has aux objects, KR_STANDIN_DWG_STYLES its
//                                  line-style answer (KRO_TRUE when not set)
//   KR_STANDIN_DWG_ANALYZE         the import's analysis (0), which answers smallest units
//                                  16 and 64, paper space present, 32 and 128 there
//   KR_STANDIN_DWG_LOAD            the import (0)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string calls;
unsigned char load_options[186], save_options[160];

int32_t chosen(const char* variable, int32_t otherwise) {
    const char* v = std::getenv(variable);
    return v != nullptr ? static_cast<int32_t>(std::atol(v)) : otherwise;
}

void note(const char* entry) {
    if (!calls.empty()) calls += ' ';
    calls += entry;
}

}  // namespace

extern "C" {

// The entries called since the last `standin_reset`, in order, separated by blanks.
const char* standin_calls() { return calls.c_str(); }
// The last options record handed over: the import's (186 bytes) or the export's (160).
const void* standin_options(int save) { return save ? static_cast<const void*>(save_options) : load_options; }
void standin_reset() {
    calls.clear();
    std::memset(load_options, 0, sizeof load_options);
    std::memset(save_options, 0, sizeof save_options);
}

int32_t xzrdSaveDWG(const char* name) {
    note("SaveDWG");
    const char* only = std::getenv("KR_STANDIN_DWG_ONLY");
    const bool applies = only == nullptr || (name != nullptr && std::strstr(name, only) != nullptr);
    const int32_t result = applies ? chosen("KR_STANDIN_DWG_RESULT", 0) : 0;
    if (result == 0 && name != nullptr) {
        if (FILE* f = std::fopen(name, "w")) {
            std::fputs("AC1014 stand-in\n", f);
            std::fclose(f);
        }
    }
    return result;
}
int32_t xzrdSaveDXF(const char*) {
    note("SaveDXF");
    return -997;
}
void xzrdSetSaveOptions(const void* options) {
    note("SetSaveOptions");
    if (options != nullptr) std::memcpy(save_options, options, sizeof save_options);
}
int32_t xzrdAnalyzeSave(int16_t* has_aux, int16_t* styles) {
    note("AnalyzeSave");
    if (has_aux) *has_aux = static_cast<int16_t>(chosen("KR_STANDIN_DWG_AUX", 0) == 1 ? -993 : -992);
    if (styles) *styles = static_cast<int16_t>(chosen("KR_STANDIN_DWG_STYLES", -993));
    return chosen("KR_STANDIN_DWG_ANALYZE_SAVE", 0);
}

int32_t xzrdAnalyzeDWG(const char*, int32_t* rec, int32_t* max, int32_t* paper, int32_t* paper_rec, int32_t* paper_max) {
    note("AnalyzeDWG");
    if (rec) *rec = 16;
    if (max) *max = 64;
    if (paper) *paper = -993;
    if (paper_rec) *paper_rec = 32;
    if (paper_max) *paper_max = 128;
    return chosen("KR_STANDIN_DWG_ANALYZE", 0);
}
int32_t xzrdAnalyzeDXF(const char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) {
    note("AnalyzeDXF");
    return -997;
}
void xzrdSetLoadOptions(const void* options) {
    note("SetLoadOptions");
    if (options != nullptr) std::memcpy(load_options, options, sizeof load_options);
}
int32_t xzrdLoadDWG(const char*) {
    note("LoadDWG");
    return chosen("KR_STANDIN_DWG_LOAD", 0);
}
int32_t xzrdLoadDXF(const char*) {
    note("LoadDXF");
    return -997;
}
void xzrdCancelLoad() { note("CancelLoad"); }
}
