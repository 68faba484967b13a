#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "AssertException.h"
#include "CMemoryPool.h"
#include "ScopedLogCapture.h"

namespace {
const char* const EMPTY_LINE = "base/src/CMemoryPool:40: Error Memory pool empty - returning nullptr";
}

TEST(CMemoryPoolTest, HandsOutEveryBlockOnceThenLogsEmpty)
{
    ScopedLogCapture log;
    CMemoryPool pool(64, 32);
    std::vector<std::uint8_t*> blocks;
    for (int i = 0; i < 32; ++i) {
        auto* block = static_cast<std::uint8_t*>(pool.Allocate());
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
    }
    EXPECT_EQ(std::set<std::uint8_t*>(blocks.begin(), blocks.end()).size(), 32u);
    // Blocks come from the top of the stack: the last block first, then down.
    EXPECT_EQ(blocks[0] - blocks[1], 64);
    EXPECT_EQ(blocks[0] - blocks[31], 31 * 64);
    EXPECT_FALSE(log.Contains("Memory pool empty"));

    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_TRUE(log.Contains(EMPTY_LINE));

    // Last freed, first handed out.
    pool.Free(blocks[7]);
    pool.Free(blocks[3]);
    EXPECT_EQ(pool.Allocate(), blocks[3]);
    EXPECT_EQ(pool.Allocate(), blocks[7]);
    for (auto* block : blocks) {
        pool.Free(block);
    }
    EXPECT_EQ(pool.GetFreeCount(), 32u);
}

TEST(CMemoryPoolTest, PointersOutsideThePoolAreIgnored)
{
    CMemoryPool pool(16, 4);
    auto* first = static_cast<std::uint8_t*>(pool.Allocate());
    std::uint8_t elsewhere[16];
    pool.Free(elsewhere);
    pool.Free(nullptr);
    pool.Free(first + 16);  // first is the last block: this is just past the pool
    EXPECT_EQ(pool.GetFreeCount(), 3u);
    pool.Free(first);
    EXPECT_EQ(pool.GetFreeCount(), 4u);
}

TEST(CMemoryPoolTest, FreeingABlockThatIsNotOutAsserts)
{
    CMemoryPool pool(16, 4);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Free(a);
    // A second free of the same block would hand it out twice later.
    try {
        pool.Free(a);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/CMemoryPool");
        EXPECT_EQ(e.GetLine(), 61);
    }
    pool.Free(b);
    EXPECT_THROW(pool.Free(b), AssertException);  // stack already full
    EXPECT_EQ(pool.GetFreeCount(), 4u);
    EXPECT_NE(pool.Allocate(), pool.Allocate());
    pool.Free(a);
    pool.Free(b);
}

TEST(CMemoryPoolTest, DestructionReportsBlocksStillOut)
{
    ScopedLogCapture log;
    {
        CMemoryPool pool(32, 8);
        pool.Allocate();
        pool.Allocate();
    }
    EXPECT_TRUE(log.Contains("base/src/CMemoryPool:31: Error Memory Pool freed with 2 blocks not deallocated"));
    const auto count = log.Lines().size();
    {
        CMemoryPool pool(32, 8);
        pool.Free(pool.Allocate());
    }
    EXPECT_EQ(log.Lines().size(), count);
}

TEST(CMemoryPoolTest, OddBlockSizeAsserts)
{
    try {
        CMemoryPool pool(15, 4);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/CMemoryPool");
        EXPECT_EQ(e.GetLine(), 14);
    }
}
