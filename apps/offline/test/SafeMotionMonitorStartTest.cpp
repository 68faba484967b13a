// A drive whose description declares the safe motion monitor, simulated:
// the card the start builds, the identity the host fills in, the link state
// the start leaves and the keywords over telnet.
#include <gtest/gtest.h>

#include <string>

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "COffline.h"
#include "CModelNumber.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "Safety/CSafeMotionMonitor.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

constexpr const char* kSafeMotionMonitorStartFullModel = "VRX7T-SPE-2V06S-A300-0000";
constexpr const char* kLimitedModel = "VRX7T-SPE-2V06S-A200-0000";
constexpr std::uint32_t kSimulatedSafetyModule = 0x80;
constexpr const char* kSafeMotionMonitorStartNotFound = "Error: [0085] Command was not found.";

// A started drive of the model with the simulated module, its identity
// filled in from the version text as the host does, and a telnet client.
class SafeMotionMonitorStart
{
public:
    SafeMotionMonitorStart(const char* model, const std::string& version)
        : m_drive([this, model](CDriveCore& core) { DescribeDrive(core, m_files, model); },
                  [](CDriveCore& core) { core.GetHwInterface().m_simulated_hardware_bits |= kSimulatedSafetyModule; },
                  [model, version](CDriveCore& core) {
                      offline::COffline::FillSafetyModuleIdentity(core, CModelNumber(model).m_safety, version);
                  })
    {
        EXPECT_TRUE(m_drive.IsTelnetStarted());
        EXPECT_TRUE(m_client.Connect(m_drive.Port()));
    }

    std::string Ask(const char* line) { return m_client.Ask(line); }
    Safety::CSafeMotionMonitor* Card()
    {
        return dynamic_cast<Safety::CSafeMotionMonitor*>(m_drive.Core().GetSafetySystem());
    }

private:
    MemoryPowerBoardFiles m_files;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST(SafeMotionMonitorStartTest, FullOptionDriveGetsTheCardWithItsIdentityAndKeywords)
{
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    EXPECT_TRUE(log.Contains("smm_present_pin = 1, smm_present_eds = 1, pt_plus_present_eds = 0, mismatch_fault = 0"));
    EXPECT_TRUE(log.Contains("SMM Safety Card"));
    EXPECT_FALSE(log.Contains("Failed initializing safety system"));
    ASSERT_NE(start.Card(), nullptr);
    // The start resynchronised the link and left it restoring: nothing cycles it.
    EXPECT_EQ(start.Card()->GetLink()->GetState(), 7U);

    const std::string info = start.Ask("DRV.INFO");
    EXPECT_NE(info.find("Safety type           : Safe Motion Monitor\r\n"
                        "Safety assembly number: V700-0100-r4A\r\n"
                        "Safety serial         : 0000000000\r\n"
                        "Safety hw revision    : R4.0\r\n"
                        "Safety version        : 1.01\r\n"),
              std::string::npos)
        << info;
    EXPECT_EQ(start.Ask("SAFE.STATE"), "255");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS.ACTIVE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS_2.ACTIVE"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SLS_1.ACTIVE"), "0");
}

TEST(SafeMotionMonitorStartTest, VersionTextChoosesTheShownVersionAndTheGeneration)
{
    struct Case
    {
        const char* version;
        const char* shown;
        bool second_generation;
    };
    const Case cases[] = {
        {"S_01-20-000", "S_01-20-000", true},
        {"S_01-04-012", "S_01-04-012", false},
        {"1.04", "1.04", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, c.version);
        const std::string info = start.Ask("DRV.INFO");
        EXPECT_NE(info.find(std::string("Safety version        : ") + c.shown + "\r\n"), std::string::npos) << info;
        EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS_1.ACTIVE"), c.second_generation ? "0" : kSafeMotionMonitorStartNotFound);
        EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS_2.ACTIVE"), c.second_generation ? "0" : kSafeMotionMonitorStartNotFound);
        EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS.ACTIVE"), c.second_generation ? kSafeMotionMonitorStartNotFound : "0");
    }
}

TEST(SafeMotionMonitorStartTest, LimitedOptionKeepsOnlyTheBasicFunctionNames)
{
    SafeMotionMonitorStart start(kLimitedModel, "1.01");
    ASSERT_NE(start.Card(), nullptr);
    EXPECT_EQ(start.Card()->GetSafetyOption(), 2);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SLS_1.ACTIVE"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS.ACTIVE"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SS1_1.ACTIVE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SBC.ACTIVE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.TEMPWARNING.ACTIVE"), "0");
}

TEST(SafeMotionMonitorStartTest, TheRestingLinkRefusesTheCardsRequests)
{
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    Safety::CSafeMotionMonitor* card = start.Card();
    ASSERT_NE(card, nullptr);
    // Requests that need a linked state are refused at once.
    EXPECT_EQ(card->RebootModule(), 52);
    const std::uint32_t value = 1;
    EXPECT_EQ(card->WriteParameter(0x1060, &value, Safety::CSafetyDevice::TYPE_U32, 4), 52);
    std::uint8_t buffer[16] = {};
    std::uint32_t length = 9;
    EXPECT_EQ(card->GetParameterHandler().Upload(buffer, sizeof(buffer), length), 52);
    EXPECT_EQ(length, 0U);
    // Other requests wait for their time-out: nothing cycles the link.
    EXPECT_EQ(card->GetCyclicHandler().CreateRequest(buffer, 3, nullptr, 0, nullptr, false), 125);
    // The card's image writer takes the module's images.
    ASSERT_NE(card->GetImageWriter(), nullptr);
    EXPECT_TRUE(card->GetImageWriter()->IsMyImage("FwSmmOperational"));
}

}  // namespace
