// The declared interface records against the record types the engine is given: the
// same members, in the same order, at the offsets their registered widths give.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kro_records.h"
#include "strings_lib.h"
#include "zml/registry.h"

namespace {

struct Declared {
    std::string record;
    std::string member;  // a run is expanded to stem0, stem1, ...
    size_t offset;
    size_t size;
    size_t record_size;
};

std::vector<Declared> declared_members() {
    std::vector<Declared> all;
#define KRO_MEMBER(r, m) all.push_back({#r, #m, offsetof(r, m), sizeof(r::m), sizeof(r)});
#define KRO_MEMBER_RUN(r, m, n)                                                               \
    for (size_t i = 0; i < (n); ++i)                                                          \
        all.push_back({#r, #m + std::to_string(i), offsetof(r, m) + i * (sizeof(r::m) / (n)), \
                       sizeof(r::m) / (n), sizeof(r)});
#include "kro_record_members.inc"
#undef KRO_MEMBER
#undef KRO_MEMBER_RUN
    return all;
}

}  // namespace

TEST(InterfaceRecords, MatchTheRegisteredRecordTypes) {
    const uint32_t engine = 0x5201;
    zml::forget(engine);
    zml_types(engine);
    const auto& types = zml::registry(engine).types;
    ASSERT_EQ(types.size(), 98u);

    std::map<std::string, std::vector<Declared>> declared;
    for (const auto& d : declared_members()) declared[d.record].push_back(d);
    EXPECT_EQ(declared.size(), types.size());

    const std::map<int16_t, size_t> basic = {{0x80, 2}, {0x81, 4}, {0x82, 4}, {0x83, 8}};
    std::map<int32_t, size_t> size_of_id;  // registered record types by id
    int untyped = 0;
    for (const auto& t : types) {
        auto it = declared.find(t.name);
        ASSERT_NE(it, declared.end()) << t.name << " is not declared";
        const auto& d = it->second;
        ASSERT_EQ(d.size(), t.members.size()) << t.name;
        size_t offset = 0;
        for (size_t i = 0; i < d.size(); ++i) {
            const ZML_MEMBER& m = t.members[i];
            std::string where = t.name + "." + d[i].member;
            EXPECT_EQ(std::string(m.name), d[i].member) << where;
            size_t width;
            if (basic.count(static_cast<int>(m.type))) {
                width = basic.at(static_cast<int>(m.type));
            } else if (m.type == 6) {
                width = static_cast<size_t>(m.dim);
            } else if (size_of_id.count(static_cast<int>(m.type))) {
                width = size_of_id[static_cast<int>(m.type)];
            } else {
                // A member of a record type the engine is not told of: only its
                // declaration gives its width.
                ASSERT_EQ(static_cast<int>(m.type), 0) << where;
                ++untyped;
                width = d[i].size;
            }
            EXPECT_EQ(d[i].offset, offset) << where;
            EXPECT_EQ(d[i].size, width) << where;
            offset += width;
        }
        EXPECT_EQ(d.front().record_size, offset) << t.name << ": declared size against registered widths";
        size_of_id[t.id] = offset;
    }
    EXPECT_EQ(untyped, 1);
    // The leader's six object ids fill the gap the engine is not told of.
    EXPECT_EQ(sizeof(KRO_LEADER_OBJS), 24u);
    zml::forget(engine);
}

TEST(InterfaceRecords, FieldsLieWhereTheFilesPutThem) {
    // Fields whose offsets the translator options and the symbol attribute records fix.
    EXPECT_EQ(offsetof(KRO_FILE_DWG_LOAD_CONFIG, szSysPath), 52u);
    EXPECT_EQ(offsetof(KRO_FILE_DWG_LOAD_CONFIG, nPaperSpace), 180u);
    EXPECT_EQ(offsetof(KRO_ATTRIBUTE_DISPLAY, fRotation), 16u);
    EXPECT_EQ(offsetof(KRO_ATTRIBUTE_DISPLAY, szName), 64u);
}
