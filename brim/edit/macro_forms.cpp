// The macro forms of functions whose own types differ from their registered prototypes.
#include "edit/macro_forms.h"

#include "api/api_edit.h"
#include "api/api_flash.h"
#include "dimension/assoc_edits.h"
#include "kro_constants.h"
#include "macro/dialog_launcher.h"
#include "macro/macro_run.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/object_queries.h"

namespace {
// Gives macros entry points in the types they call with, each handing its arguments on to one API
// function. Results are narrowed here to their low 16 bits: a small code such as -99 survives,
// while 65536 would arrive as 0.
int16_t code(int32_t r) { return static_cast<int16_t>(r); }
}  // namespace

int16_t macro_KroRunMacro(const char* path) { return code(KroRunMacro(path)); }
int16_t macro_KroCompileMacro(const char* path) { return code(KroCompileMacro(path)); }
int16_t macro_KroLaunchDialogBox(int16_t number) { return code(KroLaunchDialogBox(number)); }
int16_t macro_KroModifyMeasure() { return code(KroModifyMeasure()); }
int16_t macro_KroModifyTextOfAssocObjects() { return code(KroModifyTextOfAssocObjects()); }

// The function called gives no result, so the macro gets KRO_OK whatever happened; the enabling
// form does the same.
int16_t macro_KroSuppressAssocUpdates() {
    KroSuppressAssocUpdates();
    return code(KRO_OK);
}

int16_t macro_KroEnableAssocUpdates() {
    KroEnableAssocUpdates();
    return code(KRO_OK);
}

int16_t macro_KroSetAppData(const char* name, const void* data, uint32_t size) {
    return code(KroSetAppData(name, data, size));
}

int16_t macro_KroGetAppData(const char* name, void* data, int32_t* size) { return code(KroGetAppData(name, data, size)); }

int16_t macro_KroEditLineCombine(int32_t first, int16_t end1, int32_t second, int16_t end2, int32_t* made) {
    return code(KroEditLineCombine(first, end1, second, end2, made));
}

int16_t macro_KroEditLineExplode(int32_t id, int32_t* count, int16_t flags) {
    return code(KroEditLineExplode(id, count, flags));
}

// The macro passes the address of its kind variable where the function takes the value, so it is
// read here and never written back. A null address counts as kind 0.
int16_t macro_KroObjInfoMaster(int32_t id, int16_t* kind, int32_t* master) {
    return KroObjInfoMaster(id, kind != nullptr ? *kind : static_cast<int16_t>(0), master);
}

int16_t macro_KroObjFlash(int16_t on, osl* list, int32_t period, int16_t colour) {
    return code(KroObjFlash(on, list, period, colour));
}

// Only sizes above 4 are cut: 10 goes in as 4, while 2 or 0 passes unchanged.
int32_t macro_KroGetAuxData(int32_t id, char* type, int32_t* data, int32_t size) {
    return KroGetAuxData(id, type, data, size > 4 ? 4 : size);
}
