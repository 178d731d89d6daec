// The translation option records and the options file "cad.trn".
#include "exchange/trans_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "core/drawing_records.h"
#include "kro_constants.h"
#include "core/file_layer.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "win32.h"

// Maps the translation option records to and from sections of an INI-style file. Reading goes
// through value_of, which supplies a default per key, and then narrows each number to what its
// field may hold; writing goes through put with the mapping reversed. Several keys have the
// opposite sense of their field or count from another base, so a reader and its writer have to
// change together. trn_path picks the file to read and trn_user_path the one to write. The records
// are shared by the whole process, and the readers leave fields without a key, such as szSysPath,
// as they find them.
trans_load_options trans_dwg_load_options{}, trans_dxf_load_options{};
trans_save_options trans_dwg_save_options{}, trans_dxf_save_options{};
trans_load_options trans_translator_load{};
// The values are matched to the fields by position, so moving or adding a field in
// trans_save_options shifts them. They give a 2D export (no_2d 0, no_3d 1) with 6 decimals and
// version 14, the same choices trn_read_save makes for missing keys.
trans_save_options trans_translator_save{0, 0, 1, 1, 0, 0, 1, {}, 0, 0, 6, 0, 14, 0, 1, 0, 1};

namespace {

// The records hold their flags as KRO_TRUE and KRO_FALSE: they go as they are to the
// translator libraries and into recorded macro lines. A caller's record may say 1 for yes.
constexpr int16_t kTrue = KRO_TRUE, kFalse = KRO_FALSE;
bool yes(int16_t f) { return f == kTrue || f == 1; }

// The key's value as a number; `missing` when the key is absent or not a number.
long value_of(const char* file, const char* section, const char* key, long missing) {
    char text[301];
    GetPrivateProfileString(section, key, "", text, sizeof text, file);
    char* end = nullptr;
    // Parsing stops at the first character that is no digit, so "14 x" gives 14; when no digit was
    // read at all, end stays at text and the default is used.
    const long v = std::strtol(text, &end, 10);
    if (text[0] == '\0' || end == text) return missing;
    return v;
}

void put(const char* file, const char* section, const char* key, int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%hd", static_cast<short>(v));
    WritePrivateProfileString(section, key, text, file);
}

}  // namespace

// The program folder may not be writable (and is shared by every user), so the options
// a user saves go into the user's own folder, and a file there is read before the
// program's.
void trn_user_path(char* out, size_t size) {
    const std::string home = kr::path_from_native(kr::home_dir());
    if (home.empty()) {
        std::snprintf(out, size, "%s/%s", app->program_folder, "cad.trn");
        return;
    }
    std::snprintf(out, size, "%s/%s", home.c_str(), "cad.trn");
}

void trn_path(char* out, size_t size) {
    trn_user_path(out, size);
    // The user's path is already in out for the test, and is overwritten only when no file exists
    // there.
    if (!file_exists(out)) std::snprintf(out, size, "%s/%s", app->program_folder, "cad.trn");
}

void trn_read_load(const char* file, const char* section, trans_load_options* o) {
    auto v = [&](const char* key, long missing) { return value_of(file, section, key, missing); };
    // The key runs against the field: Format=1 clears safe, while 0, a missing key or any other
    // number sets it.
    o->safe = v("Format", 0) == 1 ? kFalse : kTrue;
    o->drawit = v("DrawIt", 0) == 1 ? kTrue : kFalse;
    o->debug = v("Message", 0) == 1 ? kTrue : kFalse;
    o->define_fontnames = v("DefFontName", 0) == 1 ? kTrue : kFalse;
    o->nPaperSpace = v("PaperSpaceOnly", 0) == 1 ? 1 : 0;
    const long layer = v("LayerType", 0);
    // The two low bits are separate choices, so 0 to 3 are the valid values; the range is tested
    // on the long, before the cast could fold a large number into it.
    o->layer = static_cast<int16_t>(layer >= 0 && layer <= 3 ? layer : 0);
    o->log = v("TransLog", 0) == 1 ? kTrue : kFalse;
    o->pline_width = v("PolylineWidth", 1) == 0 ? 0 : 1;
    const long arc = v("PolylineArc", 2);
    o->pline_arc = static_cast<int16_t>(arc == 0 || arc == 1 ? arc : 2);
    o->pline_curves = v("PolylineCurve", 1) == 0 ? kFalse : kTrue;
    o->solids_2d = v("2DSolid", 1) == 0 ? 0 : 1;
    o->recreate_syms = v("RecreateSym", 1) == 0 ? kFalse : kTrue;
    const long path = v("SymbolPath", 0);
    // The file counts symbol folders from 1 and the record from 0: SymbolPath=3 gives symbol_lib
    // 2. A missing key reads as 0, fails the range test and gives the first folder.
    o->symbol_lib = static_cast<int16_t>(path >= 1 && path <= 16 ? path - 1 : 0);
    o->mode = v("ConversionMode", 0) == 1 ? 2 : 1;
    // Five bytes are four characters and the terminating null, which fill the field exactly.
    std::memcpy(o->new_sym2D, ".sym", 5);
    std::memcpy(o->new_sym3D, ".s3d", 5);
    std::memcpy(o->cur_sym2D, ".sym", 5);
    std::memcpy(o->cur_sym3D, ".s3d", 5);
    o->batch = kFalse;
}

void trn_read_save(const char* file, const char* section, trans_save_options* o) {
    auto v = [&](const char* key, long missing) { return value_of(file, section, key, missing); };
    const bool two_d = v("Export2D", 1) != 0;
    // One key drives both fields, so they come out as opposites and exactly one of 2D and 3D is
    // exported.
    o->no_2d = two_d ? kFalse : kTrue;
    o->no_3d = two_d ? kTrue : kFalse;
    o->visible_only = v("HiddenObject", 1) == 0 ? kTrue : kFalse;
    o->nPaperSpace = v("PaperSpace", 0) == 1 ? kTrue : kFalse;
    o->color_convert = v("ColorByLayer", 1) == 0 ? kFalse : kTrue;
    o->linestyle_convert = v("LinestyleByLayer", 0) == 1 ? kTrue : kFalse;
    o->layer_tag = v("LayerWithTag", 1) == 0 ? kFalse : kTrue;
    o->references = v("XrefObject", 1) == 0 ? kFalse : kTrue;
    o->debug = v("DetailMessage", 0) == 1 ? kTrue : kFalse;
    o->log = v("TransLog", 0) == 1 ? kTrue : kFalse;
    // Every version the export dialog offers (10 to 15) is kept as written.
    const long version = v("RelVersion", 14);
    o->nVersion = static_cast<int16_t>(version >= 10 && version <= 15 ? version : 14);
    o->reload_syms = v("ReloadSymbol", 0) == 1 ? kTrue : kFalse;
    o->sym_ext = v("SymbolExt", 1) == 0 ? kFalse : kTrue;
    // The section is compared by its text. For a DWG section nType and nPrecision keep what the
    // record held before the call.
    if (std::strcmp(section, kTrnDxfSave) == 0) {
        o->nType = v("DxfType", 0) == 1 ? 1 : 0;
        const long places = v("DecimalPlace", 6);
        o->nPrecision = static_cast<int16_t>(places >= 0 && places <= 16 ? places : 6);
    }
    o->batch = kFalse;
}

void trn_write_load(const char* file, const char* section, const trans_load_options& o) {
    auto flag = [](int16_t f) { return yes(f) ? 1 : 0; };
    put(file, section, "Format", yes(o.safe) ? 0 : 1);
    put(file, section, "DrawIt", flag(o.drawit));
    put(file, section, "Message", flag(o.debug));
    put(file, section, "DefFontName", flag(o.define_fontnames));
    put(file, section, "PaperSpaceOnly", o.nPaperSpace == 1 ? 1 : 0);
    put(file, section, "LayerType", o.layer);
    put(file, section, "TransLog", flag(o.log));
    put(file, section, "PolylineWidth", o.pline_width == 1 ? 1 : 0);
    put(file, section, "PolylineArc", o.pline_arc);
    put(file, section, "PolylineCurve", flag(o.pline_curves));
    put(file, section, "2DSolid", o.solids_2d == 1 ? 1 : 0);
    put(file, section, "RecreateSym", flag(o.recreate_syms));
    // Back to the file's count from 1, so symbol_lib 2 is written as 3 and reads back as 2.
    put(file, section, "SymbolPath", o.symbol_lib + 1);
    // The record's mode is 1 or 2 and the key 0 or 1: mode 2 is written as 1, which trn_read_load
    // turns into 2 again.
    put(file, section, "ConversionMode", o.mode == 2 ? 1 : 0);
}

void trn_write_save(const char* file, const char* section, const trans_save_options& o) {
    auto flag = [](int16_t f) { return yes(f) ? 1 : 0; };
    put(file, section, "Export2D", yes(o.no_2d) ? 0 : 1);
    put(file, section, "HiddenObject", yes(o.visible_only) ? 0 : 1);
    put(file, section, "PaperSpace", flag(o.nPaperSpace));
    put(file, section, "ColorByLayer", flag(o.color_convert));
    put(file, section, "LinestyleByLayer", flag(o.linestyle_convert));
    put(file, section, "LayerWithTag", flag(o.layer_tag));
    put(file, section, "XrefObject", flag(o.references));
    put(file, section, "DetailMessage", flag(o.debug));
    put(file, section, "TransLog", flag(o.log));
    put(file, section, "RelVersion", o.nVersion);
    put(file, section, "ReloadSymbol", flag(o.reload_syms));
    put(file, section, "SymbolExt", flag(o.sym_ext));
    if (std::strcmp(section, kTrnDxfSave) == 0) {
        put(file, section, "DxfType", o.nType);
        put(file, section, "DecimalPlace", o.nPrecision);
    }
}
