// Palettes and the colours a device can show.
//
// True colour shows every RGB value. A palette display shows 256 colours through the
// system palette: 20 reserved entries (the first and last ten) and 236 that realized
// logical palettes fill; a plain RGB colour maps to the nearest reserved colour, a
// PALETTERGB colour to the nearest entry of the selected palette, and PALETTEINDEX(i) to
// entry i of the selected palette, as realized. A 16-colour display shows the 16 fixed
// colours. Pixels keep the RGB value they were drawn with: realizing another palette
// later does not recolour what is already on the screen.
#include "gdi_internal.h"

namespace kr::gdi {
namespace {

// Free slots run from kFirstFree up to but not including kEndFree: 246 - 10 = 236. The slots on
// either side hold the reserved colours, and realizing a palette leaves them untouched.
constexpr uint32_t kFirstFree = 10;
constexpr uint32_t kEndFree = 246;

constexpr PALETTEENTRY kSixteen[16] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0}, {0, 0, 128, 0},   {128, 0, 128, 0},
    {0, 128, 128, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},   {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

// The one system palette that all DCs share. A slot counts only while its used flag is set; the
// searches skip the others, whatever colour they still hold.
struct SystemPalette {
    PALETTEENTRY entries[256];
    bool used[256];
};


SystemPalette& system_palette() {
    static SystemPalette sp = [] {
        SystemPalette s{};
        return s;
    }();
    static bool ready = false;
    if (!ready) {
        // Set before the reset, because system_palette_reset calls back into this function; set
        // afterwards, the two would recurse without end.
        ready = true;
        system_palette_reset();
    }
    return sp;
}

// Packs as 0x00RRGGBB with red high, so {255, 0, 0} gives 0xFF0000. A COLORREF has red in its low
// byte and must go through pixel_of before the two are compared.
uint32_t entry_pixel(const PALETTEENTRY& e) {
    return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
}

// Squared RGB distance, enough for ranking without a root. Widening the left operand to int64_t
// keeps each difference signed; in uint32_t, 0 - 255 would wrap.
int64_t distance(uint32_t a, uint32_t b) {
    int64_t dr = static_cast<int64_t>((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
    int64_t dg = static_cast<int64_t>((a >> 8) & 0xFF) - ((b >> 8) & 0xFF);
    int64_t db = static_cast<int64_t>(a & 0xFF) - (b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// With reserved_only the 236 free slots are passed over, so a plain RGB colour does not depend on
// which palette is realized. On a tie the lowest index wins, since only a strictly smaller
// distance replaces the best.
uint32_t nearest_system_index(uint32_t px, bool reserved_only) {
    SystemPalette& sp = system_palette();
    uint32_t best = 0;
    int64_t best_d = -1;
    for (uint32_t i = 0; i < 256; ++i) {
        if (!sp.used[i]) continue;
        if (reserved_only && i >= kFirstFree && i < kEndFree) continue;
        int64_t d = distance(px, entry_pixel(sp.entries[i]));
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

uint32_t black_or_white(uint32_t px) {
    uint32_t sum = ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF);
    // 384 is 3 * 128, so grey 128,128,128 turns white while 127,128,128, with sum 383, turns
    // black.
    return sum >= 384 ? 0xFFFFFF : 0;
}

Palette* dc_palette(const Dc& dc) {
    Palette* p = object<Palette>(dc.s.palette);
    return p ? p : default_palette_object();
}

// The colour an entry of a logical palette shows on a palette display.
uint32_t shown_entry(const Palette& pal, uint32_t index) {
    SystemPalette& sp = system_palette();
    // to_system can be trusted only while no reset, realization or entry change has happened since
    // this palette was realized. Otherwise the entry's own colour is matched against the whole
    // system palette.
    if (pal.realized_generation == g_colour_generation && index < pal.to_system.size())
        return entry_pixel(sp.entries[pal.to_system[index]]);
    return entry_pixel(sp.entries[nearest_system_index(palette_entry_pixel(pal, index), false)]);
}

}  // namespace

// Counts changes to palette colours. A palette stores the value at its realization, and a
// differing value marks its to_system map as stale.
uint32_t g_colour_generation = 1;
void colour_generation_bump() { ++g_colour_generation; }

void system_palette_reset() {
    SystemPalette& sp = system_palette();
    const PALETTEENTRY* r = reserved_colours();
    for (uint32_t i = 0; i < 256; ++i) {
        sp.entries[i] = PALETTEENTRY{0, 0, 0, 0};
        sp.used[i] = false;
    }
    for (uint32_t i = 0; i < 10; ++i) {
        sp.entries[i] = r[i];
        // The second half of the reserved list goes to the top of the table: r[10] to slot 246,
        // r[19] to slot 255.
        sp.entries[kEndFree + i] = r[10 + i];
        sp.used[i] = sp.used[kEndFree + i] = true;
    }
    colour_generation_bump();
}

// An index past the end falls back to entry 0, and an empty palette gives black.
uint32_t palette_entry_pixel(const Palette& palette, uint32_t index) {
    if (index >= palette.entries.size()) index = 0;
    return palette.entries.empty() ? 0 : entry_pixel(palette.entries[index]);
}

// Returns 0 when count is 0 without reading entries, so callers must check the index against the
// size before using it. The first of equal matches wins.
uint32_t nearest_entry(const PALETTEENTRY* entries, uint32_t count, uint32_t px) {
    uint32_t best = 0;
    int64_t best_d = -1;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t d = distance(px, entry_pixel(entries[i]));
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Unlike a plain RGB colour in resolve_colour, a pixel here may also match the slots filled by a
// realized palette.
uint32_t nearest_display_pixel(uint32_t px) {
    switch (screen_format()) {
        case ScreenFormat::TrueColour: return px & 0xFFFFFF;
        case ScreenFormat::Palette256: return entry_pixel(system_palette().entries[nearest_system_index(px, false)]);
        case ScreenFormat::Colours16: return entry_pixel(kSixteen[nearest_entry(kSixteen, 16, px)]);
    }
    return px;
}

const PALETTEENTRY* sixteen_colours() { return kSixteen; }

uint32_t device_pixel(const Surface& target, uint32_t px) {
    if (target.mono) return black_or_white(px);
    return nearest_display_pixel(px);
}

// The top byte of the COLORREF picks the case: 1 is a palette index in the low 16 bits, 2 is an
// RGB matched to the palette, and the rest are plain RGB. For example, 0x01000005 takes entry 5 of
// the selected palette.
uint32_t resolve_colour(const Dc& dc, COLORREF colour) {
    uint32_t type = colour >> 24;
    ScreenFormat f = screen_format();
    uint32_t px;
    if (type == 1 || type == 2) {
        const Palette* pal = dc_palette(dc);
        uint32_t index = type == 1 ? (colour & 0xFFFF)
                                   : nearest_entry(pal->entries.data(), static_cast<uint32_t>(pal->entries.size()),
                                                   pixel_of(colour & 0xFFFFFF));
        if (index >= pal->entries.size()) index = 0;
        // Off a 256-colour display a PALETTERGB colour keeps its own RGB, and the index found
        // above goes unused.
        if (type == 2 && f != ScreenFormat::Palette256)
            px = pixel_of(colour & 0xFFFFFF);
        else
            px = f == ScreenFormat::Palette256 ? shown_entry(*pal, index) : palette_entry_pixel(*pal, index);
    } else {
        px = pixel_of(colour & 0xFFFFFF);
        if (f == ScreenFormat::Palette256)
            px = entry_pixel(system_palette().entries[nearest_system_index(px, true)]);
    }
    // A monochrome surface decides before the 16-colour step, so the threshold sees the colour
    // before it is rounded to the fixed sixteen.
    if (dc.surf->mono) return black_or_white(px);
    if (f == ScreenFormat::Colours16) px = entry_pixel(kSixteen[nearest_entry(kSixteen, 16, px)]);
    return px;
}

}  // namespace kr::gdi

using namespace kr::gdi;

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (lp == nullptr || lp->palVersion != 0x300 || lp->palNumEntries == 0) return HPALETTE();
    Palette* p = new Palette;
    p->kind = HandleKind::Palette;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    uint32_t h = object_new(p);
    // The handle owns the palette once object_new succeeds; on 0 it still belongs to this function
    // and is freed here.
    if (h == 0) delete p;
    return HPALETTE(h);
}

HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL) {
    Dc* dc = dc_of(h);
    Palette* p = object<Palette>(palette);
    if (dc == nullptr || p == nullptr || p->delete_pending) return HPALETTE();
    HPALETTE old = dc->s.palette;
    // The new palette is held before the old one is released, so selecting the same palette again
    // does not give up its hold in between.
    object_hold(palette.v);
    dc->s.palette = palette;
    object_release(old.v);
    dc_update_colours(*dc);
    return old;
}

// Returns how many free slots were filled. Entries that match an existing slot, are explicit, or
// come after the slots run out are not counted.
UINT RealizePalette(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return GDI_ERROR;
    Palette* pal = object<Palette>(dc->s.palette);
    if (pal == nullptr || pal->stock) return 0;
    if (kr::screen_format() != kr::ScreenFormat::Palette256) return static_cast<UINT>(pal->entries.size());
    // Realized in the foreground: the palette takes over the free system entries.
    SystemPalette& sp = system_palette();
    // Drops the previous palette's claim on the free slots, so its leftover colours cannot be
    // matched below.
    for (uint32_t i = kFirstFree; i < kEndFree; ++i) sp.used[i] = false;
    uint32_t next = kFirstFree;
    UINT placed = 0;
    pal->to_system.assign(pal->entries.size(), 0);
    for (size_t i = 0; i < pal->entries.size(); ++i) {
        const PALETTEENTRY& e = pal->entries[i];
        uint32_t px = entry_pixel(e);
        // An explicit entry names a system slot instead of a colour: peRed 5 with peGreen 0 maps
        // to slot 5 and uses no free slot.
        if (e.peFlags & PC_EXPLICIT) {
            pal->to_system[i] = static_cast<uint8_t>(e.peRed | (e.peGreen << 8));
            continue;
        }
        bool found = false;
        // Equal colours share a slot. If two plain entries hold the same new colour, the first may
        // take slot 10 and the second then finds it there, so placed rises by one. Entries flagged
        // PC_RESERVED or PC_NOCOLLAPSE skip the search and take a slot of their own while one is
        // free.
        if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
            for (uint32_t s = 0; s < 256 && !found; ++s)
                if (sp.used[s] && entry_pixel(sp.entries[s]) == px) {
                    pal->to_system[i] = static_cast<uint8_t>(s);
                    found = true;
                }
        }
        if (found) continue;
        if (next < kEndFree) {
            sp.entries[next] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
            sp.used[next] = true;
            pal->to_system[i] = static_cast<uint8_t>(next++);
            ++placed;
        } else {
            pal->to_system[i] = static_cast<uint8_t>(nearest_system_index(px, false));
        }
    }
    // The bump makes every other palette's map stale; recording the number after it keeps this one
    // current.
    colour_generation_bump();
    pal->realized_generation = colour_generation();
    return placed;
}

COLORREF GetNearestColor(HDC h, COLORREF colour) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return CLR_INVALID;
    return kr::colorref_of(resolve_colour(*dc, colour));
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    Palette* p = object<Palette>(palette);
    if (p == nullptr) return CLR_INVALID;
    // A PALETTEINDEX colour already names an entry, so it is returned as it is, or as 0 when out
    // of range.
    if ((colour >> 24) == 1) return (colour & 0xFFFF) < p->entries.size() ? (colour & 0xFFFF) : 0;
    return nearest_entry(p->entries.data(), static_cast<uint32_t>(p->entries.size()), kr::pixel_of(colour & 0xFFFFFF));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY out) {
    Palette* p = object<Palette>(palette);
    if (p == nullptr) return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (out == nullptr) return n;
    if (start >= n) return 0;
    // Comparing with n - start avoids overflow in start + count, and the check above keeps the
    // subtraction from wrapping. With n 16, start 10 and count 20, 6 entries are copied.
    if (count > n - start) count = n - start;
    for (UINT i = 0; i < count; ++i) out[i] = p->entries[start + i];
    return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    Palette* p = object<Palette>(palette);
    if (p == nullptr || p->stock || entries == nullptr) return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (start >= n) return 0;
    if (count > n - start) count = n - start;
    for (UINT i = 0; i < count; ++i) p->entries[start + i] = entries[i];
    // Maps made before the edit no longer count; colours are matched by nearest system entry until
    // the palette is realized again.
    colour_generation_bump();
    return count;
}

// Gives 0 unless the display is a 256-colour one. A null out asks for the table size.
UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, LPPALETTEENTRY out) {
    if (dc_of(h) == nullptr || kr::screen_format() != kr::ScreenFormat::Palette256) return 0;
    if (out == nullptr) return 256;
    if (start >= 256) return 0;
    if (count > 256 - start) count = 256 - start;
    SystemPalette& sp = system_palette();
    for (UINT i = 0; i < count; ++i) out[i] = sp.entries[start + i];
    return count;
}
