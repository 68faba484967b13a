// The two-axis drive core as a started drive shows it: the drive-level
// keywords, fault clearing, the guards of the base services while an axis is
// enabled, the gate-drive registers of the power board, the line-up node of a
// slice drive and the order of the start-up steps before the threads start.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AssertException.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CCharBuf.h"
#include "CControlFactoryParams.h"
#include "CDigitalIoCfgGroup.h"
#include "CDriveCore.h"
#include "CFpgaFeedback.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CFans.h"
#include "CFeedbackManager.h"
#include "CFunctionList.h"
#include "Capture/CCapture.h"
#include "Compare/CCompare.h"
#include "TimingStatistics.h"
#include "CPositionFeedback.h"
#include "CSupervision.h"
#include "ControlLoops/CInertiaMeasurement.h"
#include "CLldp.h"
#include "CRunTime.h"
#include "SDCardManager.h"
#include "CHwInterface.h"
#include "CManager.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "CPowerBoard.h"
#include "CTcpIp.h"
#include "DescribedTelnetDrive.h"
#include "ParameterFileTypes.h"
#include "Safety/CDataLinkLayer.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSafetySystem.h"
#include "ScopedLogCapture.h"
#include "StartStopCycles.h"

namespace {

constexpr const char* kDriveCoreStartTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";
// A standard drive without a fieldbus.
constexpr const char* kDriveCoreStartNoFieldbusModel = "VRX7T-SPN-2V03S-A100-0000";
constexpr const char* kDriveCoreStartSliceModel = "VRX7T-LDS-2V12S-A100-0000";
// A drive with the safe motion monitor.
constexpr const char* kDriveCoreStartSafetyModel = "VRX7T-SPE-2V06S-A300-0000";

class DriveCoreStartTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void TearDown() override { StopDescribed(); }
    CAxis& Axis(std::uint8_t number) { return *m_drive->Core().GetAxisManager().GetAxis(CId(number)); }
    void ReportEnabled(bool enabled)
    {
        Axis(1).GetControl().GetCurrentRegulator().GetPowerStageState().enabled = enabled;
    }
};

TEST_F(DriveCoreStartTest, StartLeavesNoFailureAndTheDriveKeywordsAnswer)
{
    ScopedLogCapture log;
    StartDescribed(kDriveCoreStartTwoAxisModel);
    for (const char* failure : {"Cannot register axis", "Failed to setup X", "No Action Table!",
                                "Tessaform Initialization failed, check error log and correct model."}) {
        EXPECT_FALSE(log.Contains(failure)) << failure;
    }
    EXPECT_EQ(Ask("DRV.FAULTS"), "No faults active");
    EXPECT_EQ(Ask("DRV.WARNINGS"), "No warnings active");
    EXPECT_EQ(Ask("DRV.CLRFAULTS"), "");
    EXPECT_EQ(Ask("NODE.INFO"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("IP.RESET"), "Error: [0052] Access denied.");
    // The axes' start-up current limits: the stages' full peak current.
    EXPECT_TRUE(Axis(1).CurrentLimits().valid);
    EXPECT_EQ(Axis(1).CurrentLimits().positive, 16931);
    EXPECT_EQ(Axis(2).CurrentLimits().negative, -16931);
}

// A control board whose description lists no digital I/O: the failed build
// alone fails the steps before the threads start; every axis is marked and
// the drive still becomes operational.
TEST_F(DriveCoreStartTest, FailedDigitalIoBuildFailsTheStepsBeforeTheThreads)
{
    ScopedLogCapture log;
    StartDescribed(kDriveCoreStartNoFieldbusModel, [](CDriveCore& core) {
        const std::uint8_t none = 0;
        CControlFactoryParams& board = core.GetHwInterface().GetSystemInfo().GetControlFactoryParams();
        ASSERT_EQ(board.DigitalIo().SetFromRecord("Count", ParamType::U8, 1, &none), 0);
    });
    EXPECT_TRUE(log.Contains("Failed to build DIO configuration"));
    EXPECT_TRUE(log.Contains("Failed to Initialize System Objects"));
    EXPECT_EQ(m_drive->Core().GetDriveInitDebug(), 1);
    const std::uint8_t axes = m_drive->Core().GetAxisManager().GetAxisCount();
    ASSERT_NE(axes, 0);
    for (std::uint8_t number = 1; number <= axes; ++number) {
        EXPECT_EQ(Axis(number).FaultInputs().initialization_failed, 1) << +number;
    }
}

TEST_F(DriveCoreStartTest, RaisedAxisFaultIsClearedByDrvClrfaults)
{
    StartDescribed(kDriveCoreStartTwoAxisModel);
    // Source 6 bit 0x1000: control board over temperature.
    (void)Axis(2).GetFaultHandler().SetFaultBits(6, 0x1000);
    (void)Axis(2).GetFaultHandler().SetFaultBits(6, 0);
    const std::string faults = Ask("DRV.FAULTS");
    EXPECT_NE(faults.find("2500"), std::string::npos) << faults;
    EXPECT_EQ(Ask("DRV.CLRFAULTS"), "");
    EXPECT_EQ(Ask("DRV.FAULTS"), "No faults active");
}

TEST_F(DriveCoreStartTest, ServicesAreRefusedWhileAnAxisIsEnabled)
{
    StartDescribed(kDriveCoreStartTwoAxisModel);
    LogInMaintainer();
    ReportEnabled(true);
    EXPECT_EQ(Ask("IP.RESET"), "Error: [0061] Not allowed to reset IP while Drive is Enabled!");
    CDriveCore& core = m_drive->Core();
    EXPECT_EQ(core.GetHwInterface().GetPowerBoard().EraseFlash(CPowerBoard::CHOICE_UPDATEABLE_EDS), 11);
    EXPECT_EQ(core.GetNvManager()->Reset(nullptr), 11);
    ReportEnabled(false);
    EXPECT_NE(Ask("IP.RESET"), "Error: [0061] Not allowed to reset IP while Drive is Enabled!");
}

TEST_F(DriveCoreStartTest, GateDriveDelaysReachThePowerBoardSignExtended)
{
    StartDescribed(kDriveCoreStartTwoAxisModel, [](CDriveCore& core) {
        const auto delay = static_cast<std::uint8_t>(static_cast<std::int8_t>(-3));
        ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetPowerFactoryParams().SetFromRecord(
                      "GateDriveDelayUH", ParamType::S8, 1, &delay),
                  0);
    });
    CFpgaRmmFake& link = m_drive->Core().GetHwInterface().GetRmmFake();
    std::uint32_t value = 0;
    ASSERT_EQ(link.Read(0x2C00, value), 0);
    EXPECT_EQ(value, 0xFFFFFFFDU);
    ASSERT_EQ(link.Read(0x2C14, value), 0);
    EXPECT_EQ(value, static_cast<std::uint32_t>(static_cast<std::int32_t>(
                         m_drive->Core().GetHwInterface().GetSystemInfo().GetPowerFactoryParams().GetGateDriveDelay(5))));
}

TEST_F(DriveCoreStartTest, SliceDriveListsItsLineUpNode)
{
    StartDescribed(kDriveCoreStartSliceModel);
    // The host's copy happens before the operational start; here the node
    // takes it afterwards, which its listing cannot tell apart. The node's
    // port is the host's line-up port, not the telnet port.
    const std::uint16_t port = 5000;
    offline::COffline::SLineUpIdentity identity;
    identity.string_number = 2;
    identity.node_number = 5;
    identity.mac_address = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    const std::uint8_t address[4] = {10, 0, 0, 7};
    std::memcpy(&identity.ip_address, address, 4);
    identity.port = port;
    CDriveCore& core = m_drive->Core();
    offline::COffline::FillLineUpNode(core, CModelNumber(kDriveCoreStartSliceModel), identity);
    EXPECT_EQ(Ask("NODE.INFO"), "NODE.STRINGID: 2\r\nNODE.NODEID: 5\r\nNODE.CPS.IP.MACADDRESS: 00-1B-2C-3D-4E-5F\r\n"
                                "NODE.CPS.IP.ADDRESS: 10.0.0.7:" +
                                    std::to_string(port) + "\r\n");
    EXPECT_FALSE(core.IsNodeReady());
    EXPECT_EQ(Ask("DRV.DOWNLOADALLOWED"), "1");
    core.GetLineUpNode().SetDownloadPermitted(false);
    EXPECT_EQ(Ask("DRV.DOWNLOADALLOWED"), "0");
    core.GetLineUpNode().SetDownloadPermitted(true);
    EXPECT_EQ(Ask("DRV.DOWNLOADALLOWED"), "1");
}

// The 16 kHz task's record holds what the task works on, as the core built it.
TEST_F(DriveCoreStartTest, CyclicRecordHoldsTheFeedbacksAxesAndChannelTables)
{
    StartDescribed(kDriveCoreStartTwoAxisModel);
    CDriveCore& core = m_drive->Core();
    const STimingStatistics* cyclic = core.GetTimingStatistics();
    ASSERT_NE(cyclic, nullptr);
    ASSERT_NE(cyclic->compare, nullptr);
    EXPECT_EQ(cyclic->compare, core.GetCompare().GetDataTable());
    ASSERT_NE(cyclic->capture, nullptr);
    EXPECT_EQ(cyclic->capture, core.GetCapture().GetDataTable());
    std::vector<std::uint16_t> ids;
    for (const CPositionFeedback* feedback : cyclic->feedbacks) {
        ids.push_back(feedback->GetNumber());
    }
    std::vector<std::uint16_t> expected;
    for (const SFeedbackConfig& entry : core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().Feedback()) {
        expected.push_back(entry.Id.Get());
    }
    EXPECT_EQ(ids, expected);
    ASSERT_EQ(cyclic->axes.size(), 2U);
    EXPECT_EQ(cyclic->axes[0], &Axis(1));
    EXPECT_EQ(cyclic->axes[1], &Axis(2));
}

// Each axis's power-stage enable record has three holders: its current
// regulator, the axis's enable-state link and the drive's list of enable
// states. The axis's enabled test follows its own record's flag.
TEST_F(DriveCoreStartTest, EachAxisEnableRecordIsSharedWithTheDriveList)
{
    StartDescribed(kDriveCoreStartTwoAxisModel);
    Halt();
    for (const std::uint8_t number : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(+number);
        EXPECT_EQ(Axis(number).GetControl().GetCurrentRegulator().GetCurrentLoopState().use_count(), 3);
    }
    Axis(2).GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
    EXPECT_FALSE(Axis(1).IsEnabled());
    EXPECT_TRUE(Axis(2).IsEnabled());
    Axis(2).GetControl().GetCurrentRegulator().GetPowerStageState().enabled = false;
    EXPECT_FALSE(Axis(2).IsEnabled());
}

TEST_F(DriveCoreStartTest, PeriodicListsAreFilledAndTheirThreadsStartIdle)
{
    StartDescribed(kDriveCoreStartTwoAxisModel);
    CDriveCore& core = Halt();
    ASSERT_EQ(core.GetWatchdogMonitors().GetCount(), 0);
    core.StartPeriodicThreads();
    // Starting the high-priority thread entered its watchdog.
    ASSERT_EQ(core.GetWatchdogMonitors().GetCount(), 1);
    EXPECT_EQ(core.GetWatchdogMonitors().GetMonitor(0), &core.GetHighPrio500msThread().GetWatchdog());
    // The low-priority list in run order: the drive's own functions (the
    // FPGA feedback modules' and the axes' inertia measurements), then LLDP,
    // run time, the safety system's, the core's monitor, TCP/IP and the SD
    // card manager last.
    std::vector<const CFunctionList::CFunctionBase*> low;
    core.GetLowPrio500msThread().ForEach([&low](const CFunctionList::CFunctionBase& f) { low.push_back(&f); });
    const auto binds = []<typename T>(const CFunctionList::CFunctionBase* f, T& object, void (T::*member)()) {
        const auto* typed = dynamic_cast<const CFunction<T>*>(f);
        return typed != nullptr && typed->Binds(object, member);
    };
    const std::size_t drive_own = core.GetHwInterface().GetFeedbacks().size() + core.GetAxisManager().GetAxisCount();
    ASSERT_GE(low.size(), drive_own + 5U);
    for (std::size_t i = 0; i < core.GetAxisManager().GetAxisCount(); ++i) {
        EXPECT_NE(dynamic_cast<const CFunction<ControlLoops::CInertiaMeasurement>*>(low[i]), nullptr) << i;
    }
    for (std::size_t i = core.GetAxisManager().GetAxisCount(); i < drive_own; ++i) {
        EXPECT_NE(dynamic_cast<const CFunction<CFpgaFeedback>*>(low[i]), nullptr) << i;
    }
    EXPECT_TRUE(binds(low[drive_own], *core.GetLldp(), &CLldp::Process500ms));
    EXPECT_TRUE(binds(low[drive_own + 1], core.GetRunTime(), &CRunTime::OnPeriod));
    const std::size_t n = low.size();
    EXPECT_TRUE(binds(low[n - 3], static_cast<CCore&>(core), &CCore::MonitorThreads));
    EXPECT_TRUE(binds(low[n - 2], *core.GetTcpIp(), &CTcpIp::UpdateAddressText));
    EXPECT_TRUE(binds(low[n - 1], *core.GetSDCardManager(), &SDCardManager::Process500ms));
    // Between run time and the monitor only the safety system's functions.
    for (std::size_t i = drive_own + 2; i < n - 3; ++i) {
        EXPECT_EQ(low[i]->GetObject(), dynamic_cast<const void*>(core.GetSafetySystem())) << i;
    }
    // The high-priority list in run order: per position feedback, the last
    // channel first, its encoder temperature and then its multi-turn store;
    // the fans last.
    std::vector<const CFunctionList::CFunctionBase*> high;
    core.GetHighPrio500msThread().ForEach([&high](const CFunctionList::CFunctionBase& f) { high.push_back(&f); });
    std::vector<std::uint16_t> channels;
    for (const SFeedbackConfig& entry : core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().Feedback()) {
        channels.push_back(entry.Id.Get());
    }
    ASSERT_FALSE(channels.empty());
    ASSERT_EQ(high.size(), 2U * channels.size() + 1U);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        auto* feedback = dynamic_cast<CPositionFeedback*>(
            core.GetFeedbackManager().FindFeedback(channels[channels.size() - 1U - k]));
        ASSERT_NE(feedback, nullptr) << k;
        EXPECT_TRUE(binds(high[2U * k], static_cast<IPositionFeedback&>(*feedback),
                          &IPositionFeedback::MeasureEncoderTemperature))
            << k;
        EXPECT_TRUE(binds(high[2U * k + 1U], *feedback, &CPositionFeedback::CheckStoreMultiturn)) << k;
    }
    EXPECT_TRUE(binds(high.back(), core.GetSupervision().GetFans(), &CFans::UpdateFans));
    // The threads wait for a wake that nothing posts: no list runs.
    EXPECT_FALSE(core.GetLowPrio500msThread().IsBusy());
    EXPECT_FALSE(core.GetHighPrio500msThread().IsBusy());
    EXPECT_STREQ(core.GetTcpIp()->GetAddressText(), "");
    // One pass of the low-priority list, as its thread would run it.
    core.GetLowPrio500msThread().RunCycle();
    EXPECT_STREQ(core.GetTcpIp()->GetAddressText(), "127.0.0.1");
    core.GetHighPrio500msThread().RunCycle();
}

// A drive with a display of its own, as a drive with a front panel puts it
// in place of the null display.
class DriveCoreStartDisplayedCore : public CDriveCore
{
public:
    using CCore::SetDisplay;
};

// Before the threads start, the safety card initialises first, then the
// interpreter's thread monitor is registered, then the display initialises.
// The card's start-up resynchronisation fails its link once, which the link
// reports to its observers; the display reports its own step. Each notes how
// many thread monitors the drive has at that moment (both run on main).
TEST(DriveCoreStartOrderTest, SafetyCardThenThreadMonitorThenDisplay)
{
    MemoryPowerBoardFiles files;
    std::vector<std::pair<std::string, unsigned>> steps;
    auto owned = std::make_unique<DriveCoreStartDisplayedCore>();
    DriveCoreStartDisplayedCore& displayed = *owned;
    const auto describe = [&files](CDriveCore& core) { DescribeDrive(core, files, kDriveCoreStartSafetyModel); };
    const auto simulate_module = [](CDriveCore& core) {
        core.GetHwInterface().m_simulated_hardware_bits |= SimulatedHardware::SAFETY_MODULE;
    };
    const auto observe = [&steps, &displayed](CDriveCore& core) {
        auto* card = dynamic_cast<Safety::CSafeMotionMonitor*>(core.GetSafetySystem());
        ASSERT_NE(card, nullptr);
        const auto note = [&steps, &core](const char* step) {
            steps.emplace_back(step, core.GetThreadMonitors().GetCount());
        };
        card->GetLink()->GetFailureNotifier().AppendObserver(
            new Safety::CDataLinkLayer::FailureNotifier::CCustomisedObserverStdFunction(
                [note](unsigned int) { note("safety card"); }));
        auto display = std::make_unique<CodeShowingDisplay>();
        display->OnInitialize([note] { note("display"); });
        displayed.SetDisplay(std::move(display));
    };
    StartedDriveCore drive(std::move(owned), describe, simulate_module, observe);
    ASSERT_TRUE(drive.IsTelnetStarted());
    const std::vector<std::pair<std::string, unsigned>> expected = {{"safety card", 0U}, {"display", 1U}};
    EXPECT_EQ(steps, expected);
}

// The drive core builds one FPGA feedback module per module that the FPGA
// description counts ("FB#"), each in its own FPGA module, and every channel
// works on the module of its number; a channel whose module the FPGA does not
// have stops the build.
TEST(DriveCoreFeedbackModulesTest, OneModulePerDescribedModuleAndEachChannelOnItsOwn)
{
    MemoryPowerBoardFiles files;
    const auto describe = [&files](CDriveCore& core) { DescribeDrive(core, files, kDriveCoreStartTwoAxisModel); };
    const auto modules = [](std::uint8_t count) {
        return [count](CDriveCore& core) {
            ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFpgaParams().SetFromRecord("FB#", ParamType::U8,
                                                                                                  1, &count),
                      0);
        };
    };
    {
        StartedDriveCore drive(describe, modules(7));
        ASSERT_TRUE(drive.IsTelnetStarted());
        CDriveCore& core = drive.Core();
        core.Shutdown();
        CHwInterface& hw = core.GetHwInterface();
        ASSERT_EQ(hw.GetFeedbacks().size(), 7U);
        for (std::uint16_t index = 0; index < 7; ++index) {
            SCOPED_TRACE(index);
            CFpgaFeedback& module = *hw.GetFeedbacks()[index];
            EXPECT_EQ(module.GetChannel(), index + 1);
            ASSERT_EQ(module.WriteRegister32(0x24, 0xA5000000U + index), 0);
            EXPECT_EQ(hw.GetGeneralPurposeFake().Read32(index * 0x40000U + 0x2424U), 0xA5000000U + index);
        }
        std::size_t channels = 0;
        for (std::uint16_t id = 1; id <= 7; ++id) {
            auto* channel = dynamic_cast<CPositionFeedback*>(core.GetFeedbackManager().FindFeedback(id));
            if (channel == nullptr) {
                continue;
            }
            SCOPED_TRACE(id);
            ++channels;
            EXPECT_FALSE(hw.GetFeedbackModule(CId(id)).IsBit16Pending());
            channel->SetFeedbackMode(true);
            EXPECT_TRUE(hw.GetFeedbackModule(CId(id)).IsBit16Pending());
        }
        EXPECT_GE(channels, 2U);
    }
    try {
        StartedDriveCore drive(describe, modules(1));
        ADD_FAILURE() << "FB2 was built without its module";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/include/CHwInterface");
        EXPECT_EQ(e.GetLine(), 231);
    }
}

TEST(DriveCoreStartCyclesTest, RepeatedStartsOfTheDefaultAndATwoAxisModelStayClean)
{
    ExpectCleanStartStopCycles(20);
    MemoryPowerBoardFiles files;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kDriveCoreStartTwoAxisModel); },
                               std::function<void(CDriveCore&)>{});
        EXPECT_TRUE(drive.IsTelnetStarted());
    }
}

}  // namespace
