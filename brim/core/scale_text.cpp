// Lengths and drawing scales as texts, for the interface and the settings: a length in
// the drawing's units and form, a scale as "1" = 10'" or "1:50".
#include "core/scale_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/api_address.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"

extern "C" int16_t KroStringtoDbu(char* text, int32_t* value) {
    if (text == nullptr || value == nullptr || !api_array_fits(value, 1, sizeof *value)) return KRO_ERROR;
    // The length reader stops at the first character it does not know and keeps what it
    // read; a text without a single digit is no length at all, not 0.
    if (std::strpbrk(text, "0123456789") == nullptr) return KRO_ERROR;
    return parse_length(text, value) == 0 ? KRO_OK : KRO_ERROR;
}

extern "C" void KroDbutoString(int32_t value, char* text) {
    if (text != nullptr) format_length(value, text);
}

namespace {

constexpr double kInchPerCm = 0.39370078740157477;
constexpr double kInchPerMm = 0.03937007874015748;
constexpr double kInchPerMetre = 39.37007874015748;

// A length of a scale text: read as feet and inches (decimal, or fractional when it holds
// a '/'), then turned into inches by its unit text, or by the paper unit (paper part) or
// the drawing's unit type (drawing part) when it has none.
// The settings a scale is read in: the current drawing's, or the template's while the
// program settings are read before any drawing is open.
settings_record* scale_settings() { return cur_settings ? cur_settings : &settings_template; }

bool scale_length_parse(const char* text, bool paper, double* value) {
    settings_record* s = scale_settings();
    const int16_t unit_type = s->unit_type, number_form = s->scaled_units;
    s->unit_type = 1;
    s->scaled_units = std::strchr(text, '/') ? 1 : 2;
    // The unit text is not part of the number.
    char number[64];
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < sizeof number; ++p)
        if (!(std::isalpha(static_cast<unsigned char>(*p)))) number[n++] = *p;
    number[n] = '\0';
    int32_t units = 0;
    const bool read = parse_length(number, &units) == 0;
    s->unit_type = unit_type;
    s->scaled_units = number_form;
    if (!read) return false;
    double v = units;
    if (std::strchr(text, '\'') || std::strchr(text, '"')) {
        // a foot or inch mark keeps the value
    } else if (std::strstr(text, "cm") || std::strstr(text, "CM")) {
        v *= kInchPerCm;
    } else if (std::strstr(text, "mm") || std::strstr(text, "MM")) {
        v *= kInchPerMm;
    } else if (std::strchr(text, 'm') || std::strchr(text, 'M')) {
        v *= kInchPerMetre;
    } else if (paper) {
        // Paper units are inches (2) or centimetres (5).
        if (s->paper_units == 5) v *= kInchPerCm;
    } else {
        switch (unit_type) {
            case 3: v *= 12; break;
            case 4: v *= kInchPerMetre; break;
            case 5: v *= kInchPerCm; break;
            case 6: v *= kInchPerMm; break;
            default: break;
        }
    }
    *value = v;
    return true;
}

}  // namespace

extern "C" void KroDwgScaletoString(double scale, char* text) {
    if (text == nullptr) return;
    krd* d = cur_krd;
    settings_record* s = scale_settings();
    const int16_t space = d ? d->paper_space : 0, unit_display = s->unit_display;
    if (d) d->paper_space = 0;
    s->unit_display = 1;
    char length[48];
    const double wanted = std::isfinite(scale) ? std::round(scale * s->points_per_unit) : 0.0;
    const double units = std::clamp(wanted, -2147483647.0, 2147483647.0);
    format_length(static_cast<int32_t>(units), length);
    if (d) d->paper_space = space;
    s->unit_display = unit_display;
    // Callers pass buffers of 64 characters.
    std::snprintf(text, 64, "1%s = %s", get_string(s->paper_units == 2 ? 650 : 655), length);
}

extern "C" int16_t KroStringtoDwgScale(char* text, double* result) {
    if (text == nullptr || result == nullptr) return KRO_ERROR;
    char compact[128];
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < sizeof compact; ++p)
        if (*p != ' ' && *p != '\t') compact[n++] = *p;
    compact[n] = '\0';
    // The first ':' or '=' parts paper from drawing; a later one only changes the kind.
    char paper_part[128] = "1", drawing_part[128] = "";
    char kind = 0;
    size_t d = 0;
    for (size_t i = 0; compact[i]; ++i) {
        const char c = compact[i];
        if (c == ':' || c == '=') {
            if (kind == 0) {
                std::memcpy(paper_part, compact, i);
                paper_part[i] = '\0';
            }
            kind = c;
            continue;
        }
        if (kind != 0) drawing_part[d++] = c;
    }
    drawing_part[d] = '\0';
    double paper = 1, drawing = 0;
    if (kind == 0) {
        if (std::sscanf(compact, "%lf", &drawing) != 1) return KRO_ERROR;
        std::snprintf(drawing_part, sizeof drawing_part, "%s", compact);
        std::snprintf(text, std::strlen(compact) + 3, "1:%s", drawing_part);
    } else if (kind == ':') {
        if (std::sscanf(paper_part, "%lf", &paper) != 1 || std::sscanf(drawing_part, "%lf", &drawing) != 1)
            return KRO_ERROR;
    } else {
        krd* d = cur_krd;
        const int16_t space = d ? d->paper_space : 0;
        if (d) d->paper_space = 0;
        const bool read = scale_length_parse(paper_part, true, &paper) && scale_length_parse(drawing_part, false, &drawing);
        if (d) d->paper_space = space;
        if (!read) return KRO_ERROR;
    }
    const settings_record* s = scale_settings();
    if (s->paper_units == 5) paper *= 2.54;
    switch (s->unit_type) {
        case 3: drawing *= 1.0 / 12; break;
        case 4: drawing *= 0.0254; break;
        case 5: drawing *= 2.54; break;
        case 6: drawing *= 25.4; break;
        case 7:
            if (s->paper_units == 5) drawing *= 2.54;
            break;
        default: break;
    }
    *result = paper > 0 ? drawing / paper : 0;
    return *result > 0 ? KRO_OK : KRO_ERROR;
}
