#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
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

namespace {

class CScratchReply : public CCharBufWithAllocatedBuffer
{
public:
    CScratchReply() : CCharBufWithAllocatedBuffer(256) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

// The scratch keywords of one resource, run through the command list as the
// interpreter runs an Info keyword: argument count in the value, texts in data.
class ScratchKeywordsTest : public ::testing::Test
{
protected:
    // Run's answer for a keyword the list does not have: no status of the table.
    static constexpr EStatus KEYWORD_MISSING = 0xFFFF;

    ScratchKeywordsTest() { m_resource.RegisterCommands(m_list); }

    EStatus Run(const char* name, std::vector<const char*> arguments, std::string& reply)
    {
        const auto found = m_list.FindCommand(name);
        EXPECT_TRUE(found.HasValue()) << name;
        if (!found.HasValue()) {
            return KEYWORD_MISSING;
        }
        CScratchReply out;
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        request.output = &out;
        request.value = arguments.size();
        request.data = arguments.data();
        const EStatus status = found.Value()->Execute(request);
        reply = std::string(out.GetView());
        return status;
    }
    EStatus Run(const char* name, std::vector<const char*> arguments)
    {
        std::string reply;
        return Run(name, std::move(arguments), reply);
    }
    // Allocates and answers the printed address text ("0x...").
    std::string Allocate(const char* size)
    {
        std::string reply;
        EXPECT_EQ(Run(ALLOC, {size}, reply), 0u) << size;
        EXPECT_EQ(reply.rfind("Ptr: 0x", 0), 0u) << reply;
        return reply.size() > 5 ? reply.substr(5) : std::string();
    }

    static constexpr const char* ALLOC = "TEST.ALLOCSCRATCHMEM";
    static constexpr const char* DEALLOC = "TEST.DEALLOCSCRATCHMEM";
    static constexpr const char* FREE_BYTES = "TEST.SCRATCHMEMFREEBYTES";

    PooledMemoryResource m_resource{0};
    CCommandList m_list;
};

}  // namespace

TEST_F(ScratchKeywordsTest, RegisteredAsUnlistedMaintainerInfoKeywords)
{
    for (const char* name : {ALLOC, DEALLOC, FREE_BYTES}) {
        SCOPED_TRACE(name);
        const auto found = m_list.FindCommand(name);
        ASSERT_TRUE(found.HasValue());
        EXPECT_EQ(found.Value()->GetFlags(), ATT_INFO | ATT_NOLIST | ATT_MAINTAINER);
        EXPECT_EQ(found.Value()->GetFieldbusType(), 12u);
        EXPECT_GE(found.Value()->GetId(), CCommandList::AUTOMATIC_ID);
    }
    std::string reply;
    EXPECT_EQ(Run(FREE_BYTES, {}, reply), 0u);
    EXPECT_EQ(reply, "Free size: 0 B, 0 KB");
}

TEST_F(ScratchKeywordsTest, FreesOnlyBlocksItHandedOutAndEachOnce)
{
    ScopedLogCapture log;
    const std::string address = Allocate("0x100");
    const auto block = std::strtoull(address.c_str(), nullptr, 16);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(block % 8, 0u);
    std::memset(reinterpret_cast<void*>(static_cast<std::uintptr_t>(block)), 0x5A, 0x100);
    EXPECT_EQ(m_resource.GetScratchBytes(), 0x100u);

    int on_stack = 0;
    const std::string stack_text = std::to_string(reinterpret_cast<std::uintptr_t>(&on_stack));
    const std::string inside_text = std::to_string(block + 8);
    // Addresses never handed out are refused and left alone.
    for (const char* text : {stack_text.c_str(), inside_text.c_str(), "0", "0x10", "0xffffffffffffffff"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Run(DEALLOC, {text}), 145u);
    }
    EXPECT_EQ(on_stack, 0);
    EXPECT_EQ(m_resource.GetScratchBytes(), 0x100u);

    // Octal and decimal forms of the same address name the same block.
    char octal[32];
    std::snprintf(octal, sizeof(octal), "0%llo", static_cast<unsigned long long>(block));
    EXPECT_EQ(Run(DEALLOC, {octal}), 0u);
    EXPECT_EQ(Run(DEALLOC, {address.c_str()}), 145u);  // already given back
    EXPECT_EQ(m_resource.GetScratchBytes(), 0u);

    const std::string again = Allocate("256");
    EXPECT_EQ(Run(DEALLOC, {std::to_string(std::strtoull(again.c_str(), nullptr, 16)).c_str()}), 0u);
    EXPECT_EQ(m_resource.GetScratchBytes(), 0u);
}

TEST_F(ScratchKeywordsTest, BadArgumentsAnswer146Or91)
{
    ScopedLogCapture log;
    for (const char* text : {"abc", "", "12x", "0x", "99999999999999999999999", " "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Run(ALLOC, {text}), 146u);
        EXPECT_EQ(Run(DEALLOC, {text}), 146u);
    }
    EXPECT_TRUE(log.Contains(std::string(PATH) + ":99: Debug test_deallocate argument: [abc]"));
    EXPECT_EQ(Run(ALLOC, {}), 146u);
    EXPECT_EQ(Run(DEALLOC, {}), 146u);
    EXPECT_EQ(Run(ALLOC, {"1", "2"}), 91u);
    EXPECT_EQ(Run(FREE_BYTES, {"1"}), 91u);
    EXPECT_EQ(m_resource.GetScratchBytes(), 0u);
}

TEST_F(ScratchKeywordsTest, AllocationIsBoundedInBytesAndBlocks)
{
    std::string reply;
    EXPECT_EQ(Run(ALLOC, {"16777217"}, reply), 32u);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(Run(ALLOC, {"0xffffffffffffffff"}), 32u);
    Allocate("0x1000000");  // the whole allowance
    EXPECT_EQ(Run(ALLOC, {"1"}), 32u);

    // Empty blocks cost no bytes but still count.
    PooledMemoryResource resource(0);
    CCommandList list;
    resource.RegisterCommands(list);
    CCommand* alloc = list.FindCommand(ALLOC).Value();
    const char* const zero[] = {"0"};
    EStatus status = 0;
    std::size_t granted = 0;
    for (; granted <= PooledMemoryResource::SCRATCH_BLOCK_LIMIT; ++granted) {
        CScratchReply out;
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        request.output = &out;
        request.value = 1;
        request.data = zero;
        status = alloc->Execute(request);
        if (status != 0) {
            break;
        }
    }
    EXPECT_EQ(status, 32u);
    EXPECT_EQ(granted, PooledMemoryResource::SCRATCH_BLOCK_LIMIT);
}
