// Settings accessors of the developer interface: read and change the settings of the
// current drawing, each value checked; a refused value leaves the setting as it was.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// With C linkage a name carries no parameter types, so a caller built against an older signature
// can still link; change a signature only together with its callers.
int16_t KroGetCurColor();
int16_t KroSetCurColor(int16_t colour);
int16_t KroGetActLayer();
int16_t KroSetActLayer(int16_t layer);
int16_t KroGetStyle();
int16_t KroSetStyle(int16_t style);
int16_t KroGetWeight();
int16_t KroSetWeight(int16_t weight);
int16_t KroGetSnapMode();
int16_t KroSetSnapMode(int16_t mode);
int16_t KroGet3DSnapMode();
int16_t KroSet3DSnapMode(int16_t mode);
// The angle is a double and comes back through the pointer, whereas the integer settings are
// returned by value.
void KroGetSnapAngle(double* angle);
int16_t KroSetSnapAngle(double angle);
int16_t KroGetCoordSys();
int16_t KroSetCoordSys(int16_t system);
int16_t KroGetCoordUnits();
int16_t KroSetCoordUnits(int16_t units);
int16_t KroGetGridLock();
int16_t KroSetGridLock(int16_t lock);
int16_t KroGetGridColor();
int16_t KroSetGridColor(int16_t colour);
int16_t KroGetCursorColor();
int16_t KroSetCursorColor(int16_t colour);
int16_t KroGetUnitType();
int16_t KroSetUnitType(int16_t type);
int16_t KroGetScaledUnits();
int16_t KroSetScaledUnits(int16_t form);
int16_t KroGetDispPrecision();
int16_t KroSetDispPrecision(int16_t decimals);
int16_t KroGetDispDenom();
int16_t KroSetDispDenom(int16_t denominator);
// Points per unit travels in 32 bits both ways, so a caller must not narrow it to the int16_t of
// the neighbouring settings.
int32_t KroGetPntsPerUnit();
int16_t KroSetPntsPerUnit(int32_t points);
int16_t KroGetDisplayFormat();
int16_t KroSetDisplayFormat(int16_t format);
int16_t KroGetUnitDisplay();
int16_t KroSetUnitDisplay(int16_t on);
int16_t KroGetNumberEllipsePoints();
int16_t KroSetNumberEllipsePoints(int16_t points);
int32_t KroGetFilletRadius();
int16_t KroSetFilletRadius(int32_t radius);
void KroGetSymInfo(KRO_SYM_INFO* info);
// The mode is passed beside the record, and KroGetSymInfo hands none back.
int16_t KroSetSymInfo(int16_t mode, const KRO_SYM_INFO* info);
}
