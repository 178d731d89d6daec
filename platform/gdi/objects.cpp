// GDI objects: handles, holders and deletion, stock objects, pens and brushes, GetObject.
#include <cstdlib>
#include <cstring>

#include "gdi_internal.h"

namespace kr::gdi {

// These six kinds match the cases in object_free. A kind accepted here without a case there would
// have its handle freed while its record stayed allocated.
static bool is_gdi_kind(HandleKind k) {
    return k == HandleKind::Pen || k == HandleKind::Brush || k == HandleKind::Font || k == HandleKind::Bitmap ||
           k == HandleKind::Palette || k == HandleKind::Region;
}

// Takes the kind from the handle itself and gives null for one that isn't a GDI object. An object
// with delete_pending set is still found, so the public calls below test that flag themselves.
ObjectHead* object_of(uint32_t handle) {
    HandleKind k = handle_kind(handle);
    if (!is_gdi_kind(k)) return nullptr;
    return static_cast<ObjectHead*>(handle_get(handle, k));
}

// The table is given an ObjectHead pointer, which is why lookups cast back to ObjectHead first and
// only then to the concrete type. A result of 0 means no handle was made, and the caller still
// owns the record.
uint32_t object_new(ObjectHead* object) { return handle_new(object->kind, object); }

// Frees the handle first, while o->kind can still be read, then deletes through the concrete type
// so that the right destructor runs.
static void object_free(uint32_t handle, ObjectHead* o) {
    handle_free(handle, o->kind);
    switch (o->kind) {
        case HandleKind::Pen: delete static_cast<Pen*>(o); break;
        case HandleKind::Brush: delete static_cast<Brush*>(o); break;
        case HandleKind::Font: delete static_cast<Font*>(o); break;
        case HandleKind::Bitmap: {
            Bitmap* b = static_cast<Bitmap*>(o);
            // A DIB section's pixel memory is released with std::free, so it has to come from the
            // malloc family; the store vector goes with the Bitmap itself.
            if (b->dib_section) std::free(b->dib_bits);
            delete b;
            break;
        }
        case HandleKind::Palette: delete static_cast<Palette*>(o); break;
        case HandleKind::Region: delete static_cast<Region*>(o); break;
        default: break;
    }
}

void object_hold(uint32_t handle) {
    if (ObjectHead* o = object_of(handle)) o->holders++;
}

namespace {

// Drops one hold and finishes a deletion that DeleteObject had to put off. With two holders,
// DeleteObject only sets delete_pending; the first release leaves one holder and the second frees
// the object. Without a pending deletion, reaching zero holders frees nothing.
void release(uint32_t handle, ObjectHead* o) {
    if (o == nullptr) return;
    if (o->holders > 0) o->holders--;
    if (o->holders == 0 && o->delete_pending) object_free(handle, o);
}

}  // namespace

void object_release(uint32_t handle) { release(handle, object_of(handle)); }

// For callers that already know the kind: the lookup goes straight to the table with it, without
// the check in object_of.
void object_release(uint32_t handle, HandleKind kind) {
    release(handle, static_cast<ObjectHead*>(handle_get(handle, kind)));
}

// Returns a bitmap without a handle, owned by the caller until it is registered. A size outside 1
// to 32768 on either side, or a pixel store that can't be allocated, gives null.
Bitmap* bitmap_new(int32_t width, int32_t height, int bits_per_pixel) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
    Bitmap* b = new Bitmap;
    b->kind = HandleKind::Bitmap;
    try {
        // One store element per pixel whatever the colour depth, zero filled. The operands are
        // widened before multiplying so that the product is formed in size_t.
        b->store.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    // The surface points into the vector's buffer, so resizing store later would leave surf.pixels
    // dangling.
    b->surf.pixels = b->store.data();
    b->surf.width = width;
    b->surf.height = height;
    b->surf.stride = width;
    b->surf.mono = bits_per_pixel == 1;
    b->bits_per_pixel = bits_per_pixel;
    return b;
}

// ---- Stock objects -------------------------------------------------------------------
namespace {

struct Stock {
    // Indexed by the stock constants, such as WHITE_BRUSH. Index 9 has no stock object and keeps
    // the value 0.
    uint32_t objects[18] = {};
    uint32_t mono_bitmap = 0;
    // The records themselves, kept in plain storage that outlives the handle table's
    // destruction at exit (leak checkers then still see them held).
    ObjectHead* records[19] = {};
    int count = 0;
};

// Set only while stock() builds its objects. The helpers reach the table through it because
// calling stock() from inside its own static initialiser would re-enter that initialisation.
Stock* g_stock_being_made = nullptr;

// The reserved colours of a palette display: the first ten and the last ten entries.
constexpr PALETTEENTRY kReserved[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

uint32_t stock_add(ObjectHead* o) {
    // The flag makes DeleteObject report success and leave the object alone, so delete_pending is
    // never set on it and releases can't free it.
    o->stock = true;
    g_stock_being_made->records[g_stock_being_made->count++] = o;
    return object_new(o);
}

uint32_t stock_pen(int style, COLORREF colour) {
    Pen* p = new Pen;
    p->kind = HandleKind::Pen;
    p->lp = LOGPEN{static_cast<UINT>(style), POINT{0, 0}, colour};
    return stock_add(p);
}

uint32_t stock_brush(int style, COLORREF colour) {
    Brush* b = new Brush;
    b->kind = HandleKind::Brush;
    b->lb = LOGBRUSH{static_cast<UINT>(style), colour, 0};
    return stock_add(b);
}

uint32_t stock_font(int height, int weight, const char* face, BYTE pitch_family) {
    Font* f = new Font;
    f->kind = HandleKind::Font;
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfPitchAndFamily = pitch_family;
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return stock_add(f);
}

// Builds the whole set on first use; the initialiser of the local static runs once, and later
// calls just return the table.
Stock& stock() {
    static Stock s;
    static bool made = [] {
        Stock& t = s;
        g_stock_being_made = &t;
        t.objects[WHITE_BRUSH] = stock_brush(BS_SOLID, RGB(255, 255, 255));
        t.objects[LTGRAY_BRUSH] = stock_brush(BS_SOLID, RGB(192, 192, 192));
        t.objects[GRAY_BRUSH] = stock_brush(BS_SOLID, RGB(128, 128, 128));
        t.objects[DKGRAY_BRUSH] = stock_brush(BS_SOLID, RGB(64, 64, 64));
        t.objects[BLACK_BRUSH] = stock_brush(BS_SOLID, RGB(0, 0, 0));
        t.objects[NULL_BRUSH] = stock_brush(BS_NULL, 0);
        t.objects[WHITE_PEN] = stock_pen(PS_SOLID, RGB(255, 255, 255));
        t.objects[BLACK_PEN] = stock_pen(PS_SOLID, RGB(0, 0, 0));
        t.objects[NULL_PEN] = stock_pen(PS_NULL, 0);
        // Interface fonts: the classic sizes at 96 dpi (cell height 16 for the system
        // font, 13 for the 8-point faces).
        t.objects[OEM_FIXED_FONT] = stock_font(13, FW_NORMAL, "Terminal", FIXED_PITCH | FF_MODERN);
        t.objects[ANSI_FIXED_FONT] = stock_font(13, FW_NORMAL, "Courier", FIXED_PITCH | FF_MODERN);
        t.objects[ANSI_VAR_FONT] = stock_font(13, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
        t.objects[SYSTEM_FONT] = stock_font(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS);
        t.objects[DEVICE_DEFAULT_FONT] = stock_font(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS);
        t.objects[SYSTEM_FIXED_FONT] = stock_font(15, FW_NORMAL, "Fixedsys", FIXED_PITCH | FF_MODERN);
        // A negative height asks for character height rather than cell height: 8 points at 96 dpi
        // is 8 * 96 / 72, about 11 pixels.
        t.objects[DEFAULT_GUI_FONT] = stock_font(-11, FW_NORMAL, "MS Shell Dlg", VARIABLE_PITCH | FF_SWISS);
        Palette* p = new Palette;
        p->kind = HandleKind::Palette;
        p->entries.assign(kReserved, kReserved + 20);
        t.objects[DEFAULT_PALETTE] = stock_add(p);
        Bitmap* b = bitmap_new(1, 1, 1);
        t.mono_bitmap = stock_add(b);
        g_stock_being_made = nullptr;
        return true;
    }();
    (void)made;
    return s;
}

}  // namespace

Bitmap* stock_mono_bitmap_object() { return object<Bitmap>(stock_mono_bitmap()); }
HBITMAP stock_mono_bitmap() { return HBITMAP(stock().mono_bitmap); }
Palette* default_palette_object() { return object<Palette>(default_palette()); }
HPALETTE default_palette() { return HPALETTE(stock().objects[DEFAULT_PALETTE]); }

const PALETTEENTRY* reserved_colours() { return kReserved; }

}  // namespace kr::gdi

using namespace kr::gdi;

HGDIOBJ GetStockObject(int index) {
    // Index 9 passes this test but yields a zero handle, since its slot is never filled.
    if (index < 0 || index >= 18) return HGDIOBJ();
    return HGDIOBJ(stock().objects[index]);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) return HPEN();
    // Only the style bits are kept, so other flags passed along with the style are dropped before
    // the range check and are not stored.
    int style = static_cast<int>(pen->lopnStyle & PS_STYLE_MASK);
    if (style > PS_INSIDEFRAME) return HPEN();
    Pen* p = new Pen;
    p->kind = HandleKind::Pen;
    p->lp = *pen;
    p->lp.lopnStyle = static_cast<UINT>(style);
    // A negative width is stored as 0, and y is cleared because a pen's width is held in x alone.
    if (p->lp.lopnWidth.x < 0) p->lp.lopnWidth.x = 0;
    p->lp.lopnWidth.y = 0;
    uint32_t h = object_new(p);
    // No handle was issued, so nothing else refers to the pen and it is deleted here.
    if (h == 0) delete p;
    return HPEN(h);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    LOGPEN lp{static_cast<UINT>(style), POINT{width, 0}, colour};
    return CreatePenIndirect(&lp);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr) return HBRUSH();
    // Solid, null and hatched brushes are the only styles made; pattern styles get a null handle.
    if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL && brush->lbStyle != BS_HATCHED) return HBRUSH();
    if (brush->lbStyle == BS_HATCHED && brush->lbHatch > HS_DIAGCROSS) return HBRUSH();
    Brush* b = new Brush;
    b->kind = HandleKind::Brush;
    b->lb = *brush;
    uint32_t h = object_new(b);
    if (h == 0) delete b;
    return HBRUSH(h);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    LOGBRUSH lb{BS_SOLID, colour, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
    // Tested while the value is still signed, as lbHatch is unsigned. The upper limit is checked
    // in CreateBrushIndirect.
    if (hatch < 0) return HBRUSH();
    LOGBRUSH lb{BS_HATCHED, colour, static_cast<ULONG_PTR>(hatch)};
    return CreateBrushIndirect(&lb);
}

BOOL DeleteObject(HGDIOBJ handle) {
    ObjectHead* o = object_of(handle.v);
    // A second delete of an object still waiting for its holders fails, as if the handle were
    // already gone.
    if (o == nullptr || o->delete_pending) return FALSE;
    if (o->stock) return TRUE;  // stock objects live for the whole run
    if (o->holders > 0) {
        o->delete_pending = true;  // goes when the last device context lets it go
        return TRUE;
    }
    object_free(handle.v, o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle) {
    ObjectHead* o = object_of(handle.v);
    if (o == nullptr || o->delete_pending) return 0;
    switch (o->kind) {
        case HandleKind::Pen: return OBJ_PEN;
        case HandleKind::Brush: return OBJ_BRUSH;
        case HandleKind::Font: return OBJ_FONT;
        case HandleKind::Bitmap: return OBJ_BITMAP;
        case HandleKind::Palette: return OBJ_PAL;
        case HandleKind::Region: return OBJ_REGION;
        default: return 0;
    }
}

// A null buffer asks for the size needed. Otherwise at most size bytes are copied, so a short
// buffer gets a truncated structure and the count actually written.
static int copy_out(const void* data, int data_size, int size, LPVOID out) {
    if (out == nullptr) return data_size;
    if (size <= 0) return 0;
    int n = size < data_size ? size : data_size;
    std::memcpy(out, data, static_cast<size_t>(n));
    return n;
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID out) {
    ObjectHead* o = object_of(handle.v);
    if (o == nullptr || o->delete_pending) return 0;
    switch (o->kind) {
        case HandleKind::Pen: return copy_out(&static_cast<Pen*>(o)->lp, sizeof(LOGPEN), size, out);
        case HandleKind::Brush: return copy_out(&static_cast<Brush*>(o)->lb, sizeof(LOGBRUSH), size, out);
        case HandleKind::Font: return copy_out(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA), size, out);
        case HandleKind::Palette: {
            // A palette reports only its number of entries, as one WORD: the default palette gives
            // 20 and a return value of 2.
            WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
            return copy_out(&n, sizeof(WORD), size, out);
        }
        case HandleKind::Bitmap: {
            Bitmap* b = static_cast<Bitmap*>(o);
            DIBSECTION ds{};
            ds.dsBm.bmWidth = b->surf.width;
            ds.dsBm.bmHeight = b->surf.height;
            ds.dsBm.bmPlanes = 1;
            ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bits_per_pixel);
            if (b->dib_section) {
                // DIB rows are padded to 32 bits: 10 pixels at 24 bits are 240 bits, (240 + 31) /
                // 32 = 8 units, so 32 bytes.
                ds.dsBm.bmWidthBytes = ((b->surf.width * b->bits_per_pixel + 31) / 32) * 4;
                ds.dsBm.bmBits = b->dib_bits;
                ds.dsBmih = b->dib_header;
                // The full DIBSECTION goes out only when the caller states room for it; with a
                // smaller size the BITMAP part alone is returned.
                if (size >= static_cast<int>(sizeof(DIBSECTION)))
                    return copy_out(&ds, sizeof(DIBSECTION), size, out);
            } else {
                // Other bitmaps pad rows to 16 bits: 10 pixels at 1 bit take 2 bytes. Their bmBits
                // stays null.
                ds.dsBm.bmWidthBytes = ((b->surf.width * b->bits_per_pixel + 15) / 16) * 2;
            }
            return copy_out(&ds.dsBm, sizeof(BITMAP), size, out);
        }
        default: return 0;
    }
}
