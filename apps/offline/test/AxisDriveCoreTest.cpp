// The axes of drives started in process from a generated description: the
// two-axis gantry source rules over telnet, the motion-control word's jobs,
// the parameter-load check, and repeated start and stop of a two-axis drive.
// The conditional axis keywords, the keyword counts and the drive-wide lists
// of axis 1 under the Maintainer role. Drive state is read only after the
// drive's threads have ended.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "GenerateHardwareDescription.h"
#include "MemoryPowerBoardFiles.h"
#include "DescribedTelnetDrive.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;
constexpr const char* kAxisDriveCoreOneAxisModel = "VRX7T-OPE-2V03S-A100-0000";
constexpr const char* kAxisDriveCoreTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";

class AxisDriveCoreTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    void Start(const char* model) { StartDescribed(model); }
    void TearDown() override { StopDescribed(); }
    std::uint64_t ReadKeyword(std::uint16_t id, std::uint16_t instance)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(m_drive->Core().GetCommandList().GetCommandInstance(id, instance)->GetValue(value), 0);
        return value;
    }
};

TEST_F(AxisDriveCoreTest, MotorTemperatureFollowsTheSensorTypeOverTelnet)
{
    Start(kAxisDriveCoreOneAxisModel);
    EXPECT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.TEMP"), "0 [Ohm]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.TEMPC"), "-32768 [degC]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.RTYPE 2"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.TEMPC"), "-139 [degC]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.TEMPSOURCE 2"), "Error: [0009] Argument is out of data-range.");
}

TEST_F(AxisDriveCoreTest, BrakeOutputsStartAssignedToTheirDefaultAxis)
{
    Start(kAxisDriveCoreTwoAxisModel);
    EXPECT_EQ(Ask("BRAKE1.AXIS"), "1");
    EXPECT_EQ(Ask("BRAKE2.AXIS"), "2");
    EXPECT_EQ(Ask("BRAKE1.STATE"), "0");
    EXPECT_EQ(Ask("BRAKE1.AXIS 3"), "Error: [0004] Argument greater than maximum.");
}

TEST_F(AxisDriveCoreTest, CommutationSearchIsArmedAndDisarmedOverTelnet)
{
    Start(kAxisDriveCoreOneAxisModel);
    // Axis 1's current-loop channel has no device that requires a search
    // (none before it identifies, no encoder after): the search starts idle.
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "11");
    EXPECT_EQ(Ask("AXIS1.WS.DISARM"), "");
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "11");
    EXPECT_EQ(Ask("AXIS1.WS.MODE"), "0");
    // Nothing steps the search here, so arming stays armed.
    EXPECT_EQ(Ask("AXIS1.WS.ARM"), "");
    EXPECT_EQ(Ask("AXIS1.WS.ARM"), "");
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "1");
    EXPECT_EQ(Ask("AXIS1.WS.MODE 3"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AXIS1.WS.DISARM"), "");
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "11");
    EXPECT_EQ(Ask("AXIS1.WS.TIRAMP 1000"), "");
    EXPECT_EQ(Ask("AXIS1.WS.TIRAMP"), "1000 [ms]");
    EXPECT_EQ(Ask("AXIS1.WS.TIRAMP 511"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("AXIS1.WS.FREQ"), "10.000 [Hz]");
}

TEST_F(AxisDriveCoreTest, TwoAxisGantrySourceTakesAndGivesBackTheOperationMode)
{
    Start(kAxisDriveCoreTwoAxisModel);
    ASSERT_EQ(m_drive->Core().GetAxisManager().GetAxisCount(), 2);
    EXPECT_EQ(Ask("AXIS1.CMDSOURCE 4"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Ask("AXIS2.CMDSOURCE 4"), "");
    EXPECT_EQ(Ask("AXIS2.CMDSOURCE"), "4 (Gantry)");
    EXPECT_EQ(Ask("AXIS2.OPMODE 1"),
              "Error: [0298] Axis is in Gantry Mode, command must be issued on the Master Axis.");
    EXPECT_EQ(Ask("AXIS2.OPMODE"), "0");
    EXPECT_EQ(Ask("AXIS1.OPMODE 2"), "");
    EXPECT_EQ(Ask("AXIS2.OPMODE"), "2");
    EXPECT_EQ(Ask("AXIS2.CMDSOURCE 0"), "");
    EXPECT_EQ(Ask("AXIS2.OPMODE"), "0");
    EXPECT_EQ(Ask("AXIS1.OPMODE"), "2");
    Halt();
    EXPECT_EQ(ReadKeyword(CAxisManager::ID_COMMAND_WORD, 1), 0x104u);
    EXPECT_EQ(ReadKeyword(CAxisManager::ID_COMMAND_WORD, 2), 0x101u);
}

TEST_F(AxisDriveCoreTest, TwoAxisGantryKeywords)
{
    Start(kAxisDriveCoreTwoAxisModel);
    EXPECT_EQ(Ask("GANTRY.STATE"), "0 (Axes are under independent control)");
    EXPECT_EQ(Ask("GANTRY.PL.ERRTTHRESH"), "1.000 [s]");
    EXPECT_EQ(Ask("GANTRY.PL.ERRTTHRESH 0.25"), "");
    EXPECT_EQ(Ask("GANTRY.PL.ERRTTHRESH"), "0.250 [s]");
    EXPECT_EQ(Ask("GANTRY.PL.ERRTTHRESH 10.001"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("GANTRY.HOME.REQUIRED"), "0");
    // The position error and its thresholds in axis 1's position units.
    EXPECT_EQ(Ask("GANTRY.PL.ERR"), "0.000 [Counts16Bit]");
    EXPECT_EQ(Ask("GANTRY.PL.ERRFTHRESH"), "1820.444 [Counts16Bit]");
    EXPECT_EQ(Ask("GANTRY.PL.ERRWTHRESH"), "910.222 [Counts16Bit]");
    EXPECT_EQ(Ask("GANTRY.PL.ERRWTHRESH 5"), "");
    EXPECT_EQ(Ask("GANTRY.PL.ERRWTHRESH"), "5.000 [Counts16Bit]");
    EXPECT_EQ(Ask("GANTRY.PL.ERR 1"), "Error: [0007] Command is read-only.");
    // The state follows the source only once a homing of the pair starts.
    EXPECT_EQ(Ask("AXIS2.CMDSOURCE 4"), "");
    EXPECT_EQ(Ask("GANTRY.STATE"), "0 (Axes are under independent control)");
}

TEST_F(AxisDriveCoreTest, StartUpScalesEachAxisCurrentsByTheDrivePeakCurrent)
{
    Start(kAxisDriveCoreTwoAxisModel);
    CDriveCore& core = Halt();
    for (std::uint16_t number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        CAxis& axis = *core.GetAxisManager().GetAxis(CId(number));
        const double scale = core.GetHwInterface().GetCurrentScale(number);
        EXPECT_EQ(scale, axis.GetDrivePeakCurrent() / 1000.0);
        const CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
        EXPECT_EQ(regulator.GetDynamicBrakeLimit(), CAxis::CurrentCounts(axis.GetDriveDefaultCurrent(), scale));
        EXPECT_EQ(regulator.GetDrivePeakCounts(), 16931);
        // The cogging teach hooked onto the five compensation-table keywords.
        for (const std::uint16_t id : {146, 149, 150, 151, 152}) {
            ASSERT_TRUE(core.GetCommandHandler().IsInstanceAvailable(id, number)) << id;
            EXPECT_TRUE(core.GetCommandHandler().GetCommandInstance(id, number)->HasWriteCallback()) << id;
        }
    }
}

TEST_F(AxisDriveCoreTest, OneAxisDriveHasNoGantryKeywords)
{
    Start(kAxisDriveCoreOneAxisModel);
    EXPECT_EQ(Ask("GANTRY.STATE"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("GANTRY.PL.ERRTTHRESH"), "Error: [0085] Command was not found.");
}

TEST_F(AxisDriveCoreTest, MotionControlWordQueuesJobsUntilTheQueueIsFull)
{
    Start(kAxisDriveCoreOneAxisModel);
    CCommandHandler& handler = m_drive->Core().GetCommandHandler();
    EXPECT_EQ(Ask("AXIS1.MOTIONCONTROL 1"), "");
    EXPECT_EQ(Ask("AXIS1.MOTIONCONTROL"), "1");
    EXPECT_EQ(handler.PendingJobs(), 1u);
    EXPECT_EQ(Ask("AXIS1.MOTIONCONTROL 1"), "");
    EXPECT_EQ(handler.PendingJobs(), 1u);
    EXPECT_EQ(Ask("AXIS1.MOTIONCONTROL 0"), "");
    EXPECT_EQ(handler.PendingJobs(), 2u);
    // Nothing drains the queue here: it fills, and then the word answers 19.
    std::string reply;
    for (std::uint32_t i = 2; i < CCommandHandler::QUEUE_DEPTH + 1 && reply.empty(); ++i) {
        reply = Ask(i % 2 == 0 ? "AXIS1.MOTIONCONTROL 1" : "AXIS1.MOTIONCONTROL 0");
    }
    EXPECT_EQ(reply, "Error: [0019] Device is busy.");
    EXPECT_EQ(handler.PendingJobs(), CCommandHandler::QUEUE_DEPTH);
    EXPECT_EQ(Ask("DRV.NAME"), "no-name");

    // The first job enables axis 1 (an operation still to come: it fails).
    CDriveCore& core = Halt();
    ASSERT_TRUE(core.GetCommandHandler().ProcessJob());
    EXPECT_EQ(core.GetCommandHandler().PendingJobs(), CCommandHandler::QUEUE_DEPTH - 1);
}

TEST_F(AxisDriveCoreTest, ParameterLoadIsRefusedWhileAnAxisIsEnabled)
{
    Start(kAxisDriveCoreOneAxisModel);
    CAxis& axis = *m_drive->Core().GetAxisManager().GetAxis(CId(1));
    std::atomic<bool>& enabled = axis.GetControl().GetCurrentRegulator().GetPowerStageState().enabled;
    enabled = true;
    EXPECT_EQ(Ask("DRV.NVLOAD"), "Error: [0011] Axis enabled! Disable axis first.");
    EXPECT_EQ(Ask("DRV.DOWNLOADALLOWED"), "0");
    enabled = false;
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    EXPECT_EQ(Ask("DRV.DOWNLOADALLOWED"), "1");
    Halt();
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_TRUE(axis.EnableState().disable_requested);
}

TEST_F(AxisDriveCoreTest, TwoAxisDriveStartsAndStopsRepeatedly)
{
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        Start(kAxisDriveCoreTwoAxisModel);
        EXPECT_EQ(Ask("AXIS2.OPMODE"), "0");
        EXPECT_EQ(Ask("DRV.STOP"), "");
        TearDown();
    }
}

TEST_F(AxisDriveCoreTest, TwoAxisPositionIndexerWithFieldbusRegistersTheConditionalKeywords)
{
    Start(kAxisDriveCoreTwoAxisModel);
    EXPECT_EQ(Ask("AXIS2.HOME.AXISSOURCE"), "1");
    EXPECT_EQ(Ask("AXIS2.HOME.AXISSOURCE 0"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("AXIS2.HOME.AXISSOURCE 2"), "");
    EXPECT_EQ(Ask("AXIS1.HOME.AXISSOURCE"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("AXIS2.FBUS.BLOCKING"), "0");
    CDriveCore& core = Halt();
    const CExpected<CCommand*> axis_source = core.GetCommandList().FindInstance("AXIS#.HOME.AXISSOURCE", 2);
    ASSERT_TRUE(axis_source.HasValue());
    EXPECT_TRUE(axis_source.Value()->IsNvCandidate());
    // The drive-wide lists exist once, with instance 1.
    for (const std::uint16_t id : {301, 302, 213, 958}) {
        EXPECT_EQ(core.GetCommandList().GetInstances(id).size(), 1u) << id;
    }
    for (const std::uint16_t id : {637, 669, 1289}) {
        EXPECT_TRUE(core.GetCommandList().IsInstanceAvailable(id, 2)) << id;
    }
}

TEST_F(AxisDriveCoreTest, OneAxisWithoutFieldbusKeywordsAndWithTheModelsFeedbackRatio)
{
    Start("VRX7T-SPN-2V03S-A100-0000");
    EXPECT_EQ(Ask("AXIS1.FBUS.BLOCKING"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("AXIS1.HOME.AXISSOURCE"), "Error: [0085] Command was not found.");
    // The loop model declares ids 788 and 789 (PIN and POUT): the ratio
    // follows a write.
    EXPECT_EQ(Ask("AXIS1.PL.KFB"), "1.000000");
    EXPECT_EQ(Ask("AXIS1.PL.KFB 2"), "");
    EXPECT_EQ(Ask("AXIS1.PL.KFB"), "2.000000");
    // The ratio reads the model's values as they stand.
    EXPECT_EQ(Ask("AXIS1.PL.KFB.PIN 3"), "");
    EXPECT_EQ(Ask("AXIS1.PL.KFB.POUT 4"), "");
    EXPECT_EQ(Ask("AXIS1.PL.KFB"), "0.750000");
    CDriveCore& core = Halt();
    EXPECT_TRUE(core.GetCommandList().IsInstanceAvailable(788, 1));
    EXPECT_TRUE(core.GetCommandList().IsInstanceAvailable(789, 1));
    EXPECT_FALSE(core.GetCommandList().IsInstanceAvailable(669, 1));
    EXPECT_TRUE(core.GetCommandList().IsInstanceAvailable(637, 1));
}

TEST_F(AxisDriveCoreTest, DriveWideListsAnswerTheMaintainerRole)
{
    Start(kAxisDriveCoreOneAxisModel);
    EXPECT_EQ(Ask("DRV.FAULTACTIONS"), "Error: [0291] Insufficient privilege.");
    EXPECT_EQ(Ask("DRV.WARNINGLIST"), "Error: [0291] Insufficient privilege.");
    // The Maintainer role with the code the test's display shows.
    LogInMaintainer();
    // The listings of the fault and warning tables.
    EXPECT_EQ(Ask("DRV.FAULTLIST").rfind("1100: NV memory data.\r\n", 0), 0u);
    EXPECT_EQ(Ask("DRV.FAULTACTIONS").rfind("1100: Disable\r\n", 0), 0u);
    EXPECT_EQ(Ask("DRV.WARNINGLIST").rfind("1000: Warning: Fan stalled.\r\n", 0), 0u);
    EXPECT_EQ(Ask("AXIS1.FAULT7015.ACTION 3"), "");
    EXPECT_EQ(Ask("AXIS1.FAULT7015.ACTION"), "3");
    CDriveCore& core = Halt();
    EXPECT_EQ(core.GetAxisManager().GetAxis(CId(1))->GetFaultHandler().SetFaultBits(2, 0x80000),
              CFaultHandler::REACTION_DYNAMIC_BRAKE);
}

// In mode 19 axis 2 reads the homing block of its source axis, the one its
// homing runs with, except HOME.V and HOME.DIR, which stay its own; writes
// go to its own block.
TEST_F(AxisDriveCoreTest, HomingModeNineteenBelongsToTheSecondAxis)
{
    Start(kAxisDriveCoreTwoAxisModel);
    struct SLine
    {
        const char* line;
        const char* reply;
    };
    const SLine lines[] = {
        {"AXIS1.HOME.MODE 5", ""},
        {"AXIS1.HOME.CREEPFACTOR 20", ""},
        {"AXIS1.HOME.V 100", ""},
        {"AXIS1.HOME.DIR 0", ""},
        {"AXIS2.HOME.CREEPFACTOR 80", ""},
        {"AXIS2.HOME.MODE 19", ""},
        {"AXIS2.HOME.MODE", "5"},
        {"AXIS2.HOME.CREEPFACTOR", "20 [%]"},
        {"AXIS2.HOME.V", "60.000 [rpm]"},
        {"AXIS2.HOME.DIR", "1"},
        {"AXIS2.HOME.CREEPFACTOR 60", ""},
        {"AXIS2.HOME.CREEPFACTOR", "20 [%]"},
        {"AXIS1.HOME.MODE 19", "Error: [0009] Argument is out of data-range."},
        {"AXIS2.HOME.MODE 0", ""},
        {"AXIS2.HOME.CREEPFACTOR", "60 [%]"},
    };
    for (const SLine& c : lines) {
        EXPECT_EQ(Ask(c.line), c.reply) << c.line;
    }
}

// The acceleration and deceleration of the analog velocity command are
// per 16 kHz sample: their internal default shows as 10000 rpm/s, and they
// take the rates the other acceleration keywords take.
TEST_F(AxisDriveCoreTest, AnalogVelocityRatesUseTheSixteenKilohertzScale)
{
    Start(kAxisDriveCoreTwoAxisModel);
    for (const std::string keyword : {"AXIS1.VL.AINACC", "AXIS1.VL.AINDEC"}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(Ask("DRV.HELP " + keyword), "Help for: " + keyword +
                                                  " [DoubleIEEE] [Float] [NV] [ReadWrite] [FastAccess]\r\n"
                                                  "Minval = 0.223741\r\nMaxval = 240000000.000000\r\n"
                                                  "Default = 10000.000000\r\nActual value = 10000.000000 [rpm/s]");
        EXPECT_EQ(Ask(keyword + " 50000"), "");
        EXPECT_EQ(Ask(keyword), "50000.000000 [rpm/s]");
    }
}

// Keyword 102 gives the fieldbus current limit in per mille of the stage's
// continuous current (3 A of a 9 A full scale): a limit written in per mille
// reads back as written.
TEST_F(AxisDriveCoreTest, PerMilleCurrentLimitReadsInThousandthsOfTheContinuousCurrent)
{
    constexpr std::uint16_t kPermilleLimit = 102;
    Start(kAxisDriveCoreTwoAxisModel);
    CDriveCore& core = Halt();
    std::uint64_t maximum = 0;
    ASSERT_EQ(core.GetCommandList().GetCommandInstance(kPermilleLimit, 1)->GetMaxValue(maximum), 0);
    EXPECT_EQ(maximum, 3000u);
    for (const std::uint64_t permille : {600u, 250u, 1u, 0u}) {
        SCOPED_TRACE(permille);
        ASSERT_EQ(core.GetCommandList().SetValue(kPermilleLimit, permille, 0, 1), 0);
        EXPECT_EQ(ReadKeyword(kPermilleLimit, 1), permille);
    }
}

TEST_F(AxisDriveCoreTest, StopsAnswerWithTheSafetyOptionAndNoSafetyCard)
{
    m_drive = std::make_unique<StartedDriveCore>([this](CDriveCore& core) {
        DescribeDrive(core, m_files, kAxisDriveCoreOneAxisModel);
        core.GetHwInterface().m_safety_option_word = 1;
    });
    ASSERT_TRUE(m_drive->IsTelnetStarted());
    ASSERT_TRUE(m_client.Connect(m_drive->Port(), 5s));
    EXPECT_EQ(Ask("AXIS1.STOP"), "");
    EXPECT_EQ(Ask("DRV.STOP"), "");
    EXPECT_EQ(Ask("DRV.NAME"), "no-name");
}

}  // namespace

