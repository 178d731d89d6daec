#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>

#include "store/id_slot_table.h"

// Any id is a key, the ones a free or given-up slot might be mistaken for among them.
TEST(IdSlotTable, EveryIdIsAKey) {
    id_slot_table t;
    EXPECT_EQ(t.find(0), -1);
    t.erase(7);  // nothing to erase in an empty table
    const int32_t keys[] = {0, -1, -2, INT32_MIN, INT32_MAX, 1000000, -1000001};
    int32_t value = 0;
    for (int32_t k : keys) t.set(k, value++);
    value = 0;
    for (int32_t k : keys) EXPECT_EQ(t.find(k), value++) << k;
    t.set(-1, 0);
    EXPECT_EQ(t.find(-1), 0);
    t.erase(0);
    EXPECT_EQ(t.find(0), -1);
    EXPECT_EQ(t.find(INT32_MIN), 3);
    EXPECT_FALSE(t.empty());
}

// Against a map through growth and the churn of a layer change (each id erased and a
// new one set), so that given-up slots pile up between growths.
TEST(IdSlotTable, FollowsAMapThroughGrowthAndChurn) {
    id_slot_table t;
    std::map<int32_t, int32_t> m;
    std::mt19937 rng(5);
    // Ids of pages apart share their low digits, as a layer change's copies do.
    const auto id_of = [](int page, int seq) { return page * 1000000 + seq; };
    for (int seq = 1; seq <= 20000; ++seq) {
        t.set(id_of(3, seq), seq);
        m[id_of(3, seq)] = seq;
    }
    for (int round = 0; round < 3; ++round)
        for (int seq = 1; seq <= 20000; ++seq) {
            const int32_t from = id_of(3 + round, seq), to = id_of(4 + round, seq);
            if (rng() % 8 == 0) continue;  // left where it was
            if (m.erase(from) == 0) continue;
            t.erase(from);
            t.set(to, seq + round);
            m[to] = seq + round;
        }
    for (int page = 3; page <= 6; ++page)
        for (int seq = 1; seq <= 20000; ++seq) {
            const auto it = m.find(id_of(page, seq));
            ASSERT_EQ(t.find(id_of(page, seq)), it == m.end() ? -1 : it->second) << page << " " << seq;
        }
    std::map<int32_t, int32_t> seen;
    t.each([&](int32_t id, int32_t v) { EXPECT_TRUE(seen.emplace(id, v).second); });
    EXPECT_EQ(seen, m);
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.find(id_of(3, 1)), -1);
}
