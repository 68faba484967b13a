#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {
const char* const PATH = "platform/zynq/zynq_lib/src/PooledMemoryResource";
}

TEST(PooledMemoryResourceTest, HandsOutHeapMemoryUpToAlignmentEight)
{
    ScopedLogCapture log;
    PooledMemoryResource resource(0);
    void* block = resource.allocate(100, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    std::memset(block, 0xA5, 100);
    resource.deallocate(block, 100, 8);

    EXPECT_EQ(resource.Allocate(64, 16), nullptr);
    EXPECT_TRUE(log.Contains(std::string(PATH) + ":35: Error Memory Pool alignment > 8"));
    // Through the standard interface a refusal is a bad_alloc, never null.
    EXPECT_THROW((void)resource.allocate(64, 16), std::bad_alloc);

    PooledMemoryResource other(0);
    EXPECT_TRUE(resource.is_equal(resource));
    EXPECT_FALSE(resource.is_equal(other));
}

TEST(PooledMemoryResourceTest, NotInitializedRefusesAndLogs)
{
    ScopedLogCapture log;
    PooledMemoryResource resource(-1);
    EXPECT_EQ(resource.Allocate(16, 8), nullptr);
    EXPECT_TRUE(log.Contains(std::string(PATH) + ":29: Error Pool not initialized"));
    EXPECT_THROW((void)resource.allocate(16, 8), std::bad_alloc);
    int unrelated = 0;
    resource.Deallocate(&unrelated);
    EXPECT_TRUE(log.Contains(std::string(PATH) + ":46: Error Pool not initialized"));
    EXPECT_EQ(resource.AllocateScratch(16), nullptr);
}

TEST(PooledMemoryResourceTest, ScratchFreesOnlyWhatItHandedOut)
{
    PooledMemoryResource resource(0);
    void* block = resource.AllocateScratch(0x100);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 0x100);
    const auto address = reinterpret_cast<std::uintptr_t>(block);

    int on_stack = 0;
    EXPECT_EQ(resource.DeallocateScratch(reinterpret_cast<std::uintptr_t>(&on_stack)), 145u);
    EXPECT_EQ(resource.DeallocateScratch(address + 8), 145u);
    EXPECT_EQ(resource.DeallocateScratch(0), 145u);
    EXPECT_EQ(resource.DeallocateScratch(address), 0u);
    EXPECT_EQ(resource.DeallocateScratch(address), 145u);  // already given back
    EXPECT_EQ(resource.GetScratchBytes(), 0u);
}

TEST(PooledMemoryResourceTest, ScratchIsBoundedInAll)
{
    PooledMemoryResource resource(0);
    EXPECT_EQ(resource.AllocateScratch(PooledMemoryResource::SCRATCH_LIMIT + 1), nullptr);
    EXPECT_EQ(resource.AllocateScratch(SIZE_MAX), nullptr);
    void* half = resource.AllocateScratch(PooledMemoryResource::SCRATCH_LIMIT / 2);
    ASSERT_NE(half, nullptr);
    void* rest = resource.AllocateScratch(PooledMemoryResource::SCRATCH_LIMIT / 2);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(resource.AllocateScratch(1), nullptr);
    EXPECT_EQ(resource.DeallocateScratch(reinterpret_cast<std::uintptr_t>(half)), 0u);
    EXPECT_NE(resource.AllocateScratch(1), nullptr);
    // Blocks still held go with the resource (the leak checker stays silent).
}
