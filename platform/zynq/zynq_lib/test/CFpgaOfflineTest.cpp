#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AssertException.h"
#include "CFpga_offline.h"

namespace {

using Notification = CFpgaGeneralPurposeFake::WriteNotification;

// Records every notification it receives.
struct FpgaOfflineRecorder
{
    std::vector<Notification> seen;
    void OnWrite(Notification n) { seen.push_back(n); }
};

class CFpgaOfflineTest : public ::testing::Test
{
protected:
    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    CFpgaGeneralPurposeFake& Gp() { return m_fpga->GeneralPurpose(); }
};

TEST_F(CFpgaOfflineTest, FirmwareWriteIsMirroredAndSimulatorWriteChangesOnlyTheReadBank)
{
    Gp().Write32(0x3404, 0x10000000);
    EXPECT_EQ(Gp().Read32(0x3404), 0x10000000u);
    EXPECT_EQ(Gp().SimRead32(0x3404), 0x10000000u);

    Gp().SimWrite32(0x3404, 5);
    EXPECT_EQ(Gp().Read32(0x3404), 5u);
    EXPECT_EQ(Gp().SimRead32(0x3404), 0x10000000u);
}

TEST_F(CFpgaOfflineTest, EveryWidthIsMirroredLittleEndianAtUnalignedAddresses)
{
    Gp().Write8(0x101, 0xAB);
    Gp().Write16(0x203, 0xBEEF);
    Gp().WriteS16(0x305, -2);
    Gp().WriteS32(0x407, -3);
    Gp().Write64(0x509, 0x0102030405060708ull);
    Gp().WriteS64(0x611, -4);
    EXPECT_EQ(Gp().Read8(0x101), 0xAB);
    EXPECT_EQ(Gp().Read16(0x203), 0xBEEF);
    EXPECT_EQ(Gp().Read8(0x203), 0xEF);
    EXPECT_EQ(Gp().ReadS16(0x305), -2);
    EXPECT_EQ(Gp().ReadS32(0x407), -3);
    EXPECT_EQ(Gp().Read64(0x509), 0x0102030405060708ull);
    EXPECT_EQ(Gp().Read8(0x509), 0x08);
    EXPECT_EQ(Gp().ReadS64(0x611), -4);
    EXPECT_EQ(Gp().SimReadS64(0x611), -4);
}

TEST_F(CFpgaOfflineTest, NotificationsCarryTypeAndWidenedValueAfterTheMirror)
{
    FpgaOfflineRecorder recorder;
    ASSERT_TRUE(Gp().Attach(recorder, &FpgaOfflineRecorder::OnWrite));

    struct Case
    {
        const char* name;
        void (*write)(CFpgaGeneralPurposeFake&);
        std::uint8_t type;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"Write8", [](CFpgaGeneralPurposeFake& f) { f.Write8(0x10, 0xF0); }, 2, 0xF0},
        {"WriteS16", [](CFpgaGeneralPurposeFake& f) { f.WriteS16(0x10, -1); }, 3, 0xFFFF},
        {"Write16", [](CFpgaGeneralPurposeFake& f) { f.Write16(0x10, 0x8001); }, 4, 0x8001},
        {"WriteS32", [](CFpgaGeneralPurposeFake& f) { f.WriteS32(0x10, -1); }, 5, 0xFFFFFFFFFFFFFFFFull},
        {"Write32", [](CFpgaGeneralPurposeFake& f) { f.Write32(0x10, 0xFFFFFFFF); }, 6, 0xFFFFFFFFull},
        {"WriteS64", [](CFpgaGeneralPurposeFake& f) { f.WriteS64(0x10, -2); }, 7, 0xFFFFFFFFFFFFFFFEull},
        {"Write64", [](CFpgaGeneralPurposeFake& f) { f.Write64(0x10, 1ull << 40); }, 8, 1ull << 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.seen.clear();
        c.write(Gp());
        ASSERT_EQ(recorder.seen.size(), 1u);
        EXPECT_EQ(recorder.seen[0].address, 0x10u);
        EXPECT_EQ(recorder.seen[0].type, c.type);
        EXPECT_EQ(recorder.seen[0].value, c.value);
    }
}

TEST_F(CFpgaOfflineTest, BitOperationsReadTheReadBankAndWriteUnsigned)
{
    FpgaOfflineRecorder recorder;
    ASSERT_TRUE(Gp().Attach(recorder, &FpgaOfflineRecorder::OnWrite));

    Gp().SimWrite16(0x20, 0x0001);
    Gp().SetBits16(0x20, 0x0100);
    EXPECT_EQ(Gp().SimRead16(0x20), 0x0101);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].type, 4);

    Gp().SimWrite32(0x30, 0xABCD);
    Gp().ModifyBits32(0x30, 0xFF00, 0x1200);
    EXPECT_EQ(Gp().Read32(0x30), 0x12CDu);
    EXPECT_EQ(recorder.seen.back().type, 6);

    Gp().ClearBits32(0x30, 0x0D);
    EXPECT_EQ(Gp().Read32(0x30), 0x12C0u);
    EXPECT_TRUE(Gp().TestBits32(0x30, 0x12C0));
    EXPECT_FALSE(Gp().TestBits32(0x30, 0x12C1));
}

TEST_F(CFpgaOfflineTest, BlockWriteStaysInTheWriteBankAndIsAnnounced)
{
    FpgaOfflineRecorder recorder;
    ASSERT_TRUE(Gp().Attach(recorder, &FpgaOfflineRecorder::OnWrite));
    const std::uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    Gp().WriteBlock(0x81, block, sizeof(block));
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].type, 11);
    EXPECT_EQ(recorder.seen[0].value, 0u);
    EXPECT_EQ(Gp().SimRead32(0x81), 0x04030201u);
    EXPECT_EQ(Gp().Read32(0x81), 0u);

    Gp().SimWrite32(0x200, 0x44332211);
    std::uint8_t out[4] = {};
    Gp().ReadBlock(out, 0x201, 3);
    EXPECT_EQ(out[0], 0x22);
    EXPECT_EQ(out[2], 0x44);
}

TEST_F(CFpgaOfflineTest, AccessesBeyondTheBankAreRefused)
{
    FpgaOfflineRecorder recorder;
    ASSERT_TRUE(Gp().Attach(recorder, &FpgaOfflineRecorder::OnWrite));
    constexpr std::uint32_t last = 0x3FFFFF;

    Gp().Write8(last, 0x5A);  // the last byte is inside
    EXPECT_EQ(Gp().Read8(last), 0x5A);
    ASSERT_EQ(recorder.seen.size(), 1u);

    Gp().Write32(last - 1, 0xFFFFFFFF);  // straddles the end
    Gp().Write64(0xFFFFFFFC, 1);         // far beyond
    Gp().SimWrite32(0x400000, 1);
    const std::uint8_t block[8] = {};
    Gp().WriteBlock(0x3FFFFC, block, 8);
    EXPECT_EQ(recorder.seen.size(), 1u) << "refused writes announce nothing";
    EXPECT_EQ(Gp().Read8(last), 0x5A);
    EXPECT_EQ(Gp().Read32(last - 1), 0u);
    EXPECT_EQ(Gp().Read64(0xFFFFFFFF), 0u);
    EXPECT_EQ(Gp().SimRead32(0x400000), 0u);

    std::uint8_t out[8];
    std::fill(std::begin(out), std::end(out), 0xEE);
    Gp().ReadBlock(out, 0x3FFFFC, 8);
    for (auto b : out) {
        EXPECT_EQ(b, 0);
    }
}

struct Observer
{
    int calls = 0;
    void OnWrite(Notification) { ++calls; }
};

TEST_F(CFpgaOfflineTest, NotifierHoldsTwentyObserversInAttachOrder)
{
    // The mirror already holds the first place.
    EXPECT_EQ(Gp().ObserverCount(), 1u);
    std::vector<Observer> observers(20);
    for (std::size_t i = 0; i < 19; ++i) {
        EXPECT_TRUE(Gp().Attach(observers[i], &Observer::OnWrite)) << i;
    }
    EXPECT_FALSE(Gp().Attach(observers[19], &Observer::OnWrite)) << "the 21st attach";
    EXPECT_EQ(Gp().ObserverCount(), 20u);

    Gp().Write32(0, 1);
    for (std::size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(observers[i].calls, 1) << i;
    }
    EXPECT_EQ(observers[19].calls, 0);
}

TEST_F(CFpgaOfflineTest, SameTargetIsAttachedOnce)
{
    Observer observer;
    EXPECT_TRUE(Gp().Attach(observer, &Observer::OnWrite));
    EXPECT_FALSE(Gp().Attach(observer, &Observer::OnWrite));
    Gp().Write8(0, 1);
    EXPECT_EQ(observer.calls, 1);
}

struct Thrower
{
    void OnWrite(Notification) { throw AssertException("test", 1); }
};

TEST_F(CFpgaOfflineTest, ObserverExceptionEndsTheNotification)
{
    Thrower thrower;
    Observer after;
    ASSERT_TRUE(Gp().Attach(thrower, &Thrower::OnWrite));
    ASSERT_TRUE(Gp().Attach(after, &Observer::OnWrite));
    EXPECT_THROW(Gp().Write32(0x40, 9), AssertException);
    EXPECT_EQ(after.calls, 0);
    EXPECT_EQ(Gp().Read32(0x40), 9u) << "the mirror ran first";
}

TEST(CFpgaGeneralPurposeMirrorTest, UnknownWriteTypeIsABrokenInvariant)
{
    auto mirror = std::make_unique<vrx_offline::CFpgaGeneralPurpose>();
    try {
        mirror->OnWrite(Notification{0x10, 9, 1});
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/include_offline/CFpgaGeneralPurpose_offline");
        EXPECT_EQ(e.GetLine(), 234);
    }
    EXPECT_NO_THROW(mirror->OnWrite(Notification{0x10, 11, 0}));
    EXPECT_EQ(mirror->Fake().Read32(0x10), 0u);
}

TEST_F(CFpgaOfflineTest, CyclicAreasAreSeparateAndWordIndexed)
{
    CFpgaCyclicFake& cyclic = m_fpga->Cyclic();
    cyclic.Write32(10, 0x22221111);
    EXPECT_EQ(cyclic.WriteAreaPointer()[10], 0x1111);
    EXPECT_EQ(cyclic.WriteAreaPointer()[11], 0x2222);
    EXPECT_EQ(cyclic.Read32(10), 0u);
    EXPECT_EQ(cyclic.ReadBack32(10), 0x22221111u);

    cyclic.SimWrite32(22, 0xCAFE);
    EXPECT_EQ(cyclic.ChannelPointer(3), cyclic.ReadAreaPointer() + 22) << "byte 44";
    EXPECT_EQ(*cyclic.ChannelPointer(3), 0xCAFE);
    EXPECT_EQ(cyclic.ChannelPointer(9), cyclic.ReadAreaPointer() + 16) << "byte 32";

    cyclic.SimWriteS32(30, -1);
    EXPECT_EQ(cyclic.Read32(30), 0u) << "the signed simulator write does nothing";
    cyclic.SimWrite16(40, 0x1234);
    cyclic.SimWrite8(40, 0xAB);
    EXPECT_EQ(cyclic.Read16(40), 0x12AB);

    // Accesses past word 255 are refused.
    cyclic.Write64(253, ~0ull);
    cyclic.SimWrite32(255, ~0u);
    EXPECT_EQ(cyclic.ReadBack64(253), 0u);
    EXPECT_EQ(cyclic.Read32(255), 0u);
    EXPECT_EQ(cyclic.Read16(300), 0u);
}

struct FieldbusRecorder
{
    std::vector<CFpgaFieldbusFake::WriteNotification> seen;
    void OnWrite(CFpgaFieldbusFake::WriteNotification n) { seen.push_back(n); }
};

TEST_F(CFpgaOfflineTest, FieldbusBlockWriteGoesByWordsThenBytes)
{
    CFpgaFieldbusFake& fieldbus = m_fpga->Fieldbus();
    FieldbusRecorder recorder;
    ASSERT_TRUE(fieldbus.Attach(recorder, &FieldbusRecorder::OnWrite));
    const std::uint8_t block[7] = {1, 2, 3, 4, 5, 6, 7};
    fieldbus.WriteBlock(0x100, block, sizeof(block));
    ASSERT_EQ(recorder.seen.size(), 4u);
    EXPECT_EQ(recorder.seen[0].address, 0x100u);
    EXPECT_EQ(recorder.seen[0].type, 6);
    for (std::uint32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(recorder.seen[i].address, 0x103u + i);
        EXPECT_EQ(recorder.seen[i].type, 2);
    }
    EXPECT_EQ(fieldbus.SimRead32(0x100), 0x04030201u);
    EXPECT_EQ(fieldbus.Read32(0x100), 0u) << "no mirror on the fieldbus memory";

    fieldbus.WriteControl(0x55);
    EXPECT_EQ(fieldbus.SimRead16(0x1000), 0x55);
    fieldbus.SimWrite16(0x1000, 0x77);
    EXPECT_EQ(fieldbus.ReadControl(), 0x77);

    recorder.seen.clear();
    fieldbus.WriteBlock(0xFFFFFFFC, block, sizeof(block));
    EXPECT_TRUE(recorder.seen.empty()) << "a block past the end must not wrap to address 0";
    EXPECT_EQ(fieldbus.SimRead8(0), 0);
}

}  // namespace
