// TrueType (outline) text objects: the stored record, the layout with the program's
// screen and settings, drawing in the views, conversion to stroke text and the text
// formats of a stored text.
#include "text/truetype.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "api/api_create.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/settings_record.h"
#include "display/gdi_layer.h"
#include "display/primitives_internal.h"
#include "display/transient_draw.h"
#include "display/view_map.h"
#include "fonts/stroke_font.h"
#include "geometry/geo2d.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/symbol_masters.h"
#include "store/objid.h"
#include "text/rtf.h"
#include "text/text_settings.h"
#include "text/ttext_kept.h"
#include "text/ttext_layout.h"

namespace {

// Builds, stores, measures, draws and converts TrueType texts, whose record is a fixed head
// followed by rich text. Creation lays a definition out, writes plain text as rich text and places
// an instance of the stored record. Drawing, conversion to stroke text and the listing of placed
// runs share one path: a DrawState holds corner, scale and rotation, and the layout hands each
// line to a line function that steps the state downwards, so lines must come top to bottom.
// ProgramEnv supplies the screen and start format. The override here, when above 0, replaces the
// settings' scale where a layout is given none of its own.
double g_scale_override = 0.0;

// Record fields are little-endian and read byte by byte, so they need no alignment. The cast
// restores the sign: FF FF reads as -1.
int16_t rd16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, because a top byte of 80 hex or more would
// otherwise shift into the sign bit of an int.
int32_t rd32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
// Keeps the low 16 bits of the value; higher ones are dropped.
void wr16(uint8_t* p, int32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}
void wr32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// World units for one inch of paper. Without settings the answer is 0, which ttext_measure_string
// tests for before it divides.
double settings_units_per_inch() {
    if (cur_settings == nullptr) return 0.0;
    return static_cast<double>(ctx_points_per_unit()) * ctx_paper_scale();
}

// Polled during a layout through env.abort; 1 means the user wants to stop. Functions that must
// run to their end set env.abort to null.
int32_t poll_abort(void*) { return KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES ? 1 : 0; }

// Where a reading starts: the drawing's TrueType settings.
rtf_start_format program_start() {
    rtf_start_format start{};
    KRO_TRUETYPE_INFO info{};
    KroGetTrueTypeInfo(&info);
    // The line width goes from inches to twips, 1440 to the inch, so 6.5 becomes 9360. The clamp
    // turns a negative width into 0 and keeps a huge one within what an int32_t can hold.
    start.line_width = static_cast<int32_t>(std::clamp(info.linewidth * 1440.0, 0.0, 2.0e9));
    start.line_spacing = info.linespacing;
    start.alignment = info.linejus;
    // Rich text counts sizes in half-points: 12 points become 24. A size of zero or less also
    // gives 24.
    start.size = info.fontsize > 0 ? info.fontsize * 2 : 24;
    std::memcpy(start.face, info.fontname, sizeof start.face);
    start.face[sizeof start.face - 1] = '\0';
    if (start.face[0] == '\0') std::strcpy(start.face, "Arial");
    return start;
}

// The screen's resolution, as a layout measures with it. A screen device context is kept
// for it: a redraw asks for every text, and making one each time cost more than a kept
// text's drawing.
void screen_resolution(int32_t* logpixelsx, int32_t* logpixelsy) {
    // Only the device context is kept between calls; the resolution is asked for each time. Both
    // answers are at least 1, since ttext_draw divides by the vertical one.
    static const HDC screen = GetDC(HWND());
    *logpixelsx = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
    *logpixelsy = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
}

// A layout environment of the running program: the screen's device context and
// resolution, the drawing's TrueType settings as the start format.
struct ProgramEnv {
    // Owned by this object: taken in the constructor and released in the destructor. Copying is
    // deleted because two copies would release the same context. It must outlive each layout that
    // measures with env.dc.
    HDC dc;
    ttext_env env{};
    explicit ProgramEnv(double units_per_inch = 0.0) : dc(GetDC(HWND())) {
        env.dc = dc;
        env.logpixelsx = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        env.logpixelsy = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
        // The first positive value wins: the caller's own, then the override, then the settings.
        // ttext_draw passes the scale stored in the record, so the override does not touch a text
        // that has one.
        env.units_per_inch = units_per_inch > 0    ? units_per_inch
                             : g_scale_override > 0 ? g_scale_override
                                                    : settings_units_per_inch();
        env.start = program_start();
        env.abort = poll_abort;
    }
    ~ProgramEnv() { ReleaseDC(HWND(), dc); }
    ProgramEnv(const ProgramEnv&) = delete;
    ProgramEnv& operator=(const ProgramEnv&) = delete;
};

// The text of a definition or an information buffer: its block, or the inline string.
template <typename T>
std::string defn_text(const T& d) {
    // A nonzero handle takes precedence over the inline string. The block is only read here and
    // stays with its owner, so a caller that got it from KroObjInfo frees it after this call. Both
    // branches bound the length, so a missing terminator does no harm.
    if (d.strhdl != 0) {
        HGLOBAL h(static_cast<uint32_t>(d.strhdl));
        const char* p = static_cast<const char*>(GlobalLock(h));
        if (p == nullptr) return {};
        std::string s(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
        return s;
    }
    return std::string(d.string, strnlen(d.string, sizeof d.string));
}

// The extra byte, zeroed by the allocation, ends the string. The block belongs to the caller; a
// null handle means that the allocation failed.
HGLOBAL block_of(const std::string& s) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, s.size() + 1);
    if (!h) return h;
    if (void* p = GlobalLock(h); p != nullptr) {
        std::memcpy(p, s.data(), s.size());
        GlobalUnlock(h);
    }
    return h;
}

// ---- Drawing ------------------------------------------------------------------------------

struct DrawState {
    double at[2]{};          // world, the first line's top-left corner
    double scale_x = 1, scale_y = 1;
    double c = 1, s = 0;     // of the rotation
    int32_t escapement = 0;  // tenths of a degree
    double world_per_pixel = 0;  // of the layout's pixels
    double width = 0;        // the stored width, world units
    double down = 0;         // world units below the first line's top, unscaled by rotation
    // Multiplying a run's size by this gives its height in pixels of the current view. ttext_draw
    // works it out anew for each view.
    double factor = 0;       // view pixels per half-point
    int16_t colour = 0;
    COLORREF rgb = 0;
    bool output = false;
    // On screen, a run of this height or less is replaced by a plain line.
    int16_t pixel_height = 0;
    bool stroke = false;
};

// Steps the state past a line: the line's offset along the text for its alignment, and
// (in `down`) the depth of its baseline below the first line's top.
double line_start(DrawState& d, const ttext_line& line, double* down) {
    // The ascent is added before the baseline is handed out and the descent after it. With ascent
    // 12, descent 4 and one world unit to the pixel, the first two baselines lie at 12 and 28.
    d.down += line.ascent * d.world_per_pixel * d.scale_y;
    const double line_world = line.width * d.world_per_pixel * d.scale_x;
    double along = 0;
    // Alignment 1 moves the line by all the room left over and 2 by half of it. At scale 1, a line
    // of 60 in a width of 100 starts at 40 or at 20; other alignments start at 0.
    if (line.alignment == 1) along = d.width * d.scale_x - line_world;
    if (line.alignment == 2) along = (d.width * d.scale_x - line_world) / 2;
    *down = d.down;
    d.down += line.descent * d.world_per_pixel * d.scale_y;
    return along;
}

// World y grows upwards, so going down the text subtracts. At rotation 0 a depth of 10 lowers y by
// 10; at 90 degrees the same depth moves x by +10 instead.
POINT world_point(const DrawState& d, double along, double down) {
    const double x = d.at[0] + along * d.c + down * d.s;
    const double y = d.at[1] + along * d.s - down * d.c;
    int32_t sx = 0, sy = 0;
    world_to_screen(geo_round(x), geo_round(y), &sx, &sy);
    return POINT{sx, sy};
}

// The targets of the current view: what the drawing layer's routing gives a primitive.
int32_t draw_line(void* context, const ttext_line& line) {
    DrawState& d = *static_cast<DrawState*>(context);
    double down = 0;
    // This has to come before the early return below: a line that is skipped must still add its
    // height, or the lines after it would move up.
    const double along = line_start(d, line, &down);
    const POINT start = world_point(d, along, down);
    if (start.x < -31999 || start.x > 31999 || start.y < -31999 || start.y > 31999) return kRtfOk;
    HDC dcs[2];
    const int n = gdi_text_targets(dcs);
    int32_t kept_align[2]{};
    POINT kept_pos[2]{};
    for (int i = 0; i < n; ++i) {
        // TA_UPDATECP makes TextOutA start at the current position and move it past the text, so
        // each run follows the last, also when rotated. The baseline alignment lets runs of
        // different sizes sit on one line. The old alignment and position are put back at the end.
        kept_align[i] = static_cast<int32_t>(SetTextAlign(dcs[i], TA_BASELINE | TA_UPDATECP));
        MoveToEx(dcs[i], start.x, start.y, &kept_pos[i]);
    }
    for (int r = 0; r < line.count; ++r) {
        const ttext_run& run = line.runs[r];
        // The absolute value is needed because a mirrored text has a negative scale, and so a
        // negative factor.
        const double c = std::fabs(run.size * d.factor);
        // Output is exempt, so printed text keeps its letters at any size. The break ends the
        // whole line, because the stroke drawn here covers its full width.
        if (!d.output && c <= d.pixel_height) {
            // Too small to read: one line along the text's width stands for it.
            const POINT end = world_point(d, along + d.width * d.scale_x, d.down);
            gdi_line_pen(d.colour, 0, 0);
            gdi_line(start.x, start.y, end.x, end.y);
            break;
        }
        // Leaves the loop rather than the function, so that the device contexts still get their
        // alignment and position back.
        if (c <= 0 || c > 16384) break;
        const int32_t height = static_cast<int32_t>(c);
        // A negative height asks GDI for the em height instead of the cell height. It is held at 1
        // or more, since 0 would select a default size.
        HFONT font = ttext_run_font(run, -std::max(1, height), d.escapement);
        // With unequal scales the font needs its own width. The natural average width is measured
        // first and then stretched by the ratio: 7 pixels at scales 2 and 1 become 14. The
        // measuring font is deselected before it is deleted, as GDI requires.
        if (std::fabs(d.scale_x - d.scale_y) > 0.01 && n > 0) {
            HGDIOBJ was = SelectObject(dcs[0], font);
            TEXTMETRICA tm{};
            GetTextMetricsA(dcs[0], &tm);
            SelectObject(dcs[0], was);
            DeleteObject(font);
            const int32_t w = std::max<int32_t>(1, static_cast<int32_t>(tm.tmAveCharWidth * d.scale_x / d.scale_y));
            font = CreateFontA(-std::max(1, height), w, d.escapement, d.escapement, run.bold ? FW_BOLD : FW_NORMAL,
                               run.italic, run.underline, run.strike, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                               DRAFT_QUALITY, static_cast<DWORD>((run.family & 0xF0) | 4), run.face);
        }
        for (int i = 0; i < n; ++i) {
            HGDIOBJ was = SelectObject(dcs[i], font);
            const COLORREF kept = SetTextColor(dcs[i], d.rgb);
            const int mode = SetBkMode(dcs[i], TRANSPARENT);
            // The coordinates are ignored under TA_UPDATECP; the text starts where the previous
            // run ended.
            TextOutA(dcs[i], 0, 0, run.text, run.length);
            SetBkMode(dcs[i], mode);
            SetTextColor(dcs[i], kept);
            SelectObject(dcs[i], was);
        }
        // Each target has its former font back by now, so the run's font is free to be deleted.
        DeleteObject(font);
    }
    for (int i = 0; i < n; ++i) {
        SetTextAlign(dcs[i], static_cast<UINT>(kept_align[i]));
        MoveToEx(dcs[i], kept_pos[i].x, kept_pos[i].y, nullptr);
    }
    return kRtfOk;
}

// The same line as stroke text (the program setting TrueTypeAsCadText): run after run
// at the line's start, each advancing by its extent.
int32_t draw_line_stroke(void* context, const ttext_line& line) {
    DrawState& d = *static_cast<DrawState*>(context);
    double down = 0;
    double along = line_start(d, line, &down);
    for (int r = 0; r < line.count; ++r) {
        const ttext_run& run = line.runs[r];
        char text[kTtextRunText + 1];
        // A run's text has no terminator, and the stroke functions take a C string. The buffer
        // relies on a run holding at most kTtextRunText characters.
        std::memcpy(text, run.text, static_cast<size_t>(run.length));
        text[run.length] = '\0';
        int32_t size = 0;
        // Half-points to whole points, dropping a half: 23 becomes 11.
        int16_t stored = static_cast<int16_t>(run.size / 2);
        text_size_to_world(1, &size, &stored);
        size = static_cast<int32_t>(size * d.scale_y);
        // The width factor that makes the stroke letters about as wide as the run would be in its
        // own font.
        const double width = ttext_measure_string(text, run.face, static_cast<int16_t>(run.bold | run.italic << 1),
                                                  0, size, 0);
        // A run that cannot be set up ends this line, but the text goes on with the next one.
        if (stroke_text_setup(text, width, size, 0, 0, 0, d.escapement / 10.0, 0, 0) != 0) break;
        const double x = d.at[0] + along * d.c + down * d.s;
        const double y = d.at[1] + along * d.s - down * d.c;
        stroke_text_draw_glyphs(geo_round(x), geo_round(y), d.colour, 0);
        // The extent belongs to the text set up last, so it has to be read before the next run is
        // measured.
        along += stroke_text_extents();
    }
    return kRtfOk;
}

}  // namespace

namespace {

// A plain text drawn where a stored one of the same font and justification would be.
int16_t draw_transient(const KRO_DD_POINT* position, const char* text, const KRO_TRUETYPE_INFO* info,
                       int16_t colour) {
    // The whole definition is zeroed, so the position and rotation play no part in the build; they
    // are applied below when the text is placed and drawn.
    auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
    std::memset(d.get(), 0, sizeof *d);
    d->scale_x = d->scale_y = 1.0;
    d->hjus = info->hjus;
    d->vjus = info->vjus;
    d->texttype = KRO_TRUETYPE_TEXT;
    std::memcpy(d->fontname, info->fontname, sizeof d->fontname - 1);
    d->fontsize = info->fontsize;
    d->fontstyle = info->fontstyle;
    std::strncpy(d->string, text, sizeof d->string - 1);
    std::vector<uint8_t> record;
    // The build also lays the text out and leaves its size in the definition, which the
    // justification needs next.
    if (ttext_build_rtf(d.get(), record) != kRtfOk) return static_cast<int16_t>(KRO_ERROR);
    const double w = d->size.x, h = d->size.y;
    // Steps from the given point to the text's top-left corner, where drawing starts. For a text
    // 80 wide and 20 high, centred and bottom justified, the offset is -40 and +20.
    const double ox = info->hjus == KRO_RIGHT ? -w : info->hjus == KRO_CENTER ? -w / 2 : 0;
    const double oy = info->vjus == KRO_CENTER ? h / 2 : info->vjus == KRO_BOTTOM ? h : 0;
    const double a = info->rotation * M_PI / 180.0;
    // The offset turns with the text: at 90 degrees, -40 and +20 become -20 and -40.
    const double at[2] = {position->x + ox * std::cos(a) - oy * std::sin(a),
                          position->y + ox * std::sin(a) + oy * std::cos(a)};
    return ttext_draw(record.data(), static_cast<int32_t>(record.size()), at, 1.0, 1.0, info->rotation, colour) ==
                   kRtfOk
               ? static_cast<int16_t>(KRO_OK)
               : static_cast<int16_t>(KRO_ERROR);
}

// The template arguments spell out the signatures, so a changed parameter of ttext_create or
// draw_transient has to be changed here as well.
const question_fill<int32_t, KRO_TRUETYPE_DEFN*> create_fill(api_truetype_create, ttext_create);
const question_fill<int16_t, const KRO_DD_POINT*, const char*, const KRO_TRUETYPE_INFO*, int16_t> transient_fill(
    transient_truetype_draw, draw_transient);

}  // namespace

// Zero, a negative number or a NaN removes the override. It stays in force until the next call, so
// whoever sets it must also clear it.
void ttext_scale_override(double units_per_inch) { g_scale_override = units_per_inch > 0 ? units_per_inch : 0.0; }

double ttext_units_per_inch() { return g_scale_override > 0 ? g_scale_override : settings_units_per_inch(); }

// The abort poll stays on for this layout, so the user can stop a long one.
int32_t ttext_layout_program(KRO_TRUETYPE_DEFN* defn) {
    ProgramEnv p;
    return ttext_layout(defn, p.env);
}

int32_t ttext_build_rtf(KRO_TRUETYPE_DEFN* defn, std::vector<uint8_t>& record) {
    if (defn == nullptr) return kRtfNotAllowed;
    try {
        ProgramEnv p;
        // The layout comes first because it fills in the size that goes into the record's head,
        // and a text that cannot be laid out gets no record.
        if (int32_t rc = ttext_layout(defn, p.env); rc != kRtfOk) return rc;
        std::string rtf;
        const std::string text = defn_text(*defn);
        if (defn->texttype == KRO_TRUETYPE_TEXT) {
            if (int32_t rc = rtf_write(text.data(), text.size(), *defn, p.env, rtf); rc != kRtfOk) return rc;
            defn->texttype = KRO_TRUETYPE_RTF;
        } else {
            rtf = text;
        }
        // Bytes of the head that are not written below stay zero. The room for the text is
        // reserved now, so the later insert need not move the record.
        record.assign(kTtextHead, 0);
        record.reserve(kTtextHead + rtf.size());
        wr16(record.data(), kTtextSubtype);
        wr32(record.data() + kTtextWidth, defn->size.x);
        wr32(record.data() + kTtextHeight, defn->size.y);
        // The scale of this layout travels with the record. ttext_draw reads it back, so a later
        // change of the settings does not alter the size of the stored text.
        const double upi = p.env.units_per_inch;
        std::memcpy(record.data() + kTtextUnitsPerInch, &upi, 8);
        wr16(record.data() + kTtextHJus, defn->hjus);
        wr16(record.data() + kTtextVJus, defn->vjus);
        // Counts the rich text's bytes without a terminator; none is stored.
        wr32(record.data() + kTtextLength, static_cast<int32_t>(rtf.size()));
        record.insert(record.end(), rtf.begin(), rtf.end());
        return kRtfOk;
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code like other failures, so callers need no
        // handler of their own.
        return kRtfNoMemory;
    }
}

int32_t ttext_create(KRO_TRUETYPE_DEFN* defn) {
    if (defn == nullptr || cur_settings == nullptr || cur_krd == nullptr) return KRO_ERROR;
    // Left, right and centre are 0 to 2 and the vertical values 2 to 4; anything else is refused
    // before a record is built.
    if (defn->hjus < 0 || defn->hjus > 2 || defn->vjus < 2 || defn->vjus > 4) return KRO_ERROR;
    if (defn->texttype != KRO_TRUETYPE_RTF && defn->texttype != KRO_TRUETYPE_TEXT) return KRO_ERROR;
    // A zero scale would flatten the text to nothing. The finite tests are needed as well, because
    // a NaN passes the comparison with zero.
    if (defn->scale_x == 0.0 || defn->scale_y == 0.0 || !std::isfinite(defn->scale_x) ||
        !std::isfinite(defn->scale_y) || !std::isfinite(defn->rotation))
        return KRO_ERROR;
    std::vector<uint8_t> record;
    if (int32_t rc = ttext_build_rtf(defn, record); rc != kRtfOk) {
        ttext_format_error(rc);
        return KRO_ERROR;
    }
    // A text with nothing to show would be an object no one can see or pick.
    if (ttext_blank(ttext_plain_of_rtf(ttext_record_rtf(record.data(), static_cast<int32_t>(record.size())))))
        return KRO_ERROR;
    // The record holds text, size and justification but no place. Position, scales and rotation go
    // to the instance made next, and it is the instance's identifier that the caller gets.
    const object_id master =
        aux_create_object("CADAUX", record.data(), static_cast<int32_t>(record.size()), 0, 10);
    if (!objid_is_stored(master)) return KRO_ERROR;
    const object_id id = sym_insert_instance(master, defn->position.x, defn->position.y, defn->scale_x,
                                             defn->scale_y, defn->rotation, 0);
    if (!objid_is_stored(id)) return KRO_ERROR;
    return id;
}

// An empty string counts as blank too, since the search finds nothing in it.
bool ttext_blank(const std::string& plain) { return plain.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string ttext_record_rtf(const uint8_t* record, int32_t length) {
    // The length is tested before the subtype is read, so a short record is never read past its
    // end. A record of another subtype gives an empty string.
    if (record == nullptr || length < kTtextHead || rd16(record) != kTtextSubtype) return {};
    int32_t n = rd32(record + kTtextLength);
    // The stored length is not relied on beyond the bytes that are there: if it says 500 and only
    // 80 follow the head, 80 are read. A negative length is treated the same way.
    if (n < 0 || n > length - kTtextHead) n = length - kTtextHead;
    // A copy: the reader never works in the store's page, whose text has no end mark.
    const char* text = reinterpret_cast<const char*>(record + kTtextHead);
    return std::string(text, strnlen(text, static_cast<size_t>(n)));
}

int32_t ttext_draw(const uint8_t* record, int32_t length, const double at[2], double scale_x, double scale_y,
                   double rotation, int16_t colour, int32_t kept_as) {
    if (record == nullptr || cur_krd == nullptr || length < kTtextHead) return kRtfNotAllowed;
    double upi = 0;
    std::memcpy(&upi, record + kTtextUnitsPerInch, 8);
    // Written as a negated test so that a NaN fails it too; such a record is drawn at the
    // settings' scale.
    if (!(upi > 0) || !std::isfinite(upi)) upi = settings_units_per_inch();
    // The text's lines as kept with it, while it holds the rich text they came from; else
    // it is laid out here, and its lines kept for the next drawing.
    const ttext_kept* kept = nullptr;
    int32_t logpixelsx = 0, logpixelsy = 0;
    screen_resolution(&logpixelsx, &logpixelsy);
    if (kept_as != 0 && ttext_layouts_kept && rd16(record) == kTtextSubtype) {
        int32_t n = rd32(record + kTtextLength);
        if (n < 0 || n > length - kTtextHead) n = length - kTtextHead;
        const char* text = reinterpret_cast<const char*>(record + kTtextHead);
        // The lookup reads the record's bytes in place. The copy and the device context are made
        // only when no kept lines are found, which keeps an ordinary redraw cheap.
        kept = ttext_kept_find(kept_as, text, strnlen(text, static_cast<size_t>(n)), program_start(), logpixelsx,
                               logpixelsy);
    }
    std::string rtf;
    std::optional<ProgramEnv> p;
    if (kept == nullptr) {
        try {
            rtf = ttext_record_rtf(record, length);
        } catch (const std::bad_alloc&) {
            return kRtfNoMemory;
        }
        // The environment exists exactly when the lookup found nothing. The view loop below
        // depends on this when it lays the text out itself.
        p.emplace(upi);
        p->env.abort = nullptr;  // a redraw is not a layout the user waits for
        // This may still give null; the text is then laid out again for each view from the copied
        // rich text.
        if (kept_as != 0) kept = ttext_kept_make(kept_as, rtf.data(), rtf.size(), p->env);
    }
    DrawState d;
    d.at[0] = at[0];
    d.at[1] = at[1];
    d.scale_x = scale_x;
    d.scale_y = scale_y;
    d.c = std::cos(rotation * M_PI / 180.0);
    d.s = std::sin(rotation * M_PI / 180.0);
    // GDI takes angles in tenths of a degree: 22.5 becomes 225.
    d.escapement = static_cast<int32_t>(std::lround(rotation * 10.0));
    // With 9600 units to the inch and a screen of 96 pixels to the inch, one layout pixel is 100
    // world units.
    d.world_per_pixel = upi / logpixelsy;
    d.width = rd32(record + kTtextWidth);
    d.colour = colour;
    d.rgb = gdi_colour_value(cur_krd, colour);
    d.output = cur_krd->output_mode != 0;
    d.pixel_height = cur_settings != nullptr ? cur_settings->min_pixel_height : 0;
    d.stroke = app->truetype_as_cad_text != 0;
    const ttext_line_fn line = d.stroke ? draw_line_stroke : draw_line;
    int32_t result = kRtfOk;
    display::for_views(display::curves_in_all_views(), [&] {
        const krv* v = cur_krv;
        // After a failure the remaining views are passed over, and the first error is what the
        // caller gets.
        if (v == nullptr || v->minimised || result != kRtfOk) return;
        // Output uses the view's exact scale. The screen uses the whole-number scale, held at 1 or
        // more so that it can be divided by.
        const double view_scale = d.output ? v->scale : static_cast<double>(std::max(1, v->int_scale));
        if (!(view_scale > 0)) return;
        // There are 144 half-points to the inch. With 14400 units to the inch, a view scale of 100
        // and a text scale of 1 the factor is 1, so a 12 point run (24 half-points) is 24 pixels
        // high.
        d.factor = scale_y * upi / (view_scale * 144.0);
        // The line functions add to the depth, so each view has to start again at the first line.
        d.down = 0;
        if (kept != nullptr) {
            result = ttext_kept_replay(*kept, line, &d);
            return;
        }
        p->env.line = line;
        p->env.line_context = &d;
        result = ttext_layout_rtf(kRtfDraw, rtf.data(), rtf.size(), p->env, nullptr, nullptr);
    });
    return result;
}

int32_t ttext_from_rtf(const uint8_t* record, int32_t length, HGLOBAL* rtf_block, KRO_TRUETYPE_INFO* info) {
    // Cleared before anything can fail, so the caller never finds an old handle after an error.
    if (rtf_block != nullptr) *rtf_block = HGLOBAL();
    std::string rtf;
    try {
        rtf = ttext_record_rtf(record, length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (rtf.empty()) return 0;
    ProgramEnv p;
    p.env.abort = nullptr;
    rtf_first_format first{};
    // Nothing is drawn in this pass: it checks that the rich text can be laid out and picks up its
    // first format.
    const int32_t rc = ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), p.env, nullptr, &first);
    if (rc != kRtfOk) return 0;
    // When no format is found the caller's info stays as it was, and the call can still succeed.
    if (info != nullptr && first.found) {
        std::memset(info->fontname, 0, sizeof info->fontname);
        std::memcpy(info->fontname, first.face, sizeof info->fontname - 1);
        info->fontsize = first.points;
        info->fontstyle = first.style;
        // Twips back to inches, the reverse of program_start: 9360 gives 6.5.
        info->linewidth = first.paper_width / 1440.0;
        info->linejus = static_cast<int16_t>(first.alignment);
    }
    if (rtf_block != nullptr) {
        *rtf_block = block_of(rtf);
        if (!*rtf_block) return 0;
    }
    return 1;
}

// True means that the rich text could be laid out, even if no format was found in it; the info is
// then left alone. A null info makes this a plain check.
bool ttext_info_from_rtf(const std::string& rtf, KRO_TRUETYPE_INFO* info) {
    if (rtf.empty()) return false;
    ProgramEnv p;
    p.env.abort = nullptr;
    rtf_first_format first{};
    if (ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), p.env, nullptr, &first) != kRtfOk) return false;
    if (info != nullptr && first.found) {
        std::memset(info->fontname, 0, sizeof info->fontname);
        std::memcpy(info->fontname, first.face, sizeof info->fontname - 1);
        info->fontsize = first.points;
        info->fontstyle = first.style;
        info->linewidth = first.paper_width / 1440.0;
        info->linejus = static_cast<int16_t>(first.alignment);
    }
    return true;
}

std::string ttext_plain_of_rtf(const std::string& rtf) {
    std::string plain;
    // Only the resolution and the start format are taken from the environment; no layout is made.
    ProgramEnv p;
    rtf_read_env read{};
    read.logpixelsx = p.env.logpixelsx;
    read.start = p.env.start;
    read.plain = &plain;
    rtf_read(kRtfPlain, rtf.data(), rtf.size(), read);
    return plain;
}

// Only writes the rich text: unlike ttext_build_rtf it makes no layout and no record, and it
// leaves the definition unchanged.
int32_t ttext_write_rtf(const std::string& text, const KRO_TRUETYPE_DEFN& defn, std::string& out) {
    ProgramEnv p;
    p.env.abort = nullptr;
    try {
        return rtf_write(text.data(), text.size(), defn, p.env, out);
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
}

int32_t ttext_rtf_and_plain(const uint8_t* frame, int32_t length, HGLOBAL* rtf_block, HGLOBAL* text_block) {
    if (rtf_block != nullptr) *rtf_block = HGLOBAL();
    if (text_block != nullptr) *text_block = HGLOBAL();
    try {
        const std::string rtf = ttext_record_rtf(frame, length);
        if (rtf.empty()) return -99;
        std::string plain;
        rtf_read_env read{};
        ProgramEnv p;
        read.logpixelsx = p.env.logpixelsx;
        read.start = p.env.start;
        read.plain = &plain;
        const int32_t rc = rtf_read(kRtfPlain, rtf.data(), rtf.size(), read);
        // Both blocks are made before either is handed over. If one fails the other is freed, so
        // the caller never gets just one of them.
        HGLOBAL a = block_of(rtf), b = block_of(plain);
        if (!a || !b) {
            if (a) GlobalFree(a);
            if (b) GlobalFree(b);
            return -99;
        }
        // A block the caller did not ask for is freed here; one that is handed over becomes the
        // caller's to free.
        if (rtf_block != nullptr) *rtf_block = a; else GlobalFree(a);
        if (text_block != nullptr) *text_block = b; else GlobalFree(b);
        return rc == kRtfOk ? 0 : -99;
    } catch (const std::bad_alloc&) {
        return -99;
    }
}

int32_t ttext_layout(int16_t type, const char* text, size_t length, const KRO_TRUETYPE_INFO* font, double size[2]) {
    // The size is zeroed first, so it is defined even when the call fails early.
    if (size != nullptr) size[0] = size[1] = 0;
    if (text == nullptr) return -99;
    ProgramEnv p;
    int32_t rc;
    if (type == KRO_TRUETYPE_RTF) {
        rc = ttext_layout_rtf(kRtfLayout, text, length, p.env, size, nullptr);
    } else if (type == KRO_TRUETYPE_TEXT && font != nullptr) {
        // The field takes 32 bytes, and the 33rd stays zero to end a name that fills it.
        char face[33] = {};
        std::memcpy(face, font->fontname, sizeof font->fontname);
        rc = ttext_layout_plain(text, length, face, font->fontsize, font->fontstyle, p.env, size);
    } else {
        rc = kRtfNotAllowed;
    }
    if (rc == kRtfOk) return 0;
    // Failures are passed on to ttext_format_error here, while ttext_measure only returns its
    // error value.
    ttext_format_error(rc);
    return -99;
}

int ttext_measure(const char* text, const KRO_TRUETYPE_INFO* info, int32_t* width, int32_t* height) {
    if (text == nullptr || info == nullptr) return -99;
    double size[2] = {0, 0};
    ProgramEnv p;
    // A measurement cannot be interrupted by the user, so its result does not depend on a key
    // being pressed.
    p.env.abort = nullptr;
    char face[33] = {};
    std::memcpy(face, info->fontname, sizeof info->fontname);
    const int32_t rc = ttext_layout_plain(text, std::strlen(text), face, info->fontsize, info->fontstyle, p.env, size);
    if (rc != kRtfOk) return -99;
    if (width != nullptr) *width = geo_round(size[0]);
    if (height != nullptr) *height = geo_round(size[1]);
    return 0;
}

// Gives the ratio of a string's TrueType width to its stroke width, for use as a stroke text's
// width factor. Whatever prevents a measurement gives 1.0, which leaves the stroke text at its
// natural width. The call replaces the current stroke text setup, so a caller has to set up its
// own text afterwards.
double ttext_measure_string(const char* text, const char* face, int16_t style, int16_t slot, int32_t size,
                            int16_t spacing) {
    if (text == nullptr || text[0] == '\0' || size <= 0) return 1.0;
    // Set up with factor 1 and no rotation, so the extent is the natural stroke width.
    if (stroke_text_setup(text, 1.0, size, 0, 0, 0, 0.0, slot, spacing) != 0) return 1.0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    stroke_text_box(&x1, &y1, &x2, &y2);
    const double stroke = stroke_text_extents();
    if (stroke <= 0) return 1.0;
    HDC dc = GetDC(HWND());
    const int32_t lpx = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const double upi = g_scale_override > 0 ? g_scale_override : settings_units_per_inch();
    double factor = 1.0;
    if (upi > 0) {
        // The font's em in pixels for `size` world units at the screen's resolution.
        const int32_t pixels = static_cast<int32_t>(size * lpx / upi);
        HFONT font = CreateFontA(-std::max(1, pixels), 0, 0, 0, (style & 1) ? FW_BOLD : FW_NORMAL, (style & 2) != 0,
                                 (style & 4) != 0, (style & 8) != 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                                 DRAFT_QUALITY, 4, face != nullptr ? face : "Arial");
        if (font) {
            HGDIOBJ was = SelectObject(dc, font);
            SIZE sz{0, 0};
            // Pixels are turned into world units before the division. With 96 pixels and 14400
            // units to the inch, 65 pixels are 9750 units; against a stroke width of 7500 the
            // factor is 1.3.
            if (GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &sz) && sz.cx > 0)
                factor = (static_cast<double>(sz.cx) / lpx * upi) / stroke;
            SelectObject(dc, was);
            DeleteObject(font);
        }
    }
    ReleaseDC(HWND(), dc);
    return factor;
}

namespace {

// The runs of a text become stroke texts at their places.
struct ConvertState {
    DrawState d;
    // Created texts are added here as well; with a null list they are only created.
    osl* list = nullptr;
    int16_t layer = 1, colour = 0;
    bool failed = false;
};

int32_t convert_line(void* context, const ttext_line& line) {
    ConvertState& k = *static_cast<ConvertState*>(context);
    DrawState& d = k.d;
    double down = 0;
    double along = line_start(d, line, &down);
    for (int r = 0; r < line.count; ++r) {
        const ttext_run& run = line.runs[r];
        KRO_TEXT_DEFN t{};
        const double x = d.at[0] + along * d.c + down * d.s;
        const double y = d.at[1] + along * d.s - down * d.c;
        t.position = KRO_DD_POINT{geo_round(x), geo_round(y)};
        t.layer = k.layer;
        t.color = k.colour;
        int32_t size = 0;
        // Clamped before the narrowing, so a very large run size cannot wrap to a negative one.
        int16_t stored = static_cast<int16_t>(std::clamp(run.size / 2, 0, 32767));
        text_size_to_world(1, &size, &stored);
        // A mirrored text has a negative scale, but a height must be positive.
        t.height = std::abs(static_cast<int32_t>(size * d.scale_y));
        t.char_sp = 0;
        t.rotation = d.escapement / 10.0;
        // A stroke text takes at most 255 characters of a run. The definition was zeroed, so the
        // copy is already terminated, and the length counts that terminator: 5 characters give 6.
        const int n = std::min<int>(run.length, 255);
        std::memcpy(t.string, run.text, static_cast<size_t>(n));
        t.length = static_cast<int16_t>(n + 1);
        // The factor is held between 0.5 and 3.0, so a very narrow or very wide font is matched
        // only up to these limits.
        t.width_factor = std::clamp(
            ttext_measure_string(t.string, run.face, static_cast<int16_t>(run.bold | run.italic << 1), 0, t.height, 0),
            0.5, 3.0);
        // The point worked out above is the run's start on the baseline, hence left and bottom.
        t.hjus = KRO_LEFT;
        t.vjus = KRO_BOTTOM;
        t.font = 0;
        t.slant = 0;
        const int32_t id = KroObjCreate(static_cast<int16_t>(KRO_2D_TEXT), &t, static_cast<int16_t>(KRO_FALSE));
        // A run that could not be created is left out of the list, but it still takes up its width
        // below, so the runs after it keep their places.
        if (id != KRO_ERROR && k.list != nullptr) {
            KRO_OSL_OBJECT item{};
            item.sid = id;
            KroOslAdd(k.list, &item, static_cast<int16_t>(KRO_FALSE));
        }
        // The text is set up again because ttext_measure_string has replaced the setup with one at
        // factor 1. The advance uses the clamped factor, so the next run starts where this one
        // really ends.
        if (stroke_text_setup(t.string, t.width_factor, t.height, 0, 0, 0, t.rotation, 0, 0) == 0)
            along += stroke_text_extents();
    }
    return kRtfOk;
}

}  // namespace

namespace {

struct PlacedState {
    DrawState d;
    // Borrowed from the ProgramEnv of ttext_placed_runs, and used for measuring only.
    HDC dc;
    double units_per_inch;
    std::vector<ttext_placed_run>* out;
    // Points to the caller's function, which has to stay alive until the layout is finished.
    const std::function<bool(std::string_view)>* fits;
};

// Compares everything that goes into a run's font, so runs that pass can be measured and placed
// with the font of the first.
bool same_run_format(const ttext_run& a, const ttext_run& b) {
    return std::strncmp(a.face, b.face, sizeof a.face) == 0 && a.family == b.family && a.size == b.size &&
           a.bold == b.bold && a.underline == b.underline && a.italic == b.italic && a.strike == b.strike;
}

// The longest start of `text` that `fits` takes, ended after a blank where one lets it
// end there (a word longer than the whole room is cut); the whole text when it fits.
size_t piece_length(std::string_view text, const std::function<bool(std::string_view)>& fits) {
    // With room for 6 characters, "one two three" gives 4, the piece "one " with its blank; a
    // single word of 8 letters is cut at 6. The answer is at least 1 even if nothing fits, because
    // place_line would otherwise never finish. The search stops at the first length refused, so
    // `fits` should not accept a longer piece after refusing a shorter one.
    if (fits(text)) return text.size();
    size_t fitting = 0, at_blank = 0;
    for (size_t n = 1; n < text.size() && fits(text.substr(0, n)); ++n) {
        fitting = n;
        if (text[n - 1] == ' ') at_blank = n;
    }
    return at_blank > 0 ? at_blank : std::max<size_t>(fitting, 1);
}

int32_t place_line(void* context, const ttext_line& line) {
    PlacedState& k = *static_cast<PlacedState*>(context);
    DrawState& d = k.d;
    double down = 0;
    double along = line_start(d, line, &down);
    for (int r = 0; r < line.count;) {
        // Runs of one format follow each other where the reader cut a long stretch of text:
        // they are one piece of text (cut again only where `fits` says, at a blank).
        const ttext_run& run = line.runs[r];
        std::string text(run.text, static_cast<size_t>(run.length));
        int next = r + 1;
        for (; next < line.count && same_run_format(line.runs[next], run); ++next)
            text.append(line.runs[next].text, static_cast<size_t>(line.runs[next].length));
        r = next;
        // The em in pixels at the screen's resolution: 24 half-points at 96 to the inch give 16.
        // The product is formed in 64 bits so that a large size does not overflow.
        const int32_t pixels = static_cast<int32_t>(static_cast<int64_t>(run.size) * GetDeviceCaps(k.dc, LOGPIXELSY) / 144);
        // Made without rotation, as it only measures lengths along the line; the turn comes from
        // the sine and cosine below.
        HFONT font = ttext_run_font(run, -std::max(1, pixels), 0);
        HGDIOBJ was = SelectObject(k.dc, font);
        for (std::string_view rest(text); !rest.empty();) {
            const size_t n = piece_length(rest, *k.fits);
            ttext_placed_run p;
            p.text.assign(rest.substr(0, n));
            p.x = d.at[0] + along * d.c + down * d.s;
            p.y = d.at[1] + along * d.s - down * d.c;
            // The em of the run's font in world units.
            p.height = std::fabs(run.size / 144.0 * k.units_per_inch * d.scale_y);
            p.rotation = d.escapement / 10.0;
            p.face.assign(run.face, strnlen(run.face, sizeof run.face));
            p.bold = run.bold != 0;
            p.italic = run.italic != 0;
            k.out->push_back(p);
            SIZE sz{0, 0};
            // Measures the piece with its closing blank, so that the next piece starts after the
            // gap.
            GetTextExtentPoint32A(k.dc, rest.data(), static_cast<int>(n), &sz);
            along += sz.cx * d.world_per_pixel * d.scale_x;
            rest.remove_prefix(n);
        }
        SelectObject(k.dc, was);
        DeleteObject(font);
    }
    return kRtfOk;
}

}  // namespace

int32_t ttext_placed_runs(int32_t id, std::vector<ttext_placed_run>& out,
                          const std::function<bool(std::string_view)>& fits) {
    // Emptied first, so an object that is refused does not leave the caller with runs from an
    // earlier call.
    out.clear();
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    int16_t kind = 0, layer = 0;
    // The kind is checked before the information is fetched, because the buffer fits only a
    // TrueType object.
    if (KroObjType(id, &kind, &layer) != KRO_OK || kind != KRO_TRUETYPE || KroObjInfo(id, b.get()) != KRO_OK)
        return kRtfNotAllowed;
    const std::string rtf = defn_text(*b);
    // The block that came with the information is ours to free, and the text has been copied out
    // of it.
    if (b->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(b->strhdl)));
    ProgramEnv p;
    p.env.abort = nullptr;
    double size[2] = {0, 0};
    // The first of two passes. It only finds the size, which the top-left corner depends on; the
    // line function is set afterwards, so nothing is placed yet.
    if (int32_t rc = ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), p.env, size, nullptr); rc != kRtfOk)
        return rc;
    // Justification works with the scaled size, while k.d.width below stays unscaled because
    // line_start multiplies it by scale_x itself.
    const double w = size[0] * b->scale_x, h = size[1] * b->scale_y;
    const double ox = b->hjus == KRO_RIGHT ? -w : b->hjus == KRO_CENTER ? -w / 2 : 0;
    const double oy = b->vjus == KRO_CENTER ? h / 2 : b->vjus == KRO_BOTTOM ? h : 0;
    const double c = std::cos(b->rotation * M_PI / 180.0), s = std::sin(b->rotation * M_PI / 180.0);
    PlacedState k;
    k.d.at[0] = b->position.x + ox * c - oy * s;
    k.d.at[1] = b->position.y + ox * s + oy * c;
    k.d.scale_x = b->scale_x;
    k.d.scale_y = b->scale_y;
    k.d.c = c;
    k.d.s = s;
    k.d.escapement = static_cast<int32_t>(std::lround(b->rotation * 10.0));
    k.d.world_per_pixel = p.env.units_per_inch / p.env.logpixelsy;
    k.d.width = size[0];
    k.dc = p.dc;
    k.units_per_inch = p.env.units_per_inch;
    k.out = &out;
    k.fits = &fits;
    p.env.line = place_line;
    p.env.line_context = &k;
    return ttext_layout_rtf(kRtfDraw, rtf.data(), rtf.size(), p.env, nullptr, nullptr);
}

// Creates one stroke text for each run of the object, on the given layer and in the given colour.
// The TrueType object itself is not removed here, so a caller that wants a replacement has to
// delete it.
extern "C" int16_t KroTrueType2CadText(int32_t id, osl* list, int16_t layer, int16_t colour) {
    constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    int16_t kind = 0, layer_of = 0;
    if (KroObjType(id, &kind, &layer_of) != KRO_OK || kind != KRO_TRUETYPE || KroObjInfo(id, b.get()) != KRO_OK)
        return kError;
    std::string rtf = defn_text(*b);
    if (b->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(b->strhdl)));
    // An object without text has nothing to convert, and this is reported as an error.
    if (rtf.empty()) return kError;
    ProgramEnv p;
    p.env.abort = nullptr;
    double size[2] = {0, 0};
    if (ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), p.env, size, nullptr) != kRtfOk) return kError;
    const double w = size[0] * b->scale_x, h = size[1] * b->scale_y;
    double ox = b->hjus == KRO_RIGHT ? -w : b->hjus == KRO_CENTER ? -w / 2 : 0;
    double oy = b->vjus == KRO_CENTER ? h / 2 : b->vjus == KRO_BOTTOM ? h : 0;
    const double c = std::cos(b->rotation * M_PI / 180.0), s = std::sin(b->rotation * M_PI / 180.0);
    ConvertState k;
    k.d.at[0] = b->position.x + ox * c - oy * s;
    k.d.at[1] = b->position.y + ox * s + oy * c;
    k.d.scale_x = b->scale_x;
    k.d.scale_y = b->scale_y;
    k.d.c = c;
    k.d.s = s;
    k.d.escapement = static_cast<int32_t>(std::lround(b->rotation * 10.0));
    k.d.world_per_pixel = p.env.units_per_inch / p.env.logpixelsy;
    k.d.width = size[0];
    // Without a list from the caller, the new texts are added to the current selection.
    k.list = list != nullptr ? list : osl_current_selection();
    k.layer = layer;
    k.colour = colour;
    p.env.line = convert_line;
    p.env.line_context = &k;
    // The second pass creates the texts, line by line, through convert_line. If it stops with an
    // error, texts created before that remain in the drawing.
    return ttext_layout_rtf(kRtfDraw, rtf.data(), rtf.size(), p.env, nullptr, nullptr) == kRtfOk
               ? static_cast<int16_t>(KRO_OK)
               : kError;
}
