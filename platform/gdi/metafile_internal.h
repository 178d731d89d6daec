// The metafile recorder behind a metafile DC (metafile.cpp), and what the GDI calls hand
// it. A metafile DC draws nothing: every call that changes the state or draws is written
// as a Windows metafile record in logical coordinates, and the DC's own state is kept as
// usual so that the Get calls answer.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "gdi_internal.h"

namespace kr::gdi {

// Record functions of the Windows metafile format (the ones written or played here).
enum MetaFunction : uint16_t {
    kMetaEof = 0x0000,
    kMetaSaveDc = 0x001E,
    kMetaSetBkMode = 0x0102,
    kMetaSetMapMode = 0x0103,
    kMetaSetRop2 = 0x0104,
    kMetaSetPolyFillMode = 0x0106,
    kMetaSetStretchBltMode = 0x0107,
    kMetaRestoreDc = 0x0127,
    kMetaSelectObject = 0x012D,
    kMetaSetTextAlign = 0x012E,
    kMetaDeleteObject = 0x01F0,
    kMetaSetBkColor = 0x0201,
    kMetaSetTextColor = 0x0209,
    kMetaSetWindowOrg = 0x020B,
    kMetaSetWindowExt = 0x020C,
    kMetaSetViewportOrg = 0x020D,
    kMetaSetViewportExt = 0x020E,
    kMetaOffsetWindowOrg = 0x020F,
    kMetaOffsetViewportOrg = 0x0211,
    kMetaLineTo = 0x0213,
    kMetaMoveTo = 0x0214,
    kMetaCreatePenIndirect = 0x02FA,
    kMetaCreateFontIndirect = 0x02FB,
    kMetaCreateBrushIndirect = 0x02FC,
    kMetaPolygon = 0x0324,
    kMetaPolyline = 0x0325,
    kMetaExcludeClipRect = 0x0415,
    kMetaIntersectClipRect = 0x0416,
    kMetaEllipse = 0x0418,
    kMetaRectangle = 0x041B,
    kMetaSetPixel = 0x041F,
    kMetaTextOut = 0x0521,
    kMetaPatBlt = 0x061D,
    kMetaArc = 0x0817,
    kMetaExtTextOut = 0x0A32,
    kMetaStretchDib = 0x0F43,
};

// Writes one record whose parameters are 16-bit words, in the record's own order; a
// coordinate beyond 16 bits is kept at the nearest one there is. A 32-bit value goes as
// its two halves, low first.
void meta_record(Dc& dc, uint16_t function, std::initializer_list<int32_t> words);
inline int32_t meta_lo(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int32_t meta_hi(uint32_t v) { return static_cast<int16_t>(v >> 16); }
// A record of one colour (SetBkColor, SetTextColor).
void meta_record_colour(Dc& dc, uint16_t function, COLORREF colour);
// A pen, brush or font just selected into the DC.
void meta_select(Dc& dc, const ObjectHead& object);
void meta_save(Dc& dc);
void meta_restore(Dc& dc, int level);
// A polyline or polygon of logical points.
bool meta_points(Dc& dc, uint16_t function, const POINT* points, int count);
bool meta_text(Dc& dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const INT* dx);
bool meta_fill_rect(Dc& dc, const RECT& rect, const Brush& brush);
// Pixels drawn into the metafile: a DIB made from a DC's rectangle, or given packed.
bool meta_blit(Dc& dc, int x, int y, int width, int height, const Dc* src, int xs, int ys, int ws, int hs, DWORD rop);
bool meta_stretch_dib(Dc& dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void* bits,
                      const BITMAPINFO* info, UINT usage, DWORD rop);
void meta_release(Dc& dc);  // the DC is deleted without being closed

}  // namespace kr::gdi
