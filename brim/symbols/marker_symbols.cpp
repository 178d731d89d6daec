// Marker symbols of dimensions, through the symbol library code.
#include "symbols/marker_symbols.h"

#include <cstdio>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_files.h"

int32_t dim_symbol_master_load(const char* name) {
    if (name == nullptr || name[0] == '\0') return kNoMasterId;
    // The loader looks in the given folder first and then in every enabled symbol folder.
    object_id id = sym_load_master(0, sym_active_folder(), name, 1, 0);
    if (id > 0) return id;
    // A drawing made with the default setup still gets its markers where no symbol folder
    // holds them: the program ships its own.
    char own[sizeof app->program_folder + 16];
    if (std::snprintf(own, sizeof own, "%s\\%s", app->program_folder, kDimMarkerFolder) >= static_cast<int>(sizeof own))
        return kNoMasterId;
    id = sym_load_master(0, own, name, 1, 0);
    return id > 0 ? id : kNoMasterId;
}

int32_t dim_symbol_instance(int32_t master, KRO_DD_POINT at, double scale, double angle) {
    if (master <= 0) return kNoMasterId;
    const object_id id = sym_insert_instance(master, at.x, at.y, scale, scale, angle, 0);
    return id > 0 ? id : kNoMasterId;
}

double dim_symbol_unit_scale(int32_t master) {
    object_header* m = nullptr;
    if (master <= 0 || cur_krd == nullptr || obj_get(master, &m) != 0) return 1.0;
    return sym_unit_scale(m);
}
