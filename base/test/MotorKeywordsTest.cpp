// The motor keywords of axis 1: over telnet on a started drive (limits,
// statuses, read-back, NV listing) and through the interpreter with the
// Maintainer role (the unsaved tuning values and their conversion).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

class MotorKeywordsTelnetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_client.Connect(m_drive.Port(), 5s));
        // No parameter is owned by a motor memory.
        ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST_F(MotorKeywordsTelnetTest, LimitsAndChecksAnswerWithTheirStatus)
{
    struct SCase
    {
        const char* line;
        const char* reply;
    };
    const SCase cases[] = {
        {"AXIS1.MOTOR.POLES 7", "Error: [0013] Data must be even."},
        {"AXIS1.MOTOR.POLES 512", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.MOTOR.PHASE 359", ""},
        {"AXIS1.MOTOR.PHASE", "359 [deg]"},
        {"AXIS1.MOTOR.PHASE 360", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.MOTOR.PHASE", "359 [deg]"},
        {"AXIS1.MOTOR.IPEAK 0.150", "Error: [0006] Argument less than minimum."},
        {"AXIS1.MOTOR.IPEAK 0.200", ""},
        {"AXIS1.MOTOR.IPEAK", "0.200 [Arms]"},
        {"AXIS1.MOTOR.BRAKE 2", "Error: [0009] Argument is out of data-range."},
        {"AXIS1.MOTOR.BRAKE 100", ""},
        {"AXIS1.MOTOR.TYPE 3", "Error: [0009] Argument is out of data-range."},
        {"AXIS1.MOTOR.TYPE 4", ""},
        {"AXIS1.MOTOR.FIELDWEAKENING 1", "Error: [0104] Command not supported on this motor type"},
        {"AXIS1.MOTOR.FIELDWEAKENING 0", ""},
        {"AXIS1.MOTOR.BRAKEPOWERLOW 24", ""},
        {"AXIS1.MOTOR.BRAKEPOWERLOW", "24.000 [V]"},
        {"AXIS1.MOTOR.BRAKEPOWERLOW 10", "Error: [0006] Argument less than minimum."},
        // Either side of the conversions' rounding boundaries.
        {"AXIS1.MOTOR.BRAKEPOWERLOW 10.602", ""},
        {"AXIS1.MOTOR.BRAKEPOWERLOW", "10.601 [V]"},
        {"AXIS1.MOTOR.BRAKEPOWERLOW 10.603", ""},
        {"AXIS1.MOTOR.BRAKEPOWERLOW", "10.604 [V]"},
        {"AXIS1.MOTOR.BRAKEPOWERLOW 23.998", ""},
        {"AXIS1.MOTOR.BRAKEPOWERLOW", "23.997 [V]"},
        {"AXIS1.MOTOR.BRAKEPOWERLOW 23.999", ""},
        {"AXIS1.MOTOR.BRAKEPOWERLOW", "24.000 [V]"},
        {"AXIS1.MOTOR.PHASE 1", ""},
        {"AXIS1.MOTOR.PHASE", "1 [deg]"},
        {"AXIS1.MOTOR.PHASE 179", ""},
        {"AXIS1.MOTOR.PHASE", "179 [deg]"},
        {"AXIS1.MOTOR.NAME VRX-TESTMOTOR-01", ""},
        {"AXIS1.MOTOR.NAME ABCDEFGHIJKLMNOPQRSTU", "Error: [0005] Too many characters in command."},
        {"AXIS1.MOTOR.NAME", "VRX-TESTMOTOR-01"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Ask(c.line), c.reply) << c.line;
    }
}

TEST_F(MotorKeywordsTelnetTest, SavedListHasTheMotorTypeAndRatingsFirstAndNoUnsavedKeywords)
{
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    std::istringstream listing(Ask("DRV.NVLIST"));
    std::vector<std::string> motor_lines;
    for (std::string line; std::getline(listing, line);) {
        if (line.rfind("AXIS1.MOTOR.", 0) == 0) {
            motor_lines.push_back(line.substr(0, line.find(' ')));
        }
    }
    const std::vector<std::string> first = {"AXIS1.MOTOR.TYPE", "AXIS1.MOTOR.IPEAK", "AXIS1.MOTOR.ICONT",
                                            "AXIS1.MOTOR.AUTOSET", "AXIS1.MOTOR.DISAUTOSET"};
    const auto others = std::find_if(motor_lines.begin(), motor_lines.end(), [&first](const std::string& name) {
        return std::find(first.begin(), first.end(), name) == first.end();
    });
    ASSERT_NE(others, motor_lines.end());
    for (const std::string& name : first) {
        EXPECT_NE(std::find(motor_lines.begin(), others, name), others) << name;
        EXPECT_EQ(std::find(others, motor_lines.end(), name), motor_lines.end()) << name;
    }
    for (const char* absent : {"AXIS1.MOTOR.VUTIL", "AXIS1.MOTOR.FLUXFILTERK", "AXIS1.MOTOR.BRAKECONTROL",
                               "AXIS1.MOTOR.SERIALNUM", "AXIS1.MOTOR.IDDATAVALID"}) {
        EXPECT_EQ(std::find(motor_lines.begin(), motor_lines.end(), absent), motor_lines.end()) << absent;
    }
    EXPECT_NE(std::find(motor_lines.begin(), motor_lines.end(), "AXIS1.MOTOR.POLES"), motor_lines.end());
}

// One axis built in process; its keywords go through the interpreter.
class MotorKeywordsServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_svc.service, m_memory);
        m_manager.SetUpConversions([](CId) { return 9.0; });
        m_manager.RegisterCommands(m_svc.list, m_feedbacks, nullptr);
        m_svc.Generate();
        m_svc.role = 1;  // Maintainer
    }
    void TearDown() override { CConvert::Release(); }

    CMotorParameters& Motor() { return m_manager.GetAxis(CId(1))->GetMotorParameters(); }
    std::string Line(const std::string& line) { return m_svc.Line(line); }

    ScopedLogCapture m_log;
    svctest::ServiceFixture m_svc;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    PooledMemoryResource m_memory{0};
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
};

TEST_F(MotorKeywordsServiceTest, FractionsAreStoredInParts_Of32768AndReadBackInThousandths)
{
    const std::string prompt = "\r\n-->";
    EXPECT_EQ(Line("AXIS1.MOTOR.VUTIL 0.9"), prompt);
    EXPECT_EQ(Motor().GetVUtil(), 29491);
    EXPECT_EQ(Line("AXIS1.MOTOR.VUTIL"), "0.900" + prompt);
    EXPECT_EQ(Line("AXIS1.MOTOR.FLUXFILTERK 0.010"), prompt);
    EXPECT_EQ(Motor().GetFluxFilterK(), 328);
    EXPECT_EQ(Line("AXIS1.MOTOR.FLUXFILTERK"), "0.010" + prompt);
    // Signed fractions and the angle convert in both directions.
    EXPECT_EQ(Line("AXIS1.MOTOR.PHSADVK1 -0.999"), prompt);
    EXPECT_EQ(Motor().GetPhaseAdvanceK1(), -32735);
    EXPECT_EQ(Line("AXIS1.MOTOR.PHSADVK1"), "-0.999" + prompt);
    EXPECT_EQ(Line("AXIS1.MOTOR.PHSADVK1 -1"), "Error: [0006] Argument less than minimum." + prompt);
    EXPECT_EQ(Line("AXIS1.MOTOR.PHASE 359"), prompt);
    EXPECT_EQ(Motor().GetPhase(), 65353);
    // Without the role the tuning values do not answer.
    m_svc.role = 0;
    EXPECT_NE(Line("AXIS1.MOTOR.VUTIL").find("Error"), std::string::npos);
}

}  // namespace
