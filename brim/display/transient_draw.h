// The developer interface's transient drawing: shapes drawn into the views (every view of
// the drawing when its draw-in-all-views switch is on) and stored nowhere.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "kro_records.h"

// A draw colour: -1 the background, -2 the highlight colour, -4 the highlight colour minus
// 1, or 0..255; resolved in place. False for anything else.
bool draw_color_resolve(int16_t* colour);
// Style 0..15, the colour (resolved in place) and weight 0..127, tested in that order.
bool pen_args_check(int16_t* colour, int16_t style, int16_t weight);

// Draws a plain text in the info's TrueType font at a point by its justification, in a
// colour already resolved (filled by the text area): KRO_OK or KRO_ERROR.
extern question<int16_t, const KRO_DD_POINT*, const char*, const KRO_TRUETYPE_INFO*, int16_t> transient_truetype_draw;

extern "C" {
// Each answers KRO_OK after drawing, or KRO_ERROR from its argument tests.
int16_t KroDrawLine(const KRO_DD_POINT* p1, const KRO_DD_POINT* p2, int16_t colour, int16_t style, int16_t weight);
int16_t KroDrawRect(const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int16_t colour, int16_t style, int16_t weight);
int16_t KroDrawCircle(const KRO_DD_POINT* centre, int32_t radius, int16_t colour, int16_t style, int16_t weight);
int16_t KroDrawArc(const KRO_DD_POINT* centre, const KRO_DD_POINT* start, const KRO_DD_POINT* end, int32_t radius,
                   int16_t colour, int16_t style, int16_t weight);
int16_t KroDrawText(const KRO_DD_POINT* position, const char* text, const KRO_TEXT_INFO* info, int16_t colour);
// The point is a KRO_DDD_POINT in 3D mode (projected into the current view), else a
// KRO_DD_POINT.
int16_t KroDrawNode(const void* point, int16_t colour);
int16_t KroDraw3DLine(const KRO_DDD_POINT* p1, const KRO_DDD_POINT* p2, int16_t colour, int16_t style,
                      int16_t weight);
// The closed outline through count 3D points.
int16_t KroDraw3DFace(const int32_t* xs, const int32_t* ys, const int32_t* zs, int16_t count, int16_t colour,
                      int16_t style, int16_t weight);
int16_t KroDraw3DNode(const KRO_DDD_POINT* point, int16_t colour);
int16_t KroDrawTrueType(const KRO_DD_POINT* position, const char* text, const KRO_TRUETYPE_INFO* info,
                        int16_t colour);
}
