// A drive whose description declares the pass-through-plus module: the card
// the start builds, the identity the host fills in, and the card's keywords
// over telnet.
#include <gtest/gtest.h>

#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "CollectingReply.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "Safety/CPassThroughPlus.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

constexpr const char* kPassThroughPlusStartModel = "VRX7T-SPE-2V06S-A400-0000";
constexpr const char* kPassThroughPlusStartNotFound = "Error: [0085] Command was not found.";

// A started drive of the model, its module's identity filled in as the host
// does, and a telnet client.
class PassThroughPlusStart
{
public:
    PassThroughPlusStart()
        : m_drive([this](CDriveCore& core) { DescribeDrive(core, m_files, kPassThroughPlusStartModel); }, [](CDriveCore&) {},
                  [](CDriveCore& core) {
                      offline::COffline::FillSafetyModuleIdentity(core, CModelNumber(kPassThroughPlusStartModel).m_safety, "1.01");
                  })
    {
        EXPECT_TRUE(m_drive.IsTelnetStarted());
        EXPECT_TRUE(m_client.Connect(m_drive.Port()));
    }

    std::string Ask(const char* line) { return m_client.Ask(line); }
    // Ends the drive's threads; its cyclic steps may then be run here.
    CDriveCore& Halt()
    {
        m_client.Close();
        m_drive.Core().Shutdown();
        return m_drive.Core();
    }
    Safety::CPassThroughPlus* Card()
    {
        return dynamic_cast<Safety::CPassThroughPlus*>(m_drive.Core().GetSafetySystem());
    }

private:
    MemoryPowerBoardFiles m_files;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST(PassThroughPlusStartTest, DriveGetsTheCardWithItsIdentity)
{
    ScopedLogCapture log;
    PassThroughPlusStart start;
    EXPECT_TRUE(log.Contains("smm_present_pin = 0, smm_present_eds = 0, pt_plus_present_eds = 1, mismatch_fault = 0"));
    EXPECT_TRUE(log.Contains("Pass-Through Plus Card"));
    EXPECT_FALSE(log.Contains("Failed initializing safety system"));
    ASSERT_NE(start.Card(), nullptr);
    const std::string info = start.Ask("DRV.INFO");
    EXPECT_NE(info.find("Safety type           : Pass-Through Plus\r\n"
                        "Safety assembly number: V700-0200-r0A\r\n"
                        "Safety serial         : 0000000000\r\n"
                        "Safety hw revision    : R0.0\r\n"
                        "Safety version        : 1.01\r\n"),
              std::string::npos)
        << info;
}

TEST(PassThroughPlusStartTest, KeywordsAnswerFromTheModuleAndTheCyclicImage)
{
    PassThroughPlusStart start;
    struct Case
    {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"HW.SMMTEMP1", "35 [degC]"},
        {"SAFE.SWITCH", "170"},
        {"SAFE.ID", "170"},
        {"SAFE.IDANDCRC", "730144440320"},
        {"SAFE.ERRORINSTANCE", "1"},
        {"AXIS1.SAFE.FSOE.WATCHDOGTIME", "100"},
        {"AXIS1.SAFE.FSOE.COMMPARAMLENGTH", "2"},
        {"SAFE.STATE", "255"},
        {"SIN1.STATE", "0"},
        {"AXIS1.SAFE.STATE", "Error: [0291] Insufficient privilege."},
        {"AXIS1.SAFE.FSOE.SAFETYADDR 100", "Error: [0006] Argument less than minimum."},
        {"AXIS1.SAFE.FSOE.SAFETYADDR 101", "Error: [0052] Access denied."},
        {"AXIS1.SAFE.FSOE.WATCHDOGTIME 6", "Error: [0006] Argument less than minimum."},
        {"AXIS1.SAFE.FSOE.CONNECTIONTYPE 2", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.SAFE.FSOE.SRACRC 5", "Error: [0052] Access denied."},
        {"SAFE.SMMHWREVISION", kPassThroughPlusStartNotFound},
        // Read in place by the recorder and block models.
        {"DRV.HELP AXIS1.SAFE.FUNCTIONSTATUS",
         "Help for: AXIS1.SAFE.FUNCTIONSTATUS [Integer] [Recordable] [Trigger] [ReadOnly] [FastAccess]\r\nActual value = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(start.Ask(c.line), c.answer);
    }

    const std::string log = start.Ask("SAFE.VALIDATIONLOG");
    std::size_t lines = 0;
    for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 18U) << log;
    EXPECT_EQ(log.find("0;vrxuser1;validated;2018-06-21T14:05:33Z\r\n"), 0U) << log;
    EXPECT_NE(log.find("17;commissn;cleared;2017-11-08T10:25:04Z"), std::string::npos) << log;
}

// The card's warnings reach every axis as warning source 15 in the drive's
// fault cycle (which no thread of this program runs).
TEST(PassThroughPlusStartTest, CardWarningsReachTheAxesInTheFaultCycle)
{
    PassThroughPlusStart start;
    ASSERT_NE(start.Card(), nullptr);
    // Module state 1: the module is not operational (warning 9010).
    start.Card()->OnModuleStateChanged(1);
    CDriveCore& core = start.Halt();
    core.UpdateFaultsAndStatus();
    for (std::uint8_t number = 1; number <= core.GetAxisManager().GetAxisCount(); ++number) {
        SCOPED_TRACE(static_cast<int>(number));
        CAxis& axis = *core.GetAxisManager().GetAxis(CId(number));
        EXPECT_EQ(axis.GetWarningHandler().Words()[15].bits & 0x4U, 0x4U);
        CollectingReply warnings;
        EXPECT_EQ(axis.GetWarningHandler().PrintWarnings(warnings, false), 0);
        EXPECT_NE(warnings.Text().find("9010: Warning: SMM state not operational."), std::string::npos)
            << warnings.Text();
    }
}

}  // namespace
