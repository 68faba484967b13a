#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "CFpga_offline.h"
#include "CyclicWriteEntry.h"

namespace {

class CFpgaRmmFakeTest : public ::testing::Test
{
protected:
    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    CFpgaRmmFake& Rmm() { return m_fpga->RmmFake(); }
};

TEST_F(CFpgaRmmFakeTest, LinkDownRefusesEveryRequest)
{
    std::uint32_t value = 77;
    EXPECT_EQ(Rmm().Read(0x10, value), 1);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(Rmm().Write(0x10, 1), 1);
    EXPECT_EQ(Rmm().WriteMasked(0x10, 1, 0xF), 1);
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(nullptr, 0, 0), 1);

    EXPECT_EQ(Rmm().Connect(0), 0);
    EXPECT_TRUE(Rmm().IsLinkUp());
    EXPECT_FALSE(Rmm().DisableLink());
    EXPECT_EQ(Rmm().Read(0x10, value), 1);
}

TEST_F(CFpgaRmmFakeTest, RegistersLiveInTheFake)
{
    ASSERT_TRUE(Rmm().EnableLink());
    std::uint32_t value = 99;
    EXPECT_EQ(Rmm().Read(0x904, value), 0);
    EXPECT_EQ(value, 0u);

    EXPECT_EQ(Rmm().Write(0x900, 7), 0);
    EXPECT_EQ(Rmm().Read(0x900, value), 0);
    EXPECT_EQ(value, 7u);

    // Fault registers clear the bits written.
    EXPECT_EQ(Rmm().Write(0x800, 0xFF), 0);  // a missing entry counts as 0
    EXPECT_EQ(Rmm().Read(0x800, value), 0);
    EXPECT_EQ(value, 0u);

    EXPECT_EQ(Rmm().Write(0x20, 0x11223344), 0);
    EXPECT_EQ(Rmm().WriteMasked(0x20, 0xAABBCCDD, 0b0101), 0);
    EXPECT_EQ(Rmm().ReadFromIsr(0x20, value), 0);
    EXPECT_EQ(value, 0x11BB33DDu);
}

TEST_F(CFpgaRmmFakeTest, WriteToClearRegisterKeepsUnwrittenBits)
{
    ASSERT_TRUE(Rmm().EnableLink());
    // A latched 0xFF (set through a byte-lane write), then a clearing write.
    EXPECT_EQ(Rmm().WriteMasked(0x800, 0xFF, 0x1), 0);
    EXPECT_EQ(Rmm().Write(0x800, 0x0F), 0);
    std::uint32_t value = 0;
    EXPECT_EQ(Rmm().Read(0x800, value), 0);
    EXPECT_EQ(value, 0xF0u);
}

TEST_F(CFpgaRmmFakeTest, CyclicWritePriorityLimits)
{
    ASSERT_TRUE(Rmm().EnableLink());
    CyclicWriteEntry entries[33] = {};
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(entries, 6, 2), 0);
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(entries, 7, 2), 4);
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(entries, 32, 1), 0);
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(entries, 33, 0), 4);
    entries[3].registerIndex = 24;
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(entries, 4, 1), 4);
    entries[3].registerIndex = 23;
    EXPECT_EQ(Rmm().ConfigureCyclicWritePriority(entries, 4, 1), 0);
}

TEST_F(CFpgaRmmFakeTest, RunEnableQueryReadsTheFpgaBlock)
{
    Rmm().EnableRun();
    EXPECT_TRUE(Rmm().IsRunEnabledFlag());
    EXPECT_FALSE(Rmm().IsRunEnabled()) << "the block's run bit was never set";
    m_fpga->RemoteModuleMaster().SetRunEnable(true);
    EXPECT_TRUE(Rmm().IsRunEnabled());
    EXPECT_EQ(m_fpga->GeneralPurpose().SimRead32(0x2C00), 0x2u);
}

TEST_F(CFpgaRmmFakeTest, FpgaSideRegistersOfTheRemoteModuleMaster)
{
    CFpgaRemoteModuleMaster& block = m_fpga->RemoteModuleMaster();
    CFpgaGeneralPurposeFake& gp = m_fpga->GeneralPurpose();
    EXPECT_STREQ(block.GetName(), "RMM");
    block.SetRequestAddress(0x1014);
    block.SetWriteData(0xABCD);
    block.SetByteEnables(0x3F);
    block.StartRequest();
    EXPECT_EQ(gp.SimRead32(0x2C10), 0x1014u);
    EXPECT_EQ(gp.SimRead32(0x2C14), 0xABCDu);
    EXPECT_EQ(gp.SimRead32(0x2C0C), 0x1Fu);
    EXPECT_EQ(block.GetByteEnables(), 0xF);
    EXPECT_TRUE(block.IsRequestBusy());
    EXPECT_FALSE(block.IsLinkUp());
    gp.SimWrite32(0x2C00, 1u << 24);
    EXPECT_TRUE(block.IsLinkUp());
    EXPECT_EQ(block.SetAuxiliaryField(8), 1);
    EXPECT_EQ(block.SetAuxiliaryBit(true), 1);
}

}  // namespace
