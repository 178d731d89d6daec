// Developer-interface functions that the dispatcher, the status bar and the settings
// call, in their least forms until the interface is built.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/least_api_services.h"
#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "frame/message_boxes.h"
#include "frame/not_available.h"
#include "kro_constants.h"
#include "win32.h"

// least form: macros are compiled and run with the macro host.
extern "C" int32_t KroRunMacro(const char*) { return not_available_yet(KRO_ERROR); }

// least form: the selection flash comes with the display; nothing flashes.
extern "C" int32_t KroObjFlash(int32_t, void*, int32_t, int32_t) { return KRO_ERROR; }

// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyMeasure() { return not_available_yet(KRO_ERROR); }

// least form: editing associative dimensions comes with the associative library.
extern "C" int32_t KroModifyTextOfAssocObjects() { return not_available_yet(KRO_ERROR); }

// least form: lengths are shown as decimal numbers of the drawing's unit of length;
// fractions, feet and inches and unit signs come with the length formatting.
extern "C" void KroDbutoString(int32_t value, char* text) {
    const settings_record* s = cur_settings ? cur_settings : &settings_template;
    const double per_unit = s->points_per_unit > 0 ? s->points_per_unit : 1024;
    int decimals = s->display_precision;
    if (decimals < 0 || decimals > 8) decimals = 2;
    std::snprintf(text, 32, "%.*f", decimals, value / per_unit);
}

// least form: a plain factor ("48") or two numbers joined by a colon ("1:48"); scales
// written as lengths ("1/4\" = 1'") come with the length parser.
extern "C" int16_t KroStringtoDwgScale(char* text, double* result) {
    char compact[64];
    int n = 0;
    for (const char* p = text; *p && n < 63; ++p)
        if (*p != ' ' && *p != '\t') compact[n++] = *p;
    compact[n] = '\0';
    if (std::strchr(compact, '=') != nullptr) return KRO_ERROR;
    double paper = 1, drawing = 0;
    char* end;
    if (const char* colon = std::strchr(compact, ':')) {
        paper = std::strtod(compact, &end);
        if (end != colon) return KRO_ERROR;
        drawing = std::strtod(colon + 1, &end);
        if (*end != '\0' || end == colon + 1) return KRO_ERROR;
    } else {
        drawing = std::strtod(compact, &end);
        if (*end != '\0' || end == compact) return KRO_ERROR;
        char rewritten[80];
        std::snprintf(rewritten, sizeof rewritten, "1:%s", compact);
        std::strcpy(text, rewritten);
    }
    *result = paper > 0 ? drawing / paper : 0;
    return *result > 0 ? KRO_OK : KRO_ERROR;
}

// least form: a scale is written as "1:factor", which the full parser reads too; the
// form with lengths and unit marks comes with the length formatting.
extern "C" void KroDwgScaletoString(double scale, char* text) { std::snprintf(text, 64, "1:%.10g", scale); }
