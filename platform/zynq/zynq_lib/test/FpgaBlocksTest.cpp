// The FPGA function blocks driven directly: safety UART, PWM output,
// synchronisation timer, Hall map, current-loop limits and the processor
// ADC, bus voltage and pulse-counter readings behind the keywords.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CFlashDirectory.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaFeedback.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CFpgaSafetyUart.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "CLogEntry.h"
#include "CLogEntryFromIsr.h"
#include "CLogPublisherISR.h"
#include "FpgaPwmInterface.h"
#include "Log.h"
#include "ParameterFileTypes.h"
#include "ScopedIsrLogCapture.h"
#include "ScopedLogCapture.h"

namespace {

class FpgaBlocksTest : public ::testing::Test
{
protected:
    FpgaBlocksTest() { CFlashDirectory::ResetSharedState(); }
    ~FpgaBlocksTest() override { CFlashDirectory::ResetSharedState(); }
    CFpgaGeneralPurposeFake& Fpga() { return m_hw->GetGeneralPurposeFake(); }

    ScopedLogCapture m_log;
    ScopedIsrLogCapture m_isr;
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

// The frames the safety UARTs log, as the interrupt-level log's readers
// print them: source SafetyDevice, level Info, the dump after the time.
std::vector<std::string> SafetyUartRecords(CLogPublisherISR& publisher)
{
    std::vector<std::string> records;
    for (publisher.BeginRead(); !publisher.IsEmpty(); publisher.Next()) {
        const CLogEntry& entry = publisher.CurrentEntry();
        EXPECT_EQ(entry.GetSource(), Log::SafetyDevice);
        EXPECT_EQ(entry.GetLevel(), Log::Info);
        char text[CLogEntry::TEXT_SIZE];
        CLogEntry::Format(entry, text);
        const std::string line = text;
        const std::size_t time_end = line.find(") ");
        records.push_back(time_end == std::string::npos ? line : line.substr(time_end + 2));
    }
    return records;
}

Safety::CUartFrame SafetyUartFrame(std::uint8_t channel, std::uint8_t flags, std::uint8_t length, std::uint8_t seed)
{
    Safety::CUartFrame frame;
    frame.SetChannel(channel);
    frame.bytes[1] = flags;
    frame.SetLength(length);
    for (std::uint16_t i = 0; i < length; ++i) {
        frame.Payload()[i] = static_cast<std::uint8_t>(seed + i);
    }
    return frame;
}

// "%02x " of count bytes counting up from seed.
std::string SafetyUartBytes(std::uint8_t seed, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02x ", static_cast<unsigned>((seed + i) & 0xFF));
        text += hex;
    }
    return text;
}

// The FPGA fills receive buffer 0 of the UART with the frame and the UART
// reads it.
void SafetyUartReceive(CFpgaGeneralPurposeFake& fpga, CFpgaSafetyUart& uart, const Safety::CUartFrame& sent)
{
    fpga.SimWriteBlock(uart.GetBase() + 0x4400, sent.bytes.data(), static_cast<std::uint32_t>(sent.WireSize()));
    fpga.Write32(uart.GetBase() + 0x3C04, 1u << 10);
    uart.SetPollIndex(0);
    Safety::CUartFrame frame;
    ASSERT_EQ(uart.Receive(frame), CFpgaSafetyUart::FrameRead);
}

// UART 0 logs the frames its mode selects as frame records: channel, flags,
// length (shown at most 60) and payload, "D->S: " for a frame it sends and
// "S->D: " for one it receives.
TEST_F(FpgaBlocksTest, SafetyUartZeroLogsSelectedFramesAsFrameRecords)
{
    CFpgaSafetyUart& uart = m_hw->GetSafetyUart(0);
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_ALL);
    ASSERT_EQ(uart.Transmit(SafetyUartFrame(0xC4, 0x21, 3, 0x10)), 0);
    SafetyUartReceive(Fpga(), uart, SafetyUartFrame(0xA4, 0x80, 2, 0xFE));
    SafetyUartReceive(Fpga(), uart, SafetyUartFrame(0x84, 0x05, 200, 0));
    std::vector<std::string> records = SafetyUartRecords(m_isr.Publisher());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "D->S: c4 21 03 10 11 12 \n");
    EXPECT_EQ(records[1], "S->D: a4 80 02 fe ff \n");
    // 60 data bytes at most, and no more than the record's text holds.
    EXPECT_EQ(records[2], ("S->D: 84 05 3c " + SafetyUartBytes(0, 60)).substr(0, CLogEntryFromIsr::TEXT_SIZE - 1) + "\n");
    EXPECT_FALSE(m_log.Contains("UART"));

    struct Case
    {
        const char* what;
        std::uint32_t mode;
        std::uint8_t channel;
        std::uint8_t length;
        std::uint8_t first;
        bool received;
        bool logged;
    };
    const std::uint32_t cyclic = CFpgaSafetyUart::LOG_CYCLIC;
    const Case cases[] = {
        {"mode 0", 0, 0xFF, 4, 1, false, false},
        {"channel 0xFF whatever the bits", CFpgaSafetyUart::LOG_UART1_RECEIVED, 0xFF, 4, 1, true, true},
        {"parameters without bit 2", cyclic, 0xA4, 4, 1, false, false},
        {"parameters with bit 2", CFpgaSafetyUart::LOG_PARAMETERS, 0xA4, 4, 1, true, true},
        {"firmware with bit 3", CFpgaSafetyUart::LOG_FIRMWARE, 0x84, 4, 1, false, true},
        {"firmware without bit 3", cyclic, 0x84, 4, 1, false, false},
        {"cyclic without bit 1", CFpgaSafetyUart::LOG_PARAMETERS, 0xC4, 40, 1, true, false},
        {"cyclic request 0 of 4 bytes", cyclic, 0xC4, 4, 0, false, true},
        {"cyclic request 0 of 3 bytes", cyclic, 0xC4, 3, 0, true, false},
        {"cyclic received of 37 bytes", cyclic, 0xC4, 37, 1, true, true},
        {"cyclic received of 36 bytes", cyclic, 0xC4, 36, 1, true, false},
        {"cyclic sent of 22 bytes", cyclic, 0xC4, 22, 1, false, true},
        {"cyclic sent of 21 bytes", cyclic, 0xC4, 21, 1, false, false},
        {"other channel", cyclic | CFpgaSafetyUart::LOG_PARAMETERS | CFpgaSafetyUart::LOG_FIRMWARE, 0x12, 4, 1,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uart.SetLoggingMode(c.mode);
        const Safety::CUartFrame frame = SafetyUartFrame(c.channel, 0, c.length, c.first);
        if (c.received) {
            SafetyUartReceive(Fpga(), uart, frame);
        } else {
            ASSERT_EQ(uart.Transmit(frame), 0);
        }
        EXPECT_EQ(SafetyUartRecords(m_isr.Publisher()).size(), c.logged ? 1u : 0u);
    }

    // A log that takes no entries gets none.
    m_isr.Publisher().SetEnabledMask(0);
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_ALL);
    ASSERT_EQ(uart.Transmit(SafetyUartFrame(0xC4, 0, 3, 0)), 0);
    m_isr.Publisher().SetEnabledMask(Log::SourceBit(Log::ISR));
    EXPECT_TRUE(SafetyUartRecords(m_isr.Publisher()).empty());
}

// UART 1 carries the safety-over-fieldbus frames: with bit 5 (received) or
// bit 6 (transmitted) a frame is logged when its payload byte 3 or 4 differs
// from the stored copy of its direction, which bytes 0 to 10 then replace.
// The record holds the module's slave frame (31 received bytes) or the
// master frame sent to it (11 bytes).
TEST_F(FpgaBlocksTest, SafetyUartOneLogsChangedSafetyOverFieldbusFrames)
{
    CFpgaSafetyUart& uart = m_hw->GetSafetyUart(1);
    const auto receive = [&](const Safety::CUartFrame& sent) { SafetyUartReceive(Fpga(), uart, sent); };
    const auto records = [this] { return SafetyUartRecords(m_isr.Publisher()); };
    using Records = std::vector<std::string>;
    const Safety::CUartFrame slave = SafetyUartFrame(Safety::CUartFrame::CHANNEL_FSOE, 0, 62, 0x10);
    const Safety::CUartFrame master = SafetyUartFrame(Safety::CUartFrame::CHANNEL_FSOE, 0, 22, 0x80);
    const std::string slave_record = "(FSoE) Slave:  " + SafetyUartBytes(0x10, 31) + "\n";
    const std::string master_record = "(FSoE) Master: " + SafetyUartBytes(0x80, 11) + "\n";

    // Without the bits nothing is logged, and nothing is stored.
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_ALL | CFpgaSafetyUart::LOG_CYCLIC);
    receive(slave);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_TRUE(records().empty());

    uart.SetLoggingMode(CFpgaSafetyUart::LOG_UART1_RECEIVED | CFpgaSafetyUart::LOG_UART1_TRANSMITTED);
    receive(slave);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_EQ(records(), (Records{slave_record, master_record}));
    EXPECT_FALSE(m_log.Contains("UART"));

    // The same bytes 3 and 4 again: nothing new, whatever the other bytes.
    Safety::CUartFrame same = slave;
    same.Payload()[0] = 0xEE;
    same.Payload()[5] = 0xEE;
    receive(same);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_TRUE(records().empty());
    // A changed byte 4 of each direction is logged once more.
    same.Payload()[4] = 0xEE;
    receive(same);
    Safety::CUartFrame changed = master;
    changed.Payload()[3] = 0xEE;
    ASSERT_EQ(uart.Transmit(changed), 0);
    EXPECT_EQ(records(), (Records{"(FSoE) Slave:  ee 11 12 13 ee ee " + SafetyUartBytes(0x16, 25) + "\n",
                                  "(FSoE) Master: 80 81 82 ee " + SafetyUartBytes(0x84, 7) + "\n"}));

    // Each direction only with its own bit.
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_UART1_RECEIVED);
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_TRUE(records().empty());
    uart.SetLoggingMode(CFpgaSafetyUart::LOG_UART1_TRANSMITTED);
    receive(slave);
    EXPECT_TRUE(records().empty());
    ASSERT_EQ(uart.Transmit(master), 0);
    EXPECT_EQ(records(), (Records{master_record}));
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
