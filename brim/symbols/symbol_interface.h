// The symbol interface: making symbols and groups, loading masters, placing instances
// and looking at masters and their members.
#pragma once
#include <cstdint>

#include "store/osl.h"
#include "kro_records.h"

extern "C" {
// The name of a symbol instance, a master, or the type of an aux instance or aux data.
int16_t KroMasterName(int32_t id, char* name);
// A scan over the masters of an interface kind (4, 5 symbols; 6, 7 groups; 12, 13 aux).
int16_t KroMstrScanInit(int16_t kind);
int32_t KroMstrScan();
int16_t KroCheckSymfile(const char* folder, const char* name);
// A symbol library file of the listed objects, relative to the base point; the objects
// leave the drawing.
int16_t KroMakeSym(osl* list, int16_t kind, const KRO_DDD_POINT* base, const char* folder, const char* name);
// A group master of the listed objects: its id. The objects leave the drawing.
int32_t KroMakeGroup(osl* list, int16_t kind, const KRO_DDD_POINT* base);
int32_t KroPutInstance(int32_t master, const KRO_DDD_POINT* point, double x_scale, double y_scale, double z_scale,
                       double rotation1, double rotation2, double rotation3, int16_t draw);
int32_t KroPutInstance1(int32_t master, const KRO_DDD_POINT* point, double x_scale, double y_scale, double z_scale,
                        double rotation1, double rotation2, double rotation3, int16_t draw, int16_t layer);
int32_t KroLoadSymFile(int16_t kind, const char* folder, const char* name, int16_t show);
int32_t KroSymbolFind(int16_t kind, const char* name);
// The id, layer and kind code of member `index` of a master.
int16_t KroGetMemberType(int32_t id, int16_t index, int32_t* member, int16_t* layer);
}
