// memory_test.cpp - global memory blocks: handles, locks, sizes, failures.
#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the block and lock counts before each test and compares them afterwards, so a test fails
// if it leaves a block or a lock behind, even when its own checks pass.
class MemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestClearFaults();
    TestGetCounts(&before_);
  }
  void TearDown() override {
    // An armed allocation failure would otherwise stay in force after the test that set it.
    TestClearFaults();
    TESTCOUNTS after;
    TestGetCounts(&after);
    EXPECT_EQ(after.globalBlocks, before_.globalBlocks) << "block leaked";
    EXPECT_EQ(after.globalLocks, before_.globalLocks) << "lock left";
  }
  // The starting counts. Tests compare against these and not against zero, so blocks that were
  // there beforehand do not disturb them.
  TESTCOUNTS before_{};
};

TEST_F(MemoryTest, LockCountsAndUnlockResult) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 100u);
  // For a valid, plain block the flags carry the lock count: 0 now, and 2 after the two locks
  // below.
  EXPECT_EQ(GlobalFlags(h), 0u);
  void *p1 = GlobalLock(h);
  void *p2 = GlobalLock(h);
  ASSERT_NE(p1, nullptr);
  // A second lock gives the same address and only raises the count.
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(GlobalFlags(h), 2u);
  TESTCOUNTS c;
  TestGetCounts(&c);
  EXPECT_EQ(c.globalLocks, before_.globalLocks + 2);
  EXPECT_EQ(c.globalBlocks, before_.globalBlocks + 1);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  EXPECT_FALSE(GlobalUnlock(h)); // now unlocked
  EXPECT_FALSE(GlobalUnlock(h)); // not locked at all
  EXPECT_EQ(GlobalFlags(h), 0u);
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(MemoryTest, ZeroInitClearsEveryByte) {
  // Dirty the heap first so that a non-cleared block would likely show it.
  for (int i = 0; i < 4; ++i) {
    HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, 4096);
    memset(GlobalLock(d), 0xAB, 4096);
    GlobalUnlock(d);
    GlobalFree(d);
  }
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
  ASSERT_NE(h, 0);
  auto *p = static_cast<unsigned char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  std::vector<unsigned char> zero(4096, 0);
  EXPECT_EQ(memcmp(p, zero.data(), 4096), 0);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(MemoryTest, ZeroByteBlockIsValid) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 0u);
  // Even an empty block locks to a non-null pointer, so null remains a clear sign of failure.
  EXPECT_NE(GlobalLock(h), nullptr);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(MemoryTest, TwoGigabytesOrMoreFails) {
  // 0x80000000 is exactly two gigabytes, the smallest of the refused sizes tried here. The check
  // in TearDown also shows that a refused request leaves no block counted.
  for (DWORD size : {0x80000000u, 0x80000001u, 0xFFFFFFFFu})
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, size), 0) << size;
}

TEST_F(MemoryTest, HundredMegabyteBlockIsOneContiguousBlock) {
  const DWORD size = 100u * 1024 * 1024;
  HGLOBAL h        = GlobalAlloc(GMEM_MOVEABLE, size);
  ASSERT_NE(h, 0);
  auto *p = static_cast<unsigned char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  // Touch both ends and the first 64 KB boundary through 32-bit offsets.
  p[0]        = 1;
  // The four values differ so that offsets cut to 16 bits would show. 0x10000 would then overwrite
  // p[0], and size - 1, which is 0x63FFFFF, would overwrite p[0xFFFF], making the sum 3 + 4 + 3 +
  // 4 = 14 and not 10.
  p[0xFFFF]   = 2;
  p[0x10000]  = 3;
  p[size - 1] = 4;
  EXPECT_EQ(p[0] + p[0xFFFF] + p[0x10000] + p[size - 1], 10);
  EXPECT_EQ(GlobalSize(h), size);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(MemoryTest, InvalidHandlesGiveFailureValues) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(h, 0);
  ASSERT_EQ(GlobalFree(h), 0);
  // Tries the null handle, one that was valid until it was freed, and the highest 16-bit value.
  for (HGLOBAL bad : {HGLOBAL(0), h, HGLOBAL(0xFFFF)}) {
    EXPECT_EQ(GlobalLock(bad), nullptr) << bad;
    EXPECT_FALSE(GlobalUnlock(bad)) << bad;
    // GlobalFree returns 0 for success and the handle itself for failure. For the null handle the
    // two look the same.
    EXPECT_EQ(GlobalFree(bad), bad) << bad;
    // A size of 0 is also what a valid empty block reports, so only GlobalFlags tells a bad handle
    // from an empty block.
    EXPECT_EQ(GlobalSize(bad), 0u) << bad;
    EXPECT_EQ(GlobalFlags(bad), UINT(GMEM_INVALID_HANDLE)) << bad;
  }
}

TEST_F(MemoryTest, FullHandleTableFailsCleanly) {
  std::vector<HGLOBAL> all;
  for (;;) {
    // Blocks of no bytes are used so that the handles run out and not the memory.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (h == 0)
      break;
    all.push_back(h);
    // There are only 0x10000 different 16-bit values, so a table that never refused would fail
    // here and not loop for ever.
    ASSERT_LE(all.size(), 0x10000u);
  }
  EXPECT_GT(all.size(), 0xFF00u) << "nearly every 16-bit value is usable";
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4), 0);
  for (HGLOBAL h : all)
    GlobalFree(h);
  // Once the handles are back, allocation must work again, so the failure leaves no lasting state.
  HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_NE(again, 0);
  GlobalFree(again);
}

TEST_F(MemoryTest, FreeingALockedBlockReleasesIt) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(GlobalLock(h), nullptr);
  // A block may be freed while locked. Its lock must leave the count along with it, which TearDown
  // checks.
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST_F(MemoryTest, FreedHandleIsNotHandedOutAgainAtOnce) {
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 16);
  // The first block is freed before the second is made, so its handle is available again. Getting
  // a different one keeps a stale handle from naming the new block straight away.
  GlobalFree(a);
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 16);
  EXPECT_NE(a, b);
  GlobalFree(b);
}

TEST_F(MemoryTest, InjectedAllocFailureHitsTheNthCallOnly) {
  // Counting starts with the next call: the first succeeds, the second fails, and the fault is
  // then spent, so the third succeeds.
  TestFailGlobalAlloc(2);
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 16);
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 16);
  HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 16);
  EXPECT_NE(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_NE(c, 0);
  GlobalFree(a);
  GlobalFree(c);
  TestFailGlobalAlloc(1);
  // Clearing disarms a failure that has not struck yet, so the next allocation goes through.
  TestClearFaults();
  HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, 16);
  EXPECT_NE(d, 0);
  GlobalFree(d);
}

TEST_F(MemoryTest, TraceLinesOfTheMemoryCalls) {
  TestTrace(TRUE);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1064);
  GlobalLock(h);
  GlobalUnlock(h);
  GlobalFree(h);
  GlobalAlloc(GMEM_MOVEABLE, 0x80000000u); // fails, still traced
  TestTrace(FALSE);
  GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 1)); // not traced any more
  // Flags are traced as four hex digits and sizes in decimal, so 0x80000000 appears as 2147483648.
  // Lines are parted by newlines, with none after the last.
  EXPECT_STREQ(TestTraceText(), "GlobalAlloc 0x0042 1064\n"
                                "GlobalLock\n"
                                "GlobalUnlock\n"
                                "GlobalFree\n"
                                "GlobalAlloc 0x0002 2147483648");
  // Switching the trace on starts an empty text, while switching it off keeps the text for
  // reading.
  TestTrace(TRUE);
  EXPECT_STREQ(TestTraceText(), "");
  TestTrace(FALSE);
}

// The counts are kept as blocks come and go: over a long run that sends
// the handles round the table, they stay what a walk of the live blocks
// finds, freeing a locked block included.
TEST_F(MemoryTest, CountsFollowAnyMixOfCalls) {
  // The test's own model of a block, against which results and counts are checked.
  struct Live {
    HGLOBAL h;
    int locks;
  };
  std::vector<Live> live;
  unsigned seed = 777;
  auto next     = [&seed](unsigned n) {
    // A fixed seed makes each run repeat the same steps. The high bits are used because the low
    // bits of such a generator repeat after short periods. The argument must not be 0, which holds
    // for live.size() because an empty list leads to an allocation first.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 300000; ++step) {
    // Of eight draws, 0 allocates, 1 allocates below 300 blocks and otherwise locks, 2 and 3 lock,
    // 4 to 6 unlock and 7 frees. The list therefore tends to grow up to about 300 blocks and then
    // hover there.
    unsigned op = live.empty() ? 0 : next(8);
    if (op == 0 || (op == 1 && live.size() < 300)) {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, next(64));
      ASSERT_NE(h, 0) << "step " << step;
      live.push_back({h, 0});
      continue;
    }
    Live &b = live[next(static_cast<unsigned>(live.size()))];
    if (op <= 3) {
      ASSERT_NE(GlobalLock(b.h), nullptr);
      ++b.locks;
    } else if (op <= 6) {
      // The result is TRUE only while locks remain: going from 2 to 1 gives TRUE, from 1 to 0
      // gives FALSE. Unlocking an unlocked block gives FALSE and leaves the count at 0.
      EXPECT_EQ(GlobalUnlock(b.h), b.locks > 1 ? TRUE : FALSE);
      b.locks = b.locks > 0 ? b.locks - 1 : 0;
    } else {
      EXPECT_EQ(GlobalFree(b.h), 0);
      // The last entry fills the gap, which avoids shifting the list. The handle must be freed
      // before this line because b refers to the slot being overwritten.
      b = live.back();
      live.pop_back();
    }
    if (step % 101 != 0)
      continue;
    int locks = 0;
    for (const Live &l : live)
      locks += l.locks;
    TESTCOUNTS c;
    TestGetCounts(&c);
    ASSERT_EQ(c.globalBlocks, before_.globalBlocks + int(live.size()))
        << "step " << step;
    ASSERT_EQ(c.globalLocks, before_.globalLocks + locks) << "step " << step;
  }
  for (const Live &l : live)
    GlobalFree(l.h);
}

// Blocks of a megabyte and more are mappings of their own, and a freed one
// may serve the next block that need not start zeroed; one asked for
// zeroed is zero in every byte all the same, and every block keeps what
// is written into it.
TEST_F(MemoryTest, LargeBlocksStartZeroedWhenAskedAfterDirtyOnes) {
  // One byte below a megabyte, exactly a megabyte, an odd size above it and a much larger block,
  // so both sides of the limit are covered.
  const DWORD sizes[] = {(1u << 20) - 1, 1u << 20, (3u << 20) + 5, 40u << 20};
  for (DWORD size : sizes) {
    // The second round may be given the block the first one dirtied, and so may the zeroed request
    // after it.
    for (int round = 0; round < 2; ++round) {
      HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, size);
      ASSERT_NE(d, 0) << size;
      auto *p = static_cast<unsigned char *>(GlobalLock(d));
      memset(p, 0xAB, size);
      EXPECT_EQ(p[size - 1], 0xAB) << size;
      GlobalUnlock(d);
      GlobalFree(d);
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    ASSERT_NE(h, 0) << size;
    EXPECT_EQ(GlobalSize(h), size);
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    DWORD nonzero = 0;
    for (DWORD i = 0; i < size; ++i)
      nonzero += p[i] != 0;
    EXPECT_EQ(nonzero, 0u) << size;
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

} // namespace
