// A stand-in for the DWG export library: every entry the binder requires, the export
// answering the result named by KR_STANDIN_DWG_RESULT (0 when it is not set; with
// KR_STANDIN_DWG_ONLY, only for names that hold that text) and, when it succeeds, leaving
// a file behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
int32_t xzrdSaveDWG(const char* name) {
    const char* r = std::getenv("KR_STANDIN_DWG_RESULT");
    const char* only = std::getenv("KR_STANDIN_DWG_ONLY");
    const bool applies = only == nullptr || (name != nullptr && std::strstr(name, only) != nullptr);
    const int32_t result = r != nullptr && applies ? static_cast<int32_t>(std::atol(r)) : 0;
    if (result == 0 && name != nullptr) {
        if (FILE* f = std::fopen(name, "w")) {
            std::fputs("AC1014 stand-in\n", f);
            std::fclose(f);
        }
    }
    return result;
}
int32_t xzrdSaveDXF(const char*) { return -997; }
void xzrdSetSaveOptions(const void*) {}
int32_t xzrdAnalyzeSave(int16_t* has_aux, int16_t* styles) {
    if (has_aux) *has_aux = 0;
    if (styles) *styles = 0;
    return 0;
}
}
