// Windows metafiles: the metafile DC that records what is drawn into it, the metafile
// handles and their bytes, and the player that draws a metafile's records into any DC.
//
// The bytes are the Windows metafile format (a memory metafile: the 18-byte header, then
// records of a 32-bit size in words, a 16-bit function and 16-bit parameters, ending with
// the end-of-file record), so pictures made here go to the clipboard and into drawings as
// other programs write them. The player plays the records this recorder writes; any other
// record is skipped, and a record that is short or runs past the end stops the play.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "metafile_internal.h"

namespace kr::gdi {

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kVersion = 0x0300;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableBytes = 22;
// A recording that grows past this fails (its close answers no metafile) rather than
// eating the memory; a picture of a drawing stays far below it.
constexpr size_t kMaxBytes = size_t(1) << 28;
// Distinct pens, brushes and fonts kept in the object table; beyond it the least
// recently used one that is not selected is deleted, so that a drawing of many pens
// does not grow the table without end.
constexpr int kMaxObjects = 256;
// The largest DIB a record may carry (pixels), when played.
constexpr int64_t kMaxDibPixels = int64_t(1) << 24;

enum ObjectKind { kPenObject = 0, kBrushObject = 1, kFontObject = 2 };

struct Slot {
    bool used = false;
    int kind = 0;
    std::string payload;  // the create record's parameters: what the object is
    uint64_t last_use = 0;
};

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t gets16(const uint8_t* p) { return static_cast<int16_t>(get16(p)); }
uint32_t get32(const uint8_t* p) { return get16(p) | (static_cast<uint32_t>(get16(p + 2)) << 16); }

// Logical coordinates are 16-bit in a metafile.
int32_t c16(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

struct MetaRecorder {
    Surface area;                 // no pixels: whatever is not recorded draws nothing
    std::vector<uint8_t> records;  // after the header
    uint32_t max_record = 0;       // words
    bool failed = false;
    std::vector<Slot> slots;
    int selected[3] = {-1, -1, -1};
    uint64_t clock = 0;
    int objects_high = 0;  // the table size the header names
};

namespace {

// The start of a record; end_record fills in its size.
size_t begin_record(MetaRecorder& m, uint16_t function) {
    size_t at = m.records.size();
    put32(m.records, 0);
    put16(m.records, function);
    return at;
}

// A record of `words` words has been added.
void record_added(MetaRecorder& m, size_t words) {
    m.max_record = std::max<uint32_t>(m.max_record, static_cast<uint32_t>(words));
    if (m.records.size() > kMaxBytes) {
        m.failed = true;
        m.records.clear();
        m.records.shrink_to_fit();
    }
}

void end_record(MetaRecorder& m, size_t at) {
    if (m.records.size() & 1) m.records.push_back(0);
    size_t words = (m.records.size() - at) / 2;
    uint8_t* p = m.records.data() + at;
    p[0] = static_cast<uint8_t>(words);
    p[1] = static_cast<uint8_t>(words >> 8);
    p[2] = static_cast<uint8_t>(words >> 16);
    p[3] = static_cast<uint8_t>(words >> 24);
    record_added(m, words);
}

// A whole record of 16-bit parameters, made on the stack and added at once: a drawing
// writes several records a line, and adding them a byte at a time was most of the cost.
void put_record(MetaRecorder& m, uint16_t function, const uint16_t* params, size_t count) {
    constexpr size_t kMost = 32;
    if (count > kMost) {
        const size_t at = begin_record(m, function);
        for (size_t i = 0; i < count; ++i) put16(m.records, params[i]);
        end_record(m, at);
        return;
    }
    uint8_t bytes[6 + 2 * kMost];
    const size_t words = 3 + count;
    bytes[0] = static_cast<uint8_t>(words);
    bytes[1] = static_cast<uint8_t>(words >> 8);
    bytes[2] = bytes[3] = 0;
    bytes[4] = static_cast<uint8_t>(function);
    bytes[5] = static_cast<uint8_t>(function >> 8);
    for (size_t i = 0; i < count; ++i) {
        bytes[6 + 2 * i] = static_cast<uint8_t>(params[i]);
        bytes[7 + 2 * i] = static_cast<uint8_t>(params[i] >> 8);
    }
    m.records.insert(m.records.end(), bytes, bytes + 2 * words);
    record_added(m, words);
}

bool recording(const Dc& dc) { return dc.meta != nullptr && !dc.meta->failed; }

// A colour as a metafile holds it: palette indexes mean nothing to another device.
COLORREF plain_colour(const Dc& dc, COLORREF c) {
    if ((c & 0xFF000000u) == 0x01000000u) return colorref_of(resolve_colour(dc, c));
    return c & 0x02FFFFFFu;
}

void write_select(MetaRecorder& m, int slot) {
    const uint16_t param = static_cast<uint16_t>(slot);
    put_record(m, kMetaSelectObject, &param, 1);
}

// The table slot of an object with these create parameters, created when it is new.
int object_slot(MetaRecorder& m, int kind, uint16_t create, const std::string& payload) {
    ++m.clock;
    for (size_t i = 0; i < m.slots.size(); ++i) {
        Slot& s = m.slots[i];
        if (s.used && s.kind == kind && s.payload == payload) {
            s.last_use = m.clock;
            return static_cast<int>(i);
        }
    }
    int in_use = 0;
    for (const Slot& s : m.slots) in_use += s.used;
    if (in_use >= kMaxObjects) {
        int victim = -1;
        for (size_t i = 0; i < m.slots.size(); ++i) {
            const Slot& s = m.slots[i];
            int idx = static_cast<int>(i);
            if (!s.used || idx == m.selected[0] || idx == m.selected[1] || idx == m.selected[2]) continue;
            if (victim < 0 || s.last_use < m.slots[static_cast<size_t>(victim)].last_use) victim = idx;
        }
        if (victim >= 0) {
            size_t at = begin_record(m, kMetaDeleteObject);
            put16(m.records, static_cast<uint32_t>(victim));
            end_record(m, at);
            m.slots[static_cast<size_t>(victim)] = Slot{};
        }
    }
    // A created object takes the lowest free slot, as the player expects.
    size_t free_slot = 0;
    while (free_slot < m.slots.size() && m.slots[free_slot].used) ++free_slot;
    if (free_slot == m.slots.size()) m.slots.emplace_back();
    m.slots[free_slot] = Slot{true, kind, payload, m.clock};
    m.objects_high = std::max(m.objects_high, static_cast<int>(m.slots.size()));
    size_t at = begin_record(m, create);
    m.records.insert(m.records.end(), payload.begin(), payload.end());
    end_record(m, at);
    return static_cast<int>(free_slot);
}

// Little-endian words written into a short string (pens and brushes fit the string's own
// room, so that a selection made for every line allocates nothing).
void put16(std::string& b, uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::string pen_payload(const Dc& dc, const Pen& p) {
    std::string b;
    put16(b, p.lp.lopnStyle);
    put16(b, static_cast<uint32_t>(c16(p.lp.lopnWidth.x)));
    put16(b, 0);
    put32(b, plain_colour(dc, p.lp.lopnColor));
    return b;
}

std::string brush_payload(const Dc& dc, const Brush& br) {
    std::string b;
    put16(b, br.lb.lbStyle);
    put32(b, plain_colour(dc, br.lb.lbColor));
    put16(b, static_cast<uint32_t>(br.lb.lbHatch));
    return b;
}

std::string font_payload(const Font& f) {
    const LOGFONTA& lf = f.lf;
    std::vector<uint8_t> b;
    put16(b, static_cast<uint32_t>(c16(lf.lfHeight)));
    put16(b, static_cast<uint32_t>(c16(lf.lfWidth)));
    put16(b, static_cast<uint32_t>(c16(lf.lfEscapement)));
    put16(b, static_cast<uint32_t>(c16(lf.lfOrientation)));
    put16(b, static_cast<uint32_t>(c16(lf.lfWeight)));
    for (BYTE v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                   lf.lfQuality, lf.lfPitchAndFamily})
        b.push_back(v);
    for (int i = 0; i < LF_FACESIZE; ++i) b.push_back(static_cast<uint8_t>(lf.lfFaceName[i]));
    b[b.size() - 1] = 0;
    return std::string(b.begin(), b.end());
}

void select_slot(MetaRecorder& m, int kind, int slot) {
    if (m.selected[kind] == slot) return;
    write_select(m, slot);
    m.selected[kind] = slot;
}

// Selects the object of these create parameters: nothing is written when it is the one
// selected already (a drawing selects a pen for every line, mostly the same one).
void select_object(MetaRecorder& m, int kind, uint16_t create, const std::string& payload) {
    const int current = m.selected[kind];
    if (current >= 0 && static_cast<size_t>(current) < m.slots.size()) {
        Slot& s = m.slots[static_cast<size_t>(current)];
        if (s.used && s.kind == kind && s.payload == payload) {
            s.last_use = ++m.clock;
            return;
        }
    }
    select_slot(m, kind, object_slot(m, kind, create, payload));
}

// The size of a packed DIB's header and colour table, and of its bits. `avail` bounds
// what may be read (SIZE_MAX when the caller vouches for the DIB, as Win32 callers do).
bool dib_layout(const uint8_t* dib, size_t avail, UINT usage, size_t& head, size_t& bits, int64_t& width,
                int64_t& height) {
    if (avail < 4) return false;
    uint32_t size = get32(dib);
    bool core = size == sizeof(BITMAPCOREHEADER);
    int bpp;
    uint32_t compression = BI_RGB, used = 0, image = 0;
    if (core) {
        if (avail < size) return false;
        width = get16(dib + 4);
        height = get16(dib + 6);
        bpp = get16(dib + 10);
    } else {
        if (size < sizeof(BITMAPINFOHEADER) || size > 256 || avail < size) return false;
        width = static_cast<int32_t>(get32(dib + 4));
        height = static_cast<int32_t>(get32(dib + 8));
        if (height < 0) height = -height;
        bpp = get16(dib + 14);
        compression = get32(dib + 16);
        image = get32(dib + 20);
        used = get32(dib + 32);
    }
    if (width <= 0 || height <= 0 || width * height > kMaxDibPixels) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    size_t colours = 0;
    if (bpp <= 8) {
        size_t full = size_t(1) << bpp;
        colours = core || used == 0 || used > full ? full : used;
    }
    size_t entry = usage == DIB_PAL_COLORS ? 2 : core ? 3 : 4;
    head = size + colours * entry + (compression == BI_BITFIELDS ? 12 : 0);
    bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (compression != BI_RGB && compression != BI_BITFIELDS && !rle) return false;
    size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
    bits = rle ? image : stride * static_cast<size_t>(height);
    if (head > avail || avail - head < bits) return false;
    return true;
}

void write_stretch_dib(MetaRecorder& m, DWORD rop, UINT usage, int sh, int sw, int ys, int xs, int dh, int dw, int y,
                       int x, const uint8_t* dib, size_t bytes) {
    size_t at = begin_record(m, kMetaStretchDib);
    put32(m.records, rop);
    put16(m.records, usage);
    for (int v : {sh, sw, ys, xs, dh, dw, y, x}) put16(m.records, static_cast<uint32_t>(c16(v)));
    m.records.insert(m.records.end(), dib, dib + bytes);
    end_record(m, at);
}

}  // namespace

void meta_record(Dc& dc, uint16_t function, std::initializer_list<int32_t> words) {
    if (!recording(dc)) return;
    MetaRecorder& m = *dc.meta;
    uint16_t params[16];
    if (words.size() > std::size(params)) {
        size_t at = begin_record(m, function);
        for (int32_t w : words) put16(m.records, static_cast<uint32_t>(c16(w)) & 0xFFFF);
        end_record(m, at);
        return;
    }
    size_t count = 0;
    for (int32_t w : words) params[count++] = static_cast<uint16_t>(c16(w));
    put_record(m, function, params, count);
}

void meta_record_colour(Dc& dc, uint16_t function, COLORREF colour) {
    if (!recording(dc)) return;
    MetaRecorder& m = *dc.meta;
    const COLORREF c = plain_colour(dc, colour);
    const uint16_t params[2] = {static_cast<uint16_t>(c), static_cast<uint16_t>(c >> 16)};
    put_record(m, function, params, 2);
}

void meta_select(Dc& dc, const ObjectHead& o) {
    if (!recording(dc)) return;
    MetaRecorder& m = *dc.meta;
    switch (o.kind) {
        case HandleKind::Pen:
            select_object(m, kPenObject, kMetaCreatePenIndirect, pen_payload(dc, static_cast<const Pen&>(o)));
            break;
        case HandleKind::Brush:
            select_object(m, kBrushObject, kMetaCreateBrushIndirect, brush_payload(dc, static_cast<const Brush&>(o)));
            break;
        case HandleKind::Font:
            select_object(m, kFontObject, kMetaCreateFontIndirect, font_payload(static_cast<const Font&>(o)));
            break;
        default: break;
    }
}

void meta_save(Dc& dc) { meta_record(dc, kMetaSaveDc, {}); }

void meta_restore(Dc& dc, int depth) {
    if (!recording(dc)) return;
    // Relative, so that the picture restores its own states wherever it is played.
    meta_record(dc, kMetaRestoreDc, {-depth});
    // The restored state's objects are not known here: the next selection is written.
    std::fill(std::begin(dc.meta->selected), std::end(dc.meta->selected), -1);
}

bool meta_points(Dc& dc, uint16_t function, const POINT* points, int count) {
    if (!recording(dc)) return dc.meta != nullptr;
    MetaRecorder& m = *dc.meta;
    // A count is 16-bit: a longer line goes as several, each starting where one ended.
    const int most = INT16_MAX;
    if (function == kMetaPolygon && count > most) count = most;
    int start = 0;
    do {
        int n = std::min(count - start, most);
        size_t at = begin_record(m, function);
        const size_t base = m.records.size();
        m.records.resize(base + 2 + 4 * static_cast<size_t>(n));
        uint8_t* p = m.records.data() + base;
        const auto write = [&p](int32_t v) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
            p += 2;
        };
        write(n);
        for (int i = start; i < start + n; ++i) {
            write(c16(points[i].x));
            write(c16(points[i].y));
        }
        end_record(m, at);
        start += n - 1;
    } while (function == kMetaPolyline && start < count - 1);
    return true;
}

bool meta_text(Dc& dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const INT* dx) {
    if (!recording(dc)) return dc.meta != nullptr;
    MetaRecorder& m = *dc.meta;
    length = std::min<UINT>(length, INT16_MAX);
    size_t at = begin_record(m, kMetaExtTextOut);
    put16(m.records, static_cast<uint32_t>(c16(y)));
    put16(m.records, static_cast<uint32_t>(c16(x)));
    put16(m.records, length);
    bool with_rect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    put16(m.records, with_rect ? options & (ETO_OPAQUE | ETO_CLIPPED) : 0);
    if (with_rect)
        for (LONG v : {rect->left, rect->top, rect->right, rect->bottom}) put16(m.records, static_cast<uint32_t>(c16(v)));
    m.records.insert(m.records.end(), text, text + length);
    if (m.records.size() & 1) m.records.push_back(0);
    if (dx)
        for (UINT i = 0; i < length; ++i) put16(m.records, static_cast<uint32_t>(c16(dx[i])));
    end_record(m, at);
    return true;
}

bool meta_fill_rect(Dc& dc, const RECT& r, const Brush& brush) {
    if (!recording(dc)) return dc.meta != nullptr;
    MetaRecorder& m = *dc.meta;
    // The rectangle is painted with its brush, and the DC's own brush is selected again.
    const int before = m.selected[kBrushObject];
    select_slot(m, kBrushObject, object_slot(m, kBrushObject, kMetaCreateBrushIndirect, brush_payload(dc, brush)));
    meta_record(dc, kMetaPatBlt,
                {meta_lo(PATCOPY), meta_hi(PATCOPY), c16(r.bottom - r.top),
                 c16(r.right - r.left), c16(r.top), c16(r.left)});
    if (before >= 0 && !m.failed) select_slot(m, kBrushObject, before);
    else if (Brush* own = object<Brush>(dc.s.brush)) meta_select(dc, *own);
    return true;
}

bool meta_blit(Dc& dc, int x, int y, int width, int height, const Dc* src, int xs, int ys, int ws, int hs, DWORD rop) {
    if (!recording(dc)) return dc.meta != nullptr;
    MetaRecorder& m = *dc.meta;
    const uint32_t code = (rop >> 16) & 0xFF;
    const bool needs_source = (((code >> 2) ^ code) & 0x33) != 0;
    if (!needs_source) {
        meta_record(dc, kMetaPatBlt, {meta_lo(rop), meta_hi(rop), c16(height),
                                      c16(width), c16(y), c16(x)});
        return true;
    }
    if (src == nullptr || src->meta || src->surf == nullptr || src->surf->pixels == nullptr) return false;
    // The source rectangle's pixels become a 24-bit DIB of their own.
    DPoint a = dc_map(*src, xs, ys), b = dc_map(*src, xs + ws, ys + hs);
    const Surface& s = *src->surf;
    int64_t x0 = std::clamp<int64_t>(std::min(a.x, b.x), 0, s.width), x1 = std::clamp<int64_t>(std::max(a.x, b.x), 0, s.width);
    int64_t y0 = std::clamp<int64_t>(std::min(a.y, b.y), 0, s.height),
            y1 = std::clamp<int64_t>(std::max(a.y, b.y), 0, s.height);
    if (x0 >= x1 || y0 >= y1) return false;
    const int32_t w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
    if (static_cast<int64_t>(w) * h > kMaxDibPixels) return false;
    const size_t stride = ((static_cast<size_t>(w) * 24 + 31) / 32) * 4;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(h), 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = sizeof hd;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = 24;
    hd.biCompression = BI_RGB;
    hd.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(h));
    std::memcpy(dib.data(), &hd, sizeof hd);
    for (int32_t r = 0; r < h; ++r) {
        const uint32_t* line = s.row(static_cast<int32_t>(y1 - 1 - r)) + x0;  // bottom-up rows
        uint8_t* out = dib.data() + sizeof hd + static_cast<size_t>(r) * stride;
        for (int32_t c = 0; c < w; ++c) {
            uint32_t px = line[c];
            out[3 * c] = static_cast<uint8_t>(px);
            out[3 * c + 1] = static_cast<uint8_t>(px >> 8);
            out[3 * c + 2] = static_cast<uint8_t>(px >> 16);
        }
    }
    write_stretch_dib(m, rop, DIB_RGB_COLORS, h, w, 0, 0, height, width, y, x, dib.data(), dib.size());
    return true;
}

bool meta_stretch_dib(Dc& dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void* bits,
                      const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!recording(dc)) return dc.meta != nullptr;
    size_t head = 0, size = 0;
    int64_t w = 0, h = 0;
    if (info == nullptr || bits == nullptr ||
        !dib_layout(reinterpret_cast<const uint8_t*>(info), SIZE_MAX, usage, head, size, w, h))
        return false;
    std::vector<uint8_t> dib(head + size);
    std::memcpy(dib.data(), info, head);
    std::memcpy(dib.data() + head, bits, size);
    write_stretch_dib(*dc.meta, rop, usage, hs, ws, ys, xs, height, width, y, x, dib.data(), dib.size());
    return true;
}

void meta_release(Dc& dc) {
    delete dc.meta;
    dc.meta = nullptr;
}

// ---- Metafile handles ------------------------------------------------------------------

namespace {

struct Metafile {
    std::vector<uint8_t> bytes;
};

Metafile* metafile_of(HMETAFILE h) { return static_cast<Metafile*>(handle_get(h.v, HandleKind::Metafile)); }

HMETAFILE metafile_new(std::vector<uint8_t>&& bytes) {
    Metafile* mf = new Metafile{std::move(bytes)};
    uint32_t h = handle_new(HandleKind::Metafile, mf);
    if (h == 0) delete mf;
    return HMETAFILE(h);
}

// Whether bytes begin with a memory or disk metafile header this player reads.
bool header_ok(const uint8_t* p, size_t n) {
    if (n < kHeaderBytes) return false;
    uint16_t type = get16(p), words = get16(p + 2), version = get16(p + 4);
    return (type == 1 || type == 2) && words == kHeaderWords && (version == 0x0100 || version == kVersion);
}

// ---- The player ----------------------------------------------------------------------------

struct Player {
    HDC dc;
    int base = 0;                   // the DC's state saved before the first record
    int depth = 0;                  // states the metafile saved since
    std::vector<HGDIOBJ> table;     // its objects by index
    std::vector<bool> used;

    void create(HGDIOBJ object) {
        size_t i = 0;
        while (i < used.size() && used[i]) ++i;
        if (i == used.size()) {
            if (i >= 0xFFFF) {
                if (object) DeleteObject(object);
                return;
            }
            used.push_back(false);
            table.push_back(HGDIOBJ());
        }
        used[i] = true;
        table[i] = object;
    }
    HGDIOBJ at(uint16_t i) const { return i < used.size() && used[i] ? table[i] : HGDIOBJ(); }
};

// A record's parameters.
struct Params {
    const uint8_t* p;
    size_t n;
    bool has(size_t words) const { return n >= 2 * words; }
    int w(size_t i) const { return gets16(p + 2 * i); }
    uint16_t u(size_t i) const { return get16(p + 2 * i); }
    uint32_t u32(size_t i) const { return get32(p + 2 * i); }
};

void play_points(Player& pl, uint16_t function, const Params& q) {
    if (!q.has(1) || q.w(0) < 0) return;
    size_t count = static_cast<size_t>(q.w(0));
    if (!q.has(1 + 2 * count)) return;
    std::vector<POINT> pts(count);
    for (size_t i = 0; i < count; ++i) pts[i] = POINT{q.w(1 + 2 * i), q.w(2 + 2 * i)};
    if (function == kMetaPolyline)
        Polyline(pl.dc, pts.data(), static_cast<int>(count));
    else
        Polygon(pl.dc, pts.data(), static_cast<int>(count));
}

void play_ext_text(Player& pl, const Params& q) {
    if (!q.has(4) || q.w(2) < 0) return;
    const int x = q.w(1), y = q.w(0);
    const UINT length = static_cast<UINT>(q.w(2)), options = q.u(3);
    size_t at = 8;
    RECT r{0, 0, 0, 0};
    bool with_rect = options & (ETO_OPAQUE | ETO_CLIPPED);
    if (with_rect) {
        if (q.n < at + 8) return;
        r = RECT{gets16(q.p + at), gets16(q.p + at + 2), gets16(q.p + at + 4), gets16(q.p + at + 6)};
        at += 8;
    }
    if (q.n < at + length) return;
    std::string text(reinterpret_cast<const char*>(q.p + at), length);
    at += length + (length & 1);
    std::vector<INT> dx;
    if (q.n >= at + 2 * static_cast<size_t>(length)) {
        dx.resize(length);
        for (UINT i = 0; i < length; ++i) dx[i] = gets16(q.p + at + 2 * i);
    }
    ExtTextOutA(pl.dc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), with_rect ? &r : nullptr, text.data(), length,
                dx.empty() ? nullptr : dx.data());
}

void play_stretch_dib(Player& pl, const Params& q) {
    if (!q.has(11)) return;
    const UINT usage = q.u(2);
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return;
    const uint8_t* dib = q.p + 22;
    size_t head = 0, size = 0;
    int64_t w = 0, h = 0;
    if (!dib_layout(dib, q.n - 22, usage, head, size, w, h)) return;
    // The header and table at an aligned address, with room for the one colour
    // BITMAPINFO names; the bits exactly as long as the header asks.
    std::vector<uint8_t> info(dib, dib + head);
    info.resize(std::max(info.size(), sizeof(BITMAPINFO)), 0);
    std::vector<uint8_t> bits(dib + head, dib + head + size);
    StretchDIBits(pl.dc, q.w(10), q.w(9), q.w(8), q.w(7), q.w(6), q.w(5), q.w(4), q.w(3),
                  bits.empty() ? nullptr : bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()), usage,
                  q.u32(0));
}

void play_record(Player& pl, uint16_t function, const Params& q) {
    HDC dc = pl.dc;
    switch (function) {
        case kMetaSaveDc:
            if (SaveDC(dc)) ++pl.depth;
            break;
        case kMetaRestoreDc: {
            if (!q.has(1)) break;
            int level = q.w(0);
            // Only the metafile's own states: relative, or counted from where play began.
            int back = level < 0 ? -level : pl.depth - (level - 1);
            if (level == 0 || back < 1 || back > pl.depth) break;
            if (RestoreDC(dc, pl.base + pl.depth - back + 1)) pl.depth -= back;
            break;
        }
        case kMetaSetBkMode: if (q.has(1)) SetBkMode(dc, q.u(0)); break;
        case kMetaSetMapMode: if (q.has(1)) SetMapMode(dc, q.u(0)); break;
        case kMetaSetRop2: if (q.has(1)) SetROP2(dc, q.u(0)); break;
        case kMetaSetPolyFillMode: if (q.has(1)) SetPolyFillMode(dc, q.u(0)); break;
        case kMetaSetStretchBltMode: if (q.has(1)) SetStretchBltMode(dc, q.u(0)); break;
        case kMetaSetTextAlign: if (q.has(1)) SetTextAlign(dc, q.u(0)); break;
        case kMetaSetBkColor: if (q.has(2)) SetBkColor(dc, q.u32(0)); break;
        case kMetaSetTextColor: if (q.has(2)) SetTextColor(dc, q.u32(0)); break;
        case kMetaSetWindowOrg: if (q.has(2)) SetWindowOrgEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaSetWindowExt: if (q.has(2)) SetWindowExtEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaSetViewportOrg: if (q.has(2)) SetViewportOrgEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaSetViewportExt: if (q.has(2)) SetViewportExtEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaOffsetWindowOrg: if (q.has(2)) OffsetWindowOrgEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaOffsetViewportOrg: if (q.has(2)) OffsetViewportOrgEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaMoveTo: if (q.has(2)) MoveToEx(dc, q.w(1), q.w(0), nullptr); break;
        case kMetaLineTo: if (q.has(2)) LineTo(dc, q.w(1), q.w(0)); break;
        case kMetaIntersectClipRect: if (q.has(4)) IntersectClipRect(dc, q.w(3), q.w(2), q.w(1), q.w(0)); break;
        case kMetaExcludeClipRect: if (q.has(4)) ExcludeClipRect(dc, q.w(3), q.w(2), q.w(1), q.w(0)); break;
        case kMetaRectangle: if (q.has(4)) Rectangle(dc, q.w(3), q.w(2), q.w(1), q.w(0)); break;
        case kMetaEllipse: if (q.has(4)) Ellipse(dc, q.w(3), q.w(2), q.w(1), q.w(0)); break;
        case kMetaArc:
            if (q.has(8)) Arc(dc, q.w(7), q.w(6), q.w(5), q.w(4), q.w(3), q.w(2), q.w(1), q.w(0));
            break;
        case kMetaSetPixel: if (q.has(4)) SetPixelV(dc, q.w(3), q.w(2), q.u32(0)); break;
        case kMetaPatBlt: if (q.has(6)) PatBlt(dc, q.w(5), q.w(4), q.w(3), q.w(2), q.u32(0)); break;
        case kMetaPolyline:
        case kMetaPolygon: play_points(pl, function, q); break;
        case kMetaTextOut: {
            if (!q.has(1) || q.w(0) < 0) break;
            size_t length = static_cast<size_t>(q.w(0)), padded = length + (length & 1);
            if (q.n < 2 + padded + 4) break;
            TextOutA(dc, gets16(q.p + 2 + padded + 2), gets16(q.p + 2 + padded),
                     reinterpret_cast<const char*>(q.p + 2), static_cast<int>(length));
            break;
        }
        case kMetaExtTextOut: play_ext_text(pl, q); break;
        case kMetaStretchDib: play_stretch_dib(pl, q); break;
        case kMetaCreatePenIndirect: {
            if (!q.has(5)) break;
            LOGPEN lp{q.u(0), POINT{q.w(1), 0}, q.u32(3)};
            pl.create(HGDIOBJ(CreatePenIndirect(&lp)));
            break;
        }
        case kMetaCreateBrushIndirect: {
            if (!q.has(4)) break;
            LOGBRUSH lb{q.u(0), q.u32(1), q.u(3)};
            pl.create(HGDIOBJ(CreateBrushIndirect(&lb)));
            break;
        }
        case kMetaCreateFontIndirect: {
            if (!q.has(9)) break;
            LOGFONTA lf{};
            lf.lfHeight = q.w(0);
            lf.lfWidth = q.w(1);
            lf.lfEscapement = q.w(2);
            lf.lfOrientation = q.w(3);
            lf.lfWeight = q.w(4);
            const uint8_t* b = q.p + 10;
            lf.lfItalic = b[0];
            lf.lfUnderline = b[1];
            lf.lfStrikeOut = b[2];
            lf.lfCharSet = b[3];
            lf.lfOutPrecision = b[4];
            lf.lfClipPrecision = b[5];
            lf.lfQuality = b[6];
            lf.lfPitchAndFamily = b[7];
            // The face name may be shorter than its slot; it ends at a zero or the record.
            size_t room = std::min<size_t>(q.n - 18, LF_FACESIZE - 1);
            for (size_t i = 0; i < room && q.p[18 + i]; ++i) lf.lfFaceName[i] = static_cast<CHAR>(q.p[18 + i]);
            pl.create(HGDIOBJ(CreateFontIndirectA(&lf)));
            break;
        }
        case kMetaSelectObject:
            if (q.has(1))
                if (HGDIOBJ o = pl.at(q.u(0))) SelectObject(dc, o);
            break;
        case kMetaDeleteObject:
            if (q.has(1) && q.u(0) < pl.used.size() && pl.used[q.u(0)]) {
                if (pl.table[q.u(0)]) DeleteObject(pl.table[q.u(0)]);
                pl.used[q.u(0)] = false;
                pl.table[q.u(0)] = HGDIOBJ();
            }
            break;
        default: break;  // not one this player draws: skipped
    }
}

bool meta_play(HDC dc, const uint8_t* p, size_t n) {
    if (n >= kPlaceableBytes && get32(p) == kPlaceableKey) {
        p += kPlaceableBytes;
        n -= kPlaceableBytes;
    }
    if (!header_ok(p, n)) return false;
    Player pl;
    pl.dc = dc;
    pl.base = SaveDC(dc);
    if (pl.base == 0) return false;
    bool ok = true;
    size_t pos = kHeaderBytes;
    while (pos < n) {
        if (n - pos < 6) {
            ok = false;
            break;
        }
        uint32_t words = get32(p + pos);
        uint16_t function = get16(p + pos + 4);
        if (words < 3 || words > (n - pos) / 2) {
            ok = false;
            break;
        }
        if (function == kMetaEof) break;
        play_record(pl, function, Params{p + pos + 6, static_cast<size_t>(words) * 2 - 6});
        pos += static_cast<size_t>(words) * 2;
    }
    RestoreDC(dc, pl.base);
    for (size_t i = 0; i < pl.used.size(); ++i)
        if (pl.used[i] && pl.table[i]) DeleteObject(pl.table[i]);
    return ok;
}

}  // namespace

}  // namespace kr::gdi

using namespace kr::gdi;

HDC CreateMetaFileA(LPCSTR file) {
    if (file != nullptr) return HDC();  // metafiles are made in memory; their bytes are written by the caller
    MetaRecorder* m = new MetaRecorder;
    Dc* dc = new Dc;
    dc->meta = m;
    dc->surf = &m->area;
    HDC h = dc_new(dc);  // frees the DC when there is no handle for it
    if (!h) delete m;
    return h;
}

HMETAFILE CloseMetaFile(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->meta == nullptr) return HMETAFILE();
    MetaRecorder* m = dc->meta;
    dc->meta = nullptr;
    DeleteDC(h);
    if (m->failed) {
        delete m;
        return HMETAFILE();
    }
    size_t at = begin_record(*m, kMetaEof);
    end_record(*m, at);
    std::vector<uint8_t> bytes;
    bytes.reserve(kHeaderBytes + m->records.size());
    put16(bytes, 1);  // in memory
    put16(bytes, kHeaderWords);
    put16(bytes, kVersion);
    put32(bytes, static_cast<uint32_t>((kHeaderBytes + m->records.size()) / 2));
    put16(bytes, static_cast<uint32_t>(m->objects_high));
    put32(bytes, m->max_record);
    put16(bytes, 0);
    bytes.insert(bytes.end(), m->records.begin(), m->records.end());
    delete m;
    return metafile_new(std::move(bytes));
}

BOOL DeleteMetaFile(HMETAFILE h) {
    Metafile* mf = metafile_of(h);
    if (mf == nullptr) return FALSE;
    kr::handle_free(h.v, HandleKind::Metafile);
    delete mf;
    return TRUE;
}

UINT GetMetaFileBitsEx(HMETAFILE h, UINT size, LPVOID out) {
    Metafile* mf = metafile_of(h);
    if (mf == nullptr) return 0;
    UINT total = static_cast<UINT>(mf->bytes.size());
    if (out == nullptr) return total;
    if (size < total) return 0;
    std::memcpy(out, mf->bytes.data(), total);
    return total;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bits) {
    if (bits == nullptr || !header_ok(bits, size)) return HMETAFILE();
    return metafile_new(std::vector<uint8_t>(bits, bits + size));
}

BOOL PlayMetaFile(HDC dc, HMETAFILE h) {
    Metafile* mf = metafile_of(h);
    if (mf == nullptr || dc_of(dc) == nullptr) return FALSE;
    return meta_play(dc, mf->bytes.data(), mf->bytes.size()) ? TRUE : FALSE;
}
