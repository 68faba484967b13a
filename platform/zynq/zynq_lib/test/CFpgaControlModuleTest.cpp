#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AssertException.h"
#include "CFpga.h"
#include "CFpgaControlModule.h"
#include "CFpga_offline.h"

namespace {

struct FpgaControlModuleRecorder
{
    std::vector<CFpgaGeneralPurposeFake::WriteNotification> seen;
    void OnWrite(CFpgaGeneralPurposeFake::WriteNotification n) { seen.push_back(n); }
};

class CFpgaControlModuleTest : public ::testing::Test
{
protected:
    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    CFpgaGeneralPurposeFake& Gp() { return m_fpga->GeneralPurpose(); }
};

TEST(GetFpgaModuleOffsetTest, ModulesAre256KiBApartAndIndexEightAsserts)
{
    for (std::uint16_t i = 0; i < 8; ++i) {
        EXPECT_EQ(GetFpgaModuleOffset(i), i * 0x40000u);
    }
    try {
        GetFpgaModuleOffset(8);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/src/CFpga");
        EXPECT_EQ(e.GetLine(), 25);
    }
}

TEST_F(CFpgaControlModuleTest, WindowAddsItsStartAndNotifiesAbsoluteAddress)
{
    FpgaControlModuleRecorder recorder;
    ASSERT_TRUE(Gp().Attach(recorder, &FpgaControlModuleRecorder::OnWrite));
    CFpgaControlModule window(Gp(), 0x40000u, 0x3000u);
    EXPECT_EQ(window.GetStart(), 0x43000u);
    EXPECT_EQ(window.Write32(4, 0xDEADBEEF), 0);
    EXPECT_EQ(Gp().SimRead32(0x43004), 0xDEADBEEFu);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].address, 0x43004u);
    EXPECT_EQ(recorder.seen[0].type, 6);

    std::uint32_t value = 0;
    EXPECT_EQ(window.Read32(4, value), 0);
    EXPECT_EQ(value, 0xDEADBEEFu);

    EXPECT_EQ(window.Write16Alt(8, 0xFFFF), 0);
    EXPECT_EQ(recorder.seen.back().type, 3);
    EXPECT_EQ(window.Write64Alt(16, 5), 0);
    EXPECT_EQ(recorder.seen.back().type, 7);
}

TEST_F(CFpgaControlModuleTest, ModuleBaseChecks)
{
    EXPECT_EQ(CFpgaControlModule(Gp(), CIndex(1), 0x5400).GetStart(), 0x45400u);
    EXPECT_THROW(CFpgaControlModule(Gp(), CIndex(8), 0), AssertException);
    EXPECT_EQ(CFpgaControlModule(Gp(), 0u, 0x20000u).GetStart(), 0x20000u);
    try {
        CFpgaControlModule(Gp(), 0x20000u, 0x10u);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/include/CFpgaControlModule");
        EXPECT_EQ(e.GetLine(), 21);
    }
}

TEST_F(CFpgaControlModuleTest, ReadsAndBitOperations)
{
    CFpgaControlModule window(Gp(), CIndex(2), 0x100);
    Gp().SimWrite32(0x80100, 0xABCD12FF);
    std::uint32_t wide = 0;
    EXPECT_EQ(window.Read8To32(0, wide), 0);
    EXPECT_EQ(wide, 0xFFu);

    Gp().SimWrite32(0x80104, 0x0100);
    bool allSet = true;
    EXPECT_EQ(window.TestBits32(4, 0x0101, allSet), 0);
    EXPECT_FALSE(allSet);
    Gp().SimWrite32(0x80104, 0x0111);
    EXPECT_EQ(window.TestBits32(4, 0x0101, allSet), 0);
    EXPECT_TRUE(allSet);

    EXPECT_EQ(window.ModifyBits32(4, 0xFF, 0x22), 0);
    EXPECT_EQ(Gp().Read32(0x80104), 0x0122u);
}

TEST_F(CFpgaControlModuleTest, BlockReadGivesWhatRegisterReadsGive)
{
    CFpgaControlModule window(Gp(), CIndex(2), 0x300);
    std::uint8_t pattern[64];
    for (std::size_t i = 0; i < sizeof pattern; ++i) {
        pattern[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    Gp().SimWriteBlock(0x80300, pattern, sizeof pattern);
    for (const std::uint32_t length : {64u, 7u, 4u, 0u}) {
        std::vector<std::uint8_t> block(length + 1, 0xEE);
        EXPECT_EQ(window.ReadBlock32(0, block.data(), length), 0);
        std::vector<std::uint8_t> words(length + 1, 0xEE);
        for (std::uint32_t offset = 0; offset < length; offset += 4) {
            std::uint32_t word = 0;
            ASSERT_EQ(window.Read32(offset, word), 0);
            std::memcpy(words.data() + offset, &word, std::min<std::uint32_t>(4, length - offset));
        }
        EXPECT_EQ(block, words) << length;  // the byte after the block untouched
    }
    // Past the register space the block reads as 0, as a register there does.
    CFpgaControlModule wrapping(Gp(), 0x40000u, 0x0u);
    std::uint8_t far[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(wrapping.ReadBlock32(0xFFFC0000u, far, sizeof far), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(far, far + 8), std::vector<std::uint8_t>(8, 0));
}

TEST_F(CFpgaControlModuleTest, SimulatorSideSlotsUseTheOffsetUnchanged)
{
    CFpgaControlModule window(Gp(), 0x40000u, 0x400u);
    window.Write32OrAssert(0x10, 0x1234);
    EXPECT_EQ(Gp().Read32(0x10), 0x1234u);
    Gp().Write32(0x20, 0x5678);
    EXPECT_EQ(window.Read32OrAssert(0x20), 0x5678u);
}

TEST_F(CFpgaControlModuleTest, OffsetThatWouldWrapIsRefused)
{
    CFpgaControlModule window(Gp(), 0x40000u, 0x0u);
    EXPECT_EQ(window.Write32(0xFFFC0004u, 0x1111), 0);  // 0x40000 + offset wraps to 4
    EXPECT_EQ(Gp().SimRead32(4), 0u);
}

}  // namespace
