/*
 * Looks messages up by id and walks the table behind the lookup: known, wrapped and missing ids,
 * the storage that two lookups share, and the order, length and characters of the texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "lumerk.h"
#include "message_table.h"

TEST(GetString, KnownAndMissingIds) {
    EXPECT_STREQ(get_string(1149), "KORVELIN");
    // Only the low 16 bits of the id count: 1149 + 65536 finds the text of 1149, and -1 below is
    // reported as 65535.
    EXPECT_STREQ(get_string(1149 + 65536), "KORVELIN");
    EXPECT_STREQ(get_string(300), "300 - NO MSG");
    EXPECT_STREQ(get_string(-1), "65535 - NO MSG");
    EXPECT_STREQ(get_string(40000), "40000 - NO MSG");
    EXPECT_STREQ(get_string(3096), "Drawing is full");
    EXPECT_STREQ(get_string(3660), "Sep: ");
    EXPECT_STREQ(get_string(650), "\"");
    EXPECT_STREQ(get_string(1024), "Can not load Associative object(s)\n # of them =");
}

TEST(GetString, OneSharedBuffer) {
    // The second lookup overwrites what the first pointer shows, so a caller must copy a text it
    // wants to keep.
    const char* a = get_string(1149);
    const char* b = get_string(3096);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "Drawing is full");
}

TEST(MessageTable, IdsAscendUniqueAndTextsFit) {
    ASSERT_GT(kMessageCount, 0u);
    std::set<unsigned> ids;
    for (unsigned i = 0; i < kMessageCount; ++i) {
        const MessageEntry& e = kMessageTable[i];
        EXPECT_TRUE(ids.insert(e.id).second) << "repeated id " << e.id;
        if (i > 0) {
            EXPECT_LT(kMessageTable[i - 1].id, e.id);
        }
        EXPECT_LE(std::strlen(e.text), static_cast<size_t>(kMessageMaxText)) << "message " << e.id;
        // The system's texts are single-byte code-page strings.
        for (const char* p = e.text; *p; ++p)
            EXPECT_TRUE(*p == '\n' || (*p >= 0x20 && *p < 0x7F)) << "message " << e.id;
    }
}
