// What the strings library registers with the macro engine, and in what order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "constant_table.h"
#include "kr/modules.h"
#include "strings_lib.h"
#include "zml/registry.h"

// The last test walks the export table of each of these two modules, up to the entry whose ordinal
// is 0.
KR_ORDINAL_EXPORTS(strings);
KR_ORDINAL_EXPORTS(zml);

namespace {

// Each test registers on an engine handle of its own and drops it afterwards.
struct Engine {
    uint32_t handle;
    // The handle is dropped on entry as well as on exit, so definitions left under the same number
    // cannot add to the exact counts the tests expect.
    explicit Engine(uint32_t h) : handle(h) { zml::forget(h); }
    ~Engine() { zml::forget(handle); }
    // The registry is looked up by handle on each call, so a test sees whatever has been
    // registered up to that moment.
    const zml::Registry& defs() const { return zml::registry(handle); }
};

// Scans in registration order and returns the first match, or null when the name is absent. The
// pointer leads into the registry's own list, so take it only after the registering calls are
// done.
const zml::FunctionDef* find_function(const zml::Registry& r, const std::string& name) {
    for (const auto& f : r.functions)
        if (f.name == name) return &f;
    return nullptr;
}

// Works like find_function, and callers also use the pointer's distance from the start of the list
// as the type's position in the order of registration.
const zml::TypeDef* find_type(const zml::Registry& r, const std::string& name) {
    for (const auto& t : r.types)
        if (t.name == name) return &t;
    return nullptr;
}

// A name that fills its whole array has no terminating zero, so the length is bounded by the size
// of the field.
std::string member_name(const ZML_MEMBER& m) {
    return std::string(m.name, strnlen(m.name, sizeof m.name));
}

}  // namespace

TEST(ZmlConstants, RegistersEveryEntryInTableOrder) {
    Engine e(0x5101);
    EXPECT_EQ(zml_constants(e.handle), 0);  // the answer of the last registration
    const auto& c = e.defs().constants;
    // This must stop the test on a mismatch, because the checks below index fixed positions.
    ASSERT_EQ(c.size(), 1173u);
    // The order string holds one letter for each registration, so a run of 1173 times 'c' also
    // shows that nothing but constants was registered.
    EXPECT_EQ(e.defs().order, std::string(1173, 'c'));
    for (size_t i = 0; i < c.size(); ++i) {
        // The first four entries are the 32-bit ones and carry 0x81; the rest are 16-bit and carry
        // 0x80. The casts below follow the same split, since reading an entry at the wrong width
        // would give a wrong value.
        EXPECT_EQ(c[i].type, i < 4 ? 0x81 : 0x80) << c[i].name;
        EXPECT_EQ(c[i].kind, 2) << c[i].name;
    }
    // The engine keeps the addresses of the values, which are the table's own.
    EXPECT_EQ(c[0].name, "KRO_TEMP_SEGID");
    // Compares addresses, not numbers: a copy holding the same value would fail here.
    EXPECT_EQ(c[0].value, &kLongConstants[0].value);
    EXPECT_EQ(*static_cast<const int32_t*>(c[0].value), -1000);
    EXPECT_EQ(c[3].name, "KRO_SGERR");
    EXPECT_EQ(*static_cast<const int32_t*>(c[3].value), -999);
    EXPECT_EQ(c[4].name, "IDM_2D");
    EXPECT_EQ(*static_cast<const int16_t*>(c[4].value), 2300);
    EXPECT_EQ(c.back().name, "KRO_TRACK_PROJECTED");
    EXPECT_EQ(*static_cast<const int16_t*>(c.back().value), 2);

    // The five names that stand twice are registered twice, with one value.
    std::map<std::string, std::vector<int16_t>> seen;
    // Starts at 4 to leave out the 32-bit entries, as every value collected here is read as 16
    // bits.
    for (size_t i = 4; i < c.size(); ++i) seen[c[i].name].push_back(*static_cast<const int16_t*>(c[i].value));
    std::set<std::string> twice;
    for (const auto& [name, values] : seen) {
        if (values.size() < 2) continue;
        twice.insert(name);
        EXPECT_EQ(values.size(), 2u) << name;
        EXPECT_EQ(values[0], values[1]) << name;
    }
    // Comparing whole sets catches both a new duplicate and one that has disappeared.
    EXPECT_EQ(twice, (std::set<std::string>{"IDM_GRID_DISPLAY", "KRO_DB_STD_SETUP", "KRO_DB_TEXTURE_AREA",
                                            "KRO_TRUETYPE_RTF", "KRO_TRUETYPE_TEXT"}));
}

TEST(ZmlTypes, RegistersTheRecordTypesMemberByMember) {
    Engine e(0x5102);
    zml_types(e.handle);
    const auto& types = e.defs().types;
    ASSERT_EQ(types.size(), 98u);
    EXPECT_EQ(e.defs().order, std::string(98, 't'));

    ASSERT_EQ(types.front().name, "KRO_DD_POINT");
    // The member count has to hold before members 0 and 1 are read.
    ASSERT_EQ(types.front().count, 2);
    EXPECT_EQ(member_name(types.front().members[0]), "x");
    EXPECT_EQ(member_name(types.front().members[1]), "y");
    EXPECT_EQ(static_cast<int>(types.front().members[1].type), 0x81);
    EXPECT_EQ(types.back().name, "KRO_REFERENCE_DEFN");

    // Every member is a basic type, a character array, or a record type registered
    // before it under the id the engine answered for it.
    std::map<int32_t, std::string> ids;
    // Both counters tally exceptional members, so that the exact totals can be checked after the
    // loop.
    int floats = 0, zero_types = 0;
    for (const auto& t : types) {
        // The count field and the member list are separate, and the tests index the list by the
        // count, so the two must agree.
        ASSERT_EQ(t.members.size(), static_cast<size_t>(t.count)) << t.name;
        for (const auto& m : t.members) {
            EXPECT_EQ(static_cast<int>(m.zero), 0);
            // Type 6 is the character array, the one kind of member that needs a length in dim;
            // for the other kinds dim has to be 0.
            if (m.type == 6) {
                EXPECT_GT(static_cast<int>(m.dim), 0) << t.name << "." << member_name(m);
                continue;
            }
            EXPECT_EQ(static_cast<int>(m.dim), 0) << t.name << "." << member_name(m);
            if (m.type == 0x82) ++floats;
            // Code 0 is neither a basic type nor a known id, and a single member of all the types
            // may carry it.
            if (m.type == 0) {
                ++zero_types;
                EXPECT_EQ(t.name + "." + member_name(m), "KRO_LEADER_DIMENSION.objects");
            }
            // Codes 0x80 to 0x83 are basic types and need no lookup; what gets past this line is a
            // record id or 0.
            if (m.type >= 0x80 && m.type <= 0x83) continue;
            if (m.type != 0) {
                EXPECT_TRUE(ids.count(static_cast<int>(m.type))) << t.name << "." << member_name(m) << " names no earlier type";
            }
        }
        // The id is entered only after the type's own members have been checked, so a type that
        // names itself or a later one fails the lookup above.
        ids[t.id] = t.name;
    }
    // Two types sharing an id would fall together in the map and leave fewer than 98 entries.
    EXPECT_EQ(ids.size(), 98u) << "type ids are distinct";
    EXPECT_EQ(floats, 1);
    EXPECT_EQ(zero_types, 1);

    const auto* text = find_type(e.defs(), "KRO_DIM_LIN_TEXT");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(member_name(text->members[0]), "str");
    EXPECT_EQ(static_cast<int>(text->members[0].type), 6);
    // The array's length is held in dim and not in the type code, so both are checked.
    EXPECT_EQ(static_cast<int>(text->members[0].dim), 61);
    EXPECT_EQ(static_cast<int>(text->members[2].type), types.front().id);  // position is a KRO_DD_POINT

    const auto* attr = find_type(e.defs(), "KRO_ATTRIBUTE_DISPLAY");
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(member_name(attr->members[4]), "fRotation");
    EXPECT_EQ(static_cast<int>(attr->members[4].type), 0x82);
}

TEST(ZmlTypes, RunsAndThePropertyFilter) {
    Engine e(0x5103);
    zml_types(e.handle);
    const auto& r = e.defs();
    // Runs of members are named by the stem and a running number from 0.
    struct Run { const char* type; const char* stem; int count; int16_t code; int16_t dim; };
    const Run runs[] = {
        {"GRID_VALUES", "field", 128, 0x81, 0},   {"SPACING_VALUES", "field", 40, 0x81, 0},
        {"PROP_FILTER_BUTTONS", "field", 255, 0x80, 0}, {"PROP_LINE_STYLE_LIST", "field", 16, 0x80, 0},
        {"PROP_LAYER_LIST", "field", 256, 0x80, 0},  {"PROP_2D_OBJ_TYPES", "field", 9, 0x80, 0},
        {"PROP_3D_OBJ_TYPES", "field", 5, 0x80, 0},  {"PROP_WEIGHT_LIST", "field", 127, 0x80, 0},
        {"RFS_STATUS", "field", 8, 0x80, 0},        {"RFS_NAME", "name", 8, 6, 64},
        {"KRO_MAXCOLS", "color", 255, 0x80, 0},
    };
    // For GRID_VALUES, for instance, the loop expects field0 to field127, each with code 0x81 and
    // dim 0. For RFS_NAME it expects name0 to name7, each a character array of 64.
    for (const auto& run : runs) {
        const auto* t = find_type(r, run.type);
        ASSERT_NE(t, nullptr) << run.type;
        // A shorter type has to stop the test here, because the inner loop indexes members up to
        // the expected count.
        ASSERT_EQ(t->count, run.count) << run.type;
        for (int i = 0; i < run.count; ++i) {
            EXPECT_EQ(member_name(t->members[i]), run.stem + std::to_string(i)) << run.type;
            EXPECT_EQ(static_cast<int>(t->members[i].type), run.code) << run.type;
            EXPECT_EQ(static_cast<int>(t->members[i].dim), run.dim) << run.type;
        }
    }
    // The filter's six lists are registered before it and named by their ids.
    const auto* filter = find_type(r, "KRO_PROPERTY_FILTER");
    ASSERT_NE(filter, nullptr);
    std::map<std::string, std::string> list_of = {
        {"prop_color_buttons", "PROP_FILTER_BUTTONS"}, {"prop_line_style_list", "PROP_LINE_STYLE_LIST"},
        {"prop_layer_list", "PROP_LAYER_LIST"},       {"prop_2D_obj_types", "PROP_2D_OBJ_TYPES"},
        {"prop_3D_obj_types", "PROP_3D_OBJ_TYPES"},   {"prop_weight_list", "PROP_WEIGHT_LIST"}};
    int found = 0;
    for (const auto& m : filter->members) {
        auto it = list_of.find(member_name(m));
        // The filter has to hold the six lists but may have other members, which are passed over.
        if (it == list_of.end()) continue;
        ++found;
        const auto* list = find_type(r, it->second);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(static_cast<int>(m.type), list->id) << it->first;
        // Both pointers lead into the same list, so the differences are positions: a list must
        // stand before the filter, or its id would not have been known when the filter was
        // registered.
        EXPECT_LT(list - r.types.data(), filter - r.types.data());
    }
    // Without this count, a list member that was renamed or dropped would be passed over in the
    // loop and go unnoticed.
    EXPECT_EQ(found, 6);
}

// Both engines are alive at once, so ids kept from the first registration would show up in the
// second one's records.
TEST(ZmlTypes, ASecondEngineGetsTheTypesAgainUnderItsOwnIds) {
    Engine first(0x5104), second(0x5105);
    zml_types(first.handle);
    zml_types(second.handle);
    const auto* p1 = find_type(first.defs(), "KRO_DD_POINT");
    const auto* p2 = find_type(second.defs(), "KRO_DD_POINT");
    const auto* node = find_type(second.defs(), "KRO_NODE_DEFN");
    ASSERT_TRUE(p1 && p2 && node);
    // The next check means something only if the ids differ; with equal ids, a member carrying the
    // first engine's id would pass as well.
    ASSERT_NE(p1->id, p2->id);
    EXPECT_EQ(static_cast<int>(node->members[0].type), p2->id);
}

TEST(ZmlPrototypes, RegistersAllInTableOrder) {
    Engine e(0x5106);
    zml_prototypes(e.handle);
    const auto& f = e.defs().functions;
    ASSERT_EQ(f.size(), 519u);
    EXPECT_EQ(e.defs().order, std::string(519, 'f'));

    // Core library 200-449 and 698-701, then the attribute library, then the core
    // library's 451-709 without 698-701, each run in ascending order of ordinal.
    size_t i = 0;
    // The list is cut wherever the library changes, and the three loops share one index, so each
    // run begins where the one before it ended.
    std::vector<int32_t> run1, run2, run3;
    for (; i < f.size() && f[i].library == "brim.dll"; ++i) run1.push_back(f[i].ordinal);
    for (; i < f.size() && f[i].library == "pellor.dll"; ++i) run2.push_back(f[i].ordinal);
    for (; i < f.size() && f[i].library == "brim.dll"; ++i) run3.push_back(f[i].ordinal);
    // Anything left over would mean a fourth run or an unexpected library.
    EXPECT_EQ(i, f.size());
    EXPECT_EQ(run1.size() + run3.size(), 495u);
    EXPECT_EQ(run2.size(), 24u);
    // Sorted with no equal neighbours means strictly ascending, so no ordinal occurs twice within
    // a run.
    for (auto* run : {&run1, &run2, &run3})
        EXPECT_TRUE(std::is_sorted(run->begin(), run->end()) &&
                    std::adjacent_find(run->begin(), run->end()) == run->end());
    // The first run's ordinals jump from the 449 range straight to 698-701, which is why the third
    // run must leave those four out.
    for (int32_t o : run1) EXPECT_TRUE(o >= 200 && (o <= 449 || (o >= 698 && o <= 701))) << o;
    EXPECT_EQ(run1.front(), 200);
    EXPECT_EQ(run1.back(), 701);
    EXPECT_EQ(run2.front(), 2);
    EXPECT_EQ(run2.back(), 26);
    for (int32_t o : run3) EXPECT_TRUE(o >= 451 && o <= 709 && (o < 698 || o > 701)) << o;
    EXPECT_EQ(run3.back(), 709);

    for (const auto& fn : f) {
        // Entry 0 of types is the result and the arguments follow, so a function without arguments
        // still has one entry.
        EXPECT_EQ(fn.types.size(), static_cast<size_t>(fn.arg_count) + 1) << fn.name;
        EXPECT_LE(fn.arg_count, 11) << fn.name;
    }
}

TEST(ZmlPrototypes, Bindings) {
    Engine e(0x5107);
    // As the program registers: the record types first, whose ids the prototypes carry.
    zml_types(e.handle);
    zml_prototypes(e.handle);
    // The types are listed with the result first, then the arguments in order, just as the
    // registry keeps them.
    struct Case { const char* name; const char* library; int32_t ordinal; std::vector<int32_t> types; };
    const Case cases[] = {
        // 16-bit result; record address, 32-bit by value, three 16-bit by value.
        {"KroDrawCircle", "brim.dll", 206, {0x80, 13, 0x181, 0x180, 0x180, 0x180}},
        {"KroOpen", "brim.dll", 200, {0x81, 0x104, 0x180, 0x180, 0x180}},
        {"KroSetAssignAttributes", "brim.dll", 580, {0x80, 0x180}},
        {"KroEditAreaFill", "brim.dll", 581, {0x80, 0x181, 0x180}},
        {"KroObjAreaFill", "brim.dll", 582, {0x80, 0x181, 0x180}},
        {"KroEditLineCombine", "brim.dll", 691, {0x80, 0x181, 0x180, 0x181, 0x180, 0x81}},
        {"KroEditLineExplode", "brim.dll", 692, {0x80, 0x181, 0x81, 0x180}},
        {"KroDbCanISql", "pellor.dll", 19, {0x80}},
        {"KroNewDrawing", "brim.dll", 474, {0x80}},
        {"KroIntrAa", "brim.dll", 318, {5, 13, 13, 13, 0x181, 13, 13, 13, 0x181, 13, 13, 0x80}},
        {"KroGetSnapAngle", "brim.dll", 379, {5, 0x83}},
        {"KroBasicCopyString", "brim.dll", 531, {0x80, 0x181, 4}},
        {"KroGetnodeType", "brim.dll", 216, {0x80, 0x80}},
        {"KroDwgScaleToString", "brim.dll", 639, {5, 0x183, 0x104}},
        {"KroEditSymbol", "brim.dll", 706, {0x80, 0x181}},
        {"KroMenuEnable", "brim.dll", 709, {0x80, 0x80, 0x80, 0x180}},
    };
    // A record of one type is registered as that type's id; the table above writes 13 for
    // any record.
    auto record_name = [&](int32_t code) -> std::string {
        // Returns an empty name for a code that is not the id of a registered type, which is how
        // the loop below tells records from basic types.
        for (const auto& t : e.defs().types)
            if (t.id == code) return t.name;
        return "";
    };
    for (const auto& c : cases) {
        const auto* fn = find_function(e.defs(), c.name);
        ASSERT_NE(fn, nullptr) << c.name;
        EXPECT_EQ(fn->library, c.library) << c.name;
        EXPECT_EQ(fn->ordinal, c.ordinal) << c.name;
        std::vector<int32_t> codes = fn->types;
        // Starts at 1 because entry 0 is the result. In KroDrawCircle, entry 1 holds the id
        // answered for KRO_DD_POINT and becomes 13, while 0x181 and the three 0x180 stay as they
        // are.
        for (size_t a = 1; a < codes.size(); ++a)
            if (!record_name(codes[a]).empty()) codes[a] = 13;
        EXPECT_EQ(codes, c.types) << c.name;
        EXPECT_EQ(fn->arg_count + 1, static_cast<int32_t>(c.types.size())) << c.name;
    }
    // Writing 13 for every record hides which record is meant, so two functions are checked by the
    // name of the type itself.
    EXPECT_EQ(record_name(find_function(e.defs(), "KroGetDwgInfo")->types[1]), "KRO_DWG_INFO");
    EXPECT_EQ(record_name(find_function(e.defs(), "KroDrawCircle")->types[1]), "KRO_DD_POINT");
    EXPECT_EQ(find_function(e.defs(), "KroPutInstance1")->arg_count, 10);
    int most = 0;
    for (const auto& fn : e.defs().functions) most = std::max(most, fn.arg_count);
    // The limit is reached as well as kept: KroIntrAa above has twelve entries, a result and
    // eleven arguments.
    EXPECT_EQ(most, 11);

    // Exports that macros may not call are not registered, nor are 450, 528 and 631.
    for (const char* hidden : {"KroObjCreateAux", "KroDrawBitmap", "KroFgets", "KroExitCallback",
                               "KroProcessStatusMacroCommand", "KroObjHeader", "XKroChooseColor"})
        EXPECT_EQ(find_function(e.defs(), hidden), nullptr) << hidden;
    // The three ordinals are checked for this library alone, since ordinals are counted separately
    // in each library.
    for (const auto& fn : e.defs().functions)
        if (fn.library == "brim.dll") {
            EXPECT_TRUE(fn.ordinal != 450 && fn.ordinal != 528 && fn.ordinal != 631) << fn.ordinal;
        }
}

TEST(OrdinalExports, StringsAndEngine) {
    struct Case { uint16_t ordinal; const char* name; void* proc; };
    const Case strings[] = {
        {1, "zml_constants", reinterpret_cast<void*>(&zml_constants)},
        {2, "zml_prototypes", reinterpret_cast<void*>(&zml_prototypes)},
        {3, "zml_types", reinterpret_cast<void*>(&zml_types)},
        {4, "get_idm_value", reinterpret_cast<void*>(&get_idm_value)},
        {5, "get_macro_string", reinterpret_cast<void*>(&get_macro_string)},
    };
    size_t n = 0;
    for (const KrOrdinalExport* x = strings_ordinal_exports; x->ordinal; ++x, ++n) {
        // An extra entry in the export table has to stop the test before strings[n] is read past
        // its end.
        ASSERT_LT(n, std::size(strings));
        EXPECT_EQ(x->ordinal, strings[n].ordinal);
        EXPECT_STREQ(x->name, strings[n].name);
        // Comparing addresses shows that an ordinal leads to the right function and not merely to
        // the right name.
        EXPECT_EQ(x->proc, strings[n].proc);
    }
    // The loop alone would accept a table that ends early; the final count catches that.
    EXPECT_EQ(n, std::size(strings));

    std::set<uint16_t> engine;
    // Only the presence of ordinals matters for the engine, so they go into a set and their order
    // is not checked.
    for (const KrOrdinalExport* x = zml_ordinal_exports; x->ordinal; ++x) engine.insert(x->ordinal);
    // The registration entries are among the engine's exports.
    for (uint16_t ordinal : {102, 134, 148}) EXPECT_EQ(engine.count(ordinal), 1u) << ordinal;
}
