/*
 * Checks that handles are bound to a kind and go stale once freed, that the Win32 handle types
 * convert only as callers need, and that global memory follows the Win32 locking rules.
 */
#include <gtest/gtest.h>

#include "kr/handles.h"
#include "win32.h"

TEST(Handles, TypedLiveAndStale) {
    int a = 1, b = 2;
    uint32_t h = kr::handle_new(HandleKind::Window, &a);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(kr::handle_get(h, HandleKind::Window), &a);
    EXPECT_EQ(kr::handle_get(h, HandleKind::Pen), nullptr);  // wrong kind
    EXPECT_TRUE(kr::handle_free(h, HandleKind::Window));
    EXPECT_EQ(kr::handle_get(h, HandleKind::Window), nullptr);  // dead
    uint32_t h2 = kr::handle_new(HandleKind::Window, &b);       // same slot, new generation
    EXPECT_NE(h2, h);
    EXPECT_EQ(kr::handle_get(h, HandleKind::Window), nullptr);
    // A stale handle must not free the slot's new owner; the next check shows b is still
    // reachable.
    EXPECT_FALSE(kr::handle_free(h, HandleKind::Window));
    EXPECT_EQ(kr::handle_get(h2, HandleKind::Window), &b);
    kr::handle_free(h2, HandleKind::Window);
    EXPECT_EQ(kr::handle_get(0, HandleKind::Window), nullptr);
}

TEST(Handles, Win32Idioms) {
    HWND w = NULL;
    EXPECT_FALSE(w);
    EXPECT_TRUE(w == NULL);
    LPARAM lp = 0x01000005;
    w = (HWND)lp;
    EXPECT_EQ((LPARAM)w, lp);
    HPEN pen(7u);
    HGDIOBJ any = pen;  // a pen passes as HGDIOBJ
    EXPECT_EQ((HPEN)any, pen);
    // Converting to the general HGDIOBJ is implicit, but going back needs a cast, and unrelated
    // kinds do not mix.
    static_assert(!std::is_convertible_v<HPEN, HWND>);
    static_assert(!std::is_convertible_v<HGDIOBJ, HPEN>);
}

TEST(GlobalMemory, LockCountsAndHandles) {
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_TRUE(h);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    // The low byte of the flags is the lock count, 1 after one lock. GlobalUnlock then returns
    // FALSE because the count reaches zero, and GlobalFree returns NULL on success, so both false
    // results below mean success.
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 1u);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalFree(h));
    EXPECT_EQ(GlobalLock(h), nullptr);
    HGLOBAL z = GlobalAlloc(GHND, 0);
    EXPECT_EQ(GlobalLock(z), nullptr);
    GlobalFree(z);
}
