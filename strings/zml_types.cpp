// zml_types: the record types of the macro language, given to the engine member by
// member.
#include <cstdio>
#include <cstring>

#include "engine_imports.h"
#include "kro_records.h"  // checks the declared records against their fixed sizes
#include "record_table.h"
#include "strings_lib.h"
#include "zml/zml.h"

namespace {

// One member array serves every registration; each fills it from the first member on.
ZML_MEMBER g_members[kMemberArraySize];
// The type id the engine gave each record type at its last registration.
int32_t g_type_ids[kMaxRecordTypes];

void set_member(ZML_MEMBER& m, const char* name, int16_t type, int16_t dim) {
    // The whole name field is written, so no byte of an earlier member stays behind.
    const size_t n = strnlen(name, sizeof m.name - 1);
    std::memset(m.name, 0, sizeof m.name);
    std::memcpy(m.name, name, n);
    m.type = type;
    m.dim = dim;
    m.zero = 0;
}

}  // namespace

int32_t zml_type_id(const char* name) {
    for (unsigned t = 0; t < kRecordTypeCount; ++t)
        if (std::strcmp(kRecordTypes[t].name, name) == 0) return g_type_ids[t];
    return 0;
}

extern "C" void zml_types(uint32_t engine) {
    auto define = reinterpret_cast<ZmlDefineTypeProc>(zml_engine_entry(ZML_ORD_DEFINE_TYPE));
    if (define == nullptr) return;
    for (unsigned t = 0; t < kRecordTypeCount; ++t) {
        const RecordType& type = kRecordTypes[t];
        unsigned n = 0;
        for (unsigned e = 0; e < type.entries; ++e) {
            const RecordMember& m = kRecordMembers[type.first + e];
            // A member that is a record carries the id that record type was given.
            int16_t code = m.record >= 0 ? static_cast<int16_t>(g_type_ids[m.record]) : m.code;
            if (m.run == 0) {
                set_member(g_members[n++], m.name, code, m.dim);
                continue;
            }
            for (int k = 0; k < m.run; ++k) {
                char name[sizeof g_members[0].name];
                std::snprintf(name, sizeof name, "%s%d", m.name, k);
                set_member(g_members[n++], name, code, m.dim);
            }
        }
        g_type_ids[t] = define(engine, type.name, type.member_count, g_members);
    }
}
