// The engine's registration entries: constants, record types and callable functions.
#include <map>

#include "zml/registry.h"
#include "zml/zml.h"

namespace {

std::map<uint32_t, zml::Registry>& registries() {
    static std::map<uint32_t, zml::Registry> all;
    return all;
}

// Type ids lie above every basic type code and are never given twice in a process,
// so a member never names a record type of an earlier engine by mistake.
int32_t g_next_type_id = 1000;

}  // namespace

namespace zml {

const Registry& registry(uint32_t engine) {
    return registries()[engine];
}

void forget(uint32_t engine) {
    registries().erase(engine);
}

}  // namespace zml

extern "C" int32_t ZmlDefineConstant(uint32_t engine, const char* name, int32_t type, int32_t kind,
                                     const void* value) {
    zml::Registry& r = registries()[engine];
    r.constants.push_back({name ? name : "", type, kind, value});
    r.order += 'c';
    return 0;
}

extern "C" int32_t ZmlDefineType(uint32_t engine, const char* name, int32_t count, const ZML_MEMBER* members) {
    zml::Registry& r = registries()[engine];
    zml::TypeDef t{name ? name : "", count, {}, g_next_type_id++};
    if (members && count > 0) t.members.assign(members, members + count);
    r.types.push_back(std::move(t));
    r.order += 't';
    return r.types.back().id;
}

extern "C" int32_t ZmlDefineFunction(uint32_t engine, const char* name, int32_t arg_count, const int32_t* types,
                                     const char* library, int32_t ordinal) {
    zml::Registry& r = registries()[engine];
    zml::FunctionDef fn{name ? name : "", arg_count, {}, library ? library : "", ordinal};
    if (types && arg_count >= 0) fn.types.assign(types, types + arg_count + 1);
    r.functions.push_back(std::move(fn));
    r.order += 'f';
    return 0;
}
