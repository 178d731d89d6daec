// The line-style slots of a drawing, the line-style file and patterned segments.
#include "display/line_styles.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/settings_ini.h"
#include "display/gdi_layer.h"
#include "display/palette.h"
#include "display/view_map.h"
#include "display/view_map_inline.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "geometry/geo2d.h"
#include "win32.h"

namespace {

constexpr int kFirstPosition = 3;           // the file's first line fills slot 3 by position
constexpr size_t kMaxFileBytes = 1 << 20;   // a line-style file is a few lines; read no more
// A line holds at most this many characters; the rest of a longer one is not read. Both
// readers take the same, so a style that loads at start-up also loads by its name.
constexpr size_t kMaxLineChars = 79;
constexpr int16_t kStylesUnreadable = 13871;  // "Line style file CAD.LNS ..."
bool g_unreadable_said = false;  // said once until the file can be read again
constexpr double kDefaultInches = 0.125;
constexpr double kDefaultMillimetres = 3.0;
constexpr int16_t kDefaultPixels = 4;

settings_record* settings() { return cur_settings ? cur_settings : &settings_template; }

bool metric_units() {
    const int16_t u = settings()->unit_type;
    return u == 4 || u == 5 || u == 6;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names count with their first 8 characters, without regard to case.
bool names_match(const char* a, const char* b) {
    for (int i = 0; i < kLineStyleNameCount; ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

void set_builtin(lstyle_rec* s, int16_t type) {
    s->print_length = 0.0;
    s->pixel_size = 0;
    s->type = type;
    s->pattern[0] = '\0';
}

// The lines of a text, numbered from 3 as the file counts them; each line is handed out
// whole (without its line end), however long it is.
class Lines {
public:
    Lines(const char* text, size_t size) : p_(text), end_(text + size) {}
    bool next(std::string* line, int* position) {
        if (p_ >= end_) return false;
        const char* start = p_;
        while (p_ < end_ && *p_ != '\n') ++p_;
        const char* stop = p_;
        if (p_ < end_) ++p_;
        if (stop > start && stop[-1] == '\r') --stop;
        if (static_cast<size_t>(stop - start) > kMaxLineChars) stop = start + kMaxLineChars;
        line->assign(start, stop);
        *position = position_++;
        return true;
    }

private:
    const char* p_;
    const char* end_;
    int position_ = kFirstPosition;
};

bool is_comment(const std::string& line) { return !line.empty() && line[0] == '|'; }

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// The whole line-style file, or false when it cannot be opened.
bool read_style_file(std::string* text) {
    char path[MAX_PATH + 16];
    if (!find_support_file("CAD.LNS", path, sizeof path)) return false;
    HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, HANDLE());
    if (f == INVALID_HANDLE_VALUE) return false;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while (text->size() < kMaxFileBytes) {
        if (!ReadFile(f, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        text->append(buffer, got);
    }
    CloseHandle(f);
    return ok;
}

struct Definition {
    char name[kLineStyleNameCount + 1];
    int16_t type;
    char pattern[kLineStylePatternMax + 1];
    int16_t pixel_size;
    double print_length;
};

bool parse(const std::string& line, Definition* d) {
    return parse_line_style(line.c_str(), d->name, &d->type, d->pattern, &d->pixel_size, &d->print_length,
                            metric_units()) == 0;
}

void take(lstyle_rec* s, const Definition& d) {
    s->print_length = d.print_length;
    s->pixel_size = d.pixel_size;
    s->type = d.type;
    std::memcpy(s->pattern, d.pattern, sizeof s->pattern);
}

}  // namespace

int16_t parse_line_style(const char* line, char* name, int16_t* type, char* pattern, int16_t* pixel_size,
                         double* print_length, bool metric) {
    if (line == nullptr || line[0] == '|') return -1;
    const char* bar = std::strchr(line, '|');
    if (bar == nullptr) return -1;
    const char* p = bar + 1;
    int16_t t;
    if (*p == 'A' || *p == 'a')
        t = kStyleContinued;
    else if (*p == 'F' || *p == 'f')
        t = kStyleFitted;
    else
        return -1;
    if (*++p != '(') return -1;
    const char* open = ++p;
    const char* close = std::strchr(open, ')');
    if (close == nullptr || close - open > kLineStylePatternMax) return -1;

    // COUNT,LENGTH as "%hd,%lf" reads them; each is optional, a number out of range is not.
    int16_t pixels = 0;
    double length = metric ? kDefaultMillimetres : kDefaultInches;
    const char* q = skip_blanks(close + 1);
    const char* end = q + std::strlen(q);
    long count = 0;
    auto [after_count, count_error] = std::from_chars(*q == '+' ? q + 1 : q, end, count);
    if (count_error == std::errc()) {
        if (count < INT16_MIN || count > INT16_MAX) return -1;
        pixels = static_cast<int16_t>(count);
        if (*after_count == ',') {
            const char* r = skip_blanks(after_count + 1);
            double value = 0.0;
            auto [after_length, length_error] = std::from_chars(*r == '+' ? r + 1 : r, end, value);
            (void)after_length;
            if (length_error == std::errc()) {
                if (!std::isfinite(value) || value < 0.0) return -1;
                length = value;
            } else if (length_error == std::errc::result_out_of_range) {
                return -1;
            }
        }
    } else if (count_error == std::errc::result_out_of_range) {
        return -1;
    }
    if (metric) length *= 1.0 / 25.4;

    const size_t name_length = std::min<size_t>(static_cast<size_t>(bar - line), kLineStyleNameCount);
    for (size_t i = 0; i < name_length; ++i) name[i] = upper(line[i]);
    name[name_length] = '\0';
    *type = t;
    std::memcpy(pattern, open, static_cast<size_t>(close - open));
    pattern[close - open] = '\0';
    *pixel_size = pixels;
    *print_length = length;
    return 0;
}

void line_styles_fill_from(const char* text, size_t size) {
    krd* d = display::map_drawing();
    settings_record* s = settings();
    bool done[kLineStyleSlots] = {};
    bool by_position[kLineStyleSlots] = {};
    static const char* const kBuiltin[3] = {"SOLID", "DOT", "DASH"};
    for (int slot = 0; slot < kLineStyleSlots; ++slot) {
        for (int16_t type = 0; type < 3; ++type) {
            if (strcasecmp(s->line_style_names[slot], kBuiltin[type]) == 0) {
                set_builtin(&d->line_styles[slot], type);
                done[slot] = true;
            }
        }
    }
    bool readable = false;  // the file gave at least one style line
    if (text != nullptr) {
        Lines lines(text, size);
        std::string line;
        int position;
        Definition def;
        while (lines.next(&line, &position)) {
            if (is_comment(line) || !parse(line, &def)) continue;
            readable = true;
            for (int slot = 0; slot < kLineStyleSlots; ++slot) {
                if (done[slot] || !names_match(s->line_style_names[slot], def.name)) continue;
                take(&d->line_styles[slot], def);
                done[slot] = true;
            }
            if (position < kLineStyleSlots && !done[position] && !by_position[position]) {
                take(&d->line_styles[position], def);
                by_position[position] = true;
            }
        }
    }
    // Without a readable file the named styles draw solid for now, but keep their names,
    // so that the drawing is saved with the styles it had; the user is told once.
    for (int slot = 0; slot < kLineStyleSlots; ++slot) {
        if (done[slot] || by_position[slot]) continue;
        set_builtin(&d->line_styles[slot], kStyleSolid);
        if (readable) str_copy_n(s->line_style_names[slot], "SOLID", sizeof s->line_style_names[slot]);
    }
    if (readable) {
        g_unreadable_said = false;
    } else if (!g_unreadable_said) {
        g_unreadable_said = true;
        error_box(get_string(kStylesUnreadable));
    }
}

void load_line_styles_all() {
    std::string text;
    if (read_style_file(&text))
        line_styles_fill_from(text.data(), text.size());
    else
        line_styles_fill_from(nullptr, 0);
}

int16_t line_style_load_from(const char* name, int16_t slot, const char* text, size_t size) {
    if (name == nullptr || slot < 0 || slot >= kLineStyleSlots) return -99;
    krd* d = display::map_drawing();
    settings_record* s = settings();
    char wanted[sizeof s->line_style_names[0]];
    str_copy_n(wanted, name, sizeof wanted);
    for (char* c = wanted; *c; ++c) *c = upper(*c);
    static const char* const kBuiltin[3] = {"SOLID", "DOT", "DASH"};
    for (int16_t type = 0; type < 3; ++type) {
        const bool named = std::strcmp(wanted, kBuiltin[type]) == 0;
        if (!named && slot != type) continue;
        set_builtin(&d->line_styles[slot], type);
        str_copy_n(s->line_style_names[slot], wanted, sizeof s->line_style_names[slot]);
        if (named) return 0;
    }
    if (text == nullptr) return -98;
    Lines lines(text, size);
    std::string line;
    int position;
    Definition def;
    while (lines.next(&line, &position)) {
        if (is_comment(line)) continue;
        const size_t bar = line.find('|');
        const bool by_name = bar != std::string::npos && names_match(line.substr(0, bar).c_str(), wanted);
        // A line that is no style line at all (a blank line) is not the one asked for.
        const bool by_position = position == slot && bar != std::string::npos;
        if (!by_name && !by_position) continue;
        if (!parse(line, &def)) return -99;
        take(&d->line_styles[slot], def);
        if (by_name) {
            str_copy_n(s->line_style_names[slot], wanted, sizeof s->line_style_names[slot]);
            return 0;
        }
    }
    return -99;
}

int16_t load_line_style(const char* name, int16_t slot) {
    std::string text;
    const bool opened = read_style_file(&text);
    return line_style_load_from(name, slot, opened ? text.data() : nullptr, text.size());
}

// ---- Drawing ---------------------------------------------------------------------------------

int32_t lstyle_last_x = INT32_MIN, lstyle_last_y = INT32_MIN;

namespace {

// Each repeat of a pattern must move on by at least this much, so that a segment is
// done in a bounded number of pieces.
constexpr double kMinRepeat = 0.5;

struct PatternCounts {
    int length = 0;  // characters
    int spaced = 0;  // dashes and gaps, one element each
    int dots = 0;    // one pixel each
};

PatternCounts count_pattern(const char* p) {
    PatternCounts c;
    for (; p[c.length] != '\0' && c.length < kLineStylePatternMax; ++c.length) {
        if (p[c.length] == '-' || p[c.length] == ' ')
            ++c.spaced;
        else if (p[c.length] == '.')
            ++c.dots;
    }
    return c;
}

// The length of one element: pixels on screen, device units in output.
double element_length(const lstyle_rec& s, const krd* d) {
    if (d->output_mode && gdi_output_units_per_inch() > 0) return gdi_output_units_per_inch() * s.print_length;
    return s.pixel_size > 0 ? s.pixel_size : kDefaultPixels;
}

// A walk along one segment, piece by piece.
struct Walk {
    int32_t x1, y1, x2, y2;
    double ux, uy, length;

    void piece(double from, double to, bool dot) const {
        const int32_t ax = geo_round(x1 + from * ux), ay = geo_round(y1 + from * uy);
        int32_t bx = to >= length ? x2 : geo_round(x1 + to * ux), by = to >= length ? y2 : geo_round(y1 + to * uy);
        if (dot && ax == bx && ay == by) bx = ax + 1;  // a dot is always one pixel
        gdi_line(ax, ay, bx, by);
    }
};

double advance_of(char c, double element) { return c == '-' || c == ' ' ? element : c == '.' ? 1.0 : 0.0; }

// Ink pieces next to each other along a segment are drawn as one line, so that a dash of
// several elements is one straight dash.
class InkRun {
public:
    explicit InkRun(const Walk& w) : w_(w) {}
    ~InkRun() { flush(); }
    void add(double from, double to, bool dot) {
        if (open_ && from == to_) {
            to_ = to;
            dot_ = false;
            return;
        }
        flush();
        open_ = true;
        from_ = from;
        to_ = to;
        dot_ = dot;
    }
    void flush() {
        if (open_) w_.piece(from_, to_, dot_);
        open_ = false;
    }

private:
    const Walk& w_;
    bool open_ = false, dot_ = false;
    double from_ = 0, to_ = 0;
};

// Walks the pattern from `position` with `remaining` left of the element there; keeps
// where it stopped. `fitted` ends on a gap without keeping anything.
void walk_pattern(const Walk& w, const char* pattern, int length, double element, int16_t* position,
                  double* remaining) {
    InkRun ink(w);
    double k = 0.0;
    int pos = *position % length;
    if (*remaining > 0.0) {
        const char c = pattern[pos];
        const bool drawn = c == '-' || c == '.';
        if (w.length <= k + *remaining) {
            if (drawn) ink.add(k, w.length, c == '.');
            *remaining = k + *remaining - w.length;
            if (*remaining <= 0.0) pos = (pos + 1) % length;  // the element ended exactly here
            *position = static_cast<int16_t>(pos);
            return;
        }
        if (drawn) ink.add(k, k + *remaining, c == '.');
        k += *remaining;
        pos = (pos + 1) % length;
    }
    for (;;) {
        const char c = pattern[pos];
        const double step = advance_of(c, element);
        if (step == 0.0) {  // another character: skipped
            pos = (pos + 1) % length;
            continue;
        }
        if (w.length <= k + step) {
            if (c != ' ') ink.add(k, w.length, c == '.');
            *remaining = k + step - w.length;
            if (*remaining <= 0.0) pos = (pos + 1) % length;
            *position = static_cast<int16_t>(pos);
            return;
        }
        if (c != ' ') ink.add(k, k + step, c == '.');
        k += step;
        pos = (pos + 1) % length;
    }
}

Walk walk_of(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    return Walk{x1, y1, x2, y2, dx / length, dy / length, length};
}

void draw_continued(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t slot, const lstyle_rec& s, double element,
                    krd* d) {
    if (x1 == x2 && y1 == y2) return;
    if (slot != d->lstyle_last_slot || x1 != lstyle_last_x || y1 != lstyle_last_y) {
        d->lstyle_position = 0;
        d->lstyle_remaining = 0.0;
    }
    d->lstyle_last_slot = slot;
    lstyle_last_x = x2;
    lstyle_last_y = y2;
    const PatternCounts c = count_pattern(s.pattern);
    // A pattern that never moves on (nothing but other characters) is drawn plain.
    if (c.spaced + c.dots == 0 || !(c.dots + c.spaced * element >= kMinRepeat)) {
        gdi_line(x1, y1, x2, y2);
        return;
    }
    walk_pattern(walk_of(x1, y1, x2, y2), s.pattern, c.length, element, &d->lstyle_position, &d->lstyle_remaining);
}

void draw_fitted(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const lstyle_rec& s, double element) {
    if (x1 == x2 && y1 == y2) return;
    const PatternCounts c = count_pattern(s.pattern);
    const Walk w = walk_of(x1, y1, x2, y2);
    // Dots alone cannot be spread over a segment (nothing stretches), and a repeat
    // shorter than a pixel has no whole number: both are drawn plain.
    const double repeat = std::trunc(c.dots + c.spaced * element);
    if (c.spaced == 0 || repeat < 1.0) {
        gdi_line(x1, y1, x2, y2);
        return;
    }
    const double n = std::trunc(w.length / repeat + 0.5);
    if (n < 1.0) {
        gdi_line(x1, y1, x2, y2);
        return;
    }
    const double fitted = (w.length / n - c.dots) / c.spaced;
    if (!(c.dots + c.spaced * fitted >= kMinRepeat)) {
        gdi_line(x1, y1, x2, y2);
        return;
    }
    int16_t position = 0;
    double remaining = 0.0;
    walk_pattern(w, s.pattern, c.length, fitted, &position, &remaining);
}

}  // namespace

void set_style_pen_for_slot(int16_t slot) {
    const int16_t type = display::map_drawing()->line_styles[line_style_slot(slot)].type;
    set_line_style_pen(type == kStyleDot ? 1 : type == kStyleDash ? 2 : 0);
}

bool styled_segment_is_plain(int16_t slot) {
    const lstyle_rec& s = display::map_drawing()->line_styles[line_style_slot(slot)];
    return s.type != kStyleContinued && s.type != kStyleFitted;
}

void draw_styled_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t slot) {
    krd* d = display::map_drawing();
    slot = line_style_slot(slot);
    const lstyle_rec& s = d->line_styles[slot];
    if (s.type != kStyleContinued && s.type != kStyleFitted) {
        gdi_line(x1, y1, x2, y2);
        return;
    }
    if (d->arc_fitting) {
        if (d->fitted_length < 0.0) {
            gdi_line(x1, y1, x2, y2);
            return;
        }
        draw_continued(x1, y1, x2, y2, slot, s, d->fitted_length, d);
        return;
    }
    const double element = std::max(element_length(s, d), 1.0);
    if (s.type == kStyleContinued)
        draw_continued(x1, y1, x2, y2, slot, s, element, d);
    else
        draw_fitted(x1, y1, x2, y2, s, element);
}

void fit_pattern_to_arc(int16_t sweep, int32_t radius, int16_t slot) {
    krd* d = display::map_drawing();
    if (sweep == 0) {
        d->arc_fitting = 0;
        return;
    }
    d->arc_fitting = 1;
    const lstyle_rec& s = d->line_styles[line_style_slot(slot)];
    if (s.type < 3) return;
    // The element length of the current output (the screen's pixel size, or the
    // printer's units), as for straight segments.
    const double element = std::max(element_length(s, d), 1.0);
    d->fitted_length = element;
    if (s.type != kStyleFitted) return;
    const PatternCounts c = count_pattern(s.pattern);
    int32_t rp;
    world_to_pixels_dist(radius, &rp);
    const double arc = rp * static_cast<double>(sweep) * 0.0174533;
    const double repeat = c.dots + c.spaced * element;
    if (c.spaced == 0 || !(repeat > 0.0)) {
        d->fitted_length = -1.0;
        return;
    }
    const double n = std::trunc(arc / repeat + 0.5);
    d->fitted_length = n < 1.0 ? -1.0 : (arc / n - c.dots) / c.spaced;
    if (d->fitted_length >= 0.0 && !(c.dots + c.spaced * d->fitted_length >= kMinRepeat)) d->fitted_length = -1.0;
}


namespace {
// A line style slot renamed by the settings is loaded under its new name.
const notice_fill<const char*, int16_t> line_style_named_fill{
    settings_line_style_named, [](const char* name, int16_t slot) { load_line_style(name, slot); }};
}  // namespace
