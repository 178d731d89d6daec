// A stand-in for the DWG export library: every entry the binder requires, the export
// answering the result named by KR_STANDIN_DWG_RESULT (0 when it is not set) and, when it
// succeeds, leaving a file behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
int32_t xzrdSaveDWG(const char* name) {
    const char* r = std::getenv("KR_STANDIN_DWG_RESULT");
    const int32_t result = r != nullptr ? static_cast<int32_t>(std::atol(r)) : 0;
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
