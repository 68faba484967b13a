// The FSoE frame object: frame lengths by safety option, the nameless
// master-frame keywords, and the copy of the slave frames into the transmit
// process data (from the serial link, from the simulated module, and with no
// frame ready).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "AssertException.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "DebugVariableCheck.h"
#include "CFSoE.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaSafetyUart.h"
#include "CHwInterface.h"
#include "CReadOnlyCommand.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CSmmSimulation.h"

namespace Safety {
namespace {

// The module's second serial interface with a scripted readiness and frame.
class CFSoETest_Uart : public CFpgaSafetyUart
{
public:
    explicit CFSoETest_Uart(CFpgaGeneralPurposeDouble& fpga) : CFpgaSafetyUart(fpga, m_pin, 1) {}
    bool IsSmmReady() override { return ready; }
    void ReleaseReceiveBuffers() override { ++releases; }
    EReceive Receive(CUartFrame& frame) override
    {
        ++receives;
        if (!answer) {
            return Nothing;
        }
        frame = *answer;
        return FrameRead;
    }

    bool ready = true;
    int releases = 0;
    int receives = 0;
    std::optional<CUartFrame> answer;

private:
    std::uint8_t m_pin = 0;
};

// A slave frame of `axes` axes of `length` bytes each; axis a's bytes are 0xa0 + i.
CUartFrame CFSoETest_SlaveFrame(std::uint8_t channel, std::uint8_t length, std::uint8_t axes)
{
    CUartFrame frame;
    frame.SetChannel(channel);
    frame.SetLength(static_cast<std::uint8_t>(length * axes));
    for (std::uint8_t a = 0; a < axes; ++a) {
        for (std::uint8_t i = 0; i < length; ++i) {
            frame.Payload()[a * length + i] = static_cast<std::uint8_t>(0x10U * (a + 1U) + i);
        }
    }
    return frame;
}

class CFSoETest : public ::testing::Test
{
protected:
    CHwInterface m_hw;
    CFSoETest_Uart m_uart{m_hw.GetGeneralPurposeFake()};
    std::array<std::uint8_t, 128> m_buffer{};
    std::size_t m_position = 0;

    std::uint8_t Copy(CFSoE& fsoe, std::uint16_t index) { return fsoe.CopySlaveFrame(index, m_buffer.data(), m_buffer.size(), m_position); }
};

TEST_F(CFSoETest, FrameLengthsFollowTheSafetyOption)
{
    struct Case
    {
        std::uint32_t option;
        std::uint8_t master;
        std::uint8_t slave;
        bool present;
    };
    for (const Case c : {Case{1, 11, 31, true}, Case{0, 7, 7, false}, Case{2, 7, 7, true}, Case{3, 7, 7, false}}) {
        SCOPED_TRACE(c.option);
        CFSoE fsoe(m_uart, c.option, 2);
        EXPECT_EQ(fsoe.GetMasterLength(), c.master);
        EXPECT_EQ(fsoe.GetSlaveLength(), c.slave);
        EXPECT_EQ(fsoe.IsSafetyPresent(), c.present);
        EXPECT_EQ(fsoe.GetMasterFrames().Channel(), CUartFrame::CHANNEL_FSOE);
        EXPECT_EQ(fsoe.GetMasterFrames().Length(), 2 * c.master);
    }
}

TEST_F(CFSoETest, KeywordsReadTheMasterFramesOfEachAxis)
{
    CFSoE fsoe(m_uart, 1, 2);
    CCommandList list;
    std::array<std::uint8_t, 2> state{3, 4};
    for (std::uint16_t axis = 1; axis <= 2; ++axis) {
        list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
            CSafetyDevice::ID_FSOE_STATE, "AXIS#.SAFE.FSOE.STATE", axis, 0, 0, 0, 1,
            std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&state[axis - 1U])));
    }
    fsoe.RegisterCommands(list);
    EXPECT_EQ(fsoe.GetStateAddress(1), &state[0]);
    EXPECT_EQ(fsoe.GetStateAddress(2), &state[1]);

    std::uint8_t* payload = fsoe.GetMasterFrames().Payload();
    for (std::size_t i = 0; i < 22; ++i) {
        payload[i] = static_cast<std::uint8_t>(i + 1U);
    }
    std::uint64_t value = 0;
    ASSERT_EQ(list.GetCommandInstance(CFSoE::ID_MASTER_COMMAND, 1)->GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);
    ASSERT_EQ(list.GetCommandInstance(CFSoE::ID_MASTER_COMMAND, 2)->GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 12U);
    // Axis 1's data word: payload bytes 1, 2, 5, 6, the first most significant.
    ASSERT_EQ(list.GetCommandInstance(CFSoE::ID_MASTER_DATA, 1)->GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 0x02030607U);
    ASSERT_EQ(list.GetCommandInstance(CFSoE::ID_MASTER_DATA, 2)->GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 0x0D0E1112U);
    EXPECT_STREQ(list.GetCommandInstance(CFSoE::ID_MASTER_DATA, 2)->GetName(), "");
}

TEST_F(CFSoETest, WithoutSafetyTheKeywordsExistAndNoStateIsLookedUp)
{
    CFSoE fsoe(m_uart, 0, 2);
    CCommandList list;
    fsoe.RegisterCommands(list);
    for (std::uint16_t axis = 1; axis <= 2; ++axis) {
        EXPECT_NE(list.GetCommandInstance(CFSoE::ID_MASTER_COMMAND, axis), nullptr);
        EXPECT_NE(list.GetCommandInstance(CFSoE::ID_MASTER_DATA, axis), nullptr);
        EXPECT_EQ(fsoe.GetStateAddress(axis), nullptr);
    }
    // With safety the state keyword of every axis must exist (the command
    // list keeps an empty first instance of every id, so axis 2 is the one
    // that is missing).
    CCommandList empty;
    CFSoE with_safety(m_uart, 1, 2);
    EXPECT_THROW(with_safety.RegisterCommands(empty), AssertException);
}

TEST_F(CFSoETest, CopiesEachAxisFrameFromTheSerialLink)
{
    CFSoE fsoe(m_uart, 1, 2);
    m_uart.answer = CFSoETest_SlaveFrame(CUartFrame::CHANNEL_FSOE, 31, 2);
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    EXPECT_EQ(m_uart.receives, 3);
    EXPECT_EQ(m_position, 31U);
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS2), 0);
    EXPECT_EQ(m_position, 62U);
    EXPECT_EQ(m_buffer[0], 0x10);
    EXPECT_EQ(m_buffer[30], 0x10 + 30);
    EXPECT_EQ(m_buffer[31], 0x20);
    EXPECT_EQ(fsoe.m_received_frame_with_bad_frame_type, 0U);
    EXPECT_EQ(fsoe.m_received_frame_with_bad_frame_length, 0U);
    // Any other index is the build's own.
    EXPECT_EQ(Copy(fsoe, 0x1A00), 1);
    EXPECT_EQ(m_position, 62U);
}

TEST_F(CFSoETest, CountsBadFramesOncePerCopyOfTheFirstAxis)
{
    CFSoE fsoe(m_uart, 1, 1);
    m_uart.answer = CFSoETest_SlaveFrame(0x35, 31, 1);
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    EXPECT_EQ(fsoe.m_received_frame_with_bad_frame_type, 2U);
    // One axis's 31 bytes are not the two axes' 62 the check expects.
    EXPECT_EQ(fsoe.m_received_frame_with_bad_frame_length, 2U);
    // With one axis the second axis's PDO is not served.
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS2), 1);
    EXPECT_EQ(Copy(fsoe, 0x1600), 1);
}

TEST_F(CFSoETest, WithoutSafetyEveryIndexIsTheBuilds)
{
    CFSoE fsoe(m_uart, 0, 2);
    for (const bool ready : {true, false}) {
        m_uart.ready = ready;
        for (const std::uint16_t index : {CFSoE::PDO_AXIS1, CFSoE::PDO_AXIS2, std::uint16_t{0x1A00}}) {
            EXPECT_EQ(Copy(fsoe, index), 1);
        }
    }
    EXPECT_EQ(m_position, 0U);
    EXPECT_EQ(m_uart.receives, 0);
}

TEST_F(CFSoETest, WithNoFrameReadyEachAxisPdoCarriesItsLastFrame)
{
    CFSoE fsoe(m_uart, 1, 2);
    m_uart.answer = CFSoETest_SlaveFrame(CUartFrame::CHANNEL_FSOE, 31, 2);
    ASSERT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    m_position = 0;
    m_buffer.fill(0);

    m_uart.ready = false;
    EXPECT_EQ(Copy(fsoe, 0x1A00), 1);
    EXPECT_EQ(m_position, 0U);
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS2), 0);
    EXPECT_EQ(m_position, 31U);
    EXPECT_EQ(m_buffer[0], 0x20);
    EXPECT_EQ(m_buffer[31], 0x00) << "one frame only, within the entry's room";
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    EXPECT_EQ(m_position, 62U);
    EXPECT_EQ(m_buffer[31], 0x10);
    EXPECT_EQ(m_uart.receives, 3) << "no reads while nothing is ready";
    EXPECT_GE(m_uart.releases, 1);

    // Near the end of the buffer only what fits is written.
    m_position = m_buffer.size() - 5;
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    EXPECT_EQ(m_position, m_buffer.size());
}

TEST_F(CFSoETest, TakesTheSimulatedModulesFramesWhenSwitchedToIt)
{
    CSmmSimulation simulation;
    simulation.SetFsoeConnections(2);
    CFSoE fsoe(m_uart, 1, 2);
    fsoe.AttachSimulation(&simulation);
    fsoe.m_enable_sw_simulation = true;
    EXPECT_EQ(Copy(fsoe, CFSoE::PDO_AXIS1), 0);
    EXPECT_EQ(m_uart.receives, 0);
    EXPECT_EQ(fsoe.GetReceivedFrames().Channel(), CUartFrame::CHANNEL_FSOE);
    EXPECT_EQ(fsoe.GetReceivedFrames().Length(), 62);
    EXPECT_EQ(fsoe.m_received_frame_with_bad_frame_length, 0U);
}

TEST_F(CFSoETest, RegistersItsDebugVariables)
{
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    CFSoE fsoe(m_uart, 1, 2);
    ExpectDebugVariables("CFSoE",
                         {{"m_enable_sw_simulation", &fsoe.m_enable_sw_simulation, 2},
                          {"m_received_frame_with_bad_frame_type", &fsoe.m_received_frame_with_bad_frame_type, 6},
                          {"m_received_frame_with_bad_frame_length", &fsoe.m_received_frame_with_bad_frame_length, 6}});
    CDebugVariable::Reset();
}

}  // namespace
}  // namespace Safety
