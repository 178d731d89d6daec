// Every function a macro may call, called from a compiled macro as a macro author might:
// arguments of the kinds its prototype gives, with wild values (0, -1, the extremes, an
// empty and a 64 KB text, freed and foreign list handles, deleted object ids), on a
// drawing that holds one object of each kind. No call may crash or hang, and the
// drawing's records stay whole.
//
// An input is the name of the function on its first line (any other first line picks
// one by its bytes), then one byte per argument that picks its value: for an argument
// the function reads or writes through, also the variable passed (of the right kind, of
// another size, an array's last element, at an odd place), so that a function that
// reads or writes past the variable it is given is seen.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_curves.h"
#include "api/api_edit.h"
#include "api/api_moves.h"
#include "api/api_scans.h"
#include "display/draw_interface.h"
#include "display/transient_draw.h"
#include "symbols/symbol_interface.h"
#include "text/text_settings.h"
#include "fuzz_drawing.h"
#include "kr/driver.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "macro/macro_host.h"
#include "macro/macro_run.h"
#include "prototype_table.h"
#include "record_table.h"
#include "store/osl_interface.h"
#include "win32.h"

namespace {

struct Declared {
    const char* registered;
    const char* function;
    const char* header;
    const char* result;
    unsigned count;
    const char* params[12];
};

const Declared kDeclared[] = {
#include "kro_signatures.inc"
};

// Functions that wait for a person (a point, a text, a choice, a dialog) or start other
// runs and files of their own: a person's part is fuzzed through the scripts, not here.
bool waits_for_a_person(const std::string& n) {
    static const char* const kNames[] = {
        "KroGetPoint", "KroGet3DPoint", "KroGetString", "KroGetResponse", "KroGetDouble", "KroGetLong",
        "KroGetDist", "KroGetShort", "KroMenuEntry", "KroNestedMenuEntry", "KroLaunchDialogBox",
        "KroSelectbyWindow", "KroSelectbyPolygon", "KroSelectbyPoint", "KroSelect3DbyPoint",
        "KroSelect3DbyWindow", "KroSelect3DbyVolume", "KroSelectLinesegment", "KroRunMacro", "KroCompileMacro",
        "KroPlaybackMessages", "KroCoordInput", "KroGenerateDimension", "KroEditDimension",
        "KroGenerateConstruction", "KroGenerateGrids", "KroPlotDrawing", "KroOpenPlotter", "KroEditPasteSpecial",
        "KroEditInsert", "KroEditActivate", "KroAbort", "KroSwitchMode", "KroWriteCADERR", "KroNewDrawing",
        "KroCloseDrawing", "KroLoadFile", "KroSaveFile", "KroLoadDtf", "KroSaveDtf", "KroOpen", "KroClose",
        "KroEditFillet", "KroEditBreak", "KroObjTrim",
        "KroObjFixParLines", "KroObjOpenSegment", "KroObjCloseSegment", "KroEditDeleteSegment", "KroObjOffset",
        "KroEditOffset", "KroObjFlash", "KroMenuEnable", "KroLaunchDialogBox", "KroVerifyOverwrite",
        "KroDbOpen", "KroDbAttachRelationToDrawing", "KroDbCreateRelDb", "KroDbCreateIndex", "KroSetPaths",
        "KroModifyMeasure", "KroModifyTextOfAssocObjects",
    };
    for (const char* k : kNames)
        if (n == k) return true;
    return false;
}

// The size of a registered record type, from the record table.
int record_size(int index) {
    const RecordType& t = kRecordTypes[index];
    int size = 0;
    for (unsigned e = 0; e < t.entries; ++e) {
        const RecordMember& m = kRecordMembers[t.first + e];
        int one = m.code == 0x80 ? 2 : m.code == 0x81 || m.code == 0x82 ? 4 : m.code == 0x83 ? 8 : m.code == 6 ? m.dim : 0;
        if (m.record >= 0) one = record_size(m.record);
        size += one * (m.run > 0 ? m.run : 1);
    }
    return size;
}

int record_index(const std::string& name) {
    for (unsigned i = 0; i < kRecordTypeCount; ++i)
        if (name == kRecordTypes[i].name) return static_cast<int>(i);
    return -1;
}

// The largest registered record type.
std::string largest_record() {
    int best = 0;
    for (unsigned i = 1; i < kRecordTypeCount; ++i)
        if (record_size(static_cast<int>(i)) > record_size(best)) best = static_cast<int>(i);
    return kRecordTypes[best].name;
}

struct Setup {
    fuzz::scratch dir{"kr-fuzz-macro-"};
    std::vector<int32_t> ids;  // one object of each kind
    int32_t deleted = 0;       // the id of an object that was deleted
};

void make_objects(Setup& s) {
    s.ids.clear();
    const int16_t F = static_cast<int16_t>(KRO_FALSE);
    auto keep = [&s](int32_t id) {
        if (id > 0) s.ids.push_back(id);
    };
    const KRO_DD_POINT a{1000, 1000}, b{50000, 20000};
    KroObjStartline(&a, 1, 1, 0, 0);
    KroObjAddtoline(&b, KRO_DRAWTO);
    keep(KroObjEndline(static_cast<int16_t>(KRO_TRUE), F, static_cast<int16_t>(KRO_OBJECT_COLOR)));
    const KRO_CIRCLE_DEFN circle{{1000, 2000}, 1, 0, 0, 3, 500};
    keep(KroObjCreate(KRO_2D_CIRCLE, &circle, F));
    const KRO_ARC_DEFN arc{{0, 0}, 1, 0, 0, 4, 100, 100, 0, -100, 0};
    keep(KroObjCreate(KRO_2D_ARC, &arc, F));
    const KRO_NODE_DEFN node{{-50, 60}, 1, 5};
    keep(KroObjCreate(KRO_2D_NODE, &node, F));
    KRO_TEXT_DEFN text{};
    text.position = {100, 200};
    text.layer = 1;
    text.height = 400;
    text.width_factor = 1.0;
    std::strcpy(text.string, "Wall");
    keep(KroObjCreate(KRO_2D_TEXT, &text, F));
    const KRO_RECTANGLE_DEFN rect{{0, 0}, {200, 100}, 1, 0, 0, 1};
    keep(KroObjCreate(KRO_2D_RECTANGLE, &rect, F));
    KRO_ELLIPSE_DEFN ellipse{};
    ellipse.point_1 = {0, 0};
    ellipse.point_2 = {1000, 0};
    ellipse.point_3 = {0, 500};
    ellipse.build_via = KRO_ELLIPSE_CTRMAJ;
    keep(KroObjCreate(KRO_2D_ELLIPSE, &ellipse, F));
    int32_t xs[3] = {0, 10000, 20000}, ys[3] = {0, 10000, 0};
    keep(KroGenerateCurve(1, 3, xs, ys, 1, 0, 0, 1, F));
    KRO_TRUETYPE_INFO tt{};
    KroGetTrueTypeInfo(&tt);
    const KRO_DD_POINT at{3000, 3000};
    if (KroDrawTrueType(&at, "Plan", &tt, 0) == KRO_OK) keep(KroGetLastID());
    const KRO_DDD_POINT a3{1000, 1000, 0}, b3{50000, 20000, 3000}, c3{90000, 1000, 9000};
    KroObjStart3Dline(&a3, 1, 1, 0, 0);
    KroObjAddto3Dline(&b3, KRO_DRAWTO);
    keep(KroObjEnd3Dline(static_cast<int16_t>(KRO_TRUE), F, static_cast<int16_t>(KRO_OBJECT_COLOR)));
    KroObjStart3Dface(&a3, &b3, 1, 1, 0, 0, 0);
    KroObjAddto3Dface(&c3, KRO_DRAWTO);
    keep(KroObjEnd3Dface(static_cast<int16_t>(KRO_TRUE), F, static_cast<int16_t>(KRO_OBJECT_COLOR)));
    // A group and a symbol made of copies of the first objects.
    osl* list = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    for (size_t k = 0; k < 2 && k < s.ids.size(); ++k) {
        const KRO_OSL_OBJECT item{KroEditDup(s.ids[k], 100, 100, F, F), 0, 0};
        KroOslAdd(list, &item, F);
    }
    keep(KroMakeGroup(list, 0, &a3));
    KroOslClear(list);
    if (s.ids.size() > 2) {
        const KRO_OSL_OBJECT item{KroEditDup(s.ids[2], 200, 200, F, F), 0, 0};
        KroOslAdd(list, &item, F);
    }
    KroMakeSym(list, KRO_2D_SYMBOL, &a3, s.dir.dir.c_str(), "DOOR.SYM");
    keep(KroPutInstance(KroLoadSymFile(KRO_2D_SYMBOL, s.dir.dir.c_str(), "DOOR.SYM", F), &b3, 1, 1, 1, 0, 0, 0, F));
    KroFreeLocalOsl(list);
    s.deleted = KroObjCreate(KRO_2D_NODE, &node, F);
    KroEditDelete(s.deleted);
    if (s.ids.empty()) s.ids.push_back(1);
}

// A value of the kind a prototype's code gives, picked by one byte.
std::string number_of(int32_t code, uint8_t pick, const Setup& s) {
    static const char* const kShort[] = {"0", "-1", "1", "2", "3", "32767", "-32768", "KRO_TRUE", "KRO_FALSE", "255"};
    static const char* const kDouble[] = {"0", "-1", "1", "0.5", "1E+300", "-1E+300", "1E-300", "360", "-720", "3"};
    if (code == 0x180) return kShort[pick % 10];
    if (code == 0x183) return kDouble[pick % 10];
    // 32-bit: numbers, object ids (live and deleted) and list handles (live, freed, foreign).
    switch (pick % 12) {
        case 0: return "0";
        case 1: return "-1";
        case 2: return "2147483647";
        case 3: return "-2147483647 - 1";
        case 4: return "100000";
        case 5: return std::to_string(s.deleted);
        case 6: return "live_list";
        case 7: return "freed_list";
        case 8: return "live_list + 1";
        case 9: return "1";
        default: return std::to_string(s.ids[(pick / 12u) % s.ids.size()]);
    }
}

std::string text_of(uint8_t pick) {
    switch (pick % 6) {
        case 0: return "\"\"";
        case 1: return "big";
        case 2: return "\"DOOR.SYM\"";
        case 3: return "\"%s%n%d\"";
        case 4: return "\"../../etc/passwd\"";
        default: return "\"Wall\"";
    }
}

// The variable a macro passes where a function takes an address, picked by one byte:
// mostly the kind the prototype asks for, else a variable of another size or type, an
// array's last element, or one at an odd place in the variables (a short before it).
// `refused` is set when the compiler must refuse the call: a variable that is not of the
// one record type the function takes.
std::string address_variable(const Prototype& p, int a, uint8_t pick, const Setup& s, std::string& decls,
                             std::string& body, bool& refused) {
    const int32_t code = p.types[a];
    const std::string v = "a" + std::to_string(a);
    const char* typed = p.records[a];
    if (pick & 0x80) decls += "dim pad" + std::to_string(a) + " as short\n";
    const unsigned how = (pick >> 4) & 7;
    std::string type = code == 0x80 ? "short" : code == 0x81 ? "long" : code == 0x83 ? "double"
                       : typed != nullptr ? typed : largest_record();
    // A whole number or a record of the right kind, in three picks out of eight.
    if (how >= 5) {
        decls += "dim " + v + " as " + type + "\n";
        if (code == 0x80 || code == 0x81 || code == 0x83)
            body += "   " + v + " = " + number_of(static_cast<int32_t>(code | 0x100), pick, s) + "\n";
        if (type == "KRO_DD_POINT" || type == "KRO_DDD_POINT") {
            body += "   " + v + ".x = " + number_of(0x181, static_cast<uint8_t>(pick % 5), s) + "\n";
            body += "   " + v + ".y = " + number_of(0x181, static_cast<uint8_t>(pick / 5 % 5), s) + "\n";
        }
        return v;
    }
    if (how == 4) {  // the last element of a short array of the right kind
        decls += "dim " + v + "(2) as " + type + "\n";
        return v + "(2)";
    }
    // Another kind: a short, a long, a 2D or a 3D point.
    static const char* const kOther[] = {"short", "long", "KRO_DD_POINT", "KRO_DDD_POINT"};
    const std::string other = kOther[how];
    decls += "dim " + v + " as " + other + "\n";
    // A 3D point is taken where a 2D point is (it begins with one), as recorded macros pass it.
    if (code == 13 && typed != nullptr && other != typed && !(other == "KRO_DDD_POINT" && std::string(typed) == "KRO_DD_POINT"))
        refused = true;
    if ((code == 0x80 && other != "short") || (code == 0x81 && other != "long") || code == 0x83) refused = true;
    return v;
}

// The macro that makes one call, with its arguments' variables declared and set.
std::string macro_for(const Prototype& p, const uint8_t* picks, size_t n, const Setup& s, bool& refused) {
    std::string decls = "dim live_list as long, freed_list as long, big as string, k as integer\n";
    std::string body = "sub main\n   big = \"A\"\n   for k = 1 to 16\n      big = big + big\n   next k\n"
                       "   live_list = KroCreateLocalOsl(KRO_OBJECT_COLOR, 0, 0)\n"
                       "   freed_list = KroCreateLocalOsl(KRO_OBJECT_COLOR, 0, 0)\n"
                       "   k = KroFreeLocalOsl(freed_list)\n";
    std::string args;
    refused = false;
    for (int a = 1; a <= p.arg_count; ++a) {
        const uint8_t pick = static_cast<size_t>(a - 1) < n ? picks[a - 1] : 0xF0;
        const int32_t code = p.types[a];
        const std::string v = "a" + std::to_string(a);
        std::string arg;
        switch (code) {
            case 0x180: case 0x181: case 0x183: arg = number_of(code, pick, s); break;
            case 0x80: case 0x81: case 0x83: case 13: arg = address_variable(p, a, pick, s, decls, body, refused); break;
            case 0x104: arg = text_of(pick); break;
            case 4:
                decls += "dim " + v + " as string\n";
                arg = v;
                break;
            default: arg = "0"; break;
        }
        args += (a > 1 ? ", " : "") + arg;
    }
    const bool result = p.types[0] != 5;
    if (result) decls += std::string("dim r as ") + (p.types[0] == 0x80 ? "short" : "long") + "\n";
    body += std::string("   ") + (result ? "r = " : "call ") + p.name + "(" + args + ")\n";
    return decls + "\n" + body + "end sub\n";
}

// A wait for a person that a call starts anyway is answered with Esc, as a person who
// does not want it would; the waits are counted so that one that never ends is seen.
int g_waits = 0;
void esc_for_a_wait() {
    if (++g_waits > 1000) __builtin_trap();
    kr::ScriptCommand c;
    c.op = kr::ScriptOp::Key;
    c.text = "ESC";
    kr::driver_execute(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* s = [] {
        auto* made = new Setup;
        kr::driver_set_window_idle(&esc_for_a_wait);
        return made;
    }();
    std::vector<const Prototype*> callable;
    std::map<std::string, const Declared*> declared;
    for (const Declared& d : kDeclared) declared[d.registered] = &d;
    for (unsigned i = 0; i < kPrototypeCount; ++i)
        if (declared.count(kPrototypes[i].name) && !waits_for_a_person(kPrototypes[i].name))
            callable.push_back(&kPrototypes[i]);
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const std::string first(reinterpret_cast<const char*>(data), end ? static_cast<size_t>(end - data) : size);
    const Prototype* p = nullptr;
    for (const Prototype* c : callable)
        if (first == c->name) p = c;
    if (p == nullptr) {
        uint32_t h = 0;
        for (char c : first) h = h * 31 + static_cast<uint8_t>(c);
        p = callable[h % callable.size()];
    }
    const uint8_t* picks = end ? end + 1 : data + size;
    const size_t n = static_cast<size_t>(data + size - picks);

    if (!fuzz::open_drawing()) return 0;
    make_objects(*s);
    const std::string source = s->dir.dir + "/call.zml";
    bool refused = false;
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        const std::string text = macro_for(*p, picks, n, *s, refused);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    g_waits = 0;
    // Every call compiles but one passing a variable of another kind than the one the
    // function takes, which the compiler refuses.
    const bool compiled = KroCompileMacro(source.c_str()) == KRO_OK;
    if (compiled == refused) __builtin_trap();
    if (compiled) KroRunMacro((s->dir.dir + "/call.zmx").c_str());
    fuzz::stored_records();
    fuzz::close_drawings();
    return 0;
}
