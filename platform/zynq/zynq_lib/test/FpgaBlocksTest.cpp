// The FPGA function blocks driven directly: safety UART, PWM output,
// synchronisation timer, Hall map, current-loop limits and the processor
// ADC, bus voltage and pulse-counter readings behind the keywords.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "AssertException.h"
#include "CFlashDirectory.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaFeedback.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CFpgaSafetyUart.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "FpgaPwmInterface.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"

namespace {

class FpgaBlocksTest : public ::testing::Test
{
protected:
    FpgaBlocksTest() { CFlashDirectory::ResetSharedState(); }
    ~FpgaBlocksTest() override { CFlashDirectory::ResetSharedState(); }
    CFpgaGeneralPurposeFake& Fpga() { return m_hw->GetGeneralPurposeFake(); }

    ScopedLogCapture m_log;
    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
};

TEST_F(FpgaBlocksTest, SafetyUartCountsErrorsAndMovesFrames)
{
    CFpgaSafetyUart& uart = m_hw->GetSafetyUart(1);  // the second UART, at 0x40000
    const std::uint32_t base = 0x40000;
    Fpga().Write32(base + 0x3C04, (1u << 16) | (1u << 18));
    Safety::CUartFrame frame;
    EXPECT_EQ(uart.Receive(frame), CFpgaSafetyUart::FrameRejected);
    EXPECT_EQ(uart.m_bcc_errors, 1u);
    EXPECT_EQ(uart.m_too_long_errors, 1u);
    EXPECT_EQ(uart.m_too_short_errors + uart.m_data_comm_error + uart.m_uart_error + uart.m_overrun_error, 0u);
    EXPECT_EQ(Fpga().Read32(base + 0x3C04), 1u);  // released

    // A frame in buffer 2 with payload length 0 moves 3 bytes; the next index wraps.
    uart.SetPollIndex(2);
    // The FPGA fills the receive buffer (bytes C4 01 00 EE).
    Fpga().SimWrite32(base + 0x4C00, 0xEE0001C4u);
    Fpga().Write32(base + 0x3C0C, 1u << 10);
    frame.bytes.fill(0x77);
    EXPECT_EQ(uart.Receive(frame), CFpgaSafetyUart::FrameRead);
    EXPECT_EQ(frame.bytes[0], 0xC4);
    EXPECT_EQ(frame.bytes[2], 0);
    EXPECT_EQ(frame.bytes[3], 0x77);
    EXPECT_EQ(uart.GetNextIndex(), 0);
    EXPECT_EQ(uart.GetPollIndex(), 0);

    Fpga().Write32(base + 0x3C00, 1u << 8);
    EXPECT_EQ(uart.Transmit(frame), 19);
    uart.SetShortCommunication(true);
    EXPECT_EQ(uart.Transmit(frame), 0);
    Fpga().Write32(base + 0x3C04, 1u << 10);
    EXPECT_EQ(uart.Receive(frame), CFpgaSafetyUart::Nothing);
}

// UART 1 carries the safety-over-fieldbus frames: with bit 5 (received) or
// bit 6 (transmitted) a frame is logged when its payload byte 3 or 4 differs
// from the stored copy of its direction, which bytes 0 to 10 then replace;
// the record holds 31 received or 11 transmitted payload bytes.
TEST_F(FpgaBlocksTest, SafetyUartOneLogsChangedSafetyOverFieldbusFrames)
{
    CFpgaSafetyUart& uart = m_hw->GetSafetyUart(1);
    const std::uint32_t base = 0x40000;
    m_log.Publisher().SetEnabledMask(1u << Log::SafetyDevice);
    const auto frame_of = [](std::uint8_t channel, std::uint8_t length, std::uint8_t seed) {
        Safety::CUartFrame frame;
        frame.SetChannel(channel);
        frame.SetLength(length);
        for (std::uint8_t i = 0; i < length; ++i) {
            frame.Payload()[i] = static_cast<std::uint8_t>(seed + i);
        }
        return frame;
    };
    const auto receive = [&](const Safety::CUartFrame& sent) {
        Fpga().SimWriteBlock(base + 0x4400, sent.bytes.data(), static_cast<std::uint32_t>(sent.WireSize()));
        Fpga().Write32(base + 0x3C04, 1u << 10);
        uart.SetPollIndex(0);
        Safety::CUartFrame frame;
        ASSERT_EQ(uart.Receive(frame), CFpgaSafetyUart::FrameRead);
    };
    const auto records = [this] { return static_cast<int>(m_log.Count("UART1 ")); };
    const Safety::CUartFrame slave = frame_of(Safety::CUartFrame::CHANNEL_FSOE, 62, 0x10);
    const Safety::CUartFrame master = frame_of(Safety::CUartFrame::CHANNEL_FSOE, 22, 0x80);

    // Without the bits nothing is logged, and nothing is stored.
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_ALL | CFpgaSafetyUart::LOG_CYCLIC);
    receive(slave);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_EQ(records(), 0);

    uart.SetLoggingMode(CFpgaSafetyUart::LOG_UART1_RECEIVED | CFpgaSafetyUart::LOG_UART1_TRANSMITTED);
    receive(slave);
    EXPECT_TRUE(m_log.Contains("UART1 rx ch 0x34 flags 0x00 len 62: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F "
                               "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E"));
    EXPECT_FALSE(m_log.Contains(" 2E 2F"));
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_TRUE(m_log.Contains("UART1 tx ch 0x34 flags 0x00 len 22: 80 81 82 83 84 85 86 87 88 89 8A"));
    EXPECT_FALSE(m_log.Contains(" 8A 8B"));
    EXPECT_EQ(records(), 2);

    // The same bytes 3 and 4 again: nothing new, whatever the other bytes.
    Safety::CUartFrame same = slave;
    same.Payload()[0] = 0xEE;
    same.Payload()[5] = 0xEE;
    receive(same);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_EQ(records(), 2);
    // A changed byte 4 of each direction is logged once more.
    same.Payload()[4] = 0xEE;
    receive(same);
    Safety::CUartFrame changed = master;
    changed.Payload()[3] = 0xEE;
    ASSERT_EQ(uart.Transmit(changed), 0);
    EXPECT_EQ(records(), 4);
    EXPECT_TRUE(m_log.Contains("UART1 rx ch 0x34 flags 0x00 len 62: EE 11 12 13 EE EE"));

    // Each direction only with its own bit.
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_UART1_RECEIVED);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_EQ(records(), 4);
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_UART1_TRANSMITTED);
    receive(slave);
    EXPECT_EQ(records(), 4);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_EQ(records(), 5);
}

TEST_F(FpgaBlocksTest, PwmOutputRegisters)
{
    FpgaPwmInterface pwm(Fpga(), 1);
    const struct
    {
        std::uint32_t duty;
        std::uint32_t reg;
    } duties[] = {{100000, 32768}, {50000, 16384}, {1, 0}};
    for (const auto& c : duties) {
        SCOPED_TRACE(c.duty);
        pwm.SetDutyCycle(c.duty);
        EXPECT_EQ(Fpga().Read32(FpgaPwmInterface::DUTY_CYCLE_REGISTER), c.reg);
    }
    pwm.SetPeriod(500);
    EXPECT_EQ(Fpga().Read32(FpgaPwmInterface::PERIOD_REGISTER), 25000u);
    EXPECT_EQ(pwm.GetPeriod(), 500);

    FpgaPwmInterface second(Fpga(), 2);
    EXPECT_FALSE(second.IsValid());
    EXPECT_TRUE(m_log.Contains("Invalid PWM interface id 2"));
}

TEST_F(FpgaBlocksTest, SynchTimerScheduleOnlyForKnownModes)
{
    CFpgaSynchTimer& timer = m_hw->GetSynchTimer();
    timer.Configure(3, 1, 0, 0);
    EXPECT_EQ(Fpga().Read32(0xD00), 0u);
    timer.Configure(1, 1, 2, 1000);
    EXPECT_EQ(Fpga().Read32(0xD00), 31250u);
    EXPECT_EQ(Fpga().Read32(0xD04), 61500u);
    EXPECT_EQ(Fpga().Read32(0xD88), 0x305u);
    // Nothing clears the load request in the simulation.
    EXPECT_TRUE(m_log.Contains("Failed loading new sync timer schedule"));
    EXPECT_TRUE(timer.IsConfigured());
}

TEST_F(FpgaBlocksTest, HallMapSelectors)
{
    const struct
    {
        std::uint32_t map;
        std::uint8_t in;
        std::uint8_t out;
        EStatus status;
    } cases[] = {{0x012, 4, 4, 0}, {0x012, 3, 3, 0}, {0x210, 4, 1, 0}, {0x777, 0, 7, 0}, {0x812, 7, 3, 114}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        std::uint8_t state = c.in;
        EXPECT_EQ(CFpgaFeedback::MapHallState(c.map, state), c.status);
        EXPECT_EQ(state, c.out);
    }
}

TEST_F(FpgaBlocksTest, FeedbackBlocksReachTheirModuleWindows)
{
    // The drive core adds the modules the FPGA description counts.
    auto& feedbacks = m_hw->GetFeedbacks();
    EXPECT_TRUE(feedbacks.empty());
    (void)m_hw->AddFeedbackModule(CIndex(0));
    (void)m_hw->AddFeedbackModule(CIndex(1));
    ASSERT_EQ(feedbacks.size(), 2U);
    CFpgaFeedback& second = m_hw->GetFeedbackModule(CId(2));
    EXPECT_EQ(&second, feedbacks[1].get());
    EXPECT_EQ(second.GetChannel(), 2);
    ASSERT_EQ(second.WriteRegister32(36, 0x12345678), 0);
    EXPECT_EQ(Fpga().Read32(0x40000 + 0x2424), 0x12345678U);
    ASSERT_EQ(second.WriteRegister16(68, 0xBEEF), 0);
    EXPECT_EQ(Fpga().Read32(0x40000 + 0x2444) & 0xFFFFU, 0xBEEFU);
    Fpga().Write32(0x40000 + 0x2418, 0x5);
    bool all_set = false;
    ASSERT_EQ(second.TestRegisterMask(24, 0x5, all_set), 0);
    EXPECT_TRUE(all_set);
    ASSERT_EQ(second.TestRegisterMask(24, 0x7, all_set), 0);
    EXPECT_FALSE(all_set);
    Fpga().Write32(0x40000 + 0x2800 + 1020, 0xCAFE);
    std::uint32_t word = 0;
    ASSERT_EQ(second.ReadData32(1020, word), 0);
    EXPECT_EQ(word, 0xCAFEU);
    EXPECT_EQ(second.ReadData32(1021, word), CFpgaFeedback::STATUS_OUT_OF_WINDOW);
    EXPECT_EQ(second.WriteData32(1024, 1), CFpgaFeedback::STATUS_OUT_OF_WINDOW);

    // A channel without a module is a broken invariant.
    try {
        (void)m_hw->GetFeedbackModule(CId(3));
        ADD_FAILURE() << "channel 3 has a module";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/include/CHwInterface");
        EXPECT_EQ(e.GetLine(), 231);
    }
    // There are eight FPGA modules.
    EXPECT_THROW((void)m_hw->AddFeedbackModule(CIndex(8)), AssertException);
}

TEST_F(FpgaBlocksTest, DeadbandLimitAndGainsWithoutIPeak)
{
    m_hw->GetRmmFake().EnableLink();
    CFpgaCurrentLoop& loop = m_hw->GetCurrentLoop(0);
    ASSERT_EQ(loop.SetDeadbandCurrentLimit(9000), 0);
    std::uint32_t value = 0;
    ASSERT_EQ(m_hw->GetRmmFake().Read(CFpgaCurrentLoop::REG_DEADBAND_LIMIT, value), 0);
    EXPECT_EQ(value, 16931u);  // 9000 x 16931 / IPeak 9000

    // "HW.EDSPARAM 1 IPeak 0" can leave a stage without a usable IPeak.
    const std::uint32_t zero = 0;
    ASSERT_EQ(m_hw->GetSystemInfo().GetPowerFactoryParams().CurrentLoops().SetFromRecord("IPeak", ParamType::U32, 4,
                                                                                          reinterpret_cast<const std::uint8_t*>(&zero)),
              0);
    ASSERT_EQ(m_hw->GetRmmFake().Write(CFpgaCurrentLoop::REG_Q_GAIN, 100), 0);
    EXPECT_EQ(loop.SetDeadbandCurrentLimit(9000), 3);
    ASSERT_EQ(m_hw->GetRmmFake().Read(CFpgaCurrentLoop::REG_DEADBAND_LIMIT, value), 0);
    EXPECT_EQ(value, 16931u);
    EXPECT_EQ(loop.ReadScaledRegister(), 0);
    EXPECT_EQ(loop.ReadScaledDRegister(), 0);
    // Stage 2 has no record at all.
    EXPECT_EQ(m_hw->GetCurrentLoop(1).SetDeadbandCurrentLimit(9000), 3);
}

TEST_F(FpgaBlocksTest, AdcBusVoltageAndPulseCounterReadings)
{
    std::uint32_t millivolts = 1;
    m_hw->GetAdcChannel0Source() = 38771.0f;
    ASSERT_EQ(m_hw->ReadAdcMillivolts(0, millivolts), 0);
    EXPECT_EQ(millivolts, 0u);  // not updated yet
    m_hw->GetAdc().UpdateAllChannels();
    ASSERT_EQ(m_hw->ReadAdcMillivolts(0, millivolts), 0);
    EXPECT_EQ(millivolts, 591u);
    for (std::uint16_t channel = 1; channel < 8; ++channel) {
        ASSERT_EQ(m_hw->ReadAdcMillivolts(channel, millivolts), 0);
        EXPECT_EQ(millivolts, 0u);
    }
    EXPECT_EQ(m_hw->ReadAdcMillivolts(8, millivolts), 60);

    EXPECT_EQ(m_hw->ReadBusVoltage(), 0);
    m_hw->m_simulated_hardware_bits = 0x20;
    m_hw->m_simulated_bus_voltage_sample = 10158;
    EXPECT_EQ(m_hw->ReadBusVoltage(), 159997);

    EXPECT_EQ(m_hw->ReadStoPulseCounter(2).GetStatus(), 0);
    EXPECT_EQ(m_hw->ReadStoPulseCounter(3).GetStatus(), 60);
}

}  // namespace
