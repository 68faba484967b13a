// The current regulator's keywords: through the interpreter on one axis built
// in process (PWM frequencies, voltage loop, foldback thresholds), and over
// telnet on a started drive.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CFieldWeakening.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t ROLE_MAINTAINER = 1;
constexpr std::uint8_t ROLE_SUPERUSER = 3;

class CurrentRegulatorServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_svc.service, m_memory);
        m_manager.SetUpConversions([](CId) { return 9.0; });
        m_manager.RegisterCommands(m_svc.list, m_feedbacks, nullptr);
        m_svc.Generate();
    }
    void TearDown() override { CConvert::Release(); }

    std::string Line(const std::string& line) { return m_svc.Line(line); }
    // The reply without the prompt.
    std::string Value(const std::string& line)
    {
        std::string reply = Line(line);
        const std::string prompt = "\r\n-->";
        if (reply.size() >= prompt.size() && reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) == 0) {
            reply.erase(reply.size() - prompt.size());
        }
        return reply;
    }
    CFpgaCurrentLoop& Loop() { return m_hw.GetCurrentLoop(0); }

    ScopedLogCapture m_log;
    svctest::ServiceFixture m_svc;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    PooledMemoryResource m_memory{0};
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
};

TEST_F(CurrentRegulatorServiceTest, PwmFrequenciesReadWithTheLowPeriodBitsCleared)
{
    // A stage without a description record has period 0: every frequency reads 0.
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQ"), "0.000 [kHz]");
    m_svc.role = ROLE_MAINTAINER;
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH"), "0.000 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQNOMINAL"), "0.000 [kHz]");

    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH 8"), "");
    EXPECT_EQ(Loop().GetHighFrequencyPeriod(), 6250);
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH"), "8.054 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQNOMINAL 4"), "");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQ"), "4.006 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH 0.763"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH 200.001"), "Error: [0004] Argument greater than maximum.");

    m_svc.role = 0;
    EXPECT_NE(Value("AXIS1.IL.PWMFREQHIGH 8").find("Error"), std::string::npos);
}

TEST_F(CurrentRegulatorServiceTest, VoltageLoopGainFollowsBandwidthOnlyInVoltageMode)
{
    m_svc.role = ROLE_SUPERUSER;
    EXPECT_EQ(Value("AXIS1.IL.VOLTEN 1"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW 1"), "");
    EXPECT_EQ(Loop().GetVoltageGain(), 527);
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "527");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW"), "0.999 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW 62.167"), "");
    EXPECT_EQ(Loop().GetVoltageGain(), 32766);

    EXPECT_EQ(Value("AXIS1.IL.VOLTEN 0"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW 1"), "");
    EXPECT_EQ(Loop().GetVoltageGain(), 0);
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "0");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN 100"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "0");
    // Switching voltage mode on leaves the gain at 0 until it is written again.
    EXPECT_EQ(Value("AXIS1.IL.VOLTEN 1"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "0");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN 100"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "100");
}

TEST_F(CurrentRegulatorServiceTest, PeakCurrentChangesMoveTheFoldThresholds)
{
    CAxis& axis = *m_manager.GetAxis(CId(1));
    CFoldbackManager& foldback = axis.GetControl().GetCurrentRegulator().GetFoldbackManager();
    // Above both peaks the effective threshold is the smaller peak.
    EXPECT_EQ(Value("AXIS1.IL.FOLDFTHRESHU 99"), "");
    EXPECT_EQ(foldback.GetFaultThreshold(), 16931);
    EXPECT_EQ(Value("AXIS1.IL.FOLDWTHRESH 1"), "");
    EXPECT_EQ(foldback.GetDriveFoldback().GetWarningLevel(), 16931);
    // A lower motor peak lowers it and hands the peak to the motor model.
    axis.GetControl().GetCurrentRegulator().SetPeakCurrent(8000);
    EXPECT_EQ(foldback.GetMotorFoldback().GetPeakCurrent(), 8000);
    EXPECT_EQ(foldback.GetFaultThreshold(), 8000);
    EXPECT_EQ(Value("AXIS1.IL.FOLDFTHRESHU 100.001"), "Error: [0004] Argument greater than maximum.");
}

class CurrentRegulatorTelnetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_client.Connect(m_drive.Port(), 5s));
        ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST_F(CurrentRegulatorTelnetTest, QuietModeFoldThresholdAndBusMargin)
{
    EXPECT_EQ(Ask("AXIS1.IL.PWMQUIET"), "1");
    EXPECT_EQ(Ask("AXIS1.IL.FOLDFTHRESHU 0"), "");
    EXPECT_EQ(Ask("AXIS1.IL.FOLDFTHRESH"), "0.000 [Arms]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 1"), "");
    EXPECT_EQ(Ask("AXIS1.FIELDWEAKENING.VBUSMARGIN 95"), "");
    EXPECT_EQ(Ask("AXIS1.FIELDWEAKENING.VBUSMARGIN"), "95 [%]");
    EXPECT_EQ(Ask("AXIS1.FIELDWEAKENING.VBUSMARGIN 101"), "Error: [0004] Argument greater than maximum.");
}

}  // namespace
