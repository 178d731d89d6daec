// The developer interface's plane geometry: intersections, perpendiculars and parallels,
// tangent points, angles, distances, box tests and point rotation over the geometry
// library. None of them touches the drawing. Outputs are cleared first.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
// Takes points as records and hands results back through pointers. Computations that can fail
// answer KRO_OK or KRO_ERROR, tests answer KRO_TRUE or KRO_FALSE, and the arc intersections report
// through count how many points they found. Lines are given either by two points or by slope and
// intercept, and the slope and intercept that one call returns can be fed to KroIntrLl or
// KroYIntercept.
int16_t KroIntersection(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p3,
                        const KRO_DD_POINT* p4, KRO_DD_POINT* out, int16_t* within);
int16_t KroSlopeIntercept(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* slope, double* intercept);
void KroPolar(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* angle, int32_t* distance);
// Angle in degrees from the b line to the a line, brought up to 0 or more by adding 360 to a
// negative difference.
void KroAngle(const KRO_DD_POINT* a1, const KRO_DD_POINT* a2, const KRO_DD_POINT* b1, const KRO_DD_POINT* b2,
              double* angle);
// The line through p square to the line p1 p2, as slope and intercept; the numbers count only with
// KRO_OK.
int16_t KroPerLine(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, double* slope,
                   double* intercept);
int16_t KroParLine(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, double* slope,
                   double* intercept);
int16_t KroIntercept(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, double* slope,
                     double* intercept);
int16_t KroNormal(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* p, KRO_DD_POINT* foot);
int16_t KroTanPts(const KRO_DD_POINT* centre, int32_t radius, const KRO_DD_POINT* p, KRO_DD_POINT* t1,
                  KRO_DD_POINT* t2);
int16_t KroIntrLc(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* centre, int32_t radius,
                  KRO_DD_POINT* a, KRO_DD_POINT* b);
int16_t KroIntrCc(const KRO_DD_POINT* c1, int32_t r1, const KRO_DD_POINT* c2, int32_t r2, KRO_DD_POINT* a,
                  KRO_DD_POINT* b);
// Both a and b are written at every call; read only as many of them as count says.
void KroIntrLa(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, const KRO_DD_POINT* centre, int32_t radius,
               const KRO_DD_POINT* start, const KRO_DD_POINT* end, KRO_DD_POINT* a, KRO_DD_POINT* b, int16_t* count);
void KroIntrCa(const KRO_DD_POINT* cc, int32_t cr, const KRO_DD_POINT* ac, int32_t ar, const KRO_DD_POINT* start,
               const KRO_DD_POINT* end, KRO_DD_POINT* a, KRO_DD_POINT* b, int16_t* count);
void KroIntrAa(const KRO_DD_POINT* c1, const KRO_DD_POINT* s1, const KRO_DD_POINT* e1, int32_t r1,
               const KRO_DD_POINT* c2, const KRO_DD_POINT* s2, const KRO_DD_POINT* e2, int32_t r2, KRO_DD_POINT* a,
               KRO_DD_POINT* b, int16_t* count);
int16_t KroIntrLl(double slope1, double intercept1, double slope2, double intercept2, KRO_DD_POINT* out);
int16_t KroYIntercept(double slope, double intercept, int32_t x, int32_t* y);
int16_t KroPtCheck(const KRO_DD_POINT* p);
// Either box may be given by any two opposite corners; they are sorted in copies.
int16_t KroBoxbox(const KRO_DD_POINT* a1, const KRO_DD_POINT* a2, const KRO_DD_POINT* b1, const KRO_DD_POINT* b2);
int16_t KroPtinbox(const KRO_DD_POINT* p, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2);
// Changes its arguments: c1 comes back as the minimum corner and c2 as the maximum.
void KroPtord(KRO_DD_POINT* c1, KRO_DD_POINT* c2);
void KroPang(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* angle);
void KroWorldDist(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, int32_t* distance);
void KroDoubleDist(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, double* distance);
void KroLineCenter(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, KRO_DD_POINT* mid);
int16_t Kro3Dcolinear(const KRO_DDD_POINT* a, const KRO_DDD_POINT* b, const KRO_DDD_POINT* c);
// The point p is both input and output, and is written only with KRO_OK.
int16_t KroRotatePoint(KRO_DD_POINT* p, const KRO_DD_POINT* centre, double angle);
}
