/*
 * Checks the block allocator's zero filling, refusals and handles, then the bounded string copy
 * and integer formatting.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"

TEST(Memory, BlocksAreZeroFilledAndGrowWithZeros) {
    auto* p = static_cast<unsigned char*>(mem_alloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
    // The nonzero pattern tells the 64 kept bytes from the 4032 added ones.
    std::memset(p, 0xAB, 64);
    p = static_cast<unsigned char*>(mem_realloc(p, 4096));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0xAB);
    for (int i = 64; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
    mem_free(p);
}

TEST(Memory, RefusedRequestsAllocateNothing) {
    EXPECT_EQ(mem_alloc(0), nullptr);
    EXPECT_EQ(mem_realloc(nullptr, 16), nullptr);
    void* p = mem_alloc(16);
    mem_free(static_cast<char*>(p) + 1);  // not the start of a block: ignored
    mem_free(nullptr);
    // The block still has its handle, so neither free above released it.
    EXPECT_TRUE(mem_handle(p));
    EXPECT_EQ(mem_lock_handle(mem_handle(p)), p);
    mem_free(p);
    EXPECT_FALSE(mem_handle(p));
}

TEST(StrCopyN, TruncatesAndPads) {
    char t[8];
    std::memset(t, 'x', sizeof t);
    // The limit counts the terminator: 4 leaves room for three characters.
    str_copy_n(t, "abcdef", 4);
    EXPECT_STREQ(t, "abc");
    std::memset(t, 'x', sizeof t);
    str_copy_n(t, "ab", 8);
    EXPECT_STREQ(t, "ab");
    for (int i = 2; i < 8; ++i) EXPECT_EQ(t[i], 0);
    char d[8];
    // Six characters and the terminator take seven of the eight bytes.
    fmt_int(-32768, d);
    EXPECT_STREQ(d, "-32768");
}
